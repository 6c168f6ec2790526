// The shard's packet builders against the layouts the client reads, and
// its checks of the client's packets, case by case.
#include <gtest/gtest.h>

#include "src/ByteReader.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardCreation.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardScript.h"
#include "tools/shard/ShardSpeech.h"

namespace {

using shard::Packet;

// Joins bytes 1 and 2, high byte first: {0x1A, 0, 14, ...} gives 14. It doesn't check the size, so
// the packet must have at least three bytes.
uint16_t LengthWord(const Packet& p) { return uint16_t((p[1] << 8) | p[2]); }

// Six header bytes come before the entries, so two entries make 6 + 2 * 40 = 86 bytes. Within an
// entry the index takes 2 bytes, the name 32, then come one byte, one signed byte and the 4-byte
// address.
TEST(ShardPackets, ServerListPlacesEachEntryEvery40Bytes) {
  const Packet p = shard::BuildServerList(0x2A, {{7, "First", 1, -5, 0x7F000001}, {9, "Second", 2, 3, 0x0A000005}});
  ASSERT_EQ(p.size(), 6u + 80u);
  EXPECT_EQ(LengthWord(p), p.size());
  EXPECT_EQ(p[3], 0x2A);
  EXPECT_EQ(p[5], 2);
  ByteReader r(p.data() + 6 + 40, 40);
  EXPECT_EQ(r.ReadU16BE(), 9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 48)), "Second");
  // The name was read straight from the packet, so the reader still stands at its start, offset 2
  // of the entry. Skipping 32 brings it to offset 34.
  r.skip(32);
  EXPECT_EQ(r.ReadU8(), 2);
  EXPECT_EQ(r.ReadS8(), 3);
  EXPECT_EQ(r.ReadU32BE(), 0x0A000005u);
  // The first entry's signed byte sits at 2 + 32 + 1 = 35. Without the cast the unsigned byte 251
  // would be compared with -5 and fail.
  EXPECT_EQ(int8_t(p[6 + 35]), -5);
}

// A slot is 60 bytes (30 for the name, 30 for the password), so five of them from byte 4 end at
// 304, where the city count stands. A city is 63 bytes: its index, then two texts of 31.
TEST(ShardPackets, CharacterListHasFiveSlotsThenCitiesThenFlags) {
  std::vector<shard::CharacterSlot> slots(5);
  slots[2] = {"Third", "pw"};
  const Packet p = shard::BuildCharacterList(slots, {{0, "Town", "Inn"}, {1, "Port", "Dock"}}, 0x20);
  ASSERT_EQ(p.size(), 305u + 63u * 2 + 4);
  EXPECT_EQ(LengthWord(p), p.size());
  // Five slots are passed but only one is filled, and the count byte says 1. The filled one keeps
  // its place: slot 2 starts at 4 + 2 * 60 = 124.
  EXPECT_EQ(p[3], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 4 + 120)), "Third");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 34 + 120)), "pw");
  EXPECT_EQ(p[304], 2);
  EXPECT_EQ(p[305 + 63], 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 306 + 63)), "Port");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 337 + 63)), "Dock");
  // The flags follow the last city: 305 + 2 * 63 = 431, and these four bytes end the packet.
  ByteReader r(p.data() + 305 + 126, 4);
  EXPECT_EQ(r.ReadU32BE(), 0x20u);
}

// With no slots passed the builder still writes 5 * 60 zero bytes, so the city count stays at 304
// and the flags follow at 305 whatever the number of characters.
TEST(ShardPackets, EmptyCharacterListStillCarriesFiveSlots) {
  const Packet p = shard::BuildCharacterList({}, {}, 0);
  ASSERT_EQ(p.size(), 305u + 4);
  EXPECT_EQ(p[3], 0);
  for (size_t i = 4; i < 304; ++i) EXPECT_EQ(p[i], 0) << i;
}

