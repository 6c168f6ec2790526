/*
 * Turns the bytes of a desktop file into records and back. One table gives the field sizes for
 * each tag and serves both the parser and the writer, so a changed layout changes both directions
 * together. Nothing here opens a file: callers bring the bytes and get file names. The rest is
 * shared state, one DesktopState whose pending places are queued by PendDesktopPlace and taken out
 * by tag, and a lookup of the window family that handles a tag's records.
 */
#include "gumps/DesktopFile.h"

#include <algorithm>
#include <cstdio>

#include "src/ByteReader.h"
#include "app/KOCfg.h"
#include "comm/ChatProtocol.h"
#include "comm/GMChatGump.h"
#include "comm/MessengerDesktop.h"
#include "menus/SpellbookWindows.h"

namespace {

constexpr DesktopField I32{4, true};
constexpr DesktopField U32{4, false};
constexpr DesktopField U16{2, false};
constexpr DesktopField U8{1, false};

// Slots past count keep size 0. The list must hold at most kDesktopMaxFields entries, so raise
// that constant before adding a longer layout.
constexpr DesktopLayout Layout(std::initializer_list<DesktopField> fields) {
  DesktopLayout l;
  for (const DesktopField& f : fields) l.fields[l.count++] = f;
  return l;
}

// By tag: the fields after the tag byte. Tags 17 to 19 carry nothing.
const DesktopLayout kLayouts[kDesktopTagCount] = {
    Layout({I32, I32, U8}),                                // 0 paperdoll: x, y, minimised
    Layout({I32, I32, U8}),                                // 1 status: x, y, bar form
    Layout({I32, I32, U8, U16, U16}),                      // 2 journal: x, y, minimised, width, height
    Layout({I32, I32, U32, U8}),                           // 3 container: x, y, serial, minimised
    Layout({I32, I32, U8, U16, U16}),                      // 4 skills: x, y, minimised, width, height
    Layout({I32, I32, U8, U8, U32}),                       // 5 spellbook: x, y, minimised, page, serial
    Layout({I32, I32, U8}),                                // 6 options
    Layout({I32, I32, U8}),                                // 7 fighting style
    Layout({I32, I32, U8}),                                // 8 spell icon: spell number - 1
    Layout({I32, I32}),                                    // 9 help-text place
    Layout({I32, I32, I32, I32, I32, I32, I32, I32}),      // 10 chat
    Layout({I32, I32, I32, I32, I32, I32}),                // 11 main window, older form
    Layout({I32, I32, I32, I32, I32, I32}),                // 12 game-master chat
    Layout({I32, I32, I32, I32, I32, I32}),                // 13 messenger start page
    Layout({I32, I32, I32, I32, I32, I32}),                // 14 messenger list
    Layout({I32, I32, U8}),                                // 15 radar: x, y, form
    Layout({I32, I32, I32, I32, I32, I32, U8}),            // 16 main window, maximised
    Layout({}),
    Layout({}),
    Layout({}),
    Layout({I32, I32, U8}),                                // 20 skill icon
    Layout({I32, I32, U8}),                                // 21 ability icon
    Layout({I32, I32, U8, U8}),                            // 22 ability book: x, y, minimised, page
    Layout({I32, I32}),                                    // 23 object-property window
};
const DesktopLayout kNoFields{};

int64_t ReadField(ByteReader& r, const DesktopField& f) {
  switch (f.size) {
    case 1: return f.isSigned ? int64_t(r.ReadS8()) : int64_t(r.ReadU8());
    case 2: return f.isSigned ? int64_t(r.ReadS16LE()) : int64_t(r.ReadU16LE());
    // Going through int32_t first sign-extends the value: bytes FF FF FF FF give -1 for an I32
    // field and 4294967295 for a U32 field.
    default: return f.isSigned ? int64_t(int32_t(r.ReadU32LE())) : int64_t(r.ReadU32LE());
  }
}

DesktopState g_desktop;

}  // namespace

const DesktopLayout& DesktopLayoutOf(uint8_t tag) { return tag < kDesktopTagCount ? kLayouts[tag] : kNoFields; }

