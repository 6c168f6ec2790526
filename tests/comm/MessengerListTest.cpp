// The message list window on the headless desk: its groups and rows, the
// clicks that select, extend and open, the questions and what their OK
// sends, the buttons' states, the texts of the list's states, the opener
// with the saved desktop place, and a new list or a scroll bar without
// range leaving nothing stale behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/AudioServices.h"
#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerListGump.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "gumps/ButtonGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "options/Macros.h"
#include "platform/platform.h"
#include "MessengerDesk.h"
#include "app/MemoryManager.h"

namespace {

using messengertest::Dispatch;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

struct Mail {
  int number;
  const char16_t* to;  // null: no To header
  const char16_t* from;
  int day;
  int read;
};

std::u16string ListText(const std::vector<Mail>& mails) {
  std::u16string text;
  for (const Mail& m : mails) {
    text += Wide(std::to_string(m.number)) + u"\r\n";
    if (m.to) text += u"To: " + std::u16string(m.to) + u"\r\n";
    text += u"From: " + std::u16string(m.from) + u"\r\n";
    text += u"Date: Wed, Jan 0" + Wide(std::to_string(m.day)) + u" 10:00:00 2003 GMT\r\n";
    text += u"Subject: S" + Wide(std::to_string(m.number)) + u"\r\n";
    text += u"Read: " + Wide(std::to_string(m.read)) + u"\r\n";
  }
  return text;
}

constexpr const char16_t* kAnn = u"\"Ann\" <10@h> (x)";
constexpr const char16_t* kMe = u"\"Me\" <7@h> (p)";
constexpr const char16_t* kBob = u"\"Bob\" <20@h> (b)";

// Bob's two (no addressee) sort first: indexes 0 and 1; Ann's three follow.
const std::vector<Mail> kAnnAndBob = {
    {1, kAnn, kMe, 1, 1}, {2, kAnn, kMe, 2, 0}, {3, kAnn, kMe, 3, 1}, {4, nullptr, kBob, 4, 1}, {5, nullptr, kBob, 5, 0},
};

class MessengerList : public messengertest::MessengerDesk {
 protected:
  void SetUp() override {
    MessengerDesk::SetUp();
    MessengerFreeMessages();
    MessengerFreeContacts();
    MessengerPendingRead = {};
    ClearRecordedAudioRequests();
  }
  void TearDown() override {
    MessengerDesk::TearDown();
    MessengerFreeMessages();
    MessengerFreeContacts();
    MessengerListState = 0;
    MessengerPendingRead = {};
  }

  // The window opened as the player opens it, with the list the server
  // sends; the lines sent until then forgotten.
  MessengerListGump* Open(const std::vector<Mail>& mails) {
    CGumpManager::OpenMessenger();
    Dispatch(u"/s: " + ListText(mails));
    desk.Frame();
    comm.Take();
    return TheMessengerList();
  }
  MessengerListBox* Box() { return TheMessengerList()->list; }

