// The server packets that move and dress mobiles, grant the update range,
// fill spellbooks, clear abilities and carry house revisions and designs,
// through the dispatcher's table as the network delivers them.
#include <gtest/gtest.h>
#include <zlib.h>

#include "app/KOCfg.h"
#include "house/HouseDesignPacket.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "net/WorldPackets.h"
#include "world/Abilities.h"
#include "world/Mobile.h"
#include "world/PacketBytes.h"
#include "world/MultiFixture.h"
#include "world/Spells.h"
#include "world/UpdateRange.h"
#include "world/WorldLists.h"

namespace {

using test::Bytes;
using test::Put16;
using test::Put32;
using test::Framed;


// The mobile fields of 0x77 and 0x78.
Bytes MobileFields(uint32_t serial, uint16_t body, uint16_t x, uint16_t y, int8_t z, uint8_t direction,
                   uint8_t status = 0, int8_t notoriety = 1) {
  // The sixteen bytes both packets share, in wire order: serial, body, x, y, z, direction, a zero
  // word, status and notoriety. Callers append what differs after them, so a change in length here
  // shifts the list of worn items too.
  Bytes b;
  Put32(&b, serial);
  Put16(&b, body);
  Put16(&b, x);
  Put16(&b, y);
  b.push_back(uint8_t(z));
  b.push_back(direction);
  Put16(&b, 0);
  b.push_back(status);
  b.push_back(uint8_t(notoriety));
  return b;
}

// compressBound gives the worst-case size for the buffer; compress2 then overwrites size with the
// length really used, and the resize trims the tail so that size() can go into a packet as the
// packed length.
Bytes Zipped(const Bytes& plain) {
  uLongf size = compressBound(uLong(plain.size()));
  Bytes out(size);
  compress2(out.data(), &size, plain.data(), uLong(plain.size()), 9);
  out.resize(size);
  return out;
}

// One plane: the four header bytes and the compressed bytes.
Bytes Plane(uint8_t type, uint8_t index, const Bytes& plain) {
  const Bytes packed = Zipped(plain);
  // Type and index share the first byte, so type 1 with index 6 gives 0x16. Both sizes are twelve
  // bits: their low bytes come next, and the fourth byte holds the top four bits of the unpacked
  // size above those of the packed one. Neither may exceed 4095.
  Bytes b = {uint8_t((type << 4) | index), uint8_t(plain.size()), uint8_t(packed.size()),
             uint8_t(((plain.size() >> 8) << 4) | (packed.size() >> 8))};
  b.insert(b.end(), packed.begin(), packed.end());
  return b;
}

// The fixed fields take 14 bytes: two single bytes, two double words and two words. The truncated
// header at the end of the acknowledgement test passes 13, one short. The count is written as
// given, so a test can announce more or fewer records than the data holds.
Bytes Design(uint8_t compression, uint8_t ack, uint32_t serial, uint32_t revision, uint16_t count, const Bytes& data) {
  Bytes b = {compression, ack};
  Put32(&b, serial);
  Put32(&b, revision);
  Put16(&b, count);
  Put16(&b, uint16_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return Framed(0xD8, b);
}

class WorldPacketsTest : public test::MultiTest {
 protected:
  // The base fixture goes first, and the player is made last, at (100, 100); the positions and
  // distances in the tests are measured from there.
  void SetUp() override {
    MultiTest::SetUp();
    RegisterPacketHandlers();
    SpellTable::startup();
    g_Config.showIncomingNames = 0;
    player = MakePlayer(0x1000, 100, 100);
  }
  void TearDown() override {
    SpellTable::shutdown();
    ClearPacketHandlers();
    g_Config.showIncomingNames = 0;
    // One test lowers the range to 5 through a packet; without this reset the value would carry
    // over into the next test.
    ResetUpdateRange();
    MultiTest::TearDown();
  }

  void Deliver(const Bytes& packet) {
    PacketHandler handler = GetPacketHandler(packet[0]);
    // A fatal assertion in a helper leaves only the helper: the test itself goes on after a
    // missing handler, but the null handler is not called.
    ASSERT_NE(handler, nullptr) << "no handler for 0x" << std::hex << int(packet[0]);
    handler(PacketView(packet.data(), packet.size()));
  }

  CMobile* MobileOf(uint32_t serial) {
    // Null stands both for an unknown serial and for an object that is no mobile, so a non-null
    // result proves the kind as well.
    CDynamicObj* o = FindObjectBySerial(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
  }

  // The house of the kit's layout at (300, 310, 5).
  CDynamicObj* House(uint32_t serial) {
    CDynamicObj* house = NewDynamicObj(serial, 1, 0);
    UpdateMultiPosition(house, MapPoint{300, 310, 5}, datakit::kKitHouseMulti);
    return house;
  }

  // The design stored for a house: {graphic, x, y, z} of each record.
  std::vector<std::vector<int>> Stored() {
    std::vector<std::vector<int>> out;
    // Only the first entry is read, so a test using this keeps one house at a time. No entry gives
    // an empty list, which differs from an empty design: that still has its anchor record.
    if (MultiCache::entries().empty()) return out;
    for (const MultiDesignComponent& c : MultiCache::entries()[0]->components)
      out.push_back({c.graphic, c.x, c.y, c.z});
    return out;
  }

  CPlayerMobile* player = nullptr;
};

TEST_F(WorldPacketsTest, AMobileAppearsWithWhatItWearsAndItsMovesBecomeSteps) {
  Bytes incoming = MobileFields(0x2001, 400, 102, 100, 0, 2, 0, 3);
  Put32(&incoming, 0x40002001);
  // The high bit of the graphic announces a hue word after the layer byte. The bit is not part of
  // the graphic, as the check on the worn item shows.
  Put16(&incoming, 0x8000 | datakit::kKitCandle);
  incoming.push_back(1);
  Put16(&incoming, 0x21);
  // A zero serial ends the list of worn items.
  Put32(&incoming, 0);
  Deliver(Framed(0x78, incoming));
  CMobile* m = MobileOf(0x2001);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->x, 102);
  EXPECT_EQ(m->GetNotoriety(), 3);
  ASSERT_NE(m->GetLayer(1), nullptr);
  EXPECT_EQ(m->GetLayer(1)->serial(), 0x40002001u);
  EXPECT_EQ(m->GetLayer(1)->graphic, datakit::kKitCandle);
  EXPECT_EQ(m->GetLayer(1)->hue, 0x21);

  // The longer form carries three words more before what is worn.
  Bytes longIncoming = MobileFields(0x2003, 401, 98, 100, 0, 6);
  // The filler is not zero on purpose: a reader that failed to skip these six bytes would take
  // 0xEEEEEEEE for the first worn serial instead of meeting an end mark.
  for (int i = 0; i < 6; ++i) longIncoming.push_back(0xEE);
  Put32(&longIncoming, 0x40002003);
  // Without the high bit no hue word follows, so the end mark comes straight after the layer byte
  // and the hue stays 0.
  Put16(&longIncoming, datakit::kKitCoins);
  longIncoming.push_back(2);
  Put32(&longIncoming, 0);
  Deliver(Framed(0xD3, longIncoming));
  ASSERT_NE(MobileOf(0x2003), nullptr);
  ASSERT_NE(MobileOf(0x2003)->GetLayer(2), nullptr);
  EXPECT_EQ(MobileOf(0x2003)->GetLayer(2)->serial(), 0x40002003u);
  EXPECT_EQ(MobileOf(0x2003)->GetLayer(2)->hue, 0);

  // Two steps east, then one repeated (nothing added), in 0x77 and 0xD2.
  Deliver(Framed(0x77, MobileFields(0x2001, 400, 103, 100, 0, 2, 0, 4)));
  Bytes longForm = MobileFields(0x2001, 400, 104, 100, 0, 2);
  for (int i = 0; i < 6; ++i) longForm.push_back(0);
  Deliver(Framed(0xD2, longForm));
  Deliver(Framed(0x77, MobileFields(0x2001, 400, 104, 100, 0, 2)));
  // Three moves were delivered, but the last names the same place and direction as the step before
  // it. Notoriety went to 4 with the first move and back to the default 1 with the later ones.
  ASSERT_EQ(m->stepCount, 2);
  EXPECT_EQ(m->steps[0].x, 103);
  EXPECT_EQ(m->steps[1].x, 104);
  EXPECT_EQ(m->GetNotoriety(), 1);

  // A move of a serial not in the world makes nothing.
  Deliver(Framed(0x77, MobileFields(0x2002, 400, 101, 101, 0, 2)));
  EXPECT_EQ(FindObjectBySerial(0x2002), nullptr);
  // The player's own move only takes its status flags.
  Deliver(Framed(0x77, MobileFields(0x1000, 400, 90, 90, 0, 2, 0x40)));
  EXPECT_EQ(player->x, 100);
  EXPECT_EQ(player->status, 0x40);
}

TEST_F(WorldPacketsTest, NewVisibleMobilesAreAskedForTheirNamesWhenTheOptionIsOn) {
  g_Config.showIncomingNames = 1;
  auto incoming = [](uint32_t serial, uint8_t status) {
    Bytes b = MobileFields(serial, 400, 101, 100, 0, 2, status);
    // The end mark comes at once, so these mobiles wear nothing.
    Put32(&b, 0);
    return Framed(0x78, b);
  };
  Deliver(incoming(0x2001, 0));
  Deliver(incoming(0x2001, 0));      // known now: not asked again
  Deliver(incoming(0x2002, 0x80));   // hidden
  Deliver(incoming(0x1000, 0));      // the player
  // Of four packets only the first qualifies, and its request is 0x09 followed by the serial, high
  // byte first.
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], (ClientPacket{0x09, 0x00, 0x00, 0x20, 0x01}));
}

