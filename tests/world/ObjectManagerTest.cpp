// The object manager: classes of new objects, container orders, replacing
// serials, picking up with reach, using, clearing and pruning; packets
// compared byte for byte with hand-written layouts.
#include <gtest/gtest.h>

#include "app/KOReport.h"
#include "world/ManagerFixture.h"

namespace {

using test::ManagerTest;

// SetUp fills in the tile data for these graphics, except for kScrollBook, which is known as a
// spellbook by its number alone. The last three select a container order: by rising x, by falling
// y and by rising amount.
constexpr uint16_t kPlain = 300;
constexpr uint16_t kBag = 301;        // container
constexpr uint16_t kMapItem = 302;    // map flag
constexpr uint16_t kStack = 303;      // stackable
constexpr uint16_t kWall = 304;       // impassable, height 20
constexpr uint16_t kVendorStock = 11000;
constexpr uint16_t kDescendingY = 4006;
constexpr uint16_t kScrollBook = 3834;

// Works on a small tile table of its own, so the flags and heights that a test relies on are all
// set here. What the code sends or asks of the interface is read back from the fixture's net,
// managers and services.
class ObjectManagerTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // The arguments are graphic, flags and height. The heights matter for the search by z, where
    // the plain item fills one z step and the wall twenty.
    SetTile(kPlain, 0, 1);
    SetTile(kBag, kTileFlagContainer, 2);
    SetTile(kMapItem, kTileFlagMap, 0);
    SetTile(kStack, kTileFlagStackable, 0);
    SetTile(kWall, kTileFlagImpassable, 20);
    SetTile(kVendorStock, kTileFlagContainer, 0);
    SetTile(kDescendingY, kTileFlagContainer, 0);
  }

  // Makes the container class directly instead of choosing it by graphic. A Box with the spellbook
  // graphic is therefore a CContainerObj, and its graphic affects only how its contents are
  // ordered.
  static CContainerObj* Box(uint32_t serial, uint16_t graphic, int16_t x = 10, int16_t y = 10) {
    auto* c = new CContainerObj(serial, graphic, 0, true);
    c->PlaceAt(x, y, 0);
    return c;
  }

  // Takes the same way as a content record from the server, with the hue left at its default. The
  // result is null when the record is dropped, so tests that expect an object should check it
  // before use.
  static CDynamicObj* Add(uint32_t serial, uint16_t graphic, uint32_t into, int16_t x, int16_t y,
                          uint16_t amount = 1) {
    ContainerContentRecord r;
    r.serial = serial;
    r.graphic = graphic;
    r.amount = amount;
    r.x = x;
    r.y = y;
    r.containerSerial = into;
    return NewDynamicObjByKind(r);
  }

  // Lists one value per item from the head of the contents to the tail. The key is a plain
  // function pointer, so only lambdas without captures can be passed. The cast holds because the
  // tests put nothing but dynamic objects into containers.
  static std::vector<int> Contents(CContainerObj* c, int (*key)(CDynamicObj*)) {
    std::vector<int> out;
    for (CObj* o = c->contents; o; o = o->next) out.push_back(key(static_cast<CDynamicObj*>(o)));
    return out;
  }
};

