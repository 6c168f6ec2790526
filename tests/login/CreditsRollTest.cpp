// The credits roll: the file's directives and text lines, the song list,
// the scroll with its catch-up, the end by itself and by input, and the
// menu background put back.
#include <gtest/gtest.h>

#include <string>

#include "app/Presentation.h"
#include "gumps/GumpTestSupport.h"
#include "login/CreditsRoll.h"
#include "platform/platform.h"

namespace gumptest {
namespace {

// Keeps the calls in the order they arrive, so a test can compare the whole sequence and also
// catch a stop or a play too many.
struct RecordingMusic : CreditsMusic {
  void Stop() override { calls.push_back("stop"); }
  void PlaySong(int32_t song, bool force) override {
    calls.push_back("play " + std::to_string(song) + (force ? " forced" : ""));
  }
  // endNext works once: reading it clears it, so one song end is reported to one call. If it
  // stayed set, each later frame would start another song.
  bool SongEnded() override {
    const bool e = endNext;
    endNext = false;
    return e;
  }
  std::vector<std::string> calls;
  bool endNext = false;
};

// The song list and the defaults belong to the caller and are changed by the parse, so a test can
// look at what the directives left behind.
std::vector<CreditLine> Parse(const std::string& text, CycleList* songs, CreditDefaults* d) {
  std::vector<CreditLine> lines;
  ParseCredits(text.data(), text.size(), &lines, songs, d);
  return lines;
}

TEST(CreditsFile, ColourAndFontApplyToTheNextLineAndTheDefaultsToEveryLater) {
  CreditDefaults d;
  CycleList songs;
  // The text mixes the line ends \n, \r\n, \r and \n\r. The two-character ends must count once, or
  // there would be more than six lines. Directive lines yield no credit line, which leaves plain,
  // red, after, later, the empty line and last.
  const std::vector<CreditLine> lines = Parse(
      "plain\n! color #FF0000 font 2\nred\nafter\r\n! defaultcolor #0000FF defaultfont 1\rlater\n\r! = song 5 junk song\n"
      "\nlast",
      &songs, &d);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].text, u"plain");
  EXPECT_EQ(lines[0].colour, 0x7777);
  EXPECT_EQ(lines[0].font, 0);
  // Colours are packed to five bits a channel: FF becomes 31, so red is 31 << 10 = 0x7C00 and the
  // blue of the later lines is 31.
  EXPECT_EQ(lines[1].colour, 0x7C00);
  EXPECT_EQ(lines[1].font, 2);
  EXPECT_EQ(lines[2].colour, 0x7777);
  EXPECT_EQ(lines[2].font, 0);
  EXPECT_EQ(lines[3].text, u"later");
  EXPECT_EQ(lines[3].colour, 31);
  EXPECT_EQ(lines[3].font, 1);
  EXPECT_EQ(lines[4].text, u"") << "an empty line is a line";
  EXPECT_EQ(lines[5].colour, 31);
  EXPECT_EQ(d.colour, 31);
  EXPECT_EQ(d.font, 1);
  ASSERT_EQ(songs.count, 1) << "a keyword without a value ends the line";
  EXPECT_EQ(songs.Current(), 5);
  // Keywords are case-sensitive; "!" must stand alone.
  CreditDefaults fresh;
  CycleList none;
  // A line starting with "! " is swallowed even when its keyword is unknown, so only x and the
  // "!color 5" line remain, the latter as plain text.
  const std::vector<CreditLine> other = Parse("! Color #FF0000\nx\n!color 5\n", &none, &fresh);
  ASSERT_EQ(other.size(), 2u);
  EXPECT_EQ(other[0].colour, 0x7777);
  EXPECT_EQ(other[1].text, u"!color 5");
}

TEST(CreditsFile, TheSongListHoldsThirtyTwoAndWraps) {
  CycleList list;
  // An empty list answers 0 from both calls.
  EXPECT_EQ(list.Current(), 0);
  EXPECT_EQ(list.Next(), 0);
  // Forty pushes into thirty-two places: the last eight must not raise the count.
  for (int i = 0; i < 40; ++i) list.Push(i + 1);
  EXPECT_EQ(list.count, 32);
  list.Clear();
  list.Push(8);
  list.Push(9);
  EXPECT_EQ(list.Current(), 8);
  // Next moves first and then answers, so from 8 it gives 9, and from the last entry it returns to
  // 8.
  EXPECT_EQ(list.Next(), 9);
  EXPECT_EQ(list.Next(), 8);
}