DesktopFileData ParseDesktopFile(const uint8_t* data, size_t size) {
  DesktopFileData out;
  ByteReader r(data, size);
  out.serial = r.ReadU32LE();
  out.hasSerial = r.ok();
  // Input too short for the serial ends here with no records and truncated still false, so
  // hasSerial is the flag to test for it.
  if (!out.hasSerial) return out;
  while (!r.atEnd()) {
    DesktopRecord rec;
    rec.tag = r.ReadU8();
    const DesktopLayout& layout = DesktopLayoutOf(rec.tag);
    for (int32_t i = 0; i < layout.count; ++i) rec.v[i] = ReadField(r, layout.fields[i]);
    // Tested once after the whole record and before it is stored. A radar record takes 10 bytes
    // (tag, 4, 4, 1); with only 7 left it sets truncated and is not added.
    if (r.failed()) {
      out.truncated = true;
      break;
    }
    out.records.push_back(rec);
  }
  return out;
}

std::vector<uint8_t> WriteDesktopFile(uint32_t serial, const std::vector<DesktopRecord>& records) {
  ByteWriter w;
  w.U32LE(serial);
  for (const DesktopRecord& rec : records) {
    w.U8(rec.tag);
    const DesktopLayout& layout = DesktopLayoutOf(rec.tag);
    for (int32_t i = 0; i < layout.count; ++i) {
      // The unsigned value is cut to its low bytes. -1 in an I32 field is written as FF FF FF FF
      // and reads back as -1, while 300 in a U8 field becomes 44.
      const uint64_t v = uint64_t(rec.v[i]);
      switch (layout.fields[i].size) {
        case 1: w.U8(uint8_t(v)); break;
        case 2: w.U16LE(uint16_t(v)); break;
        default: w.U32LE(uint32_t(v)); break;
      }
    }
  }
  const std::string& b = w.bytes();
  return std::vector<uint8_t>(b.begin(), b.end());
}

// Values beyond kDesktopMaxFields are dropped and missing ones stay 0; the count is not compared
// with the tag's layout.
DesktopRecord MakeDesktopRecord(uint8_t tag, std::initializer_list<int64_t> values) {
  DesktopRecord rec;
  rec.tag = tag;
  int32_t i = 0;
  for (int64_t v : values)
    if (i < kDesktopMaxFields) rec.v[i++] = v;
  return rec;
}

namespace {
template <class Owner>
DesktopRecordOwner* JoinedOwner() {
  return ServiceSlot<Owner>::Installed() ? &ServiceSlot<Owner>::Get() : nullptr;
}
}  // namespace

DesktopRecordOwner* DesktopOwnerOf(uint8_t tag) {
  switch (tag) {
    case DSK_SPELLBOOK:
    case DSK_ABILITYBOOK:
    case DSK_SPELLICON:
    case DSK_SKILLICON:
    case DSK_ABILITYICON: return JoinedOwner<SpellbookWindowServices>();
    case DSK_CHAT: return JoinedOwner<ChatDesktopRecords>();
    case DSK_GMCHAT: return JoinedOwner<GMChatDesktopRecords>();
    case DSK_MESSENGER_WEB:
    case DSK_MESSENGER_LIST: return JoinedOwner<MessengerDesktopRecords>();
    // Tags outside the families above get null too, the same answer as for a family that has not
    // joined.
    default: return nullptr;
  }
}

DesktopState& Desktop() { return g_desktop; }
void ResetDesktopState() { g_desktop = DesktopState{}; }

void PendDesktopPlace(const DesktopPending& place) {
  DesktopState& d = g_desktop;
  // A full list keeps its earlier places and drops the new one without telling the caller.
  if (int32_t(d.pending.size()) >= DesktopState::kMaxPending) return;
  d.pending.push_back(place);
  // TakeDesktopPending tests this flag before it searches, so a place added without it would not
  // be found.
  d.pendingFlag = true;
}

bool TakeDesktopPending(uint8_t tag, DesktopPending* out) {
  DesktopState& d = g_desktop;
  if (!d.pendingFlag) return false;
  // Matches on the tag alone, in the order added: of two places with one tag, the earlier is taken
  // first. Without a match, *out is left untouched.
  auto it = std::find_if(d.pending.begin(), d.pending.end(), [tag](const DesktopPending& p) { return p.tag == tag; });
  if (it == d.pending.end()) return false;
  *out = *it;
  d.pending.erase(it);
  if (d.pending.empty()) d.pendingFlag = false;
  return true;
}

std::string DesktopCharacterFile() { return CharacterFileName(kDesktopFileName); }

std::string DesktopSlotFile(int32_t slot) {
  // Slots count from 0 but the file names from 1: slot 0 gives "desktop.ko1" and slot 4
  // "desktop.ko5". Any other slot gives an empty name.
  if (slot < 0 || slot > 4) return {};
  char name[16];
  std::snprintf(name, sizeof name, "desktop.ko%d", int(slot + 1));
  return name;
}
