// Where a window opens while the menu bar is shown: one that would open in
// the bar's band opens lower by the bar's height, but never so low that its
// bottom edge leaves the screen (for one taller than the room below the bar,
// its lowest control), and never higher than it asked for; one below the
// bar that has room there rises until it is whole.
#include <gtest/gtest.h>

#include <string>

#include "app/EntryLinks.h"
#include "gumps/GumpManager.h"
#include "gumps/MenubarClearance.h"
#include "support/GumpHarness.h"
#include "windows/MenubarGump.h"
#include "support/InGameAnswer.h"

namespace {

class MenubarClearanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    game.Install();
    desk.Frame();
  }
  void TearDown() override {
    desk.End();
    game.Remove();
  }

  gumptest::GumpHarness desk;
  test::InGameAnswer game;
};

TEST_F(MenubarClearanceTest, AWindowOpensBelowTheBarAsFarAsTheScreenLetsIt) {
  ASSERT_EQ(MenubarBottom(), CMenubarGump::kHeight);
  constexpr int32_t kBar = CMenubarGump::kHeight, kScreen = 480;
  // A window with a control along its foot: its lowest edge `foot` rows
  // down (0: none).
  const struct {
    const char* what;
    int32_t y, height, opensAt, foot = 0;
  } kCases[] = {
      {"at the top, short", 0, 200, kBar},
      {"in the band, short", 10, 200, 10 + kBar},
      {"just fits below the bar", 0, kScreen - kBar, kBar},
      {"would leave the screen by 20: moved 20 less", 20, kScreen - kBar, kBar},
      {"a little too tall for the room below the bar", 0, kScreen - 10, 10},
      {"as tall as the screen (the web window)", 0, kScreen, 0},
      {"taller than the screen", 10, kScreen + 40, 10},
      {"already off the bottom: kept", 20, kScreen, 20},
      {"below the bar", kBar, 300, kBar},
      {"below the bar, off the bottom", 100, kScreen, 100},
      {"below the bar, would leave the screen by 10: rises 10", 90, 400, 80},
      {"below the bar, as tall as the room, lower: rises to the bar", 200, kScreen - kBar, kBar},
      {"too tall, its buttons well above its foot", 0, kScreen, kBar, kScreen - 40},
      {"too tall, its buttons 10 above its foot", 0, kScreen, 10, kScreen - 10},
      {"too tall, a grip in its corner", 0, kScreen, 0, kScreen},
      {"fits: whole, whatever its buttons", 20, kScreen - kBar, kBar, kScreen - 100},
  };
  for (const auto& c : kCases) {
    auto* g = new CGump(50, c.y, nullptr, nullptr, 1, 100, c.height);
    if (c.foot > 0) CGumpManager::AddGump(new CGump(10, c.foot - 20, nullptr, nullptr, 1, 40, 20), g);
    CGumpManager::AddGump(g, nullptr);
    EXPECT_EQ(g->y, c.opensAt) << c.what;
    EXPECT_EQ(g->x, 50) << c.what;
    delete g;
  }
}

}  // namespace
