// The window tree: links, coordinates, hit order, raising, moving with the
// clamp, tooltips by number and the destructor's order.
#include <gtest/gtest.h>

#include "app/Presentation.h"
#include "gumps/ButtonGump.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "gumps/GumpTestSupport.h"
#include "tools/datakit/GumpArtWriter.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

using TreeTest = HarnessTest;

// Every sibling list well formed: ends named by the parent (or the
// manager), links both ways.
void ExpectWellFormed(CGump* first, CGump* last, CGump* parent) {
  CGump* prev = nullptr;
  for (CGump* g = first; g; g = g->next) {
    EXPECT_EQ(g->prev, prev);
    EXPECT_EQ(g->parent, parent);
    ExpectWellFormed(g->firstChild, g->lastChild, g);
    prev = g;
  }
  EXPECT_EQ(prev, last);
}

TEST_F(TreeTest, AddingLinksAtTheFrontAndDeletingUnlinksFromEitherEnd) {
  auto* a = Add<PlainGump>(nullptr, "a", 0, 0, 10, 10, 1);
  auto* b = Add<PlainGump>(nullptr, "b", 0, 0, 10, 10, 1);
  auto* c = Add<PlainGump>(nullptr, "c", 0, 0, 10, 10, 1);
  auto* c1 = Add<PlainGump>(c, "c1", 0, 0, 5, 5, 1);
  const LiveRef<CGump> c1Live = c1;
  auto* c2 = Add<PlainGump>(c, "c2", 0, 0, 5, 5, 1);
  EXPECT_EQ(CGumpManager::head, c);
  EXPECT_EQ(CGumpManager::tail, a);
  EXPECT_EQ(c->firstChild, c2);
  EXPECT_EQ(c->lastChild, c1);
  ExpectWellFormed(CGumpManager::head, CGumpManager::tail, nullptr);
  delete b;
  ExpectWellFormed(CGumpManager::head, CGumpManager::tail, nullptr);
  delete c2;
  EXPECT_EQ(c->firstChild, c1);
  delete a;
  EXPECT_EQ(CGumpManager::tail, c);
  delete c;
  EXPECT_EQ(c1Live.get(), nullptr);
  EXPECT_EQ(CGumpManager::head, nullptr);
  EXPECT_EQ(CGumpManager::tail, nullptr);
}


