// The item and container packets through the dispatcher's table: objects
// made by the class rule, contents loaded and guarded against hostile
// records, windows opened, lifts refused and restored, drop answers, marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/EntryLinks.h"
#include "automation/AutomationServices.h"
#include "net/ItemPackets.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "world/DeathLinks.h"
#include "world/Mobile.h"
#include "world/MultiFixture.h"
#include "world/PacketBytes.h"
#include "tools/datakit/TileDataWriter.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "support/SpeechOutStandIn.h"

namespace {

using test::Bytes;
using test::Put16;
using test::Put32;
using test::Framed;

// The 19 bytes of one contents record.
Bytes Record(uint32_t serial, uint16_t graphic, uint16_t amount, uint16_t x, uint16_t y, uint32_t container,
             uint16_t hue = 0) {
  // Sum of the fields: 4 + 2 + 1 + 2 + 2 + 2 + 4 + 2 = 19. The zero byte after the graphic counts
  // too; without it each later field would be read one byte early.
  Bytes b;
  Put32(&b, serial);
  Put16(&b, graphic);
  b.push_back(0);
  Put16(&b, amount);
  Put16(&b, x);
  Put16(&b, y);
  Put32(&b, container);
  Put16(&b, hue);
  return b;
}

// A negative count announces the true number of records. Any other value is written as it stands,
// so a test can announce 9 and send 1. Framed puts the id and a two-byte length in front, so the
// count starts at byte 3 of the packet.
Bytes Contents(const std::vector<Bytes>& records, int count = -1) {
  Bytes b;
  Put16(&b, uint16_t(count < 0 ? records.size() : size_t(count)));
  for (const Bytes& r : records) b.insert(b.end(), r.begin(), r.end());
  return Framed(0x3C, b);
}

// Takes the place of the window layer and writes each action down as one line of text. Tests
// compare the whole vector, so an extra call, a missing one or a changed order fails them.
// LastTargetSerial is a query and leaves no line.
struct RecordingWindows : ItemPacketServices {
  std::vector<std::string> calls;
  CGump* OpenGump(CDynamicObj* o, uint16_t id, bool container) override {
    // A null object is written as serial 0, which is how the open request with serial 0xFFFFFFFF
    // shows up as "open 0 7".
    calls.push_back("open " + std::to_string(o ? o->serial() : 0) + " " + std::to_string(id) +
                    (container ? " container" : ""));
    // A made-up address, not a gump. It may be compared with null and handed on, but dereferencing
    // it would crash the test.
    return reinterpret_cast<CGump*>(0x2000);
  }
  CGump* OpenSpellbook(CDynamicObj* o) override {
    // Unlike OpenGump this reads the object unchecked, so the caller must have found one.
    calls.push_back("spellbook " + std::to_string(o->serial()));
    return reinterpret_cast<CGump*>(0x3000);
  }
  void CloseRadar() override { calls.push_back("close radar"); }
  void OnStatusArrived(uint32_t serial, CGump* w, CGump* book) override {
    // The window and the book are told apart by the suffix; a request that opened neither leaves
    // the bare "arrived" line.
    calls.push_back("arrived " + std::to_string(serial) + (w ? " window" : "") + (book ? " book" : ""));
  }
  void RedrawContainerWindow(CContainerObj* c) override { calls.push_back("redraw " + std::to_string(c->serial())); }
  // Compared by the deletion handler with the serial being deleted; a test sets it to make the two
  // match.
  uint32_t lastTarget = 0;
  uint32_t LastTargetSerial() override { return lastTarget; }
  void CloseTargetGumpOf(uint32_t s) override { calls.push_back("close bars " + std::to_string(s)); }
  void NewMissileObjToLoc(CMobile*, int32_t x, int32_t, int32_t z, int32_t art, int32_t speed, int32_t fixed,
                          int32_t explodes) override {
    // Speed, fixed and explodes are joined without spaces, so 5, 1 and 0 read "510". The y
    // coordinate is left unnamed and is not recorded.
    calls.push_back("missile obj-loc " + std::to_string(art) + " " + std::to_string(x) + " " + std::to_string(z) +
                    " " + std::to_string(speed) + std::to_string(fixed) + std::to_string(explodes));
  }
  void OpenCourseMap(CDynamicObj* o, uint16_t art, const uint16_t v[6]) override {
    // Only the last of the six values is kept. It comes out right only if the handler stepped over
    // the five before it at the correct width.
    calls.push_back("course " + std::to_string(o->serial()) + " " + std::to_string(art) + " " + std::to_string(v[5]));
  }
  void CloseDragGump(CGump*) override { calls.push_back("close drag"); }
  void AutomationEvent(int32_t n, const char* format, int32_t a, int32_t b) override {
    // The format is recorded as text and not applied, so both arguments appear even when it names
    // one: "event 14 i 1 0".
    calls.push_back("event " + std::to_string(n) + " " + format + " " + std::to_string(a) + " " + std::to_string(b));
  }
  void InvalidateObject(CDynamicObj* o) override { calls.push_back("invalidate " + std::to_string(o->serial())); }
};

class ItemPacketsTest : public test::MultiTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, since the tiles, handlers and objects below are set up on top
    // of it. The tile flags must be in place before the backpack is made, because they decide its
    // class.
    MultiTest::SetUp();
    // The kit's graphics with their flags: containers, maps, stackables.
    datakit::ApplyKitItemTiles();
    RegisterPacketHandlers();
    ItemPacketServicesSlot::Set(&windows);
    speech.Install();
    player = MakePlayer(0x1000, 100, 100);
    // The cast is unchecked and holds only because the kit flags this graphic as a container.
    pack = static_cast<CContainerObj*>(NewObjectOfKind(0x40000100, datakit::kKitBackpack, 0));
    // Layer 21 is where the tests look for the backpack again after a hostile packet tried to move
    // it.
    pack->EquipOn(player, 21);
  }
  void TearDown() override {
    speech.Remove();
    // The slot holds a pointer to a member of this fixture, which dies with the test. The marks
    // and the handler table are global as well and are emptied so the next test starts clean.
    ItemPacketServicesSlot::Set(nullptr);
    MarkedSerials().clear();
    ClearPacketHandlers();
    MultiTest::TearDown();
  }
  void Deliver(const Bytes& packet) {
    PacketHandler handler = GetPacketHandler(packet[0]);
    // A failed ASSERT returns from Deliver alone; the test that called it carries on with its next
    // line.
    ASSERT_NE(handler, nullptr) << "no handler for 0x" << std::hex << int(packet[0]);
    handler(PacketView(packet.data(), packet.size()));
  }
  std::vector<uint32_t> ContentsOf(CContainerObj* c) {
    std::vector<uint32_t> out;
    // Walks from the head of the list. Arriving items are put in at the head, so the result runs
    // from the newest to the oldest.
    for (CObj* o = c->contents; o; o = o->next) out.push_back(static_cast<CDynamicObj*>(o)->serial());
    return out;
  }

  RecordingWindows windows;
  std::vector<std::string> messages;
  // Declared after messages, so it is destroyed before the vector its callback writes to.
  test::SpeechOutStandIn speech{[this](const char* text, int, int) { messages.push_back(text); }};
  CPlayerMobile* player = nullptr;
  CContainerObj* pack = nullptr;
};