  // Rows are made again at every redraw: look them up each time.
  HTMLBox3* GroupRow(int32_t index) {
    for (auto* rows : {&Box()->groupsBefore, &Box()->groupsAfter})
      for (HTMLBox3* row : *rows)
        if (row->row == index) return row;
    return nullptr;
  }
  HTMLBox2* MessageRow(int32_t index) {
    for (HTMLBox2* row : Box()->messageRows)
      if (row->row == index) return row;
    return nullptr;
  }
  void ClickRow(CGump* row, bool shift = false) {
    ASSERT_NE(row, nullptr);
    if (shift) plat::InjectKey(plat::kKeyShift, plat::kModShift, true);
    desk.Frame();
    EXPECT_TRUE(desk.ClickOn(row));
    if (shift) plat::InjectKey(plat::kKeyShift, 0, false);
    // Clicks far enough apart are not taken for a double click.
    desk.Advance(1000);
  }
  void Press(HTMLGump* window, int32_t kind) {
    ASSERT_NE(window->buttons[size_t(kind)], nullptr);
    desk.Frame();
    ASSERT_TRUE(desk.ClickOn(window->buttons[size_t(kind)])) << kind;
    desk.Advance(1000);
  }
  YesNoBox* Question() {
    MessengerListGump* window = TheMessengerList();
    for (CGump* child = window ? window->firstChild : nullptr; child; child = child->next)
      if (auto* box = dynamic_cast<YesNoBox*>(child)) return box;
    return nullptr;
  }
  std::pair<int32_t, int32_t> Selection() { return {Box()->selectionStart, Box()->selectionEnd}; }
};

TEST_F(MessengerList, AnnsThreeAndBobsTwoMakeTwoGroupsAndTheSelectedOneOpens) {
  MessengerListGump* window = Open(kAnnAndBob);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(Box()->groupsBefore.size(), 2u);
  EXPECT_TRUE(Box()->messageRows.empty());
  EXPECT_EQ(GroupRow(0)->box->Text(), u"2 Messages from Bob");
  EXPECT_EQ(GroupRow(2)->box->Text(), u"3 Messages for Ann");
  // The group's lowest read state: one of each group is unread.
  EXPECT_EQ(GroupRow(2)->box->flags, HTMLBox3::kItalicFlags);
  // A row not selected shows the list's background around its text.
  {
    desk.Frame();
    HTMLBox3* row = GroupRow(2);
    int32_t rx = 0, ry = 0, lx = 0, ly = 0;
    row->GumpToScreenCoords(&rx, &ry);
    Box()->GumpToScreenCoords(&lx, &ly);
    const int32_t px = rx + row->width - 1, py = ry + 9;
    const uint16_t background = Box()->FrameBitmap(0)->at(px - lx, py - ly);
    ASSERT_NE(background, 0);
    EXPECT_EQ(gumptest::GumpHarness::Probe(px, py), background);
  }

  // A group's row stands for its first message; the second click on a
  // message row of it selects that one.
  ClickRow(GroupRow(2));
  EXPECT_EQ(Selection(), std::make_pair(2, 2));
  ClickRow(MessageRow(3));
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
  ASSERT_EQ(Box()->groupsBefore.size(), 2u);
  EXPECT_TRUE(Box()->groupsAfter.empty());
  EXPECT_EQ(Box()->groupsBefore.back()->marker, 1);
  EXPECT_EQ(Box()->groupsBefore.front()->marker, 0);
  ASSERT_EQ(Box()->messageRows.size(), 3u);
  for (HTMLBox2* row : Box()->messageRows) {
    EXPECT_EQ(row->highlight, row->row == 3 ? 1 : 0) << row->row;
    // Under the group row, in store order.
    EXPECT_EQ(row->GetY(), GroupRow(2)->GetY() + 18 * (row->row - 1));
  }
  EXPECT_EQ(MessageRow(3)->boxes[0]->Text(), u"Me");
  EXPECT_EQ(MessageRow(3)->boxes[1]->Text(), u"S2");
  EXPECT_EQ(MessageRow(3)->boxes[2]->Text(), u"1/2/03");
  // The open group's row closes it.
  ClickRow(GroupRow(2));
  EXPECT_EQ(Selection(), std::make_pair(-1, -1));
  EXPECT_TRUE(Box()->messageRows.empty());

  // Bob's open: Ann's group comes after it.
  ClickRow(GroupRow(0));
  EXPECT_EQ(Box()->groupsBefore.size(), 1u);
  EXPECT_EQ(Box()->messageRows.size(), 2u);
  EXPECT_EQ(Box()->groupsAfter.size(), 1u);
}

TEST(MessengerGroupText, OneOrMoreForTheAddresseeElseFromTheLastSender) {
  EXPECT_EQ(MessengerGroupText(1, u"Ann", u"Me"), u"1 Message for Ann");
  EXPECT_EQ(MessengerGroupText(3, u"Ann", u"Me"), u"3 Messages for Ann");
  EXPECT_EQ(MessengerGroupText(1, u"", u"Bob"), u"1 Message from Bob");
  EXPECT_EQ(MessengerGroupText(2, u"", u"Bob"), u"2 Messages from Bob");
}

TEST_F(MessengerList, ASecondClickReadsTheMessageOrAsksForItsBodyFirst) {
  Open(kAnnAndBob);
  ClickRow(GroupRow(2));
  comm.Take();
  ClickRow(MessageRow(2));
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"6 1"}));
  EXPECT_EQ(MessengerPendingRead.mode, 49);
  EXPECT_EQ(MessengerPendingRead.fromList, 1);
  EXPECT_EQ(MessengerPendingRead.fromReader, 0);

  // The body comes: the read window opens from the list's corner at its
  // size (raised to the read window's minimum).
  Dispatch(u"/r: 1\r\nSubject: S1\r\n\r\nthe body\r\n.\r\n");
  ASSERT_EQ(MessengerMessages.At(2)->bodyLoaded, 1);
  ASSERT_TRUE(MessengerReadWindow);
  EXPECT_EQ(MessengerReadWindow->x, 0);
  EXPECT_EQ(MessengerReadWindow->y, 0);
  EXPECT_EQ(MessengerReadWindow->height, TheMessengerList()->height);
  CloseMessengerWindow(MessengerReadWindow);
  // With its body here the window opens at once: nothing is asked.
  comm.Take();
  ClickRow(MessageRow(2));
  for (const std::string& line : comm.Take()) EXPECT_NE(line.substr(0, 2), "6 ") << line;
  EXPECT_TRUE(MessengerReadWindow);
  CloseMessengerWindow(MessengerReadWindow);

  // Reply and Forward ask the same way for a body not here yet.
  ClickRow(MessageRow(3));
  comm.Take();
  Press(TheMessengerList(), kHtmlReply);
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"6 2"}));
  EXPECT_EQ(MessengerPendingRead.mode, 7);
  Press(TheMessengerList(), kHtmlForward);
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"6 2"}));
  EXPECT_EQ(MessengerPendingRead.mode, 10);
}

