// The mouse manager through the headless desk: the walking octants and the
// near ellipse, the pointer kinds of war and peace, the busy and pre-world
// pointers, the pointer pictures the platform is handed (hotspots from the
// kit's green marks, the war tint, the grey set, the two arts of the normal
// pointer in turn), the popup help asked once after a second of hovering on
// the virtual clock, where right presses go, the serial under a press, the
// second press of a double click on a window the first closed, the context
// menu's lit object, and the land tile under a point.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/EntryLinks.h"
#include "app/Facet.h"
#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "gumps/GumpServices.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/MouseManager.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "app/KOReport.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/LandTile.h"
#include "tools/datakit/ArtWriter.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/WorldServices.h"
#include "support/InGameAnswer.h"

namespace gumptest {
namespace {

class MouseTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    MouseManager::SetSoftwareCursor(true);
    MouseManager::LoadCursors();
    game.Install();
    WorldServicesSlot::Set(&world);
    world.war = true;
  }
  void TearDown() override {
    WorldServicesSlot::Set(nullptr);
    PointerPickServicesSlot::Set(nullptr);
    g_CurrentFacetId = 0;
    g_Config.combatHueColor = 0;
    HarnessTest::TearDown();
  }
  // The pointer's pick answers with the serial `serialAt` names.
  void PickAnswers(uint32_t (*serialAt)(int32_t x, int32_t y)) {
    pick.serialAt = serialAt;
    PointerPickServicesSlot::Set(&pick);
  }
  struct Pick : PointerPickServices {
    uint32_t ObjectSerialAt(int32_t x, int32_t y) override { return serialAt(x, y); }
    uint32_t (*serialAt)(int32_t, int32_t) = nullptr;
  } pick;
  test::InGameAnswer game;
  // The player's war mode, as the world answers it.
  struct World : WorldServices {
    bool PlayerWarMode() override { return war; }
    bool war = false;
  } world;
};

struct PointCase {
  int32_t x, y;
  int32_t direction;
  bool near;
};

TEST_F(MouseTest, TheDirectionAndTheNearEllipseFollowThePointer) {
  // The game area is 640 x 480 at (0, 0): its centre is (320, 240).
  const PointCase cases[] = {
      {520, 240, 2, true},    // 9 * 200^2 = 360000
      {534, 240, 2, false},   // 9 * 214^2 > 409600
      {320, 190, 0, true},  {320, 290, 4, true},  {270, 240, 6, true},
      {420, 100, 1, true},  {420, 380, 3, true},  {220, 380, 5, true},
      {220, 100, 7, true},  {320, 239, 0, true},  {320, 80, 0, true},
      {320, 79, 0, false},    // 16 * 161^2 > 409600
      {320, 479, 4, false},   // 16 * 239^2 > 409600
  };
  for (const PointCase& c : cases) {
    MouseManager::SetPosition(c.x, c.y);
    EXPECT_EQ(MouseManager::GetWalkDirection(false), c.direction) << c.x << "," << c.y;
    EXPECT_EQ(MouseManager::IsPointerNearCentre(), c.near) << c.x << "," << c.y;
    // The war kinds: far arrows 0-7, near arrows 8-15.
    EXPECT_EQ(MouseManager::DisplayedKind(), c.near ? c.direction + 8 : c.direction) << c.x << "," << c.y;
  }
  // Outside the game area there is no direction unless asked for anywhere.
  g_Screen.viewOffsetX = 100;
  MouseManager::SetPosition(50, 240);
  EXPECT_EQ(MouseManager::GetWalkDirection(false), -1);
  EXPECT_EQ(MouseManager::GetWalkDirection(true), 6);
  EXPECT_EQ(MouseManager::DisplayedKind(), MouseManager::kCursorNormal);
  world.war = false;
  MouseManager::SetPosition(51, 240);
  EXPECT_EQ(MouseManager::DisplayedKind(), MouseManager::kCursorNormal + MouseManager::kPeaceOffset);
  g_Screen.viewOffsetX = 0;
  MouseManager::SetPosition(534, 240);
  EXPECT_EQ(MouseManager::DisplayedKind(), 2 + MouseManager::kPeaceOffset);
}

