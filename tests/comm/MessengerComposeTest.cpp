// The compose windows on the headless desk: a reply, a forward and a new
// message as they open and as they send, the include-quote check box, the
// placeholders Send will not take, the mail too long for one line and the
// line the connection did not queue, and the game server's compose window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerComposeGump.h"
#include "comm/MessengerProtocol.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/HTMLDocument.h"
#include "MailWindowDesk.h"

namespace {

using mailtest::Narrow;
using mailtest::Wide;

// Adds to the mail desk the steps these tests repeat: opening a compose window, typing into its
// body, asking whether Send is enabled and picking the sent mail out of the recorded lines.
class MessengerCompose : public mailtest::MailWindowDesk {
 protected:
  // The last three arguments are indexes, with -1 for none: (-1, 0, -1) replies to the first
  // message, (-1, -1, 0) forwards it and (0, -1, -1) writes to the first contact. The size is
  // passed as 0 by 0, so the window falls back to its least size. The result is null when the
  // window opened is of another class.
  MessengerComposeGump* Compose(HTMLGump* opener, int32_t contact, int32_t reply, int32_t forward) {
    auto* window = dynamic_cast<MessengerComposeGump*>(OpenMessengerCompose(opener, 5, 5, 0, 0, contact, reply, forward));
    EXPECT_EQ(window, MessengerComposeWindow);
    return window;
  }
  // The player clicks into the body and types.
  void Write(HTMLGump* window, const std::u16string& text) {
    // Typing goes to the desk and not to a window, so the body has to be the box being edited
    // before the keys arrive.
    window->bodyBox->StartEditing();
    desk.Type(text);
  }
  bool SendEnabled(HTMLGump* window) {
    // The flag is recomputed here because the text or the recipient may have changed since the
    // buttons were last updated.
    window->UpdateButtons();
    return window->buttons[kHtmlSend]->disabledFlag == 0;
  }
  // The one mail line sent since the last look, or "" when none was.
  std::string SentMail() {
    std::string found;
    // A mail line starts with the command "7 ", which is cut off, so "7 To: ..." comes back as
    // "To: ...". Taking the lines uses up the other kinds too, so a test that wants to see "14 1"
    // must call mail.Take() before this. If several mails were sent, the last one is returned.
    for (const std::string& line : mail.Take())
      if (line.rfind("7 ", 0) == 0) found = line.substr(2);
    return found;
  }
};

// Opening the reply is enough to mark the message read: the line goes out and the local copy
// changes before anything is typed or sent.
TEST_F(MessengerCompose, AReplyToAnnQuotesHerMessageAndMarksItReadAtOnce) {
  AnnSaysHi();
  HTMLGump* list = Opener();
  MessengerComposeGump* reply = Compose(list, -1, 0, -1);
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(Narrow(reply->title), "Reply To Message");
  EXPECT_EQ(Narrow(reply->to), "Ann") << "a reply names its recipient in a fixed To text";
  EXPECT_EQ(reply->recipientBox, nullptr);
  EXPECT_EQ(Narrow(reply->from), "Player of Lakeshire");
  EXPECT_EQ(Narrow(reply->subjectBox->Text()), "Re: Hi");
  EXPECT_EQ(reply->subjectBox->placeholder, 0);
  const std::vector<std::u16string> runs = Runs(reply->bodyBox);
  ASSERT_GE(runs.size(), 2u);
  // The body is a list of runs. The first holds the player's own text, here still the placeholder,
  // and the quoted message follows it in a run of its own.
  EXPECT_EQ(Narrow(runs[0]), "[Enter message body here.]\n\n");
  EXPECT_NE(Narrow(runs[1]).find("Hello there"), std::string::npos) << "the quote: " << Narrow(runs[1]);
  EXPECT_EQ(reply->bodyBox->flags, kHtmlNoLinks) << "Ann's message names no recipient";
  ASSERT_NE(reply->buttons[kHtmlToggle], nullptr);
  // The check box takes placement 1 and moves Send to 4 and Cancel to 5. In a window without the
  // box, such as a forward, Send itself has placement 1.
  EXPECT_EQ(reply->placements[kHtmlToggle], 1);
  EXPECT_EQ(reply->placements[kHtmlSend], 4);
  EXPECT_EQ(reply->placements[kHtmlCancel], 5);
  EXPECT_EQ(Narrow(reply->caption), "Include Original Message");
  EXPECT_EQ(reply->includeQuote, 1);
  // This is the message's number, not its index: the message at index 0 has number 1, and that
  // number is also what "14 1" carries.
  EXPECT_EQ(reply->quotedNumber, 1);
  EXPECT_EQ(mail.Take(), std::vector<std::string>{"14 1"});
  EXPECT_EQ(MessengerMessages.At(0)->readState, 1);
  EXPECT_EQ(reply->x, 5);
  EXPECT_EQ(reply->width, 450) << "the size is raised to the window's least";
  EXPECT_EQ(reply->height, 300);
}

TEST_F(MessengerCompose, TheCheckBoxDecidesWhetherTheQuoteGoesOut) {
  AnnSaysHi();
  HTMLGump* list = Opener();
  struct Case {
    bool untick;
    bool quoted;
  } cases[] = {{false, true}, {true, false}};
  // Each case needs a fresh window, because a mail that is queued closes the one it was sent from.
  for (const Case& c : cases) {
    MessengerComposeGump* reply = Compose(list, -1, 0, -1);
    mail.Take();
    Write(reply, u"Thanks!");
    if (c.untick) {
      // The box starts ticked, so one press clears it. The quote is hidden by a document flag that
      // limits it to the first run, which lets a second press bring the quote back.
      Press(reply, kHtmlToggle);
      EXPECT_EQ(reply->includeQuote, 0);
      EXPECT_TRUE(reply->bodyBox->Document()->Flags() & kHtmlFirstRunOnly) << "the quote is hidden";
    }
    ASSERT_TRUE(SendEnabled(reply));
    Press(reply, kHtmlSend);
    const std::string sent = SentMail();
    // Searching backwards from position 0 can match at the very start or not at all, so this
    // checks what the mail begins with. The header lines end in CR LF, an empty line follows them,
    // and the typed text comes next.
    EXPECT_EQ(sent.rfind("To: <ann@h> \"Ann\" ()\r\nFrom: <42@mail.host> \"Player of Lakeshire\"\r\nSubject: Re: Hi\r\n"
                         "\r\nThanks!",
                         0),
              0u)
        << sent;
    EXPECT_EQ(sent.find("Hello there") != std::string::npos, c.quoted) << sent;
    EXPECT_EQ(sent.find("<BQ>") != std::string::npos, c.quoted) << sent;
    if (c.quoted) {
      // The closing tag and the line feed before it are six characters, and nothing may follow
      // them.
      EXPECT_EQ(sent.substr(sent.size() - 6), "\n</BQ>");
    }
    EXPECT_EQ(MessengerComposeWindow, nullptr) << "a queued mail closes its window";
  }
}

TEST_F(MessengerCompose, TickingTheBoxAgainShowsTheQuoteAgain) {
  AnnSaysHi();
  MessengerComposeGump* reply = Compose(Opener(), -1, 0, -1);
  Press(reply, kHtmlToggle);
  Press(reply, kHtmlToggle);
  EXPECT_EQ(reply->includeQuote, 1);
  EXPECT_FALSE(reply->bodyBox->Document()->Flags() & kHtmlFirstRunOnly);
}

TEST_F(MessengerCompose, AForwardAlwaysQuotesAndGoesToTheChosenRecipient) {
  AnnSaysHi();
  // Neither a contact nor a reply is given, so the window has to offer a recipient box in place of
  // the fixed To text of a reply.
  MessengerComposeGump* forward = Compose(Opener(), -1, -1, 0);
  EXPECT_EQ(Narrow(forward->title), "Forward Message");
  EXPECT_EQ(forward->buttons[kHtmlToggle], nullptr) << "no check box";
  EXPECT_EQ(forward->placements[kHtmlSend], 1);
  EXPECT_EQ(Narrow(forward->subjectBox->Text()), "Fwd: Hi");
  ASSERT_NE(forward->recipientBox, nullptr);
  EXPECT_EQ(forward->recipientBox->flags, 823u);
  EXPECT_EQ(forward->recipientBox->command, 50);
  EXPECT_EQ(Narrow(forward->recipientBox->Text()), "[Click here to select recipient.]");
  EXPECT_EQ(mail.Take(), std::vector<std::string>{"14 1"});
  Write(forward, u"Look at this");
  // The body is written by now, so the missing recipient is what holds Send back.
  EXPECT_FALSE(SendEnabled(forward)) << "no recipient yet";

  // The picker's OK: Bob, whose description shows beside his name.
  EXPECT_TRUE(forward->OnDialogResult(kResultRecipient, u"", 1));
  EXPECT_EQ(Narrow(forward->recipientBox->Text()), "Bob (from the inn)");
  EXPECT_EQ(forward->recipientBox->placeholder, 0);
  ASSERT_TRUE(SendEnabled(forward));
  Press(forward, kHtmlSend);
  const std::string sent = SentMail();
  EXPECT_EQ(sent.rfind("To: <bob@h> \"Bob\" (from the inn)\r\n", 0), 0u) << sent;
  // The quote follows the typed words directly. The two line feeds that ended the placeholder are
  // gone, because typing replaces the whole placeholder and not just its visible words.
  EXPECT_NE(sent.find("\r\n\r\nLook at this<BQ>"), std::string::npos) << sent;
  // A missing quote would give npos, the largest position, and pass this comparison, so the next
  // check is needed to rule that out.
  EXPECT_GT(sent.find("Hello there"), sent.find("<BQ>")) << sent;
  EXPECT_NE(sent.find("Hello there"), std::string::npos) << sent;
}

TEST_F(MessengerCompose, ANewMessageSendsItsPlaceholderSubjectEmpty) {
  AnnSaysHi();
  // The marked contact is written to under the account's name.
  MessengerParseContacts(u"<help@h> \"Help\" (\u0003)\n");
  // The contact is looked up by address, so the test does not depend on the index at which the
  // parsed line lands.
  const int32_t help = MessengerFindContact(u"help@h");
  MessengerComposeGump* window = Compose(Opener(), help, -1, -1);
  EXPECT_EQ(Narrow(window->title), "Send Message");
  EXPECT_EQ(Narrow(window->recipientBox->Text()), "Help") << "a mark code is not shown";
  EXPECT_EQ(Narrow(window->from), "acct");
  EXPECT_EQ(Narrow(window->subjectBox->Text()), "[Enter message subject here.]");
  EXPECT_EQ(Runs(window->bodyBox), std::vector<std::u16string>{u"[Enter message body here.]\n\n"});
  EXPECT_TRUE(mail.Take().empty()) << "nothing to mark read";
  Write(window, u"Help me");
  Press(window, kHtmlSend);
  // The mark code is hidden in the window but still goes out in the To line. The subject
  // placeholder is sent as an empty subject and does not hold Send back, unlike the body
  // placeholder.
  EXPECT_EQ(SentMail(), "To: <help@h> \"Help\" (\x03)\r\nFrom: <42@mail.host> \"acct\"\r\nSubject: \r\n\r\nHelp me");
}

// The placeholder ends in two line feeds when the window has an opener and in one when it has
// none. Both forms must count as unwritten.
TEST_F(MessengerCompose, SendWaitsUntilTheBodyIsNoLongerItsPlaceholder) {
  AnnSaysHi();
  struct Case {
    bool opener;
    const char16_t* body;
  } cases[] = {{true, u"[Enter message body here.]\n\n"}, {false, u"[Enter message body here.]\n"}};
  for (const Case& c : cases) {
    MessengerComposeGump* window = Compose(c.opener ? Opener() : nullptr, 0, -1, -1);
    EXPECT_EQ(Runs(window->bodyBox), std::vector<std::u16string>{c.body});
    EXPECT_FALSE(SendEnabled(window)) << "the placeholder is still shown";
    // The command is given directly, past the disabled button, to show that the window itself
    // refuses to send a placeholder body.
    window->OnCommand(kHtmlSend);
    EXPECT_EQ(SentMail(), "");
    EXPECT_EQ(MessengerComposeWindow, window);
    Write(window, u"x");
    EXPECT_TRUE(SendEnabled(window));
  }
}

// A click in a compose body, where a player clicks to write: on its first
// line, in its empty middle, at its foot (below a reply's quote). The caret
// goes to the end of the text nearest to the click, and what is typed is in
// the body and on the screen.
TEST_F(MessengerCompose, AClickAnywhereInTheBodyTakesWhatIsTypedAndShowsIt) {
  AnnSaysHi();
  enum Where { kFirstLine, kMiddle, kFoot };
  const struct Case {
    bool reply;
    Where where;
  } cases[] = {{true, kFirstLine}, {true, kMiddle}, {true, kFoot},
               {false, kFirstLine}, {false, kMiddle}, {false, kFoot}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reply ? "a reply" : "a new message") + ", click " + std::to_string(c.where));
    MessengerComposeGump* window = Compose(Opener(), c.reply ? -1 : 0, c.reply ? 0 : -1, -1);
    ASSERT_NE(window, nullptr);
    HTMLBox* body = window->bodyBox;
    desk.Frame();
    const ScreenRect area = body->textArea;
    int32_t px = area.left + 12, py = area.top + 8;
    // The starting point is near the top left corner. The middle case moves both coordinates,
    // while the foot case moves just the height and keeps the left offset of 12.
    if (c.where == kMiddle) px = (area.left + area.right) / 2, py = (area.top + area.bottom) / 2;
    if (c.where == kFoot) py = area.bottom - 4;
    // The text area is in the gump's own coordinates and the click takes screen coordinates, so
    // the point is converted in place.
    body->GumpToScreenCoords(&px, &py);
    desk.Click(px, py);
    desk.Frame();
    // The first line where the body's text begins, as shown before the
    // words are typed and after.
    int32_t left = area.left, top = area.top + body->Document()->topMargin;
    body->GumpToScreenCoords(&left, &top);
    // Reads a block 50 pixels wide and one line high, row by row, so that the same index in two
    // readings is the same point on the screen.
    auto firstLine = [left, top] {
      std::vector<uint16_t> pixels;
      for (int32_t y = top; y < top + HTMLDocument::kLineHeight; ++y)
        for (int32_t x = left; x < left + 50; ++x) pixels.push_back(gumptest::GumpHarness::Probe(x, y));
      return pixels;
    };
    const std::vector<uint16_t> before = firstLine();
    desk.Type(u"Thanks");
    desk.Frame();
    EXPECT_EQ(Narrow(body->Text()), "Thanks");
    // "Thanks" has six letters, so a caret at 6 also shows that the text starts at 0, with nothing
    // left of the placeholder before it.
    EXPECT_EQ(body->selectionStart, 6) << "the caret follows the typed words";
    const std::vector<uint16_t> after = firstLine();
    int32_t changed = 0;
    for (size_t i = 0; i < before.size(); ++i) changed += before[i] != after[i];
    // The threshold asks for more than a few stray pixels out of the block, so that a trivial
    // change does not pass for words.
    EXPECT_GT(changed, 20) << "the typed words are on the screen";
    CloseMessengerWindow(MessengerComposeWindow);
  }
}

