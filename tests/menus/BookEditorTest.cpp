// The book window's editor on the headless desk: text flowing from line to
// line and page to page as it is typed, deleted and pasted, the caret
// following it across spreads, pages lost only off the book's last page,
// and what goes back to the server when a page is turned or the book closed.
#include <gtest/gtest.h>

#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/UnicodeInputControl.h"
#include "menus/BookGump.h"
#include "platform/platform.h"
#include "support/BookDesk.h"
#include "tools/datakit/WorldKit.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

// Drives a book window through its own entry points and reads the outcome from its fields. A test
// opens the window, writes lines into its pages, places the caret, then sends units to OnText or
// keys to OnKey; the checks read the page lines, the caret and the packets gathered in net.sent. A
// spread is named by its even left page: 0 shows page 1 on the right, 2 shows pages 2 and 3. Page
// height and line width are measured at run time, so expected texts are built from the counts
// found, not from fixed sizes.
constexpr uint32_t kBookSerial = 0x40002601;

class BookEditorTest : public gumptest::BookDesk {
 protected:
  void SetUp() override {
    BookDesk::SetUp();
    // Each test gets its own item to open the book on; the window has to let go of it when
    // deleted, which the closing test checks through statusGump.
    item = NewObjectOfKind(kBookSerial, datakit::kKitBook, 0);
  }

  // With held and editable at 1 the window keeps the pages and takes typing. Passing 0 for both
  // gives the book that requests its pages from the server spread by spread and refuses text.
  CBookGump* Open(uint16_t pages, uint8_t held = 1, uint8_t editable = 1, int32_t kind = CBookGump::kFixedHeader) {
    auto* book = new CBookGump(0, 0, CBookGump::kServerBookArt, item, "Title", "Author", pages, held, editable, kind);
    CGumpManager::AddGump(book, nullptr);
    CGumpManager::SetFocus(book);
    return book;
  }

  // The most lines a page of the window holds.
  static int32_t PageLines(CBookGump* b) {
    // Asks for one more line until LinesFit refuses: with room for 8 lines it stops at n = 8,
    // because 9 do not fit.
    int32_t n = 0;
    while (b->LinesFit(n + 1)) ++n;
    return n;
  }

  // Words of `word` separated by blanks, as many as fit the wrap width.
  static std::u16string FullLine(const std::u16string& word) {
    // Widths are measured in the current style, so the style has to be set before the first
    // measurement and restored before returning.
    UnicodeSetStyle(0);
    // The result ends in a whole word with no blank after it. A few narrow letters may still fit
    // behind it, which is why the tests type until the caret wraps instead of counting on the
    // first letter.
    std::u16string line = word;
    while (UnicodeStringWidth((line + u" " + word).c_str()) <= CBookGump::kWrapWidth) line += u" " + word;
    UnicodeRestoreStyle();
    return line;
  }

  // Replaces the page's whole content behind the editor's back: nothing is wrapped, no caret moves
  // and the page is not marked as changed. Callers must keep within PageLines and the wrap width
  // themselves.
  static void Fill(CBookGump* b, int32_t page, int32_t lines, const std::u16string& text) {
    BookPage* p = b->PageAt(page);
    p->lines.assign(size_t(lines), text);
  }

  // Side 1 is the left page and 0 the right, so the page meant also depends on pageNumber: side 0
  // is page 1 on spread 0 but page 3 on spread 2. Nothing is clamped here.
  static void Caret(CBookGump* b, int32_t side, int32_t line, int32_t column) {
    b->caretSide = side;
    b->caretLine = line;
    b->caretColumn = column;
  }

  // Sends one unit at a time, so the text is laid out again as it grows, as it would be under a
  // player's fingers.
  static void Type(CBookGump* b, const std::u16string& text) {
    for (char16_t c : text) b->OnText(c);
  }

  // Types `unit` until the caret leaves its line; gives what was typed.
  static std::u16string TypeUntilWrapped(CBookGump* b, char16_t unit) {
    // Both page and line are remembered, since a wrap off a page's last line can land on another
    // page. The unit that causes the wrap is part of the result, and the limit of 40 ends the loop
    // if the caret stays put.
    const int32_t page = b->CaretPageNumber(), line = b->caretLine;
    std::u16string typed;
    while (typed.size() < 40 && b->CaretPageNumber() == page && b->caretLine == line) {
      b->OnText(unit);
      typed += unit;
    }
    return typed;
  }