// The flags are not exclusive: a corpse and a spellbook are containers too, so a test for
// IsContainer alone does not tell them from a chest.
TEST_F(ItemPacketsTest, TheClassOfANewObjectFollowsItsGraphicAndTileFlags) {
  struct Case {
    uint16_t graphic;
    bool corpse, map, spellbook, container;
  } cases[] = {
      {8198, true, false, false, true},
      {0x14EB, false, true, false, false},
      {datakit::kKitSpellbook, false, false, true, true},
      {datakit::kKitChest, false, false, false, true},
      {datakit::kKitCoins, false, false, false, false},
  };
  uint32_t serial = 0x40000200;
  for (const Case& c : cases) {
    // Each packet replaces what the pack held, so the object must be examined before the next
    // round delivers.
    Deliver(Contents({Record(++serial, c.graphic, 1, 50, 60, pack->serial())}));
    CDynamicObj* o = FindObjectBySerial(serial);
    ASSERT_NE(o, nullptr) << c.graphic;
    EXPECT_EQ(o->IsCorpse(), c.corpse) << c.graphic;
    EXPECT_EQ(o->IsMapItem(), c.map) << c.graphic;
    EXPECT_EQ(o->IsSpellbook(), c.spellbook) << c.graphic;
    EXPECT_EQ(o->IsContainer(), c.container) << c.graphic;
  }
  // A serial without bit 30 names a mobile; items that handlers make
  // themselves never are one.
  EXPECT_TRUE(NewObjectOfKind(0x2001, 400, 0)->IsMobile());
  // Graphic 8198 gave a corpse in the first row above; made through this function with false as
  // the last argument, the same graphic does not.
  EXPECT_FALSE(NewItemOfKind(0x2002, 8198, 0, false)->IsCorpse());
}

