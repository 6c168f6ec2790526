// The manager: modal routing, walks that survive windows deleted on the way,
// focus commits, the close sets, the single click, the drawing in pieces over
// the ring and the tooltip timer.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "gumps/GumpServices.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "gumps/TooltipGump.h"
#include "net/NetServices.h"
#include "render/DrawManager.h"
#include "world/ObjectManager.h"
#include "world/Mobile.h"
#include "support/InGameAnswer.h"

namespace gumptest {
namespace {

using ManagerTest = HarnessTest;

TEST_F(ManagerTest, AModalBoxTakesEveryPointItCoversAndNothingElseIsHit) {
  auto* win = Add<PlainGump>(nullptr, "win", 0, 0, 640, 480, 1, &log);
  CWaitingGump* box = CGumpManager::OpenMessageBox("Connecting...", nullptr, false, false, false);
  EXPECT_EQ(CGumpManager::modal, box);
  EXPECT_EQ(CGumpManager::GetGumpAt(5, 5, nullptr, false), nullptr);
  const ScreenRect r = box->ScreenRectangle();
  EXPECT_EQ(CGumpManager::GetGumpAt(r.left + 20, r.top + 20, nullptr, false), box);
  desk.Click(5, 5);
  EXPECT_TRUE(log.empty());
  delete box;
  EXPECT_EQ(CGumpManager::modal, nullptr);
  EXPECT_EQ(CGumpManager::GetGumpAt(5, 5, nullptr, false), win);
  // A large modal box covers the whole screen for the mouse.
  CWaitingGump* large = CGumpManager::OpenMessageBox("Lost", nullptr, true, false, false);
  EXPECT_EQ(CGumpManager::GetGumpAt(1, 1, nullptr, false), large);
  EXPECT_EQ(CGumpManager::GetGumpAt(639, 479, nullptr, false), large);
}

TEST_F(ManagerTest, TheUpdateWalkSurvivesAWindowDeletingItselfOrItsNeighbour) {
  auto* c = Add<PlainGump>(nullptr, "c", 0, 0, 10, 10, 1, &log);
  auto* b = Add<PlainGump>(nullptr, "b", 0, 0, 10, 10, 1, &log);
  auto* a = Add<PlainGump>(nullptr, "a", 0, 0, 10, 10, 1, &log);
  // a deletes its neighbour b, c deletes itself; both mid-walk.
  a->onUpdate = [b](PlainGump*) { delete b; };
  c->onUpdate = [](PlainGump* self) { delete self; };
  CGumpManager::Update();
  EXPECT_EQ(log, (std::vector<std::string>{"a:update", "b~", "c:update", "c~"}));
  EXPECT_EQ(CGumpManager::head, a);
  EXPECT_EQ(CGumpManager::tail, a);
  EXPECT_EQ(CGumpManager::updateCursor, nullptr);
}

// Adding a listed window again moves it to the front of the list it is
// given, at the top level and among a parent's children; it is never listed
// twice (which would close the list into a ring).
TEST_F(ManagerTest, AWindowAddedAgainMovesToTheFrontInsteadOfBeingListedTwice) {
  auto* b = Add<PlainGump>(nullptr, "b", 0, 0, 10, 10, 1, &log);
  auto* a = Add<PlainGump>(nullptr, "a", 0, 0, 10, 10, 1, &log);
  const auto order = [](CGump* first) {
    std::vector<CGump*> seen;
    for (CGump* g = first; g && seen.size() < 8; g = g->next) seen.push_back(g);
    return seen;
  };
  for (CGump* again : {a, b, b}) {
    CGumpManager::AddGump(again, nullptr);
    EXPECT_EQ(order(CGumpManager::head), (std::vector<CGump*>{again, again == a ? b : a}));
    EXPECT_EQ(CGumpManager::tail, again == a ? b : a);
  }
  auto* child = Add<PlainGump>(a, "child", 0, 0, 5, 5, 1, &log);
  auto* other = Add<PlainGump>(a, "other", 0, 0, 5, 5, 1, &log);
  CGumpManager::AddGump(child, a);
  EXPECT_EQ(order(a->firstChild), (std::vector<CGump*>{child, other}));
  EXPECT_EQ(a->lastChild, other);
}

TEST_F(ManagerTest, CloseWalksSurviveADestructorThatDeletesTheNextWindow) {
  auto* keep = Add<PlainGump>(nullptr, "keep", 0, 0, 10, 10, 1, &log);
  keep->closable = false;
  auto* b = Add<PlainGump>(nullptr, "b", 0, 0, 10, 10, 1, &log);
  auto* a = Add<PlainGump>(nullptr, "a", 0, 0, 10, 10, 1, &log);
  a->onDelete = [b](PlainGump*) { delete b; };
  CGumpManager::CloseAllGumps();
  EXPECT_EQ(log, (std::vector<std::string>{"a~", "b~"}));
  EXPECT_EQ(CGumpManager::head, keep);
  EXPECT_EQ(CGumpManager::tail, keep);
}

// The window after the one being closed goes while the close is under way:
// deleted by a child of the closed window, or by a close walk nested in the
// closed window's deletion. The outer walk carries on past it.
TEST_F(ManagerTest, CloseWalksGoOnWhenANestedDeletionRemovesTheirSavedNextWindow) {
  enum class Remover { Child, NestedWalk };
  for (Remover remover : {Remover::Child, Remover::NestedWalk}) {
    log.clear();
    auto* keep = Add<PlainGump>(nullptr, "keep", 0, 0, 10, 10, 1, &log);
    keep->closable = false;
    Add<PlainGump>(nullptr, "c", 0, 0, 10, 10, 1, &log);
    auto* b = Add<KindGump>(nullptr, std::vector<std::string>{"b", "IsContainer"}, 0, 0, 10, 10, 1, &log);
    auto* a = Add<PlainGump>(nullptr, "a", 0, 0, 10, 10, 1, &log);
    if (remover == Remover::Child) {
      auto* child = Add<PlainGump>(a, "child", 0, 0, 5, 5, 1, &log);
      child->onDelete = [b](PlainGump*) { delete b; };
    } else {
      a->onDelete = [](PlainGump*) { CGumpManager::CloseObjectGumps(); };
    }
    CGumpManager::CloseAllGumps();
    EXPECT_EQ(CGumpManager::head, keep) << int(remover);
    EXPECT_EQ(CGumpManager::tail, keep) << int(remover);
    EXPECT_NE(std::find(log.begin(), log.end(), "c~"), log.end()) << int(remover);
    EXPECT_EQ(CGumpManager::closeCursor, nullptr) << int(remover);
    delete keep;
  }
}

struct CloseCase {
  const char* kind;
  bool all, logout, object, world;
};

TEST_F(ManagerTest, EachCloseSetClosesItsKindsOfWindow) {
  const CloseCase cases[] = {
      {"IsContainer", true, true, true, true},   {"IsPaperdoll", true, false, true, true},
      {"IsTextGump", true, false, false, true},  {"IsRadar", true, false, false, true},
      {"IsStatus", true, true, true, true},      {"IsMapGump", true, true, false, false},
      {"IsPointer", true, true, false, false},   {"IsGenericGump", true, true, true, true},
      {"IsSkillGump", true, false, true, true},  {"IsNewItemProp", true, false, false, true},
  };
  using Close = void (*)();
  const Close closes[] = {CGumpManager::CloseAllGumps, CGumpManager::CloseGumpsForLogout,
                          CGumpManager::CloseObjectGumps, CGumpManager::CloseWorldGumps};
  for (int which = 0; which < 4; ++which) {
    for (const CloseCase& c : cases) Add<KindGump>(nullptr, std::vector<std::string>{c.kind});
    auto* partyChat = Add<KindGump>(nullptr, std::vector<std::string>{"party chat"});
    CGumpManager::partyChatGump = partyChat;
    auto* fixed = Add<KindGump>(nullptr, std::vector<std::string>{"fixed", "IsContainer"});
    fixed->closable = false;
    closes[which]();
    std::vector<std::string> left;
    for (CGump* g = CGumpManager::head; g; g = g->next) left.push_back(static_cast<KindGump*>(g)->kinds[0]);
    for (const CloseCase& c : cases) {
      const bool closed = which == 0 ? c.all : which == 1 ? c.logout : which == 2 ? c.object : c.world;
      EXPECT_EQ(std::find(left.begin(), left.end(), c.kind) == left.end(), closed) << c.kind << " close " << which;
    }
    // A window that cannot be closed stays, except when the world closes.
    EXPECT_EQ(std::find(left.begin(), left.end(), "fixed") != left.end(), which != 3);
    EXPECT_EQ(std::find(left.begin(), left.end(), "party chat") != left.end(), which == 1 || which == 2);
    while (CGumpManager::head) delete CGumpManager::head;
    EXPECT_EQ(CGumpManager::partyChatGump, nullptr);
  }
}

TEST_F(ManagerTest, ReleasingTheFocusCommitsTheFieldUnlessItsWindowIsBeingDeleted) {
  auto* win = Add<PlainGump>(nullptr, "win", 0, 0, 50, 50, 1, &log);
  auto* field = Add<KindGump>(win, std::vector<std::string>{"IsInputControl"}, 0, 0, 10, 10, 1, &log);
  field->gumpArtId = 2444;
  CGumpManager::SetFocus(field);
  EXPECT_TRUE(WindowList().HasFocusedGump());
  desk.Type(u"a");
  CGumpManager::ReleaseFocus();
  EXPECT_EQ(field->gumpArtId, 2443);
  EXPECT_EQ(log, (std::vector<std::string>{"IsInputControl:key 97", "IsInputControl:commit"}));
  log.clear();
  CGumpManager::SetFocus(field);
  delete win;
  EXPECT_EQ(CGumpManager::focus, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"win~", "IsInputControl~"}));
}