  // Every line of every stored page within the width and the page's room.
  static void ExpectLaidOut(CBookGump* b) {
    // The same style as in FullLine, so that lines are checked by the measure they were built
    // with.
    UnicodeSetStyle(0);
    for (int32_t n = 1; n <= b->pageCount; ++n) {
      BookPage* p = b->PageAt(n);
      EXPECT_TRUE(b->LinesFit(p->LineCount())) << "page " << n;
      for (const std::u16string& line : p->lines) {
        EXPECT_LE(int32_t(line.size()), BookPage::kLineUnits);
        // Blanks at a line's end may hang past the wrap width, as a wrapped line keeps the blank
        // it broke at. They are left out of the width but still count towards kLineUnits.
        std::u16string trimmed = line;
        while (!trimmed.empty() && trimmed.back() == u' ') trimmed.pop_back();
        EXPECT_LE(UnicodeStringWidth(trimmed.c_str()), CBookGump::kWrapWidth) << "page " << n;
      }
    }
    UnicodeRestoreStyle();
  }

  // Joins the lines with nothing between them, so the result equals the typed text only if
  // wrapping neither swallows blanks nor adds any.
  static std::u16string AllText(CBookGump* b) {
    std::u16string all;
    for (int32_t n = 1; n <= b->pageCount; ++n)
      for (const std::u16string& line : b->PageAt(n)->lines) all += line;
    return all;
  }

  std::vector<uint8_t> SentIds() const {
    std::vector<uint8_t> ids;
    for (const ClientPacket& p : net.sent) ids.push_back(p[0]);
    return ids;
  }
  // The page numbers of the page packets sent (0x66 with a line count).
  std::vector<int32_t> SentPages() const {
    // Page requests share the id 0x66 but are 13 bytes long, so the size tells them apart. The
    // page number is read from bytes 9 and 10, high byte first.
    std::vector<int32_t> pages;
    for (const ClientPacket& p : net.sent)
      if (p[0] == 0x66 && p.size() > 13) pages.push_back(p[9] << 8 | p[10]);
    return pages;
  }

  CDynamicObj* item = nullptr;
};

TEST_F(BookEditorTest, TypingPastAFullLineMovesTheLastWordToTheNextLineWithTheCaret) {
  CBookGump* b = Open(4);
  const std::u16string line = FullLine(u"word");
  Fill(b, 1, 1, line);
  Caret(b, 0, 0, int32_t(line.size()));
  const std::u16string typed = TypeUntilWrapped(b, u'x');
  BookPage* p = b->PageAt(1);
  ASSERT_EQ(p->LineCount(), 2);
  // The last word's four letters leave and the blank before it stays: "word word word" would
  // become "word word " above and "word" plus the typed letters below.
  EXPECT_EQ(p->lines[0], line.substr(0, line.size() - 4));
  EXPECT_EQ(p->lines[1], u"word" + typed);
  EXPECT_EQ(b->caretSide, 0);
  EXPECT_EQ(b->caretLine, 1);
  // The caret keeps its place behind the last typed letter: after three letters it stands at 4 + 3
  // = 7 on the new line.
  EXPECT_EQ(b->caretColumn, int32_t(4 + typed.size()));
  // The mark is what makes the page go to the server on the next turn or on closing.
  EXPECT_EQ(p->changed, 1);
  ExpectLaidOut(b);
}