TEST_F(WorldPacketsTest, AnObjectThatCannotBeWornIsDropped) {
  Bytes b = MobileFields(0x2001, 400, 101, 100, 0, 2);
  // Both entries name mobiles already in the world. Wearing the player would take it off the map,
  // and wearing itself would make the mobile its own container, so the checks look at the player's
  // state as well as the empty layers.
  Put32(&b, 0x1000);   // the player
  Put16(&b, 400);
  b.push_back(2);
  Put32(&b, 0x2001);   // the wearer itself
  Put16(&b, 400);
  b.push_back(3);
  Put32(&b, 0);
  Deliver(Framed(0x78, b));
  CMobile* m = MobileOf(0x2001);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetLayer(2), nullptr);
  EXPECT_EQ(m->GetLayer(3), nullptr);
  EXPECT_FALSE(player->notInWorld);
  EXPECT_EQ(player->container, nullptr);
}

TEST_F(WorldPacketsTest, ASmallerGrantedRangeDropsWhatLiesBeyondIt) {
  CDynamicObj* far = NewObjectOfKind(0x40000002, datakit::kKitCoins, 0);
  // Ten tiles east of the player, outside the new range of 5. The object is looked up by serial
  // afterwards, not through this pointer, because the packet removes it.
  far->PlaceAt(110, 100, 0);
  Deliver(Framed(0xC8, {5}));
  EXPECT_EQ(player->GetUpdateRange(), 5);
  EXPECT_EQ(FindObjectBySerial(0x40000002), nullptr);
}