TEST_F(MouseTest, TheBusyPointerHoldsUntilTheCountIsBackToZeroAndTheWorldWaitsWithTheNormalOne) {
  MouseManager::BeginBusy();
  MouseManager::BeginBusy();
  MouseManager::SetCursorType(19);
  EXPECT_EQ(MouseManager::CursorType(), MouseManager::kCursorBusy);
  MouseManager::EndBusy();
  MouseManager::SetCursorType(19);
  EXPECT_EQ(MouseManager::CursorType(), MouseManager::kCursorBusy);
  MouseManager::SetPosition(10, 10);
  EXPECT_EQ(MouseManager::DisplayedKind(), MouseManager::kCursorBusy);
  MouseManager::EndBusy();
  MouseManager::SetCursorType(19);
  EXPECT_EQ(MouseManager::CursorType(), 19);
  // Asking for the busy pointer itself counts once.
  MouseManager::SetCursorType(MouseManager::kCursorBusy);
  EXPECT_EQ(MouseManager::BusyCount(), 1);
  MouseManager::EndBusy();
  // Before the world every request gives the normal pointer.
  game.inGame = false;
  for (const int32_t type : {0, 16, 19, 21}) {
    MouseManager::SetCursorType(type);
    EXPECT_EQ(MouseManager::CursorType(), MouseManager::kCursorNormal);
  }
}

TEST_F(MouseTest, HotspotsComeFromTheGreenMarksAndThePlatformShowsThePointer) {
  for (int32_t k = 0; k < MouseManager::kKindCount; ++k) {
    const MouseManager::CursorKind& kind = MouseManager::Kind(k);
    ASSERT_TRUE(kind.loaded) << k;
    int32_t hx = 0, hy = 0;
    datakit::KitCursorHotspot(kind.lastArt, &hx, &hy);
    EXPECT_EQ(kind.hotX, hx) << k;
    EXPECT_EQ(kind.hotY, hy) << k;
  }
  EXPECT_EQ(MouseManager::Kind(22).hotX, 0);   // an art without green
  MouseManager::SetCursorType(MouseManager::kCursorNormal);
  MouseManager::SetPosition(100, 120);
  const MouseManager::CursorKind& normal = MouseManager::Kind(MouseManager::kCursorNormal);
  int32_t x = 0, y = 0;
  MouseManager::GetHotspotPosition(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 120);
  const plat::CursorImage& shown = plat::ColourCursor();
  const datakit::KitPicture art = datakit::KitCursorPicture(normal.firstArt);
  EXPECT_EQ(shown.width, art.width & ~1);
  EXPECT_EQ(shown.height, art.height);
  EXPECT_EQ(shown.hotX, normal.hotX);
  EXPECT_EQ(shown.hotY, normal.hotY);
  EXPECT_EQ(shown.pixels[size_t(3 * shown.width + 2)], art.at(2, 3));
  // The same kind again hands nothing new to the platform.
  const uint32_t changes = shown.changes;
  MouseManager::SetPosition(101, 120);
  EXPECT_EQ(plat::ColourCursor().changes, changes);
}

TEST_F(MouseTest, WarPointersTakeTheCombatTintAndPeaceOnOtherFacetsIsGrey) {
  const uint16_t tint = uint16_t(31 << 10 | 16 << 5 | 8);
  g_Config.combatHueColor = tint;
  MouseManager::LoadCursors();
  int32_t w = 0, h = 0;
  const int32_t warArt = MouseManager::Kind(2).firstArt, peaceArt = MouseManager::Kind(25).firstArt;
  const datakit::KitPicture war2 = datakit::KitCursorPicture(warArt);
  const std::vector<uint16_t>& tinted = MouseManager::CursorBitmap(warArt, false, &w, &h);
  const uint16_t source = war2.at(0, 5);
  const uint32_t r = (source >> 10) & 31;
  EXPECT_EQ(tinted[size_t(5 * w)], uint16_t((r * 31 / 32) << 10 | (r * 16 / 32) << 5 | (r * 8 / 32)));
  const datakit::KitPicture peace = datakit::KitCursorPicture(peaceArt);
  EXPECT_EQ(MouseManager::CursorBitmap(peaceArt, false, &w, &h)[size_t(5 * w)], peace.at(0, 5));

  // Peace on facet 1: the grey set goes to the platform.
  world.war = false;
  g_CurrentFacetId = 1;
  MouseManager::SetPosition(534, 240);
  ASSERT_EQ(MouseManager::DisplayedKind(), 25);
  const uint16_t p = peace.at(0, 5);
  ASSERT_NE(GraphicManager::GreyTable[p], p);
  EXPECT_EQ(plat::ColourCursor().pixels[size_t(5 * plat::ColourCursor().width)], GraphicManager::GreyTable[p]);
  // Back on facet 0 the same kind shows its normal picture again.
  g_CurrentFacetId = 0;
  MouseManager::SetPosition(535, 240);
  EXPECT_EQ(plat::ColourCursor().pixels[size_t(5 * plat::ColourCursor().width)], p);
}

