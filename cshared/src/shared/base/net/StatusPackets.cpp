/*
 * Takes status, pool and skill packets apart and spreads their values over the world model and the
 * windows that show them. A status or pool handler reads its fields, finds the mobile by serial,
 * writes the pools into it and then updates the target bar and status windows. Full status packets
 * also refresh the party member's name, the shared g_StatusRecord and, for the player, the
 * remembered stats in g_PlayerStats. Skill packets fill the shared name and value tables and then
 * notify the skill window, so listeners find the tables already up to date.
 */
#include "net/StatusPackets.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "automation/AutomationServices.h"
#include "comm/CommServices.h"
#include "comm/TextManager.h"
#include "menus/SpellbookGump.h"
#include "net/PacketFields.h"
#include "net/TradePackets.h"
#include "windows/PartyInfo.h"
#include "windows/SkillStore.h"
#include "windows/StatusBarTable.h"
#include "windows/StatusGump.h"
#include "windows/TargetGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

PlayerStatMemory g_PlayerStats;

namespace {

constexpr uint8_t kPacketSkills = 0x3A;
constexpr uint8_t kPacketHits = 0xA1, kPacketMana = 0xA2, kPacketStamina = 0xA3;
constexpr uint8_t kMaxStatusVersion = 4;
// Used for version 1, which has no stat cap field; from version 2 on the packet's own value
// replaces it.
constexpr uint16_t kDefaultStatCap = 225;
constexpr uint8_t kDefaultMaxFollowers = 5;
constexpr int32_t kStatReportHue = 368, kStatReportFont = 3;
constexpr int kSkillEventSingle = 17;

enum SkillListType : uint8_t {
  kSkillsOwn = 0x00,
  kSkillsOther = 0x01,
  kSkillsOwnCapped = 0x02,
  kSkillsOtherCapped = 0x03,
  kSkillsOneCapped = 0xDF,
  kSkillsNames = 0xFE,
  kSkillsOne = 0xFF,
};

// Gives null for an unknown serial, a pointer that is not live or an object that is not a mobile,
// so the cast is made only after IsMobile() has agreed.
CMobile* MobileOf(uint32_t serial) {
  CDynamicObj* obj = FindObjectBySerial(serial);
  return IsLivePointer(obj) && obj->IsMobile() ? static_cast<CMobile*>(obj) : nullptr;
}

bool IsPlayer(uint32_t serial) { return WorldLists::player && WorldLists::player->serial() == serial; }

void ReportStatChange(const char* stat, int32_t last, int32_t now) {
  // -1 marks a stat not yet reported, so the first status after a login stays silent. A change
  // from 50 to 52 reads "changed by 2", a fall from 52 to 50 "changed by -2".
  if (last == -1 || last == now || !g_Config.statReport) return;
  char text[128];
  snprintf(text, sizeof text, "Your %s has changed by %d.  It is now %d.", stat, now - last, now);
  SpeechOut().SystemMessage(text, kStatReportHue, kStatReportFont);
}

// Copies all six pool values, so the record must have every one of them filled in.
void SetPools(CMobile* m, const StatusRecord& r) {
  m->hits = r.hits;
  m->maxHits = r.maxHits;
  m->stamina = r.stamina;
  m->maxStamina = r.maxStamina;
  m->mana = r.mana;
  m->maxMana = r.maxMana;
}

// The first window of the mobile takes the pools into its copy.
void UpdateFirstWindow(uint32_t serial, void (*apply)(StatusRecord&, uint16_t, uint16_t), uint16_t maximum,
                       uint16_t current) {
  if (CStatusGump* g = FindStatusGumpBySerial(serial)) {
    // Working on a copy of the window's record keeps the fields this packet does not carry.
    StatusRecord values = g->record;
    apply(values, maximum, current);
    g->TakeRecord(values);
  }
}

}  // namespace

// A fresh object sets the three stats back to -1 and tithing to 0.
void ResetPlayerStatMemory() { g_PlayerStats = PlayerStatMemory(); }