TEST_F(MessengerList, AShiftedClickExtendsTheSelectionAndKeepsItsFarEnd) {
  const std::vector<Mail> five = {
      {1, kAnn, kMe, 1, 1}, {2, kAnn, kMe, 2, 1}, {3, kAnn, kMe, 3, 1}, {4, kAnn, kMe, 4, 1}, {5, kAnn, kMe, 5, 1}};
  Open(five);
  struct Step {
    int32_t row;
    bool shift;
    std::pair<int32_t, int32_t> selection;
  } steps[] = {
      {2, false, {2, 2}}, {4, true, {2, 4}}, {0, true, {0, 4}}, {3, true, {0, 3}}, {1, false, {1, 1}},
  };
  ClickRow(GroupRow(0));
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.row) + (s.shift ? " shifted" : ""));
    ClickRow(MessageRow(s.row), s.shift);
    EXPECT_EQ(Selection(), s.selection);
  }
  // With Ctrl held too the click is a plain one.
  plat::InjectKey(plat::kKeyControl, plat::kModCtrl, true);
  ClickRow(MessageRow(3), true);
  plat::InjectKey(plat::kKeyControl, 0, false);
  EXPECT_EQ(Selection(), std::make_pair(3, 3));
}

TEST_F(MessengerList, DeletingAShiftedRangeOfFourSendsFourLinesInOrder) {
  const std::vector<Mail> five = {
      {11, kAnn, kMe, 1, 1}, {12, kAnn, kMe, 2, 1}, {13, kAnn, kMe, 3, 1}, {14, kAnn, kMe, 4, 1}, {15, kAnn, kMe, 5, 1}};
  Open(five);
  ClickRow(GroupRow(0));
  ClickRow(MessageRow(3), true);
  ASSERT_EQ(Selection(), std::make_pair(0, 3));
  comm.Take();
  Press(TheMessengerList(), kHtmlDelete);
  YesNoBox* box = Question();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->prompt, u"Are you sure you want to delete these messages?");
  EXPECT_EQ(box->code, kResultDeleteSelected);
  EXPECT_EQ(box->x, 400 / 2 - 130);
  EXPECT_EQ(box->y, 400 / 2 - 95);
  EXPECT_EQ(box->width, 260);
  EXPECT_EQ(box->height, 190);
  Press(box, kHtmlOk);
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"8 11", "8 12", "8 13", "8 14"}));
  ASSERT_EQ(MessengerMessages.Count(), 1);
  EXPECT_EQ(MessengerMessages.At(0)->number, 15);
  EXPECT_EQ(Question(), nullptr);
  // What followed the deleted messages is not taken for the player's choice.
  EXPECT_EQ(Selection(), std::make_pair(-1, -1));

  // One message: the other question and one line.
  ClickRow(GroupRow(0));
  Press(TheMessengerList(), kHtmlDelete);
  ASSERT_NE(Question(), nullptr);
  EXPECT_EQ(Question()->prompt, u"Are you sure you want to delete this message?");
  Press(Question(), kHtmlOk);
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"8 15"}));
  EXPECT_EQ(MessengerMessages.Count(), 0);
}