TEST_F(MessengerCompose, AReplyToAStrangerHasNoRecipientAndCannotBeSent) {
  // No contacts are parsed in this test, so the sender's address matches none and the reply has
  // nobody to go to, even though the message names its sender.
  MessengerParseList(Wide(Message(3, "", "who@h", "Who", "Yo")));
  MessengerComposeGump* reply = Compose(Opener(), -1, 0, -1);
  EXPECT_EQ(Narrow(reply->to), "[Click here to select recipient.]");
  Write(reply, u"Hi?");
  EXPECT_FALSE(SendEnabled(reply));
}

// A mail whose line would pass the line buffer is refused whole, and the
// player keeps the window; one unit less goes out.
TEST_F(MessengerCompose, AMailTooLongForOneLineIsRefusedAndTheWindowStays) {
  AnnSaysHi();
  MessengerComposeGump* window = Compose(Opener(), 0, -1, -1);
  window->bodyBox->StartEditing();
  // The mail without its body: an empty subject, Ann's address and the sender.
  const size_t head = MailText(MailAddressedTo(u"ann@h", u"Ann", false)).size();
  // "/x" CR LF, the mail, CR LF and the terminator fill the line.
  const size_t room = kGMChatLineUnits - 4 - 2 - 1 - head;
  // The fitting length must come last: a refused mail leaves the window open for the next pass,
  // while the accepted one closes it.
  for (size_t body : {room + 1, room + 40, room}) {
    window->bodyBox->Document()->SetFirstRunText(std::u16string(body, u'a'));
    window->OnCommand(kHtmlSend);
    if (body > room) {
      EXPECT_EQ(SentMail(), "") << body;
      EXPECT_EQ(MessengerComposeWindow, window) << body;
      HTMLGump* notice = BoxSaying(u"This message is too long to send.");
      ASSERT_NE(notice, nullptr) << body;
      EXPECT_EQ(Narrow(window->bodyBox->Text()).size(), body) << "nothing was cut";
      // The notice is dismissed so that the next pass finds its own notice and not this one.
      notice->OnCommand(kHtmlOk);
    } else {
      EXPECT_EQ(SentMail().size(), head + body);
      EXPECT_EQ(MessengerComposeWindow, nullptr);
    }
  }
}