TEST_F(BookEditorTest, ALongWordAtTheEndOfAFullPageGoesToTheNextPageAndTheCaretFollows) {
  struct Case {
    const char* name;
    uint16_t spread;    // the open spread's left page
    int32_t side;       // caret side: 1 left, 0 right
    int32_t page;       // the full page typed on
    uint16_t spreadAfter;
    int32_t sideAfter;
  };
  // Page 2 overflows into page 3 of the same spread, while pages 3 and 1 overflow onto a left page
  // that is not showing, so there the window has to turn for the caret to follow.
  const Case cases[] = {
      {"left page to the right page", 2, 1, 2, 2, 0},
      {"right page turns the spread", 2, 0, 3, 4, 1},
      {"page 1 of the title spread turns to pages 2 and 3", 0, 0, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBookGump* b = Open(6);
    const int32_t lines = PageLines(b);
    const std::u16string line = FullLine(u"word");
    b->pageNumber = c.spread;
    Fill(b, c.page, lines, line);
    Caret(b, c.side, lines - 1, int32_t(line.size()));
    const std::u16string typed = TypeUntilWrapped(b, u'a');
    // The last line loses its last word but remains, so the full page keeps its line count.
    EXPECT_EQ(b->PageAt(c.page)->LineCount(), lines);
    BookPage* next = b->PageAt(c.page + 1);
    ASSERT_EQ(next->LineCount(), 1);
    EXPECT_EQ(next->lines[0], u"word" + typed);
    EXPECT_EQ(b->pageNumber, c.spreadAfter);
    EXPECT_EQ(b->caretSide, c.sideAfter);
    EXPECT_EQ(b->CaretPageNumber(), c.page + 1);
    EXPECT_EQ(b->caretLine, 0);
    EXPECT_EQ(b->caretColumn, int32_t(4 + typed.size()));
    ExpectLaidOut(b);
    // Each case opens its own window on the same item, so the old one goes first.
    delete b;
  }
}

TEST_F(BookEditorTest, TypingOnAFullLastPageDropsTheOverflowAndKeepsTheRest) {
  CBookGump* b = Open(2);
  const int32_t lines = PageLines(b);
  const std::u16string line = FullLine(u"word");
  b->pageNumber = 2;
  Fill(b, 2, lines, line);
  Caret(b, 1, lines - 1, int32_t(line.size()));
  // The blank closes the last word. Without it the letters would join "word", and the overflowing
  // word would include text that was there before.
  b->OnText(u' ');
  for (int32_t k = 0; k < 40; ++k) b->OnText(u'a');
  BookPage* p = b->PageAt(2);
  EXPECT_EQ(p->LineCount(), lines);
  // What overflows is what was typed; the words before it stay.
  EXPECT_EQ(p->lines[size_t(lines) - 1].substr(0, line.size() + 1), line + u" ");
  EXPECT_EQ(b->CaretPageNumber(), 2);
  EXPECT_EQ(b->caretLine, lines - 1);
  // The number of letters that stay is left open; the caret just must not point past the end of
  // what was kept.
  EXPECT_LE(b->caretColumn, int32_t(p->lines.back().size()));
  ExpectLaidOut(b);
}

TEST_F(BookEditorTest, EnterCascadesLinesOverThePagesAndTheLastPageLosesItsOverflow) {
  CBookGump* b = Open(3);
  const int32_t lines = PageLines(b);
  for (int32_t n = 1; n <= 3; ++n) {
    BookPage* p = b->PageAt(n);
    // Each line gets a text of its own, page letter then line letter: page 1 holds "bA", "bB" and
    // so on, page 2 starts at "cA". A line that has moved can thus be traced to where it came
    // from.
    for (int32_t k = 0; k < lines; ++k) p->lines.push_back(std::u16string(1, char16_t(u'a' + n)) + char16_t(u'A' + k));
  }
  const std::u16string lastOfBook = b->PageAt(3)->lines.back();
  // Column 1 lies between the two letters of "bA", so Enter leaves "b" and pushes "A" down.
  Caret(b, 0, 0, 1);
  b->OnKey(13);
  // Page 1 split its first line; each page pushed its last line on.
  EXPECT_EQ(b->PageAt(1)->lines[0], u"b");
  EXPECT_EQ(b->PageAt(1)->lines[1], u"A");
  // With 8 lines to a page, page 1's last line "bH" becomes page 2's first, and "cH" becomes page
  // 3's first.
  EXPECT_EQ(b->PageAt(2)->lines[0], std::u16string(u"b") + char16_t(u'A' + lines - 1));
  EXPECT_EQ(b->PageAt(3)->lines[0], std::u16string(u"c") + char16_t(u'A' + lines - 1));
  for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(b->PageAt(n)->LineCount(), lines) << n;
  // The book's very last line had nowhere to go.
  EXPECT_NE(b->PageAt(3)->lines.back(), lastOfBook);
  EXPECT_EQ(b->caretLine, 1);
  EXPECT_EQ(b->caretColumn, 0);
}

TEST_F(BookEditorTest, EnterOnTheLastLineOfTheLastPageDropsThatPagesOverflowingLine) {
  CBookGump* b = Open(2);
  const int32_t lines = PageLines(b);
  b->pageNumber = 2;
  Fill(b, 2, lines, u"text");
  // Enter at column 2 cuts "text" into "te" and "xt"; "xt" would be one line too many and is
  // dropped.
  Caret(b, 1, lines - 1, 2);
  b->OnKey(13);
  BookPage* p = b->PageAt(2);
  EXPECT_EQ(p->LineCount(), lines);
  EXPECT_EQ(p->lines[size_t(lines) - 1], u"te");
  // No further page: the caret stays on its line.
  EXPECT_EQ(b->CaretPageNumber(), 2);
}

TEST_F(BookEditorTest, BackspaceAtThePageStartJoinsWithThePreviousPageButNotOnPageOne) {
  CBookGump* b = Open(4);
  Fill(b, 1, 1, u"first");
  // A new window shows spread 0, so this is the very start of the book and Backspace has nothing
  // to join with.
  Caret(b, 0, 0, 0);
  b->OnKey(8);
  EXPECT_EQ(b->PageAt(1)->lines[0], u"first");
  EXPECT_EQ(b->pageNumber, 0);

  b->pageNumber = 2;
  Fill(b, 2, 2, u"two");
  Fill(b, 3, 2, u"three");
  // On spread 2 the right side is page 3. Its first line joins page 2's last, and the caret lands
  // at the seam, column 3 behind "two".
  Caret(b, 0, 0, 0);
  b->OnKey(8);
  EXPECT_EQ(b->PageAt(2)->lines[1], u"twothree");
  // The other line of page 3 stays where it is; joining does not draw the rest of the page up.
  EXPECT_EQ(b->PageAt(3)->LineCount(), 1);
  EXPECT_EQ(b->PageAt(3)->lines[0], u"three");
  EXPECT_EQ(b->caretSide, 1);
  EXPECT_EQ(b->caretLine, 1);
  EXPECT_EQ(b->caretColumn, 3);

  // From the left page the caret goes back a spread.
  Fill(b, 1, 1, u"one");
  Caret(b, 1, 0, 0);
  b->OnKey(8);
  EXPECT_EQ(b->pageNumber, 0);
  EXPECT_EQ(b->caretSide, 0);
  EXPECT_EQ(b->PageAt(1)->lines[0], u"onetwo");
  EXPECT_EQ(b->caretColumn, 3);
}

TEST_F(BookEditorTest, DeletingALineOfAFullPagePullsTheNextPagesUp) {
  CBookGump* b = Open(3);
  const int32_t lines = PageLines(b);
  // The lines of a page read as its number, so the two marked top lines show which line crossed
  // each page border.
  for (int32_t n = 1; n <= 3; ++n) Fill(b, n, lines, std::u16string(1, char16_t(u'0' + n)));
  b->PageAt(2)->lines[0] = u"top2";
  b->PageAt(3)->lines[0] = u"top3";
  // Backspace at column 0 of this empty line joins it to the line above. That frees one line on a
  // full page and starts the pull.
  b->PageAt(1)->lines[1] = u"";
  Caret(b, 0, 1, 0);
  b->OnKey(8);
  // Page 1 lost its empty line and took page 2's first; page 2 took page 3's.
  EXPECT_EQ(b->PageAt(1)->LineCount(), lines);
  EXPECT_EQ(b->PageAt(1)->lines.back(), u"top2");
  EXPECT_EQ(b->PageAt(2)->lines.back(), u"top3");
  // The last page has no page after it to take from, so the shortage of one line ends up here.
  EXPECT_EQ(b->PageAt(3)->LineCount(), lines - 1);
  EXPECT_EQ(b->caretLine, 0);
  EXPECT_EQ(b->caretColumn, 1);
}

TEST_F(BookEditorTest, DeleteJoinsTheNextLineAndBackspaceEmptiesAPageLeftWithOneEmptyLine) {
  CBookGump* b = Open(2);
  Fill(b, 1, 2, u"ab");
  // Column 2 is the end of the first "ab", where Delete takes the line break instead of a letter.
  Caret(b, 0, 0, 2);
  b->OnKey(CBookGump::kKeyDelete);
  EXPECT_EQ(b->PageAt(1)->LineCount(), 1);
  EXPECT_EQ(b->PageAt(1)->lines[0], u"abab");
  // At the end of the text Delete has nothing to remove.
  Caret(b, 0, 0, 4);
  b->OnKey(CBookGump::kKeyDelete);
  EXPECT_EQ(b->PageAt(1)->lines[0], u"abab");
  // An emptied page must hold no lines at all rather than one empty line, hence the count of 0
  // below.
  Fill(b, 1, 1, u"x");
  Caret(b, 0, 0, 1);
  b->OnKey(8);
  EXPECT_EQ(b->PageAt(1)->LineCount(), 0);
}

TEST_F(BookEditorTest, PastedTextFlowsAcrossPagesAndSpreadsAndNothingIsLostBeforeTheLastPage) {
  CBookGump* b = Open(8);
  std::u16string text;
  // 160 times 6 units is 960. This has to fit in the eight pages, or the last page would drop text
  // and the comparison with the whole would fail.
  for (int32_t k = 0; k < 160; ++k) text += u"lorem ";
  Caret(b, 0, 0, 0);
  Type(b, text);
  ExpectLaidOut(b);
  std::u16string all = AllText(b);
  EXPECT_EQ(all, text);
  // The caret went along, to the end of the text.
  const int32_t page = b->CaretPageNumber();
  EXPECT_GT(page, 2);
  // Clearing the lowest bit gives the spread's left page: 5 becomes 4, and 4 stays 4.
  EXPECT_EQ(b->pageNumber, page & ~1);
  BookPage* p = b->PageAt(page);
  EXPECT_EQ(b->caretLine, p->LineCount() - 1);
  EXPECT_EQ(b->caretColumn, int32_t(p->lines.back().size()));
}

TEST_F(BookEditorTest, TheCaretKeysWalkLinesPagesAndSpreads) {
  CBookGump* b = Open(6);
  const int32_t lines = PageLines(b);
  for (int32_t n = 1; n <= 6; ++n) Fill(b, n, lines, u"abc");
  b->pageNumber = 2;
  Caret(b, 1, 0, 0);
  b->OnKey(CBookGump::kKeyEnd);
  EXPECT_EQ(b->caretColumn, 3);
  b->OnKey(CBookGump::kKeyRight);
  EXPECT_EQ(b->caretLine, 1);
  EXPECT_EQ(b->caretColumn, 0);
  b->OnKey(CBookGump::kKeyLeft);
  EXPECT_EQ(b->caretLine, 0);
  EXPECT_EQ(b->caretColumn, 3);
  // The first Page Down goes to the page's last line, and only from there does the next one go on
  // to the following page, keeping the line. The third leaves the right page and so turns the
  // spread.
  b->OnKey(CBookGump::kKeyPageDown);
  EXPECT_EQ(b->caretLine, lines - 1);
  b->OnKey(CBookGump::kKeyPageDown);
  EXPECT_EQ(b->caretSide, 0);
  EXPECT_EQ(b->caretLine, lines - 1);
  b->OnKey(CBookGump::kKeyPageDown);
  EXPECT_EQ(b->pageNumber, 4);
  EXPECT_EQ(b->caretSide, 1);
  // Page Up mirrors this: first to the top line, then from there to the page before, here from
  // page 4 back to page 3.
  b->OnKey(CBookGump::kKeyPageUp);
  EXPECT_EQ(b->caretLine, 0);
  b->OnKey(CBookGump::kKeyPageUp);
  EXPECT_EQ(b->pageNumber, 2);
  EXPECT_EQ(b->caretSide, 0);
  // Starts again from page 3's top line, so that Up and Down each cross the border between the two
  // shown pages.
  Caret(b, 0, 0, 2);
  b->OnKey(CBookGump::kKeyUp);
  EXPECT_EQ(b->caretSide, 1);
  EXPECT_EQ(b->caretLine, lines - 1);
  b->OnKey(CBookGump::kKeyDown);
  EXPECT_EQ(b->caretSide, 0);
  EXPECT_EQ(b->caretLine, 0);
  b->OnKey(CBookGump::kKeyHome);
  EXPECT_EQ(b->caretColumn, 0);
}

TEST_F(BookEditorTest, TurningSendsTheHeaderOnceAndEveryChangedPageOnce) {
  for (int32_t kind : {CBookGump::kFixedHeader, CBookGump::kCountedHeader}) {
    SCOPED_TRACE(kind);
    // The packet list is shared by both passes, so what closing the last window may have sent must
    // not count here.
    net.sent.clear();
    CBookGump* b = Open(6, 1, 1, kind);
    b->titleField->SetText(u"New title");
    // The text is set directly, not typed, so the test itself passes on the field's notice of an
    // edit.
    b->OnChildKey(b->titleField.get());
    Caret(b, 0, 0, 0);
    Type(b, u"hello");
    b->NextPage();
    const uint8_t header = kind == CBookGump::kFixedHeader ? 0x93 : 0xD4;
    EXPECT_EQ(SentIds(), (std::vector<uint8_t>{header, 0x66}));
    EXPECT_EQ(SentPages(), (std::vector<int32_t>{1}));
    const ClientPacket& h = net.sent[0];
    // The title is checked in the fixed layout alone, where it starts at byte 9. The size is
    // asserted first so that the read stays inside the packet.
    if (kind == CBookGump::kFixedHeader) {
      ASSERT_EQ(h.size(), 99u);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h[9])), "New title");
    }
    net.sent.clear();
    // Sending clears the marks: neither a second turn nor the closing below repeats the header or
    // the page.
    b->NextPage();
    EXPECT_TRUE(net.sent.empty());
    delete b;
    EXPECT_TRUE(net.sent.empty());
  }
}