class CreditsRollTest : public HarnessTest {
 protected:
  // The defaults are shared by all rolls and a file's directives can change them, so each test
  // starts and ends with fresh ones.
  void SetUp() override {
    HarnessTest::SetUp();
    CreditsMusicSlot::Set(&music);
    CreditsDefaults() = CreditDefaults();
  }
  // The slot points at a member of this fixture, so it is emptied before the fixture is destroyed.
  void TearDown() override {
    CreditsMusicSlot::Set(nullptr);
    CreditsDefaults() = CreditDefaults();
    HarnessTest::TearDown();
  }
  RecordingMusic music;
};

TEST_F(CreditsRollTest, TheKitsFileScrollsOnePixelAFrameFromThirtyBelow) {
  CreditsRoll roll;
  ASSERT_TRUE(roll.LoadCreditsFile());
  ASSERT_GT(roll.lines.size(), 5u);
  EXPECT_EQ(roll.songs.count, 2);
  EXPECT_EQ(roll.offset, -30);
  for (const CreditLine& l : roll.lines) EXPECT_GT(l.height, 0);
  // The first line enters the screen's bottom after 30 frames.
  for (int i = 0; i < 30; ++i) roll.Advance();
  EXPECT_EQ(roll.offset, 0);
  const int32_t first = roll.lines[0].height;
  for (int i = 0; i < first + 480; ++i) roll.Advance();
  EXPECT_EQ(roll.topLine, 1);
  EXPECT_EQ(roll.offset, 480) << "the second line stands where the first ended";
  // Drawn: the first lines in their colours over the background.
  std::vector<uint16_t> picture(640 * 480);
  CreditsRoll fresh;
  ASSERT_TRUE(fresh.LoadCreditsFile());
  // At 300 the first line's top stands 300 pixels above the bottom edge, at row 180, so there is
  // text to see.
  fresh.offset = 300;
  fresh.Draw(picture.data());
  EXPECT_TRUE(KeepPicture("credits-roll", 640, 480, picture));
  std::vector<uint16_t> background(640 * 480);
  // Without lines the same roll draws the bare background, which gives the picture to compare
  // with.
  fresh.lines.clear();
  fresh.Draw(background.data());
  EXPECT_NE(picture, background) << "the lines are drawn over the background";
}

TEST_F(CreditsRollTest, ASlowFrameIsMadeUpAndAFastOneWaits) {
  CreditsRoll roll;
  ASSERT_TRUE(roll.LoadCreditsFile());
  // owed is the time in milliseconds until the next pixel is due, and a negative value is
  // lateness. The frame makes its own pixel and one for each whole period in 70.
  roll.owed = -70;
  const int32_t before = roll.offset;
  const uint32_t start = plat::Ticks();
  ASSERT_TRUE(roll.Frame());
  EXPECT_EQ(roll.offset - before, 3) << "two whole periods behind: three pixels";
  EXPECT_EQ(plat::Ticks() - start, 0u) << "no waiting while behind";
  roll.owed = 45;
  const uint32_t waited = plat::Ticks();
  ASSERT_TRUE(roll.Frame());
  EXPECT_EQ(plat::Ticks() - waited, 45u);
}

TEST_F(CreditsRollTest, AKeyStopsTheRollAndTheMenuBackgroundComesBack) {
  // The key is queued before the roll starts, so the first look at the input finds it and
  // RunCredits returns early.
  plat::InjectKey(plat::kKeyEnter, 0, true);
  EXPECT_TRUE(RunCredits());
  EXPECT_EQ(music.calls, (std::vector<std::string>{"stop", "play 8 forced", "stop"}));
}

TEST_F(CreditsRollTest, TheRollEndsByItselfAndPlaysTheSongsInTurn) {
  CreditsRoll roll;
  ASSERT_TRUE(roll.LoadCreditsFile());
  int32_t total = 0;
  for (const CreditLine& l : roll.lines) total += l.height;
  int advances = 0;
  // The bound keeps a roll that never stops from hanging the test run.
  while (!roll.stopped && advances < 100000) {
    roll.Advance();
    ++advances;
  }
  EXPECT_EQ(size_t(roll.topLine) + 1, roll.lines.size());
  // 30 frames to reach the bottom edge, one for each pixel of text, and 480 for the last line's
  // end to cross the screen.
  EXPECT_EQ(advances, 30 + total + 480) << "until the last line has left the top";
  // The first song ended: the second follows, then the first again.
  CreditsRoll playing;
  ASSERT_TRUE(playing.LoadCreditsFile());
  // Loading plays nothing by itself. The file's songs are 8 and 9 with 8 current, so the first end
  // brings 9 and the second wraps to 8.
  music.endNext = true;
  ASSERT_TRUE(playing.Frame());
  music.endNext = true;
  ASSERT_TRUE(playing.Frame());
  EXPECT_EQ(music.calls, (std::vector<std::string>{"play 9 forced", "play 8 forced"}));
}

}  // namespace
}  // namespace gumptest
