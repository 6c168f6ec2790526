// The journal window: it follows the newest text until the player scrolls,
// the arrows move by six rows, the jump button brings the newest back, the
// thumb and the track scroll, a resize keeps the newest at the bottom, and
// the window minimises into the grid of minimised windows.
#include <gtest/gtest.h>

#include "SpeechFixture.h"
#include "app/KOCfg.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/ResizeGump.h"
#include "menus/TextGump.h"

namespace speechtest {
namespace {

class JournalWindow : public SpeechTest {
 protected:
  void Fill(int n) {
    for (int i = 0; i < n; ++i) TextManager::AddMessage(("entry number " + std::to_string(i)).c_str(), 0);
  }
  // The entry shown last in the window's text area.
  static const JournalEntry* LastShown(CTextGump* w) {
    int32_t y = w->textTop - w->lineOffset;
    const JournalEntry* e = w->firstVisible;
    while (e && e->next && y + w->EntryHeight(e) <= w->textBottom) {
      y += w->EntryHeight(e);
      e = e->next;
    }
    return e;
  }
};

TEST_F(JournalWindow, AnEmptyJournalShowsTheBackgroundAndTheArrowsOnlyMarkItScrolled) {
  auto* w = new CTextGump(20, 20);
  EXPECT_EQ(w->firstVisible, nullptr);
  EXPECT_FALSE(w->IsScrolledAway());
  w->ScrollUp();
  EXPECT_TRUE(w->IsScrolledAway());
  EXPECT_EQ(w->firstVisible, nullptr);
  delete w;
}

TEST_F(JournalWindow, ItFollowsTheNewestUntilScrolledAndTheJumpButtonBringsItBack) {
  Fill(30);
  auto* w = new CTextGump(20, 20);
  EXPECT_EQ(LastShown(w), TextManager::Newest());
  const JournalEntry* top = w->firstVisible;
  w->ScrollUp();
  w->ScrollUp();
  EXPECT_TRUE(w->IsScrolledAway());
  const JournalEntry* scrolledTop = w->firstVisible;
  const int32_t scrolledOffset = w->lineOffset;
  EXPECT_TRUE(scrolledTop != top || scrolledOffset != 0);
  TextManager::AddMessage("something new", 0);
  EXPECT_EQ(w->firstVisible, scrolledTop);
  EXPECT_EQ(w->lineOffset, scrolledOffset);
  // The jump button flips back to its first frame and follows again.
  w->jump->OnLButtonDown(1, 1);
  w->jump->OnLButtonUp(1, 1);
  EXPECT_FALSE(w->IsScrolledAway());
  EXPECT_EQ(LastShown(w), TextManager::Newest());
  TextManager::AddMessage("newer still", 0);
  EXPECT_EQ(LastShown(w), TextManager::Newest());
  delete w;
}

// Each line is drawn over the scroll the window keeps, with the heights it
// keeps of the entries: the picture is, pixel for pixel, the one a window
// made afresh shows, for short lines, lines that wrap, Unicode lines, and
// after a resize.
TEST_F(JournalWindow, ANewLineLeavesThePictureAWindowMadeAfreshShows) {
  Fill(30);
  auto* w = new CTextGump(20, 20);
  auto sameAsAfresh = [&] {
    auto* fresh = new CTextGump(20, 20);
    if (fresh->height != w->height) fresh->SetSize(w->width, w->height, 0);
    const bool same = fresh->FrameBitmap(0) && w->FrameBitmap(0) &&
                      fresh->FrameBitmap(0)->pixels == w->FrameBitmap(0)->pixels;
    delete fresh;
    return same;
  };
  EXPECT_TRUE(sameAsAfresh());
  for (int i = 0; i < 4; ++i) {
    TextManager::AddMessage(i % 2 ? "a short line"
                                  : "a much longer line, one that wraps over more than a single row of the "
                                    "journal's text area, and then some more",
                            uint32_t(i * 10));
    EXPECT_TRUE(sameAsAfresh()) << i;
  }
  TextManager::AddUnicodeMessage(u"a Unicode line", 33);
  EXPECT_TRUE(sameAsAfresh());
  w->SetSize(w->width, w->height + 40, 0);
  EXPECT_TRUE(sameAsAfresh());
  TextManager::AddMessage("after the resize", 0);
  EXPECT_TRUE(sameAsAfresh());
  delete w;
}

// The lock toggle and the grip, clicked where they are drawn: the toggle
// follows the newest text again, the grip starts a band of the window's
// width from 220 pixels high.
TEST_F(JournalWindow, TheLockToggleAndTheGripAnswerClicks) {
  Fill(30);
  auto* w = new CTextGump(20, 20);
  w->ScrollUp();
  ASSERT_TRUE(w->IsScrolledAway());
  desk.Frame();
  ASSERT_TRUE(desk.ClickOn(w->jump));
  EXPECT_FALSE(w->IsScrolledAway());
  EXPECT_EQ(LastShown(w), TextManager::Newest());
  CButtonGump* grip = gumptest::GumpHarness::ButtonWithArt(w, CTextGump::kGripArt);
  ASSERT_NE(grip, nullptr);
  desk.Advance(1000);
  desk.Frame();
  ASSERT_TRUE(desk.ClickOn(grip));
  auto* band = dynamic_cast<ResizeGump*>(CGumpManager::head);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->target, w);
  EXPECT_EQ(band->minHeight, CTextGump::kMinHeight);
  EXPECT_EQ(band->maxWidth, w->width);
  delete band;
  delete w;
}

TEST_F(JournalWindow, ArrowsMoveSixRowsThroughAnEntry) {
  Fill(30);
  auto* w = new CTextGump(20, 20);
  w->firstVisible = TextManager::Oldest()->next;
  w->lineOffset = 8;
  w->ScrollUp();
  EXPECT_EQ(w->lineOffset, 2);
  w->ScrollUp();
  EXPECT_EQ(w->firstVisible, TextManager::Oldest());
  EXPECT_EQ(w->lineOffset, 2 - 6 + w->EntryHeight(TextManager::Oldest()));
  w->ScrollDown();
  EXPECT_EQ(w->firstVisible, TextManager::Oldest()->next);
  delete w;
}

TEST_F(JournalWindow, TheThumbAtItsEndsShowsTheOldestOrTheNewest) {
  Fill(40);
  auto* w = new CTextGump(20, 20);
  w->OnThumbMove(0, 100, w->thumb);
  EXPECT_EQ(w->firstVisible, TextManager::Oldest());
  EXPECT_EQ(w->lineOffset, 0);
  w->OnThumbMove(100, 100, w->thumb);
  EXPECT_EQ(w->firstVisible, TextManager::Newest());
  w->OnThumbMove(50, 100, w->thumb);
  EXPECT_NE(w->firstVisible, TextManager::Oldest());
  EXPECT_NE(w->firstVisible, TextManager::Newest());
  delete w;
}

TEST_F(JournalWindow, ResizingTallerKeepsTheNewestAtTheBottom) {
  Fill(40);
  auto* w = new CTextGump(20, 20);
  const JournalEntry* top = w->firstVisible;
  w->SetSize(w->width + 3, w->height + 100, 0);
  EXPECT_EQ(w->width % 8, 0);
  EXPECT_EQ(w->textBottom, w->height - 78);
  EXPECT_EQ(LastShown(w), TextManager::Newest());
  EXPECT_NE(w->firstVisible, top);
  delete w;
}

TEST_F(JournalWindow, ItsButtonMinimisesItIntoTheGridAndADoubleClickRestoresIt) {
  g_Config.autoArrangeMinimized = 1;
  ClearMinimizedSlots();
  auto* w = new CTextGump(200, 100);
  CGump* minimise = nullptr;
  for (CGump* c = w->firstChild; c; c = c->next)
    if (c->x == 137 && c->y == 0) minimise = c;
  ASSERT_NE(minimise, nullptr);
  minimise->OnLButtonDown(1, 1);
  minimise->OnLButtonUp(1, 1);
  ASSERT_TRUE(w->IsMinimised());
  // The first cell of the grid, only the small face answering the pointer.
  EXPECT_EQ(w->x, 16);
  EXPECT_EQ(w->y, 16);
  EXPECT_EQ(MinimizedSlotCount(), 1);
  EXPECT_FALSE(w->HitTest(w->altWidth + 2, w->altHeight + 2));
  w->OnLButtonDown(2, 2);
  w->OnLButtonUp(2, 2);
  w->OnLButtonDown(2, 2);
  w->OnLButtonUp(2, 2);
  EXPECT_FALSE(w->IsMinimised());
  EXPECT_EQ(w->x, 200);
  EXPECT_EQ(w->y, 100);
  EXPECT_EQ(MinimizedSlotCount(), 0);
  // Minimised again it takes its cell back.
  w->Minimize();
  EXPECT_EQ(w->x, 16);
  EXPECT_EQ(w->y, 16);
  delete w;
  EXPECT_EQ(MinimizedSlotCount(), 0);
}


}  // namespace
}  // namespace speechtest

namespace speechtest {
namespace {

TEST_F(JournalWindow, APressOnTheTrackAboveTheThumbPagesTenEntriesOlder) {
  Fill(60);
  auto* w = new CTextGump(20, 20);
  const JournalEntry* top = w->firstVisible;
  int32_t before = 0;
  for (const JournalEntry* e = TextManager::Oldest(); e != top; e = e->next) ++before;
  w->TrackPress(w->textTop);
  EXPECT_TRUE(w->IsScrolledAway());
  int32_t after = 0;
  for (const JournalEntry* e = TextManager::Oldest(); e != w->firstVisible; e = e->next) ++after;
  EXPECT_EQ(after, before - CTextGump::kPageEntries);
  w->TrackPress(w->textBottom);
  int32_t back = 0;
  for (const JournalEntry* e = TextManager::Oldest(); e != w->firstVisible; e = e->next) ++back;
  EXPECT_EQ(back, before);
  delete w;
}

}  // namespace
}  // namespace speechtest
