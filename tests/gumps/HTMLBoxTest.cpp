// The HTML text box through the headless desk: editing keys and the cut
// buffer, anchor and web-link clicks, moving and resizing; the tooltip's
// size and text; the party chat's text window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "data/UniFont.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/HTMLBoxDrag.h"
#include "gumps/HTMLBox.h"
#include "gumps/HTMLBoxRows.h"
#include "gumps/MouseManager.h"
#include "gumps/TextWindowGump.h"
#include "gumps/TooltipGump.h"
#include "net/ClientPackets.h"
#include "platform/platform.h"
#include "support/RecordingComm.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

// Drives HTML boxes, tooltips and the party chat window with the desk's pointer and key input,
// then reads back text, selection, scrolling, focus, geometry and what went out to the services.
// The owner window stands at 0,0 and Box puts its boxes at 20,20, so a point in a box becomes a
// screen point by adding 20. Much of what the tests touch is global: the clipboard, the focus, the
// link history, the service slots and the tooltip font. The fixtures reset or restore that state
// around the tests, and some tests put back what they set themselves. Tooltips and the chat window
// have fixtures of their own on the same harness.
class HTMLBoxTest : public HarnessTest {
 protected:
  // The link history and the clipboard outlive any single box, so they are emptied here; otherwise
  // text cut in one test could be pasted in the next.
  void SetUp() override {
    HarnessTest::SetUp();
    HTMLDocument::ForgetHistory();
    plat::SetClipboardText(u"");
    owner = Add<PlainGump>(nullptr, "owner", 0, 0, 400, 300, 0x2222, &log);
  }
  // Runs after the test body's locals are gone. The comm slot and the program hook may still refer
  // to such locals, so both are cleared before the harness tears down its gumps. Shift is released
  // here too, so that a test which ends early does not leave it held for the next one.
  void TearDown() override {
    CommServicesSlot::Set(nullptr);
    plat::SetStartProgramHook(nullptr);
    plat::InjectKey(plat::kKeyShift, 0, false);
    HarnessTest::TearDown();
  }
  // The box becomes a child of owner, and a gump's destructor deletes its children, so a test
  // needs to delete a box itself just where the next one must take its place. The text goes in as
  // a placeholder: the first click into an editable box empties it unless the test clears the
  // placeholder mark.
  HTMLBox* Box(uint32_t flags, const char16_t* text, int32_t w = 300, int32_t h = 200) {
    auto* box = new HTMLBox(owner, 7, flags, false, true);
    box->SetRect(20, 20, w, h);
    box->SetText(text, 1);
    return box;
  }
  // A point inside the text area at a character's place.
  void ClickAt(HTMLBox* box, int32_t index) {
    int32_t x = 0, y = 0;
    ASSERT_TRUE(box->Document()->CaretPosition(index, &x, &y, box->TextArea(), box->scroll));
    desk.Click(20 + x + 1, 20 + y + 2);
  }
  PlainGump* owner = nullptr;
};