// The first test that matches decides the class. Serial 0x00000010 with the corpse graphic becomes
// a mobile, because bit 30 is looked at before the graphic; the same graphic with 0x40000011
// becomes a corpse. Mobiles, corpses and spellbooks count as containers as well, though their
// tiles have no container flag here.
TEST_F(ObjectManagerTest, NewObjectsAreMadeByKindInTheFixedTestOrder) {
  struct Case {
    uint32_t serial;
    uint16_t graphic;
    bool mobile, corpse, map, spellbook, container;
  } cases[] = {
      {0x00000010, CCorpse::kGraphic, true, false, false, false, true},   // bit 30 clear wins
      {0x40000011, CCorpse::kGraphic, false, true, false, false, true},
      {0x40000012, kMapItem, false, false, true, false, false},
      {0x40000013, 3834, false, false, false, true, true},
      {0x40000014, kBag, false, false, false, false, true},
      {0x40000015, kPlain, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    CDynamicObj* o = NewObjectOfKind(c.serial, c.graphic, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->IsMobile(), c.mobile) << c.serial;
    EXPECT_EQ(o->IsCorpse(), c.corpse) << c.serial;
    EXPECT_EQ(o->IsMapItem(), c.map) << c.serial;
    EXPECT_EQ(o->IsSpellbook(), c.spellbook) << c.serial;
    EXPECT_EQ(o->IsContainer(), c.container) << c.serial;
    // Making an object also registers its serial; it does not need to be placed first.
    EXPECT_EQ(FindObjectBySerial(c.serial), o);
  }
  EXPECT_EQ(GetPoolStats(PoolKind::kDynamicObjs).inUse, 1);   // only the plain one is pooled
}

TEST_F(ObjectManagerTest, ContainersKeepTheirOrders) {
  CContainerObj* vendor = Box(0x40000100, kVendorStock);
  CContainerObj* descending = Box(0x40000101, kDescendingY);
  CContainerObj* book = Box(0x40000102, kScrollBook);
  CContainerObj* bag = Box(0x40000103, kBag);
  const int values[] = {5, 3, 9};
  for (int i = 0; i < 3; ++i) {
    // Each container gets 5, 3, 9 in the one field that its order looks at, and the other fields
    // stay equal. The serials rise in the order of adding, so a sorted result cannot come from
    // them.
    Add(0x40000200 + i, kPlain, vendor->serial(), int16_t(values[i]), 0);
    Add(0x40000210 + i, kPlain, descending->serial(), 0, int16_t(values[i]));
    Add(0x40000220 + i, kPlain, book->serial(), 0, 0, uint16_t(values[i]));
    Add(0x40000230 + i, kPlain, bag->serial(), int16_t(values[i]), 0);
  }
  EXPECT_EQ(Contents(vendor, [](CDynamicObj* o) { return int(o->x); }), (std::vector<int>{3, 5, 9}));
  EXPECT_EQ(Contents(descending, [](CDynamicObj* o) { return int(o->y); }), (std::vector<int>{9, 5, 3}));
  EXPECT_EQ(Contents(book, [](CDynamicObj* o) { return int(o->amount); }), (std::vector<int>{3, 5, 9}));
  // Any other container: the newest first.
  EXPECT_EQ(Contents(bag, [](CDynamicObj* o) { return int(o->x); }), (std::vector<int>{9, 3, 5}));
  // Being in a container is not being out of the world: the back pointer is set and notInWorld
  // stays 0.
  for (CObj* o = bag->contents; o; o = o->next) {
    auto* d = static_cast<CDynamicObj*>(o);
    EXPECT_EQ(d->container, bag);
    EXPECT_EQ(d->notInWorld, 0);
    EXPECT_EQ(d->z, 0);
  }
}

// The old object is a container and the new record describes a plain item, so the object cannot
// simply be updated. It is released with all it holds and a new one is made under the same serial.
TEST_F(ObjectManagerTest, ARepeatedSerialReplacesTheObjectWhateverItsClass) {
  CContainerObj* bag = Box(0x40000100, kBag);
  CDynamicObj* first = Add(0x40000300, kBag, bag->serial(), 1, 1);
  Add(0x40000301, kPlain, first->serial(), 2, 2);   // something inside the old one
  ASSERT_TRUE(first->IsContainer());
  // From here on "first" points to a released object and must not be used again.
  CDynamicObj* second = Add(0x40000300, kPlain, bag->serial(), 7, 8);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->IsContainer());
  EXPECT_EQ(FindObjectBySerial(0x40000300), second);
  EXPECT_EQ(FindObjectBySerial(0x40000301), nullptr);   // went with its container
  // One and not two: the old object was also unlinked from the bag before the new one went in.
  EXPECT_EQ(bag->CountContents(), 1);
  EXPECT_EQ(second->x, 7);
}

