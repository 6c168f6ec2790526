// The table is an ordered map built once at start-up; the costs and skills
// are fixed tables by number.
#include "world/Spells.h"

#include <cstdio>
#include <map>

#include "app/KOCfg.h"
#include "app/ServerFeatures.h"
#include "menus/ObjectMenuServices.h"
#include "net/NetServices.h"
#include "src/ByteReader.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

int32_t g_LastSpell = 0;
// Skill 0 is a real skill, so -1 stands for none used yet.
int32_t g_LastSkillUsed = -1;

namespace {

constexpr uint8_t kTextCommandOpenSpellbook = 0x43;
constexpr uint8_t kTextCommandCastFromBook = 0x27;
constexpr uint8_t kTextCommandCast = 0x56;
constexpr uint8_t kTextCommandUseSkill = 0x24;
constexpr int32_t kSkillNumbers = 52;
constexpr const char* kBadSpell = "Bad Spell";
constexpr int32_t kBookBits = 8;
constexpr int32_t kSpellDescriptionCliloc = 1061289;

std::map<int32_t, SpellInfo>* g_spells = nullptr;
bool g_newProtocol = false;

// `first` and `last` are inclusive. `icon` and `cliloc` are offsets added to the spell number
// itself, not to its place in the school: spell 101 has icon 101 + 20379 = 20480.
struct School {
  int32_t first, last, perCircle, icon, cliloc;
};
constexpr School kSchools[] = {{1, 64, 8, 2239, 3002010}, {101, 116, 8, 20379, 1060408}, {201, 210, 5, 20535, 1060384}};

const School* SchoolOf(int32_t id) {
  for (const School& s : kSchools)
    if (id >= s.first && id <= s.last) return &s;
  return nullptr;
}

// Mana of 1-64 by circle; of 101-116 and 201-210 by number.
constexpr int16_t kCircleMana[8] = {4, 6, 9, 11, 14, 20, 40, 50};
// This table and the three that follow are indexed by the spell number less the school's first
// number, so their order and length must match the school's range.
constexpr int16_t kSchool2Mana[] = {23, 13, 11, 7, 11, 11, 23, 17, 5, 17, 29, 17, 23, 41, 23, 17};
constexpr int16_t kSchool3Mana[] = {10, 10, 10, 10, 15, 20, 10, 20, 20, 10};
constexpr int16_t kSchool2Skill[] = {40, 20, 20, 0, 20, 40, 70, 30, 20, 50, 65, 30, 99, 80, 60, 20};
constexpr int16_t kSchool3Skill[] = {5, 0, 15, 35, 25, 45, 55, 65, 5, 15};
constexpr int16_t kTithing[10] = {10, 10, 10, 10, 10, 10, 10, 30, 10, 15};

// The ordered search: the first entry not below the number must be it.
const SpellInfo* Find(int32_t id) {
  if (!g_spells) return nullptr;
  // Numbers between the schools need the second test: for 70 the search lands on 101, which is
  // greater, so the result is null.
  auto it = g_spells->lower_bound(id);
  return it == g_spells->end() || it->first > id ? nullptr : &it->second;
}

void SendText(uint8_t type, const std::string& text) {
  NetServicesSlot::Get().SendPacket(BuildTextCommandPacket(type, text));
}

}  // namespace

void SpellTable::startup() {
  // Dropping an earlier table first keeps a second start from leaking it.
  shutdown();
  g_spells = new std::map<int32_t, SpellInfo>;
  for (const School& s : kSchools)
    for (int32_t id = s.first; id <= s.last; ++id) g_spells->emplace_hint(g_spells->end(), id, SpellInfo{});
}

void SpellTable::shutdown() {
  delete g_spells;
  g_spells = nullptr;
}

namespace {
class SpellbookKey : public SpellbookServices {
 public:
  // The leading `::` picks the free function; without it the method would call itself.
  void RequestOpenSpellbook(int book) override { ::RequestOpenSpellbook(book); }
};
SpellbookKey g_spellbookKey;
}  // namespace

void StartSpellTable() {
  SpellTable::startup();
  SpellbookServicesSlot::Set(&g_spellbookKey);
}

void StopSpellTable() {
  // The slot is cleared before the table goes, the reverse of the start order.
  SpellbookServicesSlot::Set(nullptr);
  SpellTable::shutdown();
}

int32_t GetSpellCount() { return g_spells ? int32_t(g_spells->size()) : 0; }

int32_t GetSpellIdByIndex(int32_t n) {
  if (!g_spells || n < 0 || n >= GetSpellCount()) return 0;
  // Walks the map from its beginning, so the cost grows with n. Index 63 gives spell 64 and index
  // 64 gives spell 101.
  return std::next(g_spells->begin(), n)->first;
}

// The pointer leads into the table's own string, so SetSpellStrings for this spell or a shutdown
// can invalidate it. The same holds for the reagents and the words.
const char* GetSpellName(int32_t id) {
  const SpellInfo* s = Find(id);
  return s ? s->name.c_str() : kBadSpell;
}
const char* GetSpellReagents(int32_t id) {
  const SpellInfo* s = Find(id);
  return s ? s->reagents.c_str() : kBadSpell;
}
const char* GetSpellWords(int32_t id) {
  const SpellInfo* s = Find(id);
  return s ? s->words.c_str() : kBadSpell;
}

bool SetSpellStrings(int32_t id, const SpellInfo& info) {
  // Casting const away is allowed here because the map's entries are not const themselves; Find
  // merely returns them so.
  SpellInfo* s = const_cast<SpellInfo*>(Find(id));
  if (!s) return false;
  *s = info;
  return true;
}

