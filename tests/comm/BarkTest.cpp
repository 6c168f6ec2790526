// Overhead texts: how long they stay, the outline of the Unicode ones, the
// half blend of a covered text in both pixel formats, a chain that no
// longer fits the game area, the edge of the game area, and a right click.
#include <gtest/gtest.h>

#include "SpeechFixture.h"
#include "comm/CommServices.h"
#include "gumps/DrawPass.h"
#include "menus/TextGump.h"
#include "world/ObjectPools.h"

namespace speechtest {
namespace {

TEST(BarkTime, FourSecondsPerLineByDefault) {
  g_Config.barkTimeModifier = 100;
  g_Config.scaleBarkTimes = 1;
  EXPECT_EQ(BarkDisplayTime(1), 4000u);
  EXPECT_EQ(BarkDisplayTime(3), 12000u);
  g_Config.scaleBarkTimes = 0;
  g_Config.barkTimeModifier = 50;
  EXPECT_EQ(BarkDisplayTime(3), 2000u);
  g_Config.barkTimeModifier = 100;
  g_Config.scaleBarkTimes = 1;
}

TEST(Outline, ZeroPixelsTouchingTextBecomeTheColourInsideTheBorder) {
  // 5 x 4, one text pixel at (2, 1) and one at the border (0, 3).
  std::vector<uint16_t> p(20, 0);
  p[1 * 5 + 2] = 0x7FFF;
  p[3 * 5 + 0] = 0x7FFF;
  OutlineBitmap(p.data(), 5, 4, 1);
  const std::vector<uint16_t> expected = {
      0, 0, 0, 0, 0,
      0, 1, 0x7FFF, 1, 0,
      0, 1, 1, 1, 0,
      0x7FFF, 0, 0, 0, 0,
  };
  EXPECT_EQ(p, expected);
}

TEST(CoveredBlend, HalfAndHalfIn555And565) {
  EXPECT_EQ(BlendCoveredPixel(0x7C00, 0x001F, false), uint16_t(((0x7C00 & 0x7BDE) + (0x001F & 0x7BDE)) >> 1 | 1));
  EXPECT_EQ(BlendCoveredPixel(0xF800, 0x07E0, true), uint16_t((((0xF800 >> 1) & 0x7BEF) + ((0x07E0 >> 1) & 0x7BEF)) | 1));
}

using BarkWindows = SpeechTest;

TEST_F(BarkWindows, AFourthUnkeptTextDropsTheOldestButKeptOnesStay) {
  CMobile* m = MakeMobile(0x2001, 300, 300);
  AddObjectBark(m, "kept", 0, 3, true);
  AddObjectBark(m, "one", 0, 3, false);
  AddObjectBark(m, "two", 0, 3, false);
  AddObjectBark(m, "three", 0, 3, false);
  std::vector<std::string> chain;
  for (CBarkGump* b = m->barks; b; b = b->older) chain.push_back(b->text);
  EXPECT_EQ(chain, (std::vector<std::string>{"three", "two", "kept"}));
}

TEST_F(BarkWindows, AChainTallerThanTheGameAreaLosesItsOldestAndTheNewestStays) {
  for (int i = 0; i < 60; ++i) SpeechOut().SystemMessage(("message " + std::to_string(i)).c_str(), 0, 3);
  CBarkGump* newest = CBarkGump::systemHead;
  ASSERT_NE(newest, nullptr);
  EXPECT_EQ(newest->text, "message 59");
  int32_t total = 0, count = 0;
  CBarkGump* oldest = newest;
  for (CBarkGump* b = newest; b; b = b->older, ++count) {
    total += b->height;
    oldest = b;
  }
  EXPECT_LT(count, 60);
  EXPECT_LE(total, GetGameWindowHeight() - 1);
  EXPECT_NE(oldest->text, "message 0");
  // Every text stays inside the game area, newest lowest.
  for (CBarkGump* b = newest; b && b->older; b = b->older) EXPECT_EQ(b->older->y + b->older->height, b->y);
  EXPECT_GE(oldest->y, 0);
}

TEST_F(BarkWindows, ATextAtTheRightEdgeIsShiftedInAndSlidesBackWhenItsObjectMoves) {
  CMobile* m = MakeMobile(0x2001, GetGameWindowWidth() - 2, 300);
  AddObjectBark(m, "edge of the world", 0, 3, false);
  CBarkGump* b = m->barks;
  ASSERT_NE(b, nullptr);
  const int32_t limit = GetGameWindowWidth() - 1;
  EXPECT_EQ(b->x, limit - b->width);
  EXPECT_GT(b->unclampedX, b->x);
  m->left -= 200;
  m->right -= 200;
  b->Reposition();
  EXPECT_EQ(b->x, b->unclampedX);
  EXPECT_EQ(b->x, GetGameWindowWidth() - 202 - b->width / 2);
}

TEST_F(BarkWindows, ARidersTextStandsOverTheRaisedRiderAndKeepsThereWhenTheViewMoves) {
  CMobile* walker = MakeMobile(0x2001, 200, 300);
  CMobile* rider = MakeMobile(0x2002, 400, 300);
  rider->mountOffset = -9;
  AddObjectBark(walker, "on foot", 0, 3, false);
  AddObjectBark(rider, "mounted", 0, 3, false);
  CBarkGump* w = walker->barks;
  CBarkGump* r = rider->barks;
  ASSERT_TRUE(w && r);
  EXPECT_EQ(r->anchorY, w->anchorY - 9);
  EXPECT_EQ(r->y, w->y - 9);
  const int32_t y = r->y;
  r->Reposition();
  EXPECT_EQ(r->y, y);
}

TEST_F(BarkWindows, ItGoesAfterItsTimeOrARightClick) {
  plat::UseVirtualClock(true);
  SpeechOut().SystemMessage("brief", 0, 3);
  ASSERT_EQ(Barks().size(), 1u);
  plat::AdvanceVirtualClock(4000);
  CGumpManager::UpdateBarks();
  EXPECT_EQ(Barks().size(), 1u);
  plat::AdvanceVirtualClock(1);
  CGumpManager::UpdateBarks();
  EXPECT_TRUE(Barks().empty());
  SpeechOut().SystemMessage("closed by hand", 0, 3);
  CBarkGump::systemHead->OnRButtonUp(0, 0);
  EXPECT_TRUE(Barks().empty());
  EXPECT_EQ(CBarkGump::systemHead, nullptr);
}

TEST_F(BarkWindows, ACoveredTextIsDrawnHalfTranslucent) {
  SpeechOut().SystemMessage("under", 0, 3);
  CBarkGump* under = CBarkGump::systemHead;
  EXPECT_FALSE(IsCovered(under));
  // A second bark moved over the first.
  SpeechOut().SystemMessage("over it", 0, 3);
  CBarkGump* over = CBarkGump::systemHead;
  over->x = under->x;
  over->y = under->y;
  EXPECT_TRUE(IsCovered(under));
  EXPECT_FALSE(IsCovered(over));
  EXPECT_FALSE(IsCovered(nullptr));
}

// A drawing pass finds for all the texts at once whether a visible text in
// front overlaps each, filing their places in a grid of the screen: the
// answers are those of a walk from the front, for texts over one another,
// side by side, hidden, past each edge of the screen, and with a window that
// is no text among them.
TEST_F(BarkWindows, ADrawingPassFindsTheCoveredTextsAWalkFromTheFrontFinds) {
  struct Row {
    int32_t x, y;
    bool visible;
  };
  const int32_t w = CGumpManager::ScreenWidth(), h = CGumpManager::ScreenHeight();
  const Row rows[] = {
      {10, 10, true},      {14, 12, true},       {300, 10, true},  {300, 200, false}, {302, 202, true},
      {-40, 300, true},    {-30, 302, true},     {w - 5, 50, true}, {w + 20, 52, true}, {w + 30, 54, true},
      {100, h + 10, true}, {104, h + 12, true},  {63, 100, true},   {64, 100, true},   {500, 300, true},
      {320, 250, true},    {322, 252, false},
  };
  std::vector<CBarkGump*> texts;
  for (size_t i = 0; i < std::size(rows); ++i) {
    SpeechOut().SystemMessage(i % 2 ? "a line of some length" : "short", 0, 3);
    texts.push_back(CBarkGump::systemHead);
  }
  auto* journal = new CTextGump(0, 0);
  // Side by side: the next text starts where this one ends.
  for (size_t i = 0; i < texts.size(); ++i) {
    texts[i]->x = rows[i].x;
    texts[i]->y = rows[i].y;
    texts[i]->visible = rows[i].visible;
  }
  texts[13]->x = texts[12]->x + texts[12]->width;
  std::vector<bool> walked;
  for (CBarkGump* t : texts) walked.push_back(IsCovered(t));
  EXPECT_NE(std::count(walked.begin(), walked.end(), true), 0);
  EXPECT_NE(std::count(walked.begin(), walked.end(), false), 0);
  {
    const DrawPassScope pass;
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(IsCovered(texts[i]), walked[i]) << i;
  }
  delete journal;
}

}  // namespace
}  // namespace speechtest

