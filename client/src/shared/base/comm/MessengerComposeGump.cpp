/*
 * Builds a mail window, tracks its recipient and turns its contents into one protocol line. Each
 * constructor takes the single compose slot, makes the boxes and buttons, and calls Open last. The
 * picker and the question boxes report back through OnDialogResult, which either copies a contact
 * into the window or deletes it. Send gathers those copies and the box texts into an OutgoingMail
 * and deletes the window once the line is queued. The contact and message stores are read under
 * MessengerLock, and pointers into them are not kept after it is released.
 */
#include "comm/MessengerComposeGump.h"

#include <algorithm>
#include <mutex>

#include "comm/CommServices.h"
#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "comm/MessengerText_local.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/HTMLDocument.h"

using namespace composetext;

namespace {

// A mark code (U+0001..U+0005) is no description to show.
bool ShowsComment(const std::u16string& comment) { return !comment.empty() && comment[0] > u'\x05'; }

std::u16string Limited(const std::u16string& text) { return text.substr(0, HTMLGump::kTextLimit); }

}  // namespace

// The lock ends with the call, so the index holds only until the message list changes; keep the
// server's number for longer use.
int MessengerMessageIndex(int32_t number) {
  std::lock_guard hold(MessengerLock());
  const auto& list = MessengerMessages.messages;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i]->number == number) return int(i);
  return -1;
}

// "Ann" with the comment "work" gives "Ann (work)"; with a comment starting with U+0003 it gives
// "Ann". The limit applies to the joined text, so a long comment can lose its closing parenthesis.
std::u16string MessengerRecipientText(const MessengerContact& contact) {
  std::u16string text = contact.name;
  if (ShowsComment(contact.comment)) text += u" (" + contact.comment + u")";
  return Limited(text);
}

MessengerComposeBase::MessengerComposeBase() {
  className = "MessengerComposeGump";
  minWidth = kComposeMinWidth;
  minHeight = kComposeMinHeight;
  showTo = showFrom = showSubject = 1;
}

MessengerComposeBase::~MessengerComposeBase() {
  // The slot is cleared only while it names this window, so an old window destroyed late cannot
  // unregister its successor.
  if (MessengerComposeWindow.raw() == this) MessengerComposeWindow = nullptr;
  // The picker reports to this window; it goes with it.
  CloseMessengerWindow(MessengerRecipientWindow);
}

void MessengerComposeBase::BecomeComposeWindow() {
  // The old window must be closed before the slot is overwritten; in the other order this call
  // would close the new window.
  CloseMessengerWindow(MessengerComposeWindow);
  MessengerComposeWindow = this;
  // Their Reply, Forward and New buttons go grey while a compose window is
  // open.
  MessengerLayoutMailWindows();
}

// The text is the same in both modes and only the flag differs; ChooseRecipient clears the flag
// when it writes the contact's name.
void MessengerComposeBase::MakeRecipientBox(bool placeholderMode) {
  recipientBox = new HTMLBox(this, kRecipientCommand, kRecipientStyle, false, true);
  recipientBox->placeholder = placeholderMode ? 1 : 0;
  recipientBox->SetText(kRecipientPlaceholder, kTextColour);
}

void MessengerComposeBase::MakeSubjectBox(uint32_t style, const std::u16string& text, bool placeholderMode) {
  subjectBox = new HTMLBox(this, 0, style, true, true);
  subjectBox->placeholder = placeholderMode ? 1 : 0;
  subjectBox->SetText(text.c_str(), kTextColour);
}

void MessengerComposeBase::MakeBodyBox(uint32_t style, const std::u16string& text, bool placeholderMode) {
  bodyBox = new HTMLBox(this, 0, style, false, true);
  bodyBox->placeholder = placeholderMode ? 1 : 0;
  bodyBox->SetText(text.c_str(), kTextColour);
}

