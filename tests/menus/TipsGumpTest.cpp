// The tip and notice window: the lines its text is cut into, what each type
// opens and keeps, Previous and Next, and the saved "Don't show again".
#include <gtest/gtest.h>

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/ToggleControl.h"
#include "menus/TipsGump.h"
#include "net/MenuPackets.h"
#include "net/PacketCodec.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

// Builds tip packets byte by byte, feeds them to HandleTip and examines the window that appears at
// the head of the manager's list, or that none does. TipPacket writes the multi-byte numbers high
// byte first and fills in the length last, when the text has been added; the header alone is 10
// bytes. Other tests call CTipsGump::BreakLines directly and measure the result in the window's
// own font. The window, HandleTip and the tests share g_Config, so a test that changes showTips
// sets it back to 1.
std::vector<uint8_t> TipPacket(uint8_t type, uint32_t number, const std::string& text) {
  std::vector<uint8_t> p = {0xA6, 0, 0, type, uint8_t(number >> 24), uint8_t(number >> 16), uint8_t(number >> 8),
                            uint8_t(number), uint8_t(text.size() >> 8), uint8_t(text.size())};
  p.insert(p.end(), text.begin(), text.end());
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  return p;
}

// Gives the width in pixels in the font the window uses, so results can be compared with
// kWrapWidth.
int32_t Width(const std::string& s) {
  return FontManager::StringWidthN(CTipsGump::kFont, int32_t(s.size()), s.c_str());
}

class TipsTest : public CapturingNetTest {
 protected:
  // Runs the whole handler at once: when it returns, any new window is already at
  // CGumpManager::head. The bytes stay in a local because the view is made from a pointer to them.
  void Receive(uint8_t type, uint32_t number, const std::string& text) {
    const std::vector<uint8_t> p = TipPacket(type, number, text);
    HandleTip(PacketView(p.data(), p.size()));
  }
};

TEST_F(TipsTest, LinesEndAtCarriageReturnsAndBreakAtBlanksWithinTheWidth) {
  // The loop below grows the text until it is wide enough. If a missing font measured 0 for any
  // text, it would never end.
  ASSERT_TRUE(FontManager::HasFont(CTipsGump::kFont));
  std::string sentence;
  while (Width(sentence) <= CTipsGump::kWrapWidth * 2) sentence += "word ";
  sentence += "end";
  // The two carriage returns give "First" and an empty line. The sentence is wider than two lines,
  // so it adds at least two more.
  const std::vector<std::string> lines = CTipsGump::BreakLines("First\r\r" + sentence);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "First");
  EXPECT_EQ(lines[1], "");
  std::string joined;
  for (size_t i = 2; i < lines.size(); ++i) {
    EXPECT_LE(Width(lines[i]), CTipsGump::kWrapWidth) << lines[i];
    // Puts one blank back at each break. That this gives the sentence again shows that a break
    // drops exactly one.
    joined += (i > 2 ? " " : "") + lines[i];
  }
  // The blanks at the breaks are dropped, every word kept.
  EXPECT_EQ(joined, sentence);
}

TEST_F(TipsTest, AWordWiderThanTheLineIsSplitKeepingEveryCharacter) {
  std::string word;
  while (Width(word) <= CTipsGump::kWrapWidth * 3) word += "abcdefghij";
  const std::vector<std::string> lines = CTipsGump::BreakLines(word);
  ASSERT_GE(lines.size(), 3u);
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(Width(line), CTipsGump::kWrapWidth);
    // Joined without blanks, since a cut inside a word drops nothing.
    joined += line;
  }
  EXPECT_EQ(joined, word);
}

// A blank as the first or second character is no place to break: the line
// fills up and the long word is cut where it stops fitting.
TEST_F(TipsTest, ABlankInTheFirstTwoPlacesIsNoBreak) {
  std::string word;
  while (Width("a " + word) <= CTipsGump::kWrapWidth * 2) word += "bcdefghij";
  const std::vector<std::string> lines = CTipsGump::BreakLines("a " + word);
  ASSERT_GE(lines.size(), 2u);
  // Had the blank at index 1 been a break, the first line would be just "a".
  EXPECT_GT(lines[0].size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 2), "a ");
  std::string joined;
  for (const std::string& line : lines) {
    EXPECT_LE(Width(line), CTipsGump::kWrapWidth);
    joined += line;
  }
  EXPECT_EQ(joined, "a " + word);
}

TEST_F(TipsTest, TheLineStoreIsBounded) {
  std::string text;
  // Each "x" ended by a carriage return is a line of its own, so 300 are offered and those past
  // kMaxLines are dropped.
  for (int i = 0; i < 300; ++i) text += "x\r";
  EXPECT_EQ(CTipsGump::BreakLines(text).size(), CTipsGump::kMaxLines);
  // A text of a single character without a carriage return gives no line at all.
  EXPECT_TRUE(CTipsGump::BreakLines("a").empty());
}

TEST_F(TipsTest, TypeOneOnlyKeepsTheVersionNumber) {
  Receive(1, 77, "ignored text");
  // The number of a type 1 packet goes into the configuration, and its text is not shown.
  EXPECT_EQ(g_Config.currentVer, 77);
  EXPECT_EQ(CGumpManager::head, nullptr);
}