// A repeated serial releases the object that has it. That must not happen when the object is the
// target container, something that holds the target, or the player, or the new item would go into
// freed memory. Such records are dropped before anything is released, and the drop is reported.
TEST_F(ObjectManagerTest, RecordsThatWouldFreeTheirOwnContainerOrThePlayerAreDropped) {
  CPlayerMobile* player = MakePlayer(0x00000005, 10, 10);
  CContainerObj* bag = Box(0x40000100, kBag);
  CDynamicObj* pouch = Add(0x40000101, kBag, bag->serial(), 1, 1);
  ASSERT_NE(pouch, nullptr);
  CDynamicObj* backpack = Add(0x40000102, kBag, player->serial(), 0, 0);
  ASSERT_EQ(backpack->container, player);

  EXPECT_EQ(Add(0x40000100, kPlain, bag->serial(), 0, 0), nullptr);     // its own container
  EXPECT_EQ(Add(0x40000100, kPlain, pouch->serial(), 0, 0), nullptr);   // the bag holds the pouch
  // The backpack is worn by the player, so this record would release both the player and the
  // container it names.
  EXPECT_EQ(Add(0x00000005, kPlain, backpack->serial(), 0, 0), nullptr);   // the player
  EXPECT_EQ(FindObjectBySerial(0x40000100), bag);
  EXPECT_EQ(pouch->container, bag);
  EXPECT_EQ(WorldLists::player, player);
  // The last of the three drops wrote this text, so it has to be read before other calls can
  // report something else.
  EXPECT_NE(std::string(KOReport::lastText()).find("the record is dropped"), std::string::npos);

  // No container, or one that is not a container: nothing.
  EXPECT_EQ(Add(0x40000400, kPlain, 0x40009999, 0, 0), nullptr);
  CDynamicObj* plain = Add(0x40000401, kPlain, bag->serial(), 0, 0);
  // The plain item exists but cannot hold anything, so the record is refused just as with an
  // unknown serial.
  EXPECT_EQ(Add(0x40000402, kPlain, plain->serial(), 0, 0), nullptr);
}

TEST_F(ObjectManagerTest, HuesComeNormalised) {
  CContainerObj* bag = Box(0x40000100, kBag);
  ContainerContentRecord r;
  r.serial = 0x40000500;
  r.graphic = kPlain;
  r.containerSerial = bag->serial();
  r.hue = 0x8000 | 3500;   // past the table
  CDynamicObj* o = NewDynamicObjByKind(r);
  // The flag in the top bit is kept while the number below it, 3500, is past the table and becomes
  // 1: 0x8000 | 1 = 0x8001.
  EXPECT_EQ(o->hue, 0x8001);
  EXPECT_EQ(o->effectiveHue, 0x8001);
}

