// The paperdoll on the headless desk: the three drawing orders and which
// worn items hide which, the equipment art of male and female figures, the
// hit test walked backwards through order A on hand-worked points, the
// windows the paperdoll packet opens for the player and for others, the
// buttons, and what dragging an item off another's figure may do.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/App.h"
#include "app/ServerFeatures.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/DragGump.h"
#include "gumps/GumpManager.h"
#include "net/NetServices.h"
#include "net/PaperdollPackets.h"
#include "render/GumpArt.h"
#include "support/GumpHarness.h"
#include "windows/WindowsTestSupport.h"
#include "tools/datakit/PaperdollArtWriter.h"
#include "tools/datakit/WorldKit.h"
#include "windows/CharacterWindows.h"
#include "windows/ItemPropGump.h"
#include "windows/ItemPropManager.h"
#include "windows/PaperdollGump.h"
#include "windows/PaperdollLayers.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/PacketBytes.h"
#include "world/WorldLists.h"
#include "app/MemoryManager.h"

namespace {

using test::Bytes;
using test::Put32;

// Puts the player and one other mobile on the desk. Paperdolls are opened by packets given
// straight to their handler or by the window functions, and what the client would send is read
// from net.sent.
class PaperdollTest : public windowstest::DeskTest {
 protected:
  void SetUp() override {
    DeskTest::SetUp();
    ResetObjectManagerState();
    // The player has body 400 and the other mobile 401, which IsFemaleFigure tells apart as male
    // and female.
    player = new CPlayerMobile(0x1000, 400, 0);
    player->PlaceAt(100, 100, 0);
    g_App.playerSerial = 0x1000;
    other = new CMobile(0x2200, 401, 0);
    other->PlaceAt(100, 100, 0);
  }
  void TearDown() override {
    DeskTest::TearDown();
    CObjectManager::ClearWorld();
    // The player is deleted apart from the world's clearing, and the list's pointer is nulled
    // after it so that nothing follows it into freed memory.
    delete player;
    WorldLists::player = nullptr;
    ResetObjectManagerState();
  }

  CDynamicObj* Wear(CMobile* m, uint32_t serial, uint16_t graphic, uint8_t layer) {
    CDynamicObj* o = NewObjectOfKind(serial, graphic, 0);
    o->EquipOn(m, layer);
    return o;
  }

  // Builds 66 bytes: the id 0x88, four bytes of serial, sixty of title and one of flags. A title
  // longer than 59 characters is cut to keep its terminating zero; a shorter one is padded with
  // zeros.
  static Bytes PaperdollPacket(uint32_t serial, const char* title, uint8_t flags) {
    Bytes p = {0x88};
    Put32(&p, serial);
    char text[60] = {};
    snprintf(text, sizeof text, "%s", title);
    p.insert(p.end(), text, text + 60);
    p.push_back(flags);
    return p;
  }
  static void Deliver(const Bytes& p) { HandlePaperdoll(PacketView(p.data(), p.size())); }

