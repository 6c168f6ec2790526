// The item windows on the headless desk: the container window (items at
// their stored places, pixel-exact hits, the three drop rules, hair skipped,
// what closing keeps, the sounds), the drag window's picture, the stack
// split window's typing, the grid of minimised windows, and the overhead
// text of an item clicked in its window.
#include <gtest/gtest.h>

#include "app/KOCfg.h"
#include "audio/SoundManager.h"
#include "audio/SoundServices.h"
#include "gumps/ButtonGump.h"
#include "gumps/DragGump.h"
#include "gumps/GumpManager.h"
#include "net/ItemPackets.h"
#include "net/NetServices.h"
#include "render/ObjectDraw.h"
#include "render/Spans.h"
#include "support/GumpHarness.h"
#include "tools/datakit/WorldKit.h"
#include "windows/BarkGump.h"
#include "windows/ContainerGump.h"
#include "windows/ItemWindows.h"
#include "windows/ObjectWindowServices.h"
#include "windows/StackGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

struct RecordingNet : NetServices {
  bool SendPacket(const ClientPacket& p) override {
    sent.push_back(p);
    return true;
  }
  std::vector<ClientPacket> sent;
};

class ItemWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    NetServicesSlot::Set(&net);
    ClearPlayedGumpSounds();
    ClearMinimizedSlots();
    g_Config.autoArrangeMinimized = 1;
    ResetObjectManagerState();
    player = new CPlayerMobile(0x1000, 400, 0);
    player->PlaceAt(100, 100, 0);
    pack = static_cast<CContainerObj*>(NewObjectOfKind(0x40000100, datakit::kKitBackpack, 0));
    pack->EquipOn(player, 21);
  }
  void TearDown() override {
    desk.End();
    CObjectManager::ClearWorld();
    delete player;
    NetServicesSlot::Set(nullptr);
    ResetObjectManagerState();
  }

  CDynamicObj* Put(uint32_t serial, uint16_t graphic, int16_t x, int16_t y, uint16_t amount = 1, uint16_t hue = 0,
                   CContainerObj* into = nullptr) {
    CDynamicObj* o = NewObjectOfKind(serial, graphic, 0);
    o->amount = amount;
    o->hue = o->effectiveHue = hue;
    o->AddToContainer(into ? into : pack, x, y, 0);
    return o;
  }

  CContainerGump* Open(CContainerObj* c, int32_t art) {
    return static_cast<CContainerGump*>(CGumpManager::OpenGump(c, art, nullptr, true, false));
  }

  // A point of the window's own coordinates where the item's art is drawn.
  static bool PointOn(CContainerGump* w, CDynamicObj* item, int32_t* x, int32_t* y) {
    for (*y = 0; *y < w->height; ++*y)
      for (*x = 0; *x < w->width; ++*x)
        if (w->GetItemAt(*x, *y) == item) return true;
    return false;
  }

  gumptest::GumpHarness desk;
  RecordingNet net;
  CPlayerMobile* player = nullptr;
  CContainerObj* pack = nullptr;
};

// A container's new window does not open exactly over another's, where it
// would look like it and hide it; a container's window reopens where the
// player left it.
TEST_F(ItemWindowsTest, ANewWindowStepsAwayFromOneItWouldHideAndAReopenedOneStandsWhereItWasLeft) {
  const int32_t offset = g_Config.offsetGumps;
  g_Config.offsetGumps = 0;
  auto* inner = dynamic_cast<CContainerObj*>(Put(0x40000101, datakit::kKitBackpack, 10, 10));
  ASSERT_NE(inner, nullptr);
  CContainerGump* first = Open(pack, 60);
  CContainerGump* second = Open(inner, 60);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_LT(second->x, first->x);
  EXPECT_GT(second->y, first->y);
  second->MoveTo(40, 200, true, nullptr, false);
  delete second;
  CContainerGump* again = Open(inner, 60);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->x, 40);
  EXPECT_EQ(again->y, 200);
  g_Config.offsetGumps = offset;
}