TEST_F(TreeTest, ScreenPositionAddsTheGameAreaOffsetOnceForTheWholeChain) {
  g_Screen.viewOffsetX = 30;
  g_Screen.viewOffsetY = 20;
  auto* top = Add<PlainGump>(nullptr, "top", 100, 50, 200, 200, 1);
  auto* mid = Add<PlainGump>(top, "mid", 10, 5, 100, 100, 1);
  auto* leaf = Add<PlainGump>(mid, "leaf", 3, 4, 10, 10, 1);
  struct Case {
    bool topInArea, midInArea;
    int32_t x, y;
  };
  for (const Case& c : {Case{false, false, 113, 59}, Case{true, false, 143, 79}, Case{true, true, 143, 79},
                        Case{false, true, 143, 79}}) {
    top->inGameArea = c.topInArea;
    mid->inGameArea = c.midInArea;
    int32_t x = 0, y = 0;
    EXPECT_EQ(leaf->GumpToScreenCoords(&x, &y), c.topInArea || c.midInArea);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    leaf->ScreenToGumpCoords(&x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
  }
  g_Screen.viewOffsetX = g_Screen.viewOffsetY = 0;
}

TEST_F(TreeTest, ChildrenAreHitFrontToBeforeTheirParentAndHiddenWithIt) {
  auto* back = Add<PlainGump>(nullptr, "back", 0, 0, 300, 300, 1);
  auto* win = Add<PlainGump>(nullptr, "win", 50, 50, 100, 100, 1);
  auto* lower = Add<PlainGump>(win, "lower", 10, 10, 40, 40, 2);
  auto* upper = Add<PlainGump>(win, "upper", 20, 20, 40, 40, 3);
  EXPECT_EQ(CGumpManager::GetGumpAt(75, 75, nullptr, false), upper);   // both children: the front one
  EXPECT_EQ(CGumpManager::GetGumpAt(62, 62, nullptr, false), lower);
  EXPECT_EQ(CGumpManager::GetGumpAt(140, 140, nullptr, false), win);
  EXPECT_EQ(CGumpManager::GetGumpAt(200, 200, nullptr, false), back);
  EXPECT_EQ(CGumpManager::GetGumpAt(400, 400, nullptr, false), nullptr);
  // The excluded child lets the point through to what lies behind it.
  EXPECT_EQ(CGumpManager::GetGumpAt(75, 75, upper, false), lower);
  // A child of another group is not hit while its parent shows another.
  upper->group = 2;
  win->group = 1;
  EXPECT_EQ(CGumpManager::GetGumpAt(75, 75, nullptr, false), lower);
  win->group = 2;
  EXPECT_EQ(CGumpManager::GetGumpAt(75, 75, nullptr, false), upper);
  // An invisible window hides its children from the mouse and the screen.
  win->visible = 0;
  EXPECT_EQ(CGumpManager::GetGumpAt(75, 75, nullptr, false), back);
  desk.Frame();
  EXPECT_EQ(desk.Probe(75, 75), 1);
  win->visible = 1;
  desk.Frame();
  EXPECT_EQ(desk.Probe(75, 75), 3);
  // A disabled window takes no point, nor do its children.
  win->disabled = 1;
  EXPECT_EQ(CGumpManager::GetGumpAt(75, 75, nullptr, false), back);
}

TEST_F(TreeTest, AButtonIsHitOnlyInTheFormItBelongsTo) {
  auto* win = Add<PlainGump>(nullptr, "win", 0, 0, 200, 200, 1);
  auto* button = Add<CButtonGump>(win, 10, 10, nullptr, 0, 0, nullptr, 1153, 1155, 0);
  button->drawnWhenMinimised = 1;
  EXPECT_EQ(CGumpManager::GetGumpAt(30, 20, nullptr, false), win);
  win->altSize = 1;
  EXPECT_EQ(CGumpManager::GetGumpAt(30, 20, nullptr, false), button);
  // Gump art is tested pixel by pixel: the art's cut corner lets it through.
  EXPECT_EQ(CGumpManager::GetGumpAt(10, 10, nullptr, false), win);
}

TEST_F(TreeTest, OwnFramesAreHitWhereTheirPixelIsNotZero) {
  auto* g = Add<PlainGump>(nullptr, "g", 0, 0, 16, 4, 5);
  g->FrameBitmap(0)->pixels[size_t(2 + 1 * 16)] = 0;
  EXPECT_TRUE(g->HitTest(1, 1));
  EXPECT_FALSE(g->HitTest(2, 1));
  EXPECT_FALSE(g->HitTest(16, 1));
  EXPECT_FALSE(g->HitTest(-1, 0));
}

TEST_F(TreeTest, AFrameIsDrawnWithRowsOfTheWidthRoundedUpToEight) {
  // A 13-wide window whose bitmap rows are 16 apart: column c of row r
  // holds r * 16 + c + 1, so a step of 13 would show other values.
  auto* g = Add<PlainGump>(nullptr, "g", 5, 7, 13, 3, 0);
  Image16* frame = g->FrameBitmap(0);
  ASSERT_EQ(frame->width, 16);
  for (int32_t i = 0; i < 48; ++i) frame->pixels[size_t(i)] = uint16_t(i + 1);
  desk.Frame();
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 13; ++c) EXPECT_EQ(desk.Probe(5 + c, 7 + r), r * 16 + c + 1) << r << "," << c;
  EXPECT_EQ(desk.Probe(5 + 13, 7), 0);
}

TEST_F(TreeTest, RaisingMovesTheWindowWithItsOverheadTextsAndReleasesForeignFocus) {
  auto* a = Add<PlainGump>(nullptr, "a", 0, 0, 10, 10, 1, &log);
  auto* bark = new FakeBark(a, 0, 0);
  CGumpManager::AddGump(bark, nullptr);
  auto* b = Add<PlainGump>(nullptr, "b", 0, 0, 10, 10, 1, &log);
  auto* field = Add<KindGump>(b, std::vector<std::string>{"IsInputControl"}, 0, 0, 5, 5, 1, &log);
  CGumpManager::SetFocus(field);
  // Order now: b, bark, a. Raising a brings its text in front of it.
  a->BringToFront(false);
  EXPECT_EQ(CGumpManager::head, bark);
  EXPECT_EQ(bark->next, a);
  EXPECT_EQ(CGumpManager::tail, b);
  EXPECT_EQ(CGumpManager::focus, nullptr);
  EXPECT_EQ(log, std::vector<std::string>{"IsInputControl:commit"});
  // Already first: nothing moves, not even its text.
  bark->BringToFront(true);
  a->BringToFront(true);
  EXPECT_EQ(CGumpManager::head, bark);
  // The focus of the raised window's own child stays.
  CGumpManager::SetFocus(field);
  b->BringToFront(false);
  EXPECT_EQ(CGumpManager::head, b);
  EXPECT_EQ(CGumpManager::focus, field);
  // Character creation is never raised.
  auto* creation = Add<KindGump>(nullptr, std::vector<std::string>{"IsCharCreation"});
  b->BringToFront(true);
  creation->BringToFront(true);
  EXPECT_EQ(CGumpManager::head, b);
  ExpectWellFormed(CGumpManager::head, CGumpManager::tail, nullptr);
}

