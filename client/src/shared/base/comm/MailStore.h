// The messenger's mail: the message list the server sends as one text line
// ("/s"), the message bodies it sends on request ("/r"), the store that
// holds the parsed messages, and the mail text the client sends (command 7).
// Nothing is kept on disk; the server holds the mailbox.
//
// Windows refer to a message by its index in the store and read the entry
// again at every use: a new list, a delete or a body reply may move it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One stored message. Every text holds at most kFieldUnits units.
struct MessengerMessage {
  static constexpr size_t kFieldUnits = 255;

  std::u16string toName;
  std::u16string toAddress;
  std::u16string fromName;
  std::u16string fromAddress;
  std::u16string subject;
  // m/d/yy; empty when the Date header did not parse.
  std::u16string dateText;
  // The date as seconds in wrapping 32-bit arithmetic, compared signed; 0
  // when the Date header did not parse.
  int32_t sortKey = 0;
  // The server's number, above 0.
  int32_t number = 0;
  uint8_t bodyLoaded = 0;
  std::unique_ptr<std::u16string> body;
  // The Read header's digit; 0 is unread.
  int32_t readState = 0;
};

// The store, kept sorted by ToName, then oldest first. Its slots hold one
// message fewer than their number: the last slot is never filled.
struct MessengerMessageStore {
  static constexpr int kSlots = 2000;
  static constexpr int kMaxMessages = kSlots - 1;

  std::vector<std::unique_ptr<MessengerMessage>> messages;

  int Count() const { return int(messages.size()); }
  // The message at the index, or null outside 0..count-1.
  MessengerMessage* At(int index) const;
};
extern MessengerMessageStore MessengerMessages;

// The host written after the account number in the own mail address; set
// from the configuration.
extern std::u16string MessengerMailHost;

// Every store operation takes the messenger lock for its whole duration.
// The "/s" line: the store emptied (list state 3), then the list parsed.
void MessengerResetMessages();
// Parses a message list into the store; when it held an address notice the
// contact list is asked for after it ("/b ").
void MessengerParseList(std::u16string_view text);
// Parses the header lines of message `number` from `position` on, stores
// the message (or answers an address notice) and returns where the header
// ended: the next message's number line, or the end of the text.
size_t MessengerAddMessage(std::u16string_view text, size_t position, int32_t number);
// A body reply: attached to its message, whose store index comes back; -1
// for an unknown number or a message the server no longer has (`gone` then
// set, when given).
int MessengerAttachBody(std::u16string_view text, bool* gone = nullptr);
void MessengerRemoveMessage(int index);
// At logout and after a failed login.
void MessengerFreeMessages();
int MessengerCountUnread();

// One delimited token of a header line (which ends at U+0000, CR or LF):
// the text after the first `opener` up to its closer, the line end or
// capacity - 1 units. Empty without an opener.
std::u16string MailHeaderToken(std::u16string_view line, char16_t opener, size_t capacity);

// The Date header's text into a broken-down local time: 0, or -1 (nothing
// to read), -2 (the fields, month or zone do not read), -3 (no such time),
// -4 (the shifted time does not break down).
int MailParseDate(struct tm* out, const char* text);

// What the outgoing mail says; the caller chooses the sender name.
struct OutgoingMail {
  std::u16string toAddress;
  std::u16string toName;
  std::u16string toComment;
  // The number written in the own address (the account number).
  std::u16string fromNumber;
  std::u16string senderName;
  std::u16string subject;
  std::u16string body;
};
// The mail text of command 7, each line ended by CR LF but the body.
std::u16string MailText(const OutgoingMail& mail);
// The sender's name: the account name when the sender is the account,
// else the character's name + " of " + the shard ("Nowhere" without one).
std::u16string MailSenderName(bool senderIsAccount);
// A mail to an address from the own account, as the compose windows start
// it: the recipient's comment is the stored contact's ("dummy" when the
// address is no contact), and a marked contact gets the account's name as
// the sender.
OutgoingMail MailAddressedTo(std::u16string_view address, std::u16string_view name, bool senderIsAccount);

// A mail the game server asks for. With every flag clear it goes out at
// once; with any flag set the server's compose window opens for it
// (MessengerOpenServerCompose). False when a mail to go at once was not
// queued on the connection: the caller tells the player.
bool GMChatSendMail(bool openWindow, const std::u16string& toAddress, const std::u16string& toName,
                    bool senderIsAccount, bool subjectEditable, const std::u16string& subject, bool bodyEditable,
                    const std::u16string& body, const std::u16string& title, const std::u16string& fromNumber);

// What the compose window the server's mail opens with a flag set is given
// (MessengerOpenServerCompose, beside the compose windows).
struct ServerComposeRequest {
  bool openWindow = false;
  std::u16string toAddress, toName;
  bool senderIsAccount = false;
  bool subjectEditable = false;
  std::u16string subject;
  bool bodyEditable = false;
  std::u16string body;
  std::u16string title;
};
// Opens that window, over the message list when it is open.
void MessengerOpenServerCompose(const ServerComposeRequest& request);

// The game server's help-mail request (0xBF 3): its four fields are the
// recipient's address and name, the subject and the body. The player is
// told whether it went: he asked for it and sees nothing else of it.
constexpr const char* kHelpMailSent = "Your help mail has been sent.";
constexpr const char* kHelpMailNotSent = "Your help mail could not be sent.";
constexpr const char* kHelpMailNoConnection = "Your help mail could not be sent: the messenger is not connected.";
void MessengerSendHelpMail(const std::u16string& title, const std::u16string (&fields)[4]);

// A desktop save made while leaving the world ends with both stores empty.
void MessengerEmptyStores();