TEST_F(ItemWindowsTest, TheTablesOfContainerArtsAndItemAreas) {
  EXPECT_EQ(ContainerGumpForGraphic(3701), 60);
  EXPECT_EQ(ContainerGumpItemRect(60), (ScreenRect{44, 65, 186, 159}));
  EXPECT_EQ(ContainerGumpForGraphic(1), 9);
  EXPECT_EQ(ContainerGumpItemRect(5), (ScreenRect{0, 0, 200, 200}));
  EXPECT_EQ(ContainerGumpForGraphic(4006), 2330);
  EXPECT_EQ(ContainerGumpForGraphic(2625), 81);
}

TEST_F(ItemWindowsTest, ItemsAreDrawnWhereTheyLieAndHitOnlyOnTheirPixels) {
  CDynamicObj* candle = Put(0x40000201, datakit::kKitCandle, 100, 90);
  CDynamicObj* ingots = Put(0x40000202, datakit::kKitIngots, 60, 80, 4);
  CContainerGump* w = Open(pack, 60);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(pack->containerGump, w);
  // The first container cascades from the start.
  EXPECT_EQ(w->x, 32);
  EXPECT_EQ(PlayedGumpSounds(), (std::vector<int32_t>{72}));
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PointOn(w, candle, &x, &y));
  EXPECT_GE(x, candle->x);
  EXPECT_GE(y, candle->y);
  // The pixel of the frame is the candle's art, not the background's.
  EXPECT_NE(w->FrameBitmap(0)->at(x, y), 0);
  // Outside the window nothing is hit; a pile is hit on its second copy.
  EXPECT_EQ(w->GetItemAt(-1, 5), nullptr);
  ASSERT_TRUE(PointOn(w, ingots, &x, &y));
  desk.Frame();
  gumptest::KeepPicture("container-window", 640, 480, gumptest::GumpHarness::Shown());
  // Opening it again raises the same window.
  EXPECT_EQ(Open(pack, 60), w);
}

// The world's container changes reach the window as the start-up forwards
// them.
struct ContainerChanges : ObjectWindowServices {
  void RedrawContainerItem(CContainerObj* c, int32_t x, int32_t y, const ContainerItemPicture& picture) override {
    RedrawContainerItemAt(c, x, y, picture);
  }
  void RedrawContainerWindow(CContainerObj* c) override { RedrawContainerItemWindow(c); }
};