// The steps share one player at 10, 10 and one list of sent packets, so their order matters: each
// check for an empty list relies on the refusals before it, and the last step needs the lift from
// the step above still pending.
TEST_F(ObjectManagerTest, PickingUpARangeOfCases) {
  MakePlayer(0x00000005, 10, 10);
  auto item = [](uint32_t serial, uint16_t graphic, int16_t x, int16_t y, uint16_t amount) {
    CDynamicObj* o = NewDynamicObj(serial, graphic, 0);
    o->amount = amount;
    o->PlaceAt(x, y, 0);
    return o;
  };
  // Four tiles away: nothing.
  CDynamicObj* far = item(0x40000600, kPlain, 14, 10, 1);
  CObjectManager::GetObject(far, 0);
  EXPECT_TRUE(net.sent.empty());
  EXPECT_EQ(FindObjectBySerial(0x40000600), far);

  // Behind an impassable object: nothing.
  CDynamicObj* behind = item(0x40000601, kPlain, 13, 10, 1);
  CObj* wall = NewStaticObj(kWall);
  wall->PlaceAt(12, 10, 0);
  CObjectManager::GetObject(behind, 0);
  EXPECT_TRUE(net.sent.empty());

  // A stack of 10 with amount 0 asks how many.
  CDynamicObj* stack = item(0x40000602, kStack, 10, 12, 10);
  CObjectManager::GetObject(stack, 0);
  // The stack is only handed to the window that asks for the amount. Nothing is sent and the stack
  // stays where it is until a lift with an amount follows.
  EXPECT_EQ(managers.stackSplits, std::vector<CDynamicObj*>{stack});
  EXPECT_TRUE(net.sent.empty());
  // When that window cannot be opened, the lift ends with a report and the stack is still there
  // for the next call.
  managers.stackSplitOpens = false;
  CObjectManager::GetObject(stack, 0);
  EXPECT_NE(std::string(KOReport::lastText()).find("Prevented client crash"), std::string::npos);

  // With amount 4 it lifts 4.
  CObjectManager::GetObject(stack, 4);
  ASSERT_EQ(net.sent.size(), 1u);
  // The command byte, the serial with its high byte first, then the amount in two bytes.
  EXPECT_EQ(net.sent[0], Packet({0x07, 0x40, 0x00, 0x06, 0x02, 0x00, 0x04}));
  // The object is released as soon as the request goes out, without waiting for an answer,
  // although only 4 of 10 were asked for. "stack" is not valid any more; what is needed later is
  // in the held record.
  EXPECT_EQ(FindObjectBySerial(0x40000602), nullptr);
  // A reference and not a copy, so the check after the refused lift reads the record as it is
  // then.
  const HeldObject& held = CObjectManager::held;
  EXPECT_TRUE(held.liftPending);
  EXPECT_EQ(held.amount, 4);
  EXPECT_EQ(held.serial, 0x40000602u);
  EXPECT_EQ(held.x, 10);
  EXPECT_EQ(held.y, 12);
  EXPECT_EQ(held.tileFlags, uint32_t(kTileFlagStackable));
  EXPECT_EQ(held.dragGump, managers.dragGump);
  EXPECT_EQ(managers.highlightCleared, 1);

  // While it is held, another lift is refused: no second request, and the
  // record of the first stays.
  CDynamicObj* other = item(0x40000603, kPlain, 10, 11, 1);
  CObjectManager::GetObject(other, 0);
  EXPECT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(held.serial, 0x40000602u);
  EXPECT_EQ(FindObjectBySerial(0x40000603), other);
}

// The held record keeps where the object came from, as the object itself is gone after the lift:
// wearer and layer for a worn one, the container's serial for a contained one.
TEST_F(ObjectManagerTest, PickingUpWornAndContainedObjectsRemembersWhereTheyWere) {
  CPlayerMobile* player = MakePlayer(0x00000005, 10, 10);
  CDynamicObj* cloak = NewDynamicObj(0x40000700, kPlain, 0);
  cloak->EquipOn(player, 20);
  CObjectManager::GetObject(cloak, 0);
  EXPECT_EQ(CObjectManager::held.wornBySerial, 5u);
  EXPECT_EQ(CObjectManager::held.wornLayer, 20);
  // The layer is emptied at once, so the player has no pointer to the released cloak.
  EXPECT_EQ(player->layers[20], nullptr);
  // The cloak is answered and put down before the next lift.
  CObjectManager::held = HeldObject{};

  CContainerObj* bag = Box(0x40000100, kBag, 11, 11);
  CDynamicObj* coin = Add(0x40000701, kPlain, bag->serial(), 30, 40);
  CObjectManager::GetObject(coin, 0);
  EXPECT_EQ(CObjectManager::held.containerSerial, 0x40000100u);
  // Layer 0 means that the object was not worn.
  EXPECT_EQ(CObjectManager::held.wornLayer, 0);
}