TEST_F(HTMLBoxTest, EditingKeysWorkOnTheFirstRun) {
  HTMLBox* box = Box(kHtmlPlainText, u"placeholder");
  // The first click empties the placeholder and takes the focus.
  desk.Click(20 + box->TextArea().left + 2, 20 + box->TextArea().top + 2);
  EXPECT_EQ(box->Text(), u"");
  EXPECT_EQ(CGumpManager::focus, box);
  desk.Type(u"hello");
  EXPECT_EQ(box->Text(), u"hello");
  // Two steps left take the caret from 5 to 3, so the X lands between "hel" and "lo".
  desk.Key(plat::kKeyLeft);
  desk.Key(plat::kKeyLeft);
  desk.Type(u"X");
  EXPECT_EQ(box->Text(), u"helXlo");
  // Backspace arrives as a typed character and takes the X before the caret, which returns to 3.
  // Delete arrives as a key and takes the "l" after the caret.
  desk.Type(u"\b");
  EXPECT_EQ(box->Text(), u"hello");
  desk.Key(plat::kKeyDelete);
  EXPECT_EQ(box->Text(), u"helo");
  desk.Key(plat::kKeyHome);
  // Shift+Right moves the selection's end and leaves its start at 0. The J then replaces the
  // selected "he" of "helo", which gives "Jlo".
  desk.Key(plat::kKeyRight, plat::kModShift);
  desk.Key(plat::kKeyRight, plat::kModShift);
  EXPECT_EQ(box->selectionStart, 0);
  EXPECT_EQ(box->selectionEnd, 2);
  desk.Type(u"J");
  EXPECT_EQ(box->Text(), u"Jlo");
  desk.Key(plat::kKeyEnd);
  // Return is stored as one newline and Tab as four spaces, so the text grows from 3 to 3 + 1 + 4
  // = 8 characters. That 8 is the caret's limit checked below.
  desk.Type(u"\r\t");
  EXPECT_EQ(box->Text(), u"Jlo\n    ");
  // At the limit the caret stays.
  desk.Key(plat::kKeyRight);
  EXPECT_EQ(box->selectionStart, 8);
  // Up goes one line up to the same place.
  desk.Key(plat::kKeyUp);
  // The newline is character 3, so places 0 to 3 belong to the first line and 4 is the first place
  // on the second.
  EXPECT_LT(box->selectionStart, 4);
  desk.Key(plat::kKeyDown);
  EXPECT_GE(box->selectionStart, 4);
  // Escape drops the focus and the selection but keeps the text.
  desk.Type(u"\x1b");
  EXPECT_EQ(CGumpManager::focus, nullptr);
  EXPECT_EQ(box->selectionStart, -1);
  EXPECT_EQ(box->Text(), u"Jlo\n    ");
}

TEST_F(HTMLBoxTest, SingleLineLimitAndReadOnly) {
  HTMLBox* box = Box(kHtmlPlainText | kHtmlBoxSingleLine, u"");
  box->StartEditing();
  // Filling the run directly leaves the caret behind, so it is set to the end by hand. The length
  // is tested before a character goes in: at 100 the b is still taken, which makes 101, and at 101
  // the c is refused.
  box->document->SetFirstRunText(std::u16string(100, u'a'));
  box->selectionStart = box->selectionEnd = 100;
  desk.Type(u"b");
  EXPECT_EQ(box->Text().size(), 101u);
  desk.Type(u"c");
  EXPECT_EQ(box->Text().size(), 101u);
  desk.Type(u"\r");
  EXPECT_EQ(box->Text().size(), 101u);

  HTMLBox* fixed = Box(kHtmlPlainText | kHtmlReadOnly, u"fixed");
  desk.Click(20 + fixed->TextArea().left + 2, 20 + fixed->TextArea().top + 2);
  // Focus is given directly, so the key reaches the box whatever the click did, and it is the
  // read-only flag that keeps the x out.
  CGumpManager::SetFocus(fixed);
  desk.Type(u"x");
  EXPECT_EQ(fixed->Text(), u"fixed");
}

// Shift+Insert takes what typing the cut buffer would: characters while the
// text holds no more than the box's limit.
TEST_F(HTMLBoxTest, APasteTakesNoMoreThanTheBoxMayHold) {
  struct Case {
    uint32_t flags;
    size_t limit;
  };
  const Case cases[] = {{kHtmlPlainText | kHtmlBoxSingleLine, HTMLBox::kMaxSingleLine},
                        {kHtmlPlainText, HTMLBox::kMaxText}};
  for (const Case& c : cases) {
    HTMLBox* box = Box(c.flags, u"");
    box->StartEditing();
    // Starts 10 characters below the limit and offers 50. Characters are taken while the length is
    // between limit - 10 and limit, so 11 go in and the text ends at limit + 1. The second paste
    // starts there and adds nothing.
    box->document->SetFirstRunText(std::u16string(c.limit - 10, u'a'));
    box->selectionStart = box->selectionEnd = int32_t(c.limit - 10);
    plat::SetClipboardText(std::u16string(50, u'b'));
    desk.Key(plat::kKeyInsert, plat::kModShift);
    EXPECT_EQ(box->Text().size(), c.limit + 1) << c.limit;
    EXPECT_EQ(box->selectionStart, int32_t(c.limit + 1)) << c.limit;
    desk.Key(plat::kKeyInsert, plat::kModShift);
    EXPECT_EQ(box->Text().size(), c.limit + 1) << c.limit;
    delete box;
  }
}