TEST_F(ItemPacketsTest, ContentsReplaceWhatTheContainerHeldAndTheOpenWindowRedrawsOnce) {
  // Packet 0x25 carries a single record in the same 19-byte layout, so Record serves both packets.
  Deliver(Framed(0x25, Record(0x40000301, datakit::kKitCoins, 7, 60, 70, pack->serial(), 0x22)));
  ASSERT_NE(FindObjectBySerial(0x40000301), nullptr);
  EXPECT_EQ(FindObjectBySerial(0x40000301)->amount, 7);
  EXPECT_EQ(FindObjectBySerial(0x40000301)->hue, 0x22);

  // Registers the pack's window as open only now, after the single item arrived, so the one redraw
  // expected below belongs to the list of two.
  services.windows[pack] = ContainerWindowKind::kContainer;
  Deliver(Contents({Record(0x40000302, datakit::kKitIngots, 3, 50, 80, pack->serial()),
                    Record(0x40000303, datakit::kKitCandle, 1, 90, 100, pack->serial())}));
  EXPECT_EQ(FindObjectBySerial(0x40000301), nullptr);
  // The second record stands first because each item is inserted at the head.
  EXPECT_EQ(ContentsOf(pack), (std::vector<uint32_t>{0x40000303, 0x40000302}));
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"redraw " + std::to_string(pack->serial())}));
  // The loading count must be back at zero once the handler returns; a value left over would
  // outlive this packet.
  EXPECT_EQ(g_ContentsLoading, 0);
  // An empty list changes nothing.
  Deliver(Contents({}));
  EXPECT_EQ(ContentsOf(pack).size(), 2u);
}

TEST_F(ItemPacketsTest, HostileContentsAreDroppedAndTheWorldStaysConsistent) {
  // Builds a chain of player, backpack and bag, which the loop attempts further down need.
  auto* bag = static_cast<CContainerObj*>(NewObjectOfKind(0x40000400, datakit::kKitBag, 0));
  bag->AddToContainer(pack, 50, 50, 0);
  // More records announced than sent: the ones sent are read, nothing past
  // the packet.
  Deliver(Contents({Record(0x40000401, datakit::kKitCoins, 1, 50, 60, bag->serial())}, 9));
  EXPECT_EQ(ContentsOf(bag), (std::vector<uint32_t>{0x40000401}));
  // A cut record is not a record.
  Bytes cut = Contents({Record(0x40000402, datakit::kKitCoins, 1, 50, 60, bag->serial())});
  // Four bytes off the end take the hue and the lower half of the container serial, leaving 15 of
  // the record's 19 bytes.
  cut.erase(cut.end() - 4, cut.end());
  // The length in the header has to follow the cut: 3 + 2 + 19 = 24 becomes 20. The high byte at
  // index 1 stays zero.
  cut[2] = uint8_t(cut.size());
  Deliver(cut);
  EXPECT_EQ(ContentsOf(bag), (std::vector<uint32_t>{0x40000401}));
  // The container into itself, the backpack into the bag it holds, the
  // player into a bag, a container of nothing: each dropped.
  Deliver(Framed(0x25, Record(bag->serial(), datakit::kKitBag, 1, 0, 0, bag->serial())));
  Deliver(Framed(0x25, Record(pack->serial(), datakit::kKitBackpack, 1, 0, 0, bag->serial())));
  Deliver(Framed(0x25, Record(player->serial(), datakit::kKitCoins, 1, 0, 0, bag->serial())));
  Deliver(Framed(0x25, Record(0x40000403, datakit::kKitCoins, 1, 0, 0, 0x4000DEAD)));
  // Walks the whole chain again, since a half-applied move could leave an object alive but
  // detached from its parent, or the parent without it.
  EXPECT_EQ(FindObjectBySerial(bag->serial()), bag);
  EXPECT_EQ(bag->container, pack);
  EXPECT_EQ(pack->container, player);
  EXPECT_EQ(player->GetLayer(21), pack);
  EXPECT_EQ(FindObjectBySerial(0x40000403), nullptr);
}