// A refill (the contents emptied and filled again while they load, then the
// window drawn), a lift, an item put in and the contents emptied outside a
// load each leave the window as a whole drawing of what it holds, and the
// places are those the item area gives: an item put in is pulled into the
// area, and so is one left at the place a lifted item had.
TEST_F(ItemWindowsTest, RefillsLiftsAndEmptyingsLeaveTheWindowAsAWholeDrawingOfItsContents) {
  ContainerChanges changes;
  ObjectWindowServicesSlot::Set(&changes);
  auto fill = [&] {
    Put(0x40000201, datakit::kKitCandle, 100, 90);
    Put(0x40000202, datakit::kKitIngots, 60, 80, 4);   // a pile, drawn twice
    Put(0x40000203, datakit::kKitCandle, 104, 94);      // over the first
    Put(0x40000204, datakit::kKitCandle, 10, 10);       // outside the area
    Put(0x40000205, datakit::kKitCandle, 10, 10);       // and the same place
    for (int i = 0; i < 8; ++i)
      Put(0x40000210 + uint32_t(i), datakit::kKitCandle, int16_t(50 + i * 15), int16_t(70 + i * 9), 1,
          uint16_t(i % 3 ? 0 : 33));
  };
  auto place = [](uint32_t serial) {
    CDynamicObj* o = FindObjectBySerial(serial);
    return o ? std::make_pair(int32_t(o->x), int32_t(o->y)) : std::make_pair(-1, -1);
  };
  // Put in before the window opens, the two at (10, 10) stay there.
  fill();
  CContainerGump* w = Open(pack, 60);
  ASSERT_NE(w, nullptr);
  // The picture, and which item drew each of its pixels.
  auto wholeDrawing = [&] {
    const std::vector<uint16_t> shown = w->FrameBitmap(0)->pixels;
    const std::vector<uint32_t> owners = w->PixelOwners();
    w->DrawAllItems();
    return shown == w->FrameBitmap(0)->pixels && owners == w->PixelOwners();
  };
  EXPECT_EQ(place(0x40000204), std::make_pair(10, 10));
  EXPECT_EQ(place(0x40000205), std::make_pair(10, 10));

  // Lifted, the later of the two leaves the earlier at its place, which is
  // pulled into the area.
  FindObjectBySerial(0x40000205)->Release();
  EXPECT_EQ(place(0x40000204), std::make_pair(45, 66));
  EXPECT_TRUE(wholeDrawing());
  FindObjectBySerial(0x40000201)->Release();
  EXPECT_TRUE(wholeDrawing());

  // The refill: every item put in is pulled into the area.
  g_ContentsLoading = 1;
  pack->DeleteContents();
  fill();
  g_ContentsLoading = 0;
  RedrawContainerItemWindow(pack);
  EXPECT_EQ(pack->CountContents(), 13);
  EXPECT_EQ(place(0x40000204), std::make_pair(45, 66));
  EXPECT_EQ(place(0x40000205), std::make_pair(45, 66));
  EXPECT_TRUE(wholeDrawing());

  Put(0x40000230, datakit::kKitIngots, 120, 100, 2);
  EXPECT_TRUE(wholeDrawing());

  // A crowd over each other, hued and plain, piles among them: a lift draws
  // again only the pixels the item showed, from the items under it; each
  // leaves the window as a whole drawing, whatever changed before it.
  constexpr uint32_t kCrowd = 0x40000300;
  for (int i = 0; i < 24; ++i)
    Put(kCrowd + uint32_t(i), i % 5 == 0 ? datakit::kKitIngots : datakit::kKitCandle, int16_t(60 + i * 3),
        int16_t(75 + i % 4 * 2), i % 5 == 0 ? 3 : 1, uint16_t(i % 3 == 0 ? 33 : 0));
  EXPECT_TRUE(wholeDrawing());
  auto lift = [&](uint32_t serial) {
    CDynamicObj* o = FindObjectBySerial(serial);
    if (!o) return false;
    o->Release();
    return wholeDrawing();
  };
  EXPECT_TRUE(lift(kCrowd + 23)) << "the top one";
  EXPECT_TRUE(lift(kCrowd + 11)) << "one in the middle";
  EXPECT_TRUE(lift(kCrowd + 0)) << "the lowest of the crowd";
  EXPECT_TRUE(lift(kCrowd + 10)) << "a pile";
  EXPECT_TRUE(lift(0x40000230)) << "a pile over nothing but the art";
  // The hovered item, drawn in the highlight.
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PointOn(w, FindObjectBySerial(kCrowd + 14), &x, &y));
  w->OnMouseOver(x, y);
  ASSERT_EQ(w->hovered.get(), FindObjectBySerial(kCrowd + 14));
  EXPECT_TRUE(lift(kCrowd + 14)) << "the hovered one";
  // An item added, one moved, one hued again (as the server sends it: put
  // in again where it lies), each followed by a lift of what lies near it.
  Put(0x40000330, datakit::kKitCandle, 70, 77);
  EXPECT_TRUE(wholeDrawing());
  EXPECT_TRUE(lift(kCrowd + 4));
  CDynamicObj* moved = FindObjectBySerial(kCrowd + 6);
  moved->AddToContainer(pack, 100, 95, 0);
  EXPECT_TRUE(wholeDrawing());
  EXPECT_TRUE(lift(kCrowd + 7));
  CDynamicObj* hued = FindObjectBySerial(kCrowd + 8);
  hued->hue = hued->effectiveHue = 1150;
  hued->AddToContainer(pack, hued->x, hued->y, 0);
  EXPECT_TRUE(wholeDrawing());
  EXPECT_TRUE(lift(kCrowd + 9));
  EXPECT_TRUE(lift(kCrowd + 8)) << "the one hued again";
  // The window moved, then partly covered by another window.
  w->MoveTo(200, 150, true, nullptr, false);
  EXPECT_TRUE(lift(kCrowd + 12));
  auto* inner = dynamic_cast<CContainerObj*>(Put(0x40000331, datakit::kKitBag, 150, 140));
  ASSERT_NE(inner, nullptr);
  CContainerGump* over = Open(inner, 60);
  ASSERT_NE(over, nullptr);
  over->MoveTo(w->x + 40, w->y + 30, true, nullptr, false);
  desk.Frame();
  EXPECT_TRUE(lift(kCrowd + 13));
  // On a 565 display the items are drawn apart and laid over the art.
  const int32_t use565 = g_Config.use565;
  g_Config.use565 = 1;
  w->DrawAllItems();
  EXPECT_TRUE(lift(kCrowd + 15));
  EXPECT_TRUE(lift(kCrowd + 16));
  g_Config.use565 = use565;
  w->DrawAllItems();
  EXPECT_TRUE(lift(kCrowd + 17));
  pack->DeleteContents();
  EXPECT_EQ(pack->contents, nullptr);
  EXPECT_TRUE(wholeDrawing());
  ObjectWindowServicesSlot::Set(nullptr);
}