TEST_F(ManagerTest, ASingleClickAsksTheServerForTheName) {
  CapturingNet net;
  NetServicesSlot::Set(&net);
  auto* mobile = new CMobile(0x01020304, 400, 0);
  SetCharacterListFlags(0);
  SingleClickObject(mobile);
  SingleClickObject(nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], (ClientPacket{0x09, 0x01, 0x02, 0x03, 0x04}));
  // With the expansion's property lists a mobile answers with its list.
  SetCharacterListFlags(kCharListExpansionFeatures);
  SingleClickObject(mobile);
  EXPECT_EQ(net.sent.size(), 1u);
  SetCharacterListFlags(0);
  NetServicesSlot::Set(nullptr);
  delete mobile;
}

// The window list's own start answers what the object manager asks when an
// object is used: the window that shows it is found and comes to the front.
// Its shut-down takes the answers back.
TEST_F(ManagerTest, ItsStartFindsTheWindowOfAnObjectAndBringsItToTheFront) {
  ASSERT_TRUE(ObjectGumpServicesSlot::Installed());
  auto* mobile = new CMobile(0x01020305, 400, 0);
  auto* shows = Add<PlainGump>(nullptr, "shows", 0, 0, 10, 10, 1, &log);
  shows->object = mobile;
  Add<PlainGump>(nullptr, "over", 0, 0, 10, 10, 1, &log);
  ASSERT_NE(CGumpManager::head, shows);
  EXPECT_EQ(ObjectGumps().FindGumpForObject(mobile), shows);
  ObjectGumps().BringToFront(shows);
  EXPECT_EQ(CGumpManager::head, shows);
  shows->object = nullptr;
  delete mobile;
  desk.End();
  EXPECT_FALSE(ObjectGumpServicesSlot::Installed());
  desk.Begin();
}