void HandleStatus(const PacketView& packet) {
  int32_t pos = 0;
  StatusRecord r;
  const uint32_t serial = FieldU32(packet, pos);
  for (int i = 0; i < StatusRecord::kNameBytes; ++i) r.name[i] = char(FieldU8(packet, pos));
  // The name field may use all its bytes, so the last one is overwritten to guarantee an end.
  r.name[StatusRecord::kNameBytes - 1] = 0;
  r.hits = FieldU16(packet, pos);
  r.maxHits = FieldU16(packet, pos);
  const uint8_t rename = FieldU8(packet, pos);
  const uint8_t version = FieldU8(packet, pos);
  // A newer version is still read as version 4; only its additional fields are left alone.
  if (version > kMaxStatusVersion)
    KOReport::warning("HandleStatus: status version %u of 0x%08x is above %u; its extra fields are not read.\n",
                      unsigned(version), unsigned(serial), unsigned(kMaxStatusVersion));
  r.statCap = kDefaultStatCap;
  r.maxFollowers = kDefaultMaxFollowers;
  if (version == 0) r.statCap = 0;
  // The version tests add up: version 3 passes this one and the next two, and fields a version
  // lacks keep their defaults.
  if (version >= 1) {
    r.kept = FieldU8(packet, pos);
    r.strength = FieldU16(packet, pos);
    r.dexterity = FieldU16(packet, pos);
    r.intelligence = FieldU16(packet, pos);
    if (IsPlayer(serial)) {
      PlayerStatMemory& last = g_PlayerStats;
      // The comparison needs the old values, so they are replaced only after the three reports.
      ReportStatChange("strength", last.strength, r.strength);
      ReportStatChange("dexterity", last.dexterity, r.dexterity);
      ReportStatChange("intelligence", last.intelligence, r.intelligence);
      last.strength = r.strength;
      last.dexterity = r.dexterity;
      last.intelligence = r.intelligence;
    }
    r.stamina = FieldU16(packet, pos);
    r.maxStamina = FieldU16(packet, pos);
    r.mana = FieldU16(packet, pos);
    r.maxMana = FieldU16(packet, pos);
    r.gold = FieldU32(packet, pos);
    if (IsPlayer(serial)) TradePacketServicesSlot::Get().PlayerGold(r.gold);
    // The cast restores the sign: 0xFFFB becomes -5.
    r.armour = int16_t(FieldU16(packet, pos));
    r.weight = FieldU16(packet, pos);
  }
  if (version >= 2) r.statCap = FieldU16(packet, pos);
  if (version >= 3) {
    r.followers = FieldU8(packet, pos);
    r.maxFollowers = FieldU8(packet, pos);
  }
  if (version >= 4) {
    r.fireResist = int16_t(FieldU16(packet, pos));
    r.coldResist = int16_t(FieldU16(packet, pos));
    r.poisonResist = int16_t(FieldU16(packet, pos));
    r.energyResist = int16_t(FieldU16(packet, pos));
    r.luck = int16_t(FieldU16(packet, pos));
    r.damageMin = FieldU16(packet, pos);
    r.damageMax = FieldU16(packet, pos);
    r.tithing = FieldU32(packet, pos);
    if (IsPlayer(serial)) {
      // Stored before the books are refreshed, so that a refresh reading g_PlayerStats sees the
      // new points.
      g_PlayerStats.tithing = r.tithing;
      RefreshTithingBooks();
    }
  }
  ReportReadPastEnd(packet, "HandleStatus");
  // This shared record takes the latest status packet whoever it is about, not just the player's.
  g_StatusRecord = r;

  CMobile* mobile = MobileOf(serial);
  // Version 0 brings no stamina or mana, and copying its record would overwrite the mobile's with
  // values that were never sent.
  if (mobile && version >= 1) SetPools(mobile, r);
  if (const int member = g_PartyInfo.Find(serial); member >= 0) {
    static_assert(PartyMember::kNameBytes >= StatusRecord::kNameBytes);
    memcpy(g_PartyInfo.members[member].name, r.name, StatusRecord::kNameBytes);
  }
  // When the object is gone, its target bars are deleted one after another. The loop ends only
  // because a deleted bar is no longer found by its serial.
  if (FindObjectBySerial(serial)) {
    SetTargetGumpHits(serial, r.hits, r.maxHits);
  } else {
    // Only the serial's own bars: the bars of mobiles still in the world
    // have nothing to do with this packet.
    while (CTargetGump* bar = FindTargetGumpBySerial(serial)) delete bar;
  }
  ForEachStatusGumpOf(serial, [&](CStatusGump* g) {
    // The record is set first, so the name edit and the redraw work from the new values. Every
    // status window of the serial is updated here, while the pool packets update the first one.
    g->record = r;
    if (rename) g->CreateNameEdit();
    g->Redraw();
  });
}