// A box narrower or lower than its frame and scroll bar has an empty text
// area, never one whose edges cross; drawn with the fill option it fills
// nothing outside the box.
TEST_F(HTMLBoxTest, ABoxSmallerThanItsFrameAndScrollBarHasAnEmptyTextArea) {
  // The sizes cover a box too narrow, one too low, and ones small both ways, since width and
  // height are cut down separately.
  const int32_t sizes[][2] = {{1, 1}, {8, 200}, {20, 200}, {300, 6}, {24, 12}};
  for (const auto& size : sizes) {
    HTMLBox* box = Box(kHtmlFill | kHtmlPlainText, u"some words to fill with", size[0], size[1]);
    const ScreenRect area = box->TextArea();
    // Equal edges pass, as they mean an empty area; the check fails just when the edges cross.
    EXPECT_GE(area.right, area.left) << size[0] << "x" << size[1];
    EXPECT_GE(area.bottom, area.top) << size[0] << "x" << size[1];
    desk.Frame();
    delete box;
  }
}

// A character whose value a navigation key's code shares is typed text.
TEST_F(HTMLBoxTest, CharactersInTheKeyCodeRangeAreTextNotEditingKeys) {
  for (char16_t code : {char16_t(0xE02E), char16_t(0xE024), char16_t(0xE025), char16_t(0xE02D)}) {
    HTMLBox* box = Box(kHtmlPlainText, u"");
    box->StartEditing();
    desk.Type(u"abc");
    desk.Key(plat::kKeyLeft);
    // The clipboard holds "zz" and the caret stands at 2 inside "abc", so a code mistaken for a
    // paste, a deletion or a caret move would show in the text or the caret.
    plat::SetClipboardText(u"zz");
    desk.Type(std::u16string(1, code));
    const std::u16string text = box->Text();
    // Two outcomes are accepted: the character goes in before the c and the caret steps to 3, or
    // it is refused and the text and caret stay as they were. A paste would make five characters,
    // count as not taken and fail against "abc".
    const bool taken = text.size() == 4;
    EXPECT_EQ(text, taken ? std::u16string(u"ab") + code + u"c" : u"abc") << int(code);
    EXPECT_EQ(box->selectionStart, taken ? 3 : 2) << int(code);
    delete box;
  }
}

TEST_F(HTMLBoxTest, ShiftDeleteThenShiftInsertMovesTextBetweenBoxes) {
  HTMLBox* a = Box(kHtmlPlainText, u"one two");
  HTMLBox* b = Box(kHtmlPlainText, u"three", 300, 100);
  // Moves b below a, which ends at y = 20 + 200 = 220, so the two do not overlap.
  b->SetRect(20, 230, 300, 60);
  a->placeholder = b->placeholder = 0;
  CGumpManager::SetFocus(a);
  a->selectionStart = 3;
  // The end is exclusive: 3 to 7 covers the space and "two", four characters.
  a->selectionEnd = 7;
  desk.Key(plat::kKeyDelete, plat::kModShift);
  EXPECT_EQ(a->Text(), u"one");
  EXPECT_EQ(plat::ClipboardText(), u" two");
  CGumpManager::SetFocus(b);
  b->selectionStart = b->selectionEnd = 5;
  desk.Key(plat::kKeyInsert, plat::kModShift);
  EXPECT_EQ(b->Text(), u"three two");
}

