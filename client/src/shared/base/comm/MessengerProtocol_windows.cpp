// The incoming commands that open the messenger's boxes, talk to the
// game-master chat window and fill the mail and contact stores.
#include "app/WideText.h"
#include "comm/CommServices.h"
#include "comm/ContactList.h"
#include "comm/GMChatGump.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerListGump.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerProtocol_local.h"
#include "comm/MessengerState.h"
#include "comm/TextManager.h"

namespace messenger {

void HandleChatEnded(std::u16string_view, std::u16string_view) { GMChatEndedByServer(); }

void HandleChatOffer(std::u16string_view, std::u16string_view argument) {
  // One chat at a time: an offer during a chat changes nothing.
  if (TheGMChatGump()) return;
  const std::u16string number(argument);
  GMChatSession.session = WideToInt(number.c_str());
  GMChatSession.name = std::u16string(GMChatAfterFirstWord(argument, kGMChatNameUnits));
  GMChatOfferInvitation();
}

void HandleChatLine(std::u16string_view, std::u16string_view argument) { GMChatShowIncoming(std::u16string(argument)); }

void HandleContactList(std::u16string_view, std::u16string_view argument) {
  MessengerResetContacts();
  MessengerParseContacts(argument);
}

void HandleMessageList(std::u16string_view, std::u16string_view argument) {
  MessengerListReplaced();
  MessengerResetMessages();
  MessengerParseList(argument);
  MessengerListState = 2;
  MessengerRefreshWindows();
  if (MessengerCountUnread() > 0) SpeechOut().SystemMessage(kNewMessageText, kNewMessageHue, kNewMessageFont);
}

void HandleMessageBody(std::u16string_view, std::u16string_view argument) {
  // A body is taken only while the message list is open.
  if (!TheMessengerList()) return;
  bool gone = false;
  const int index = MessengerAttachBody(argument, &gone);
  if (gone) MessengerTellMessageGone();
  if (index < 0) return;
  MessengerOpenForBody(index);
}

}  // namespace messenger