TEST_F(MessengerList, DeletingACardRemovesTheSendersContactAndAsksForANewList) {
  Open(kAnnAndBob);
  Dispatch(u"/b: \"Bob\" <20@h> (b)\r\n\"Ann\" <10@h> (x)\r\n\"Me\" <7@h> (p)\r\n.\r\n");
  ASSERT_EQ(MessengerContacts.Count(), 3);
  ClickRow(GroupRow(0));
  comm.Take();
  Press(TheMessengerList(), kHtmlDeleteCard);
  ASSERT_NE(Question(), nullptr);
  EXPECT_EQ(Question()->prompt,
            u"This will permanently delete the greeting card you gave Bob. Are you sure you want to do this?");
  EXPECT_EQ(Question()->code, kResultDeleteCard);
  Press(Question(), kHtmlOk);
  // The message goes here only: no "/o".
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"5 <20@h> \"Bob\" (b)", "9 "}));
  EXPECT_EQ(MessengerContacts.Count(), 2);
  EXPECT_EQ(MessengerMessages.Count(), 4);

  // The three to Ann, all from the one sender: its contact once, three
  // messages, one new list.
  ClickRow(GroupRow(1));
  ClickRow(MessageRow(3), true);
  ASSERT_EQ(Selection(), std::make_pair(1, 3));
  comm.Take();
  Press(TheMessengerList(), kHtmlDeleteCard);
  ASSERT_NE(Question(), nullptr);
  EXPECT_EQ(Question()->prompt,
            u"This will permanently delete all of these greeting cards. Are you sure you want to do this?");
  EXPECT_EQ(Question()->code, kResultDeleteSelectedCards);
  Press(Question(), kHtmlOk);
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"5 <7@h> \"Me\" (p)", "9 "}));
  EXPECT_EQ(MessengerContacts.Count(), 1);
  EXPECT_EQ(MessengerMessages.Count(), 1);
}

TEST_F(MessengerList, ANewListClearsTheSelectionSoNoOldIndexIsDeleted) {
  Open(kAnnAndBob);
  ClickRow(GroupRow(2));
  ClickRow(MessageRow(3));
  ASSERT_EQ(Selection(), std::make_pair(3, 3));
  // The server's list now puts another message at that index.
  Dispatch(u"/s: " + ListText({{7, kAnn, kMe, 1, 1}, {8, kAnn, kMe, 2, 1}, {9, kAnn, kMe, 3, 1},
                               {6, nullptr, kBob, 4, 1}}));
  EXPECT_EQ(Selection(), std::make_pair(-1, -1));
  desk.Frame();
  for (int32_t kind : {kHtmlReply, kHtmlForward, kHtmlDelete, kHtmlDeleteCard})
    EXPECT_EQ(TheMessengerList()->buttons[size_t(kind)]->disabledFlag, 1) << kind;
  comm.Take();
  TheMessengerList()->OnCommand(kHtmlDelete);
  TheMessengerList()->OnCommand(HTMLMessageList::kOpenCommand);
  EXPECT_EQ(Question(), nullptr);
  EXPECT_TRUE(comm.Take().empty());
  // A box asked before the list came answers for the message it named
  // (number 7), found again by its number; one the server no longer lists
  // is deleted nowhere.
  ClickRow(GroupRow(1));
  Press(TheMessengerList(), kHtmlDelete);
  ASSERT_NE(Question(), nullptr);
  Dispatch(u"/s: " + ListText({{7, kAnn, kMe, 1, 1}, {10, kAnn, kMe, 2, 1}}));
  comm.Take();
  Press(Question(), kHtmlOk);
  EXPECT_EQ(comm.Take(), std::vector<std::string>{"8 7"});
  ASSERT_EQ(MessengerMessages.Count(), 1);
  EXPECT_EQ(MessengerMessages.At(0)->number, 10);
  ClickRow(GroupRow(0));
  Press(TheMessengerList(), kHtmlDelete);
  ASSERT_NE(Question(), nullptr);
  Dispatch(u"/s: " + ListText({{11, kAnn, kMe, 1, 1}}));
  comm.Take();
  Press(Question(), kHtmlOk);
  EXPECT_TRUE(comm.Take().empty());
  EXPECT_EQ(MessengerMessages.Count(), 1);
}