TEST_F(ItemPacketsTest, DeletionSparesThePlayerAndDyingMobilesAndClosesTheLastTargetsBars) {
  // The serial is big-endian, so these bytes are 0x1000, the player.
  Deliver(Framed(0x1D, {0x00, 0x00, 0x10, 0x00}));
  EXPECT_EQ(WorldLists::player, player);
  auto* dying = static_cast<CMobile*>(NewObjectOfKind(0x2001, 400, 0));
  dying->PlaceAt(101, 100, 0);
  // The link names mobile 0x2001, and that is what makes the deletion below leave it in the world.
  AddDeathLink(0x40009999, 0x2001, 0, 0);
  Deliver(Framed(0x1D, {0x00, 0x00, 0x20, 0x01}));
  EXPECT_EQ(FindObjectBySerial(0x2001), dying);
  CDynamicObj* coin = NewObjectOfKind(0x40000500, datakit::kKitCoins, 0);
  coin->PlaceAt(101, 101, 0);
  windows.lastTarget = 0x40000500;
  Deliver(Framed(0x1D, {0x40, 0x00, 0x05, 0x00}));
  EXPECT_EQ(FindObjectBySerial(0x40000500), nullptr);
  // One line for three deletions: the two spared mobiles closed no bars, as their serials did not
  // match lastTarget.
  EXPECT_EQ(windows.calls, (std::vector<std::string>{"close bars " + std::to_string(0x40000500)}));
  // A serial of nothing does nothing.
  Deliver(Framed(0x1D, {0x40, 0x00, 0x05, 0x01}));
}

TEST_F(ItemPacketsTest, TheOpenRequestChoosesItsWindowById) {
  auto* book = static_cast<CContainerObj*>(NewObjectOfKind(0x40000600, datakit::kKitSpellbook, 0));
  book->AddToContainer(pack, 40, 40, 0);
  // The payload is the serial followed by the window id.
  auto open = [&](uint32_t serial, uint16_t id) {
    Bytes b;
    Put32(&b, serial);
    Put16(&b, id);
    Deliver(Framed(0x24, b));
  };
  const std::string packSerial = std::to_string(pack->serial());
  open(pack->serial(), 60);
  // Id 0xFFFF selects the spellbook, which is reported as a book and not as a window.
  open(book->serial(), 0xFFFF);
  // No object has this serial, yet id 7 still opens a window, with a null object and not as a
  // container.
  open(0xFFFFFFFF, 7);
  // Id 5010 closes the radar and opens nothing, so the arrival carries no suffix.
  open(0, 5010);
  open(0x40000DEA, 60);   // nothing of that serial
  // An arrival follows every request, including the one for an unknown serial, and comes after the
  // window action.
  EXPECT_EQ(windows.calls, (std::vector<std::string>{
                               "open " + packSerial + " 60 container",
                               "arrived " + packSerial + " window",
                               "spellbook " + std::to_string(book->serial()),
                               "arrived " + std::to_string(book->serial()) + " book",
                               "open 0 7",
                               "arrived 4294967295 window",
                               "close radar",
                               "arrived 0",
                               "arrived " + std::to_string(0x40000DEA),
                           }));
}

TEST_F(ItemPacketsTest, EquippingFollowsTheWearerAndRefusesLoops) {
  // Payload offsets, which the altered copies below rely on: item serial 0-3, graphic 4-5, a zero
  // at 6, layer 7, wearer 8-11, hue 12-13.
  Bytes b;
  Put32(&b, 0x40000700);
  Put16(&b, 0x1515);
  b.push_back(0);
  b.push_back(20);
  Put32(&b, player->serial());
  Put16(&b, 0x44);
  Deliver(Framed(0x2E, b));
  CDynamicObj* cloak = player->GetLayer(20);
  ASSERT_NE(cloak, nullptr);
  EXPECT_EQ(cloak->serial(), 0x40000700u);
  EXPECT_EQ(cloak->hue, 0x44);
  // A mobile not in the world wears nothing.
  Bytes unknown = b;
  // Changing the top byte turns the wearer 0x1000 into 0x30001000, which does not exist. The next
  // line turns the item into 0x41000700, so a wrongly made object would be found under its own
  // serial.
  unknown[8] = 0x30;
  unknown[0] = 0x41;
  Deliver(Framed(0x2E, unknown));
  EXPECT_EQ(FindObjectBySerial(0x41000700), nullptr);
  // The backpack cannot be worn by a mobile it holds.
  auto* inside = static_cast<CMobile*>(NewObjectOfKind(0x2005, 400, 0));
  // Puts the would-be wearer inside the backpack, so that wearing it would make each the parent of
  // the other.
  inside->AddToContainer(pack, 10, 10, 0);
  Bytes loop;
  Put32(&loop, pack->serial());
  Put16(&loop, datakit::kKitBackpack);
  loop.push_back(0);
  loop.push_back(21);
  Put32(&loop, 0x2005);
  Put16(&loop, 0);
  Deliver(Framed(0x2E, loop));
  EXPECT_EQ(player->GetLayer(21), pack);
  // A layer past the table is refused.
  Bytes layer = b;
  layer[7] = 40;
  // Delivered without an expectation: the handler has to return. The test of refused layers
  // further down checks where the item ends up.
  Deliver(Framed(0x2E, layer));
}