// UseObject picks its way by the kind of object. A plain item sends a request, a scroll becomes a
// pending use for the application, and a map sends a request only while it has no window open;
// otherwise that window is raised.
TEST_F(ObjectManagerTest, UseSendsTheRequestOrStartsAScrollOrRaisesTheMapWindow) {
  CDynamicObj* plain = NewDynamicObj(0x40000800, kPlain, 0);
  UseObject(plain);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], Packet({0x06, 0x40, 0x00, 0x08, 0x00}));
  EXPECT_EQ(CObjectManager::lastObjectSerial, 0x40000800u);
  EXPECT_EQ(CObjectManager::lastObjectGraphic, kPlain);

  // The kind does not follow the order of the graphics: 3827 and 3828 give 1, 3831 and 3832 give
  // 2, while 3829, 3830 and 3833 give 0.
  struct Scroll {
    uint16_t graphic;
    int kind;
  } scrolls[] = {{899, 2}, {3831, 2}, {3832, 2}, {3827, 1}, {3828, 1}, {3829, 0}, {3830, 0}, {3833, 0}};
  for (const Scroll& s : scrolls) {
    // Emptied each round, so that a scroll which sets nothing cannot pass on the values of the one
    // before.
    g_App.pendingUse = PendingUse{};
    CDynamicObj* o = NewDynamicObj(0x40000900u + s.graphic, s.graphic, 0);
    UseObject(o);
    EXPECT_EQ(g_App.pendingUse.name, "scroll") << s.graphic;
    EXPECT_EQ(g_App.pendingUse.kind, s.kind) << s.graphic;
    EXPECT_EQ(g_App.pendingUse.value, int32_t(0x40000900u + s.graphic));
  }
  // Scrolls send no use request (a use at once is the application's).
  auto useRequests = [&] {
    int n = 0;
    for (const ClientPacket& p : net.sent) n += p[0] == 0x06;
    return n;
  };
  // The one request is still that of the plain item.
  EXPECT_EQ(useRequests(), 1);

  auto* map = static_cast<CMapObj*>(NewObjectOfKind(0x40000801, kMapItem, 0));
  UseObject(map);
  EXPECT_EQ(useRequests(), 2);
  // The address is only a mark to compare by; no gump lives there, so nothing may look into it.
  managers.openGumps[map] = reinterpret_cast<CGump*>(0x2000);
  UseObject(map);
  EXPECT_EQ(useRequests(), 2);
  EXPECT_EQ(managers.broughtToFront, std::vector<CGump*>{reinterpret_cast<CGump*>(0x2000)});

  // Statics are not used.
  CObj* statue = NewStaticObj(kPlain);
  UseObject(statue);
  EXPECT_EQ(useRequests(), 2);
  // The statue was never placed, so the test gives it back itself.
  statue->Release();
}

// DropInto needs both an open drag window and a container that exists. If either is missing it
// sends nothing, and the window stays for another try, as the third call shows.
TEST_F(ObjectManagerTest, DropIntoAndSkillPacketsMatchTheirLayouts) {
  CContainerObj* bag = Box(0x40000100, kBag);
  CDynamicObj* item = NewDynamicObj(0x40000a00, kPlain, 0);
  item->DropInto(bag->serial());   // no drag window: nothing
  EXPECT_TRUE(net.sent.empty());
  CObjectManager::held.dragGump = managers.dragGump;
  item->DropInto(0x40009999);      // no such container
  EXPECT_TRUE(net.sent.empty());
  item->DropInto(bag->serial());
  ASSERT_EQ(net.sent.size(), 1u);
  // The item's serial comes first and the container's last, with five 0xFF bytes between them: 1 +
  // 4 + 5 + 4 = 14 bytes.
  EXPECT_EQ(net.sent[0], Packet({0x08, 0x40, 0x00, 0x0a, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x00, 0x01, 0x00}));
  EXPECT_EQ(managers.closedDrags, std::vector<CGump*>{managers.dragGump});
  // The pointer is cleared along with closing the window, so a second drop is stopped like the
  // first call here.
  EXPECT_EQ(CObjectManager::held.dragGump, nullptr);

  SendUseSkillRequest(35);
  ASSERT_EQ(net.sent.size(), 2u);
  // The length 0x0009 counts the whole packet: command 1, length 2, type 1, the text "35 0" 4 and
  // the closing zero 1.
  EXPECT_EQ(net.sent[1], Packet({0x12, 0x00, 0x09, 0x24, '3', '5', ' ', '0', 0x00}));
  EXPECT_EQ(CObjectManager::lastSkill, 35);
}

