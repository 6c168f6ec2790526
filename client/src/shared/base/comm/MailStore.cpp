#include "comm/MailStore.h"

#include "comm/MessengerState.h"

MessengerMessageStore MessengerMessages;
std::u16string MessengerMailHost;
void (*MessengerOpenServerCompose)(const ServerComposeRequest&) = nullptr;

MessengerMessage* MessengerMessageStore::At(int index) const {
  return index >= 0 && index < Count() ? messages[size_t(index)].get() : nullptr;
}

void MessengerResetMessages() {
  std::lock_guard hold(MessengerLock());
  MessengerListState = 3;
  MessengerMessages.messages.clear();
}
void MessengerParseList(std::u16string_view) {}
size_t MessengerAddMessage(std::u16string_view text, size_t, int32_t) { return text.size(); }
int MessengerAttachBody(std::u16string_view) { return -1; }
void MessengerRemoveMessage(int) {}
void MessengerFreeMessages() {
  std::lock_guard hold(MessengerLock());
  MessengerMessages.messages.clear();
}
int MessengerCountUnread() { return 0; }
std::u16string MailHeaderToken(std::u16string_view, char16_t, size_t) { return {}; }
int MailParseDate(struct tm*, const char*) { return -1; }
std::u16string MailText(const OutgoingMail&) { return {}; }
std::u16string MailSenderName(bool) { return {}; }
std::u16string MailRecipientComment(std::u16string_view, bool* marked) {
  if (marked) *marked = false;
  return u"dummy";
}
void GMChatSendMail(bool, const std::u16string&, const std::u16string&, bool, bool, const std::u16string&, bool,
                    const std::u16string&, const std::u16string&, const std::u16string&) {}
void MessengerSendHelpMail(const std::u16string&, const std::u16string (&)[4]) {}
void MessengerEmptyStores() {}
