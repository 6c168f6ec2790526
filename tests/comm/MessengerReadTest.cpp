// The read window on the headless desk: its headers and body box, the read
// mark it sends, Reply and Forward with and without a loaded body, the
// confirmed deletions, and a window whose message moved or left the store
// under a new list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerComposeGump.h"
#include "comm/MessengerReadGump.h"
#include "comm/MessengerState.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "MailWindowDesk.h"

namespace {

using mailtest::Narrow;
using mailtest::Wide;

class MessengerRead : public mailtest::MailWindowDesk {
 protected:
  MessengerReadGump* Read(int32_t index) {
    auto* window = dynamic_cast<MessengerReadGump*>(OpenMessengerRead(nullptr, 0, 0, 500, 400, index));
    EXPECT_EQ(window, MessengerReadWindow);
    return window;
  }
  // A "/s" line: the store emptied, then filled.
  static void NewList(const std::u16string& list) {
    MessengerResetMessages();
    MessengerParseList(list);
  }
  // Confirms the question the window just asked.
  void Confirm(const std::u16string& question) {
    HTMLGump* box = BoxSaying(question);
    ASSERT_NE(box, nullptr) << Narrow(question);
    box->OnCommand(kHtmlOk);
  }
};

TEST_F(MessengerRead, AMessageToNobodyShowsTheAccountAsRecipientAndIsMarkedRead) {
  AnnSaysHi();
  NewList(Wide(Message(1, "", "ann@h", "Ann", "Hi") + Message(2, "Bob", "me@h", "Me", "Yo")));
  Attach(1, u"Hello there");
  mail.Take();
  MessengerPendingRead = {49, 1, 1};
  MessengerReadGump* window = Read(0);
  EXPECT_EQ(Narrow(window->title), "Read Message");
  EXPECT_EQ(Narrow(window->to), "acct");
  EXPECT_EQ(Narrow(window->from), "Ann");
  EXPECT_EQ(Narrow(window->date), "12/30/99");
  EXPECT_EQ(Narrow(window->subject), "Hi");
  EXPECT_EQ(window->bodyBox->flags, 2u);
  EXPECT_EQ(Narrow(window->bodyBox->Text()), "Hello there");
  EXPECT_EQ(window->bodyBox->placeholder, 0);
  EXPECT_EQ(MessengerPendingRead.fromReader, 0);
  EXPECT_EQ(mail.Take(), std::vector<std::string>{"14 1"});
  EXPECT_EQ(MessengerMessages.At(0)->readState, 1);
  const std::vector<std::pair<int32_t, int32_t>> placed = {
      {kHtmlReply, 1}, {kHtmlForward, 3}, {kHtmlDelete, 4}, {kHtmlDeleteCard, 5}};
  for (auto [kind, placement] : placed) EXPECT_EQ(window->placements[size_t(kind)], placement) << kind;
  EXPECT_EQ(window->width, 500);

  // A message to somebody: To is that name, the body has no links.
  window = Read(1);
  EXPECT_EQ(Narrow(window->to), "Bob");
  EXPECT_EQ(window->bodyBox->flags, 66u);
  int windows = 0;
  for (CGump* g = CGumpManager::head; g; g = g->next) windows += dynamic_cast<MessengerReadGump*>(g) ? 1 : 0;
  EXPECT_EQ(windows, 1) << "a new read window closes the old one";
  MessengerPendingRead.fromReader = 1;
  delete window;
  EXPECT_EQ(MessengerPendingRead.fromReader, 0);
  EXPECT_EQ(MessengerReadWindow, nullptr);
}

TEST_F(MessengerRead, ReplyOpensAComposeWindowOrAsksForTheBodyFirst) {
  AnnSaysHi();
  MessengerReadGump* window = Read(0);
  mail.Take();
  Press(window, kHtmlReply);
  auto* reply = dynamic_cast<MessengerComposeGump*>(MessengerComposeWindow.get());
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(Narrow(reply->title), "Reply To Message");
  EXPECT_EQ(reply->x, 5);
  EXPECT_EQ(reply->y, 5);
  EXPECT_EQ(reply->width, window->width);
  EXPECT_EQ(reply->height, window->height);
  window->UpdateButtons();
  EXPECT_EQ(window->buttons[kHtmlReply]->disabledFlag, 1) << "one compose window at a time";
  EXPECT_EQ(window->buttons[kHtmlForward]->disabledFlag, 1);
  EXPECT_EQ(window->buttons[kHtmlDelete]->disabledFlag, 0);
  delete reply;

  // Without its body the window asks for it and says who asked.
  NewList(Wide(Message(1, "", "ann@h", "Ann", "Hi")));
  mail.Take();
  Press(window, kHtmlForward);
  EXPECT_EQ(MessengerComposeWindow, nullptr);
  EXPECT_EQ(mail.Take(), std::vector<std::string>{"6 1"});
  EXPECT_EQ(MessengerPendingRead.mode, 10);
  EXPECT_EQ(MessengerPendingRead.fromList, 0);
  EXPECT_EQ(MessengerPendingRead.fromReader, 1);
}

// The window holds its message's number: a new list that moves the message
// moves nothing here, and a list without it leaves the window's actions
// doing nothing.
TEST_F(MessengerRead, TheWindowFollowsItsMessageAcrossANewList) {
  NewList(Wide(Message(5, "", "ann@h", "Ann", "Hi") + Message(6, "Zed", "me@h", "Me", "Yo")));
  MessengerReadGump* window = Read(1);
  mail.Take();
  // Now message 6 stands after another addressed to Bob.
  NewList(Wide(Message(5, "", "ann@h", "Ann", "Hi") + Message(7, "Bob", "me@h", "Me", "Hm") +
                          Message(6, "Zed", "me@h", "Me", "Yo")));
  Press(window, kHtmlDelete);
  Confirm(u"Are you sure you want to delete this message?");
  EXPECT_EQ(mail.Take(), std::vector<std::string>{"8 6"});
  EXPECT_EQ(MessengerReadWindow, nullptr) << "a confirmed deletion closes the window";
  ASSERT_EQ(MessengerMessages.Count(), 2);
  EXPECT_EQ(MessengerMessages.At(1)->number, 7);

  window = Read(1);
  NewList(Wide(Message(5, "", "ann@h", "Ann", "Hi")));
  mail.Take();
  for (int32_t kind : {kHtmlReply, kHtmlForward, kHtmlDelete, kHtmlDeleteCard}) window->OnCommand(kind);
  EXPECT_TRUE(mail.Take().empty());
  EXPECT_EQ(MessengerComposeWindow, nullptr);
  EXPECT_EQ(BoxSaying(u"Are you sure you want to delete this message?"), nullptr);
  EXPECT_TRUE(window->OnDialogResult(kResultDelete, u"", 0)) << "a late answer changes nothing";
  EXPECT_TRUE(mail.Take().empty());
  EXPECT_EQ(MessengerMessages.Count(), 1);
}

TEST_F(MessengerRead, DeletingTheCardDropsTheContactAndTheMessageAndAsksForANewList) {
  AnnSaysHi();
  MessengerReadGump* window = Read(0);
  mail.Take();
  Press(window, kHtmlDeleteCard);
  Confirm(u"This will permanently delete the greeting card you gave Ann. Are you sure you want to do this?");
  EXPECT_EQ(mail.Take(), (std::vector<std::string>{"5 <ann@h> \"Ann\" ()", "9 "}));
  EXPECT_EQ(MessengerFindContact(u"ann@h"), -1);
  EXPECT_EQ(MessengerMessages.Count(), 0) << "removed here, without an /o";
  EXPECT_EQ(MessengerReadWindow, nullptr);
}

}  // namespace
