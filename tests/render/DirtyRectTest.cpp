// The dirty-rectangle list: clipping, splitting against stored rectangles
// and at the ring's wrap point, the overflow to a full redraw, scrolling,
// the visible cells, and a differential test of the incremental redraw
// against a full one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "platform/platform.h"
#include "render/RenderTestSupport.h"
#include "support/TestSupport.h"

namespace {

using rendertest::BoxItem;
using rendertest::RedrawTest;

std::string Text(const ScreenRect& r) {
  return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + "}";
}

std::string Text(const std::vector<ScreenRect>& rects) {
  std::string out;
  for (const ScreenRect& r : rects) out += Text(r);
  return out;
}

void Dirty(ScreenRect r) { DirtyRect(&r); }

// How many stored rectangles cover each game-window pixel.
std::vector<int> Coverage() {
  const int w = GetGameWindowWidth(), h = GetGameWindowHeight();
  std::vector<int> cover(size_t(w * h), 0);
  for (int32_t i = 0; i < DrawManager::DirtyRectCount(); ++i) {
    const ScreenRect& r = DrawManager::DirtyRectAt(i);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ++cover[size_t(y * w + x)];
  }
  return cover;
}

// The list's invariant: inside the game window, not empty, pairwise
// disjoint, and each rectangle on one side of the ring's wrap point.
void ExpectListInvariant() {
  const int64_t w = g_Screen.gameAreaWidth;
  const int64_t wrap = w * g_Screen.gameAreaHeight - DrawManager::RingOffset();
  for (const ScreenRect& r : RedrawTest::Rects()) {
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= GetGameWindowWidth() && r.bottom <= GetGameWindowHeight() &&
                r.left < r.right && r.top < r.bottom)
        << Text(r);
    const int64_t first = r.top * w + r.left, last = (r.bottom - 1) * w + r.right - 1;
    EXPECT_EQ(first < wrap, last < wrap) << Text(r) << " wrap " << wrap;
  }
  for (int c : Coverage()) ASSERT_LE(c, 1) << "overlapping rectangles: " << Text(RedrawTest::Rects());
}

class DirtyRectTest : public RedrawTest {};

TEST_F(DirtyRectTest, ClippedToTheGameWindow) {
  struct Case {
    ScreenRect in;
    const char* stored;
  } cases[] = {
      {{-10, -10, 5, 5}, "{0,0,5,5}"},
      {{600, 470, 700, 500}, "{600,470,640,480}"},
      {{640, 0, 700, 10}, ""},     // left at the width
      {{0, -20, 10, 0}, ""},       // bottom at 0
      {{10, 10, 10, 20}, ""},      // empty
      {{30, 20, 10, 40}, ""},      // inverted
      {{-5000, -5000, 5000, 5000}, "{0,0,640,480}"},
  };
  for (const Case& c : cases) {
    DrawManager::ClearDirtyRects();
    Dirty(c.in);
    EXPECT_EQ(Text(Rects()), c.stored) << Text(c.in);
  }
}

TEST_F(DirtyRectTest, SplitAgainstStoredRectangles) {
  Dirty({100, 100, 200, 200});
  Dirty({120, 120, 180, 180});   // inside: nothing new
  EXPECT_EQ(Text(Rects()), "{100,100,200,200}");
  // Covering it: the four parts around it, in the order left, right, top,
  // bottom.
  Dirty({50, 50, 250, 250});
  EXPECT_EQ(Text(Rects()), "{100,100,200,200}{50,100,100,200}{200,100,250,200}{50,50,250,100}{50,200,250,250}");
  ExpectListInvariant();

  // Random rectangles: the union is exactly what was dirtied and no pixel
  // is stored twice.
  DrawManager::ClearDirtyRects();
  std::vector<int> wanted(640 * 480, 0);
  plat::SeedRandom(77);
  for (int i = 0; i < 60; ++i) {
    ScreenRect r{plat::Random() % 700 - 30, plat::Random() % 520 - 20, 0, 0};
    r.right = r.left + plat::Random() % 120 + 1;
    r.bottom = r.top + plat::Random() % 90 + 1;
    Dirty(r);
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, 480); ++y)
      for (int x = std::max(r.left, 0); x < std::min(r.right, 640); ++x) wanted[size_t(y * 640 + x)] = 1;
  }
  ASSERT_LT(DrawManager::DirtyRectCount(), kDirtyRectCapacity);
  ExpectListInvariant();
  EXPECT_EQ(Coverage(), wanted);
}