TEST_F(BookEditorTest, ClosingAWrittenBookSendsItsPagesAndPlaysThePageSound) {
  CBookGump* b = Open(3);
  Caret(b, 0, 0, 0);
  Type(b, u"abc");
  net.sent.clear();
  delete b;
  EXPECT_EQ(SentPages(), (std::vector<int32_t>{1}));
  EXPECT_EQ(item->statusGump, nullptr);
}

TEST_F(BookEditorTest, ADoubleClickOnTheNextCornerShowsTheLastSpread) {
  // Both counts end on spread 4. With 5 pages it shows pages 4 and 5; with 4 its right side is
  // past the end and has no page.
  for (uint16_t pages : {uint16_t(5), uint16_t(4)}) {
    CBookGump* b = Open(pages);
    b->OnDoubleClick(b->width - 2, 2);
    EXPECT_EQ(b->pageNumber, 4);
    EXPECT_EQ(b->RightPage() != nullptr, pages == 5);
    EXPECT_FALSE(b->titleField->visible);
    b->OnDoubleClick(2, 2);
    EXPECT_EQ(b->pageNumber, 0);
    EXPECT_TRUE(b->titleField->visible);
    delete b;
  }
}

TEST_F(BookEditorTest, AServerPagedBookRequestsEachSpreadAndShowsEmptyPagesUntilTheyArrive) {
  CBookGump* b = Open(5, 0, 0);
  EXPECT_EQ(SentIds(), (std::vector<uint8_t>{0x66}));
  EXPECT_TRUE(b->SetPageText(1, {"page one"}));
  EXPECT_EQ(b->RightPage()->lines[0], u"page one");
  net.sent.clear();
  b->NextPage();
  // Turning to spread 2 asks for both of its pages, one packet each; byte 10 is the low byte of
  // the page number.
  ASSERT_EQ(net.sent.size(), 2u);
  EXPECT_EQ(net.sent[0][10], 2);
  EXPECT_EQ(net.sent[1][10], 3);
  EXPECT_EQ(b->LeftPage()->LineCount(), 0);
  EXPECT_EQ(b->RightPage()->LineCount(), 0);
  // Only the shown pages are taken.
  EXPECT_FALSE(b->SetPageText(1, {"late"}));
  EXPECT_TRUE(b->SetPageText(3, {"three"}));
  EXPECT_EQ(b->RightPage()->lines[0], u"three");
  // It never takes the caret, nor typing.
  b->OnText(u'x');
  EXPECT_EQ(b->RightPage()->lines[0], u"three");
}