TEST_F(ManagerTest, TheRedrawAsksTheWindowsWhetherThePointerIsOverTheWorldView) {
  Add<KindGump>(nullptr, std::vector<std::string>{"IsMapGump"}, 0, 0, 640, 480);
  auto* win = Add<PlainGump>(nullptr, "win", 100, 100, 50, 50, 1);
  MouseServices& redraw = MouseServicesSlot::Get();
  MouseManager::SetPosition(10, 10);
  EXPECT_TRUE(redraw.PointerOverWorldView());
  MouseManager::SetPosition(120, 120);
  EXPECT_FALSE(redraw.PointerOverWorldView());
  int32_t x = 0, y = 0;
  redraw.HotspotPosition(&x, &y);
  EXPECT_EQ(x, 120);
  delete win;
}

// The ring turned so that its wrap point lies at (col, row) of the screen.
void WrapAt(int32_t col, int32_t row) {
  const int32_t w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  g_Screen.ringStart = w * h - (row * w + col);
}

std::vector<std::string> Pieces(const PlainGump* g) {
  std::vector<std::string> out;
  for (const ScreenRect& r : g->pieces)
    out.push_back(std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                  std::to_string(r.bottom));
  return out;
}

TEST_F(ManagerTest, ARectangleAcrossTheWrapIsDrawnInPiecesAndShownOnce) {
  auto* g = Add<PlainGump>(nullptr, "g", 0, 0, 640, 480, 7);
  struct Case {
    int32_t col, row;
    ScreenRect dirty;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      // The wrap column inside the rectangle: four pieces.
      {300, 200, {100, 100, 500, 300}, {"100,100,300,201", "300,100,500,200", "300,200,500,300", "100,201,300,300"}},
      // Left of it: the wrap row's band belongs to the lower piece.
      {50, 200, {100, 100, 500, 300}, {"100,100,500,200", "100,200,500,300"}},
      // Right of it: the wrap row belongs to the upper piece.
      {600, 200, {100, 100, 500, 300}, {"100,100,500,201", "100,201,500,300"}},
      // Not crossing: drawn whole.
      {600, 400, {100, 100, 500, 300}, {"100,100,500,300"}},
  };
  for (const Case& c : cases) {
    WrapAt(c.col, c.row);
    g->pieces.clear();
    const uint32_t before = desk.Presents();
    CGumpManager::DrawAllGumps(c.dirty, true);
    EXPECT_EQ(Pieces(g), c.pieces) << c.col << "," << c.row;
    EXPECT_EQ(desk.Presents(), before + 1);
    // The whole rectangle was drawn, and the buffer holds the world again.
    EXPECT_EQ(desk.Probe(c.dirty.left, c.dirty.top), 7);
    EXPECT_EQ(desk.Probe(c.dirty.right - 1, c.dirty.bottom - 1), 7);
    EXPECT_EQ(desk.Probe(c.dirty.right, c.dirty.bottom), 0);
    EXPECT_EQ(CGumpManager::SaveRecordCount(), 0);
    for (uint16_t p : GumpHarness::BackBufferPicture()) ASSERT_EQ(p, 0);
  }
  // Without present, nothing is shown and the records wait.
  const uint32_t before = desk.Presents();
  CGumpManager::DrawAllGumps(ScreenRect{0, 0, 10, 10}, false);
  EXPECT_EQ(desk.Presents(), before);
  EXPECT_EQ(CGumpManager::SaveRecordCount(), 1);
  CGumpManager::DrawAllGumps(ScreenRect{0, 0, 0, 0}, true);
  EXPECT_EQ(desk.Presents(), before + 1);
  EXPECT_EQ(CGumpManager::SaveRecordCount(), 0);
}