// A forward quoting a letter of 32,000 units cannot go out on one line.
TEST_F(MessengerCompose, AForwardOfALongLetterIsRefusedWhole) {
  AnnSaysHi();
  Attach(1, std::u16string(32000, u'z'));
  // A forward can also be given its contact at the start, here the first one, so no picker result
  // is needed before Send.
  MessengerComposeGump* forward = Compose(Opener(), 0, -1, 0);
  mail.Take();
  Write(forward, u"see below");
  // The typed words are short, so it is the quote that makes the line too long: the length is
  // judged on the whole mail, not on the player's text.
  Press(forward, kHtmlSend);
  EXPECT_EQ(SentMail(), "");
  EXPECT_EQ(MessengerComposeWindow, forward);
  EXPECT_NE(BoxSaying(u"This message is too long to send."), nullptr);
}

TEST_F(MessengerCompose, ALineTheConnectionDidNotQueueKeepsTheWindow) {
  AnnSaysHi();
  MessengerComposeGump* window = Compose(Opener(), 0, -1, -1);
  Write(window, u"Are you there?");
  // Zero makes the connection report that it queued nothing. Send must then keep the window, and a
  // later nonzero result lets the same window send and close.
  mail.queued = 0;
  Press(window, kHtmlSend);
  EXPECT_EQ(MessengerComposeWindow, window);
  HTMLGump* notice = BoxSaying(u"The message could not be sent.");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->parent, window);
  notice->OnCommand(kHtmlOk);
  EXPECT_EQ(BoxSaying(u"The message could not be sent."), nullptr);
  mail.queued = 120;
  Press(window, kHtmlSend);
  EXPECT_EQ(MessengerComposeWindow, nullptr);
}