TEST_F(MouseTest, HelpIsAskedOnceAfterASecondOfHoveringUnlessTheObjectHasGone) {
  CapturingNet net;
  NetServicesSlot::Set(&net);
  g_Config.popupHelpEnabled = 1;
  g_Config.popupHelpPreDelay = 1000;
  g_Config.popupHelpPersistant = 1;
  auto* mobile = new CMobile(0x00000005, 400, 0);
  PickAnswers([](int32_t x, int32_t) -> uint32_t { return x < 300 ? 0x00000005u : 0u; });
  desk.MoveTo(200, 200);
  for (int32_t step = 0; step < 9; ++step) {
    desk.Advance(100);
    desk.Frame();
  }
  EXPECT_TRUE(net.sent.empty());
  for (int32_t step = 0; step < 30; ++step) {
    desk.Advance(100);
    desk.Frame();
  }
  ASSERT_EQ(net.sent.size(), 1u);
  // Serial, a zero byte, then the language code's first three bytes.
  const ClientPacket& b6 = net.sent[0];
  ASSERT_EQ(b6.size(), 9u);
  EXPECT_EQ(b6[0], MouseManager::kHelpRequestId);
  EXPECT_EQ((ClientPacket{b6.begin() + 1, b6.begin() + 6}), (ClientPacket{0x00, 0x00, 0x00, 0x05, 0x00}));
  // A moving pointer asks nothing.
  PickAnswers([](int32_t, int32_t) -> uint32_t { return 0x00000006u; });
  for (int32_t step = 0; step < 30; ++step) {
    desk.Advance(100);
    desk.MoveTo(100 + step, 200);
  }
  EXPECT_EQ(net.sent.size(), 1u);
  // An object that leaves the world while the pointer rests where it was
  // is not asked about.
  auto* other = new CMobile(0x00000006, 400, 0);
  PickAnswers([](int32_t, int32_t) -> uint32_t { return 0x00000006u; });
  desk.MoveTo(150, 150);
  for (int32_t step = 0; step < 30 && MouseManager::HoverState() < 2; ++step) {
    desk.Advance(100);
    desk.Frame();
  }
  ASSERT_EQ(MouseManager::HoverState(), 2);
  delete other;
  desk.Frame();
  EXPECT_EQ(net.sent.size(), 1u);
  EXPECT_STREQ(KOReport::lastText(), "MouseManager::UpdateHelpHovering: pointer 'hover_object' is not valid,setting to 0.\n");
  NetServicesSlot::Set(nullptr);
  delete mobile;
}

TEST_F(MouseTest, TheNormalPointerShowsItsTwoArtsInTurn) {
  // The war form (kind 17) and the peace form (kind 40) have two arts each;
  // every other kind has one.
  for (const bool atWar : {true, false}) {
    world.war = atWar;
    MouseManager::SetCursorType(MouseManager::kCursorNormal);
    MouseManager::SetPosition(300 + (atWar ? 0 : 1), 100);
    const int32_t kind = MouseManager::kCursorNormal + (atWar ? 0 : MouseManager::kPeaceOffset);
    ASSERT_EQ(MouseManager::DisplayedKind(), kind);
    const int32_t first = MouseManager::Kind(kind).firstArt;
    ASSERT_EQ(MouseManager::Kind(kind).lastArt, first + 1);
    // The kit's arts differ in their height and their colour.
    auto shown = [] {
      const plat::CursorImage& c = plat::ColourCursor();
      return std::pair<int32_t, uint16_t>{c.height, c.pixels[size_t(5 * c.width + 1)]};
    };
    auto art = [](int32_t id) {
      const datakit::KitPicture p = datakit::KitCursorPicture(id);
      return std::pair<int32_t, uint16_t>{p.height, p.at(1, 5)};
    };
    const auto art0 = art(first), art1 = art(first + 1);
    ASSERT_NE(art0, art1);
    EXPECT_EQ(shown(), art0);
    desk.Advance(499);
    desk.Frame();
    EXPECT_EQ(MouseManager::CursorFrame(), 0);
    desk.Advance(1);
    desk.Frame();
    EXPECT_EQ(MouseManager::CursorFrame(), 1);
    EXPECT_EQ(shown(), art1);
    // The hotspot is the kind's, whichever art shows.
    int32_t x = 0, y = 0;
    MouseManager::GetHotspotPosition(&x, &y);
    EXPECT_EQ(x, 300 + (atWar ? 0 : 1));
    desk.Advance(500);
    desk.Frame();
    EXPECT_EQ(MouseManager::CursorFrame(), 0);
    EXPECT_EQ(shown(), art0);
    desk.Advance(500);
    desk.Frame();
    ASSERT_EQ(MouseManager::CursorFrame(), 1);
    // Another kind starts at its first art and stays there.
    MouseManager::SetCursorType(19);
    MouseManager::SetPosition(310, 100);
    EXPECT_EQ(MouseManager::CursorFrame(), 0);
    const uint32_t changes = plat::ColourCursor().changes;
    for (int32_t step = 0; step < 4; ++step) {
      desk.Advance(500);
      desk.Frame();
    }
    EXPECT_EQ(MouseManager::CursorFrame(), 0);
    EXPECT_EQ(plat::ColourCursor().changes, changes);
  }
}