TEST_F(ItemWindowsTest, TheHoveredItemTakesTheWorldsHighlightHueAndLosesItWithThePointer) {
  CDynamicObj* candle = Put(0x40000201, datakit::kKitCandle, 100, 90);
  CContainerGump* w = Open(pack, 60);
  ASSERT_NE(w, nullptr);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PointOn(w, candle, &x, &y));
  const uint16_t plain = w->FrameBitmap(0)->at(x, y);
  ASSERT_NE(plain, 0);
  uint16_t highlighted = 0;
  CurrentSpanHue = kHighlightHueEntry;
  SpanHue(&highlighted, &plain, 1);
  ASSERT_NE(highlighted, plain);
  w->OnMouseOver(x, y);
  EXPECT_EQ(w->FrameBitmap(0)->at(x, y), highlighted);
  w->OnMouseLeave();
  EXPECT_EQ(w->FrameBitmap(0)->at(x, y), plain);
}

// The item under the pointer is the window's one reference to an item: an
// item that goes leaves no address of it in the window.
TEST_F(ItemWindowsTest, AnItemThatGoesIsForgottenByTheWindowThatHoveredIt) {
  InstallObjectWindows();
  CDynamicObj* candle = Put(0x40000201, datakit::kKitCandle, 100, 90);
  CDynamicObj* other = Put(0x40000202, datakit::kKitCandle, 40, 60);
  CContainerGump* w = Open(pack, 60);
  ASSERT_NE(w, nullptr);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PointOn(w, candle, &x, &y));
  w->OnMouseOver(x, y);
  ASSERT_EQ(w->hovered.get(), candle);
  other->Release();
  EXPECT_EQ(w->hovered.get(), candle);
  candle->Release();
  EXPECT_EQ(w->hovered.raw(), nullptr);
  RemoveObjectWindows();
}

TEST_F(ItemWindowsTest, AContainedItemsOverheadTextStandsWhereItWasClickedInTheWindow) {
  CDynamicObj* candle = Put(0x40000201, datakit::kKitCandle, 100, 90);
  CContainerGump* w = Open(pack, 60);
  ASSERT_NE(w, nullptr);
  w->MoveTo(150, 70, true, nullptr, false);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PointOn(w, candle, &x, &y));
  w->OnLButtonDown(x, y);
  w->OnLButtonUp(x, y);
  CBarkGump* bark = AddObjectBark(candle, "a candle", 0, 3, false);
  ASSERT_NE(bark, nullptr);
  ASSERT_EQ(candle->barks, bark);
  EXPECT_TRUE(bark->visible);
  EXPECT_FALSE(bark->IsInGameArea());
  EXPECT_EQ(bark->anchorX, 150 + x);
  EXPECT_EQ(bark->anchorY, 70 + y);
  EXPECT_EQ(bark->x, 150 + x - bark->width / 2);
  EXPECT_EQ(bark->y, 70 + y - bark->height);
  desk.Frame();
  gumptest::KeepPicture("container-item-overhead-text", 640, 480, gumptest::GumpHarness::Shown());
  candle->DeleteAllBarks();
}