TEST_F(MessengerCompose, DiscardAsksFirstAndClosesWithoutSending) {
  AnnSaysHi();
  MessengerComposeGump* window = Compose(Opener(), 0, -1, -1);
  Write(window, u"never mind");
  Press(window, kHtmlCancel);
  HTMLGump* question = BoxSaying(u"You have not sent this message. Are you sure you want to discard it?");
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->width, 260);
  EXPECT_EQ(question->height, 190);
  // The question is centred: 130 is half its width of 260, so over a window 450 wide it stands at
  // 225 - 130 = 95. The window's own x is not added, so the position is relative to the window.
  EXPECT_EQ(question->x, window->width / 2 - 130);
  question->OnCommand(kHtmlOk);
  EXPECT_EQ(MessengerComposeWindow, nullptr);
  EXPECT_TRUE(mail.Take().empty());
}

TEST_F(MessengerCompose, ANewComposeWindowClosesTheOpenOne) {
  AnnSaysHi();
  Compose(Opener(), 0, -1, -1);
  MessengerComposeGump* second = Compose(Opener(), 1, -1, -1);
  int windows = 0;
  // Walking the gump list catches a first window that was left open, which MessengerComposeWindow
  // alone would not show, since it holds just the latest one.
  for (CGump* g = CGumpManager::head; g; g = g->next) windows += dynamic_cast<MessengerComposeBase*>(g) ? 1 : 0;
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(MessengerComposeWindow, second);
}

