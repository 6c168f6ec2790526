// Bulletin boards on the headless desk: the board packets open the board and
// list its threads, title lines show, hide and move as threads open and
// close and the list scrolls, one message request waits at a time, message
// bodies open read windows, and the compose window wraps its body and posts
// subject and rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "comm/BBGump.h"
#include "comm/BBMsgGump.h"
#include "data/UniFont.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/UnicodeInputControl.h"
#include "net/BookPackets.h"
#include "net/ItemPackets.h"
#include "support/BookDesk.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardItems.h"
#include "support/ObjectServices.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "gumps/ResizeGump.h"
#include "world/WorldObject.h"

namespace {

constexpr uint32_t kBoard = 0x40002610, kFirst = 0x40002620;

// A message item leaving the world takes its title line with it, as in the
// started program.
class BoardLineWorld : public test::ObjectServices {
 public:
  bool IsBulletinLine(CGump* gump) override { return IsBoardLine(gump); }
  void RemoveBulletinLine(CGump* gump) override { RemoveBoardLine(gump); }
  void DetachGump(CGump* gump, CDynamicObj* object) override { ObjectWindows::Detach(gump, object); }
};

class BulletinBoardTest : public gumptest::BookDesk {
 protected:
  void SetUp() override {
    BookDesk::SetUp();
    test::InstallObjectServices(&world);
    PendingBoardRequest() = BoardRequest();
    board = NewObjectOfKind(kBoard, datakit::kKitBoard, 0);
    ASSERT_TRUE(board->IsContainer());
  }

  static void Deliver(const shard::Packet& p) { HandleBulletinBoard(PacketView(p.data(), p.size())); }

  CDynamicObj* Message(uint32_t serial) {
    CDynamicObj* m = NewObjectOfKind(serial, 0x0EB0, 0);
    m->AddToContainer(static_cast<CContainerObj*>(board), 20, 20, 0);
    return m;
  }

  CBBGump* OpenBoard() {
    Deliver(shard::BuildBoardOpen(kBoard, "Town Notices"));
    return BoardWindowOf(board);
  }

  // A post (parent 0) or reply, its message item made first.
  void Summary(uint32_t serial, uint32_t parent, const std::string& subject) {
    Message(serial);
    Deliver(shard::BuildBoardSummary(kBoard, shard::BoardPost{serial, parent, "Brenna", subject, "Day 1", {}}));
  }

  static CBBLineGump* Line(CBBGump* b, size_t k) { return b->lines.at(k); }

  static std::vector<int32_t> Rows(CBBGump* b) {
    std::vector<int32_t> ys;
    for (CBBLineGump* l : b->lines) ys.push_back(l->visible ? l->y : -1);
    return ys;
  }

  static int32_t Windows(bool (CGump::*kind)()) {
    int32_t n = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next) n += (g->*kind)();
    return n;
  }

  CBBMsgGump* Compose(CBBGump* b, uint32_t parent, const std::u16string& subject) {
    b->ComposePost(parent, subject);
    return static_cast<CBBMsgGump*>(CGumpManager::head);
  }

  void TearDown() override {
    BookDesk::TearDown();
    test::InstallObjectServices(nullptr);
  }

  CDynamicObj* board = nullptr;
  BoardLineWorld world;
};

TEST_F(BulletinBoardTest, OpeningAnOpenBoardBringsItForwardWithoutASecondWindow) {
  CBBGump* b = OpenBoard();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->gumpArtId, CBBGump::kArt);
  auto* other = new CGump(0, 0, nullptr, nullptr, 1, 10, 10);
  CGumpManager::AddGump(other, nullptr);
  EXPECT_EQ(CGumpManager::head, other);
  EXPECT_EQ(OpenBoard(), b);
  EXPECT_EQ(CGumpManager::head, b);
  EXPECT_EQ(Windows(&CGump::IsBBoard), 1);
  // A board the world does not hold opens nothing.
  Deliver(shard::BuildBoardOpen(kBoard + 1, "Nowhere"));
  EXPECT_EQ(Windows(&CGump::IsBBoard), 1);
}

