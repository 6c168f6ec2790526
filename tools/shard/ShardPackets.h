// The packets the shard sends, each built whole by one function (numbers
// big-endian, fixed texts padded with zero bytes, a variable packet's total
// length at bytes 1-2), and the checks it makes on the client's packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace shard {

using Packet = std::vector<uint8_t>;

// Appends fields in wire order; a variable packet patches its length last.
class PacketWriter {
 public:
  explicit PacketWriter(uint8_t id, bool variable);
  PacketWriter& U8(uint8_t v);
  PacketWriter& U16(uint16_t v);
  PacketWriter& U32(uint32_t v);
  // Exactly n bytes: the text cut or padded with zero bytes.
  PacketWriter& Text(const std::string& text, size_t n);
  Packet Finish();

 private:
  Packet bytes_;
  bool variable_;
};

// Reads a client packet's numeric fields at their offsets, most significant
// byte first, through the one bounded reader (src/ByteReader.h): the one
// reader of every responder. A responder tests the size of a layout whose
// fields need not all be there (PacketHas) before it reads them; a field
// read past the packet's end throws PacketOverrun, which the shard reports
// instead of answering from made-up zeros, and which fails a test that
// calls the responder.
struct PacketOverrun : std::out_of_range {
  using std::out_of_range::out_of_range;
};
bool PacketHas(const Packet& packet, size_t offset, size_t width);
// A field of 1 to 4 bytes.
uint32_t PacketField(const Packet& packet, size_t offset, size_t width);
inline uint8_t PacketU8(const Packet& packet, size_t offset) { return uint8_t(PacketField(packet, offset, 1)); }
inline uint16_t PacketU16(const Packet& packet, size_t offset) { return uint16_t(PacketField(packet, offset, 2)); }
inline uint32_t PacketU32(const Packet& packet, size_t offset) { return PacketField(packet, offset, 4); }
// The UTF-16 text from `offset` on, most significant byte first, up to its
// 0 unit, the packet's end or `maxUnits` units.
std::u16string PacketText16(const Packet& packet, size_t offset, size_t maxUnits = SIZE_MAX);

// 0xA8: one shard of the server list.
struct ServerEntry {
  uint16_t id;
  std::string name;      // 32 bytes on the wire
  uint8_t sortKey;
  int8_t timeZone;       // hours
  uint32_t address;      // a.b.c.d with a most significant
};
Packet BuildServerList(uint8_t loginKey, const std::vector<ServerEntry>& servers);

// 0x82: the account login refused, with its reason.
Packet BuildLoginDenied(uint8_t reason);

// 0x8C: go to the game server at address:port and use key as the seed.
Packet BuildRelay(uint32_t address, uint16_t port, uint32_t key);

// 0xA9: five character slots (empty names for free slots), the start
// cities and the flag word.
struct CharacterSlot {
  std::string name, password;   // 30 bytes each
};
struct StartCity {
  uint8_t index;
  std::string city, building;   // 31 bytes each
};
Packet BuildCharacterList(const std::vector<CharacterSlot>& slots, const std::vector<StartCity>& cities,
                          uint32_t flags);

// 0x1B: the player's serial, body and place, and the map area.
struct LoginConfirm {
  uint32_t serial;
  uint16_t body;
  uint16_t x, y;
  int16_t z;
  uint8_t direction;
  uint8_t mapArea;
  uint16_t areaX, areaY, areaWidth, areaHeight;
};
Packet BuildLoginConfirm(const LoginConfirm& c);

// 0x1A: an item on the ground. The optional fields are written when they
// differ from their defaults (amount 1, direction 0, hue 0, flags 0).
struct WorldItem {
  uint32_t serial;
  uint16_t graphic;
  uint16_t amount = 1;
  uint16_t x, y;
  int8_t z;
  uint8_t direction = 0;
  uint16_t hue = 0;
  uint8_t flags = 0;
};
Packet BuildWorldItem(const WorldItem& item);

// 0x78: a mobile with what it wears (a zero serial ends the list).
struct WornItem {
  uint32_t serial;
  uint16_t graphic;
  uint8_t layer;
  uint16_t hue = 0;
};
struct Mobile {
  uint32_t serial;
  uint16_t body;
  uint16_t x, y;
  int8_t z;
  uint8_t direction;
  uint16_t hue;
  uint8_t statusFlags;
  uint8_t notoriety;
  std::vector<WornItem> worn;
};
Packet BuildMobile(const Mobile& m);

// 0x77: a mobile moved (or turned, or changed its flags).
Packet BuildMobileMoving(const Mobile& m);

// 0x6E: a mobile plays an action: `frames` frames, `repeatCount` times, then
// once back when `back` is set, each frame held `delay` steps longer.
Packet BuildMobileAction(uint32_t serial, uint16_t action, uint16_t frames, uint16_t repeatCount, bool back,
                         uint8_t delay);

// 0x20: the player placed where the server has it (the answer to the
// client's walk resynchronisation, 0x22 with zero fields).
Packet BuildPlayerUpdate(const Mobile& player, uint16_t mapArea);

// 0xC8: the update range the server grants.
Packet BuildUpdateRange(uint8_t range);

// 0xBF: a general-information sub-command and its data.
Packet BuildGeneralInfo(uint16_t subCommand, const Packet& data);
// 0xBF 0x1D: the house's design revision.
Packet BuildHouseRevision(uint32_t house, uint32_t revision);
// 0xBF 0x1B: the spells of a spellbook from `first` on, one bit each.
Packet BuildSpellbookContent(uint32_t book, uint16_t graphic, uint16_t first, const uint8_t (&bits)[8]);

// 0xD8: a house design as one zlib-compressed plane of 5-byte records
// {u16 graphic, s8 x, s8 y, s8 z}; `acknowledge` asks for 0xD7 15.
struct DesignPart {
  uint16_t graphic;
  int8_t x, y, z;
};
Packet BuildHouseDesign(uint32_t house, uint32_t revision, const std::vector<DesignPart>& parts, bool acknowledge);

// 0x55: everything for the login has been sent.
Packet BuildLoginComplete();

// 0x22: the walk step of `sequence` is accepted.
Packet BuildWalkConfirm(uint8_t sequence, uint8_t notoriety);
// 0x21: the walk step of `sequence` is refused; the player stays at x, y, z
// facing `direction`.
Packet BuildWalkRefused(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z);

// A check on one numeric field of a received packet (offset from the id,
// 1, 2 or 4 bytes big-endian): the value must lie in [min, max].
struct FieldCheck {
  const char* field;
  uint16_t offset;
  uint8_t width;
  uint32_t min, max;
};
FieldCheck FieldEquals(const char* field, uint16_t offset, uint8_t width, uint32_t value);

// The value of a numeric field; false when the packet is too short (a
// check of the client's packet, which may be short, where a responder's
// read may not).
bool ReadField(const Packet& packet, uint16_t offset, uint8_t width, uint32_t* value);
// The first failed check in words, or empty when all hold.
std::string CheckFields(const Packet& packet, const std::vector<FieldCheck>& checks);

// What is wrong with a framed client packet (an id the client never sends
// with that layout, a length its layout does not allow, a field out of
// range), or empty when it is sound. Ids without rules are only framed.
std::string CheckClientPacket(const Packet& packet);
// Its frame alone: a known id and a length its table row and length word
// agree on; empty when it is sound.
std::string CheckClientFrame(const Packet& packet);

// A packet's bytes in hex, for reports.
std::string HexBytes(const uint8_t* bytes, size_t n);
inline std::string HexBytes(const Packet& p) { return HexBytes(p.data(), p.size()); }

}  // namespace shard