// The list as a scan of it from its start makes it: a new rectangle meets
// the first stored one it overlaps, and its parts outside that one (left,
// right, top, bottom) go in again the same way.
void ScanInsert(std::vector<ScreenRect>* list, const ScreenRect& n) {
  for (const ScreenRect& e : *list) {
    if (!(n.right > e.left && n.left < e.right && n.bottom > e.top && n.top < e.bottom)) continue;
    const int32_t top = std::max(n.top, e.top), bottom = std::min(n.bottom, e.bottom);
    const ScreenRect stored = e;
    if (stored.left > n.left) ScanInsert(list, {n.left, top, stored.left, bottom});
    if (stored.right < n.right) ScanInsert(list, {stored.right, top, n.right, bottom});
    if (stored.top > n.top) ScanInsert(list, {n.left, n.top, n.right, stored.top});
    if (stored.bottom < n.bottom) ScanInsert(list, {n.left, stored.bottom, n.right, n.bottom});
    return;
  }
  list->push_back(n);
}

// Hundreds of rectangles, small and large, many over others: after each,
// the list holds the same rectangles in the same order as a scan of the
// whole list at every insertion gives; after a scroll the list still
// covers exactly what was dirtied.
TEST_F(DirtyRectTest, TheListIsTheOneAScanFromItsStartMakes) {
  DrawManager::largeList = true;
  std::vector<ScreenRect> model;
  plat::SeedRandom(117);
  for (int i = 0; i < 400 && model.size() < 900; ++i) {
    const bool large = i % 37 == 0;
    ScreenRect r{plat::Random() % 640, plat::Random() % 480, 0, 0};
    r.right = std::min(640, r.left + 1 + plat::Random() % (large ? 400 : 70));
    r.bottom = std::min(480, r.top + 1 + plat::Random() % (large ? 300 : 90));
    Dirty(r);
    ScanInsert(&model, r);
    ASSERT_EQ(Text(Rects()), Text(model)) << "rectangle " << i << " " << Text(r);
  }
  ASSERT_FALSE(DrawManager::wholeScreenDirty);
  DrawManager::largeList = false;
  DrawManager::ClearDirtyRects();
  std::vector<int> wanted(640 * 480, 0);
  for (int i = 0; i < 40; ++i) {
    ScreenRect r{plat::Random() % 600, plat::Random() % 440, 0, 0};
    r.right = r.left + 1 + plat::Random() % 40;
    r.bottom = r.top + 1 + plat::Random() % 40;
    Dirty(r);
    if (i == 20) {
      DrawManager::ScrollRing(0, 0);
      ExpectListInvariant();
    }
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) wanted[size_t(y * 640 + x)] = 1;
  }
  ExpectListInvariant();
  EXPECT_EQ(Coverage(), wanted);
}

TEST_F(DirtyRectTest, RectangleAcrossTheWrapIsCoveredExactly) {
  struct Case {
    int32_t ring;   // RingOffset; the wrap is at screen index 640*480 - ring
    ScreenRect rect;
    int pieces;
  } cases[] = {
      {640 * 480 - (200 * 640 + 300), {100, 150, 500, 260}, 4},   // wrap at column 300 of row 200
      {640 * 480 - (200 * 640 + 300), {100, 200, 500, 201}, 2},   // one row: before and after the column
      {640 * 480 - (200 * 640 + 300), {100, 150, 250, 260}, 2},   // wrap column right of it: split below row 200
      {640 * 480 - (200 * 640 + 300), {320, 150, 500, 260}, 2},   // wrap column left of it: split at row 200
      {640 * 480 - (200 * 640 + 300), {300, 150, 500, 260}, 2},   // starts at the wrap column
      {640 * 480 - (200 * 640), {0, 100, 640, 300}, 2},           // wrap at a row's start
      {640 * 480 - (200 * 640 + 300), {100, 210, 500, 260}, 1},   // wholly after the wrap
      {640 * 480 - (200 * 640 + 300), {100, 150, 500, 200}, 1},   // wholly before it
      {1, {0, 0, 640, 480}, 3},                                   // the wrap at the last pixel: the fourth piece is empty
  };
  for (const Case& c : cases) {
    DrawManager::ClearDirtyRects();
    DrawManager::SetRingOffset(c.ring);
    Dirty(c.rect);
    EXPECT_EQ(DrawManager::DirtyRectCount(), c.pieces) << Text(c.rect) << " -> " << Text(Rects());
    ExpectListInvariant();
    std::vector<int> wanted(640 * 480, 0);
    for (int y = c.rect.top; y < c.rect.bottom; ++y)
      for (int x = c.rect.left; x < c.rect.right; ++x) wanted[size_t(y * 640 + x)] = 1;
    EXPECT_EQ(Coverage(), wanted) << Text(c.rect) << " -> " << Text(Rects());
  }
}