// The question box leaves the rows beside it clickable: its OK acts on the
// message it named, whatever is selected by then.
TEST_F(MessengerList, TheQuestionActsOnTheMessageItNamedWhateverIsSelectedWhenAnswered) {
  const struct {
    int32_t kind;
    std::u16string prompt;
    std::vector<std::string> sent;
  } cases[] = {
      {kHtmlDelete, u"Are you sure you want to delete this message?", {"8 4"}},
      {kHtmlDeleteCard,
       u"This will permanently delete the greeting card you gave Bob. Are you sure you want to do this?",
       {"5 <20@h> \"Bob\" (b)", "9 "}},
  };
  for (const auto& c : cases) {
    Open(kAnnAndBob);
    Dispatch(u"/b: \"Bob\" <20@h> (b)\r\n\"Ann\" <10@h> (x)\r\n\"Me\" <7@h> (p)\r\n.\r\n");
    // Bob's first message (number 4) asked about.
    ClickRow(GroupRow(0));
    Press(TheMessengerList(), c.kind);
    ASSERT_NE(Question(), nullptr);
    EXPECT_EQ(Question()->prompt, c.prompt);
    // Ann's group chosen while the question stands.
    ClickRow(GroupRow(2));
    ASSERT_EQ(Selection().first, 2) << c.kind;
    comm.Take();
    Press(Question(), kHtmlOk);
    EXPECT_EQ(comm.Take(), c.sent) << c.kind;
    std::vector<int32_t> left;
    for (int32_t i = 0; i < MessengerMessages.Count(); ++i) left.push_back(MessengerMessages.At(i)->number);
    EXPECT_EQ(left, (std::vector<int32_t>{5, 1, 2, 3})) << c.kind;
    EXPECT_GE(MessengerFindContact(u"10@h"), 0) << "Ann keeps her card";
    EXPECT_EQ(MessengerFindContact(u"20@h") >= 0, c.kind != kHtmlDeleteCard) << c.kind;
    CloseMessengerWindow(MessengerListWindow);
    MessengerFreeContacts();
  }
}

// A deletion the connection does not take deletes nothing here either: the
// messages and cards stay listed and the player is told over the list.
TEST_F(MessengerList, ADeletionTheConnectionDidNotTakeKeepsTheMessageAndSaysSo) {
  for (int32_t kind : {kHtmlDelete, kHtmlDeleteCard}) {
    Open(kAnnAndBob);
    Dispatch(u"/b: \"Bob\" <20@h> (b)\r\n\"Ann\" <10@h> (x)\r\n.\r\n");
    ClickRow(GroupRow(0));
    Press(TheMessengerList(), kind);
    ASSERT_NE(Question(), nullptr);
    comm.Take();
    comm.connected = false;
    Press(Question(), kHtmlOk);
    EXPECT_TRUE(comm.Take().empty()) << kind;
    EXPECT_EQ(MessengerMessages.Count(), 5) << kind;
    EXPECT_EQ(MessengerContacts.Count(), 2) << kind;
    OkBox* notice = nullptr;
    for (CGump* child = TheMessengerList()->firstChild; child; child = child->next)
      if (auto* box = dynamic_cast<OkBox*>(child)) notice = box;
    ASSERT_NE(notice, nullptr) << kind;
    const LiveRef<CGump> noticeLive = notice;
    EXPECT_EQ(notice->prompt, u"The message could not be sent.");
    Press(notice, kHtmlOk);
    EXPECT_EQ(noticeLive.get(), nullptr);
    comm.connected = true;
    CloseMessengerWindow(MessengerListWindow);
    MessengerFreeContacts();
  }
}