// The reads walk the packet in order, so one wrong width shifts all that follows. The two skips
// pass over bytes 5 to 8 and 19 to 26, which this test leaves unchecked, as it does those from 31
// on.
TEST(ShardPackets, LoginConfirmAndRelayFieldsAtTheirOffsets) {
  const Packet c = shard::BuildLoginConfirm({0x1001, 400, 18, 20, -3, 2, 1, 0, 0, 6144, 4096});
  ASSERT_EQ(c.size(), 37u);
  ByteReader r(c.data(), c.size());
  r.skip(1);
  EXPECT_EQ(r.ReadU32BE(), 0x1001u);
  r.skip(4);
  EXPECT_EQ(r.ReadU16BE(), 400);
  EXPECT_EQ(r.ReadU16BE(), 18);
  EXPECT_EQ(r.ReadU16BE(), 20);
  EXPECT_EQ(r.ReadS16BE(), -3);
  EXPECT_EQ(r.ReadU8(), 2);
  EXPECT_EQ(r.ReadU8(), 1);
  r.skip(4 + 4);
  EXPECT_EQ(r.ReadU16BE(), 6144);
  EXPECT_EQ(r.ReadU16BE(), 4096);

  // One id byte, four of address, two of port and four of key make 11 bytes, each number high byte
  // first: port 2594 is 0x0A22, written 0x0A, 0x22.
  const Packet relay = shard::BuildRelay(0x7F000001, 2594, 0xCAFEF00D);
  EXPECT_EQ(relay, (Packet{0x8C, 0x7F, 0, 0, 1, 0x0A, 0x22, 0xCA, 0xFE, 0xF0, 0x0D}));
}

// The expected bytes are the whole packet, length word included, so a field that is wrongly
// written or left out changes both the length and the bytes after it.
struct ItemCase {
  const char* what;
  shard::WorldItem item;
  Packet expected;
};

// The plain item takes 14 bytes. Amount 5 sets the top bit of the serial (0x40 becomes 0xC0) and
// adds two bytes after the graphic. Direction 3 sets the top bit of x and adds one byte before z.
// Hue and flags set the two top bits of y and add three bytes at the end, 14 + 3 = 17.
TEST(ShardPackets, WorldItemWritesOptionalFieldsByFlagBits) {
  const ItemCase cases[] = {
      {"plain", {0x40000001, 0x0EED, 1, 18, 20, 0, 0, 0, 0},
       {0x1A, 0, 14, 0x40, 0, 0, 1, 0x0E, 0xED, 0, 18, 0, 20, 0}},
      {"amount", {0x40000001, 0x0EED, 5, 18, 20, 0, 0, 0, 0},
       {0x1A, 0, 16, 0xC0, 0, 0, 1, 0x0E, 0xED, 0, 5, 0, 18, 0, 20, 0}},
      // y 100 with the hue and flags bits.
      {"hue and flags", {0x40000001, 0x0EED, 1, 18, 100, -2, 0, 0x35, 0x80},
       {0x1A, 0, 17, 0x40, 0, 0, 1, 0x0E, 0xED, 0, 18, 0xC0, 100, 0xFE, 0, 0x35, 0x80}},
      {"direction", {0x40000001, 0x0EED, 1, 18, 20, 0, 3, 0, 0},
       {0x1A, 0, 15, 0x40, 0, 0, 1, 0x0E, 0xED, 0x80, 18, 0, 20, 3, 0}},
  };
  for (const ItemCase& c : cases) EXPECT_EQ(shard::BuildWorldItem(c.item), c.expected) << c.what;
}

// After 19 fixed bytes, a worn item with a hue takes 9 bytes and one without takes 7. The hue is
// announced by the top bit of the graphic: 0x1517 with 0x8000 set is 0x9517, while 0x1711 is
// written as it is.
TEST(ShardPackets, MobileListsWornItemsAndEndsWithZero) {
  shard::Mobile m{0x1002, 401, 20, 21, 0, 4, 0x83EA, 0, 1, {{0x40000200, 0x1517, 5, 0x21}, {0x40000201, 0x1711, 3, 0}}};
  const Packet p = shard::BuildMobile(m);
  ASSERT_EQ(p.size(), 19u + 9 + 7 + 4);
  EXPECT_EQ(LengthWord(p), p.size());
  ByteReader r(p.data() + 19, p.size() - 19);
  EXPECT_EQ(r.ReadU32BE(), 0x40000200u);
  EXPECT_EQ(r.ReadU16BE(), 0x9517);
  EXPECT_EQ(r.ReadU8(), 5);
  EXPECT_EQ(r.ReadU16BE(), 0x21);
  EXPECT_EQ(r.ReadU32BE(), 0x40000201u);
  EXPECT_EQ(r.ReadU16BE(), 0x1711);
  EXPECT_EQ(r.ReadU8(), 3);
  // A serial of zero stands where the next item would start and so ends the list. The reader must
  // then be at the end, with nothing behind it.
  EXPECT_EQ(r.ReadU32BE(), 0u);
  EXPECT_TRUE(r.atEnd());
}