// Two rectangles that touch or nearly do are gathered into the one that
// bounds them when it adds at most a sixteenth of their pixels, meets no
// other rectangle and lies on one side of the ring's wrap point; the list
// keeps its invariant and covers what was dirtied.
TEST_F(DirtyRectTest, CloseRectanglesAreGatheredIntoTheirBounds) {
  struct Case {
    const char* name;
    int32_t ring;
    std::vector<ScreenRect> dirtied;
    std::string gathered;
  };
  const int32_t wrapAtRow200 = 640 * 480 - 200 * 640;
  const Case cases[] = {
      // A walking player's rectangle: the old one scrolled and an L of
      // thin pieces to the new one (the bounds add 50 pixels to 4,738).
      {"walking L", 0, {{283, 174, 354, 232}, {354, 179, 359, 232}, {288, 232, 359, 237}}, "{283,174,359,237}"},
      {"side by side", 0, {{100, 100, 150, 200}, {150, 100, 200, 200}}, "{100,100,200,200}"},
      // The bounds add 580 pixels to 9,420 (16 x 580 = 9,280: within), then
      // 590 to 9,410 (16 x 590 = 9,440: past).
      {"within the share", 0, {{100, 100, 190, 200}, {190, 100, 200, 142}}, "{100,100,200,200}"},
      {"past the share", 0, {{100, 100, 190, 200}, {190, 100, 200, 141}}, "{100,100,190,200}{190,100,200,141}"},
      {"apart", 0, {{100, 100, 150, 200}, {300, 100, 350, 200}}, "{100,100,150,200}{300,100,350,200}"},
      // The bounds of the first two would meet the third, which gathers
      // with neither.
      {"a third in the corner", 0, {{100, 100, 200, 190}, {100, 190, 190, 200}, {195, 195, 200, 200}},
       "{100,100,200,190}{100,190,190,200}{195,195,200,200}"},
      {"across the wrap", wrapAtRow200, {{100, 150, 200, 200}, {100, 200, 200, 250}},
       "{100,150,200,200}{100,200,200,250}"},
      {"beside the wrap", wrapAtRow200, {{100, 210, 200, 240}, {100, 240, 200, 250}}, "{100,210,200,250}"},
  };
  for (const Case& c : cases) {
    DrawManager::ClearDirtyRects();
    DrawManager::SetRingOffset(c.ring);
    std::vector<int> wanted(640 * 480, 0);
    for (const ScreenRect& r : c.dirtied) {
      Dirty(r);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) wanted[size_t(y * 640 + x)] = 1;
    }
    ASSERT_EQ(DrawManager::DirtyRectCount(), int32_t(c.dirtied.size())) << c.name;
    DrawManager::GatherCloseRects();
    EXPECT_EQ(Text(Rects()), c.gathered) << c.name;
    ExpectListInvariant();
    const std::vector<int> cover = Coverage();
    for (size_t i = 0; i < cover.size(); ++i) {
      if (!wanted[i]) continue;
      ASSERT_EQ(cover[i], 1) << c.name << ": pixel " << i << " dropped";
    }
  }
  DrawManager::SetRingOffset(0);
}

TEST_F(DirtyRectTest, The257thRectangleBecomesAFullRedraw) {
  const_cast<DibSection16*>(BackBufferBitmap())->pixels.assign(640 * 480, 0x1234);
  DrawManager::SetRingOffset(12345);
  // 256 disjoint 2 x 2 squares fill the list.
  for (int i = 0; i < kDirtyRectCapacity; ++i) Dirty({(i % 64) * 4, (i / 64) * 4, (i % 64) * 4 + 2, (i / 64) * 4 + 2});
  ASSERT_EQ(DrawManager::DirtyRectCount(), kDirtyRectCapacity);
  EXPECT_FALSE(DrawManager::wholeScreenDirty);
  Dirty({600, 400, 610, 410});
  EXPECT_EQ(Text(Rects()), "{0,0,640,480}");
  EXPECT_TRUE(DrawManager::wholeScreenDirty);
  EXPECT_EQ(DrawManager::RingOffset(), 0);
  for (uint16_t p : BackBufferBitmap()->pixels) ASSERT_EQ(p, 0);
  // Later requests change nothing until the next redraw pass.
  Dirty({1, 1, 2, 2});
  DrawManager::ScrollView(-10, 5);
  DrawManager::RequestFullRedraw();
  EXPECT_EQ(Text(Rects()), "{0,0,640,480}");
  EXPECT_EQ(DrawManager::RingOffset(), 0);
  DrawManager::RedrawDirtyRects();
  EXPECT_FALSE(DrawManager::wholeScreenDirty);
  EXPECT_EQ(DrawManager::DirtyRectCount(), 0);
}