  CPlayerMobile* player = nullptr;
  CMobile* other = nullptr;
};

TEST(PaperdollLayersTest, TheThreeOrdersDifferOnlyWhereTheSkirtAndWaistLayersStand) {
  const PaperdollOrderTable& a = OrderTable(PaperdollOrder::kA);
  const PaperdollOrderTable& b = OrderTable(PaperdollOrder::kB);
  const PaperdollOrderTable& c = OrderTable(PaperdollOrder::kC);
  for (const PaperdollOrderTable* t : {&a, &b, &c}) {
    // Sorted, each table must read 1, 2, 3 and so on, which proves that no layer is missing or
    // listed twice. The unsorted table is then checked for its fixed places: 20 first, 25 last and
    // the backpack at index 23.
    std::vector<int32_t> sorted(t->begin(), t->end());
    std::sort(sorted.begin(), sorted.end());
    for (int32_t i = 0; i < kPaperdollLayerCount; ++i) EXPECT_EQ(sorted[size_t(i)], i + 1);
    EXPECT_EQ(t->front(), 20);
    EXPECT_EQ(t->back(), 25);
    EXPECT_EQ((*t)[23], kBackpackLayer);
  }
  // Gives a layer's index in the drawing order; a smaller index is drawn earlier and so lies
  // underneath. A layer that is not found would give the table's size, which the check above rules
  // out.
  auto at = [](const PaperdollOrderTable& t, int32_t layer) { return std::find(t.begin(), t.end(), layer) - t.begin(); };
  // B draws the waist under the skirt; A and C over it; C draws the skirt
  // right after the cloak.
  EXPECT_LT(at(b, 19), at(b, 13));
  EXPECT_GT(at(a, 19), at(a, 13));
  EXPECT_EQ(at(c, 13), 1);
}

TEST(PaperdollLayersTest, WornItemsHideTheLayersUnderThem) {
  struct Case {
    int32_t layer;
    std::vector<std::pair<int32_t, uint16_t>> worn;
    bool hidden;
  };
  // Each row asks about one layer, given pairs of worn layer and graphic. Some rows stand on
  // either side of a graphic where the answer changes: on layer 4, 5137 hides layer 3 and 5136
  // does not; on layer 22, 9862 hides layer 11 and 9863 does not. Graphic 1 shows where the layer
  // alone is enough, as with 24 over 3 and 4, or 22 over 13 and 19.
  const Case cases[] = {
      {3, {{3, 1}}, false},
      {3, {{3, 1}, {4, 5137}}, true},
      {3, {{3, 1}, {4, 5136}}, false},
      {3, {{3, 1}, {24, 1}}, true},
      {4, {{4, 1}, {24, 1}}, true},
      {11, {{11, 1}, {22, 1}}, false},
      {11, {{11, 1}, {22, 8270}}, true},
      {11, {{11, 1}, {22, 8271}}, true},
      {11, {{11, 1}, {22, 9859}}, true},
      {11, {{11, 1}, {22, 9862}}, true},
      {11, {{11, 1}, {22, 9863}}, false},
      {13, {{13, 1}, {22, 1}}, true},
      {19, {{19, 1}, {22, 1}}, true},
      {5, {{5, 1}, {22, 1}}, false},
      {16, {{16, 1}, {22, 8270}}, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CDynamicObj[]> items(new CDynamicObj[c.worn.size()]);
    // Slots are indexed by the layer number itself, so layer 3 is slots[3]; layers not worn stay
    // null. The items they point to live until the end of the row.
    CDynamicObj* slots[kPaperdollSlotCount] = {};
    for (size_t i = 0; i < c.worn.size(); ++i) {
      items[i].graphic = c.worn[i].second;
      slots[c.worn[i].first] = &items[i];
    }
    EXPECT_EQ(IsLayerHidden(c.layer, slots), c.hidden) << "layer " << c.layer;
  }
}

// Gump ids 8 and 10 by number: the character windows fill them.
TEST_F(PaperdollTest, OpeningByGumpIdMakesThePaperdollAndTheStatusOnce) {
  InstallCharacterWindows();
  CGump* doll = CGumpManager::OpenGump(other, 10, nullptr, false, false);
  ASSERT_NE(doll, nullptr);
  EXPECT_TRUE(doll->IsPaperdoll());
  // A new paperdoll stands against the right edge of the screen, at the width of its own art, gump
  // 10.
  EXPECT_EQ(doll->x, CGumpManager::ScreenWidth() - GumpArtWidth(10));
  EXPECT_EQ(doll->y, 0);
  EXPECT_EQ(CGumpManager::OpenGump(other, 10, nullptr, false, false), doll) << "raised, not made again";
  CGump* status = CGumpManager::OpenGump(other, 8, nullptr, false, false);
  ASSERT_NE(status, nullptr);
  EXPECT_TRUE(status->IsStatus()) << "the status search does not find the paperdoll";
  EXPECT_EQ(status->altSize, 1) << "another's status is a bar";
  EXPECT_EQ(CGumpManager::OpenGump(other, 8, nullptr, false, false), status);
  // Nothing that is not a mobile gets a paperdoll.
  EXPECT_EQ(CGumpManager::OpenGump(nullptr, 10, nullptr, false, false), nullptr);
  delete status;
  delete doll;
  RemoveCharacterWindows();
  // With the character windows removed, the same call that worked above has nothing to make the
  // window and answers null.
  EXPECT_EQ(CGumpManager::OpenGump(other, 10, nullptr, false, false), nullptr);
}

TEST_F(PaperdollTest, AWornItemUnderThePointerHasItsPropertiesShown) {
  SetCharacterListFlags(kCharListExpansionFeatures);
  CItemPropManager::startup();
  g_ItemProps = ItemPropsState{};
  g_ItemProps.mode = kPropsFollowMouse;
  Wear(player, 0x40003701, datakit::kKitShirt, 5);
  CItemPropManager::AddProperty(0x40003701, 1, 1042971, u"a linen shirt");
  CPaperdollGump* doll = OpenPaperdollFor(player, "Me", 0);
  // Looks for the first point where the hit test answers layer 5, so the test does not depend on
  // the shape of the shirt's art. Both loops stop as soon as sx is set.
  int32_t sx = -1, sy = -1;
  for (int32_t y = 0; y < doll->height && sx < 0; ++y)
    for (int32_t x = 0; x < doll->width && sx < 0; ++x)
      if (doll->GetLayerAt(x, y, false) == 5) sx = x, sy = y;
  ASSERT_GE(sx, 0) << "the shirt is drawn somewhere";
  doll->OnMouseOver(sx, sy);
  // The clock is virtual, so the time the pointer rests on the shirt has to be passed by hand
  // before the tick.
  desk.Advance(400);
  ItemPropsTick();
  ASSERT_NE(ItemPropWindow(), nullptr);
  EXPECT_FALSE(ItemPropWindow()->Collapsed());
  EXPECT_EQ(g_ItemProps.shownSerial, 0x40003701u);
  // Off the figure the display collapses.
  doll->OnMouseOver(2, 2);
  EXPECT_TRUE(ItemPropWindow()->Collapsed());
  delete doll;
  // The property state and the feature flags are global and would carry over into the next test.
  CItemPropManager::shutdown();
  g_ItemProps = ItemPropsState{};
  SetCharacterListFlags(0);
}

TEST_F(PaperdollTest, TheOwnPaperdollTakesItsRestoredPlaceAndFace) {
  DesktopState& d = Desktop();
  d.pendingFlag = true;
  // One record waits for the player's paperdoll: the true is its minimised face, 30 and 40 its
  // place. The other mobile's window is opened first, to show that it does not use the record up.
  d.pending = {DesktopPending{DSK_PAPERDOLL, 0, true, 0, 0, 0, 30, 40}};
  CPaperdollGump* theirs = OpenPaperdollFor(other, "Other", 0);
  EXPECT_NE(theirs->x, 30) << "another's paperdoll leaves the record";
  CPaperdollGump* own = OpenPaperdollFor(player, "Me", 0);
  EXPECT_EQ(own->altSize, 1);
  // Minimised where the record put it: restoring brings it back there.
  own->Maximize();
  EXPECT_EQ(own->x, 30);
  EXPECT_EQ(own->y, 40);
  EXPECT_FALSE(d.pendingFlag);
  delete own;
  delete theirs;
  ResetDesktopState();
}

TEST_F(PaperdollTest, TheRobeDecidesNothingButTheSkirtLayerChoosesTheOrder) {
  CDynamicObj* slots[kPaperdollSlotCount] = {};
  // With nothing worn the order is B, and a robe in slot 13 leaves it at B.
  EXPECT_EQ(ChoosePaperdollOrder(slots, false), PaperdollOrder::kB);
  // The kit's shirt has animation 432, its robe 498; order choice by
  // animation numbers is checked with the tile data the kit wrote.
  CDynamicObj* robe = NewObjectOfKind(0x40002201, datakit::kKitRobe, 0);
  slots[13] = robe;
  EXPECT_EQ(ChoosePaperdollOrder(slots, true), PaperdollOrder::kB);
  EXPECT_EQ(WornAnimation(robe), datakit::kKitRobeAnimation);
}

TEST_F(PaperdollTest, AFemaleFigureTakesTheFemaleArtOnlyWhereItExists) {
  // Art is the animation number plus 50000, or plus 60000 for a female figure. The shirt,
  // animation 432, gives 50432 and 60432; the pants have no female art in the kit, so a female
  // figure falls back to the 50000 range.
  EXPECT_EQ(ChooseEquipmentArt(datakit::kKitShirtAnimation, false).art, 50000 + datakit::kKitShirtAnimation);
  EXPECT_EQ(ChooseEquipmentArt(datakit::kKitShirtAnimation, true).art, 60000 + datakit::kKitShirtAnimation);
  EXPECT_EQ(ChooseEquipmentArt(datakit::kKitPantsAnimation, true).art, 50000 + datakit::kKitPantsAnimation);
  // Bodies 400 and 401 settle the answer whatever the second argument is; for another body, such
  // as 9, a 2 there means female.
  EXPECT_TRUE(IsFemaleFigure(401, 0));
  EXPECT_FALSE(IsFemaleFigure(400, 2));
  EXPECT_TRUE(IsFemaleFigure(9, 2));
  EXPECT_FALSE(IsFemaleFigure(9, 0));
}

// The hit test goes through the drawing order from its end, so where two items overlap the one
// drawn last, on top, is found first. An answer of -1 means that no layer was hit.
TEST_F(PaperdollTest, TheHitTestWalksOrderABackwardsAndSkipsHairAndTheBackpackUnlessAsked) {
  Wear(player, 0x40002201, datakit::kKitShirt, 5);
  Wear(player, 0x40002202, datakit::kKitPants, 4);
  Wear(player, 0x40002203, datakit::kKitHair, 11);
  Wear(player, 0x40002204, datakit::kKitBackpack, 21);
  Deliver(PaperdollPacket(0x1000, "Kira the Bold", 0));
  CPaperdollGump* doll = FindPaperdoll(player);
  ASSERT_NE(doll, nullptr);
  // Points of the kit's shapes (which stand 12 rows down their canvas),
  // moved by the figure's (8, 19).
  struct Case {
    int32_t x, y;
    bool backpack;
    int32_t layer;
  };
  // Worn items are offset by (8, 19) and the backpack by (3, 19), so the chest point is (98, 89)
  // and the backpack point (163, 119). The backpack point is tried twice, to show that only the
  // flag changes the answer.
  const Case cases[] = {
      {8 + 90, 19 + 70, false, 5},    // the chest: the shirt
      {8 + 90, 19 + 137, false, 4},   // where both are, the pants: they come after the shirt in A
      {8 + 70, 19 + 180, false, 4},   // the legs: the pants
      {8 + 90, 19 + 30, false, -1},   // the hair is never hit
      {3 + 160, 19 + 100, false, -1}, // the backpack only when asked
      {3 + 160, 19 + 100, true, 21},
      {7, 30, true, -1},              // x must be past 7
      {8 + 10, 19 + 10, false, -1},   // bare canvas
  };
  for (const Case& c : cases) EXPECT_EQ(doll->GetLayerAt(c.x, c.y, c.backpack), c.layer) << c.x << "," << c.y;
  desk.Frame();
  gumptest::KeepPicture("paperdoll-test-style", 640, 480, gumptest::GumpHarness::Shown());
}

TEST_F(PaperdollTest, TheOwnPaperdollCarriesEveryButtonAndAnotherOnlyTheStatusButton) {
  // Flag 1 opens the player's paperdoll in war mode; the other mobile's has no flag set.
  Deliver(PaperdollPacket(0x1000, "Kira", 1));
  Deliver(PaperdollPacket(0x2200, "Someone", 0));
  CPaperdollGump* own = FindPaperdoll(player);
  CPaperdollGump* theirs = FindPaperdoll(other);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(theirs, nullptr);
  // Counts the buttons among the window's direct children.
  auto buttons = [](CGump* g) {
    int n = 0;
    for (CGump* c = g->firstChild; c; c = c->next) n += c->IsButton();
    return n;
  };
  EXPECT_EQ(buttons(own), 9);
  EXPECT_EQ(buttons(theirs), 1);
  // The war flag picks the war arts.
  ASSERT_NE(own->warButton, nullptr);
  EXPECT_EQ(own->warButton->gumpArtId, 2024);
  EXPECT_EQ(own->x, CGumpManager::ScreenWidth() - GumpArtWidth(10));
  EXPECT_STREQ(own->title, "Kira");
}

TEST_F(PaperdollTest, ASecondPacketRestoresTheMinimisedPaperdollInsteadOfOpeningAnother) {
  Deliver(PaperdollPacket(0x1000, "Kira", 0));
  CPaperdollGump* doll = FindPaperdoll(player);
  ASSERT_NE(doll, nullptr);
  doll->Minimize();
  EXPECT_TRUE(doll->altSize);
  Deliver(PaperdollPacket(0x1000, "Kira", 0));
  EXPECT_EQ(FindPaperdoll(player), doll);
  EXPECT_FALSE(doll->altSize);
  // FindPaperdoll returns a single window, so the whole top-level list is walked to prove that no
  // second paperdoll was opened.
  int count = 0;
  for (CGump* g = CGumpManager::head; g; g = g->next) count += g->IsPaperdoll();
  EXPECT_EQ(count, 1);
}

TEST_F(PaperdollTest, AnItemComesOffAnothersFigureOnlyWhenThePacketAllowedIt) {
  Wear(other, 0x40002205, datakit::kKitShirt, 5);
  // Flag value 2 is the one that allows taking items off; with 0 the same drag has to be refused.
  for (uint8_t flags : {uint8_t(0), uint8_t(2)}) {
    Deliver(PaperdollPacket(0x2200, "Someone", flags));
    CPaperdollGump* doll = FindPaperdoll(other);
    ASSERT_NE(doll, nullptr);
    const LiveRef<CGump> dollLive = doll;
    // Clears what opening the window may have sent, so that the later check sees the drag alone.
    net.sent.clear();
    // The chest point of the hit test, (98, 89), lies on the shirt; it is turned into screen
    // coordinates because the desk's input works in those.
    int32_t sx = 8 + 90, sy = 19 + 70;
    doll->GumpToScreenCoords(&sx, &sy);
    desk.Press(sx, sy);
    desk.MoveTo(sx + 20, sy + 20);
    // The drag reached the pick-up (whose reach test needs the map) only
    // when allowed; refused, the paperdoll stays in its dragging state.
    EXPECT_EQ(doll->dragging == 0, flags != 0) << int(flags);
    if (flags == 0) {
      EXPECT_TRUE(net.sent.empty());
    }
    desk.Release(sx + 20, sy + 20);
    // Both windows and the held item are cleared before the next pass; a paperdoll left open would
    // be reused by the next packet instead of being made anew.
    delete dollLive.get();
    if (CObjectManager::held.dragGump) delete CObjectManager::held.dragGump;
    CObjectManager::held = HeldObject{};
  }
}

TEST_F(PaperdollTest, DoubleClickingTheProfileScrollRequestsThatMobilesProfile) {
  Deliver(PaperdollPacket(0x2200, "Someone", 0));
  CPaperdollGump* doll = FindPaperdoll(other);
  ASSERT_NE(doll, nullptr);
  net.sent.clear();
  // Four pixels inside the scroll's corner, to be clear of its edge.
  doll->DoubleClickAt(CPaperdollGump::kProfileScrollX + 4, CPaperdollGump::kScrollY + 4);
  ASSERT_EQ(net.sent.size(), 1u);
  // The packet is the id 0xB8, the length 0x0008, a zero byte and the serial 0x00002200, eight
  // bytes in all.
  EXPECT_EQ(net.sent[0], (ClientPacket{0xB8, 0x00, 0x08, 0x00, 0x00, 0x00, 0x22, 0x00}));
  // The medallion answers with the virtue gump.
  net.sent.clear();
  doll->DoubleClickAt(90, 10);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0][0], 0xB1);
}