// The problem is a part of the expected message, not all of it, so the wording around it may
// change without breaking a case.
struct ClientCase {
  const char* what;
  Packet packet;
  const char* problem;   // empty: sound
};

TEST(ShardPackets, ChecksOfTheClientsPackets) {
  // A sound character choice: 73 bytes, the marker 0xED in bytes 1 to 4 and slot 0. The bad one
  // differs only in byte 68, so the slot alone can be what is refused.
  Packet play(73, 0);
  play[0] = 0x5D;
  play[1] = play[2] = play[3] = play[4] = 0xED;
  Packet badSlot = play;
  badSlot[68] = 5;
  // Walk directions run from 0 to 7 beside the running bit: 0x86 is 0x80 plus 6 and passes, 0x09
  // doesn't. In the encoded packets tag 0 is followed by four bytes, so in the cut case, where
  // only 0 and 7 are left after the tag, the value would swallow the end byte.
  const ClientCase cases[] = {
      {"character choice", play, ""},
      {"character choice slot 5", badSlot, "slot is 0x5"},
      {"walk", {0x02, 0x02, 0x01, 0, 0, 0, 0}, ""},
      {"running walk", {0x02, 0x86, 0x01, 0, 0, 0, 0}, ""},
      {"walk direction 9", {0x02, 0x09, 0x01, 0, 0, 0, 0}, "direction is 0x09"},
      {"status request", {0x34, 0xED, 0xED, 0xED, 0xED, 5, 0, 0, 0x10, 0x01}, ""},
      {"status request type 7", {0x34, 0xED, 0xED, 0xED, 0xED, 7, 0, 0, 0x10, 0x01}, "request type"},
      {"status request marker", {0x34, 0, 0, 0, 0, 4, 0, 0, 0x10, 0x01}, "marker"},
      {"version", {0xBD, 0, 6, '1', '.', 0}, ""},
      {"version without its zero", {0xBD, 0, 5, '1', '.'}, "zero byte"},
      {"name request", {0x98, 0, 7, 0, 0, 0, 1}, ""},
      {"name request of 9 bytes", {0x98, 0, 9, 0, 0, 0, 1, 0, 0}, "at most 7"},
      {"screen size", {0xBF, 0, 13, 0, 5, 0, 0, 2, 0x80, 0, 0, 1, 0xE0}, ""},
      {"screen size cut", {0xBF, 0, 11, 0, 5, 0, 0, 2, 0x80, 0, 0}, "sub-command 0x0005"},
      {"length word against the bytes", {0xBF, 0, 20, 0, 5}, "its length says 20"},
      {"unknown id", {0xE0}, "unknown packet id 0xE0"},
      {"keep-alive", {0x73, 0}, ""},
      {"resync", {0x22, 0, 0}, ""},
      {"resync with bytes", {0x22, 1, 0}, "first byte"},
      {"encoded commit", {0xD7, 0, 10, 0, 0, 0x10, 1, 0, 4, 7}, ""},
      {"encoded ability", {0xD7, 0, 15, 0, 0, 0x10, 1, 0, 25, 0, 0, 0, 0, 3, 7}, ""},
      {"encoded text and triple", {0xD7, 0, 21, 0, 0, 0x10, 1, 0, 18, 2, 0, 1, 0, 'a', 3, 0, 1, 0, 2, 3, 7}, ""},
      {"encoded sub-command 17", {0xD7, 0, 10, 0, 0, 0x10, 1, 0, 17, 7}, "sub-command 17"},
      {"encoded tag 5", {0xD7, 0, 11, 0, 0, 0x10, 1, 0, 4, 5, 7}, "value tag 5"},
      {"encoded value cut", {0xD7, 0, 12, 0, 0, 0x10, 1, 0, 25, 0, 0, 7}, "end byte 7"},
      {"encoded bytes after the end", {0xD7, 0, 12, 0, 0, 0x10, 1, 0, 4, 7, 0, 7}, "end byte 7"},
  };
  for (const ClientCase& c : cases) {
    const std::string problem = shard::CheckClientPacket(c.packet);
    // Sound packets need their own comparison: an empty string is found in any text, so the search
    // below would pass even when the check reported a problem.
    if (!*c.problem)
      EXPECT_EQ(problem, "") << c.what;
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
  }
}