// Past a count of rectangles or a share of the window's area, a frame costs
// more drawn piece by piece than whole: the background, under everything,
// is then drawn once instead of once per rectangle.
TEST_F(DirtyRectTest, AFrameOfManyRectanglesOrMuchAreaIsDrawnWhole) {
  BoxItem* ground = Add(1, 30, -128, 1 << 20, 1 << 20, 0x2000);
  ground->fixedRect = ScreenRect{-(1 << 19), -(1 << 19), 1 << 19, 1 << 19};
  ground->AddToDrawList();
  DrawManager::RedrawDirtyRects();
  struct Case {
    std::vector<ScreenRect> rects;
    int draws;
  };
  auto grid = [](int count) {
    std::vector<ScreenRect> rects;
    for (int i = 0; i < count; ++i) rects.push_back({(i % 16) * 40, (i / 16) * 40, (i % 16) * 40 + 30, (i / 16) * 40 + 30});
    return rects;
  };
  const Case cases[] = {
      {grid(31), 31},
      {grid(32), 1},
      {{{0, 0, 250, 300}, {400, 0, 640, 100}}, 2},    // 32% of the window: drawn piece by piece
      {{{0, 0, 300, 300}, {400, 0, 640, 100}}, 1},    // 37%: drawn whole
      {{{10, 10, 20, 20}}, 1},
  };
  for (const Case& c : cases) {
    ground->draws = 0;
    for (const ScreenRect& r : c.rects) Dirty(r);
    // Known at the insertion that passed the bound, so that later
    // announcements by items may skip their work; a union scope answers as
    // the list does.
    const bool whole = c.draws == 1 && c.rects.size() > 1;
    EXPECT_EQ(DrawManager::CheaperAsFullRedraw(), whole) << Text(c.rects);
    EXPECT_EQ(WholeViewDirty(), whole);
    {
      const DirtyRectUnion scope;
      EXPECT_EQ(WholeViewDirty(), whole);
    }
    DrawManager::RedrawDirtyRects();
    EXPECT_EQ(ground->draws, c.draws) << Text(c.rects);
    EXPECT_EQ(DrawManager::DirtyRectCount(), 0);
    EXPECT_FALSE(WholeViewDirty());
  }
  // A scroll that takes the rectangles out of the window leaves the frame
  // bound: what was announced after the bound was not stored.
  ground->draws = 0;
  for (const ScreenRect& r : grid(32)) Dirty(r);
  DrawManager::ScrollView(0, -470);
  EXPECT_LT(DrawManager::DirtyRectCount(), 32);
  EXPECT_TRUE(WholeViewDirty());
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(ground->draws, 1);
}

// A frame bound whole is drawn as one rectangle of the window, over what
// the buffer holds, as each of its rectangles would have been: what no item
// draws keeps its pixels. A full redraw asked for clears the buffer first.
TEST_F(DirtyRectTest, AFrameBoundWholeIsDrawnOverTheBufferAsItsRectanglesWouldBe) {
  BoxItem* box = Add(40, 30, 0, 44, 44, 0x100);
  DrawView::offsetX = box->left - 100;
  DrawView::offsetY = box->top - 100;
  DrawManager::ClearDirtyRects();
  const_cast<DibSection16*>(BackBufferBitmap())->pixels.assign(640 * 480, 0x7FFF);
  for (int i = 0; i < 32; ++i) Dirty({(i % 16) * 40, (i / 16) * 40, (i % 16) * 40 + 30, (i / 16) * 40 + 30});
  ASSERT_TRUE(DrawManager::CheaperAsFullRedraw());
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(box->draws, 1);
  auto at = [](int x, int y) { return BackBufferPixels()[DrawManager::RingIndex(x, y)]; };
  EXPECT_EQ(at(120, 120), box->Pixel(120, 120));
  EXPECT_EQ(at(600, 400), 0x7FFF);
  EXPECT_EQ(DrawManager::DirtyRectCount(), 0);
  EXPECT_FALSE(WholeViewDirty());
  DrawManager::RequestFullRedraw();
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(box->draws, 2);
  EXPECT_EQ(at(120, 120), box->Pixel(120, 120));
  EXPECT_EQ(at(600, 400), 0);
}

// A frame bound whole before any rectangle was announced (a crowd's steps
// counted first) is work for the next redraw, so that the windows are
// composed over it and it is shown.
TEST_F(DirtyRectTest, AFrameBoundWholeIsWorkToDraw) {
  DrawManager::ClearDirtyRects();
  ASSERT_FALSE(DrawManager::HasWorkToDraw());
  DrawManager::BindToFullRedraw();
  EXPECT_EQ(DrawManager::DirtyRectCount(), 0);
  EXPECT_TRUE(DrawManager::HasWorkToDraw());
  DrawManager::RedrawDirtyRects();
  EXPECT_FALSE(DrawManager::HasWorkToDraw());
}

// The rectangles announced inside a union scope reach the list as one.
TEST_F(DirtyRectTest, AUnionScopeDirtiesOneRectangle) {
  {
    const DirtyRectUnion scope;
    DirtyRect(ScreenRect{100, 100, 140, 180});
    DirtyRect(ScreenRect{104, 98, 150, 170});
    DirtyRect(ScreenRect{5, 5, 5, 50});   // empty
    EXPECT_EQ(DrawManager::DirtyRectCount(), 0);
  }
  EXPECT_EQ(Text(Rects()), "{100,98,150,180}");
  { const DirtyRectUnion nothing; }
  EXPECT_EQ(DrawManager::DirtyRectCount(), 1);
}