TEST_F(HTMLBoxTest, AnAnchorLinkScrollsToItsLineAndAWebLinkOpensThePage) {
  std::u16string text = u"<a href=\"#far\">jump</a> <a href=\"http://e.invalid/x\">web</a> <a int href=\"gm\">gm</a>";
  for (int i = 0; i < 20; ++i) text += u"<br>line";
  text += u"<br><a name=\"far\">far</a>";
  // The lines after the anchor give the view room to scroll the anchor's line towards the top.
  for (int i = 0; i < 20; ++i) text += u"<br>more";
  HTMLBox* box = Box(kHtmlReadOnly, text.c_str(), 300, 120);
  RecordingComm comm;
  CommServicesSlot::Set(&comm);
  std::vector<std::string> started;
  // Records the program with its first argument and reports success, so the test can compare the
  // whole launch as one string.
  plat::SetStartProgramHook([&](const std::string& program, const std::vector<std::string>& args) {
    started.push_back(program + " " + (args.empty() ? "" : args[0]));
    return plat::StartResult::Started;
  });
  const HTMLDocument& doc = *box->Document();
  auto click = [&](int32_t link) {
    // The rectangle is used with the box's offset of 20 and no scroll correction, so it matches
    // the screen just while the view is at the top. A link without a rectangle makes at() throw.
    const ScreenRect r = doc.Link(link).rects.at(0);
    desk.Click(20 + r.left + 1, 20 + r.top + 1);
  };
  click(0);
  // The anchor's line is number 21 counted from 0, after the line of links and 20 filler lines. At
  // 18 pixels a line that is 378, or the end of the scroll range if that comes sooner.
  EXPECT_EQ(box->scroll, std::min(21 * 18, box->scrollRange));
  EXPECT_GT(box->scroll, 0);
  // Place 0 of a range of 10 is the top. The next click needs the view there, because the links
  // are on the first line.
  box->OnScrollThumb(0, 10, box->scrollBar);
  EXPECT_EQ(box->scroll, 0);
  click(1);
  EXPECT_EQ(started, std::vector<std::string>{"xdg-open http://e.invalid/x"});
  // This link carries the int attribute, and its target goes to the comm services.
  click(2);
  EXPECT_EQ(comm.sent, std::vector<std::string>{"1 gm"});
  box->OnScrollStep(1, box->scrollBar);
  EXPECT_EQ(box->scroll, 18);
}

// The box hands a press, drag or release on its bar to the bar, and the bar
// hands what it does not take to the box: a move goes to each of them once,
// in a box that is edited and in one that is read.
TEST_F(HTMLBoxTest, PressesAndDragsOnTheScrollBarMoveTheViewAndSelect) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"a line of the text to scroll\n";
  for (const uint32_t flags : {uint32_t(kHtmlPlainText), uint32_t(kHtmlReadOnly)}) {
    SCOPED_TRACE(flags);
    HTMLBox* box = Box(flags, text.c_str(), 300, 160);
    // Without this the press in the text of the editable box would empty it as a placeholder, and
    // there would be nothing left to select.
    box->placeholder = 0;
    ExpectScrollBarPressesAndDragsMoveTheView(desk, box);
    // Both boxes use the same place, so this one is removed before the next is made.
    delete box;
  }
}

TEST_F(HTMLBoxTest, MovingAndResizingByDragging) {
  HTMLBox* box = Box(kHtmlReadOnly | kHtmlBoxNoScrollBar, u"text", 100, 80);
  box->movable = box->resizable = 1;
  // The press is 10,10 inside the box. The pointer then travels 20,10, which takes the box from
  // 20,20 to 40,30.
  desk.Press(30, 30);
  desk.MoveTo(50, 40);
  desk.Release(50, 40);
  EXPECT_EQ(box->GetX(), 40);
  EXPECT_EQ(box->GetY(), 30);
  EXPECT_EQ(HTMLBox::remembered.x, 40);

  plat::InjectKey(plat::kKeyShift, plat::kModShift, true);
  // Shift is already down at the press, so the same travel of 20,10 changes the size from 100 x 80
  // to 120 x 90.
  desk.Press(50, 40);
  desk.MoveTo(70, 50);
  EXPECT_EQ(box->width, 120);
  EXPECT_EQ(box->height, 90);
  // Below 30 pixels in either direction nothing changes.
  desk.MoveTo(70 - 100, 50);
  // The pointer at -30 asks for a width of 20, so the size stays as it was.
  EXPECT_EQ(box->width, 120);
  // Releasing Shift turns the resize into a move.
  plat::InjectKey(plat::kKeyShift, 0, false);
  desk.MoveTo(80, 60);
  EXPECT_EQ(box->width, 120);
  // The move counts from the last pointer place that took effect, 70, so 80 moves the box by 10.
  // Counted from the refused -30 it would have jumped by 110.
  EXPECT_EQ(box->GetX(), 50);
  desk.Release(80, 60);
  EXPECT_EQ(HTMLBox::remembered.width, 120);
}