// A field is given by name, offset, width and value. The message carries both the value found and
// the one expected.
TEST(ShardPackets, FieldChecksNameTheFieldAndTheValues) {
  const Packet p = {0x91, 0xCA, 0xFE, 0xF0, 0x0D};
  EXPECT_EQ(shard::CheckFields(p, {shard::FieldEquals("relay key", 1, 4, 0xCAFEF00D)}), "");
  EXPECT_EQ(shard::CheckFields(p, {shard::FieldEquals("relay key", 1, 4, 1)}), "relay key is 0xCAFEF00D, expected 0x1");
  // Four bytes from offset 3 would need bytes 3 to 6 of a five-byte packet. The check answers with
  // a message here, where PacketField throws.
  EXPECT_NE(shard::CheckFields(p, {shard::FieldEquals("far", 3, 4, 1)}).find("past the packet"), std::string::npos);
}

// Every responder reads its packet through one checked reader: a field
// inside the packet reads as its bytes say, one past its end throws, so a
// responder that forgets its size test fails loudly (the shard reports it)
// instead of answering from made-up zeros. The demo's responders, given
// packets cut short as no rule lets through, throw.
TEST(ShardPackets, AFieldReadPastThePacketFailsLoudly) {
  // Five bytes, with values that differ by place: the two bytes at 3 read 0x0300 and the four at 1
  // read 0x40000300, so a wrong offset or byte order shows.
  const Packet p = {0x06, 0x40, 0x00, 0x03, 0x00};
  EXPECT_EQ(shard::PacketU8(p, 0), 0x06);
  EXPECT_EQ(shard::PacketU16(p, 3), 0x0300);
  EXPECT_EQ(shard::PacketU32(p, 1), 0x40000300u);
  EXPECT_EQ(shard::PacketField(p, 2, 3), 0x000300u);
  EXPECT_TRUE(shard::PacketHas(p, 1, 4));
  // The first two start inside the packet and run one byte over; the third starts just at its end.
  // The last is there for overflow: size_t(-1) + 2 wraps to 1, which would look as if it lay
  // inside the five bytes.
  const struct {
    size_t at, width;
  } past[] = {{2, 4}, {4, 2}, {5, 1}, {1000, 4}, {size_t(-1), 2}};
  for (const auto& c : past) {
    EXPECT_FALSE(shard::PacketHas(p, c.at, c.width)) << c.at << " " << c.width;
    EXPECT_THROW(shard::PacketField(p, c.at, c.width), shard::PacketOverrun) << c.at << " " << c.width;
  }
  // Bytes 0 to 4 are all there, so it is the width that is refused, not the place.
  EXPECT_THROW(shard::PacketField(p, 0, 5), shard::PacketOverrun) << "a field is at most four bytes";
  shard::Script s = shard::DemoScript();
  // Using at() makes a missing responder fail too: it throws another exception than the one
  // expected.
  for (uint8_t id : {0x06, 0x07, 0x08})
    EXPECT_THROW(s.responders.at(id)(Packet{id, 0x40}), shard::PacketOverrun) << int(id);
}

// An empty answer means the responder leaves the packet to the one added before it. Byte 7 is
// answered by the second alone, with 0x02; byte 8 falls through to the first, with 0x01. The
// answers are not joined.
TEST(ShardDemo, AnAddedResponderAnswersFirstAndPassesOnWhatItLeaves) {
  shard::Script s;
  shard::AddResponder(s, 0x06, [](const shard::Packet&) { return std::vector<shard::Packet>{shard::Packet{0x01}}; });
  shard::AddResponder(s, 0x06, [](const shard::Packet& p) {
    return p.size() > 1 && p[1] == 7 ? std::vector<shard::Packet>{shard::Packet{0x02}} : std::vector<shard::Packet>{};
  });
  EXPECT_EQ(s.responders[0x06](shard::Packet{0x06, 7}), std::vector<shard::Packet>{shard::Packet{0x02}});
  EXPECT_EQ(s.responders[0x06](shard::Packet{0x06, 8}), std::vector<shard::Packet>{shard::Packet{0x01}});
}