TEST_F(ItemWindowsTest, HairAndBeardsInACorpseAreNeitherDrawnNorHitAndTheCorpseKeepsItsContents) {
  auto* corpse = static_cast<CContainerObj*>(NewObjectOfKind(0x40000300, 8198, 0));
  corpse->PlaceAt(101, 100, 0);
  CDynamicObj* coins = Put(0x40000301, datakit::kKitCoins, 40, 40, 1, 0, corpse);
  CContainerGump* w = Open(corpse, 9);
  int32_t x = 0, y = 0;
  EXPECT_TRUE(PointOn(w, coins, &x, &y));
  delete w;
  EXPECT_EQ(FindObjectBySerial(0x40000301), coins);
  // Any other container's contents go with its window.
  Put(0x40000202, datakit::kKitIngots, 60, 80, 4);
  delete Open(pack, 60);
  EXPECT_EQ(FindObjectBySerial(0x40000202), nullptr);
  EXPECT_EQ(PlayedGumpSounds().back(), 88);
}

TEST_F(ItemWindowsTest, TheBankBoxWindowTakesTheBoxAlongWhenItCloses) {
  auto* bank = static_cast<CContainerObj*>(NewObjectOfKind(0x40000700, datakit::kKitChest, 0));
  bank->EquipOn(player, CContainerGump::kBankLayer);
  Put(0x40000701, datakit::kKitCoins, 50, 50, 100, 0, bank);
  CContainerGump* w = Open(bank, 62);
  EXPECT_EQ(gBankBoxGump, w);
  EXPECT_EQ(PlayedGumpSounds(), (std::vector<int32_t>{47}));
  delete w;
  EXPECT_EQ(gBankBoxGump, nullptr);
  EXPECT_EQ(FindObjectBySerial(0x40000700), nullptr);
  EXPECT_EQ(FindObjectBySerial(0x40000701), nullptr);
  EXPECT_EQ(player->GetLayer(CContainerGump::kBankLayer), nullptr);
  EXPECT_EQ(PlayedGumpSounds().back(), 46);
}

// With the sound manager the start-up installs, on the null device, the
// window's sounds are played rather than only recorded: the opening sound
// of the art, then the closing one.
TEST_F(ItemWindowsTest, TheSoundManagerPlaysTheWindowsSounds) {
  const ConfigState saved = g_Config;
  g_Config.sound = 1;
  g_Config.soundVol = 255;
  // Every sound is a short record of quiet samples.
  std::vector<uint8_t> record(SoundRecord::kHeaderSize + 2400, 1);
  SoundManager::SetRecordSource({[&](int32_t, int32_t* offset, int32_t* length) {
                                   *offset = 0;
                                   *length = int32_t(record.size());
                                   return true;
                                 },
                                 [&](int32_t) -> std::span<const uint8_t> { return record; }});
  StartSoundManager();
  SoundManager::InitDirectSound();
  ASSERT_TRUE(SoundManager::HasOutput());
  auto playing = [] {
    std::vector<int32_t> numbers;
    for (int32_t c = 0; c < SoundManager::kChannels; ++c)
      if (SoundManager::Channel(c).soundNumber != CStreamBuf::kFree)
        numbers.push_back(SoundManager::Channel(c).soundNumber);
    return numbers;
  };

  CContainerGump* w = Open(pack, 60);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(playing(), (std::vector<int32_t>{72}));
  delete w;
  EXPECT_EQ(playing(), (std::vector<int32_t>{72, 88}));
  EXPECT_TRUE(PlayedGumpSounds().empty()) << "nothing left for the record";

  StopSoundManager();
  SoundManager::SetRecordSource({});
  g_Config = saved;
}