// A shorter list after the box was scrolled to its end: the box holds its
// position to the new range and shows the rows it has at once.
TEST_F(MessengerList, AShorterListAfterAScrollShowsItsRows) {
  std::vector<Mail> many;
  for (int i = 1; i <= 40; ++i) many.push_back({i, kAnn, kMe, 1 + i % 9, 1});
  Open(many);
  ClickRow(GroupRow(0));
  ASSERT_GT(Box()->messageRows.size(), 5u);
  Box()->OnScrollThumb(1000, 1000, nullptr);
  ASSERT_GT(Box()->scrollPosition, 300);
  Dispatch(u"/s: " + ListText({{41, kAnn, kMe, 1, 1}, {42, nullptr, kBob, 2, 1}}));
  EXPECT_EQ(Box()->scrollPosition, 0);
  ASSERT_EQ(Box()->groupsBefore.size(), 2u);
  EXPECT_EQ(Box()->groupsBefore[0]->box->Text(), u"1 Message from Bob");
}

TEST_F(MessengerList, ButtonsFollowTheSelectionAndTheComposeWindow) {
  Open(kAnnAndBob);
  auto off = [](int32_t kind) { return TheMessengerList()->buttons[size_t(kind)]->disabledFlag != 0; };
  desk.Frame();
  EXPECT_TRUE(off(kHtmlReply) && off(kHtmlForward) && off(kHtmlDelete) && off(kHtmlDeleteCard));
  EXPECT_FALSE(off(kHtmlNew) || off(kHtmlAddresses));
  ClickRow(GroupRow(0));
  desk.Frame();
  EXPECT_FALSE(off(kHtmlReply) || off(kHtmlForward) || off(kHtmlDelete) || off(kHtmlDeleteCard));
  auto* compose = new HTMLGump();
  const LiveRef<CGump> composeLive = compose;
  CGumpManager::AddGump(compose, nullptr);
  MessengerComposeWindow = compose;
  desk.Frame();
  EXPECT_TRUE(off(kHtmlReply) && off(kHtmlForward) && off(kHtmlNew));
  EXPECT_FALSE(off(kHtmlDelete) || off(kHtmlDeleteCard) || off(kHtmlAddresses));
  // Closing the list closes the compose window with it.
  delete TheMessengerList();
  EXPECT_EQ(composeLive.get(), nullptr);
  MessengerComposeWindow = nullptr;
}

TEST_F(MessengerList, TheStatesTextsAndTheLabelsColours) {
  auto count = [](uint16_t colour) {
    const Image16* image = TheMessengerList()->list->FrameBitmap(0);
    return std::count(image->pixels.begin(), image->pixels.end(), colour);
  };
  Open({});
  struct Case {
    bool connected;
    int state;
    uint16_t shown, absent;
  } cases[] = {
      {false, 2, 0x3C00, 0x3DEF},  // not available, in red, whatever the state said
      {true, 1, 0x3DEF, 0x3C00},
      {true, 3, 0x3DEF, 0x3C00},
      {true, 2, 1, 0x3DEF},        // no messages
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    comm.connected = c.connected;
    MessengerListState = c.state;
    Box()->Redraw();
    EXPECT_GT(count(c.shown), 0);
    EXPECT_EQ(count(c.absent), 0);
    if (!c.connected) {
      EXPECT_EQ(MessengerListState, 0);
    }
  }
  comm.connected = true;
  Dispatch(u"/s: " + ListText(kAnnAndBob));
  EXPECT_GT(count(0x3DEF), 0) << "the labels";
  // Without the connection the list shows neither labels nor rows.
  comm.connected = false;
  Box()->Redraw();
  EXPECT_TRUE(Box()->groupsBefore.empty());
  EXPECT_GT(count(0x3C00), 0);
}