TEST_F(ManagerTest, WindowsOverOneAnotherSaveTheWorldUnderThemOnceAndPutItAllBack) {
  struct Case {
    const char* what;
    ScreenRect under, over;  // the pass saves under the lower window first
    int32_t saves;
  };
  const Case cases[] = {
      {"two full-screen windows", {0, 0, 640, 480}, {0, 0, 640, 480}, 1},
      {"a small window over a large one", {0, 0, 640, 480}, {100, 100, 200, 150}, 1},
      {"two apart", {0, 0, 10, 10}, {20, 20, 30, 30}, 2},
      {"one partly over the other", {0, 0, 100, 100}, {50, 50, 150, 150}, 2},
  };
  const int32_t w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  std::vector<uint16_t> world(size_t(w) * size_t(h));
  for (size_t i = 0; i < world.size(); ++i) world[i] = uint16_t(i % 977 + 1);
  for (const Case& c : cases) {
    GumpHarness::LoadBackBuffer(world, 0);
    auto* under = Add<PlainGump>(nullptr, "under", c.under.left, c.under.top, c.under.right - c.under.left,
                                 c.under.bottom - c.under.top, 5);
    auto* over = Add<PlainGump>(nullptr, "over", c.over.left, c.over.top, c.over.right - c.over.left,
                                c.over.bottom - c.over.top, 6);
    CGumpManager::DrawAllGumps(ScreenRect{0, 0, w, h}, false);
    EXPECT_EQ(CGumpManager::SaveRecordCount(), c.saves) << c.what;
    CGumpManager::DrawAllGumps(ScreenRect{0, 0, 0, 0}, true);
    EXPECT_EQ(desk.Probe(c.over.left, c.over.top), 6) << c.what;
    EXPECT_EQ(desk.Probe(c.under.left, c.under.top), c.over.left == c.under.left ? 6 : 5) << c.what;
    EXPECT_EQ(GumpHarness::BackBufferPicture(), world) << c.what;
    delete over;
    delete under;
  }
}