// What happens on adding depends on the window that is open on the container. A bulletin board
// sends a request for the new message, while a spellbook is redrawn with no packet.
TEST_F(ObjectManagerTest, ANewMessageOnAnOpenBoardAsksForItsSummary) {
  CContainerObj* board = Box(0x40000100, kBag);
  CContainerObj* book = Box(0x40000101, kBag);
  services.windows[board] = ContainerWindowKind::kBulletinBoard;
  services.windows[book] = ContainerWindowKind::kSpellbook;
  Add(0x40000b00, kPlain, board->serial(), 0, 0);
  ASSERT_EQ(net.sent.size(), 1u);
  // The length 0x000C is 1 + 2 + 1 + 4 + 4 = 12: command, length, subcommand, the board's serial
  // and then the message's.
  EXPECT_EQ(net.sent[0], Packet({0x71, 0x00, 0x0C, 0x04, 0x40, 0x00, 0x01, 0x00, 0x40, 0x00, 0x0b, 0x00}));
  Add(0x40000b01, kPlain, book->serial(), 0, 0);
  EXPECT_EQ(services.spellbookRefreshes, std::vector<CContainerObj*>{book});
  EXPECT_EQ(net.sent.size(), 1u);
}

TEST_F(ObjectManagerTest, ClearWorldKeepsThePlayerAndItsLayers26To29) {
  CPlayerMobile* player = MakePlayer(0x00000005, 10, 10);
  CDynamicObj* worn[30] = {};
  for (int layer : {1, 20, 25, 26, 29}) {
    worn[layer] = NewDynamicObj(0x40000c00u + uint32_t(layer), kPlain, 0);
    worn[layer]->EquipOn(player, uint8_t(layer));
  }
  CContainerObj* bank = new CContainerObj(0x40000d00, kBag, 0, true);
  // Takes layer 29 over from the plain object put there by the loop, so the check below expects
  // the bank and not worn[29].
  bank->EquipOn(player, 29);
  Add(0x40000d01, kPlain, bank->serial(), 0, 0);
  Box(0x40000100, kBag);
  CObj* statue = NewStaticObj(kPlain);
  statue->PlaceAt(3, 3, 0);
  NewDynamicObj(0x40000e00, kPlain, 0);   // made but never placed

  CObjectManager::ClearWorld();
  // The player object survives, yet it is off the world list as well and has to be placed again
  // before it stands anywhere.
  EXPECT_EQ(player->notInWorld, 1);
  EXPECT_EQ(WorldLists::world.head, nullptr);
  for (int layer : {1, 20, 25}) EXPECT_EQ(player->layers[layer], nullptr) << layer;
  EXPECT_EQ(player->layers[26], worn[26]);
  EXPECT_EQ(player->layers[29], bank);
  // Contents of a kept container are kept with it.
  EXPECT_NE(FindObjectBySerial(0x40000d01), nullptr);
  EXPECT_EQ(FindObjectBySerial(0x40000100), nullptr);
  // The clearing goes beyond the world list: an object that was never placed is released too.
  EXPECT_EQ(FindObjectBySerial(0x40000e00), nullptr);
  EXPECT_EQ(GetPoolStats(PoolKind::kStatics).inUse, 0);
}