int32_t GetSpellCircle(int32_t id) {
  const School* s = SchoolOf(id);
  // Spell 9 gives (9 - 1) / 8 + 1 = 2 and spell 210 gives (210 - 201) / 5 + 1 = 2. A number in no
  // school counts as circle 1.
  return s ? (id - s->first) / s->perCircle + 1 : 1;
}

int32_t GetSpellManaCost(int32_t id) {
  // Spell 64 has index 63 / 8 = 7 and costs 50.
  if (id >= 1 && id <= 64) return kCircleMana[(id - 1) / 8];
  if (id >= 101 && id <= 116) return kSchool2Mana[id - 101];
  if (id >= 201 && id <= 210) return kSchool3Mana[id - 201];
  return 0;
}

int32_t GetSpellTithingCost(int32_t id) { return id >= 201 && id <= 210 ? kTithing[id - 201] : 0; }

// Spells 1 to 64 have no entry here and give 0, the same as an unknown number.
int32_t GetSpellMinSkill(int32_t id) {
  if (id >= 101 && id <= 116) return kSchool2Skill[id - 101];
  if (id >= 201 && id <= 210) return kSchool3Skill[id - 201];
  return 0;
}

int32_t GetSpellIconGump(int32_t id) {
  const School* s = SchoolOf(id);
  return s ? id + s->icon : 0;
}

int32_t GetSpellClilocId(int32_t id) {
  const School* s = SchoolOf(id);
  return s ? id + s->cliloc : 0;
}

// The number is not checked, so one outside the schools still gives a string number, unlike
// GetSpellClilocId with its 0.
int32_t GetSpellTooltipCliloc(int32_t id) { return id + kSpellDescriptionCliloc; }

// The results equal the circles GetSpellCircle yields for each school: 64 / 8 = 8, 16 / 8 = 2 and
// 10 / 5 = 2.
int32_t GetSpellbookIndexSections(int32_t bookType) { return bookType == 1 ? 8 : 2; }

void SetNewSpellbookProtocol(bool on) { g_newProtocol = on; }
// The character list's flag 0x20 (the expansion features) announces the
// protocol; without reading it here a book filled by the server's content
// record would show only its (empty) contents.
bool NewSpellbookProtocol() {
  return g_newProtocol || CharListExpansionFeatures() || g_Config.editServerAddress != 0;
}

void RequestOpenSpellbook(int32_t bookType) {
  if (bookType < 1 || bookType > 3) return;
  SendText(kTextCommandOpenSpellbook, std::to_string(bookType));
}

void SendCastSpellRequest(int32_t id, uint32_t bookSerial, bool remember) {
  // The new protocol sends one packet with or without a book, with the spell number cut to 16
  // bits. The old one needs two text commands, since only one of them carries the book.
  if (NewSpellbookProtocol()) {
    NetServicesSlot::Get().SendPacket(BuildCastSpellPacket(uint16_t(id), bookSerial));
  } else if (bookSerial != 0) {
    // The serial is written as a signed number, so one from 0x80000000 up appears with a minus
    // sign.
    SendText(kTextCommandCastFromBook, std::to_string(id) + " " + std::to_string(int32_t(bookSerial)));
  } else {
    SendText(kTextCommandCast, std::to_string(id));
  }
  if (remember) g_LastSpell = id;
}

void UseSkill(int32_t skill) {
  if (skill < 0 || skill >= kSkillNumbers) return;
  SendText(kTextCommandUseSkill, std::to_string(skill) + " 0");
  g_LastSkillUsed = skill;
}

size_t HandleSpellbookContent(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  in.ReadU16BE();   // not used
  const uint32_t serial = in.ReadU32BE();
  in.ReadU16BE();   // the book's graphic, not used
  const int32_t first = in.ReadU16BE();
  uint8_t bits[kBookBits] = {};
  for (uint8_t& b : bits) b = in.ReadU8();
  // The whole record is read before any object is touched, so a short one leaves the book's old
  // list in place.
  if (in.failed()) return 0;
  CDynamicObj* obj = CObjectManager::FindObjectBySerial(serial);
  if (obj && obj->IsSpellbook()) {
    auto* book = static_cast<CSpellbookObj*>(obj);
    book->spells.clear();
    // Each set bit is one spell: with first number 101, bit 2 of byte 1 stands for 101 + 8 * 1 + 2
    // = 111. The list therefore comes out in ascending order.
    for (int32_t i = 0; i < kBookBits; ++i)
      for (int32_t j = 0; j < kBookBits; ++j)
        if (bits[i] & (1u << j)) book->spells.push_back(first + kBookBits * i + j);
    ObjectMenus().RefreshSpellbookWindow(book);
  }
  // The full size is returned even when the serial matches no spellbook, because the record itself
  // was read completely.
  return kSpellbookContentBytes;
}

// The book's spells have two sources: the list filled by HandleSpellbookContent under the new
// protocol, else the items inside the book. This method and GetSpellAt choose by the same test, so
// count and index agree.
int32_t CSpellbookObj::GetSpellCount() { return NewSpellbookProtocol() ? int32_t(spells.size()) : CountContents(); }

int32_t CSpellbookObj::GetSpellAt(int32_t n) {
  if (n < 0) return -1;
  if (NewSpellbookProtocol()) return n < int32_t(spells.size()) ? spells[size_t(n)] : -1;
  // Under the old protocol each contained item stands for a spell and its `amount` is the spell
  // number. Running off the end of the list gives -1.
  CObj* item = contents;
  for (int32_t i = 0; item && i < n; ++i) item = item->next;
  return item ? item->amount : -1;
}