TEST_F(BulletinBoardTest, SummariesNeedTheBoardWindowAndTheMessageItem) {
  Summary(kFirst, 0, "Before the window");
  CBBGump* b = OpenBoard();
  EXPECT_TRUE(b->lines.empty());
  Deliver(shard::BuildBoardSummary(kBoard, shard::BoardPost{kFirst + 9, 0, "A", "No item", "T", {}}));
  EXPECT_TRUE(b->lines.empty());
  Summary(kFirst + 1, 0, "Listed");
  ASSERT_EQ(b->lines.size(), 1u);
  EXPECT_EQ(b->messageCount, 1);
  EXPECT_EQ(Line(b, 0)->y, CBBGump::kListTop);
  EXPECT_EQ(Line(b, 0)->x, CBBGump::kListLeft);
  EXPECT_EQ(b->topLine, Line(b, 0));
}

TEST_F(BulletinBoardTest, RepliesOfAClosedThreadTakeNoRowUntilTheThreadOpens) {
  CBBGump* b = OpenBoard();
  Summary(kFirst, 0, "Thread");
  Summary(kFirst + 1, 0, "Later post");
  for (uint32_t k = 0; k < 3; ++k) Summary(kFirst + 10 + k, kFirst, "RE: Thread");
  // The replies went in after their parent; nothing moved.
  ASSERT_EQ(b->lines.size(), 5u);
  EXPECT_EQ(Line(b, 4)->object, FindObjectBySerial(kFirst + 1));
  const int32_t top = CBBGump::kListTop, row = CBBGump::kRowHeight;
  EXPECT_EQ(Rows(b), (std::vector<int32_t>{top, -1, -1, -1, top + row}));
  EXPECT_EQ(Line(b, 0)->threadState, CBBLineGump::kClosed);
  EXPECT_EQ(Line(b, 1)->x, CBBGump::kListLeft + CBBGump::kReplyIndent);
  // Opening the thread moves the later post down three rows (54 pixels).
  Line(b, 0)->ToggleThread(2, 2);
  EXPECT_EQ(Rows(b), (std::vector<int32_t>{top, top + row, top + 2 * row, top + 3 * row, top + 4 * row}));
  // A point outside the toggle box does nothing.
  Line(b, 0)->ToggleThread(40, 2);
  EXPECT_EQ(Line(b, 0)->threadState, CBBLineGump::kOpen);
  Line(b, 0)->ToggleThread(2, 2);
  EXPECT_EQ(Rows(b), (std::vector<int32_t>{top, -1, -1, -1, top + row}));
}

TEST_F(BulletinBoardTest, TheArrowsAndTheThumbScrollTheShownLines) {
  CBBGump* b = OpenBoard();
  const int32_t rows = (CBBGump::kListBottom - CBBGump::kListTop) / CBBGump::kRowHeight;
  for (uint32_t k = 0; k < uint32_t(rows + 3); ++k) Summary(kFirst + k, 0, "Post " + std::to_string(k));
  EXPECT_TRUE(Line(b, size_t(rows) - 1)->visible);
  EXPECT_FALSE(Line(b, size_t(rows))->visible);
  b->ShiftLinesUp();
  EXPECT_EQ(b->topLine, Line(b, 1));
  EXPECT_FALSE(Line(b, 0)->visible);
  EXPECT_TRUE(Line(b, size_t(rows))->visible);
  EXPECT_GT(b->thumb->Position(), 0);
  b->ShiftLinesDown();
  b->ShiftLinesDown();
  EXPECT_EQ(b->topLine, Line(b, 0));
  EXPECT_EQ(b->thumb->Position(), 0);
  b->OnThumbMove(b->thumb->Range(), b->thumb->Range(), b->thumb);
  EXPECT_EQ(b->topLine, b->lines.back());
  EXPECT_EQ(b->topLine->y, CBBGump::kListTop);
}

TEST_F(BulletinBoardTest, RemovingTheOnlyReplyClearsTheParentsToggleAndTheLinesCloseUp) {
  CBBGump* b = OpenBoard();
  Summary(kFirst, 0, "Thread");
  Summary(kFirst + 1, kFirst, "RE: Thread");
  Summary(kFirst + 2, 0, "Other");
  Line(b, 0)->ToggleThread(2, 2);
  b->RemoveLine(Line(b, 1));
  ASSERT_EQ(b->lines.size(), 2u);
  EXPECT_EQ(Line(b, 0)->threadState, CBBLineGump::kNoReplies);
  EXPECT_EQ(Line(b, 1)->y, CBBGump::kListTop + CBBGump::kRowHeight);
  EXPECT_EQ(b->messageCount, 2);
  // The top line going, the next shown line takes its place.
  b->RemoveLine(Line(b, 0));
  EXPECT_EQ(b->topLine, Line(b, 0));
  EXPECT_EQ(Line(b, 0)->y, CBBGump::kListTop);
}