// A pixel saved once in a pre-draw pass is not copied again for the windows
// after it: a crowd of small windows many deep, at places that share no
// column or row boundary, put back every pixel of the world under them,
// whole or in pieces across the buffer's wrap.
TEST_F(ManagerTest, ACrowdManyDeepPutsBackEveryPixelItCovered) {
  struct Case {
    const char* what;
    int32_t wrapCol, wrapRow;  // -1: no wrap
    int32_t count, width, height;
  };
  const Case cases[] = {
      {"a crowd of texts", -1, -1, 60, 37, 13},
      {"one pixel wide", -1, -1, 40, 1, 9},
      {"wider than a row of cells", -1, -1, 12, 200, 21},
      {"across the wrap", 301, 203, 60, 37, 13},
  };
  const int32_t w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  std::vector<uint16_t> world(size_t(w) * size_t(h));
  for (size_t i = 0; i < world.size(); ++i) world[i] = uint16_t(i % 977 + 1);
  for (const Case& c : cases) {
    GumpHarness::LoadBackBuffer(world, c.wrapCol < 0 ? 0 : w * h - (c.wrapRow * w + c.wrapCol));
    std::vector<PlainGump*> crowd;
    for (int32_t i = 0; i < c.count; ++i)
      crowd.push_back(Add<PlainGump>(nullptr, "crowd", 250 + i * 7 % 53 - 3, 180 + i * 5 % 41, c.width, c.height,
                                     uint16_t(10 + i)));
    CGumpManager::DrawAllGumps(ScreenRect{0, 0, w, h}, false);
    EXPECT_NE(GumpHarness::BackBufferPicture(), world) << c.what;
    CGumpManager::DrawAllGumps(ScreenRect{0, 0, 0, 0}, true);
    EXPECT_EQ(GumpHarness::BackBufferPicture(), world) << c.what;
    for (PlainGump* g : crowd) delete g;
  }
  g_Screen.ringStart = 0;
}

class TooltipTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    g_Config.useToolTips = 1;
    TooltipGump::ForgetLayout();
  }
  // Whether the frame shows the tooltip: its background tiled at the
  // pointer, over a window of colour 1.
  bool TooltipShown(int32_t x, int32_t y) {
    desk.Frame();
    for (int32_t dx = 0; dx < 4; ++dx)
      if (desk.Probe(x + dx, y + 1) != 1) return true;
    return false;
  }
};