TEST_F(ItemPacketsTest, ARefusedLiftPutsTheItemBackAndSaysWhy) {
  struct Case {
    // Reason 5 is the one that does not bring the item back; reason 9 brings it back without a
    // message.
    uint8_t reason;
    bool restored;
    const char* message;
  } cases[] = {
      {0, true, "You can not pick that up."},
      {1, true, "That is too far away."},
      {4, true, "You are already holding an item."},
      {5, false, nullptr},
      {9, true, nullptr},
  };
  for (const Case& c : cases) {
    messages.clear();
    windows.calls.clear();
    // The held object is rebuilt for each reason because the answer consumes it.
    HeldObject h;
    h.serial = 0x40000800;
    h.graphic = datakit::kKitCoins;
    h.amount = 12;
    h.hue = 0x21;
    h.containerSerial = pack->serial();
    h.x = 70;
    h.y = 80;
    h.liftPending = true;
    // Another made-up address; the handler may pass it to CloseDragGump but must not look inside.
    h.dragGump = reinterpret_cast<CGump*>(0x4000);
    CObjectManager::held = h;
    Deliver(Framed(0x27, {c.reason}));
    CDynamicObj* back = FindObjectBySerial(0x40000800);
    EXPECT_EQ(back != nullptr, c.restored) << int(c.reason);
    if (back) {
      EXPECT_EQ(back->container, pack);
      EXPECT_EQ(back->x, 70);
      EXPECT_EQ(back->amount, 12);
      EXPECT_EQ(back->hue, 0x21);
      // Frees the serial for the next round. Without this the item restored for reason 4 would
      // still be found under reason 5, which expects none.
      back->Release();
    }
    // The drag gump closes whatever the reason, also when the item is not restored.
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"close drag"}));
    EXPECT_FALSE(CObjectManager::held.liftPending);
    EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
  }
}