TEST(ShardDemo, PlayerAndEverythingAroundStandOnTheKitsLand) {
  const shard::DemoWorld w = shard::BuildDemoWorld();
  EXPECT_EQ(w.player.z, datakit::KitLandAt(w.player.x, w.player.y).z);
  EXPECT_GE(w.items.size(), 2u);
  EXPECT_GE(w.mobiles.size(), 2u);
  // The player is the first in the list of mobiles, so the height and serial checks below cover it
  // as well.
  EXPECT_EQ(w.mobiles[0].serial, w.player.serial);
  for (const shard::WorldItem& i : w.items) {
    EXPECT_EQ(i.z, datakit::KitLandAt(i.x, i.y).z);
    // Bit 30 of the serial tells items from mobiles; an item without it, or a mobile with it,
    // would break that split.
    EXPECT_NE(i.serial & 0x40000000, 0u) << "items carry bit 30";
  }
  for (const shard::Mobile& m : w.mobiles) {
    EXPECT_EQ(m.z, datakit::KitLandAt(m.x, m.y).z);
    EXPECT_EQ(m.serial & 0x40000000, 0u) << "mobiles do not";
  }
}

// The demo walks as a server does: a request the way the player faces moves
// it a tile, any other turns it; each is confirmed with its sequence, and
// the client's resynchronisation request is answered with the player's
// update (0x20) at the place the shard keeps.
TEST(ShardDemo, WalkRequestsMoveOrTurnThePlayerAndTheResynchronisationTellsWhere) {
  const shard::DemoWorld w = shard::BuildDemoWorld();
  struct Case {
    const char* name;
    std::vector<uint8_t> directions;   // the requests' bytes, running bit allowed
    int dx, dy;
    uint8_t facing;
  };
  // The offsets hold only while the demo's player starts facing neither 3 nor 4, since a request
  // the way it faces would step at once. In the last case 3 turns, then 0x83 twice (3 with the
  // running bit) moves two tiles, each adding 1 to x and y.
  const Case cases[] = {
      {"no request", {}, 0, 0, w.player.direction},
      {"a turn only", {4}, 0, 0, 4},
      {"the way it faces", {w.player.direction, w.player.direction}, 2, 0, w.player.direction},
      {"a turn, then two steps running", {3, 0x83, 0x83}, 2, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new script for each case puts the player back at its start, so steps of one case don't add
    // to the next.
    shard::Script s = shard::DemoScript();
    // Checked before the indexing below, which would otherwise add an empty entry for a missing
    // id.
    ASSERT_TRUE(s.responders.count(0x02));
    ASSERT_TRUE(s.responders.count(0x22));
    uint8_t sequence = 0;
    for (uint8_t d : c.directions) {
      const std::vector<Packet> replies = s.responders[0x02](Packet{0x02, d, sequence, 0, 0, 0, 0});
      ASSERT_EQ(replies.size(), 1u);
      EXPECT_EQ(replies[0], shard::BuildWalkConfirm(sequence, 1));
      ++sequence;
    }
    const std::vector<Packet> replies = s.responders[0x22](Packet{0x22, 0, 0});
    ASSERT_EQ(replies.size(), 1u);
    const Packet& p = replies[0];
    ASSERT_EQ(p.size(), 19u);
    ByteReader r(p.data(), p.size());
    EXPECT_EQ(r.ReadU8(), 0x20);
    EXPECT_EQ(r.ReadU32BE(), w.player.serial);
    EXPECT_EQ(r.ReadU16BE(), w.player.body);
    // Skips bytes 7 to 10, which are not checked here; x starts at 11, and the height at 18 is the
    // last byte.
    r.skip(1 + 2 + 1);
    const uint16_t x = r.ReadU16BE(), y = r.ReadU16BE();
    EXPECT_EQ(x, w.player.x + c.dx);
    EXPECT_EQ(y, w.player.y + c.dy);
    EXPECT_EQ(r.ReadU16BE(), w.player.mapArea);
    EXPECT_EQ(r.ReadU8(), c.facing);
    // The height is that of the tile walked to, not of the starting one.
    EXPECT_EQ(r.ReadS8(), datakit::KitLandAt(x, y).z);
  }
}

}  // namespace