// A property tooltip hanging over something, which counts as a window.
class PropertyTooltip : public FakeBark {
 public:
  using FakeBark::FakeBark;
  bool IsItemPropTooltip() override { return true; }
};

TEST_F(MouseTest, RightPressesGoToWindowsAndNeverToOverheadSpeech) {
  auto* win = Add<PlainGump>(nullptr, "win", 100, 100, 60, 60, 1, &log);
  auto* mobile = new CMobile(0x2A, 400, 0);
  auto* speech = Add<FakeBark>(nullptr, win, 110, 110);
  speech->object = mobile;
  speech->events = &log;
  // Speech over a mobile takes a left press, but a right press goes to the
  // window behind it.
  desk.Press(115, 115);
  EXPECT_EQ(MouseManager::GetCapture(), speech);
  desk.Release(115, 115);
  MouseManager::SetCapture(nullptr);
  desk.Click(115, 115, true);
  EXPECT_EQ(log, (std::vector<std::string>{"bark:down 5,5", "bark:up 5,5", "win:rdown 15,15", "win:rup 15,15"}));
  log.clear();
  // The property tooltip is a window.
  auto* tip = Add<PropertyTooltip>(nullptr, win, 130, 130);
  tip->events = &log;
  desk.Click(135, 135, true);
  EXPECT_EQ(log, (std::vector<std::string>{"bark:rdown 5,5", "bark:rup 5,5"}));
  log.clear();
  // Nothing under the pointer: no capture, nobody told.
  desk.Press(400, 400, true);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  desk.Release(400, 400, true);
  // With a modal window only it takes right presses.
  auto* modal = Add<PlainGump>(nullptr, "modal", 300, 300, 40, 40, 1, &log);
  CGumpManager::modal = modal;
  desk.Click(115, 115, true);
  desk.Click(305, 306, true);
  EXPECT_EQ(log, (std::vector<std::string>{"modal:rdown 5,6", "modal:rup 5,6"}));
  CGumpManager::modal = nullptr;
  delete modal;
  delete tip;
  delete speech;
  delete win;
  delete mobile;
}

// A container window that names the item drawn at a point.
class ItemWindow : public PlainGump {
 public:
  ItemWindow(int32_t x0, int32_t y0, CDynamicObj* shown) : PlainGump("box", x0, y0, 50, 50, 1), item(shown) {}
  bool IsContainer() override { return true; }
  CDynamicObj* GetItemAt(int32_t px, int32_t py) override {
    asked.push_back(std::to_string(px) + "," + std::to_string(py));
    return px < 20 ? item : nullptr;
  }
  void OnLButtonDown(int32_t, int32_t) override {
    if (closeOnPress) delete this;
  }
  CDynamicObj* item;
  bool closeOnPress = false;
  std::vector<std::string> asked;
};