TEST_F(ItemPacketsTest, DropAnswersCorpseListsMissilesCourseMapsAndMarks) {
  // Set by hand so that the 0x29 answer has a pending lift to clear. It is also reported as event
  // 14 with 1, and the 0x28 answer after it as event 14 with 0.
  CObjectManager::held.liftPending = true;
  Deliver(Framed(0x29, {}));
  EXPECT_FALSE(CObjectManager::held.liftPending);
  Deliver(Framed(0x28, {0, 0, 0, 0}));

  auto* corpse = static_cast<CCorpse*>(NewObjectOfKind(0x40000900, 8198, 0));
  corpse->PlaceAt(101, 100, 0);
  Bytes list;
  Put32(&list, corpse->serial());
  // The list is pairs of layer and serial, ended by a layer of zero. Layer 27 is sent as well, but
  // no slot is checked for it.
  for (uint8_t layer : {uint8_t(1), uint8_t(26), uint8_t(27)}) {
    list.push_back(layer);
    Put32(&list, 0x40000910u + layer);
  }
  list.push_back(0);
  Deliver(Framed(0x89, list));
  // Layers count from 1 and slots from 0: layer 1 with serial 0x40000911 lands in slot 0, layer 26
  // in slot 25.
  EXPECT_EQ(corpse->layerSerials[0], 0x40000911);
  EXPECT_EQ(corpse->layerSerials[25], 0x40000910 + 26);
  Bytes none;
  // A corpse that does not exist is still reported as event 18, with 0 for its handle.
  Put32(&none, 0x40000DEA);
  none.push_back(0);
  Deliver(Framed(0x89, none));

  Bytes drag;
  // Graphic 3821 with a 2 in the next byte is expected to fly as art 3823.
  Put16(&drag, 3821);
  drag.push_back(2);
  Put16(&drag, 0);
  Put16(&drag, 5);
  Put32(&drag, player->serial());
  Put16(&drag, 100);
  Put16(&drag, 100);
  drag.push_back(0);
  // The target serial names nothing, so the missile goes from the player to the coordinates that
  // follow.
  Put32(&drag, 0x40000DEA);
  Put16(&drag, 104);
  Put16(&drag, 102);
  // The height is one signed byte: -3 travels as 253 and must be read back as -3.
  drag.push_back(uint8_t(-3));
  Deliver(Framed(0x23, drag));

  CDynamicObj* map = NewObjectOfKind(0x40000A00, 0x14EB, 0);
  map->PlaceAt(100, 101, 0);
  // Only the second packet leaves a course line; art 5020 opens no course map.
  for (uint16_t art : {uint16_t(5020), uint16_t(5021)}) {
    Bytes course;
    Put32(&course, map->serial());
    Put16(&course, art);
    for (int i = 1; i <= 6; ++i) Put16(&course, uint16_t(i * 10));
    Deliver(Framed(0x90, course));
  }

  Deliver(Framed(0xC4, {0x40, 0x00, 0x0A, 0x00, 1}));
  EXPECT_TRUE(IsMarkedSerial(0x40000A00));
  // Serial 0xFFFFFFFF with 0 clears the mark set just before. The map is invalidated both times,
  // once when marked and once when cleared.
  Deliver(Framed(0xC4, {0xFF, 0xFF, 0xFF, 0xFF, 0}));
  EXPECT_FALSE(IsMarkedSerial(0x40000A00));

  const std::string mapSerial = std::to_string(map->serial());
  // The corpse is named by its handle, the token the library knows it by.
  ASSERT_NE(ObjectHandle(corpse), 0);
  const std::string corpseHandle = std::to_string(ObjectHandle(corpse));
  EXPECT_EQ(windows.calls, (std::vector<std::string>{
                               "event 14 i 1 0",
                               "event 14 i 0 0",
                               "event 18 ii " + std::to_string(corpse->serial()) + " " + corpseHandle,
                               "event 18 ii " + std::to_string(0x40000DEA) + " 0",
                               "missile obj-loc 3823 104 -3 510",
                               "course " + mapSerial + " 5021 60",
                               "invalidate " + mapSerial,
                               "invalidate " + mapSerial,
                           }));
}

// The wearer's layers are 0-29: 29 is worn, 30 (one past) and beyond are
// refused, and an item sent to a refused layer stays where it was, on its
// wearer or in its container, and none is made for an unknown serial.
TEST_F(ItemPacketsTest, ALayerPastTheLastIsRefusedAndTheItemStaysWhereItWas) {
  // Returns the packet without delivering it, in the layout of 0x2E, so one item can be sent to
  // many layers.
  auto equip = [](uint32_t item, uint8_t layer, uint32_t wearer, uint16_t hue) {
    Bytes b;
    Put32(&b, item);
    Put16(&b, 0x1515);
    b.push_back(0);
    b.push_back(layer);
    Put32(&b, wearer);
    Put16(&b, hue);
    return Framed(0x2E, b);
  };
  Deliver(equip(0x40000701, 20, player->serial(), 0x44));
  CDynamicObj* cloak = FindObjectBySerial(0x40000701);
  ASSERT_NE(cloak, nullptr);
  ASSERT_EQ(player->GetLayer(20), cloak);
  // One item is worn and this one is contained, because a refusal has to leave both kinds of
  // parent alone.
  Deliver(Framed(0x25, Record(0x40000702, datakit::kKitCoins, 3, 50, 60, pack->serial(), 0x21)));
  CDynamicObj* coins = FindObjectBySerial(0x40000702);
  ASSERT_NE(coins, nullptr);
  ASSERT_EQ(coins->container, pack);

  const struct Case {
    uint8_t layer;
    bool worn;
  } cases[] = {{29, true}, {30, false}, {31, false}, {40, false}, {255, false}};
  // Raised before use, so the rows send 0x40000711 to 0x40000715 and none can find an object from
  // an earlier row.
  uint32_t unknown = 0x40000710;
  for (const Case& c : cases) {
    SCOPED_TRACE("layer " + std::to_string(c.layer));
    ++unknown;
    Deliver(equip(unknown, c.layer, player->serial(), 0x55));
    CDynamicObj* made = FindObjectBySerial(unknown);
    EXPECT_EQ(made != nullptr, c.worn);
    if (c.worn) {
      EXPECT_EQ(player->GetLayer(c.layer), made);
      // The accepted layer ends here; the rest of the loop is about refusals.
      continue;
    }
    Deliver(equip(cloak->serial(), c.layer, player->serial(), 0x66));
    EXPECT_EQ(player->GetLayer(20), cloak);
    EXPECT_EQ(cloak->container, player);
    // The packets carry hue 0x66, so an unchanged hue shows that the refusal comes before any
    // field of the item is written.
    EXPECT_EQ(cloak->hue, 0x44);
    Deliver(equip(coins->serial(), c.layer, player->serial(), 0x66));
    EXPECT_EQ(coins->container, pack);
    EXPECT_EQ(coins->hue, 0x21);
    // The coins are still the pack's sole content, so they were neither doubled nor joined by the
    // item with the unknown serial.
    EXPECT_EQ(ContentsOf(pack), (std::vector<uint32_t>{coins->serial()}));
  }
}