struct ClampCase {
  int32_t w, h, toX, toY, x, y;
};

TEST_F(TreeTest, MovingWithTheClampKeepsAPartOfTheWindowOnScreen) {
  const ClampCase cases[] = {
      {40, 30, -100, 10, 0, 10},        // a = 40: x >= 0
      {300, 200, -1000, 0, -250, 0},    // a = 50: x >= 50 - 300
      {300, 200, 1000, 1000, 590, 430}, // x <= 640 - 50, y <= 480 - 50
      {20, 10, 700, -50, 620, 0},       // a = 20, b = 10
      {300, 200, 100, -400, 100, -150},
  };
  for (const ClampCase& c : cases) {
    auto* g = Add<PlainGump>(nullptr, "g", 0, 0, c.w, c.h, 1);
    g->MoveTo(c.toX, c.toY, true, nullptr, true);
    EXPECT_EQ(g->x, c.x) << c.w << "x" << c.h << " to " << c.toX;
    EXPECT_EQ(g->y, c.y) << c.w << "x" << c.h << " to " << c.toY;
    delete g;
  }
  // Without the clamp the window goes where it is sent.
  auto* free = Add<PlainGump>(nullptr, "free", 0, 0, 40, 30, 1);
  free->Move(-100, 0, true, nullptr, false);
  EXPECT_EQ(free->x, -100);
  // The minimised form's size is the one clamped.
  free->altSize = 1;
  free->altWidth = 10;
  free->altHeight = 10;
  free->MoveTo(-100, 0, true, nullptr, true);
  EXPECT_EQ(free->x, 0);
}

TEST_F(TreeTest, AWindowPlacedBesideTheGameAreaTakesTheNearerSideAndStaysOnScreen) {
  struct Case {
    int32_t x, y, toX, toY;
  };
  // A 60 x 22 art in a 640 x 480 game area: below it when the bottom edge
  // is the nearer, else to its right; then kept on screen.
  for (const Case& c : {Case{100, 400, 100, 458}, Case{600, 10, 580, 10}, Case{-30, 500, 0, 458}}) {
    auto* g = Add<PlainGump>(nullptr, "g", c.x, c.y, 10, 10, 1);
    g->gumpArtId = 1153;
    g->PlaceBesideGameArea();
    EXPECT_EQ(g->x, c.toX) << c.x << "," << c.y;
    EXPECT_EQ(g->y, c.toY) << c.x << "," << c.y;
    delete g;
  }
}

TEST_F(TreeTest, MovingCarriesChildrenAndOverheadTextsByTheDistanceActuallyMoved) {
  auto* g = Add<PlainGump>(nullptr, "g", 10, 10, 40, 30, 1);
  auto* child = Add<PlainGump>(g, "child", 3, 4, 5, 5, 1);
  auto* bark = new FakeBark(g, 100, 100);
  CGumpManager::AddGump(bark, nullptr);
  auto* other = new FakeBark(child, 200, 200);
  CGumpManager::AddGump(other, nullptr);
  g->Move(-100, 5, true, nullptr, true);   // clamped at x = 0: moved by -10
  EXPECT_EQ(g->x, 0);
  EXPECT_EQ(child->x, 3);
  EXPECT_EQ(bark->x, 90);
  EXPECT_EQ(bark->y, 105);
  // The child's own text moves too, though the child stays where it is.
  EXPECT_EQ(other->x, 190);
  EXPECT_EQ(other->y, 205);
}