namespace speechtest {
namespace {

TEST_F(BarkWindows, ATranslationShowsOverItsSpeakerOnlyWhileItExists) {
  CMobile* m = MakeMobile(0x2001, 300, 300);
  CBarkGump::TranslateCallback(nullptr, 0x2001, nullptr, u"bonjour");
  ASSERT_NE(m->barks, nullptr);
  EXPECT_EQ(BarkText(m->barks), "bonjour");
  EXPECT_EQ(m->barks->hue, CBarkGump::kHighlightHue);
  CBarkGump::TranslateCallback(nullptr, 0x2002, nullptr, u"nobody");
  CBarkGump::TranslateCallback(nullptr, 0, nullptr, u"nobody");
  EXPECT_EQ(Barks().size(), 1u);
}

}  // namespace
}  // namespace speechtest

namespace speechtest {
namespace {

TEST_F(BarkWindows, AContainedItemsTextStandsWhereItWasClickedInItsOpenContainer) {
  plat::UseVirtualClock(true);
  auto* bag = new CContainerObj(0x40000001, 0x0E75, 0, true);
  CDynamicObj* coins = NewDynamicObj(0x40000002, 0x0EED, 0);
  coins->AddToContainer(bag, 40, 50, 0);
  // Without an open window of its container the text is not shown.
  AddObjectBark(coins, "unseen", 0, 3, false);
  EXPECT_EQ(coins->barks, nullptr);
  ASSERT_EQ(Barks().size(), 1u);
  EXPECT_FALSE(Barks()[0]->visible);
  plat::AdvanceVirtualClock(1);
  CGumpManager::UpdateBarks();
  EXPECT_TRUE(Barks().empty());
  CGump window;
  window.x = 100;
  window.y = 120;
  window.grabX = 30;
  window.grabY = 40;
  bag->containerGump = &window;
  AddObjectBark(coins, "seen", 0, 3, false);
  CBarkGump* b = coins->barks;
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->visible);
  EXPECT_FALSE(b->IsInGameArea());
  EXPECT_EQ(b->anchorX, 130);
  EXPECT_EQ(b->anchorY, 160);
  EXPECT_EQ(b->x, 130 - b->width / 2);
  EXPECT_EQ(b->y, 160 - b->height);
  // It does not follow the view.
  b->Reposition();
  EXPECT_EQ(b->anchorX, 130);
  coins->DeleteAllBarks();
  bag->containerGump = nullptr;
}

}  // namespace
}  // namespace speechtest