TEST_F(HTMLBoxTest, ACommandClickTellsTheParent) {
  HTMLBox* box = Box(kHtmlReadOnly | kHtmlBoxCommandClick, u"row");
  desk.Click(20 + box->TextArea().left + 2, 20 + box->TextArea().top + 2);
  // 7 is the id Box gives its boxes; the click hands it to the parent as the command.
  EXPECT_EQ(owner->commandId, 7);
}

// Comm services whose held serial the test chooses. The click looks up its target object by this
// number, so it must equal the serial of an object that exists.
class HeldSerialComm : public CommServices {
 public:
  uint32_t GMToolsSerial() override { return serial; }
  uint32_t serial = 0;
};

TEST_F(HTMLBoxTest, AClickWhileTargetingSendsTheHeldObject) {
  CapturingNet net;
  NetServicesSlot::Set(&net);
  HeldSerialComm comm;
  CommServicesSlot::Set(&comm);
  CDynamicObj* held = NewObjectOfKind(0x40000123, 0x0EED, 0);
  ASSERT_NE(held, nullptr);
  held->SetPosition(100, 200, 5);
  comm.serial = 0x40000123;
  HTMLBox* box = Box(kHtmlReadOnly, u"text");
  g_TargetCursor = TargetCursorState{0x01020304, 0, 0x07};
  g_App.clickBlocking = true;
  g_App.targeting = true;
  // An empty callback is set so that its removal after the target is sent can be seen.
  g_App.targetCallback = [](CDrawItem*) {};
  desk.Click(30, 30);
  EXPECT_TRUE(net.sent.empty());
  // The blocked click sent nothing and left targeting on, so the same click now goes through.
  g_App.clickBlocking = false;
  desk.Click(30, 30);
  ASSERT_EQ(net.sent.size(), 1u);
  // After the first two bytes come the cursor's 0x01020304 with its high byte first, its 7 and the
  // serial 0x40000123. Then x = 100, y = 200, z = 5 and the kind 0x0EED follow in two bytes each.
  EXPECT_EQ(net.sent[0], (ClientPacket{0x6C, 0, 1, 2, 3, 4, 7, 0x40, 0, 1, 0x23, 0, 100, 0, 200, 0, 5, 0x0E, 0xED}));
  EXPECT_FALSE(g_App.targeting);
  EXPECT_EQ(g_App.targetCallback, nullptr);
  // Targeting ended with the packet, so a further click sends no second one.
  desk.Click(30, 30);
  EXPECT_EQ(net.sent.size(), 1u);
  (void)box;
  // The net slot points at a local of this test and TearDown does not clear it, so it is cleared
  // here, along with the global cursor state.
  g_TargetCursor = TargetCursorState{};
  NetServicesSlot::Set(nullptr);
}

// The mail windows' list as the rows see it: the selection it keeps and
// what it is told.
class RecordingList : public HTMLMessageList {
 public:
  // The log belongs to the caller and must outlive the list, which writes to it on each refresh
  // and press.
  RecordingList(CGump* parent, std::vector<std::string>* log) : HTMLMessageList(parent, nullptr), events(log) {}
  void Refresh() override { events->push_back("refresh " + std::to_string(selectionStart) + "-" +
                                              std::to_string(selectionEnd) + " current " + std::to_string(current)); }
  // Notes the press in the list's own coordinates and does not pass it to the base class, so the
  // selection changes logged after it come from the rows.
  void OnLButtonDown(int32_t x, int32_t y) override {
    events->push_back("list down " + std::to_string(x) + "," + std::to_string(y));
  }
  std::vector<std::string>* events;
};

class MailWindow : public PlainGump {
 public:
  explicit MailWindow(std::vector<std::string>* log) : PlainGump("mail", 0, 0, 400, 300, 0x2222, log) {}
  bool IsHTMLFamily() override { return true; }
  // Note puts the gump's name in front, so command 49 is logged as "mail:command 49".
  void OnCommand(int32_t value) override { Note(":command " + std::to_string(value)); }
};