TEST_F(DirtyRectTest, TheLargeListHolds1024) {
  DrawManager::largeList = true;
  for (int i = 0; i < kDirtyRectLargeCapacity; ++i)
    Dirty({(i % 64) * 10, (i / 64) * 10, (i % 64) * 10 + 5, (i / 64) * 10 + 5});
  EXPECT_EQ(DrawManager::DirtyRectCount(), kDirtyRectLargeCapacity);
  EXPECT_FALSE(DrawManager::wholeScreenDirty);
  Dirty({635, 475, 640, 480});
  EXPECT_TRUE(DrawManager::wholeScreenDirty);
}

TEST_F(DirtyRectTest, NullRectanglesAndTheDeathScreen) {
  DirtyRect(static_cast<const ScreenRect*>(nullptr));
  DirtyRect_Internal(nullptr);
  const std::string log = test::ReadText("KOReport" + std::to_string(KOReport::getInstanceNumber()) + ".log");
  EXPECT_NE(log.find("DirtyRect: r == 0\n"), std::string::npos);
  EXPECT_NE(log.find("DirtyRect_Internal: r == 0\n"), std::string::npos);

  GraphicManager::DeathScreenCounter = 5;
  Dirty({0, 0, 10, 10});
  DrawManager::RequestFullRedraw();
  EXPECT_EQ(DrawManager::DirtyRectCount(), 0);
  EXPECT_FALSE(DrawManager::wholeScreenDirty);
  GraphicManager::DeathScreenCounter = 0;

  // Without a back buffer a full redraw has nothing to clear and waits.
  DeleteBackBufferBitmap();
  DrawManager::RequestFullRedraw();
  EXPECT_FALSE(DrawManager::wholeScreenDirty);
}

TEST_F(DirtyRectTest, ScrollViewDirtiesTheStripsThatCameIntoView) {
  struct Case {
    int dx, dy;
    const char* strips;
  } cases[] = {
      {0, 0, ""},
      {-44, 0, "{596,0,640,480}"},
      {44, 0, "{0,0,44,480}"},
      {0, -22, "{0,458,640,480}"},
      {0, 22, "{0,0,640,22}"},
      {-44, -22, "{596,0,640,480}{0,458,596,480}"},
      {-44, 22, "{596,0,640,480}{0,0,596,22}"},
      {44, -22, "{0,0,44,480}{44,458,640,480}"},
      {44, 22, "{0,0,44,480}{44,0,640,22}"},
  };
  for (const Case& c : cases) {
    DrawManager::ClearDirtyRects();
    DrawManager::SetRingOffset(0);
    DrawManager::ScrollView(c.dx, c.dy);
    EXPECT_EQ(DrawManager::RingOffset(), (640 * 480 - (c.dx + c.dy * 640)) % (640 * 480)) << c.dx << "," << c.dy;
    // The ring moved, so a strip may have been split at the new wrap point:
    // compare what is covered.
    std::vector<int> wanted(640 * 480, 0);
    for (const char* p = c.strips; *p;) {
      ScreenRect r;
      int used = 0;
      sscanf(p, "{%d,%d,%d,%d}%n", &r.left, &r.top, &r.right, &r.bottom, &used);
      p += used;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) wanted[size_t(y * 640 + x)] = 1;
    }
    EXPECT_EQ(Coverage(), wanted) << c.dx << "," << c.dy << " -> " << Text(Rects());
    ExpectListInvariant();
  }
}

TEST_F(DirtyRectTest, ScrollingClearsTheLeavingBandsAndMovesStoredRectangles) {
  const_cast<DibSection16*>(BackBufferBitmap())->pixels.assign(640 * 480, 0x7FFF);
  Dirty({100, 100, 120, 130});
  DrawManager::ScrollRing(10, -20);
  // The top 20 rows and the right 10 columns left the window: after the
  // move they are the pixels that came in at the opposite edges.
  auto at = [](int x, int y) { return BackBufferPixels()[DrawManager::RingIndex(x, y)]; };
  EXPECT_EQ(at(5, 470), 0);     // was (-5, 490): the bottom row band (and the wrap)
  EXPECT_EQ(at(300, 465), 0);   // was (290, 485)
  EXPECT_EQ(at(300, 459), 0x7FFF);
  EXPECT_EQ(at(5, 200), 0);     // was (635, 219)... the column band, one row up
  EXPECT_EQ(at(20, 200), 0x7FFF);
  EXPECT_EQ(Text(Rects()), "{110,80,130,110}");
  // Clamped at the edges.
  DrawManager::ScrollRing(-120, 0);
  EXPECT_EQ(Text(Rects()), "{0,80,10,110}");
  // While the whole screen is dirty nothing moves.
  DrawManager::RequestFullRedraw();
  DrawManager::ScrollView(30, 30);
  EXPECT_EQ(DrawManager::RingOffset(), 0);
  EXPECT_EQ(Text(Rects()), "{0,0,640,480}");
}