// The contact pointer is good only under the lock, so everything Send needs is copied here. The
// sender name is chosen again for each contact, since a marked one is written to under the
// account. A reply has no recipient box, and its constructor fills `to` instead.
bool MessengerComposeBase::ChooseRecipient(int32_t index) {
  std::lock_guard hold(MessengerLock());
  const MessengerContact* contact = MessengerContacts.At(index);
  if (!contact) return false;
  recipient = index;
  recipientSet = true;
  recipientAddress = contact->address;
  recipientName = contact->name;
  recipientComment = contact->comment;
  from = Limited(MailSenderName(senderIsAccount || contact->marked));
  if (recipientBox) {
    recipientBox->placeholder = 0;
    recipientBox->SetText(MessengerRecipientText(*contact).c_str(), kTextColour);
  }
  return true;
}

// Called from the derived constructors: during the base constructor a virtual call would not yet
// reach their HasRecipient or MailBody.
void MessengerComposeBase::Open(int32_t x0, int32_t y0, int32_t w, int32_t h) {
  MakeBox(nullptr, x0, y0, w, h);
}

void MessengerComposeBase::OnCommand(int32_t kind) {
  switch (kind) {
    case kHtmlCancel:
      OpenYesNoBox(this, kResultDiscard, kDiscardQuestion, width / 2 - kQuestionWidth / 2,
                   height / 2 - kQuestionHeight / 2, kQuestionWidth, kQuestionHeight);
      break;
    case kHtmlSend:
      Send();
      break;
    case kRecipientCommand:
      // The picker is asked for at half the window's size, a quarter in: a 450 x 300 window gives
      // 225 x 150 at (112, 75).
      OpenMessengerRecipientPicker(this, width / 4, height / 4, width / 2, height / 2);
      break;
    default:
      break;
  }
}

bool MessengerComposeBase::OnDialogResult(int32_t code, const std::u16string&, int32_t index) {
  if (code == kResultDiscard) {
    // The false answer keeps the question box from going on to delete itself, and nothing here may
    // use a member after the delete.
    delete this;
    return false;
  }
  // The From header follows the recipient: the frame is drawn again.
  if (code == kResultRecipient && index >= 0 && ChooseRecipient(index)) Resize(0, 0);
  return true;
}

void MessengerComposeBase::UpdateButtons() {
  CButtonGump* send = buttons[kHtmlSend];
  if (!send) return;
  // A body still showing its placeholder is not a message yet.
  const bool edited = bodyBox && !bodyBox->placeholder && bodyBox->Text() != kBodyUnedited;
  send->disabledFlag = (HasRecipient() && edited) ? 0 : 1;
}

void MessengerComposeBase::OnChildTab() {
  if (bodyBox) bodyBox->StartEditing();
}

CGump* MessengerComposeBase::CompanionGump() { return MessengerRecipientWindow.get(); }

std::u16string MessengerComposeBase::MailBody() const { return bodyBox ? bodyBox->Text() : std::u16string(); }

void MessengerComposeBase::Notify(const char16_t* text) {
  OpenOkBox(this, kResultNotice, text, width / 2 - kQuestionWidth / 2, height / 2 - kQuestionHeight / 2,
            kQuestionWidth, kQuestionHeight);
}

void MessengerComposeBase::Send() {
  // The state is worked out afresh, so a command arriving after an edit is not judged by an
  // outdated button flag.
  UpdateButtons();
  if (buttons[kHtmlSend] && buttons[kHtmlSend]->disabledFlag) return;
  OutgoingMail mail;
  mail.toAddress = recipientAddress;
  mail.toName = recipientName;
  mail.toComment = recipientComment;
  mail.fromNumber = messenger::Decimal(MessengerAccountNumber);
  mail.senderName = from;
  const std::u16string subjectText = subjectBox ? subjectBox->Text() : std::u16string();
  // An untouched subject goes out empty instead of as the prompt text.
  if (subjectText != kSubjectPlaceholder) mail.subject = subjectText;
  mail.body = MailBody();
  const std::u16string text = MailText(mail);
  // A line that does not fit is refused whole: a mail cut short would go out
  // as if it were complete.
  std::u16string line;
  // This is only a trial of the length: `line` is dropped, and the same command and text are
  // handed on below to be queued.
  if (!GMChatFormatCommand(&line, gmcmd::kSendMail, text)) {
    Notify(kTooLong);
    return;
  }
  if (!MessengerSendOrTell(this, gmcmd::kSendMail, text)) return;
  delete this;
}