TEST_F(BulletinBoardTest, OneMessageRequestWaitsAtATimeUntilABodyArrives) {
  CBBGump* b = OpenBoard();
  Summary(kFirst, 0, "First");
  Summary(kFirst + 1, kFirst, "RE: First");
  Summary(kFirst + 2, 0, "Second");
  Line(b, 0)->ToggleThread(2, 2);
  // Beside the read window that the body opens at the screen's corner.
  b->x = 300;
  b->y = 0;
  net.sent.clear();
  auto doubleClick = [&](CBBLineGump* l) { desk.DoubleClick(b->x + l->x + 60, b->y + l->y + 8); };
  doubleClick(Line(b, 1));
  doubleClick(Line(b, 2));
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], (ClientPacket{0x71, 0, 12, 3, 0x40, 0x00, 0x26, 0x10, 0x40, 0x00, 0x26, 0x21}));
  EXPECT_EQ(PendingBoardRequest().parentSerial, kFirst);
  // The body opens the read window with the remembered parent.
  Deliver(shard::BuildBoardBody(kBoard, shard::BoardPost{kFirst + 1, kFirst, "Aldric", "RE: First", "Day 2", {"ok"}}));
  CBBMsgGump* read = static_cast<CBBMsgGump*>(CGumpManager::head);
  ASSERT_TRUE(read->IsBBMsg());
  EXPECT_EQ(read->parentSerial, kFirst);
  EXPECT_FALSE(read->compose);
  EXPECT_EQ(read->Body(), (std::vector<std::u16string>{u"ok"}));
  EXPECT_FALSE(PendingBoardRequest().waiting);
  doubleClick(Line(b, 2));
  EXPECT_EQ(net.sent.size(), 2u);
  // Closing the board forgets a request never answered.
  delete b;
  EXPECT_FALSE(PendingBoardRequest().waiting);
}

TEST_F(BulletinBoardTest, ABodyShowsItsFirstEightyLines) {
  Message(kFirst);
  shard::BoardPost post{kFirst, 0, "Brenna", "Long", "Day 9", {}};
  for (int k = 0; k < 85; ++k) post.lines.push_back("line " + std::to_string(k));
  Deliver(shard::BuildBoardBody(kBoard, post));
  CBBMsgGump* read = static_cast<CBBMsgGump*>(CGumpManager::head);
  ASSERT_TRUE(read->IsBBMsg());
  ASSERT_EQ(read->Body().size(), 80u);
  EXPECT_EQ(read->Body().back(), u"line 79");
  EXPECT_EQ(FindObjectBySerial(kFirst)->secondGump, read);
  // A body for a message the world does not hold opens nothing.
  delete read;
  Deliver(shard::BuildBoardBody(kBoard, shard::BoardPost{kFirst + 5, 0, "A", "B", "C", {"x"}}));
  EXPECT_EQ(Windows(&CGump::IsBBMsg), 0);
}

// The board's post button, clicked where it lies: an empty compose window
// answering nothing, for this board; a message's grip resizes it from 260.
TEST_F(BulletinBoardTest, ThePostButtonOpensAnEmptyComposeWindowAndItsGripResizesIt) {
  CBBGump* b = OpenBoard();
  ASSERT_NE(b, nullptr);
  desk.Frame();
  desk.Click(b->x + 50, b->y + 200);
  auto* compose = dynamic_cast<CBBMsgGump*>(CGumpManager::head);
  ASSERT_NE(compose, nullptr);
  EXPECT_TRUE(compose->compose);
  EXPECT_EQ(compose->parentSerial, 0u);
  EXPECT_EQ(compose->objectSerial, kBoard);
  EXPECT_TRUE(std::u16string(compose->subjectField->Text()).empty());
  CButtonGump* grip = gumptest::GumpHarness::ButtonWithArt(compose, CBBMsgGump::kGripArt);
  ASSERT_NE(grip, nullptr);
  desk.Frame();
  ASSERT_TRUE(desk.ClickOn(grip));
  auto* band = dynamic_cast<ResizeGump*>(CGumpManager::head);
  ASSERT_NE(band, nullptr);
  EXPECT_EQ(band->target, compose);
  EXPECT_EQ(band->minHeight, CBBMsgGump::kMinHeight);
  delete band;
  delete compose;
}