TEST_F(TooltipTest, ShowsOnlyAfterTheDelayAndIsNotLaidOutAgainForTheSameText) {
  auto* g = Add<PlainGump>(nullptr, "g", 0, 0, 640, 480, 1);
  g->tooltipNumber = 100008;
  MouseManager::SetPosition(100, 100);
  EXPECT_FALSE(TooltipShown(100, 100));   // the timer starts
  desk.Advance(1000);
  EXPECT_FALSE(TooltipShown(100, 100));   // not more than the delay yet
  desk.Advance(1);
  EXPECT_TRUE(TooltipShown(100, 100));
  const int32_t layouts = TooltipGump::LayoutCount();
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(TooltipShown(100, 100));
  EXPECT_EQ(TooltipGump::LayoutCount(), layouts);
  // The tooltip lives for its frame only.
  EXPECT_EQ(CGumpManager::tooltip, nullptr);
  EXPECT_EQ(CGumpManager::head, g);
  // Another text starts the timer again.
  g->tooltipNumber = 100009;
  EXPECT_FALSE(TooltipShown(100, 100));
  desk.Advance(1001);
  EXPECT_TRUE(TooltipShown(100, 100));
  EXPECT_EQ(TooltipGump::LayoutCount(), layouts + 1);
}

TEST_F(TooltipTest, LeavingEveryWindowStartsTheDelayAgain) {
  auto* g = Add<PlainGump>(nullptr, "g", 0, 0, 300, 300, 1);
  g->tooltipNumber = 100008;
  MouseManager::SetPosition(100, 100);
  EXPECT_FALSE(TooltipShown(100, 100));
  desk.Advance(1001);
  EXPECT_TRUE(TooltipShown(100, 100));
  MouseManager::SetPosition(500, 400);
  desk.Frame();
  desk.Advance(5000);
  MouseManager::SetPosition(100, 100);
  EXPECT_FALSE(TooltipShown(100, 100));
  desk.Advance(1001);
  EXPECT_TRUE(TooltipShown(100, 100));
}

// A status box takes every point for the mouse; a pointer that left the
// program's window still gives no tooltip (it would be drawn clipped at the
// screen's corner, frame after frame).
TEST_F(TooltipTest, APointerOutsideTheScreenGivesNoTooltipEvenUnderAStatusBox) {
  Add<PlainGump>(nullptr, "g", 0, 0, 640, 480, 1);
  CWaitingGump* box = CGumpManager::OpenMessageBox("Connecting...", nullptr, true, false, false);
  box->tooltipNumber = 100008;
  const int32_t layouts = TooltipGump::LayoutCount();
  for (const auto& [x, y] : {std::pair{-40, -40}, std::pair{700, 500}, std::pair{-5, 300}}) {
    MouseManager::SetPosition(x, y);
    for (int i = 0; i < 3; ++i) {
      desk.Frame();
      desk.Advance(1001);
    }
    desk.Frame();
    EXPECT_EQ(CGumpManager::tooltipGump, nullptr) << x << "," << y;
  }
  EXPECT_EQ(TooltipGump::LayoutCount(), layouts);
}

