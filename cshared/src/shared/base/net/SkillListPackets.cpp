/*
 * Decodes one skills packet, whose first byte picks the layout of the rest. Single updates and
 * lists write the player's values to g_SkillValues, so these are kept even while no window is
 * open, and copy them to the player's window if there is one. Another character's list goes to a
 * window of its own and leaves the store alone. One cursor, pos, moves through the packet, so the
 * order of the field reads is the wire format.
 */
#include "net/SkillListPackets.h"

#include <cstring>

#include "net/PacketCodec.h"
#include "gumps/GumpManager.h"
#include "net/PacketFields.h"
#include "options/SkillNames.h"
#include "windows/SkillGump.h"
#include "windows/SkillValues.h"

namespace {

constexpr uint8_t kOwnList = 0x00, kOtherList = 0x01, kOwnCaps = 0x02, kOtherCaps = 0x03;
constexpr uint8_t kOneSkill = 0xFF, kOneSkillCap = 0xDF, kNames = 0xFE;
constexpr uint16_t kDefaultCap = 1000;
constexpr size_t kNameMax = 79;

// Names are matched to skills by position: the first goes to skill 0. If a name's bytes can't be
// read the loop ends, and the names set before it stay.
void Names(const PacketView& packet, int32_t pos) {
  const uint16_t count = FieldU16(packet, pos);
  for (uint16_t i = 0; i < count && i < kSkillCount; ++i) {
    (void)FieldU8(packet, pos);   // the use-button flag: the window has no use buttons
    const uint8_t length = FieldU8(packet, pos);
    const uint8_t* bytes = nullptr;
    if (!PacketReadBytes(packet, pos, bytes, length)) break;
    char16_t name[kNameMax + 1] = {};
    // Copying stops at a zero byte or after 79 characters. The array starts zeroed and has one
    // element more, so the name is terminated even when length is 255.
    for (size_t k = 0; k < length && k < kNameMax && bytes[k]; ++k) name[k] = char16_t(bytes[k]);
    SetSkillName(i, name);
  }
}

void One(const PacketView& packet, int32_t pos, bool withCap) {
  const uint16_t index = FieldU16(packet, pos);
  const uint16_t value = FieldU16(packet, pos), base = FieldU16(packet, pos);
  const uint8_t lock = FieldU8(packet, pos);
  const uint16_t cap = withCap ? FieldU16(packet, pos) : kDefaultCap;
  // The index here counts from 0, unlike the ids in the lists. It is tested after the reads and
  // before the arrays are touched.
  if (index >= kSkillCount) return;
  // Runs while the store still holds the skill's previous value.
  ReportSkillChange(index, value);
  g_SkillValues.value[index] = value;
  g_SkillValues.base[index] = base;
  g_SkillValues.lock[index] = lock;
  g_SkillValues.cap[index] = cap;
  if (CSkillGump* own = OwnSkillGump()) {
    own->SetFullListFlag(false);
    own->SetSkill(index, value, base, lock, cap);
    own->Layout();
  }
}

}  // namespace

// 0x3A: u8 type, then by type (see the constants above).
void HandleSkillList(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t type = FieldU8(packet, pos);
  if (type == kNames) return Names(packet, pos);
  if (type == kOneSkill || type == kOneSkillCap) return One(packet, pos, type == kOneSkillCap);
  const bool other = type == kOtherList || type == kOtherCaps;
  const bool caps = type == kOwnCaps || type == kOtherCaps;
  CSkillGump* window = nullptr;
  if (other) {
    window = new CSkillGump(100, 100);
    window->otherCharacter = 1;
    window->SetFullListFlag(true);
  } else {
    // An unknown type leaves here, before the stored values are cleared.
    if (type != kOwnList && type != kOwnCaps) return;
    // Skills the list doesn't mention fall back to the table's initial values.
    g_SkillValues = SkillValueTable{};
    if (IsSkillGumpRequested()) {
      OpenSkillGump();
      SetSkillGumpRequested(false);
    }
    window = OwnSkillGump();
  }
  for (int32_t n = 0; n < kSkillCount; ++n) {
    const uint16_t id = FieldU16(packet, pos);
    // Ids count from 1, so 0 is free to end the list early; id 1 fills slot 0.
    if (id == 0) break;
    const uint16_t value = FieldU16(packet, pos), base = FieldU16(packet, pos);
    const uint8_t lock = FieldU8(packet, pos);
    const uint16_t cap = caps ? FieldU16(packet, pos) : kDefaultCap;
    // Skipped only after the whole record has been read, so that pos stands at the next one.
    if (id > kSkillCount) continue;
    if (!other) {
      g_SkillValues.value[id - 1] = value;
      g_SkillValues.base[id - 1] = base;
      g_SkillValues.lock[id - 1] = lock;
      g_SkillValues.cap[id - 1] = cap;
    }
    if (window) window->SetSkill(id - 1, value, base, lock, cap);
  }
  if (other && window) {
    CGumpManager::AddGump(window, nullptr);
    window->Layout();
  } else if (window) {
    window->SetFullListFlag(false);
    window->Layout();
  }
}