TEST_F(BulletinBoardTest, ReplyPostsUnderTheThreadsTopPostWithRePrefixed) {
  CBBGump* b = OpenBoard();
  Summary(kFirst, 0, "Thread");
  Summary(kFirst + 1, kFirst, "RE: Thread");
  struct Case {
    const char* name;
    uint32_t message, rememberedParent;
    std::string subject;
    uint32_t parent;
    std::u16string newSubject;
  };
  const Case cases[] = {
      {"a top-level post", kFirst, 0, "Thread", kFirst, u"RE: Thread"},
      {"a reply", kFirst + 1, kFirst, "RE: Thread", kFirst, u"RE: RE: Thread"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PendingBoardRequest().parentSerial = c.rememberedParent;
    Deliver(shard::BuildBoardBody(kBoard, shard::BoardPost{c.message, 0, "Brenna", c.subject, "Day 1", {}}));
    CBBMsgGump* read = static_cast<CBBMsgGump*>(CGumpManager::head);
    read->Reply();
    CBBMsgGump* reply = static_cast<CBBMsgGump*>(CGumpManager::head);
    ASSERT_NE(reply, read);
    EXPECT_TRUE(reply->compose);
    EXPECT_EQ(reply->parentSerial, c.parent);
    EXPECT_EQ(std::u16string(reply->subjectField->Text()), c.newSubject);
    EXPECT_EQ(reply->objectSerial, kBoard);
    delete reply;
    delete read;
  }
  // With the board closed, Reply does nothing.
  Deliver(shard::BuildBoardBody(kBoard, shard::BoardPost{kFirst + 1, 0, "Brenna", "x", "Day 1", {}}));
  CBBMsgGump* read = static_cast<CBBMsgGump*>(CGumpManager::head);
  delete b;
  read = static_cast<CBBMsgGump*>(CGumpManager::head);
  ASSERT_TRUE(read && read->IsBBMsg());
  read->Reply();
  EXPECT_EQ(Windows(&CGump::IsBBMsg), 1);
}

TEST_F(BulletinBoardTest, PostSendsTheSubjectAndEveryRowCounted) {
  CBBGump* b = OpenBoard();
  struct Case {
    const char* name;
    std::u16string subject;
    std::vector<uint32_t> keys;
    ClientPacket tail;   // after the board and parent serials
  };
  const Case cases[] = {
      {"empty subject, no lines", u"", {}, {0, 0}},
      {"an empty line", u"Hi", {13}, {3, 'H', 'i', 0, 1, 1, 0}},
      {"two lines", u"S", {'a', 13, 'b'}, {2, 'S', 0, 2, 2, 'a', 0, 2, 'b', 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CBBMsgGump* w = Compose(b, 0, c.subject);
    CGumpManager::SetFocus(w);
    for (uint32_t key : c.keys) {
      if (key < 0x20)
        w->OnKey(key);
      else
        w->OnText(char16_t(key));
    }
    net.sent.clear();
    w->Post();
    ASSERT_EQ(net.sent.size(), 1u);
    ClientPacket expected{0x71, 0, 0, 5, 0x40, 0x00, 0x26, 0x10, 0, 0, 0, 0};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    expected[2] = uint8_t(expected.size());
    EXPECT_EQ(net.sent[0], expected);
    EXPECT_EQ(Windows(&CGump::IsBBMsg), 0);
  }
}

TEST_F(BulletinBoardTest, TheComposedBodyWrapsAtTheRowWidthAndStopsAtRowSeventyNine) {
  CBBGump* b = OpenBoard();
  CBBMsgGump* w = Compose(b, 0, u"");
  CGumpManager::SetFocus(w);
  std::u16string typed;
  while (w->Body().size() < 2) {
    const char16_t c = typed.size() % 6 == 5 ? u' ' : u'w';
    w->OnText(c);
    typed += c;
  }
  UnicodeSetStyle(0);
  EXPECT_LE(UnicodeStringWidth(w->Body()[0].c_str()), CBBMsgGump::kWrapWidth);
  UnicodeRestoreStyle();
  // The word that did not fit moved on whole, with the cursor; the blank
  // at the break was dropped.
  EXPECT_EQ(w->Body()[0] + u" " + w->Body()[1], typed);
  EXPECT_EQ(w->cursorRow, 1);
  EXPECT_EQ(w->cursorColumn, int32_t(w->Body()[1].size()));
  // A row of characters without a blank breaks at its buffer's size.
  CBBMsgGump* narrow = Compose(b, 0, u"");
  CGumpManager::SetFocus(narrow);
  for (int k = 0; k < 100; ++k) narrow->OnText(u'.');
  for (const std::u16string& row : narrow->Body()) EXPECT_LE(int32_t(row.size()), CBBMsgGump::kRowUnits);
  // At row 79 Enter is refused and the overflow of typing is cut.
  CBBMsgGump* full = Compose(b, 0, u"");
  CGumpManager::SetFocus(full);
  for (int k = 0; k < 78; ++k) full->OnKey(13);
  full->OnText(u'z');
  EXPECT_EQ(full->Body().size(), size_t(CBBMsgGump::kMaxRows));
  full->OnKey(13);
  EXPECT_EQ(full->Body().size(), size_t(CBBMsgGump::kMaxRows));
  for (int k = 0; k < 60; ++k) full->OnText(k % 5 == 4 ? u' ' : u'q');
  EXPECT_EQ(full->Body().size(), size_t(CBBMsgGump::kMaxRows));
  UnicodeSetStyle(0);
  EXPECT_LE(UnicodeStringWidth(full->Body().back().c_str()), CBBMsgGump::kWrapWidth + 8);
  UnicodeRestoreStyle();
  EXPECT_LE(full->cursorColumn, int32_t(full->Body().back().size()));
  EXPECT_GT(full->firstVisible, 0);
}

TEST_F(BulletinBoardTest, BackspaceJoinsRowsAndEmptiesABodyOfOneEmptyRow) {
  CBBGump* b = OpenBoard();
  CBBMsgGump* w = Compose(b, 0, u"");
  CGumpManager::SetFocus(w);
  for (uint32_t key : {uint32_t('a'), 13u, uint32_t('b')}) {
    if (key == 13)
      w->OnKey(key);
    else
      w->OnText(char16_t(key));
  }
  w->OnKey(0xE024);
  w->OnKey(8);
  EXPECT_EQ(w->Body(), (std::vector<std::u16string>{u"ab"}));
  EXPECT_EQ(w->cursorRow, 0);
  EXPECT_EQ(w->cursorColumn, 1);
  w->OnKey(0xE023);
  w->OnKey(8);
  w->OnKey(8);
  EXPECT_TRUE(w->Body().empty());
}

TEST_F(BulletinBoardTest, TheBoardAndAMessageAreDrawn) {
  CBBGump* b = OpenBoard();
  Summary(kFirst, 0, "Welcome to town");
  Summary(kFirst + 1, kFirst, "RE: Welcome to town");
  Summary(kFirst + 2, 0, "Lost ingots");
  Line(b, 0)->ToggleThread(2, 2);
  desk.Frame();
  gumptest::KeepPicture("bulletin-board", 640, 480, gumptest::GumpHarness::Shown());
  // The name and the lines are drawn in the board's colour.
  bool drawn = false;
  const ScreenRect r = b->ScreenRectangle();
  for (int32_t y = r.top + CBBGump::kListTop; y < r.top + CBBGump::kListTop + 18 && !drawn; ++y)
    for (int32_t x = r.left + CBBGump::kListLeft; x < r.left + CBBGump::kListRight && !drawn; ++x)
      drawn = gumptest::GumpHarness::Probe(x, y) == CBBGump::kTextColour;
  EXPECT_TRUE(drawn);
  Deliver(shard::BuildBoardBody(kBoard, shard::BoardPost{kFirst, 0, "Brenna", "Welcome to town", "Day 1",
                                                         {"Be welcome, traveller.", "Mind the slope."}}));
  desk.Frame();
  gumptest::KeepPicture("bulletin-message", 640, 480, gumptest::GumpHarness::Shown());
}

}  // namespace

namespace {

// The server deletes a thread's first message and a new message takes the
// place its item had: the reply left behind is a post of its own, at the
// list's left edge and shown; a double click on it asks for it with no
// parent remembered, and its read window answers it as a top-level post. The
// newcomer's own thread holds only its own reply.
TEST_F(BulletinBoardTest, AReplyWhoseThreadsFirstMessageWentIsAPostOfItsOwn) {
  CBBGump* b = OpenBoard();
  b->x = 300;
  b->y = 0;
  Summary(kFirst, 0, "Thread");
  Summary(kFirst + 1, kFirst, "RE: Thread");
  desk.Frame();
  desk.Click(b->x + Line(b, 0)->x + 4, b->y + Line(b, 0)->y + 4);
  desk.Advance(1000);
  desk.Frame();
  ASSERT_EQ(Line(b, 0)->threadState, CBBLineGump::kOpen);
  const CDynamicObj* gone = FindObjectBySerial(kFirst);
  auto deliverItem = [](const shard::Packet& p) { return PacketView(p.data(), p.size()); };
  const shard::Packet deleted = shard::BuildDeleteObject(kFirst);
  HandleDeleteObject(deliverItem(deleted));
  ASSERT_EQ(FindObjectBySerial(kFirst), nullptr);
  const shard::Packet added = shard::BuildAddToContainer({kFirst + 2, 0x0EB0, 1, 20, 20, kBoard});
  HandleAddToContainer(deliverItem(added));
  CDynamicObj* stranger = FindObjectBySerial(kFirst + 2);
  ASSERT_NE(stranger, nullptr);
  // The pool's free list hands the newcomer the address the first message had.
  EXPECT_EQ(static_cast<const void*>(stranger), static_cast<const void*>(gone));
  Deliver(shard::BuildBoardSummary(kBoard, shard::BoardPost{kFirst + 2, 0, "Dara", "Stranger", "Day 2", {}}));
  Summary(kFirst + 3, kFirst + 2, "RE: Stranger");

  ASSERT_EQ(b->lines.size(), 3u);
  CBBLineGump* orphan = Line(b, 0);
  EXPECT_EQ(orphan->objectSerial, kFirst + 1);
  EXPECT_EQ(orphan->x, CBBGump::kListLeft);
  EXPECT_EQ(orphan->width, CBBGump::kListRight - CBBGump::kListLeft + 1);
  const int32_t top = CBBGump::kListTop, row = CBBGump::kRowHeight;
  EXPECT_EQ(Rows(b), (std::vector<int32_t>{top, top + row, -1}));
  EXPECT_EQ(Line(b, 1)->threadState, CBBLineGump::kClosed);
  EXPECT_EQ(Line(b, 2)->objectSerial, kFirst + 3);
  desk.Frame();
  gumptest::KeepPicture("board-orphan-reply", 640, 480, gumptest::GumpHarness::Shown());

  net.sent.clear();
  desk.DoubleClick(b->x + orphan->x + 60, b->y + orphan->y + 8);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], (ClientPacket{0x71, 0, 12, 3, 0x40, 0x00, 0x26, 0x10, 0x40, 0x00, 0x26, 0x21}));
  EXPECT_EQ(PendingBoardRequest().parentSerial, 0u);
  Deliver(shard::BuildBoardBody(kBoard, shard::BoardPost{kFirst + 1, 0, "Brenna", "RE: Thread", "Day 1", {"ok"}}));
  auto* read = static_cast<CBBMsgGump*>(CGumpManager::head);
  ASSERT_TRUE(read->IsBBMsg());
  EXPECT_EQ(read->parentSerial, 0u);
  desk.Frame();
  ASSERT_TRUE(desk.ClickOn(gumptest::GumpHarness::ButtonWithArt(read, CBBMsgGump::kReplyArt)));
  auto* reply = static_cast<CBBMsgGump*>(CGumpManager::head);
  ASSERT_TRUE(reply->IsBBMsg() && reply != read);
  EXPECT_TRUE(reply->compose);
  EXPECT_EQ(reply->parentSerial, kFirst + 1) << "a reply to the orphan threads under it, not under the newcomer";
  delete reply;
  delete read;
}

// The windows that name a thread's first message as parent (a reply's read
// window, a reply being written) and the request in flight forget it when
// it leaves: its serial may come back on a message of another thread, and
// the reply written goes out as a post of its own.
TEST_F(BulletinBoardTest, WhatNamesAGoneFirstMessageAsParentForgetsIt) {
  OpenBoard();
  Summary(kFirst, 0, "Thread");
  Summary(kFirst + 1, kFirst, "RE: Thread");
  PendingBoardRequest().parentSerial = kFirst;
  Deliver(shard::BuildBoardBody(kBoard, shard::BoardPost{kFirst + 1, 0, "Brenna", "RE: Thread", "Day 1", {}}));
  auto* read = static_cast<CBBMsgGump*>(CGumpManager::head);
  ASSERT_TRUE(read->IsBBMsg());
  read->Reply();
  auto* compose = static_cast<CBBMsgGump*>(CGumpManager::head);
  ASSERT_TRUE(compose->IsBBMsg() && compose->compose);
  ASSERT_EQ(read->parentSerial, kFirst);
  ASSERT_EQ(compose->parentSerial, kFirst);
  PendingBoardRequest() = BoardRequest{true, kFirst};

  const shard::Packet deleted = shard::BuildDeleteObject(kFirst);
  HandleDeleteObject(PacketView(deleted.data(), deleted.size()));
  EXPECT_EQ(read->parentSerial, 0u);
  EXPECT_EQ(compose->parentSerial, 0u);
  EXPECT_EQ(PendingBoardRequest().parentSerial, 0u);

  net.sent.clear();
  compose->Post();
  ASSERT_EQ(net.sent.size(), 1u);
  ASSERT_GE(net.sent[0].size(), 12u);
  EXPECT_EQ(net.sent[0][3], 5);
  EXPECT_EQ((std::vector<uint8_t>(net.sent[0].begin() + 8, net.sent[0].begin() + 12)),
            (std::vector<uint8_t>{0, 0, 0, 0}))
      << "the reply goes out with parent 0";
  delete read;
}

// The body's 80 lines are cut as the packet is read, before any window sees
// them: 79 and 80 lines come whole, 81 and the 255 a count can say come as
// their first 80; the read window shows what it was given.
TEST_F(BulletinBoardTest, ABodyIsCutAtEightyLinesAsItIsRead) {
  struct Recorder : BookPacketServices {
    std::vector<BoardMessageFields> opened;
    void OpenBoardMessage(CDynamicObj*, const BoardMessageFields& m) override { opened.push_back(m); }
  } recorder;
  BookPacketServices* windows = BookPacketServicesSlot::Installed() ? &BookPacketServicesSlot::Get() : nullptr;
  Message(kFirst);
  for (size_t sent : {size_t(79), size_t(80), size_t(81), size_t(255)}) {
    SCOPED_TRACE(std::to_string(sent) + " lines sent");
    shard::BoardPost post{kFirst, 0, "Brenna", "Long", "Day 9", {}};
    for (size_t k = 0; k < sent; ++k) post.lines.push_back("line " + std::to_string(k));
    const size_t kept = std::min(sent, kBoardBodyLines);
    BookPacketServicesSlot::Set(&recorder);
    recorder.opened.clear();
    Deliver(shard::BuildBoardBody(kBoard, post));
    BookPacketServicesSlot::Set(windows);
    ASSERT_EQ(recorder.opened.size(), 1u);
    ASSERT_EQ(recorder.opened[0].lines.size(), kept);
    EXPECT_EQ(recorder.opened[0].lines.back(), u"line " + std::u16string(1, u'0' + char16_t((kept - 1) / 10)) +
                                                   std::u16string(1, u'0' + char16_t((kept - 1) % 10)));
    Deliver(shard::BuildBoardBody(kBoard, post));
    CBBMsgGump* read = static_cast<CBBMsgGump*>(CGumpManager::head);
    ASSERT_TRUE(read->IsBBMsg());
    EXPECT_EQ(read->Body().size(), kept);
    delete read;
  }
}

}  // namespace