TEST_F(MouseTest, APressNamesTheItemUnderItInAContainerOrTheWorld) {
  auto* item = new CMobile(0x40000010, 400, 0);
  auto* box = Add<ItemWindow>(nullptr, 200, 200, item);
  Add<PlainGump>(nullptr, "win", 0, 0, 50, 50, 1);
  PickAnswers([](int32_t, int32_t) -> uint32_t { return 0x40000077u; });
  struct PressCase {
    int32_t x, y;
    uint32_t serial;
  };
  const PressCase cases[] = {
      {210, 205, 0x40000010u},   // on the container's item
      {240, 205, 0},             // on the container, no item there
      {10, 10, 0},               // on a window that is no container
      {400, 400, 0x40000077u},   // on the world
  };
  for (const PressCase& c : cases) {
    desk.Press(c.x, c.y);
    EXPECT_EQ(MouseManager::GetPressedSerial(), c.serial) << c.x << "," << c.y;
    int32_t lx = 0, ly = 0;
    MouseManager::GetLastClickPosition(&lx, &ly);
    EXPECT_EQ(lx, c.x);
    EXPECT_EQ(ly, c.y);
    desk.Release(c.x, c.y);
    MouseManager::SetCapture(nullptr);
  }
  EXPECT_EQ(box->asked, (std::vector<std::string>{"10,5", "40,5"}));
  // A container that closes on the press is not asked.
  box->closeOnPress = true;
  desk.Press(210, 205);
  EXPECT_EQ(MouseManager::GetPressedSerial(), 0u);
  desk.Release(210, 205);
  delete item;
}

// A window that keeps, in order, what a drag on it was told.
class DragLog : public PlainGump {
 public:
  explicit DragLog(std::vector<std::string>* log) : PlainGump("drag", 100, 100, 200, 200, 1, log) {}
  void OnMouseMove(int32_t px, int32_t py) override { Note(":move " + std::to_string(px) + "," + std::to_string(py)); }
};

// A drag ends where the button is let go: a release that comes before any
// frame has handed the window holding the capture the pointer's last move
// hands it that move first. A click, pressed and let go at one point, and a
// release at the point the last frame showed are no move.
TEST_F(MouseTest, ADragEndsWhereTheButtonIsLetGo) {
  std::vector<std::string> log;
  auto* window = Add<DragLog>(nullptr, &log);
  desk.MoveTo(110, 110);
  desk.Press(110, 110);
  desk.MoveTo(130, 120);
  MouseManager::SetPosition(150, 140);  // moved, and let go before a frame
  desk.Release(150, 140);
  EXPECT_EQ(log, (std::vector<std::string>{"drag:down 10,10", "drag:move 30,20", "drag:move 50,40", "drag:up 50,40"}));
  MouseManager::SetCapture(nullptr);
  log.clear();
  desk.Click(150, 140);
  MouseManager::SetCapture(nullptr);
  desk.Press(150, 140);
  desk.MoveTo(160, 150);
  desk.Release(160, 150);
  EXPECT_EQ(log, (std::vector<std::string>{"drag:down 50,40", "drag:up 50,40", "drag:down 50,40", "drag:move 60,50",
                                           "drag:up 60,50"}));
  MouseManager::SetCapture(nullptr);
  window->events = nullptr;
  delete window;
}

// The second press of a double click belongs to the window the first went
// to: when the first click closed it, that press and its release reach
// nothing beneath. While the window stands, the press is its own; and a
// dropped press whose release never came costs the next click nothing.
TEST_F(MouseTest, TheSecondPressOfADoubleClickOnAClosedWindowReachesNothingBeneathIt) {
  auto* under = Add<PlainGump>(nullptr, "under", 100, 100, 200, 200, 1, &log);
  auto* over = Add<PlainGump>(nullptr, "over", 150, 150, 50, 50, 2, &log);
  desk.DoubleClick(160, 160);
  EXPECT_EQ(log, (std::vector<std::string>{"over:down 10,10", "over:up 10,10", "over:down 10,10", "over:up 10,10"}));
  MouseManager::SetCapture(nullptr);
  log.clear();

  desk.Click(160, 160);
  over->events = nullptr;
  delete over;   // the first click closed it
  MouseManager::SetCapture(nullptr);
  log.clear();
  desk.SecondPress(160, 160);
  desk.Release(160, 160);
  EXPECT_EQ(log, (std::vector<std::string>{}));

  auto* again = Add<PlainGump>(nullptr, "again", 150, 150, 50, 50, 2, &log);
  desk.Click(160, 160);
  again->events = nullptr;
  delete again;
  MouseManager::SetCapture(nullptr);
  desk.SecondPress(160, 160);   // its release lost with the focus
  desk.Click(120, 120);
  EXPECT_EQ(log, (std::vector<std::string>{"again:down 10,10", "again:up 10,10", "under:down 20,20", "under:up 20,20"}));
  MouseManager::SetCapture(nullptr);
  under->events = nullptr;
  delete under;
}