namespace {

TEST(ShardSpeechChecks, AWellFormedSpeechRequestPassesAndACutOneIsNamed) {
  const shard::Packet plain = {0xAD, 0, 16, 0, 0, 0, 0, 3, 'e', 'n', 'u', 0, 0, 'h', 0, 0};
  EXPECT_EQ(shard::CheckClientPacket(plain), "");
  shard::Packet cut = plain;
  cut.pop_back();
  // The length word is set to the new 15 bytes, so the packet is refused for its halved closing
  // zero and not for a length that disagrees with its size.
  cut[2] = uint8_t(cut.size());
  EXPECT_NE(shard::CheckClientPacket(cut), "");
  const shard::Packet keyword = {0xAD, 0, 18, 0xC0, 0, 0, 0, 3, 'e', 'n', 'u', 0, 0x00, 0x10, 0x2A, 'h', 'i', 0};
  EXPECT_EQ(shard::CheckClientPacket(keyword), "");
  // With 0xC0 in the type, twelve-bit values start at byte 12: 00 10 2A reads as the count 0x001
  // and the keyword 0x02A. The text after them has one byte a character, where the plain request
  // has two.
  const shard::SpokenLine said = shard::ReadSpeechRequest(keyword);
  EXPECT_EQ(said.keywords, std::vector<uint16_t>{0x02A});
  EXPECT_EQ(said.text, u"hi");
  // A keyword request that ends inside its first value (three nibbles from
  // byte 12): nothing is read past its last byte.
  const shard::Packet endsInCount = {0xAD, 0, 13, 0xC0, 0, 0, 0, 3, 'e', 'n', 'u', 0, 0x00};
  // The reader is called without the check before it, so it has to stop at the packet's end by
  // itself.
  EXPECT_TRUE(shard::ReadSpeechRequest(endsInCount).keywords.empty());
  EXPECT_NE(shard::CheckClientPacket(endsInCount), "");
}

}  // namespace

namespace {

// A creation request (0x00, 104 bytes) with only its name filled in.
shard::Packet CreationNamed(const std::string& name) {
  shard::Packet p(104, 0);
  // The name field starts at byte 10 and holds 30 bytes. A longer name is cut, and one of 30 or
  // more leaves no zero in the field.
  for (size_t i = 0; i < name.size() && i < 30; ++i) p[10 + i] = uint8_t(name[i]);
  return p;
}

// The demo's step that waits at the character list.
const shard::ScriptStep* CharacterListStep(const shard::Script& s) {
  // The pointer returned points into the script's own steps, so the script must outlive it. The
  // first step that takes a creation wins.
  for (const shard::ScriptStep& step : s.steps)
    if (shard::ExpectedChecks(step, shard::kCreateCharacterId)) return &step;
  return nullptr;
}

}  // namespace

TEST(ShardDemo, TheCharacterListTakesAPlayOrACreationAndRefusesANameItHolds) {
  const shard::Script s = shard::DemoScript();
  const shard::ScriptStep* list = CharacterListStep(s);
  ASSERT_NE(list, nullptr);
  // One step can wait for several packet ids; a null result means the step doesn't take that id,
  // as with 0x01 below.
  EXPECT_NE(shard::ExpectedChecks(*list, shard::kPlayCharacterId), nullptr);
  EXPECT_EQ(shard::ExpectedChecks(*list, 0x01), nullptr);
  ASSERT_TRUE(list->refuse);
  const shard::Packet refusal = {0x53, shard::kNoticeCharacterExists};
  const struct {
    shard::Packet request;
    bool refused;
  } cases[] = {
      {CreationNamed("Aldric"), true},
      {CreationNamed("ALDRIC"), true},          // names compare without case
      {CreationNamed("Rowan"), false},
      {CreationNamed("Aldric2"), false},
      {CreationNamed(""), false},
      {shard::Packet{0x00, 0xED, 0xED}, false},   // too short to name anyone
      {shard::Packet(73, 0x5D), false},           // a play is never refused
  };
  // An empty answer lets the request through; otherwise the packets returned are the refusal to
  // send.
  for (const auto& c : cases) {
    const std::vector<shard::Packet> answer = list->refuse(c.request);
    EXPECT_EQ(answer, c.refused ? std::vector<shard::Packet>{refusal} : std::vector<shard::Packet>{});
  }
  // The empty list takes a creation alone.
  shard::DemoOptions empty;
  empty.emptyCharacterList = true;
  const shard::Script e = shard::DemoScript(empty);
  const shard::ScriptStep* first = CharacterListStep(e);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(shard::ExpectedChecks(*first, shard::kPlayCharacterId), nullptr);
  // The same name that the filled list refuses passes here, because there is no character to clash
  // with.
  EXPECT_TRUE(first->refuse(CreationNamed("Aldric")).empty());
}