// The far bag is 30 tiles from the player, the far item 19 and the near bag 10. Only the first two
// go.
TEST_F(ObjectManagerTest, PruningReleasesWhatLeftTheRangeAndSkipsContents) {
  MakePlayer(0x00000005, 100, 100);
  CContainerObj* farBag = Box(0x40000100, kBag, 130, 100);
  Add(0x40000101, kPlain, farBag->serial(), 0, 0);
  CContainerObj* nearBag = Box(0x40000102, kBag, 110, 100);
  // The 0, 0 here is a place inside the bag. Read as a map tile it would be 100 tiles away, so
  // contents must not be measured by themselves; they stay or go with their container.
  Add(0x40000103, kPlain, nearBag->serial(), 0, 0);
  CDynamicObj* far = NewDynamicObj(0x40000104, kPlain, 0);
  far->PlaceAt(100, 119, 0);
  CObjectManager::PruneOutOfRange();
  EXPECT_EQ(FindObjectBySerial(0x40000100), nullptr);
  EXPECT_EQ(FindObjectBySerial(0x40000101), nullptr);
  EXPECT_EQ(FindObjectBySerial(0x40000104), nullptr);
  EXPECT_EQ(FindObjectBySerial(0x40000102), nearBag);
  EXPECT_NE(FindObjectBySerial(0x40000103), nullptr);
  EXPECT_NE(WorldLists::player, nullptr);
}

// An object holds the z values from its own up to, but not including, z plus height. The wall at 0
// with height 20 holds 0 to 19, and the plain item at 20 with height 1 holds only 20, so 21 finds
// nothing.
TEST_F(ObjectManagerTest, WorldObjectAtATileIsTheNewestWhoseHeightHoldsZ) {
  CObj* low = NewStaticObj(kWall);
  low->PlaceAt(5, 5, 0);
  CObj* high = NewStaticObj(kPlain);
  high->PlaceAt(5, 5, 20);
  CObj* same = NewStaticObj(kWall);
  same->PlaceAt(5, 5, 0);
  // Both walls hold z 0; the one placed later is found.
  EXPECT_EQ(FindWorldObjectAt(5, 5, 0), same);
  EXPECT_EQ(FindWorldObjectAt(5, 5, 19), same);
  EXPECT_EQ(FindWorldObjectAt(5, 5, 20), high);
  EXPECT_EQ(FindWorldObjectAt(5, 5, 21), nullptr);
  EXPECT_EQ(FindWorldObjectAt(5, 6, 0), nullptr);
}

TEST_F(ObjectManagerTest, LabelsOfStaticsAndTheScreenPick) {
  CObj* statue = NewStaticObj(kPlain);
  statue->PlaceAt(1, 1, 0);
  GetLabelGump(statue);
  EXPECT_EQ(services.unicodeBarks.size(), 1u);
  GetLabelGump(statue);   // already labelled
  EXPECT_EQ(services.unicodeBarks.size(), 1u);
  // A dynamic object gets no label this way, so the count does not move.
  GetLabelGump(NewDynamicObj(0x40000f00, kPlain, 0));
  EXPECT_EQ(services.unicodeBarks.size(), 1u);

  managers.picked = statue;
  EXPECT_EQ(CObjectManager::GetObjAtScreenLoc(3, 4), statue);
  CObj broken;
  // A pick whose check word is wrong is turned into null, so callers never get a damaged object.
  broken.checkWord = 0;
  managers.picked = &broken;
  EXPECT_EQ(CObjectManager::GetObjAtScreenLoc(3, 4), nullptr);
  // The right value is put back so that "broken" is whole again when it is destroyed at the end of
  // the test.
  broken.checkWord = 0xFEEDBEEF;
}

// Scroll graphics form two closed ranges, 3827 to 3833 and 7981 to 8044, tested at both ends and
// one step outside. Coins are single numbers: 3822 lies between two of them and is none.
TEST_F(ObjectManagerTest, GraphicPredicates) {
  EXPECT_EQ(GetSpellbookType(3643), 1);
  EXPECT_EQ(GetSpellbookType(8787), 2);
  EXPECT_EQ(GetSpellbookType(8786), 3);
  EXPECT_FALSE(IsSpellbookGraphic(100));
  for (uint16_t g : {654, 3821, 3824}) EXPECT_TRUE(IsCoinGraphic(g));
  EXPECT_FALSE(IsCoinGraphic(3822));
  for (uint16_t g : {3827, 3833, 7981, 8044}) EXPECT_TRUE(IsScrollGraphic(g));
  for (uint16_t g : {3826, 3834, 7980, 8045}) EXPECT_FALSE(IsScrollGraphic(g));
}

}  // namespace