struct RecordingSink : DirtyRectSink {
  void DirtyRect(const ScreenRect& r) override { rects.push_back(r); }
  void RequestFullRedraw() override {}
  std::vector<ScreenRect> rects;
};

TEST_F(MouseTest, LeavingTheContextMenuRedrawsItsObjectAndForgetsBoth) {
  auto* player = new CPlayerMobile(1, 400, 0);
  auto* lit = new CMobile(0x2B, 400, 0);
  lit->inDrawList = 1;
  lit->left = 30;
  lit->top = 40;
  lit->right = 70;
  lit->bottom = 90;
  auto* menu = Add<PlainGump>(nullptr, "menu", 100, 100, 50, 50, 1);
  player->contextMenu = menu;
  player->highlightedTarget = lit->serial();
  RecordingSink sink;
  DirtyRectSink* before = GetDirtyRectSink();
  SetDirtyRectSink(&sink);
  desk.MoveTo(120, 120);
  MouseManager::Update();
  EXPECT_EQ(player->contextMenu, menu);
  EXPECT_EQ(player->highlightedTarget, lit->serial());
  EXPECT_TRUE(sink.rects.empty());
  desk.MoveTo(300, 300);
  MouseManager::Update();
  SetDirtyRectSink(before);
  EXPECT_EQ(player->contextMenu, nullptr);
  EXPECT_EQ(player->highlightedTarget, 0u);
  ASSERT_EQ(sink.rects.size(), 1u);
  const ScreenRect expected{30 - DrawView::offsetX, 40 - DrawView::offsetY, 70 - DrawView::offsetX,
                            90 - DrawView::offsetY};
  EXPECT_EQ(sink.rects[0].left, expected.left);
  EXPECT_EQ(sink.rects[0].bottom, expected.bottom);
  lit->inDrawList = 0;
  delete lit;
  delete player;
}

TEST_F(MouseTest, TheLandTileUnderAPointIsTheNearestWhoseRectangleHoldsIt) {
  const int32_t column = DrawView::viewColumn, offsetX = DrawView::offsetX, offsetY = DrawView::offsetY;
  DrawMapThingie::Clear();
  DrawView::viewColumn = 64;
  DrawView::offsetX = DrawView::offsetY = 0;
  CLandTile* a = NewLandTile(3, 20, 20, 0);
  a->AddToDrawList();
  CLandTile* b = NewLandTile(3, 21, 20, 0);
  b->AddToDrawList();
  ASSERT_TRUE(a->inDrawList && b->inDrawList);
  auto centre = [](const CDrawItem* t, int32_t* x, int32_t* y) {
    *x = (t->left + t->right) / 2;
    *y = (t->top + t->bottom) / 2;
  };
  int32_t x = 0, y = 0, tx = 0, ty = 0;
  centre(a, &x, &y);
  MouseManager::GetTileAt(x, y, &tx, &ty);
  EXPECT_EQ(tx, 20);
  EXPECT_EQ(ty, 20);
  centre(b, &x, &y);
  MouseManager::GetTileAt(x, y, &tx, &ty);
  EXPECT_EQ(tx, 21);
  EXPECT_EQ(ty, 20);
  MouseManager::GetTileAt(a->left - 100, a->top - 100, &tx, &ty);
  EXPECT_EQ(tx, -1);
  EXPECT_EQ(ty, -1);
  // The world's redraw asks through the windows, in window coordinates.
  g_Screen.viewOffsetX = 8;
  int32_t mapX = 0, mapY = 0;
  EXPECT_TRUE(MouseServicesSlot::Get().ObjectOffsetAt(x + 8, y, &mapX, &mapY));
  EXPECT_EQ(mapX, 21);
  EXPECT_FALSE(MouseServicesSlot::Get().ObjectOffsetAt(a->left - 100, a->top - 100, &mapX, &mapY));
  g_Screen.viewOffsetX = 0;
  DrawMapThingie::PruneAll();
  DrawMapThingie::Clear();
  DrawView::viewColumn = column;
  DrawView::offsetX = offsetX;
  DrawView::offsetY = offsetY;
}

}  // namespace
}  // namespace gumptest