TEST_F(TipsTest, ATipOffersPreviousNextAndTheBoxWhoseChoiceIsSaved) {
  g_Config.showTips = 1;
  Receive(0, 12, "Tip twelve\rSecond line");
  auto* tip = dynamic_cast<CTipsGump*>(CGumpManager::head);
  LiveRef<CGump> tipLive = tip;
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(g_Config.lastTip, 12);
  EXPECT_EQ(tip->x, 200);
  EXPECT_EQ(tip->lines.size(), 2u);
  ASSERT_NE(tip->box, nullptr);
  // The box is the reverse of showTips: tips are on, so it starts unticked.
  EXPECT_EQ(tip->box->state, 0);
  const ScreenRect r = tip->box->ScreenRectangle();
  desk.Click(r.left + 3, r.top + 3);
  EXPECT_EQ(tip->box->state, 1);
  // The right click closes the window, and the ticked box then reaches the configuration as
  // showTips 0.
  desk.Click(tip->x + 20, tip->y + 100, true);
  EXPECT_EQ(tipLive.get(), nullptr);
  EXPECT_EQ(g_Config.showTips, 0);

  Receive(0, 13, "Another");
  tip = dynamic_cast<CTipsGump*>(CGumpManager::head);
  ASSERT_NE(tip, nullptr);
  tipLive = tip;
  EXPECT_EQ(tip->box->state, 1);   // ticked while the flag is off
  tip->SendRequest(1);
  EXPECT_EQ(tipLive.get(), nullptr);
  // net.sent has not been cleared in this test, so a single packet also shows that closing the
  // first tip sent nothing. The request carries tip number 13 in two bytes and ends with the
  // argument of SendRequest.
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], (std::vector<uint8_t>{0xA7, 0, 13, 1}));
  g_Config.showTips = 1;
}

// With a saved desktop on a game window of 800 x 600 or more, tips and
// notices open beside the pointer; otherwise at their corners.
TEST_F(TipsTest, WithASavedDesktopOnALargeGameWindowTheWindowOpensBesideThePointer) {
  // Starts the desk again with a screen large enough to hold the 800 x 600 game window.
  desk.End();
  desk.Begin(1024, 768);
  struct Case {
    bool desktop;
    int gameWidth, gameHeight;
    uint8_t type;
    bool nearPointer;
    int32_t x, y;
  } cases[] = {
      {true, 800, 600, 0, true, 0, 0},   {true, 800, 600, 5, true, 0, 0},  {false, 800, 600, 0, false, 200, 100},
      {false, 800, 600, 5, false, 20, 20}, {true, 640, 480, 0, false, 200, 100},
  };
  desk.MoveTo(500, 300);
  for (const Case& c : cases) {
    Desktop().windowApplied = c.desktop;
    SetGameWindowSize(c.gameWidth, c.gameHeight);
    Receive(c.type, 3, "Beside");
    auto* window = dynamic_cast<CTipsGump*>(CGumpManager::head);
    ASSERT_NE(window, nullptr);
    if (c.nearPointer) {
      // The window's right edge is 10 pixels left of the pointer and its top 10 below it: 300 + 10
      // = 310.
      EXPECT_EQ(window->x, 500 - window->width - 10) << int(c.type);
      EXPECT_EQ(window->y, 310) << int(c.type);
    } else {
      EXPECT_EQ(window->x, c.x) << int(c.type);
      EXPECT_EQ(window->y, c.y) << int(c.type);
    }
    // Deleted before the next case, so the head of the list is again the window just opened.
    delete window;
  }
  ResetDesktopState();
  SetGameWindowSize(640, 480);
  g_Config.showTips = 1;
}

TEST_F(TipsTest, ANoticeOpensAtItsCornerWithoutTheTipsControls) {
  Receive(5, 1, "Server notice");
  auto* notice = dynamic_cast<CTipsGump*>(CGumpManager::head);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->x, 20);
  EXPECT_EQ(notice->y, 20);
  EXPECT_EQ(notice->box, nullptr);
  delete notice;
  // One character gives no line, yet the window still opens, with an empty list.
  Receive(0, 2, "x");
  auto* empty = dynamic_cast<CTipsGump*>(CGumpManager::head);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->lines.empty());
  delete empty;
}

TEST_F(TipsTest, TheThumbScrollsByLines) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "line\r";
  Receive(2, 0, text);
  auto* notice = dynamic_cast<CTipsGump*>(CGumpManager::head);
  ASSERT_NE(notice, nullptr);
  notice->OnThumbMove(50, 100, nullptr);
  EXPECT_EQ(notice->firstVisible, 20);
  notice->OnThumbMove(100, 100, nullptr);
  EXPECT_EQ(notice->firstVisible, 39);
  notice->OnThumbMove(1, 100, nullptr);
  EXPECT_EQ(notice->firstVisible, 0);
  delete notice;
}

}  // namespace
}  // namespace gumptest

namespace gumptest {
namespace {

TEST_F(TipsTest, ResizingMovesTheLowerControlsAndTheTextArea) {
  Receive(0, 4, "A tip");
  auto* tip = dynamic_cast<CTipsGump*>(CGumpManager::head);
  ASSERT_NE(tip, nullptr);
  // Noted before the resize, which moves both. The 100 pixels expected below are the growth in
  // height.
  const int32_t boxY = tip->box->y, thumbEnd = tip->thumb->maxY;
  tip->SetSize(tip->width + 3, 400, 0);
  EXPECT_EQ(tip->width % 8, 0);
  EXPECT_EQ(tip->height, 400);
  // The text ends 78 pixels above the window's bottom, room for the lower controls.
  EXPECT_EQ(tip->textBottom, 400 - 78);
  EXPECT_EQ(tip->box->y, boxY + 100);
  EXPECT_EQ(tip->thumb->maxY, thumbEnd + 100);
  // Both edges belong to the text area, hence the + 1, and its width comes out even.
  EXPECT_EQ((tip->textRight - tip->textLeft + 1) % 2, 0);
  delete tip;
}

}  // namespace
}  // namespace gumptest