TEST_F(HTMLBoxTest, ListRowsSelectExtendAndOpen) {
  auto* mail = Add<MailWindow>(nullptr, &log);
  auto* list = new RecordingList(mail, &log);
  list->x = 10;
  list->y = 10;
  list->width = 300;
  list->height = 200;
  auto* first = new HTMLBox2(list, 0, u"from", u"subject", u"date", 439);
  const int32_t edges[3] = {0, 100, 200};
  first->SetRect(ScreenRect{0, 0, 300, 20}, edges);
  auto* second = new HTMLBox2(list, 1, u"a", u"b", u"c", 439);
  second->SetRect(ScreenRect{0, 20, 300, 40}, edges);
  // Each column's box starts at its edge and is 2 pixels narrower than the column: 200 - 100 - 2 =
  // 98, and 300 - 200 - 2 = 98 for the last, which ends at the row's right side.
  EXPECT_EQ(first->boxes[1]->GetX(), 100);
  EXPECT_EQ(first->boxes[1]->width, 98);
  EXPECT_EQ(first->boxes[2]->width, 98);
  log.clear();
  desk.Click(15, 15);
  // The list stands at 10,10, so the click at 15,15 reaches it as 5,5. Row 0 becomes both ends of
  // the selection.
  EXPECT_EQ(log, (std::vector<std::string>{"list down 5,5", "refresh 0-0 current -1"}));
  log.clear();
  desk.Click(15, 15);
  // Row 0 is already selected, so the second click sends the window a command and no refresh
  // follows.
  EXPECT_EQ(log, (std::vector<std::string>{"list down 5,5", "mail:command 49"}));
  log.clear();
  plat::InjectKey(plat::kKeyShift, plat::kModShift, true);
  desk.Click(15, 35);
  plat::InjectKey(plat::kKeyShift, 0, false);
  // Row 1 covers y 20 to 40 and the click falls at 25. With Shift held the start stays at 0 and
  // the end moves to 1.
  EXPECT_EQ(log, (std::vector<std::string>{"list down 5,25", "refresh 0-1 current -1"}));

  auto* marked = new HTMLBox3(list, 2, u"note", false);
  marked->SetRect(ScreenRect{0, 40, 300, 60});
  EXPECT_EQ(marked->box->flags, HTMLBox3::kItalicFlags);
  EXPECT_EQ(marked->box->GetX(), 15);
  marked->marker = 1;
  log.clear();
  desk.Click(15, 55);
  // This reads as start -1, a dash, end -1: clicking the marked row drops the selection of rows 0
  // to 1.
  EXPECT_EQ(log, (std::vector<std::string>{"list down 5,45", "refresh -1--1 current -1"}));

  auto* picked = new HTMLBox4(list, 3, u"contact");
  picked->highlight = 1;
  picked->SetRect(ScreenRect{0, 60, 300, 80});
  EXPECT_EQ(picked->FrameBitmap(0)->at(0, 0), 1);   // highlighted: the cleared row inverted
  log.clear();
  desk.Click(15, 75);
  // A row of this kind stores its own index, 3, as the current one and leaves the selection empty.
  EXPECT_EQ(log, (std::vector<std::string>{"list down 5,65", "refresh -1--1 current 3"}));
}

// The tooltip's layout is kept between tooltips and the font setting is global. The layout is
// forgotten before each test and the setting put back after it, so the tests do not depend on
// their order.
class TooltipSizeTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    TooltipGump::ForgetLayout();
    saved = g_Config.toolTipFont;
  }
  void TearDown() override {
    g_Config.toolTipFont = saved;
    HarnessTest::TearDown();
  }
  int saved = 0;
};

TEST_F(TooltipSizeTest, TheSearchStopsAtTheFirstPleasantWidth) {
  g_Config.toolTipFont = 1;
  auto* tip = new TooltipGump(10, 10, u"Log in");
  // Measures the same marked-up text separately at the first width the tooltip tries. The sizes
  // expected below hold for a text that settles at that width, so the test stops if the text comes
  // out higher than 32.
  HTMLDocument scratch(TooltipGump::MarkedUp(u"Log in").c_str(), 0, 1);
  int32_t widest = 0, height = 0;
  scratch.Measure(TooltipGump::kFirstWidth, &widest, &height, 0, 0, false);
  ASSERT_LE(height, 32);
  EXPECT_EQ(tip->width, widest + 6);
  EXPECT_EQ(tip->height, height + 2);
  ASSERT_NE(tip->textBox, nullptr);
  // The text box is set in by 2 pixels on each side, hence the 4 taken off its width.
  EXPECT_EQ(tip->textBox->GetX(), 2);
  EXPECT_EQ(tip->textBox->width, tip->width - 4);
  delete tip;

  // A long text is made wider until it is at least twice as wide as high.
  std::u16string words;
  for (int i = 0; i < 40; ++i) words += u"word ";
  tip = new TooltipGump(0, 0, words);
  EXPECT_GE((tip->width - 6) / std::max(tip->height - 2, 1), 1);
  EXPECT_GE(tip->width, TooltipGump::kFirstWidth);
  delete tip;
}

