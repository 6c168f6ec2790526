// The shared chat parts: the text box's scroll model (one table of cases),
// its lines, its editing keys and '$' tails, its fonts and drawing, picking
// a line, the scroll bar's arrows, thumb and track, the family's reports
// and tooltip, and the focus loss through the gump manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/KOCfg.h"
#include "app/WideText.h"
#include "comm/ChatParts.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/GumpArt.h"
#include "support/GumpHarness.h"

namespace {

// These codes lie in Unicode's private use area, so one uint32_t key list can mix them with typed
// characters such as u'b' and hand both to the same OnKey.
constexpr uint32_t kDelete = 0xE02E, kLeft = 0xE025, kRight = 0xE027, kHome = 0xE024, kUp = 0xE026;
constexpr uint32_t kEnd = 0xE023, kDown = 0xE028;
// Differs from the default background 0, so InkedRows can find the text, and from the 0x7FFF that
// the caret test counts.
constexpr uint16_t kInk = 0x03E0;

// A window that records what its chat parts report.
class Recorder : public ChatPart {
 public:
  // The origin is away from 0,0, so box and screen coordinates differ and a mix-up between them
  // shows in the picking test.
  Recorder() {
    className = "Recorder";
    x = 100;
    y = 50;
    width = rowLength = 400;
    height = 300;
  }
  // source is the part that passed the pick on last, which need not be the box itself: with a
  // border in between, the border arrives here.
  void OnLinePicked(const std::u16string& text, CGump* source) override {
    picked.push_back(text);
    pickedFrom = source;
  }
  // Counts the calls as well as keeping the values, so a test can tell a repeated identical report
  // from no report at all.
  void OnScrollChanged(int32_t position, int32_t maximum, int32_t boxId) override {
    ++reports;
    lastReport = {position, maximum, boxId};
  }
  // The text is recorded before the answer is given, so a refused line is found in entered too.
  bool OnLineEntered(const std::u16string& text, CGump*) override {
    entered.push_back(text);
    return accept;
  }
  void OnScrollThumb(int32_t position, int32_t range, ChatScrollBar*) override { thumbs.push_back({position, range}); }
  // direction is 0 for a line up and 1 for a line down.
  void OnScrollStep(int32_t direction, ChatScrollBar*) override { steps.push_back(direction); }

  std::vector<std::u16string> picked, entered;
  CGump* pickedFrom = nullptr;
  int reports = 0;
  std::vector<int32_t> lastReport;
  // The answer OnLineEntered gives. Tests set it to false to see a box keep its line when Enter is
  // refused.
  bool accept = true;
  std::vector<std::vector<int32_t>> thumbs;
  std::vector<int32_t> steps;
};

class ChatPartsTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so no test meets a null owner. The
  // configuration is copied after the window data has started and before a test can change it.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    saved = g_Config;
    owner = new Recorder;
    CGumpManager::AddGump(owner, nullptr);
  }
  // The configuration and the help font flag are globals shared by the whole test program. Left
  // changed, a font or use565 set by one test would alter the measures and pixels of the next.
  void TearDown() override {
    desk.End();
    g_Config = saved;
    HelpTextFontOverride = false;
  }
  // A placed box of lines 18 pixels high (no wrap) unless asked.
  ChatTextBox* Box(int32_t w, int32_t h, int32_t lines = 100, bool wrap = false, bool pickable = false,
                   int32_t background = 0) {
    // The 7 is the box's id, which comes back as the third value of each scroll report. A
    // background above 0 is a colour, and one below 0 is the negated number of a gump art to tile.
    auto* box = new ChatTextBox(owner, wrap, pickable, lines, 7, background);
    box->SetRect(10, 20, w, h);
    return box;
  }
  // The rows of the box's picture that hold a pixel other than the
  // background.
  static std::vector<int32_t> InkedRows(ChatTextBox* box, uint16_t background = 0) {
    // The rows come out in rising order, each at most once because the scan leaves a row at its
    // first differing pixel. So front() is the topmost inked row and back() the lowest; a box
    // without a picture gives an empty list.
    std::vector<int32_t> rows;
    const Image16* image = box->FrameBitmap(0);
    for (int32_t y = 0; image && y < image->height; ++y)
      for (int32_t x = 0; x < image->width; ++x)
        if (image->at(x, y) != background) {
          rows.push_back(y);
          break;
        }
    return rows;
  }

  gumptest::GumpHarness desk;
  ConfigState saved;
  Recorder* owner = nullptr;
};