void HandleMobilePools(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  StatusRecord pools;
  // The maximum comes before the current value in this packet, the reverse of the full status.
  pools.maxHits = FieldU16(packet, pos);
  pools.hits = FieldU16(packet, pos);
  pools.maxMana = FieldU16(packet, pos);
  pools.mana = FieldU16(packet, pos);
  pools.maxStamina = FieldU16(packet, pos);
  pools.stamina = FieldU16(packet, pos);
  ReportReadPastEnd(packet, "HandleMobilePools");
  CMobile* m = MobileOf(serial);
  if (!m) return;
  SetPools(m, pools);
  SetTargetGumpHits(serial, pools.hits, pools.maxHits);
  if (CStatusGump* g = FindStatusGumpBySerial(serial)) {
    // The local record holds nothing but pools, so these are merged into a copy of the window's
    // record instead of replacing its name and stats.
    StatusRecord values = g->record;
    values.hits = pools.hits;
    values.maxHits = pools.maxHits;
    values.mana = pools.mana;
    values.maxMana = pools.maxMana;
    values.stamina = pools.stamina;
    values.maxStamina = pools.maxStamina;
    g->TakeRecord(values);
  }
}

void HandleSinglePool(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint16_t maximum = FieldU16(packet, pos);
  const uint16_t current = FieldU16(packet, pos);
  CMobile* m = MobileOf(serial);
  if (!m) return;
  // The three packets share one layout, and the packet's id decides which pool the two numbers
  // belong to.
  switch (packet.id()) {
    case kPacketHits:
      m->hits = current;
      m->maxHits = maximum;
      SetTargetGumpHits(serial, current, maximum);
      // The lambda captures nothing, so it converts to the plain function pointer, and the maximum
      // is its first number. Of the three pools, hits are the one that also reaches the target
      // bar.
      UpdateFirstWindow(serial, [](StatusRecord& r, uint16_t mx, uint16_t v) { r.maxHits = mx, r.hits = v; },
                        maximum, current);
      break;
    case kPacketMana:
      m->mana = current;
      m->maxMana = maximum;
      UpdateFirstWindow(serial, [](StatusRecord& r, uint16_t mx, uint16_t v) { r.maxMana = mx, r.mana = v; },
                        maximum, current);
      break;
    case kPacketStamina:
      m->stamina = current;
      m->maxStamina = maximum;
      UpdateFirstWindow(serial, [](StatusRecord& r, uint16_t mx, uint16_t v) { r.maxStamina = mx, r.stamina = v; },
                        maximum, current);
      break;
    default: break;
  }
}

