/*
 * Builds the packets the shard sends and checks those the client sends. The builders write
 * big-endian fields through PacketWriter, which begins with the id and, for a variable packet, a
 * length that Finish fills in last. In the other direction CheckClientPacket has CheckClientFrame
 * compare the size with the declared length, then applies the rules listed for the id: length
 * bounds, field ranges and the rule's own check. A check reports its first problem as text, and an
 * empty string means there is none.
 */
#include "tools/shard/ShardPackets.h"

#include <zlib.h>

#include <algorithm>
#include <iterator>

#include "net/PacketCodec.h"
#include "src/ByteReader.h"
#include "tools/shard/ShardActionChecks.h"
#include "tools/shard/ShardServerGumps.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardHelpQueue.h"
#include "tools/shard/ShardChat.h"
#include "tools/shard/ShardSpeech.h"

namespace shard {

// A variable packet gets two zero bytes after the id as a placeholder for its length, so its first
// real field lies at offset 3 instead of 1.
PacketWriter::PacketWriter(uint8_t id, bool variable) : variable_(variable) {
  bytes_.push_back(id);
  if (variable_) U16(0);
}

PacketWriter& PacketWriter::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

// High byte first: 0x1234 is written as 12 34. U32 builds on this by sending its upper half before
// its lower.
PacketWriter& PacketWriter::U16(uint16_t v) {
  bytes_.push_back(uint8_t(v >> 8));
  bytes_.push_back(uint8_t(v));
  return *this;
}

PacketWriter& PacketWriter::U32(uint32_t v) {
  U16(uint16_t(v >> 16));
  return U16(uint16_t(v));
}

// Writes exactly n bytes whatever the text's size, which keeps the following fields at fixed
// offsets. A shorter text is padded with zeros; one of n characters or more is cut and has no
// ending zero.
PacketWriter& PacketWriter::Text(const std::string& text, size_t n) {
  for (size_t i = 0; i < n; ++i) bytes_.push_back(i < text.size() ? uint8_t(text[i]) : 0);
  return *this;
}

// The length counts the whole packet, id and length bytes included, so it can be set only after
// the last field: 300 bytes give 01 2C. The total has to fit in 16 bits.
Packet PacketWriter::Finish() {
  if (variable_) {
    bytes_[1] = uint8_t(bytes_.size() >> 8);
    bytes_[2] = uint8_t(bytes_.size());
  }
  return bytes_;
}

// Each entry takes 40 bytes (2 + 32 + 1 + 1 + 4) after a six-byte head, so two servers make a
// packet of 86 bytes.
Packet BuildServerList(uint8_t loginKey, const std::vector<ServerEntry>& servers) {
  PacketWriter w(0xA8, true);
  w.U8(loginKey).U16(uint16_t(servers.size()));
  for (const ServerEntry& s : servers)
    w.U16(s.id).Text(s.name, 32).U8(s.sortKey).U8(uint8_t(s.timeZone)).U32(s.address);
  return w.Finish();
}

Packet BuildLoginDenied(uint8_t reason) { return PacketWriter(0x82, false).U8(reason).Finish(); }

Packet BuildRelay(uint32_t address, uint16_t port, uint32_t key) {
  return PacketWriter(0x8C, false).U32(address).U16(port).U32(key).Finish();
}

// Five slots of 60 bytes are written however many are passed: missing ones are filled from an
// empty slot and those past the fifth are dropped. The cities therefore start at a fixed offset.
Packet BuildCharacterList(const std::vector<CharacterSlot>& slots, const std::vector<StartCity>& cities,
                          uint32_t flags) {
  constexpr size_t kSlots = 5;
  PacketWriter w(0xA9, true);
  uint8_t used = 0;
  // Counts the named slots among the first five, not the slots passed, so an unnamed one in the
  // middle is still sent but not counted.
  for (size_t i = 0; i < slots.size() && i < kSlots; ++i) used += !slots[i].name.empty();
  w.U8(used);
  for (size_t i = 0; i < kSlots; ++i) {
    const CharacterSlot empty;
    const CharacterSlot& s = i < slots.size() ? slots[i] : empty;
    w.Text(s.name, 30).Text(s.password, 30);
  }
  w.U8(uint8_t(cities.size()));
  for (const StartCity& c : cities) w.U8(c.index).Text(c.city, 31).Text(c.building, 31);
  w.U32(flags);
  return w.Finish();
}

Packet BuildLoginConfirm(const LoginConfirm& c) {
  PacketWriter w(0x1B, false);
  w.U32(c.serial).U32(0).U16(c.body).U16(c.x).U16(c.y).U16(uint16_t(c.z)).U8(c.direction).U8(c.mapArea);
  w.U32(0).U16(c.areaX).U16(c.areaY).U16(c.areaWidth).U16(c.areaHeight);
  for (int i = 0; i < 6; ++i) w.U8(0);
  return w.Finish();
}

// Fields at their default (amount 1, direction, hue and flags 0) are left out. High bits in the
// serial, x and y tell the reader which ones follow, so each bit and its optional write must
// depend on the same condition.
Packet BuildWorldItem(const WorldItem& item) {
  const bool hasAmount = item.amount != 1, hasDirection = item.direction != 0;
  const bool hasHue = item.hue != 0, hasFlags = item.flags != 0;
  PacketWriter w(0x1A, true);
  // Bit 31 announces the amount: serial 0x40000001 with amount 5 goes out as 0xC0000001, and the
  // amount follows the graphic.
  w.U32((item.serial & 0x7FFFFFFF) | (hasAmount ? 0x80000000u : 0));
  w.U16(item.graphic & 0x7FFF);
  if (hasAmount) w.U16(item.amount);
  w.U16(uint16_t((item.x & 0x7FFF) | (hasDirection ? 0x8000 : 0)));
  // Only 14 bits remain for y, since the top two announce hue and flags: y 100 with a hue and no
  // flags becomes 0x8064.
  w.U16(uint16_t((item.y & 0x3FFF) | (hasHue ? 0x8000 : 0) | (hasFlags ? 0x4000 : 0)));
  if (hasDirection) w.U8(item.direction);
  w.U8(uint8_t(item.z));
  if (hasHue) w.U16(item.hue);
  if (hasFlags) w.U8(item.flags);
  return w.Finish();
}

Packet BuildMobile(const Mobile& m) {
  PacketWriter w(0x78, true);
  w.U32(m.serial).U16(m.body).U16(m.x).U16(m.y).U8(uint8_t(m.z)).U8(m.direction).U16(m.hue);
  w.U8(m.statusFlags).U8(m.notoriety);
  // A worn item's hue is sent only when it is not 0, and bit 15 of the graphic says so; an entry
  // is thus seven or nine bytes long.
  for (const WornItem& i : m.worn) {
    w.U32(i.serial).U16(uint16_t((i.graphic & 0x7FFF) | (i.hue ? 0x8000 : 0))).U8(i.layer);
    if (i.hue) w.U16(i.hue);
  }
  // A zero serial ends the list of worn items, which has no count of its own; a worn item with
  // serial 0 would cut it short.
  w.U32(0);
  return w.Finish();
}

// Carries the same fields in the same order as BuildMobile up to the notoriety, but without worn
// items, so the layout is a fixed 17 bytes.
Packet BuildMobileMoving(const Mobile& m) {
  PacketWriter w(0x77, false);
  w.U32(m.serial).U16(m.body).U16(m.x).U16(m.y).U8(uint8_t(m.z)).U8(m.direction).U16(m.hue);
  return w.U8(m.statusFlags).U8(m.notoriety).Finish();
}

Packet BuildMobileAction(uint32_t serial, uint16_t action, uint16_t frames, uint16_t repeatCount, bool back,
                         uint8_t delay) {
  PacketWriter w(0x6E, false);
  w.U32(serial).U16(action).U16(frames).U16(repeatCount).U8(0).U8(back ? 1 : 0).U8(delay);
  return w.Finish();
}

// The order differs from BuildMobile: hue and status flags come before the position, and the
// direction comes before z.
Packet BuildPlayerUpdate(const Mobile& player, uint16_t mapArea) {
  PacketWriter w(0x20, false);
  w.U32(player.serial).U16(player.body).U8(0).U16(player.hue).U8(player.statusFlags);
  w.U16(player.x).U16(player.y).U16(mapArea).U8(player.direction).U8(uint8_t(player.z));
  return w.Finish();
}

Packet BuildUpdateRange(uint8_t range) { return PacketWriter(0xC8, false).U8(range).Finish(); }

// The sub-command lands at offset 3 and its data at offset 5, the same places CheckGeneralInfo
// reads on the client's side.
Packet BuildGeneralInfo(uint16_t subCommand, const Packet& data) {
  PacketWriter w(0xBF, true);
  w.U16(subCommand);
  for (uint8_t b : data) w.U8(b);
  return w.Finish();
}

namespace {

// A sub-command whose data was written by a writer of id 0: the id goes.
Packet GeneralInfoWritten(uint16_t subCommand, PacketWriter& data) {
  // The data writer must be a fixed one: only its single id byte is dropped here, and length bytes
  // would be left in front of the data.
  const Packet bytes = data.Finish();
  return BuildGeneralInfo(subCommand, Packet(bytes.begin() + 1, bytes.end()));
}

}  // namespace

Packet BuildHouseRevision(uint32_t house, uint32_t revision) {
  PacketWriter data(0, false);
  data.U32(house).U32(revision);
  return GeneralInfoWritten(0x1D, data);
}

// The bits go out in array order, byte 0 first. Taking a reference to an array of exactly eight
// makes a call with any other size fail to compile.
Packet BuildSpellbookContent(uint32_t book, uint16_t graphic, uint16_t first, const uint8_t (&bits)[8]) {
  PacketWriter data(0, false);
  data.U16(1).U32(book).U16(graphic).U16(first);
  for (uint8_t b : bits) data.U8(b);
  return GeneralInfoWritten(0x1B, data);
}

// Packs all parts into one plane of five bytes each. The plane's sizes have 12 bits, so both the
// plain and the compressed size must stay below 4096, which allows at most 819 parts.
Packet BuildHouseDesign(uint32_t house, uint32_t revision, const std::vector<DesignPart>& parts, bool acknowledge) {
  Packet plane;
  for (const DesignPart& p : parts) {
    plane.push_back(uint8_t(p.graphic >> 8));
    plane.push_back(uint8_t(p.graphic));
    plane.push_back(uint8_t(p.x));
    plane.push_back(uint8_t(p.y));
    plane.push_back(uint8_t(p.z));
  }
  // compressBound gives the worst-case size for the buffer; compress2 then puts the real size in
  // packedSize, and the resize cuts off the unused tail.
  uLongf packedSize = compressBound(uLong(plane.size()));
  Packet packed(packedSize);
  compress2(packed.data(), &packedSize, plane.data(), uLong(plane.size()), Z_BEST_COMPRESSION);
  packed.resize(packedSize);
  // Plane type 0, index 0; both sizes as 12-bit numbers split over the
  // header's last three bytes.
  const size_t unpacked = plane.size();
  // With 300 plain bytes (0x12C) and 40 packed (0x28), the last three bytes are 2C 28 10: the low
  // bytes first, then the two high nibbles together.
  Packet data = {0x01, 0x00, uint8_t(unpacked), uint8_t(packed.size()),
                 uint8_t(((unpacked >> 8) << 4) | ((packed.size() >> 8) & 15))};
  data.insert(data.end(), packed.begin(), packed.end());
  PacketWriter w(0xD8, true);
  // The last number is the size of data, so it includes the five bytes in front of the compressed
  // part.
  w.U8(3).U8(acknowledge ? 1 : 0).U32(house).U32(revision).U16(uint16_t(parts.size())).U16(uint16_t(data.size()));
  for (uint8_t b : data) w.U8(b);
  return w.Finish();
}

Packet BuildLoginComplete() { return PacketWriter(0x55, false).Finish(); }

Packet BuildWalkConfirm(uint8_t sequence, uint8_t notoriety) {
  return PacketWriter(0x22, false).U8(sequence).U8(notoriety).Finish();
}

Packet BuildWalkRefused(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z) {
  return PacketWriter(0x21, false).U8(sequence).U16(x).U16(y).U8(direction).U8(uint8_t(z)).Finish();
}

// Equal bounds make the range test an equality test, and CheckFields then names one expected value
// instead of a range.
FieldCheck FieldEquals(const char* field, uint16_t offset, uint8_t width, uint32_t value) {
  return FieldCheck{field, offset, width, value, value};
}

bool PacketHas(const Packet& packet, size_t offset, size_t width) {
  ByteReader r(packet.data(), packet.size());
  return r.seek(offset) && r.need(width);
}

// Throws when the width is not 1-4 or the bytes are not all there, so a responder never works on a
// made-up value. Use ReadField where a short packet is to be expected.
uint32_t PacketField(const Packet& packet, size_t offset, size_t width) {
  ByteReader r(packet.data(), packet.size());
  uint32_t v = 0;
  if (width >= 1 && width <= 4 && r.seek(offset) && r.need(width))
    for (size_t i = 0; i < width; ++i) v = (v << 8) | r.ReadU8();
  else
    throw PacketOverrun("a responder read " + std::to_string(width) + " bytes at offset " + std::to_string(offset) +
                        " of packet 0x" + (packet.empty() ? std::string("??") : HexBytes(packet.data(), 1)) +
                        ", which has " + std::to_string(packet.size()) + " bytes");
  return v;
}

// Ends at maxUnits, at a zero unit or when fewer than two bytes remain, so an unterminated text
// and an odd last byte are both tolerated. An offset that cannot be reached gives an empty text.
std::u16string PacketText16(const Packet& packet, size_t offset, size_t maxUnits) {
  ByteReader r(packet.data(), packet.size());
  std::u16string text;
  if (!r.seek(offset)) return text;
  while (text.size() < maxUnits && r.remaining() >= 2) {
    const char16_t unit = char16_t(r.ReadU16BE());
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

// Tests beforehand the conditions on which PacketField throws; on false, *value keeps what the
// caller had put in it.
bool ReadField(const Packet& packet, uint16_t offset, uint8_t width, uint32_t* value) {
  if (width < 1 || width > 4 || !PacketHas(packet, offset, width)) return false;
  *value = PacketField(packet, offset, width);
  return true;
}

// Stops at the first field that fails. Both bounds are inclusive and compared unsigned, and a
// field beyond the packet's end is a problem, not a skipped check.
std::string CheckFields(const Packet& packet, const std::vector<FieldCheck>& checks) {
  char text[160];
  for (const FieldCheck& c : checks) {
    uint32_t v = 0;
    if (!ReadField(packet, c.offset, c.width, &v)) {
      snprintf(text, sizeof text, "%s (offset %u) lies past the packet's %zu bytes", c.field, c.offset,
               packet.size());
      return text;
    }
    if (v < c.min || v > c.max) {
      if (c.min == c.max)
        snprintf(text, sizeof text, "%s is 0x%X, expected 0x%X", c.field, v, c.min);
      else
        snprintf(text, sizeof text, "%s is 0x%X, expected 0x%X-0x%X", c.field, v, c.min, c.max);
      return text;
    }
  }
  return std::string();
}

namespace {

constexpr uint32_t kMarker = 0xEDEDEDED;
// The highest index, not a count: slots 0-4 are the five that BuildCharacterList sends.
constexpr uint32_t kLastSlot = 4;

// A variable packet that carries one zero-ended text from `offset` on.
std::string TextEndsInPacket(const Packet& p, size_t offset) {
  // Requiring a byte at `offset` keeps the last byte from being one of the header's; a lone zero
  // there passes as an empty text.
  if (p.size() <= offset || p.back() != 0) return "its text does not end with a zero byte inside the packet";
  return std::string();
}

// 0x02: direction 0-7, with 0x80 added for running.
std::string CheckWalkDirection(const Packet& p) {
  // Masking off 0x80 lets one test cover walking and running: 0x85 becomes 5 and passes, while
  // 0x08 fails.
  if ((p[1] & 0x7F) <= 7) return std::string();
  char text[64];
  snprintf(text, sizeof text, "direction is 0x%02X, expected 0-7 or 0x80-0x87", p[1]);
  return text;
}

// 0xBF: the sub-commands the client sends at login have fixed sizes.
std::string CheckGeneralInfo(const Packet& p) {
  if (p.size() < 5) return "it is shorter than its sub-command";
  const uint16_t sub = uint16_t((p[3] << 8) | p[4]);
  static const struct { uint16_t sub; size_t length; } kSizes[] = {
      {0x0005, 13},   // screen size: two u32
      {0x000B, 9},    // language code
      {0x000F, 10},   // byte 0x0A and the map-file mask
      {0x001E, 9},    // the house-design request: u32 house serial
  };
  // The sizes are those of the whole packet, five bytes of head included: the screen size has 5 +
  // 8 = 13. A sub-command without an entry passes.
  for (const auto& s : kSizes) {
    if (s.sub != sub) continue;
    if (p.size() != s.length) {
      char text[96];
      snprintf(text, sizeof text, "sub-command 0x%04X is %zu bytes long, expected %zu", sub, p.size(), s.length);
      return text;
    }
  }
  return std::string();
}

// 0xD7: u32 serial, u16 sub-command (one the client sends), tagged values
// (0: u32; 2: u16 count and UTF-16 characters; 3: u16, u16, u8), the end
// byte 7 last.
std::string CheckEncodedCommand(const Packet& p) {
  static constexpr uint16_t kSubCommands[] = {2, 3, 4, 5, 6, 12, 13, 14, 15, 16, 18, 25, 26};
  uint32_t sub = 0;
  // If the packet is too short, sub stays 0, which is not in the list, so the packet is refused
  // just below.
  ReadField(p, 7, 2, &sub);
  if (std::find(std::begin(kSubCommands), std::end(kSubCommands), sub) == std::end(kSubCommands))
    return "sub-command " + std::to_string(sub) + " is not one the client sends";
  // The values start after the id, the length, the serial and the sub-command: 1 + 2 + 4 + 2 = 9.
  size_t at = 9;
  while (at < p.size()) {
    const uint8_t tag = p[at++];
    if (tag == 7) break;
    uint32_t count = 0;
    switch (tag) {
      case 0: at += 4; break;
      // A count of 3 skips 2 + 6 = 8 bytes. An unreadable count still moves `at` by 2, which takes
      // it past the end, so the final test fails.
      case 2: at += ReadField(p, uint16_t(at), 2, &count) ? 2 + 2 * size_t(count) : 2; break;
      case 3: at += 5; break;
      default: return "value tag " + std::to_string(tag) + " is not one the client writes";
    }
  }
  // A value that overruns leaves `at` beyond the size, and bytes after the end mark leave it short
  // of the size; either way the packet is refused.
  if (at != p.size() || p.back() != 7) return "its values do not end with the end byte 7 at the packet's end";
  return std::string();
}

// What the shard knows of the client's packets: fixed fields that must hold
// a given value or range, the exact or least length of a variable layout,
// and a check of its own where the layout needs one.
struct ClientRule {
  uint8_t id;
  const char* name;
  std::vector<FieldCheck> checks;
  uint16_t minLength = 0, maxLength = 0;   // variable ids; 0 = no bound
  // Runs last, once the frame, the length bounds and the fields have passed, so it can index bytes
  // that those guarantee.
  std::string (*check)(const Packet&) = nullptr;
};

// Built on the first call and shared afterwards. An id may have several rules, as 0x12 and 0xBF
// do, and all of them must pass; their order decides which problem is reported. Offsets count from
// the id at 0.
const std::vector<ClientRule>& ClientRules() {
  static const std::vector<ClientRule> rules = {
      {0x00, "character creation", {FieldEquals("marker", 1, 4, kMarker), {"slot", 92, 4, 0, kLastSlot}}},
      {0x01, "disconnect", {FieldEquals("marker", 1, 4, 0xFFFFFFFF)}},
      {0x02, "walk request", {}, 0, 0, CheckWalkDirection},
      // Bit 31 on the player's own serial asks for the own paperdoll.
      {0x06, "use", {{"serial", 1, 4, 1, 0xFFFFFFFF}}},
      {0x07, "lift", {{"item serial", 1, 4, 0x40000000, 0x7FFFFFFF}, {"amount", 5, 2, 1, 0xFFFF}}},
      {0x08, "drop", {{"item serial", 1, 4, 0x40000000, 0x7FFFFFFF}}},
      {0x12, "text command", {}, 5, 0, CheckHelpTextCommand},
      {0x13, "wear", {{"item serial", 1, 4, 0x40000000, 0x7FFFFFFF}, {"layer", 5, 1, 1, 29}}},
      {0x22, "walk resync", {FieldEquals("first byte", 1, 1, 0), FieldEquals("second byte", 2, 1, 0)}},
      {0x34, "status request", {FieldEquals("marker", 1, 4, kMarker), {"request type", 5, 1, 4, 5}}},
      {0x5D, "character choice", {FieldEquals("marker", 1, 4, kMarker), {"slot", 65, 4, 0, kLastSlot}}},
      {0x6C, "target response", {{"target type", 1, 1, 0, 1}}},
      {0x66, "book page", {}, 13, 0, CheckClientBookPages},
      {0x71, "bulletin board", {}, 4, 0, CheckClientBoardPacket},
      {0x72, "war mode", {{"war flag", 1, 1, 0, 1}}},
      {0x83, "character deletion", {{"slot", 31, 4, 0, kLastSlot}}},
      {0x93, "book header", {FieldEquals("first flag", 5, 1, 0), FieldEquals("page count", 7, 2, 0)}},
      {0x98, "name request", {}, 7, 7},
      {0x7D, "menu choice", {}},
      {0x95, "hue choice", {{"hue", 7, 2, 0, 3000}}},
      {0x9A, "prompt answer", {}, 16, 0, CheckPromptAnswer},
      {0xA7, "tip request", {{"direction", 3, 1, 0, 1}}},
      {0xD9, "hardware report", {FieldEquals("version", 1, 1, 1), FieldEquals("client running", 193, 1, 2)}},
      {0xAC, "text entry answer", {}, 13, 0, CheckTextEntryAnswer},
      {0xAD, "speech request", {}, 14, 0, CheckSpeechRequest},
      {0xB1, "gump reply", {}, 15, 0, CheckGumpReply},
      {0xB3, "chat action", {}, 11, 0, CheckChatAction},
      {0xB5, "chat open", {FieldEquals("second byte", 1, 1, 0), FieldEquals("last word", 62, 2, 0)}, 0, 0,
       CheckChatOpen},
      {0xC2, "unicode prompt answer", {}, 19, 0, CheckPromptAnswer},
      {0xBD, "version", {}, 4, 0, [](const Packet& p) { return TextEndsInPacket(p, 3); }},
      {0xBF, "general information", {}, 5, 0, CheckGeneralInfo},
      {0x12, "skill use", {}, 0, 0, CheckSkillTextCommand},
      {0xBF, "spell cast", {}, 0, 0, CheckCastSpell},
      {0xC8, "update range", {{"range", 1, 1, 5, 18}}},
      {0xD4, "book header", {}, 15, 0, CheckClientBookHeaderCounted},
      {0xD7, "encoded command", {}, 10, 0, CheckEncodedCommand},
  };
  return rules;
}

}  // namespace

std::string CheckClientFrame(const Packet& p) {
  if (p.empty()) return "empty packet";
  const uint8_t id = p[0];
  char text[200];
  if (!PacketHasRow(id)) {
    snprintf(text, sizeof text, "unknown packet id 0x%02X", id);
    return text;
  }
  const uint16_t row = PacketTableLengthWord(id);
  size_t expected = row;
  // Bytes 1-2 can be read only from three bytes on. A shorter packet gets an expected size of 0,
  // which never matches because the empty one was refused above.
  if (row == kPacketVariable) expected = p.size() >= 3 ? size_t((p[1] << 8) | p[2]) : 0;
  if (p.size() != expected) {
    snprintf(text, sizeof text, "packet 0x%02X is %zu bytes long, its length says %zu", id, p.size(), expected);
    return text;
  }
  return std::string();
}

// The frame is checked first because the rules rely on the id's size being right. An id with a
// table row but no rule passes on its frame alone.
std::string CheckClientPacket(const Packet& p) {
  const std::string frame = CheckClientFrame(p);
  if (!frame.empty()) return frame;
  const uint8_t id = p[0];
  char text[200];
  for (const ClientRule& r : ClientRules()) {
    // The loop goes on after a rule that passes, since a later one may have the same id.
    if (r.id != id) continue;
    std::string problem;
    if (r.minLength && p.size() < r.minLength) {
      snprintf(text, sizeof text, "%zu bytes, at least %u expected", p.size(), r.minLength);
      problem = text;
    } else if (r.maxLength && p.size() > r.maxLength) {
      snprintf(text, sizeof text, "%zu bytes, at most %u expected", p.size(), r.maxLength);
      problem = text;
    }
    if (problem.empty()) problem = CheckFields(p, r.checks);
    if (problem.empty() && r.check) problem = r.check(p);
    // Puts the rule's name and id before the problem, for example "war mode 0x72: war flag is 0x2,
    // expected 0x0-0x1".
    if (!problem.empty()) return std::string(r.name) + " 0x" + HexBytes(&id, 1) + ": " + problem;
  }
  return std::string();
}

// Two upper-case digits a byte with single blanks between: 0A and FF give "0A FF". With n 0 the
// result is empty and the pointer is not read.
std::string HexBytes(const uint8_t* bytes, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += kDigits[bytes[i] >> 4];
    out += kDigits[bytes[i] & 15];
  }
  return out;
}

}  // namespace shard