TEST_F(MessengerList, ColumnsTakeTheirDefaultsAndTheRangeCountsEveryRow) {
  std::vector<Mail> many;
  for (int i = 1; i <= 30; ++i) many.push_back({i, kAnn, kMe, 1 + i % 9, 1});
  Open(many);
  MessengerListBox* box = Box();
  EXPECT_EQ(box->columns[0], box->inner.left);
  EXPECT_EQ(box->columns[1], (box->columns[0] + box->columns[2]) / 2);
  EXPECT_LT(box->columns[2], box->inner.right);
  const int32_t innerHeight = box->inner.bottom - box->inner.top;
  EXPECT_EQ(box->scrollRange, 1) << "one group row and the labels fit";
  ClickRow(GroupRow(0));
  // 31 rows and the labels' row.
  const int32_t over = 18 * 32 - innerHeight;
  EXPECT_EQ(box->rowCount, 31);
  EXPECT_EQ(box->scrollRange, (over + 17) / 18 * 18);
  EXPECT_EQ(int32_t(box->messageRows.size()), (innerHeight - 18) / 18 - 1);

  // A bar without travel moves nothing; steps move whole rows.
  box->OnScrollThumb(5, 0, box->scrollBar);
  box->OnScrollThumb(5, -3, box->scrollBar);
  EXPECT_EQ(box->scrollPosition, 0);
  box->OnScrollStep(1, box->scrollBar);
  EXPECT_EQ(box->scrollPosition, 18);
  EXPECT_EQ(Box()->groupsBefore.size(), 0u) << "the group row scrolled above the rows";
  EXPECT_EQ(Box()->messageRows.front()->row, 0);
  box->OnScrollThumb(100, 100, box->scrollBar);
  EXPECT_EQ(box->scrollPosition, box->scrollRange);
  EXPECT_EQ(Box()->messageRows.back()->row, 29);
}

TEST_F(MessengerList, TheOpenerAsksForTheListAndRaisesOrPlacesTheWindow) {
  CGump* made = CGumpManager::OpenMessenger();
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"9 "}));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, MessengerListWindow.get());
  EXPECT_EQ(made->x, 120);
  EXPECT_EQ(made->y, 90);
  EXPECT_EQ(made->width, 400);
  EXPECT_EQ(made->height, 400);
  EXPECT_EQ(TheMessengerList()->title, u"Messages");
  ASSERT_FALSE(RecordedAudioRequests().empty());
  EXPECT_EQ(RecordedAudioRequests().back().id, 81);
  // Open already: asked again, restored and raised.
  made->Minimize();
  auto* other = new HTMLGump();
  CGumpManager::AddGump(other, nullptr);
  EXPECT_EQ(CGumpManager::OpenMessenger(), made);
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"9 "}));
  EXPECT_EQ(made->altSize, 0);
  EXPECT_EQ(CGumpManager::head, made);
  MessengerPendingRead = {49, 1, 0};
  delete made;
  EXPECT_EQ(MessengerListWindow, nullptr);
  EXPECT_EQ(MessengerPendingRead.mode, -1);
  EXPECT_EQ(MessengerPendingRead.fromList, 0);
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"13 "}));

  // At the desktop's place, minimised as it was saved, and never below
  // the window's minimum.
  Desktop().messengerList = DesktopPlace{30, 40, 200, 100, 0, 0, true, true};
  made = CGumpManager::OpenMessenger();
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made->altSize, 0);
  made->Maximize();
  EXPECT_EQ(made->x, 30);
  EXPECT_EQ(made->y, 40);
  EXPECT_EQ(made->width, 400);
  EXPECT_EQ(made->height, 300);
  delete made;
  comm.Take();

  // The macros' "Mail" opens it.
  OpenMacroWindow(kMacroWindowMail);
  EXPECT_NE(TheMessengerList(), nullptr);
  EXPECT_EQ(comm.Take(), (std::vector<std::string>{"9 "}));
}

}  // namespace