TEST_F(PaperdollTest, AHeldShirtOverAFreeSlotIsPreviewedAndWornOnRelease) {
  Wear(player, 0x40002204, datakit::kKitBackpack, 21);
  Deliver(PaperdollPacket(0x1000, "Kira", 0));
  CPaperdollGump* doll = FindPaperdoll(player);
  ASSERT_NE(doll, nullptr);
  // A reference to the global held object, so the assignments below are what the paperdoll sees as
  // being dragged.
  HeldObject& held = CObjectManager::held;
  held = HeldObject{};
  held.serial = 0x40002210;
  held.graphic = held.remappedGraphic = datakit::kKitShirt;
  held.amount = 1;
  held.dragGump = CreateDragGump(held);
  int32_t sx = 8 + 90, sy = 19 + 82;
  doll->GumpToScreenCoords(&sx, &sy);
  desk.MoveTo(sx, sy);
  // Moving over the figure marks layer 5, the shirt's own and still free, as the preview; the
  // release then wears the item there and puts the mark back to -1.
  EXPECT_EQ(doll->pressedLayer, 5);
  desk.Frame();
  gumptest::KeepPicture("paperdoll-preview", 640, 480, gumptest::GumpHarness::Shown());
  net.sent.clear();
  desk.Release(sx, sy);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], BuildWearItemPacket(0x40002210, 5, 0x1000));
  EXPECT_EQ(doll->pressedLayer, -1);
  EXPECT_EQ(held.dragGump, nullptr);
  // Over the backpack drawn on the figure, the item goes into it.
  held = HeldObject{};
  held.serial = 0x40002211;
  held.graphic = held.remappedGraphic = datakit::kKitShirt;
  held.amount = 1;
  held.dragGump = CreateDragGump(held);
  sx = 3 + 160;
  sy = 19 + 110;
  doll->GumpToScreenCoords(&sx, &sy);
  desk.MoveTo(sx, sy);
  net.sent.clear();
  desk.Release(sx, sy);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], BuildDropItemPacket(0x40002211, 0xFFFF, 0xFFFF, 0, 0x40002204));
  // The held object is global, so it is emptied before the next test.
  held = HeldObject{};
}

TEST_F(PaperdollTest, OpeningTheOwnPaperdollSendsTheDoubleClickWithThePaperdollBit) {
  OpenOwnPaperdoll();
  ASSERT_EQ(net.sent.size(), 1u);
  // After the id 0x06 comes the player's serial 0x1000 with its top bit set, 0x80001000, high byte
  // first.
  EXPECT_EQ(net.sent[0], (ClientPacket{0x06, 0x80, 0x00, 0x10, 0x00}));
}

}  // namespace