TEST_F(WorldPacketsTest, GeneralInformationFillsSpellbooksAsksForDesignsAndClearsAbilities) {
  SetNewSpellbookProtocol(true);
  auto* book = static_cast<CSpellbookObj*>(NewObjectOfKind(0x40003001, 3834, 0));
  Bytes content;
  Put16(&content, 0x1B);
  Put16(&content, 1);
  Put32(&content, 0x40003001);
  Put16(&content, 3834);
  Put16(&content, 1);
  // Each byte covers eight spells, lowest bit first, counting from 1. Bit 0 of byte 0 is spell 1,
  // bit 7 of byte 1 is 8 + 7 + 1 = 16, and bit 7 of byte 7 is 56 + 7 + 1 = 64.
  for (uint8_t bits : {0x01, 0x80, 0, 0, 0, 0, 0, 0x80}) content.push_back(bits);
  Deliver(Framed(0xBF, content));
  EXPECT_EQ(book->spells, (std::vector<int32_t>{1, 16, 64}));
  // Switched back here because this fixture's own TearDown does not touch the setting.
  SetNewSpellbookProtocol(false);

  // The house exists but no design is stored for it, so the announced revision 7 makes the client
  // ask for one: sub-command 0x1E with the house's serial.
  House(0x40004001);
  Bytes revision;
  Put16(&revision, 0x1D);
  Put32(&revision, 0x40004001);
  Put32(&revision, 7);
  Deliver(Framed(0xBF, revision));
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], (ClientPacket{0xBF, 0x00, 0x09, 0x00, 0x1E, 0x40, 0x00, 0x40, 0x01}));

  g_Abilities.armed = 4;
  Deliver(Framed(0xBF, {0x00, 0x21}));
  EXPECT_EQ(g_Abilities.armed, 0);

  // Unknown sub-commands and a packet without one change nothing.
  Deliver(Framed(0xBF, {0x00, 0x99, 1, 2, 3}));
  Deliver(Framed(0xBF, {}));
  // Still the one design request from above.
  EXPECT_EQ(net.sent.size(), 1u);
}