// A walking step leaves its upright band to the redraw, which clears what
// nothing draws there, however the band comes to be drawn.
TEST_F(DirtyRectTest, AScrollsUprightBandIsBlackAfterTheNextRedrawWhereNothingDraws) {
  struct Case {
    const char* name;
    int dx, dy;
    bool again;        // a second scroll before the redraw
    bool deathScreen;  // no strip is announced
    int left, right;   // the columns that came in
  };
  const Case cases[] = {
      {"right and up", -10, 6, false, false, 630, 640},
      {"left", 12, 0, false, false, 0, 12},
      {"twice before the redraw", 10, 0, true, false, 0, 20},
      {"death screen", -10, 0, false, true, 630, 640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawManager::ResetForTests();
    const_cast<DibSection16*>(BackBufferBitmap())->pixels.assign(640 * 480, 0x7FFF);
    GraphicManager::DeathScreenCounter = c.deathScreen ? 1 : 0;
    DrawManager::ScrollView(c.dx, c.dy);
    if (c.again) DrawManager::ScrollView(c.dx, c.dy);
    DrawManager::RedrawDirtyRects();
    GraphicManager::DeathScreenCounter = 0;
    auto at = [](int x, int y) { return BackBufferPixels()[DrawManager::RingIndex(x, y)]; };
    int lit = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = c.left; x < c.right; ++x) lit += at(x, y) != 0;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(at(320, 240), 0x7FFF);
  }
}