TEST_F(TreeTest, TheTooltipNumberNamesAGumpText) {
  auto* g = Add<PlainGump>(nullptr, "g", 0, 0, 10, 10, 1);
  std::u16string text;
  g->gumpArtId = 2000;
  EXPECT_EQ(g->GetTooltip(text, 0, 0), u"Paperdoll");
  g->tooltipNumber = CGump::kNoTooltip;
  EXPECT_EQ(g->GetTooltip(text, 0, 0), u"");
  g->tooltipNumber = 100008;
  EXPECT_EQ(g->GetTooltip(text, 0, 0), u"Log in");
  g->tooltipNumber = CGump::kTooltipFromArt;
  g->gumpArtId = -1;
  EXPECT_EQ(g->GetTooltip(text, 0, 0), u"");
}

TEST_F(TreeTest, GumpTextsComeFromTheNumberedSections) {
  struct Case {
    int32_t number;
    const char16_t* text;
  };
  const Case cases[] = {
      {5399, u"Gump text 5399"},   // entry 399 of the 400 of gt_5000
      {5400, u"Gump text 5400"},
      {2309, u"Gump text 2309"},
      {1009, u"Gump text 1009"},
      {0, u"Gump text 0"},
      {100099, u"Tooltip 100099"},
      {99999, nullptr},
      {100100, nullptr},
      {-1, nullptr},
      {1010 + 200, nullptr},       // past gt_1010, before gt_2000
      // The chat windows' buttons, in gt_2400's second two hundred; the
      // strips drawn from that stretch say nothing.
      {2708, u"Close"},
      {2710, u"Minimise"},
      {2714, u"OK"},
      {2700, u""},
  };
  for (const Case& c : cases) {
    const char16_t* found = GetGumpText(c.number);
    if (!c.text)
      EXPECT_EQ(found, nullptr) << c.number;
    else
      EXPECT_EQ(std::u16string(found ? found : u"(null)"), c.text) << c.number;
  }
}

// A child whose destructor looks at its parent: the destructor's steps run
// in their order, so the parent has let go of the focus, the mouse and the
// walks, no longer answers live, and is out of the list already (it left
// it as its teardown began).
TEST_F(TreeTest, TheDestructorReleasesEveryReferenceBeforeTheChildrenAndIsUnlinkedFirst) {
  auto* front = Add<PlainGump>(nullptr, "front", 0, 0, 10, 10, 1);
  auto* win = Add<PlainGump>(nullptr, "win", 0, 0, 10, 10, 1);
  const LiveRef<CGump> winLive = win;
  auto* back = Add<PlainGump>(nullptr, "back", 0, 0, 10, 10, 1);
  // Order: back, win, front.
  auto* child = Add<PlainGump>(win, "child", 0, 0, 5, 5, 1);
  const LiveRef<CGump> childLive = child;
  CGumpManager::SetFocus(win);
  auto* box = CGumpManager::OpenMessageBox("owned", win, false, false, false);
  EXPECT_EQ(box->previousFocus, win);
  CGumpManager::SetFocus(win);
  MouseManager::SetCapture(win);
  CGumpManager::mouseonGump = win;
  CGumpManager::updateCursor = win;
  CGumpManager::closeCursor = win;
  bool checked = false;
  child->onDelete = [&](PlainGump*) {
    checked = true;
    EXPECT_TRUE(CGumpManager::deletingChildren);
    EXPECT_EQ(CGumpManager::focus, nullptr);
    EXPECT_EQ(MouseManager::GetCapture(), nullptr);
    EXPECT_EQ(CGumpManager::mouseonGump, nullptr);
    EXPECT_EQ(CGumpManager::updateCursor, front);
    EXPECT_EQ(box->owner, nullptr);
    EXPECT_EQ(box->previousFocus, nullptr);
    EXPECT_EQ(back->next, front);   // out of the list as its teardown began
    EXPECT_EQ(winLive.get(), nullptr);   // gone as its teardown began
  };
  delete win;
  EXPECT_TRUE(checked);
  EXPECT_FALSE(CGumpManager::deletingChildren);
  EXPECT_EQ(CGumpManager::closeCursor, front);
  EXPECT_EQ(back->next, front);
  EXPECT_EQ(childLive.get(), nullptr);
  CGumpManager::updateCursor = CGumpManager::closeCursor = nullptr;
}

}  // namespace
}  // namespace gumptest
