/*
 * Shows one stored message and carries out the commands given on it. The constructor copies the
 * headers, builds the body box and buttons, then marks the message read here and on the server.
 * Later commands and answers find the message again by number while holding MessengerLock. Reply
 * and Forward open the compose window, or first request a body that is not loaded; deletions ask a
 * question, and a confirmed one ends in Finish, which destroys the window.
 */
#include "comm/MessengerReadGump.h"

#include <mutex>

#include "comm/CommServices.h"
#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerBoxes.h"
#include "comm/MessengerComposeGump.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "comm/MessengerText_local.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"

using namespace readtext;

namespace {

std::u16string Limited(const std::u16string& text) { return text.substr(0, HTMLGump::kTextLimit); }

}  // namespace

MessengerReadGump::MessengerReadGump(HTMLGump*, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t index) {
  className = "MessengerReadGump";
  // Must come before the assignment below, while MessengerReadWindow still names the previous
  // reader and not this one.
  CloseMessengerWindow(MessengerReadWindow);
  MessengerReadWindow = this;
  MessengerPendingRead.fromReader = 0;
  minWidth = kReadMinWidth;
  minHeight = kReadMinHeight;
  title = kTitle;
  showTo = showFrom = showDate = showSubject = 1;

  // Held to the end of the constructor, because the message pointer is used again there to set its
  // read state. An index without a message opens an empty window with number 0, and nothing is
  // sent.
  std::lock_guard hold(MessengerLock());
  MessengerMessage* message = MessengerMessages.At(index);
  std::u16string body;
  uint32_t style = kBodyStyle;
  if (message) {
    number = message->number;
    to = Limited(message->toName.empty() ? MailSenderName(true) : message->toName);
    from = Limited(message->fromName);
    date = Limited(message->dateText);
    subject = Limited(message->subject);
    if (message->body) body = *message->body;
    // Tests the stored name, not `to`, which has already been filled with a substitute when the
    // stored name is empty.
    if (!message->toName.empty()) style = kAddressedBodyStyle;
  }
  bodyBox = new HTMLBox(this, 0, style, false, true);
  bodyBox->placeholder = 0;
  bodyBox->SetText(body.c_str(), kTextColour);

  AddButton(kHtmlMinimise, 0);
  AddButton(kHtmlClose, 0);
  AddButton(kHtmlGrip, 0);
  AddButton(kHtmlReply, 1);
  AddButton(kHtmlForward, 3);
  AddButton(kHtmlDelete, 4);
  AddButton(kHtmlDeleteCard, 5);
  MakeBox(nullptr, x0, y0, w, h);

  if (message) {
    // Set before the windows are refreshed, so that they redraw with the new state without waiting
    // for the server.
    message->readState = 1;
    SendChatCommand(gmcmd::kMarkRead, messenger::Decimal(number));
    MessengerRefreshWindows();
  }
}

MessengerReadGump::~MessengerReadGump() {
  // A newer reader may already be registered; its pointer must survive this one's destruction.
  if (MessengerReadWindow.raw() == this) MessengerReadWindow = nullptr;
  MessengerPendingRead.fromReader = 0;
}

void MessengerReadGump::OnCommand(int32_t kind) {
  std::lock_guard hold(MessengerLock());
  const int32_t index = MessengerMessageIndex(number);
  const MessengerMessage* message = MessengerMessages.At(index);
  if (!message) return;
  // Centres the question: a window of 450 x 300 puts it at 95, 55.
  const int32_t boxX = width / 2 - kQuestionWidth / 2, boxY = height / 2 - kQuestionHeight / 2;
  switch (kind) {
    case kHtmlReply:
    case kHtmlForward:
      if (message->bodyLoaded) {
        // The last two arguments hold the index for a reply and for a forward; the unused one is
        // -1.
        OpenMessengerCompose(this, 5, 5, width, height, -1, kind == kHtmlReply ? index : -1,
                             kind == kHtmlForward ? index : -1);
      } else {
        // Remembers which command is waiting for the body before asking for it; the answer arrives
        // later through HandleMessageBody.
        MessengerPendingRead = {kind, 0, 1};
        SendChatCommand(gmcmd::kMessageBody, messenger::Decimal(number));
      }
      break;
    case kHtmlDelete:
      OpenYesNoBox(this, kResultDelete, kDeleteQuestion, boxX, boxY, kQuestionWidth, kQuestionHeight);
      break;
    case kHtmlDeleteCard:
      OpenYesNoBox(this, kResultDeleteCard, kDeleteCardQuestion + message->fromName + kDeleteCardEnd, boxX, boxY,
                   kQuestionWidth, kQuestionHeight);
      break;
    default:
      break;
  }
}

bool MessengerReadGump::OnDialogResult(int32_t code, const std::u16string&, int32_t) {
  if (code != kResultDelete && code != kResultDeleteCard) return true;
  std::lock_guard hold(MessengerLock());
  const int32_t index = MessengerMessageIndex(number);
  const MessengerMessage* message = MessengerMessages.At(index);
  if (!message) return true;
  if (code == kResultDelete) {
    // Sending comes first: if it fails, the message stays in the store and the window stays open.
    if (!MessengerSendOrTell(this, gmcmd::kDeleteMessage, messenger::Decimal(number))) return true;
    MessengerRemoveMessage(index);
    MessengerRefreshWindows();
    return Finish();
  }
  // Looked up while the message still exists, since its sender's address is the key. If no card is
  // found, no card command is sent, but the message is still dropped and a new list requested.
  const int32_t card = MessengerFindContact(message->fromAddress);
  if (const MessengerContact* contact = MessengerContacts.At(card)) {
    if (!MessengerSendOrTell(this, gmcmd::kDeleteGivenCard, MessengerContactText(*contact))) return true;
    MessengerRemoveContact(card);
  }
  // The card's mail goes with it on the server; here it is only dropped,
  // and the new list says what is left.
  MessengerRemoveMessage(index);
  MessengerRefreshWindows();
  SendChatCommand(gmcmd::kMessageList, u"");
  return Finish();
}

bool MessengerReadGump::Finish() {
  if (MessengerListWindow) MessengerListWindow->Layout();
  // No member may be touched after this, so callers return the result at once.
  delete this;
  return false;
}

void MessengerReadGump::UpdateButtons() {
  const uint8_t composing = MessengerComposeWindow ? 1 : 0;
  for (int32_t kind : {kHtmlReply, kHtmlForward})
    if (CButtonGump* b = buttons[size_t(kind)]) b->disabledFlag = composing;
}

HTMLGump* OpenMessengerRead(HTMLGump* opener, int32_t x, int32_t y, int32_t width, int32_t height, int32_t index) {
  return new MessengerReadGump(opener, x, y, width, height, index);
}