MessengerComposeGump::MessengerComposeGump(HTMLGump* opener, int32_t x0, int32_t y0, int32_t w, int32_t h,
                                           int32_t contact, int32_t reply, int32_t forward) {
  BecomeComposeWindow();
  std::lock_guard hold(MessengerLock());
  // If the index names no message, `quoted` is null and the window opens as a plain new message.
  MessengerMessage* quoted = MessengerMessages.At(reply >= 0 ? reply : forward);
  const bool replying = reply >= 0 && quoted;
  const bool forwarding = !replying && forward >= 0 && quoted;
  int32_t chosen = contact;
  if (replying) {
    // A reply looks for its sender by address and name together, and the first match wins. Without
    // a match the `contact` argument stands; if that names nobody either, Send stays grey, as a
    // reply has no box to pick from.
    const auto& list = MessengerContacts.contacts;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i]->address == quoted->fromAddress && list[i]->name == quoted->fromName) {
        chosen = int32_t(i);
        break;
      }
  }
  title = replying ? u"Reply To Message" : forwarding ? u"Forward Message" : u"Send Message";
  // The body first: the header boxes, made after it, are drawn over its
  // top edge.
  const uint32_t bodyStyle = (opener && quoted && !quoted->toName.empty()) ? 0 : kHtmlNoLinks;
  std::u16string body = kBodyUnedited;
  if (opener) {
    // The player's part comes first and the original follows as a quote: "Hi" gives the prompt,
    // then "<BQ>Hi\n</BQ>". A message without a body gives an empty quote.
    body = kBodyPlaceholder;
    if (replying || forwarding) body += kQuoteOpen + (quoted->body ? *quoted->body : std::u16string()) + kQuoteClose;
  }
  MakeBodyBox(bodyStyle, body, true);
  if (quoted && (replying || forwarding)) {
    quotedNumber = quoted->number;
    MakeSubjectBox(kSubjectStyle, Limited((replying ? u"Re: " : u"Fwd: ") + quoted->subject), false);
  } else {
    MakeSubjectBox(kSubjectStyle, kSubjectPlaceholder, true);
  }
  if (!replying) MakeRecipientBox(true);
  // This name stands until a contact is chosen; ChooseRecipient replaces it on success. That call
  // takes MessengerLock again on this thread, so the lock must be recursive.
  from = Limited(MailSenderName(false));
  const bool addressed = ChooseRecipient(chosen);
  if (replying) to = addressed ? MessengerRecipientText(*MessengerContacts.At(chosen)) : kRecipientPlaceholder;



  AddButton(kHtmlMinimise, 0);
  AddButton(kHtmlClose, 0);
  AddButton(kHtmlGrip, 0);
  if (replying) {
    AddButton(kHtmlToggle, 1);
    AddButton(kHtmlSend, 4);
    caption = kIncludeQuote;
  } else {
    AddButton(kHtmlSend, 1);
  }
  AddButton(kHtmlCancel, 5);
  if (replying || forwarding) {
    // A forward also includes the quote, but gets no check box to drop it. The message is marked
    // read here and on the server, and the refresh after Open lets the other windows show it.
    includeQuote = 1;
    quoted->readState = 1;
    CommServicesSlot::Get().GMChatSendCommandW(gmcmd::kMarkRead, messenger::Decimal(quoted->number));
  }
  Open(x0, y0, w, h);
  if (replying || forwarding) MessengerRefreshWindows();
}

