// Texts of the demo a player could not make out, read off the screen of the
// program a user runs, against the loopback shard, by injected input only:
// the character's name in its slot on the character list, and the
// almanac's title and author on its title page, whose letters must be as
// dark as the pages' own lines. Pictures stay beside the test program
// (pictures/legible-*.bmp, pictures/read-*.bmp).
#include <algorithm>
#include <string>
#include <vector>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadReading.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "gumps/InputControl.h"
#include "gumps/UnicodeInputControl.h"
#include "login/LoginGump.h"
#include "menus/BookGump.h"
#include "tools/shard/ShardBooks.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 20000;

// The brightness (0 to 31) of the darkest pixel of a rectangle of the last
// frame: the ink of the text written there.
int32_t DarkestIn(const ScreenRect& r) {
  const plat::Frame& f = plat::LastFrame();
  int32_t darkest = 31;
  for (int32_t y = std::max(0, r.top); y < std::min(f.height, r.bottom); ++y)
    for (int32_t x = std::max(0, r.left); x < std::min(f.width, r.right); ++x) {
      const uint16_t p = f.pixels[size_t(y) * size_t(f.width) + size_t(x)];
      darkest = std::min(darkest, (((p >> 10) & 31) * 30 + ((p >> 5) & 31) * 59 + (p & 31) * 11) / 100);
    }
  return darkest;
}

class DemoLegibleTextRoad : public RoadFixture {};

TEST_F(DemoLegibleTextRoad, TheCharacterNameAndTheBookTitleRead) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "legible-");
  // The book opens where the menu bar would stand.
  player.HideMenubar();
  bool listSeen = false;
  std::string name, title, author;
  int32_t titleInk = 31, authorInk = 31, pageInk = 0;
  // Read in the last frame before the player picks the character.
  auto readList = [&] {
    if (listSeen || player.screen() != RoadScreen::CharacterList ||
        player.framesOnScreen() < RoadPlayer::kLookFrames - 1)
      return;
    listSeen = true;
    CInputControlSub* row = GetLoginGump()->rows[0];
    if (CanRead()) name = ReadScreen(PartOf(row, 0, 0, row->width, row->height), "character-name");
  };
  std::vector<Step> steps = {
      OpenAlmanacStep(),
      {"read its title page",
       [&] {
         CBookGump* b = BookOf(shard::kDemoAlmanac);
         const ScreenRect titleRect = PartOf(b->titleField.get(), 0, 0, b->titleField->width, b->titleField->height);
         const ScreenRect authorRect = PartOf(b->authorField.get(), 0, 0, b->authorField->width, b->authorField->height);
         titleInk = DarkestIn(titleRect);
         authorInk = DarkestIn(authorRect);
         // The first lines of page 1, above its number.
         pageInk = DarkestIn(PartOf(b, CBookGump::kRightX, CBookGump::kTextTop, CBookGump::kRightRight,
                                    CBookGump::kTextTop + 40));
         if (CanRead()) {
           title = ReadScreen(titleRect, "book-title");
           author = ReadScreen(authorRect, "book-author");
         }
         return true;
       },
       [] { return true; }},
      CloseAlmanacStep(),
  };
  StepRunner run(std::move(steps), "legible-");
  PlaySteps(player, run, kFrameLimit, readList);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_TRUE(listSeen);
  // As dark as the lines of the page beside them.
  EXPECT_LE(titleInk, pageInk);
  EXPECT_LE(authorInk, pageInk);
  if (!CanRead()) GTEST_SKIP() << "the OCR program tesseract is not installed: the screens were not read";
  // The chosen row's name: ink on the slot's smooth parchment.
  EXPECT_NE(name.find("aldric"), std::string::npos) << "the character's name read \"" << name << "\"";
  EXPECT_NE(title.find("loopback almanac"), std::string::npos) << "the title read \"" << title << "\"";
  EXPECT_NE(author.find("brenna"), std::string::npos) << "the author read \"" << author << "\"";
}

}  // namespace