// A contents packet takes the records it holds whole and never more than it
// announces: the announced count at, one past and far past what was sent,
// a cut record after the whole ones, and fewer announced than sent.
TEST_F(ItemPacketsTest, AContentsCountPastTheRecordsSentTakesTheRecordsSent) {
  auto* bag = static_cast<CContainerObj*>(NewObjectOfKind(0x40000500, datakit::kKitBag, 0));
  bag->AddToContainer(pack, 50, 50, 0);
  const struct Case {
    const char* name;
    int announced;
    size_t sent;
    size_t cutBytes;   // the bytes of one more record that follow, cut
    size_t taken;
  } cases[] = {
      {"as many as sent", 2, 2, 0, 2},
      {"one past", 3, 2, 0, 2},
      {"far past", 65535, 2, 0, 2},
      {"one past with a cut record after", 3, 2, 18, 2},
      {"a cut record alone", 1, 0, 18, 0},
      {"one fewer than sent", 1, 2, 0, 1},
  };
  uint32_t serial = 0x40000510;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the bag back to one known item each round, so a packet that replaced nothing can be
    // told from one that emptied the bag.
    Deliver(Contents({Record(0x40000501, datakit::kKitCoins, 1, 50, 60, bag->serial())}));
    ASSERT_EQ(ContentsOf(bag), (std::vector<uint32_t>{0x40000501}));
    std::vector<Bytes> records;
    std::vector<uint32_t> expected;
    for (size_t i = 0; i < c.sent; ++i) {
      records.push_back(Record(++serial, datakit::kKitCoins, 1, uint16_t(50 + i), 60, bag->serial()));
      // Inserting at the front mirrors the container's own order: serials 0x40000511 and
      // 0x40000512 are expected as 512, then 511.
      if (i < c.taken) expected.insert(expected.begin(), serial);
    }
    if (c.cutBytes) {
      Bytes cut = Record(++serial, datakit::kKitCoins, 1, 90, 60, bag->serial());
      // 18 bytes is one short of a whole record, the closest a cut one can come to being accepted.
      cut.resize(c.cutBytes);
      records.push_back(cut);
    }
    // The header length is taken from the shortened bytes, so the frame is consistent and only the
    // announced count is wrong.
    Deliver(Contents(records, c.announced));
    if (c.taken == 0) {
      // With no whole record in the packet the old item stays; the bag is emptied only when
      // something takes its place.
      EXPECT_EQ(ContentsOf(bag), (std::vector<uint32_t>{0x40000501})) << "nothing replaces what the bag held";
    } else {
      EXPECT_EQ(ContentsOf(bag), expected);
    }
    // Goes back over the serials used this round. In the fourth row serial ends at 0x40000519
    // after two whole records and a cut one, so the loop starts at 519 - 3 + 1 = 517. Those not
    // expected must not exist anywhere, not merely be absent from the bag.
    for (uint32_t s = serial - uint32_t(c.sent + (c.cutBytes ? 1 : 0)) + 1; s <= serial; ++s)
      if (std::find(expected.begin(), expected.end(), s) == expected.end()) {
        EXPECT_EQ(FindObjectBySerial(s), nullptr) << std::hex << s;
      }
  }
}

}  // namespace