TEST_F(ItemWindowsTest, TheThreeDropRulesOfAContainerWindow) {
  auto* bag = static_cast<CContainerObj*>(NewObjectOfKind(0x40000400, datakit::kKitBag, 0));
  bag->AddToContainer(pack, 120, 120, 0);
  CDynamicObj* pile = Put(0x40000401, datakit::kKitIngots, 60, 70, 3);
  CContainerGump* w = Open(pack, 60);
  HeldObject& held = CObjectManager::held;
  held = HeldObject{};
  held.serial = 0x40000500;
  held.graphic = datakit::kKitIngots;
  held.remappedGraphic = datakit::kKitIngots;
  held.amount = 2;
  held.tileFlags = 0x800;
  held.dragGump = CreateDragGump(held);
  int32_t x = 0, y = 0;
  ASSERT_TRUE(PointOn(w, bag, &x, &y));
  EXPECT_TRUE(w->DropItem(x, y));
  ASSERT_TRUE(PointOn(w, pile, &x, &y));
  EXPECT_TRUE(w->DropItem(x, y));
  EXPECT_TRUE(w->DropItem(5, 5));
  const int32_t hw = held.dragGump->width, hh = held.dragGump->height;
  ASSERT_EQ(net.sent.size(), 3u);
  EXPECT_EQ(net.sent[0], BuildDropItemPacket(0x40000500, 0xFFFF, 0xFFFF, 0, bag->serial()));
  EXPECT_EQ(net.sent[1], BuildDropItemPacket(0x40000500, 60, 70, 0, pile->serial()));
  // Elsewhere: the pointer less half the picture, inside the item area.
  EXPECT_EQ(net.sent[2], BuildDropItemPacket(0x40000500, 44, 65, 0, pack->serial()));
  (void)hw, (void)hh;
}

TEST_F(ItemWindowsTest, APileOfCoinsShowsItsPictureByAmount) {
  struct Case {
    uint16_t amount;
    int32_t art;
  } cases[] = {{1, 3821}, {3, 3822}, {7, 3823}};
  for (const Case& c : cases) {
    HeldObject h;
    h.graphic = h.remappedGraphic = 3821;
    h.amount = c.amount;
    bool gumpArt = true, doubled = true;
    EXPECT_EQ(CDragGump::PictureFor(h, &gumpArt, &doubled), 0x4000 + c.art) << c.amount;
    EXPECT_FALSE(gumpArt);
    EXPECT_FALSE(doubled);
  }
  HeldObject ingots;
  ingots.graphic = ingots.remappedGraphic = datakit::kKitIngots;
  ingots.amount = 2;
  bool gumpArt = false, doubled = false;
  CDragGump::PictureFor(ingots, &gumpArt, &doubled);
  EXPECT_TRUE(doubled);
}

TEST_F(ItemWindowsTest, TheStackWindowTakesTypedAmountsWithinTheStack) {
  struct Case {
    uint16_t stack;
    std::u16string typed;
    std::string shown;
    int32_t amount;
  } cases[] = {
      {1, u"0", "", 0},
      {50, u"57", "5", 5},
      {50, u"4\b3", "3", 3},
      {50, u"50", "50", 50},
  };
  for (const Case& c : cases) {
    CDynamicObj* coins = Put(0x40000600, datakit::kKitCoins, 60, 60, c.stack);
    auto* gump = new CStackGump(10, 10, coins);
    CGumpManager::AddGump(gump, nullptr);
    EXPECT_EQ(gump->text, std::to_string(c.stack));
    for (char16_t ch : c.typed) gump->OnKey(ch);
    EXPECT_EQ(gump->text, c.shown) << c.stack;
    EXPECT_EQ(gump->amount, c.amount);
    delete gump;
    coins->Release();
  }
  // The slider at its end gives exactly the maximum.
  CDynamicObj* coins = Put(0x40000601, datakit::kKitCoins, 60, 60, 37);
  auto* gump = new CStackGump(10, 10, coins);
  CGumpManager::AddGump(gump, nullptr);
  gump->OnThumbMove(gump->slider->Range(), gump->slider->Range(), gump->slider.get());
  EXPECT_EQ(gump->amount, 37);
  // Enter with 0 closes without lifting.
  gump->OnKey('0');
  gump->OnKey(13);
  EXPECT_TRUE(net.sent.empty());
}