TEST_F(TooltipTest, NeverForATutorialWindowAndBesideAWidePointerOnlyUpToItsWidth) {
  auto* g = Add<PlainGump>(nullptr, "g", 0, 0, 640, 480, 1);
  g->tooltipNumber = 100008;
  g->className = "tutorial gump";
  MouseManager::SetPosition(100, 100);
  EXPECT_FALSE(TooltipShown(100, 100));
  desk.Advance(2000);
  EXPECT_FALSE(TooltipShown(100, 100));
  g->className = "plain gump";
  // Left of the middle the tooltip starts beside the pointer, unless the
  // pointer is wider than 250.
  MouseManager::SetCursorSize(20, 20);
  EXPECT_FALSE(TooltipShown(100, 100));
  desk.Advance(1001);
  EXPECT_FALSE(TooltipShown(100, 100));
  EXPECT_TRUE(TooltipShown(120, 100));
  MouseManager::SetCursorSize(300, 20);
  EXPECT_TRUE(TooltipShown(100, 100));
  // Right of the middle and below it, the tooltip ends at the pointer.
  MouseManager::SetPosition(500, 400);
  EXPECT_FALSE(TooltipShown(500, 399));
  desk.Advance(1001);
  desk.Frame();
  EXPECT_NE(desk.Probe(497, 398), 1);
  EXPECT_EQ(desk.Probe(501, 401), 1);
}

// The menu bar stands in front of every window, a tooltip too: the tooltip
// of one of its buttons starts below it, where its first line is seen.
TEST_F(TooltipTest, ATooltipThatWouldStartInTheMenuBarsBandStartsBelowIt) {
  Add<PlainGump>(nullptr, "world", 0, 0, 640, 480, 1);
  auto* bar = Add<PlainGump>(nullptr, "bar", 0, 0, 610, 27, 1);
  bar->tooltipNumber = 100008;
  CGumpManager::menubarGump = bar;
  test::InGameAnswer game;
  game.Install();
  MouseManager::SetCursorSize(20, 20);
  MouseManager::SetPosition(100, 10);
  EXPECT_FALSE(TooltipShown(120, 10));
  desk.Advance(1001);
  EXPECT_FALSE(TooltipShown(120, 10)) << "drawn in the bar's band";
  EXPECT_TRUE(TooltipShown(120, 27));
  CGumpManager::menubarGump = nullptr;
  game.Remove();
}

TEST_F(TooltipTest, ATextThatLaysOutToNoHeightGivesNoTooltip) {
  TooltipGump* tip = new TooltipGump(10, 10, u"");
  EXPECT_FALSE(tip->HasLayout());
  delete tip;
  tip = new TooltipGump(10, 10, u"Log in");
  EXPECT_TRUE(tip->HasLayout());
  EXPECT_GE(tip->width / std::max(tip->height - 2, 1), 2);
  delete tip;
}

// As a window's teardown begins it leaves its list, before any destructor
// runs: what the teardown walks (its own destructors, its children's, the
// base's walk of the list) neither meets it nor stops at it, a child still
// finds its place on the screen through it, and nothing is reported.
TEST_F(ManagerTest, AWindowIsOutOfItsListBeforeItsTeardownWalksIt) {
  auto* back = Add<PlainGump>(nullptr, "back", 0, 0, 10, 10, 1, &log);
  auto* parent = Add<PlainGump>(nullptr, "parent", 40, 30, 100, 100, 2, &log);
  auto* child = Add<PlainGump>(parent, "child", 5, 6, 10, 10, 3, &log);
  std::vector<std::vector<CGump*>> seen;
  const auto walk = [&seen](PlainGump*) {
    std::vector<CGump*> listed;
    for (CGump* g = CGumpManager::head; g && listed.size() < 8; g = g->next) listed.push_back(g);
    seen.push_back(listed);
  };
  ScreenRect childPlace;
  parent->onDelete = walk;
  child->onDelete = [&](PlainGump* self) {
    walk(self);
    childPlace = self->ScreenRectangle();
  };
  KOReport::message("before the close\n");
  delete parent;
  EXPECT_EQ(seen, (std::vector<std::vector<CGump*>>{{back}, {back}}));
  EXPECT_EQ(childPlace.left, 45);
  EXPECT_EQ(childPlace.top, 36);
  EXPECT_STREQ(KOReport::lastText(), "before the close\n");
  EXPECT_EQ(CGumpManager::head, back);
  EXPECT_EQ(CGumpManager::tail, back);
  EXPECT_EQ(back->next, nullptr);
  EXPECT_EQ(back->prev, nullptr);
}

}  // namespace
}  // namespace gumptest