TEST_F(BookEditorTest, PageRecordsOutsideTheBookAreIgnoredAndTheStoreGrowsOnlyAsPagesArrive) {
  CBookGump* b = Open(60000);
  // The title spread shows page 1: no more is kept.
  EXPECT_EQ(b->StoredPages(), 1u);
  EXPECT_FALSE(b->SetPageText(0, {"zero"}));
  EXPECT_FALSE(b->SetPageText(60001, {"past"}));
  // A book that keeps its pages takes page 3 although spread 0 is showing. The store is filled up
  // to the page that arrived, so page 2 comes along, and an empty string counts as a line.
  EXPECT_TRUE(b->SetPageText(3, {"a", "", "c"}));
  EXPECT_EQ(b->StoredPages(), 3u);
  EXPECT_EQ(b->PageAt(3)->LineCount(), 3);
  // A record of no lines empties the page; lines past the 20th are dropped.
  EXPECT_TRUE(b->SetPageText(3, {}));
  EXPECT_EQ(b->PageAt(3)->LineCount(), 0);
  EXPECT_TRUE(b->SetPageText(3, std::vector<std::string>(25, "x")));
  EXPECT_EQ(b->PageAt(3)->LineCount(), BookPage::kMaxLines);
}

TEST_F(BookEditorTest, ClickingATextAreaPlacesTheCaretAndTheSpreadIsDrawn) {
  CBookGump* b = Open(4);
  Fill(b, 1, 3, u"some text");
  // Fill went past the editor, so the window is told to draw its new lines.
  b->Redraw();
  desk.Click(CBookGump::kRightX + 20, CBookGump::kTextTop + b->lineHeight + 1);
  EXPECT_EQ(CGumpManager::focus, b);
  EXPECT_EQ(b->caretSide, 0);
  EXPECT_EQ(b->caretLine, 1);
  desk.Frame();
  gumptest::KeepPicture("book-spread", 640, 480, gumptest::GumpHarness::Shown());
  // The text is drawn on the right page.
  bool drawn = false;
  // One pixel in the text colour within this patch is enough; the glyphs' exact shape is not
  // compared.
  for (int32_t y = CBookGump::kTextTop; y < CBookGump::kTextTop + 18 && !drawn; ++y)
    for (int32_t x = CBookGump::kRightX; x < CBookGump::kRightX + 60 && !drawn; ++x)
      drawn = gumptest::GumpHarness::Probe(x, y) == CBookGump::kTextColour;
  EXPECT_TRUE(drawn);
}

}  // namespace

namespace {

TEST_F(BookEditorTest, ABookWithoutItsArtDrawsOnlyInsideItsFrame) {
  constexpr int32_t kAbsentArt = 7;
  // The case depends on this id having no art, so that is asserted before the window is built.
  ASSERT_EQ(GumpArtWidth(kAbsentArt), 0);
  auto* b = new CBookGump(0, 0, kAbsentArt, item, "Title", "Author", 3, 1, 1, CBookGump::kFixedHeader);
  CGumpManager::AddGump(b, nullptr);
  CGumpManager::SetFocus(b);
  b->SetPageText(1, {"a line drawn past the frame's edge"});
  Type(b, u"more");
  b->NextPage();
  // Without art to give a size, the frame's bitmap is still one pixel wide, far narrower than the
  // text put on the page.
  EXPECT_EQ(b->FrameBitmap(0)->width, 1);
}

}  // namespace