void MessengerComposeGump::OnCommand(int32_t kind) {
  if (kind != kHtmlToggle) {
    MessengerComposeBase::OnCommand(kind);
    return;
  }
  includeQuote = includeQuote ? 0 : 1;
  // Unticked, the body shows only what the player wrote.
  if (bodyBox && bodyBox->Document()) {
    // Only a display option changes; the quoted runs are not removed, so ticking the box again can
    // bring them back.
    bodyBox->Document()->SetOption(kHtmlFirstRunOnly, includeQuote == 0);
    bodyBox->Redraw();
  }
  Layout();
}

// Run 0 is the player's own text, which the base returns, so the loop starts at 1. "Yes" followed
// by a run "Hi" becomes "Yes<BQ>Hi\n</BQ>".
std::u16string MessengerComposeGump::MailBody() const {
  const HTMLDocument* document = bodyBox ? bodyBox->Document() : nullptr;
  std::u16string body = MessengerComposeBase::MailBody();
  if (!includeQuote || !document) return body;
  for (int32_t i = 1; i < document->RunCount(); ++i) body += kQuoteOpen + document->Run(i).text + kQuoteClose;
  return body;
}

MessengerServerComposeGump::MessengerServerComposeGump(HTMLGump*, int32_t x0, int32_t y0, int32_t w, int32_t h,
                                                       const ServerComposeRequest& request) {
  className = "MessengerServerComposeGump";
  BecomeComposeWindow();
  title = Limited(request.title.empty() ? std::u16string(u"Send Message") : request.title);
  // With a fixed recipient HasRecipient is true at once, though recipientSet stays false.
  // Otherwise Send waits for a pick, which replaces the address and name copied from the request
  // below.
  chooseRecipient = request.openWindow ? 1 : 0;
  senderIsAccount = request.senderIsAccount;
  recipientAddress = request.toAddress;
  recipientName = request.toName;
  recipientComment = kDummyComment;
  // A body from the server is real text and can be sent unchanged; the prompt shown for an empty
  // one is flagged as a placeholder and keeps Send grey.
  const bool givenBody = !request.body.empty();
  MakeBodyBox(request.bodyEditable ? 0 : kHtmlReadOnly, givenBody ? request.body : std::u16string(kServerBodyPlaceholder),
              !givenBody);
  const bool givenSubject = !request.subject.empty();
  MakeSubjectBox(request.subjectEditable ? kSubjectStyle : kFixedSubjectStyle,
                 givenSubject ? request.subject : std::u16string(kSubjectPlaceholder), !givenSubject);
  if (chooseRecipient)
    MakeRecipientBox(false);
  else
    to = Limited(request.toName);
  from = Limited(MailSenderName(senderIsAccount));
  AddButton(kHtmlMinimise, 0);
  AddButton(kHtmlClose, 0);
  AddButton(kHtmlGrip, 0);
  AddButton(kHtmlSend, 1);
  AddButton(kHtmlCancel, 5);
  Open(x0, y0, w, h);
}

HTMLGump* OpenMessengerCompose(HTMLGump* opener, int32_t x, int32_t y, int32_t width, int32_t height, int32_t contact,
                               int32_t reply, int32_t forward) {
  return new MessengerComposeGump(opener, x, y, width, height, contact, reply, forward);
}

void MessengerOpenServerCompose(const ServerComposeRequest& request) {
  // Over the list window when it is open, else at the least size.
  const bool list = MessengerListWindow != nullptr;
  // The pointer need not be kept: the constructor registers the window in MessengerComposeWindow,
  // and the window deletes itself after Send or Discard.
  new MessengerServerComposeGump(nullptr, 0, 0, list ? MessengerListWindow->width : 0,
                                 list ? MessengerListWindow->height : 0, request);
}