// A picture copied into the window lands at each pixel's place in the
// ring, whichever row the ring's end falls in: rows before it, the row it
// cuts in two, rows after it, narrow strips and wide ones.
TEST_F(DirtyRectTest, ACopyIntoTheWindowFollowsTheRing) {
  struct Case {
    const char* name;
    int32_t offset;  // the ring's start
    ScreenRect r;
  };
  const Case cases[] = {
      {"no wrap", 0, {630, 0, 640, 480}},
      {"narrow, the end cuts a row", 640 * 200 + 5, {630, 0, 640, 480}},
      {"narrow, the end at a row's start", 640 * 200, {630, 0, 640, 480}},
      {"narrow, all after the end", 640 * 470 + 7, {2, 20, 8, 40}},
      {"wide, the end cuts a row", 640 * 475 + 100, {0, 0, 640, 6}},
      {"wide, the end cuts its last row", 640 * 476 + 320, {10, 0, 630, 4}},
      {"one pixel, the last before the end", 640 * 479 + 1, {638, 0, 639, 1}},
      {"one row, cut", 640 * 100 + 300, {0, 379, 640, 380}},
      {"the end at the last pixel", 1, {0, 470, 640, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const_cast<DibSection16*>(BackBufferBitmap())->pixels.assign(640 * 480, 0x7FFF);
    DrawManager::SetRingOffset(c.offset);
    const int32_t pitch = 700;
    std::vector<uint16_t> picture(size_t(pitch) * 480);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = uint16_t(1 + i % 30000);
    DrawManager::CopyToRing(c.r, picture.data(), pitch);
    auto at = [](int x, int y) { return BackBufferPixels()[DrawManager::RingIndex(x, y)]; };
    int32_t wrong = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        const bool inside = x >= c.r.left && x < c.r.right && y >= c.r.top && y < c.r.bottom;
        const uint16_t want = inside ? picture[size_t(y - c.r.top) * pitch + size_t(x - c.r.left)] : uint16_t(0x7FFF);
        wrong += at(x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
  DrawManager::SetRingOffset(0);
}

TEST_F(DirtyRectTest, VisibleCells) {
  const int16_t* cells = DrawManager::VisibleCells();
  // (row, column) = (30, 1), (29, 2), ... along diagonal 31 first.
  EXPECT_EQ(cells[0], 30 * 64 + 1);
  EXPECT_EQ(cells[1], 29 * 64 + 2);
  int player = -1;
  for (int i = 0; i < kVisibleCellCount; ++i) {
    const int row = cells[i] / 64, column = cells[i] % 64;
    EXPECT_LE(std::abs(column - row), 29);
    EXPECT_GE(row + column, 31);
    EXPECT_LE(row + column, 97);
    if (i > 0) {
      const int pr = cells[i - 1] / 64, pc = cells[i - 1] % 64;
      EXPECT_TRUE(pr + pc < row + column || (pr + pc == row + column && pr > row)) << i;
    }
    if (row == 32 && column == 32) player = i;
  }
  EXPECT_GT(player, kVisibleCellCount / 3);
  EXPECT_LT(player, 2 * kVisibleCellCount / 3);
}

TEST_F(DirtyRectTest, ARectangleTouchingAnItemsEdgeDrawsIt) {
  BoxItem* box = Add(40, 30, 0, 44, 44, 0x100);
  DrawView::offsetX = box->left - 100;
  DrawView::offsetY = box->top - 100;
  DrawManager::ClearDirtyRects();
  // The item covers screen {100, 100, 144, 144}; this rectangle ends where
  // it begins.
  Dirty({50, 50, 100, 100});
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(box->draws, 1);
  Dirty({144, 144, 150, 150});
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(box->draws, 2);
  Dirty({145, 145, 150, 150});
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(box->draws, 2);
}

TEST_F(DirtyRectTest, AFullRedrawCoversTheGameWindowOfTheFrame) {
  UseBackBuffer(800, 600);
  DrawManager::RequestFullRedraw();
  EXPECT_EQ(Text(Rects()), "{0,0,640,480}");
  SetGameWindowSize(800, 600);
  const_cast<DibSection16*>(BackBufferBitmap())->pixels.assign(800 * 600, 0x7FFF);
  DrawManager::roofCutAway = true;
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(BackBufferPixels()[599 * 800 + 799], 0);
}

TEST_F(DirtyRectTest, RoofCutAwayClearsEachRectangleFirst) {
  const_cast<DibSection16*>(BackBufferBitmap())->pixels.assign(640 * 480, 0x7FFF);
  DrawManager::roofCutAway = true;
  DrawManager::SetRingOffset(640 * 100 + 7);
  Dirty({10, 10, 20, 20});
  DrawManager::RedrawDirtyRects();
  auto at = [](int x, int y) { return BackBufferPixels()[DrawManager::RingIndex(x, y)]; };
  EXPECT_EQ(at(10, 10), 0);
  EXPECT_EQ(at(19, 19), 0);
  EXPECT_EQ(at(20, 19), 0x7FFF);
  EXPECT_EQ(at(9, 10), 0x7FFF);
}

// A redraw walks only the cells whose bounds meet its rectangle; the bounds
// hold whatever is linked into a cell, however far its rectangle reaches,
// and a walk of the cell makes them exact again.
TEST_F(DirtyRectTest, CellsAreSkippedOnlyWhenNothingInThemCanMeetTheRectangle) {
  BoxItem* near = Add(40, 30, 0, 44, 44, 0x100);
  DrawView::offsetX = near->left - 100;
  DrawView::offsetY = near->top - 100;
  // A box linked at a far tile whose rectangle covers the whole window.
  BoxItem* wide = Add(25, 50, 0, 10, 10, 0x200);
  wide->fixedRect = ScreenRect{DrawView::offsetX - 1000, DrawView::offsetY - 1000, DrawView::offsetX + 2000,
                               DrawView::offsetY + 2000};
  wide->AddToDrawList();
  DrawManager::ClearDirtyRects();
  struct Case {
    ScreenRect dirty;
    int nearDraws, wideDraws;
  } cases[] = {
      {{100, 100, 110, 110}, 1, 1},   // both
      {{400, 300, 410, 310}, 1, 2},   // only the wide one
      {{143, 143, 160, 160}, 2, 3},   // the near one by its last pixel
  };
  for (const Case& c : cases) {
    Dirty(c.dirty);
    DrawManager::RedrawDirtyRects();
    EXPECT_EQ(near->draws, c.nearDraws) << Text(c.dirty);
    EXPECT_EQ(wide->draws, c.wideDraws) << Text(c.dirty);
  }
  const ScreenRect& bounds = DrawMapThingie::cellBounds[50][25];
  EXPECT_EQ(Text(bounds), Text(wide->Rect()));
  // Taken out, the cell keeps its bounds until a walk finds it empty.
  wide->RemoveFromDrawList();
  EXPECT_EQ(Text(bounds), Text(wide->fixedRect.value()));
  Dirty({400, 300, 410, 310});
  DrawManager::RedrawDirtyRects();
  EXPECT_EQ(wide->draws, 3);
  EXPECT_EQ(Text(bounds), Text(DrawMapThingie::kNoBounds));
}

// A rectangle that drawing dirties in the middle of a frame (a mobile whose
// frames were only now read in changes its rectangle) is drawn in that
// frame with everything in it, like the rectangles the frame began with,
// though it lies far from them.
TEST_F(DirtyRectTest, ARectangleDirtiedWhileAFrameIsDrawnIsDrawnWhole) {
  // A box that dirties a far rectangle the first time it is drawn.
  struct Announcer : BoxItem {
    using BoxItem::BoxItem;
    void DrawClip(const ScreenRect* clip) override {
      BoxItem::DrawClip(clip);
      if (announce) {
        announce = false;
        Dirty(far);
      }
    }
    bool announce = false;
    ScreenRect far{};
  };
  BoxItem* ground = Add(1, 30, -128, 1 << 20, 1 << 20, 0x2000);
  ground->fixedRect = ScreenRect{-(1 << 19), -(1 << 19), 1 << 19, 1 << 19};
  ground->AddToDrawList();
  auto* announcer = new Announcer(30, 30, 0, 20, 20, 0x300);
  items_.push_back(announcer);
  announcer->AddToDrawList();
  BoxItem* far = Add(36, 28, 0, 30, 30, 0x400);
  DrawView::offsetX = announcer->left - 100;
  DrawView::offsetY = announcer->top - 100;
  DrawManager::RequestFullRedraw();
  DrawManager::RedrawDirtyRects();
  // The far box takes a new colour unannounced; the announcer, drawn in a
  // frame of two small rectangles, names its place.
  far->colour = 0x500;
  announcer->announce = true;
  announcer->far = ScreenRect{far->left - DrawView::offsetX, far->top - DrawView::offsetY,
                              far->right - DrawView::offsetX, far->bottom - DrawView::offsetY};
  ASSERT_GT(announcer->far.right, 0);
  ASSERT_LT(announcer->far.left, 640);
  Dirty({100, 100, 110, 110});
  Dirty({600, 440, 610, 450});
  DrawManager::RedrawDirtyRects();
  const std::vector<uint16_t> framed = Picture();
  DrawManager::RequestFullRedraw();
  DrawManager::RedrawDirtyRects();
  EXPECT_TRUE(framed == Picture());
}

// A scene of boxes over a background that fills everything; random moves,
// recolours, removals and scrolls; after every frame the incrementally
// redrawn picture must equal a full redraw of the same scene.
class IncrementalRedrawTest : public RedrawTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // A tile inside the visible diamond (the table's corner is 0, 0).
  static void RandomTile(int16_t* x, int16_t* y) {
    for (;;) {
      const int tx = 16 + plat::Random() % 33, ty = 16 + plat::Random() % 33;
      if (std::abs(tx - ty) <= 29 && tx + ty >= 31 && tx + ty <= 97) {
        *x = int16_t(tx);
        *y = int16_t(ty);
        return;
      }
    }
  }

  std::vector<uint16_t> FullRedrawPicture() {
    const std::vector<uint16_t> buffer = BackBufferBitmap()->pixels;
    const int32_t ring = DrawManager::RingOffset();
    DrawManager::RequestFullRedraw();
    DrawManager::RedrawDirtyRects();
    std::vector<uint16_t> picture = Picture();
    // Back to the incremental state: the buffer and its ring.
    const_cast<DibSection16*>(BackBufferBitmap())->pixels = buffer;
    DrawManager::SetRingOffset(ring);
    return picture;
  }
};

TEST_P(IncrementalRedrawTest, MatchesAFullRedraw) {
  UseBackBuffer(GetParam().first, GetParam().second);
  plat::SeedRandom(20240601);
  // The background: the first visible cell, below everything.
  BoxItem* ground = Add(1, 30, -128, 1 << 20, 1 << 20, 0x2000);
  ground->fixedRect = ScreenRect{-(1 << 19), -(1 << 19), 1 << 19, 1 << 19};
  ground->AddToDrawList();
  std::vector<BoxItem*> boxes;
  for (int i = 0; i < 120; ++i) {
    int16_t tx, ty;
    RandomTile(&tx, &ty);
    boxes.push_back(Add(tx, ty, int16_t(plat::Random() % 40 - 20), 10 + plat::Random() % 80, 10 + plat::Random() % 90,
                        uint16_t(plat::Random())));
  }
  DrawView::offsetX = -320;
  DrawView::offsetY = 1000;
  DrawManager::RequestFullRedraw();
  DrawManager::RedrawDirtyRects();

  for (int frame = 0; frame < 60; ++frame) {
    const int changes = 1 + plat::Random() % 6;
    for (int c = 0; c < changes; ++c) {
      BoxItem* box = boxes[size_t(plat::Random()) % boxes.size()];
      switch (plat::Random() % 5) {
        case 0:   // moved
          RandomTile(&box->x, &box->y);
          box->AddToDrawList();
          break;
        case 1:   // a new look in place
          box->colour = uint16_t(plat::Random());
          CDrawItem::InvalidateRect(box);
          break;
        case 2:   // taken away or put back
          if (box->inDrawList)
            box->RemoveFromDrawList();
          else
            box->AddToDrawList();
          break;
        case 3:   // grown, re-inserted
          box->width = 10 + plat::Random() % 120;
          box->z = int16_t(plat::Random() % 40 - 20);
          box->AddToDrawList();
          break;
        default: {   // the view scrolls
          const int dx = plat::Random() % 91 - 45, dy = plat::Random() % 61 - 30;
          DrawView::offsetX -= dx;
          DrawView::offsetY -= dy;
          DrawManager::ScrollView(dx, dy);
          break;
        }
      }
      ExpectListInvariant();
    }
    DrawManager::RedrawDirtyRects();
    const std::vector<uint16_t> incremental = Picture();
    ASSERT_EQ(incremental, FullRedrawPicture()) << "frame " << frame << ", ring " << DrawManager::RingOffset();
  }
  EXPECT_NE(DrawManager::RingOffset(), 0);
}

INSTANTIATE_TEST_SUITE_P(BufferSizes, IncrementalRedrawTest,
                         ::testing::Values(std::make_pair(640, 480), std::make_pair(700, 532)));

}  // namespace