void HandleSkills(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t type = FieldU8(packet, pos);
  SkillWindowServices& window = SkillWindowServicesSlot::Get();
  if (type == kSkillsNames) {
    const uint16_t announced = FieldU16(packet, pos);
    // The count is held to the table's size, since every index below writes into fixed arrays.
    const int count = announced > kSkillCount ? kSkillCount : announced;
    if (announced > kSkillCount)
      KOReport::warning("HandleSkills: %u skill names announced, the table holds %d; the rest is not read.\n",
                        unsigned(announced), kSkillCount);
    g_SkillNames.count = count;
    for (int i = 0; i < count; ++i) {
      g_SkillNames.flags[i] = FieldU8(packet, pos);
      const uint8_t length = FieldU8(packet, pos);
      const uint8_t* bytes = nullptr;
      const size_t got = PacketReadBytes(packet, pos, bytes, length);
      size_t n = 0;
      while (n < got && n < size_t(kSkillNameBytes - 1) && bytes[n] != 0) ++n;
      // Nothing is copied for an empty name, where bytes may still be null. n stops at
      // kSkillNameBytes - 1, which leaves room for the terminator.
      if (n) memcpy(g_SkillNames.names[i], bytes, n);
      g_SkillNames.names[i][n] = 0;
      // The position moves on by the length byte, whatever was there.
      if (got < length) pos += int32_t(length - got);
    }
    window.NamesChanged();
    return;
  }
  if (type == kSkillsOne || type == kSkillsOneCapped) {
    SkillEntry e;
    e.index = FieldU16(packet, pos);
    e.value = FieldU16(packet, pos);
    e.base = FieldU16(packet, pos);
    e.lock = FieldU8(packet, pos);
    e.cap = type == kSkillsOneCapped ? FieldU16(packet, pos) : kDefaultSkillCap;
    // The index counts from 0 here, unlike the ids of the full lists, and one outside the table is
    // dropped before it can be used.
    if (e.index >= kSkillCount) return;
    // Fetched before Set overwrites it, so the window can be told both the old and the new value.
    const uint16_t previous = g_SkillValues.value[e.index];
    g_SkillValues.Set(e.index, e.value, e.base, e.lock, e.cap);
    window.SkillChanged(e, previous);
    AutomationServicesSlot::Get().NotifyEventValues(
        kSkillEventSingle, "iiiii", {{e.index, {}}, {e.value, {}}, {e.base, {}}, {e.lock, {}}, {e.cap, {}}});
    return;
  }
  const bool own = type == kSkillsOwn || type == kSkillsOwnCapped;
  const bool capped = type == kSkillsOwnCapped || type == kSkillsOtherCapped;
  // The player's full list replaces the old one, so skills it does not mention do not keep earlier
  // values.
  if (type == kSkillsOwn || type == kSkillsOwnCapped) g_SkillValues.Clear();
  std::vector<SkillEntry> entries;
  for (int i = 0; i < kSkillCount; ++i) {
    const uint16_t id = FieldU16(packet, pos);
    // Id 0 ends the list. As a field past the packet's end also reads as 0, a list without its end
    // mark stops there too.
    if (id == 0) break;
    SkillEntry e;
    // Ids count from 1, so id 1 is index 0.
    e.index = id - 1;
    e.value = FieldU16(packet, pos);
    e.base = FieldU16(packet, pos);
    e.lock = FieldU8(packet, pos);
    e.cap = capped ? FieldU16(packet, pos) : kDefaultSkillCap;
    // Skipped only after its fields are read, so the position is at the next entry.
    if (id > kSkillCount) continue;
    // Another character's list goes to the window alone and leaves the player's table untouched.
    if (own) g_SkillValues.Set(e.index, e.value, e.base, e.lock, e.cap);
    entries.push_back(e);
  }
  // A list type outside 0x00-0x03 is read like a list, but neither stored nor shown.
  const bool known = own || type == kSkillsOther || type == kSkillsOtherCapped;
  if (known) window.FullList(own, entries.data(), int(entries.size()));
}

// The id is sent exactly as given, so the caller must pass it in the numbering the server expects.
ClientPacket BuildSkillLockPacket(uint16_t skill, uint8_t lock) {
  PacketBuilder p(kPacketSkills);
  PacketWriteShort(p, skill);
  PacketWriteByte(p, lock);
  return p.Finish();
}