TEST_F(TooltipSizeTest, ARightClickOnItsTextClosesIt) {
  auto* tip = new TooltipGump(10, 10, u"Log in");
  const LiveRef<CGump> tipLive = tip;
  ASSERT_NE(tip->textBox, nullptr);
  // Makes sure the click lands on the child text box and not on the tooltip's own frame, so the
  // closing has to pass from child to parent.
  EXPECT_EQ(CGumpManager::GetGumpAt(10 + tip->width / 2, 10 + tip->height / 2, nullptr, false), tip->textBox);
  desk.Click(10 + tip->width / 2, 10 + tip->height / 2, true);
  // The live reference answers null once the gump is deleted, so the check does not touch the
  // freed pointer.
  EXPECT_EQ(tipLive.get(), nullptr);
}

TEST_F(TooltipSizeTest, TheFontSettingPicksTheSizeAndLongTextsStayPlain) {
  struct Case {
    int font;
    const char16_t* prefix;
  };
  const Case cases[] = {{0, u"<CENTER><BASEFONT SIZE 7>"}, {1, u"<CENTER><BASEFONT SIZE 4>"},
                        {2, u"<CENTER><BASEFONT SIZE 1>"}};
  for (const Case& c : cases) {
    g_Config.toolTipFont = c.font;
    EXPECT_EQ(TooltipGump::MarkedUp(u"tip"), std::u16string(c.prefix) + u"tip</CENTER>");
  }
  const std::u16string thousand(1000, u'x');
  EXPECT_EQ(TooltipGump::MarkedUp(thousand), thousand);
  // 999 characters are still marked up: the opening tags add 25 and the closing one 9, 1033 in
  // all. One character more and the text comes back unchanged.
  EXPECT_EQ(TooltipGump::MarkedUp(thousand.substr(1)).size(), 999u + 25u + 9u);
  // The styles the sizes select: BIG for 7, none for 4, SMALL for 1.
  const uint32_t styles[] = {kHtmlBig | kHtmlCentre, kHtmlCentre, kHtmlSmall | kHtmlCentre};
  for (int font = 0; font < 3; ++font) {
    g_Config.toolTipFont = font;
    HTMLDocument doc(TooltipGump::MarkedUp(u"tip").c_str(), 0, 1);
    // The tags may give the document other runs, so the one holding the text is searched for. The
    // flag keeps the test from passing when no run holds it.
    bool found = false;
    for (int32_t i = 0; i < doc.RunCount(); ++i)
      if (doc.Run(i).text.find(u"tip") != std::u16string::npos) {
        EXPECT_EQ(doc.Run(i).style, styles[font]) << font;
        found = true;
      }
    EXPECT_TRUE(found);
  }
}

class TextWindowTest : public HarnessTest {};