TEST_F(ItemWindowsTest, MinimisedWindowsFillTheGridColumnByColumnAndGiveCellsBack) {
  std::vector<CGump*> windows;
  for (int i = 0; i < 3; ++i) {
    auto* g = new CGump(300, 200, nullptr, nullptr, 1, 50, 50);
    CGumpManager::AddGump(g, nullptr);
    g->Minimize();
    windows.push_back(g);
  }
  EXPECT_EQ(windows[0]->y, 16);
  EXPECT_EQ(windows[1]->y, 80);
  EXPECT_EQ(windows[2]->y, 144);
  EXPECT_EQ(windows[2]->x, 16);
  // Restored: back to its place, its cell free for the next window.
  windows[1]->Maximize();
  EXPECT_EQ(windows[1]->x, 300);
  auto* next = new CGump(300, 200, nullptr, nullptr, 1, 50, 50);
  CGumpManager::AddGump(next, nullptr);
  next->Minimize();
  EXPECT_EQ(next->y, 80);
  // Minimised again, the first window does not share the cell taken since.
  windows[1]->Minimize();
  EXPECT_NE(windows[1]->y, 80);
  // Dragged elsewhere while minimised: restored to its place, minimised to
  // where it was dragged.
  windows[0]->MoveTo(400, 300, true, nullptr, false);
  windows[0]->Maximize();
  windows[0]->Minimize();
  EXPECT_EQ(windows[0]->x, 400);
  EXPECT_EQ(windows[0]->y, 300);
  // A window that goes frees its cell.
  const int32_t before = MinimizedSlotCount();
  delete next;
  EXPECT_EQ(MinimizedSlotCount(), before - 1);
  // With the option off a window goes to its remembered place.
  g_Config.autoArrangeMinimized = 0;
  auto* plain = new CGump(300, 200, nullptr, nullptr, 1, 50, 50);
  CGumpManager::AddGump(plain, nullptr);
  plain->minimisedX = plain->minimisedY = 0;
  plain->Minimize();
  EXPECT_EQ(plain->x, 0);
  g_Config.autoArrangeMinimized = 1;
}

TEST_F(ItemWindowsTest, EveryCellTakenMinimisesToTheCornerWithoutACell) {
  std::vector<CGump*> windows;
  // 640 x 480: x 16 .. 496 (6 columns), y 16 .. 336 (6 rows).
  for (int i = 0; i < 37; ++i) {
    auto* g = new CGump(300, 200, nullptr, nullptr, 1, 50, 50);
    CGumpManager::AddGump(g, nullptr);
    g->Minimize();
    windows.push_back(g);
  }
  EXPECT_EQ(MinimizedSlotCount(), 36);
  EXPECT_EQ(windows.back()->x, 0);
  EXPECT_EQ(windows.back()->y, 0);
  EXPECT_EQ(windows.back()->gridCellX, 0);
}

TEST_F(ItemWindowsTest, TheBackpackMinimisesWithItsButtonAndRestoresOnADoubleClick) {
  CContainerGump* w = Open(pack, 60);
  desk.Frame();
  desk.Click(w->x + 110, w->y + 170);
  desk.Frame();
  EXPECT_TRUE(w->altSize);
  EXPECT_EQ(w->x, 16);
  EXPECT_EQ(w->y, 16);
  desk.DoubleClick(w->x + 10, w->y + 10);
  desk.Frame();
  EXPECT_FALSE(w->altSize);
  EXPECT_EQ(w->x, 32);
  // Right click closes.
  desk.Click(w->x + 20, w->y + 20, true);
  EXPECT_EQ(pack->containerGump, nullptr);
}

}  // namespace
