// Message boxes stay on the screen: their text is broken into lines that fit
// it and their button row stays on it, whatever the text, and the words are
// the system's own (only line breaks are added).
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using L = plat::BoxLayout;

std::string WithoutSpaces(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

int Characters(const std::string& s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// What every box must keep to on its screen.
void ExpectOnScreen(const plat::BoxLayout& box, const plat::DesktopInfo& screen) {
  EXPECT_LE(box.width, screen.width - 2 * L::kScreenMargin);
  EXPECT_LE(box.height, screen.height - 2 * L::kScreenMargin);
  EXPECT_GE(box.width, box.buttonsWidth + 2 * L::kPadding);
  EXPECT_GE(box.buttonsTop, L::kPadding + int(box.lines.size()) * L::kLineHeight + L::kPadding);
  EXPECT_LE(box.buttonsTop + L::kButtonHeight, box.height);
  for (const std::string& line : box.lines) EXPECT_LE(Characters(line) * L::kCharWidth, box.width - 2 * L::kPadding) << line;
}

const std::string kInstallPath =
    "/home/player/games/a folder of the installation/with/quite/a/lot/of/parts/to/it/Kestra-Online-Installation-"
    "Folder-Named-At-Great-Length-Without-A-Single-Space/data";

TEST(BoxLayout, TextFitsTheScreenAndKeepsItsWords) {
  struct Case {
    const char* name;
    std::string text;
    plat::BoxButtons buttons;
    plat::DesktopInfo screen;
    int lines;   // 0: any number
  } cases[] = {
      {"a short text on one line", "Another copy of KO is already running!", plat::BoxButtons::Ok, {1280, 1024, 32}, 1},
      {"a missing file's full path on a wide screen",
       "Failed to open mmf " + kInstallPath + "/anim.mul: Error 2.", plat::BoxButtons::Ok, {1280, 1024, 32}, 0},
      {"the same on the smallest screen", "Failed to open mmf " + kInstallPath + "/anim.mul: Error 2.",
       plat::BoxButtons::YesNoCancel, {640, 480, 16}, 0},
      {"paragraphs and a report's closing line feed",
       "ERROR: Kestra Online requires that Windows be in 16-bit color mode in order to run.\n\nPlease go to the "
       "Windows Display Settings in the Control Panel and change the color setting before attempting to run KO.\n",
       plat::BoxButtons::Ok, {640, 480, 16}, 0},
      {"characters of several bytes", std::string(400, 'x') + "\xC3\xA9\xE2\x82\xAC" + std::string(300, 'y'),
       plat::BoxButtons::OkCancel, {800, 600, 32}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const plat::BoxLayout box = plat::LayOutBox(c.text, c.buttons, c.screen);
    ExpectOnScreen(box, c.screen);
    EXPECT_EQ(box.linesLeftOut, 0);
    if (c.lines) {
      EXPECT_EQ(int(box.lines.size()), c.lines);
    }
    std::string joined;
    for (const std::string& line : box.lines) joined += line + "\n";
    EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(c.text));
  }
}

TEST(BoxLayout, BreaksAtSpacesThenAfterPathSeparatorsThenWithinAWord) {
  const plat::BoxLayout box = plat::LayOutBox("Failed to open mmf " + kInstallPath + "/anim.mul: Error 2.",
                                              plat::BoxButtons::Ok, plat::DesktopInfo{640, 480, 16});
  // 640 less the margins and the padding holds 69 characters a line.
  const std::string name = "Kestra-Online-Installation-Folder-Named-At-Great-Length-Without-A-Single-Space";
  const std::vector<std::string> expected = {
      "Failed to open mmf /home/player/games/a folder of the",
      "installation/with/quite/a/lot/of/parts/to/it/",
      name.substr(0, 69),
      name.substr(69) + "/data/anim.mul: Error 2.",
  };
  EXPECT_EQ(box.lines, expected);
  EXPECT_EQ(box.width, 576);
  EXPECT_EQ(box.height, 4 * L::kLineHeight + 3 * L::kPadding + L::kButtonHeight);
}

TEST(BoxLayout, ATextTallerThanTheScreenKeepsTheButtonOnIt) {
  plat::Init(plat::Backend::Headless);
  plat::SetDesktopInfo(plat::DesktopInfo{640, 480, 16});
  plat::ClearRecordedBoxes();
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Line " + std::to_string(i) + " of a report.\n";
  plat::MessageBox(text, "Report");
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  const plat::RecordedBox& recorded = plat::RecordedBoxes()[0];
  EXPECT_EQ(recorded.text, text);
  const plat::BoxLayout& box = recorded.layout;
  ExpectOnScreen(box, plat::DesktopInfo{640, 480, 16});
  EXPECT_GT(box.linesLeftOut, 0);
  EXPECT_EQ(int(box.lines.size()) + box.linesLeftOut, 60);
  EXPECT_EQ(box.lines.front(), "Line 0 of a report.");
  // Nothing of the text is lost: all of it went to the debugger's output.
  ASSERT_FALSE(plat::RecordedDebugOutput().empty());
  EXPECT_EQ(plat::RecordedDebugOutput().back(), "Report: " + text + "\n");
  plat::ClearRecordedBoxes();
}

// The lines of a box at their edges, on the smallest screen (69 characters a
// line): a word that ends exactly at the width stays on its line and the
// space after it begins none; one character more goes to the next line; an
// empty line between paragraphs stays, a closing line feed begins no line,
// and a text of nothing is one empty line.
TEST(BoxLayout, AWordEndingAtTheWidthAndEmptyLinesAtTheEdges) {
  const std::string x69(69, 'x'), y66(66, 'y'), y67(67, 'y');
  const struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a word of exactly the width", x69, {x69}},
      {"a word one past the width", x69 + "x", {x69, "x"}},
      {"a word ending at the width, then another", x69 + " next", {x69, "next"}},
      {"a second word ending at the width", "ab " + y66 + " z", {"ab " + y66, "z"}},
      {"a second word ending one past it", "ab " + y67, {"ab", y67}},
      {"nothing", "", {""}},
      {"a lone line feed", "\n", {""}},
      {"a closing line feed", "a\n", {"a"}},
      {"a closing carriage return and line feed", "a\r\n", {"a"}},
      {"an empty line, then the closing line feed", "a\n\n", {"a", ""}},
      {"an empty line between paragraphs", "a\n\nb", {"a", "", "b"}},
      {"two lone line feeds", "\n\n", {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const plat::BoxLayout box = plat::LayOutBox(c.text, plat::BoxButtons::Ok, plat::DesktopInfo{640, 480, 16});
    EXPECT_EQ(box.lines, c.lines);
    EXPECT_EQ(box.linesLeftOut, 0);
  }
}

}  // namespace