// Each encoding of the design decodes into the records the house is built
// from (record 0 the anchor).
TEST_F(WorldPacketsTest, DesignEncodings) {
  // Two records of five bytes: graphic, then signed x, y and z. 0xFF reads as -1, 0xFE as -2 and
  // 0x14 as 20.
  Bytes plain = {0x05, 0x19, 0x01, 0xFF, 0x00, 0x00, 0x80, 0xFE, 0x00, 0x14};
  Bytes compressed;
  const Bytes zipped = Zipped(plain);
  // The compressed form starts with two words, the unpacked size and then the packed size.
  Put16(&compressed, uint16_t(plain.size()));
  Put16(&compressed, uint16_t(zipped.size()));
  compressed.insert(compressed.end(), zipped.begin(), zipped.end());
  auto planes = [](std::vector<Bytes> list) {
    Bytes b = {uint8_t(list.size())};
    for (const Bytes& p : list) b.insert(b.end(), p.begin(), p.end());
    return b;
  };
  // Four bytes per record, with no z: the plane's index supplies it. In these tests index 0 gives
  // 0, index 1 gives 7 and index 6 gives 27.
  const Bytes flat = {0x05, 0x19, 0x01, 0x02};
  // Grid of index 1 over the house's layout (x -2..3, y -2..3): x -1..3,
  // y -1..3, column by column; zeros leave gaps.
  Bytes grid;
  // A column has five cells, y -1 to 3. Word 0 is therefore (-1, -1), word 5 starts the column x =
  // 0 at y -1, and word 6 is (0, 0).
  for (uint16_t g : {0x0080, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0519}) Put16(&grid, g);
  struct Case {
    const char* name;
    uint8_t compression;
    uint16_t count;
    Bytes data;
    std::vector<std::vector<int>> records;
  } cases[] = {
      {"plain records", 0, 2, plain, {{1, 0, 0, 0}, {0x0519, 1, -1, 0}, {0x0080, -2, 0, 20}}},
      {"compressed records", 1, 2, compressed, {{1, 0, 0, 0}, {0x0519, 1, -1, 0}, {0x0080, -2, 0, 20}}},
      {"no components", 2, 0, {}, {{1, 0, 0, 0}}},
      {"no components, some announced", 2, 3, {}, {{1, 0, 0, 0}}},
      {"a record plane takes z from the record", 3, 1, planes({Plane(0, 6, {0x05, 0x19, 0x01, 0x02, 0x09})}),
       {{1, 0, 0, 0}, {0x0519, 1, 2, 9}}},
      {"a flat plane takes z from its index", 3, 1, planes({Plane(1, 6, flat)}), {{1, 0, 0, 0}, {0x0519, 1, 2, 27}}},
      {"a plane of type 5 is skipped", 3, 1, planes({Plane(5, 0, {1, 2, 3}), Plane(1, 0, flat)}),
       {{1, 0, 0, 0}, {0x0519, 1, 2, 0}}},
      {"a grid plane fills its cells", 3, 2, planes({Plane(2, 1, grid)}),
       {{1, 0, 0, 0}, {0x0080, -1, -1, 7}, {0x0519, 0, 0, 7}}},
      {"fewer found than announced", 3, 5, planes({Plane(1, 0, flat)}), {{1, 0, 0, 0}, {0x0519, 1, 2, 0}}},
      // Mended: records the data does not reach are not described and do
      // not become empty components.
      {"records beyond the data", 0, 400, {0x05, 0x19, 0x01}, {{1, 0, 0, 0}, {0x0519, 1, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored() reads entry 0, so the design of the case before must be gone.
    MultiCache::clear();
    CDynamicObj* house = House(0x40004001);
    Deliver(Design(c.compression, 0, 0x40004001, 3, c.count, c.data));
    EXPECT_EQ(Stored(), c.records);
    ASSERT_NE(house->multiComponents, nullptr);
    // The anchor is a record but not a component, hence one less. In the last case the three bytes
    // give graphic and x of one record, y and z stay 0, and the other 399 announced records
    // produce nothing.
    EXPECT_EQ(house->multiComponents->count(), int32_t(c.records.size()) - 1);
    EXPECT_TRUE(net.sent.empty());
    // Ends this house so that the next case can make one with the same serial.
    house->Release();
  }
}

TEST_F(WorldPacketsTest, ADesignIsStoredOnlyForAKnownHouseAndAcknowledgedWhenAsked) {
  // No house has this serial yet, so the requested acknowledgement is not sent either.
  Deliver(Design(2, 1, 0x40004001, 3, 0, {}));
  EXPECT_TRUE(MultiCache::entries().empty());
  EXPECT_TRUE(net.sent.empty());

  CDynamicObj* house = House(0x40004001);
  // Compression 4 is none of the known encodings 0 to 3; the packet is dropped whole, again
  // without an answer.
  Deliver(Design(4, 1, 0x40004001, 3, 0, {}));
  EXPECT_TRUE(MultiCache::entries().empty());
  EXPECT_TRUE(net.sent.empty());

  Deliver(Design(2, 1, 0x40004001, 3, 0, {}));
  ASSERT_EQ(MultiCache::entries().size(), 1u);
  EXPECT_EQ(MultiCache::entries()[0]->revision, 3);
  EXPECT_EQ(MultiCache::entries()[0]->x, 300);
  ASSERT_EQ(net.sent.size(), 1u);
  // The acknowledgement carries the player's serial, 0x1000, not that of the house.
  EXPECT_EQ(net.sent[0], (ClientPacket{0xD7, 0x00, 0x0A, 0x00, 0x00, 0x10, 0x00, 0x00, 0x0F, 0x07}));

  // More parts than announced: only the announced ones are kept.
  Bytes flat;
  for (int i = 0; i < 3; ++i) flat.insert(flat.end(), {0x05, 0x19, uint8_t(i), 0x00});
  const Bytes planes = [&] {
    Bytes b = {1};
    const Bytes p = Plane(1, 0, flat);
    b.insert(b.end(), p.begin(), p.end());
    return b;
  }();
  // Three records are packed but one is announced. Revision 4 replaces the design stored above, so
  // the house ends with a single component.
  Deliver(Design(3, 0, 0x40004001, 4, 1, planes));
  EXPECT_EQ(Stored(), (std::vector<std::vector<int>>{{1, 0, 0, 0}, {0x0519, 0, 0, 0}}));
  EXPECT_EQ(house->multiComponents->count(), 1);

  // A header cut short is refused.
  EXPECT_FALSE(HandleHouseDesign(Design(2, 0, 0x40004001, 5, 0, {}).data() + 3, 13));
}

TEST_F(WorldPacketsTest, PlaneHeadersSplitTheirTwelveBitSizes) {
  // Header byte 3 = 0x21 with bytes 1 = 0x10 and 2 = 0x80: 0x210 unpacked,
  // 0x180 packed. A plane that announces more than the data holds decodes
  // as far as the bytes go.
  Bytes data = {1, 0x11, 0x10, 0x80, 0x21};
  const Bytes zipped = Zipped({0x05, 0x19, 0x01, 0x02});
  data.insert(data.end(), zipped.begin(), zipped.end());
  CDynamicObj* house = House(0x40004001);
  Deliver(Design(3, 0, 0x40004001, 3, 1, data));
  // The sizes announce 528 bytes, or 132 records, yet the stream unpacks to four bytes. One record
  // results, at z 7 from index 1, and no empty ones follow.
  EXPECT_EQ(Stored(), (std::vector<std::vector<int>>{{1, 0, 0, 0}, {0x0519, 1, 2, 7}}));
  EXPECT_EQ(house->multiComponents->count(), 1);
}

// 0x1A with every optional field, and without them.
Bytes WorldItem(uint32_t serial, uint16_t graphic, uint16_t x, uint16_t y, int8_t z, uint16_t amount = 1,
                uint16_t hue = 0, uint8_t increment = 0, uint8_t direction = 0, uint8_t flags = 0) {
  Bytes b;
  // High bits announce the optional fields: in the serial an amount, in the graphic an increment,
  // in x a direction, in y a hue, and 0x4000 in y the flags. A default argument leaves its field
  // out, so an explicit amount of 1 cannot be written.
  Put32(&b, serial | (amount != 1 ? 0x80000000u : 0));
  Put16(&b, uint16_t(graphic | (increment ? 0x8000 : 0)));
  if (increment) b.push_back(increment);
  if (amount != 1) Put16(&b, amount);
  Put16(&b, uint16_t(x | (direction ? 0x8000 : 0)));
  Put16(&b, uint16_t(y | (hue ? 0x8000 : 0) | (flags ? 0x4000 : 0)));
  if (direction) b.push_back(direction);
  b.push_back(uint8_t(z));
  if (hue) Put16(&b, hue);
  if (flags) b.push_back(flags);
  return Framed(0x1A, b);
}

TEST_F(WorldPacketsTest, WorldItemsTakeTheirOptionalFields) {
  // With all fields present the serial goes out as 0xC0000011, x as 0x8065 and y as 0xC066; the
  // checks show that the marker bits are stripped again.
  Deliver(WorldItem(0x40000011, datakit::kKitCoins, 101, 102, 3, 250, 0x35, 2, 4, 0x20));
  CDynamicObj* coins = FindObjectBySerial(0x40000011);
  ASSERT_NE(coins, nullptr);
  EXPECT_EQ(coins->x, 101);
  EXPECT_EQ(coins->y, 102);
  EXPECT_EQ(coins->z, 3);
  EXPECT_EQ(coins->amount, 250);
  EXPECT_EQ(coins->hue, 0x35);
  EXPECT_EQ(coins->graphicIncrement, 2);
  EXPECT_EQ(coins->direction, 4);
  EXPECT_EQ(coins->status, 0x20);
  Deliver(WorldItem(0x40000012, datakit::kKitIngots, 99, 98, -2));
  CDynamicObj* ingots = FindObjectBySerial(0x40000012);
  ASSERT_NE(ingots, nullptr);
  // An absent amount means 1, not 0.
  EXPECT_EQ(ingots->amount, 1);
  EXPECT_EQ(ingots->z, -2);
  // The player's serial is not an item.
  Deliver(WorldItem(0x1000, datakit::kKitCoins, 90, 90, 0));
  EXPECT_EQ(player->x, 100);
}

TEST_F(WorldPacketsTest, MovesOfAMultiCarryItsComponents) {
  // A graphic of 0x4000 or more names a multi: the rest, after taking off 0x4000, is its number.
  Deliver(WorldItem(0x40005001, uint16_t(0x4000 + datakit::kKitHouseMulti), 104, 102, 0));
  CDynamicObj* house = FindObjectBySerial(0x40005001);
  ASSERT_NE(house, nullptr);
  ASSERT_NE(house->multiComponents, nullptr);
  EXPECT_EQ(house->graphic, 1);
  const std::vector<CObj*> parts = Components(house);
  ASSERT_FALSE(parts.empty());
  const int16_t dx = parts[0]->x - house->x;
  Deliver(WorldItem(0x40005001, uint16_t(0x4000 + datakit::kKitHouseMulti), 106, 102, 0));
  // The same pointer means the second packet moved the existing house instead of making another.
  // The parts are compared as pointers too, so they must be carried along, not rebuilt.
  EXPECT_EQ(FindObjectBySerial(0x40005001), house);
  EXPECT_EQ(house->x, 106);
  EXPECT_EQ(parts[0]->x - house->x, dx);
  EXPECT_EQ(Components(house), parts);
}

}  // namespace