// The game server's mail with a flag set opens its compose window and
// sends nothing before its Send.
TEST_F(MessengerCompose, TheServersComposeWindowFollowsItsFlags) {
  AnnSaysHi();
  GMChatSendMail(false, u"gm@h", u"Game Master", false, false, u"Report", true, u"", u"", u"");
  EXPECT_TRUE(mail.Take().empty());
  auto* window = dynamic_cast<MessengerServerComposeGump*>(MessengerComposeWindow.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->x, 0);
  EXPECT_EQ(window->width, 450) << "no list window: the least size";
  EXPECT_EQ(Narrow(window->title), "Send Message");
  EXPECT_EQ(window->recipientBox, nullptr) << "the recipient is given";
  EXPECT_EQ(Narrow(window->to), "Game Master");
  EXPECT_EQ(window->subjectBox->flags, 311u) << "a fixed subject";
  EXPECT_EQ(window->subjectBox->placeholder, 0);
  EXPECT_EQ(window->bodyBox->flags, 0u) << "an editable body";
  // An empty body text from the server becomes the placeholder, here without a line feed at its
  // end, and Send waits for it to be replaced as in the player's own windows.
  EXPECT_EQ(Runs(window->bodyBox), std::vector<std::u16string>{u"[Enter message body here.]"});
  EXPECT_FALSE(SendEnabled(window));
  Write(window, u"It broke");
  ASSERT_TRUE(SendEnabled(window));
  Press(window, kHtmlSend);
  EXPECT_EQ(SentMail(),
            "To: <gm@h> \"Game Master\" (dummy)\r\nFrom: <42@mail.host> \"Player of Lakeshire\"\r\nSubject: Report"
            "\r\n\r\nIt broke");

  // Choosing the recipient, from the account, with a fixed body.
  HTMLGump* list = Opener();
  list->SetSize(600, 500, 0);
  // The compose window takes its size from the list window, so the pointer has to be set before
  // the call. It is cleared right after, so the stand-alone list does not stay registered.
  MessengerListWindow = list;
  GMChatSendMail(true, u"gm@h", u"Game Master", true, true, u"", false, u"Fixed", u"Help Email", u"");
  MessengerListWindow = nullptr;
  window = dynamic_cast<MessengerServerComposeGump*>(MessengerComposeWindow.get());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->width, 600) << "over the list window";
  EXPECT_EQ(window->height, 500);
  EXPECT_EQ(Narrow(window->title), "Help Email");
  ASSERT_NE(window->recipientBox, nullptr);
  EXPECT_EQ(window->recipientBox->placeholder, 0);
  EXPECT_EQ(window->subjectBox->flags, 309u);
  EXPECT_EQ(Narrow(window->subjectBox->Text()), "[Enter message subject here.]");
  EXPECT_EQ(window->bodyBox->flags, uint32_t(kHtmlReadOnly));
  EXPECT_EQ(Narrow(window->from), "acct");
  // The fixed body counts as written, so just the recipient is missing. The box's placeholder mark
  // is 0 even now, so it cannot be used to tell whether a recipient was chosen.
  EXPECT_FALSE(SendEnabled(window)) << "the recipient is still to be chosen";
  window->OnDialogResult(kResultRecipient, u"", 0);
  ASSERT_TRUE(SendEnabled(window));
  Press(window, kHtmlSend);
  // The chosen contact, Ann, replaces the address and name given in the call, and the untouched
  // subject placeholder again goes out empty.
  EXPECT_EQ(SentMail(), "To: <ann@h> \"Ann\" ()\r\nFrom: <42@mail.host> \"acct\"\r\nSubject: \r\n\r\nFixed");
}

}  // namespace