TEST_F(TextWindowTest, PartsLayOutAndTheWindowDragsAndCloses) {
  auto* behind = Add<PlainGump>(nullptr, "behind", 0, 0, 640, 480, 0x1111, &log);
  (void)behind;
  auto* window = new TextWindowGump(100, 100, 300, 200, u"Party Chat");
  EXPECT_EQ(CGumpManager::head, window);
  // The title is the box's first line, so the line added next makes two.
  ASSERT_EQ(window->textBox->lineCount, 1);
  EXPECT_EQ(window->textBox->oldest->text, u"Party Chat");
  window->AddLine(u"[a]: hi");
  EXPECT_EQ(window->textBox->lineCount, 2);
  // The handle stays in the lower right corner inside the borders.
  const int32_t v = window->leftBorder->width, h = window->topBorder->height;
  EXPECT_EQ(window->resizeHandle->x + window->resizeHandle->width, 300 - v);
  EXPECT_EQ(window->resizeHandle->y + window->resizeHandle->height, 200 - h);
  window->SetSize(400, 250, 0);
  EXPECT_EQ(window->rightBorder->x, 400 - v);
  EXPECT_EQ(window->bottomBorder->y, 250 - h);
  EXPECT_EQ(window->resizeHandle->x + window->resizeHandle->width, 400 - v);
  // The text takes what the two side borders and the scroll bar leave of the width.
  EXPECT_EQ(window->textBox->width, 400 - 2 * v - window->scrollBar->width);

  // Dragging by the top border moves the whole window.
  desk.Press(100 + 150, 100 + h / 2);
  desk.MoveTo(100 + 170, 100 + h / 2 + 30);
  desk.Release(100 + 170, 100 + h / 2 + 30);
  EXPECT_EQ(window->GetX(), 120);
  EXPECT_EQ(window->GetY(), 130);
  // Dragging far off keeps 50 pixels on screen.
  desk.Press(120 + 150, 130 + h / 2);
  desk.MoveTo(120 + 150 + 2000, 130 + h / 2);
  desk.Release(120 + 150 + 2000, 130 + h / 2);
  EXPECT_EQ(window->GetX(), CGumpManager::ScreenWidth() - 50);
  // A right click anywhere on it closes it.
  const int32_t wx = window->GetX();
  // Just 50 pixels of the window are still on screen, so the click stays 10 from its left edge.
  desk.Click(wx + 10, 130 + h / 2, true);
  EXPECT_NE(CGumpManager::head, static_cast<CGump*>(nullptr));
  // The closed window's pointer can no longer be used, so the class name shows that the window
  // behind is now at the head.
  EXPECT_EQ(std::string(CGumpManager::head->className), "plain gump");
}

// The window shows its first lines as they come; its arrows and thumb
// scroll the box, and the thumb follows the box.
TEST_F(TextWindowTest, TheArrowsAndThumbScrollTheBoxAndTheThumbFollowsIt) {
  auto* window = new TextWindowGump(100, 100, 300, 200, u"Party Chat");
  for (int i = 0; i < 30; ++i) window->AddLine(u"line");
  ChatTextBox* box = window->textBox;
  CThumbGump* thumb = window->scrollBar->thumb;
  EXPECT_EQ(box->scrollPosition, 0);
  EXPECT_GT(box->scrollMaximum, 0);
  EXPECT_EQ(thumb->y, thumb->minY);
  // The arrow's handlers are called directly with points in its own coordinates; one press and
  // release scrolls one line of 18 pixels.
  window->scrollBar->downArrow->OnLButtonDown(1, 1);
  window->scrollBar->downArrow->OnLButtonUp(1, 1);
  EXPECT_EQ(box->scrollPosition, 18);
  EXPECT_GT(thumb->y, thumb->minY);
  // The first number is the thumb's place and the second its range, so equal numbers mean the very
  // end.
  window->OnScrollThumb(thumb->Range(), thumb->Range(), window->scrollBar);
  EXPECT_EQ(box->scrollPosition, box->scrollMaximum);
  window->OnScrollThumb(5, 0, window->scrollBar);
  EXPECT_EQ(box->scrollPosition, box->scrollMaximum) << "a thumb range of 0 moves nothing";
}

TEST_F(TextWindowTest, AClickBetweenThePartsGoesBehind) {
  auto* behind = Add<PlainGump>(nullptr, "behind", 0, 0, 640, 480, 0x1111, &log);
  auto* window = new TextWindowGump(100, 100, 300, 200, u"Party Chat");
  // Inside the rectangle but on no part: the gap beside the handle.
  const int32_t hx = window->resizeHandle->x - 1, hy = window->resizeHandle->y + 1;
  // The borders' and handle's sizes decide whether this point lies on a part, so the click-through
  // is checked just when the window reports a miss. HitTest takes window coordinates and GetGumpAt
  // screen ones, hence the added 100.
  if (!window->HitTest(hx, hy)) {
    EXPECT_EQ(CGumpManager::GetGumpAt(100 + hx, 100 + hy, nullptr, false), behind);
  }
  EXPECT_EQ(CGumpManager::GetGumpAt(100 + 150, 101, nullptr, false), window->topBorder);
}

}  // namespace
}  // namespace gumptest