// The scroll model, case by case: the position and maximum after a run of
// operations, and whether the last one reported them to the parent.
TEST_F(ChatPartsTest, TheScrollModelFollowsTheBottomOnlyFromTheBottom) {
  enum Op { kAdd, kClear, kScrollDown, kScrollUp, kThumb, kSetPos, kResize, kRemoveOldest, kEditLast };
  // a is the number of lines for kAdd, the height for kResize, the position for kSetPos and the
  // thumb's position for kThumb. Only kThumb reads b, as the thumb's range.
  struct Step {
    Op op;
    int32_t a = 1, b = 0;
  };
  struct Case {
    const char* name;
    int32_t height, maximumLines;
    std::vector<Step> steps;
    int32_t position, maximum, count;
    bool lastReported;
  };
  // The maximum is lines * 18 - height: 3 lines in 100 give -46, 7 give 26. Position equal to
  // maximum means following. A box of 4 lines in 18 has maximum 54; two lines up leave 18, and
  // when a fifth line reuses the oldest record its 18 pixels come off, giving 0. From position 10
  // the same step would give -8 and is held at 0. The thumb at 5 of 10 gives 54 * 5 / 10 = 27.
  const Case cases[] = {
      // Placed, the box is at its bottom (-height); lines sit on the bottom edge.
      {"a fresh box follows the bottom", 100, 100, {{kAdd, 3}}, -46, -46, 3, true},
      {"past the height it keeps following", 100, 100, {{kAdd, 7}}, 26, 26, 7, true},
      // After Clear the maximum passes 0 without equalling it: -10, then 8.
      {"a cleared box fills from the top", 100, 100, {{kAdd, 2}, {kClear}, {kAdd, 5}}, 0, -10, 5, true},
      {"and does not start following", 100, 100, {{kAdd, 2}, {kClear}, {kAdd, 6}}, 0, 8, 6, true},
      {"until scrolled to the bottom", 100, 100, {{kAdd, 2}, {kClear}, {kAdd, 6}, {kScrollDown}, {kAdd, 1}}, 26, 26, 7,
       true},
      {"Clear leaves 0 and minus the height", 100, 100, {{kAdd, 9}, {kClear}}, 0, -100, 0, true},
      {"Clear of an empty box does nothing", 100, 100, {{kClear}}, -100, -100, 0, false},
      {"a full box keeps following", 36, 3, {{kAdd, 8}}, 18, 18, 3, true},
      {"a full box scrolled back stays", 18, 4, {{kAdd, 4}, {kScrollUp}, {kScrollUp}, {kAdd, 1}}, 0, 54, 4, true},
      {"the reused record's height leaves the position, not below 0", 18, 4,
       {{kAdd, 4}, {kSetPos, 10}, {kAdd, 1}}, 0, 54, 4, true},
      // A box whose lines are shorter than it is cannot be scrolled.
      {"a short box scrolls to its negative maximum", 100, 100, {{kAdd, 2}, {kSetPos, 0}, {kScrollUp}}, -64, -64, 2,
       true},
      {"and its thumb moves nothing", 100, 100, {{kAdd, 2}, {kThumb, 5, 10}}, -64, -64, 2, false},
      {"a line up stops at 0", 18, 100, {{kAdd, 4}, {kSetPos, 10}, {kScrollUp}}, 0, 54, 4, true},
      {"a line down stops at the maximum", 18, 100, {{kAdd, 4}, {kSetPos, 50}, {kScrollDown}}, 54, 54, 4, true},
      {"a line at the end changes nothing", 18, 100, {{kAdd, 4}, {kScrollDown}}, 54, 54, 4, false},
      {"the thumb maps its range onto the maximum", 18, 100, {{kAdd, 4}, {kThumb, 5, 10}}, 27, 54, 4, false},
      {"a thumb range of 0 moves nothing", 18, 100, {{kAdd, 4}, {kSetPos, 9}, {kThumb, 3, 0}}, 9, 54, 4, false},
      {"a negative thumb range moves nothing", 18, 100, {{kAdd, 4}, {kSetPos, 9}, {kThumb, 3, -4}}, 9, 54, 4, false},
      {"SetScrollPos takes the value as given", 18, 100, {{kAdd, 4}, {kSetPos, -500}}, -500, 54, 4, true},
      {"a resize goes to the bottom", 18, 100, {{kAdd, 4}, {kSetPos, 0}, {kResize, 36}}, 36, 36, 4, true},
      {"an edit of the newest line goes to the bottom", 18, 100, {{kAdd, 4}, {kSetPos, 0}, {kEditLast}}, 54, 54, 4,
       true},
      {"removing at the bottom keeps the bottom", 18, 100, {{kAdd, 4}, {kRemoveOldest}}, 36, 36, 3, true},
      {"removing elsewhere keeps the view", 18, 100, {{kAdd, 4}, {kSetPos, 0}, {kRemoveOldest}}, 0, 36, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChatTextBox* box = Box(60, c.height, c.maximumLines);
    // Runs on over all steps of a case, so the texts are "line a", "line b" and so on, and no two
    // lines of a box are equal before an edit.
    int serial = 0;
    int reportsBefore = 0;
    for (const Step& s : c.steps) {
      // Taken anew before each step, so after the loop it holds the count from before the last
      // one. The owner and its count live on from case to case, and one kAdd may report several
      // times, hence a comparison and not a fixed number.
      reportsBefore = owner->reports;
      switch (s.op) {
        case kAdd:
          for (int i = 0; i < s.a; ++i) box->AddLine(u"line " + std::u16string(1, char16_t(u'a' + serial++)), kInk, 0, -1, -1);
          break;
        case kClear: box->Clear(); break;
        case kScrollDown: box->ScrollLine(true); break;
        case kScrollUp: box->ScrollLine(false); break;
        // The thumb moves the box without a report back, so the cases ending in kThumb expect
        // lastReported false.
        case kThumb: box->OnThumbMoved(s.a, s.b); break;
        case kSetPos: box->SetScrollPos(s.a); break;
        case kResize: box->SetRect(10, 20, 60, s.a); break;
        case kRemoveOldest: box->RemoveLine(box->oldest->text); break;
        case kEditLast: box->SetLastLineText(u"edited"); break;
      }
    }
    EXPECT_EQ(box->scrollPosition, c.position);
    EXPECT_EQ(box->scrollMaximum, c.maximum);
    EXPECT_EQ(box->lineCount, c.count);
    EXPECT_EQ(owner->reports > reportsBefore, c.lastReported);
    // Without a report from the last step, lastReport still holds an earlier step's or case's
    // values and says nothing about this one.
    if (c.lastReported) {
      EXPECT_EQ(owner->lastReport, (std::vector<int32_t>{c.position, c.maximum, 7}));
    }
    delete box;
  }
}

// Lines sit on the bottom edge of a fresh box, newest lowest; after Clear
// they come from the top edge down.
TEST_F(ChatPartsTest, AFreshBoxDrawsAtTheBottomAndAClearedOneFromTheTop) {
  ChatTextBox* box = Box(200, 100);
  box->AddLine(u"WWW", kInk, 0, -1, -1);
  std::vector<int32_t> rows = InkedRows(box);
  ASSERT_FALSE(rows.empty());
  // One line puts the position at 18 - 100 = -82, so the line takes rows 82 to 99 of the picture.
  EXPECT_GE(rows.front(), 100 - 18);
  box->Clear();
  EXPECT_TRUE(InkedRows(box).empty());
  box->AddLine(u"WWW", kInk, 0, -1, -1);
  rows = InkedRows(box);
  ASSERT_FALSE(rows.empty());
  // The maximum is -82 again, but Clear left the position at 0 and it no longer follows, so the
  // line takes rows 0 to 17.
  EXPECT_LT(rows.back(), 18);
}

TEST_F(ChatPartsTest, LinesAreRowsOf18WithAThreeCharacterTag) {
  ChatTextBox* flat = Box(40, 100);
  // Without wrapping, a text wider than the 40 pixel box still counts as one row. The
  // four-character tag is cut to its first three.
  flat->AddLine(u"a rather long line that would wrap", kInk, 0, -1, -1, u"ENUX");
  EXPECT_EQ(flat->GetLastLineHeight(), 18);
  EXPECT_EQ(std::u16string(flat->newest->tag), u"ENU");
  flat->AddLine(u"", kInk, 0, -1, -1);
  EXPECT_EQ(flat->GetLastLineHeight(), 18) << "never below one row";
  EXPECT_EQ(std::u16string(flat->newest->tag), u"");

  ChatTextBox* wrapped = Box(40, 100, 100, true);
  wrapped->AddLine(u"a rather long line that would wrap", kInk, 0, -1, -1);
  // How many rows the text needs depends on the font's widths, so only a whole number of rows
  // above one is asked for.
  const int32_t h = wrapped->GetLastLineHeight();
  EXPECT_GT(h, 18);
  EXPECT_EQ(h % 18, 0);
  // Wider, fewer rows: the lines are measured again.
  wrapped->SetRect(10, 20, 400, 100);
  EXPECT_EQ(wrapped->GetLastLineHeight(), 18);
  // A line is its text up to a NUL unit.
  wrapped->AddLine(std::u16string(u"cut\0here", 8), kInk, 0, -1, -1);
  // The explicit length 8 puts the NUL and "here" inside the string. Built from the pointer alone,
  // the string would already have ended at "cut" and the check would prove nothing about the box.
  EXPECT_EQ(wrapped->GetLastLineText(), u"cut");
}

TEST_F(ChatPartsTest, UpdateAndRemoveActOnTheOldestEqualLine) {
  ChatTextBox* box = Box(100, 100);
  box->AddLine(u"Brenna", 1, 0, -1, -1, u"AAA");
  box->AddLine(u"brenna", 2, 0, -1, -1);
  box->AddLine(u"Brenna", 3, 0, -1, -1, u"BBB");
  // The first and third lines both read "Brenna". Only the older one may change; the third keeps
  // its colour 3.
  box->UpdateLine(u"Brenna", 9, 4, 0, 2, nullptr);
  ChatLine* first = box->oldest;
  EXPECT_EQ(first->colour, 9);
  EXPECT_EQ(first->selectionColour, 4);
  EXPECT_EQ(first->selectionEnd, 2);
  EXPECT_EQ(std::u16string(first->tag), u"") << "an absent tag empties it";
  EXPECT_EQ(first->newer->colour, 2) << "exact code units";
  EXPECT_EQ(box->newest->colour, 3);
  // No line equals this text, so it is added as the newest with the given colour, while the tag
  // handed in is dropped.
  box->UpdateLine(u"Visitor", 5, 0, -1, -1, u"CCC");
  EXPECT_EQ(box->lineCount, 4);
  EXPECT_EQ(box->GetLastLineText(), u"Visitor");
  EXPECT_EQ(std::u16string(box->newest->tag), u"") << "added without a tag";
  box->RemoveLine(u"Brenna");
  EXPECT_EQ(box->oldest->text, u"brenna");
  // The lines left are "brenna", "Brenna" with colour 3 and "Visitor", so the one before the
  // newest is the second "Brenna", which the removal must spare.
  EXPECT_EQ(box->newest->older->colour, 3);
  box->RemoveLine(u"nobody");
  EXPECT_EQ(box->lineCount, 3);
}

// The newest line's editing keys, case by case from a text and a caret.
TEST_F(ChatPartsTest, KeysEditTheNewestLine) {
  struct Case {
    const char* name;
    std::u16string text;
    int32_t cursor;
    std::vector<uint32_t> keys;
    std::u16string after;
    int32_t cursorAfter;
  };
  // 1023 units is the longest a line may grow. From a full line, Backspace takes the last unit,
  // Home goes to 0 and Delete takes the first, leaving 1021. From 1022 units the 'y' still fits
  // and the 'z' is refused.
  const std::u16string full(1023, u'x');
  const Case cases[] = {
      {"a character goes in at the caret", u"ac", 1, {u'b'}, u"abc", 2},
      {"a space too", u"ab", 2, {u' '}, u"ab ", 3},
      {"Backspace removes before the caret", u"abc", 2, {8}, u"ac", 1},
      {"Backspace at 0 does nothing", u"abc", 0, {8}, u"abc", 0},
      {"Delete removes at the caret", u"abc", 1, {kDelete}, u"ac", 1},
      {"Delete at the end does nothing", u"abc", 3, {kDelete}, u"abc", 3},
      {"Left and Right stay within the text", u"ab", 0, {kLeft, kRight, kRight, kRight}, u"ab", 2},
      {"Home and Up go to 0", u"abc", 2, {kHome, kEnd, kUp}, u"abc", 0},
      {"End and Down go to the end", u"abc", 0, {kEnd, kHome, kDown}, u"abc", 3},
      {"Tab does nothing", u"ab", 1, {9}, u"ab", 1},
      {"a full line refuses a character", full, 1023, {u'y'}, full, 1023},
      {"but takes Backspace and Delete", full, 1023, {8, kHome, kDelete}, full.substr(2), 0},
      {"a line one short takes one more", full.substr(1), 1022, {u'y', u'z'}, full.substr(1) + u"y", 1023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChatTextBox* box = Box(200, 100, 12, true);
    box->AddLine(c.text, kInk, 0, -1, -1);
    box->cursor = c.cursor;
    for (uint32_t key : c.keys) box->OnKey(key);
    EXPECT_EQ(box->GetLastLineText(), c.after);
    EXPECT_EQ(box->cursor, c.cursorAfter);
    // None of the keys in the table is Enter, so the edits must stay within the one line.
    EXPECT_EQ(box->lineCount, 1);
    delete box;
  }
}

TEST_F(ChatPartsTest, EnterAsksTheParentAndStartsANewLineWhenItAccepts) {
  ChatTextBox* box = Box(200, 100, 12, true);
  box->AddLine(u"hello", kInk, 0x1F, 0, 1, u"ENU");
  box->CursorToEnd();
  owner->accept = false;
  box->OnKey(13);
  // The parent is asked even though it refuses; its answer only decides what the box does next.
  EXPECT_EQ(owner->entered, std::vector<std::u16string>{u"hello"});
  EXPECT_EQ(box->GetLastLineText(), u"hello");
  EXPECT_EQ(box->cursor, 5) << "a refused line stays as it is";
  owner->accept = true;
  box->OnKey(13);
  EXPECT_EQ(box->lineCount, 2);
  EXPECT_EQ(box->GetLastLineText(), u"");
  EXPECT_EQ(box->cursor, 0);
  // The new line takes over colour, selection colour and selection range from the entered one, but
  // not its tag "ENU".
  EXPECT_EQ(box->newest->colour, kInk);
  EXPECT_EQ(box->newest->selectionColour, 0x1F);
  EXPECT_EQ(box->newest->selectionEnd, 1);
  EXPECT_EQ(std::u16string(box->newest->tag), u"");
}

// A '$' at the end of a set or appended text enters the line at once;
// without it the text waits for Enter. Neither moves the caret.
TEST_F(ChatPartsTest, ADollarTailEntersTheLineAtOnce) {
  ChatTextBox* box = Box(200, 100, 12, true);
  box->AddLine(u"", kInk, 0, -1, -1);
  box->cursor = 0;
  box->SetLastLineText(u"/join ");
  EXPECT_TRUE(owner->entered.empty());
  EXPECT_EQ(box->GetLastLineText(), u"/join ");
  EXPECT_EQ(box->cursor, 0);
  // The appended text joins the waiting "/join " and the '$' itself is not part of what is
  // entered. The owner accepts, so an empty second line follows.
  box->AppendToLastLine(u"General$");
  EXPECT_EQ(owner->entered, std::vector<std::u16string>{u"/join General"});
  EXPECT_EQ(box->lineCount, 2);
  // A lone '$' enters an empty line: there is no minimum length.
  box->SetLastLineText(u"$");
  EXPECT_EQ(owner->entered.back(), u"");
  box->cursor = 1;
  owner->accept = false;
  // When the parent refuses, the text stays in the line but the '$' is gone from it, and no new
  // line starts.
  box->SetLastLineText(u"sent$");
  EXPECT_EQ(box->GetLastLineText(), u"sent");
  EXPECT_EQ(box->cursor, 1);
}

// Escape gives up the keyboard; the gump manager tells the chat part, which
// hides its caret.
TEST_F(ChatPartsTest, LosingTheFocusHidesTheCaret) {
  ChatTextBox* box = Box(200, 100, 12, true);
  box->AddLine(u"abc", kInk, 0, -1, -1);
  CGumpManager::SetFocus(box);
  box->CursorToEnd();
  EXPECT_EQ(box->cursor, 3);
  box->OnKey(27);
  EXPECT_EQ(CGumpManager::focus, nullptr);
  // -1 is the hidden caret. 0 would be a visible one before the first character.
  EXPECT_EQ(box->cursor, -1);
  CGumpManager::SetFocus(box);
  box->CursorToEnd();
  // The focus is taken away from outside this time, without a key reaching the box, and the caret
  // must hide all the same.
  CGumpManager::ReleaseFocus();
  EXPECT_EQ(box->cursor, -1);
  EXPECT_TRUE(box->IsChatPart());
}

// Measures use the chat font, space width and shading (or the help font
// alone while the help window overrides it) and leave the program's text
// settings as they were.
TEST_F(ChatPartsTest, MeasuresUseTheChatFontSettingsAndRestoreTheProgramsOwn) {
  ChatTextBox* box = Box(400, 100);
  box->AddLine(u"Ab cd Ef", kInk, 0, -1, -1);
  // Works out the expected width with the given settings; a line's width is its string's plus 4
  // pixels. It puts back the settings it found, so that the later checks for 1, 3 and false test
  // the box and not this helper.
  auto widthWith = [](int32_t font, int space, bool shaded) {
    const int32_t f = UnicodeGetFont();
    const int s = UnicodeGetSpaceWidth();
    const bool sh = UnicodeGetShadedText();
    UnicodeSetFont(font);
    UnicodeSetSpaceWidth(space);
    UnicodeSetShadedText(shaded);
    const int32_t w = UnicodeStringWidth(u"Ab cd Ef") + 4;
    UnicodeSetFont(f);
    UnicodeSetSpaceWidth(s);
    UnicodeSetShadedText(sh);
    return w;
  };
  // The program's own font 1 and space width 3 occur in none of the cases below, so a setting the
  // box failed to put back would show.
  UnicodeSetFont(1);
  UnicodeSetSpaceWidth(3);
  UnicodeSetShadedText(false);
  struct Case {
    int32_t font, space, antiAlias;
  };
  // The first case is the base; each of the others changes one setting, in turn the font, the
  // space width and the shading.
  for (const Case& c : {Case{2, 6, 0}, Case{0, 6, 0}, Case{2, 14, 0}, Case{2, 6, 1}}) {
    g_Config.chatFontNumber = c.font;
    g_Config.chatSpaceWidth = c.space;
    g_Config.chatAntiAlias = c.antiAlias;
    EXPECT_EQ(box->GetLastLineWidth(), widthWith(c.font, c.space, c.antiAlias != 0)) << c.font << " " << c.space;
    box->Redraw();
    EXPECT_EQ(UnicodeGetFont(), 1);
    EXPECT_EQ(UnicodeGetSpaceWidth(), 3);
    EXPECT_FALSE(UnicodeGetShadedText());
  }
  // Shows that the space width makes a difference in this font. If it did not, the case with 14
  // would pass even if the box ignored the setting.
  EXPECT_NE(widthWith(2, 6, false), widthWith(2, 14, false));
  // The space width and shading set here must be ignored under the help override: the expected
  // width uses the program's 3 and no shading.
  g_Config.popupHelpTextFont = 0;
  g_Config.chatSpaceWidth = 14;
  g_Config.chatAntiAlias = 1;
  {
    const ScopedFlag help(HelpTextFontOverride);
    EXPECT_EQ(box->GetLastLineWidth(), widthWith(0, 3, false)) << "the help font alone";
  }
  EXPECT_EQ(UnicodeGetFont(), 1);
  EXPECT_EQ(UnicodeGetSpaceWidth(), 3);
}

TEST_F(ChatPartsTest, ABackgroundIsAColourOrTiledArtAndAMissingArtTurnsItBlackForGood) {
  ChatTextBox* box = Box(50, 30, 10, false, false, 0x7C1F);
  EXPECT_EQ(box->FrameBitmap(0)->at(1, 1), 0x7C1F);
  g_Config.use565 = 1;
  box->Redraw();
  // Red and green move up one bit and blue stays: 0x7C1F & 0x7FE0 is 0x7C00, doubled 0xF800, and
  // with 0x1F that makes 0xF81F.
  EXPECT_EQ(box->FrameBitmap(0)->at(1, 1), ((0x7C1F & 0x7FE0) * 2) | 0x1F);
  g_Config.use565 = 0;

  constexpr int32_t kArt = 2700;
  int32_t w = 0, h = 0;
  GetGumpArtSize(kArt, &w, &h);
  ASSERT_GT(w, 0);
  // Three pixels larger than the art each way, so the tiling has to start again inside the box:
  // column w + 1 shows the art's column 1, and row h + 2 its row 2.
  ChatTextBox* tiled = Box(w + 3, h + 3, 10, false, false, -kArt);
  for (auto [px, py] : {std::pair{0, 0}, std::pair{w + 1, 0}, std::pair{1, h + 2}})
    EXPECT_EQ(tiled->FrameBitmap(0)->at(px, py), GetGumpArtPixel(kArt, px % w, py % h)) << px << "," << py;

  ChatTextBox* missing = Box(20, 20, 10, false, false, -65000);
  // The test rests on the data holding no such art, so this is checked before the box's fallback
  // is.
  ASSERT_EQ(GumpArtWidth(65000), 0);
  EXPECT_EQ(missing->background, 0);
  EXPECT_EQ(missing->FrameBitmap(0)->at(5, 5), 0);
}

TEST_F(ChatPartsTest, TheCaretIsAWhiteUnderscoreAfterTheCursorCharacters) {
  ChatTextBox* box = Box(200, 40, 10, true);
  box->AddLine(u"ab", kInk, 0, -1, -1);
  // A copy, because the redraw below changes the box's picture. Only pixels that turn white
  // against this copy count as caret.
  const std::vector<uint16_t> without = box->FrameBitmap(0)->pixels;
  box->cursor = 1;
  box->Redraw();
  const Image16& image = *box->FrameBitmap(0);
  int32_t white = 0, leftmost = image.width;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      if (image.at(x, y) == 0x7FFF && without[size_t(y) * size_t(image.width) + size_t(x)] != 0x7FFF) {
        ++white;
        leftmost = std::min(leftmost, x);
      }
  EXPECT_GT(white, 0);
  int32_t endX = 0;
  {
    const int32_t f = UnicodeGetFont();
    UnicodeSetFont(g_Config.chatFontNumber);
    // The width of the first character alone, measured in the chat font because the program's
    // current font may be another.
    endX = UnicodeStringWidthN(1, u"ab");
    UnicodeSetFont(f);
  }
  // The caret is looked for around endX + 2; the two bounds allow it to begin up to 2 pixels
  // before that and 4 after.
  EXPECT_GE(leftmost, endX + 2 - 2);
  EXPECT_LE(leftmost, endX + 2 + 4);
  box->OnFocusLost();
  // The box has to redraw itself on losing the focus, as the test does not call Redraw here.
  EXPECT_EQ(box->FrameBitmap(0)->pixels, without);
}

// A pickable box inverts the band of the line under the pointer (15 bits on
// a 555 display, 16 on 565) and reports a release over it to the parent.
TEST_F(ChatPartsTest, APickableBoxHighlightsAndReportsTheLineUnderThePointer) {
  // Three lines of 18 fill the height of 54 exactly, so the position is 0 and the lines start at
  // rows 0, 18 and 36.
  ChatTextBox* box = Box(100, 54, 10, false, true, 0x0421);
  box->AddLine(u"one", kInk, 0, -1, -1);
  box->AddLine(u"two", kInk, 0, -1, -1);
  box->AddLine(u"three", kInk, 0, -1, -1);
  int32_t hx = 0, hy = 0;
  auto pointAt = [&](int32_t bx, int32_t by) {
    // With the pointer at 0,0 the hotspot's position is its offset from the pointer. Taking that
    // offset off the target puts the hotspot, not the pointer's corner, on the wanted point of the
    // box.
    desk.MoveTo(0, 0);
    MouseManager::GetHotspotPosition(&hx, &hy);
    int32_t sx = bx, sy = by;
    box->GumpToScreenCoords(&sx, &sy);
    desk.MoveTo(sx - hx, sy - hy);
  };
  pointAt(50, 20);   // the middle line: rows 18 to 35
  int32_t top = -1;
  ChatLine* line = box->LineAtPointer(&top);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text, u"two");
  EXPECT_EQ(top, 18);
  box->Redraw();
  const Image16& image = *box->FrameBitmap(0);
  EXPECT_EQ(image.at(1, 20), 0x0421) << "outside the band's columns";
  // The inverse within 15 bits: 0x0421 becomes 0x7BDE, with the top bit left clear. Column 97 lies
  // beyond the short text, so the plain background is what gets inverted.
  EXPECT_EQ(image.at(97, 20), uint16_t(~0x0421 & 0x7FFF));
  EXPECT_EQ(image.at(97, 10), 0x0421);
  g_Config.use565 = 1;
  box->Redraw();
  // 0x0421 becomes 0x0841 in 565, and its inverse over all 16 bits is 0xF7BE.
  const uint16_t back565 = uint16_t(((0x0421 & 0x7FE0) * 2) | 0x01);
  EXPECT_EQ(box->FrameBitmap(0)->at(97, 20), uint16_t(~back565));
  g_Config.use565 = 0;

  box->OnLButtonDown(50, 20);
  box->OnLButtonUp(50, 20);
  EXPECT_EQ(owner->picked, std::vector<std::u16string>{u"two"});
  EXPECT_EQ(owner->pickedFrom, box);
  pointAt(50, 60);   // below the box
  EXPECT_EQ(box->LineAtPointer(nullptr), nullptr);
}

// A box that is not pickable hands the left button to its parent; a
// picked line climbs through parts that do not take it.
TEST_F(ChatPartsTest, PicksClimbAndPlainBoxesPassTheMouseOn) {
  auto* middle = new ChatBorder(owner);
  auto* box = new ChatTextBox(middle, false, false, 5, 0, 0);
  // Called on the box directly, without a click. Neither the box nor the border takes the pick,
  // and each passes it up naming itself, so the owner sees the border as the source.
  box->OnLinePicked(u"x", box);
  EXPECT_EQ(owner->picked, std::vector<std::u16string>{u"x"});
  EXPECT_EQ(owner->pickedFrom, middle);
}

TEST_F(ChatPartsTest, TheScrollBarIsBuiltOfItsArtsAndReportsItsArrowsAndThumb) {
  auto* bar = new ChatScrollBar(owner);
  bar->SetRect(5, 6, 200);
  EXPECT_EQ(bar->width, GumpArtWidth(ChatScrollBar::kTrackArt));
  EXPECT_EQ(bar->height, 200);
  EXPECT_EQ(bar->upArrow->gumpArtId, 250);
  EXPECT_EQ(bar->upArrow->downArt, 251);
  EXPECT_EQ(bar->downArrow->gumpArtId, 252);
  EXPECT_EQ(bar->downArrow->downArt, 253);
  EXPECT_EQ(bar->downArrow->y, 200 - bar->downArrow->height);
  EXPECT_EQ(bar->thumb->gumpArtId, 254);
  // The thumb travels between the arrows: from just under the upper one to where its lower edge
  // touches the lower one.
  EXPECT_EQ(bar->thumb->minY, bar->upArrow->height);
  EXPECT_EQ(bar->thumb->maxY, bar->downArrow->y - bar->thumb->height);

  bar->upArrow->OnLButtonDown(1, 1);
  bar->upArrow->OnLButtonUp(1, 1);
  bar->downArrow->OnLButtonDown(1, 1);
  bar->downArrow->OnLButtonUp(1, 1);
  EXPECT_EQ(owner->steps, (std::vector<int32_t>{0, 1}));

  bar->thumb->OnLButtonDown(2, 2);
  bar->thumb->OnMouseMove(2, 32);
  bar->thumb->OnLButtonUp(2, 32);
  ASSERT_EQ(owner->thumbs.size(), 1u);
  // The drag from 2 to 32 moves the thumb 30 pixels from its top position. Move and release
  // together make a single report.
  EXPECT_EQ(owner->thumbs[0], (std::vector<int32_t>{30, bar->thumb->Range()}));

  bar->SetThumbPosition(5, 0);
  EXPECT_EQ(bar->thumb->y, bar->thumb->maxY) << "a range of 0 counts as 1";
  // A negative position is held at the top of the travel, just as one beyond the range is held at
  // the bottom.
  bar->SetThumbPosition(-40, 100);
  EXPECT_EQ(bar->thumb->y, bar->thumb->minY);
}

// A press on the track stands for the arrow on the thumb's side and repeats
// it while held; the release ends it.
TEST_F(ChatPartsTest, HoldingTheTrackRepeatsTheArrowOnTheThumbsSide) {
  auto* bar = new ChatScrollBar(owner);
  bar->SetRect(0, 0, 200);
  // Halfway down, the thumb leaves track on both sides to press on.
  bar->SetThumbPosition(50, 100);
  const int32_t below = bar->thumb->y + bar->thumb->height + 5, above = bar->thumb->y - 5;
  bar->OnLButtonDown(3, below);
  EXPECT_EQ(bar->pressedArrow, bar->downArrow);
  EXPECT_EQ(bar->trackHeld, 1);
  EXPECT_EQ(owner->steps, std::vector<int32_t>{1});
  // The press itself gave one step. The first kRepeatDelay checks only wait, and the 3 after them
  // give a step each, which makes 4.
  for (int i = 0; i < CButtonGump::kRepeatDelay + 3; ++i) bar->CheckClick();
  EXPECT_EQ(owner->steps.size(), 4u);
  bar->OnLButtonUp(3, below);
  EXPECT_EQ(bar->trackHeld, 0);
  bar->CheckClick();
  EXPECT_EQ(owner->steps.size(), 4u);
  bar->OnLButtonDown(3, above);
  EXPECT_EQ(bar->pressedArrow, bar->upArrow);
  EXPECT_EQ(owner->steps.back(), 0);
  bar->OnLButtonUp(3, above);
}

// The family's tooltip: the part's own number, else the parent's tooltip,
// else its art's text, else nothing.
TEST_F(ChatPartsTest, TheTooltipComesFromThePartThenTheParentThenTheArt) {
  int32_t a = -1, b = -1;
  // Finds the first two gump numbers that have a text: a takes the first, b the second, and the
  // loop ends once b is set.
  for (int32_t n = 1; n < 5000 && b < 0; ++n)
    if (const char16_t* t = GetGumpText(n); t && *t) (a < 0 ? a : b) = n;
  ASSERT_GE(b, 0);
  auto* border = new ChatBorder(owner);
  std::u16string text;
  owner->tooltipNumber = a;
  EXPECT_EQ(border->GetTooltip(text, 0, 0), GetGumpText(a)) << "the parent's";
  border->tooltipNumber = b;
  EXPECT_EQ(border->GetTooltip(text, 0, 0), GetGumpText(b)) << "its own";
  // Without a parent there is no tooltip to inherit, so the art's text is next in line. No owner
  // holds this border either, so the test deletes it itself.
  auto* alone = new ChatBorder(nullptr);
  alone->gumpArtId = b;
  EXPECT_EQ(alone->GetTooltip(text, 0, 0), GetGumpText(b)) << "its art's";
  alone->gumpArtId = -1;
  EXPECT_EQ(alone->GetTooltip(text, 0, 0), u"");
  delete alone;
}

// The click-timer check goes to the parent, but the scroll bar keeps its
// own for its held track.
TEST_F(ChatPartsTest, TheClickTimerGoesToTheParent) {
  struct Counter : ChatPart {
    void CheckClick() override { ++checks; }
    int checks = 0;
  };
  auto* counter = new Counter;
  CGumpManager::AddGump(counter, nullptr);
  auto* border = new ChatBorder(counter);
  auto* bar = new ChatScrollBar(counter);
  border->CheckClick();
  bar->CheckClick();
  // The one check comes from the border. The bar's track is not held, so its own check has nothing
  // to repeat and does not reach the parent.
  EXPECT_EQ(counter->checks, 1);
}

}  // namespace
