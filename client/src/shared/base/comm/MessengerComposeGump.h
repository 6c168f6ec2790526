// The messenger's compose windows. The common one writes a new message, a
// message to a chosen contact, a reply (with a check box that includes or
// drops the quoted original) or a forward; the server's one is prefilled
// from a mail request of the game server. At most one compose window of
// either kind is open: making one closes the other.
//
// A window keeps the recipient it shows (address, name, comment and the
// sender name that goes with it) from the moment it was chosen, so a new
// contact list cannot turn "To: Ann" into a mail to somebody else.
//
// Send refuses a mail whose line would not fit the protocol's line buffer,
// and closes the window only once the line is queued: in both other cases
// the player is told and keeps the text.
#pragma once

#include <cstdint>
#include <string>

#include "comm/HTMLGump.h"

struct MessengerContact;

namespace composetext {
constexpr const char16_t* kRecipientPlaceholder = u"[Click here to select recipient.]";
constexpr const char16_t* kSubjectPlaceholder = u"[Enter message subject here.]";
constexpr const char16_t* kBodyPlaceholder = u"[Enter message body here.]\n\n";
// What the body's first run holds when a window without an opener shows
// its placeholder; Send is never taken with it.
constexpr const char16_t* kBodyUnedited = u"[Enter message body here.]\n";
constexpr const char16_t* kServerBodyPlaceholder = u"[Enter message body here.]";
constexpr const char16_t* kIncludeQuote = u"Include Original Message";
constexpr const char16_t* kDiscardQuestion = u"You have not sent this message. Are you sure you want to discard it?";
constexpr const char16_t* kTooLong = u"This message is too long to send.";
constexpr const char16_t* kQuoteOpen = u"<BQ>";
constexpr const char16_t* kQuoteClose = u"\n</BQ>";
constexpr const char16_t* kDummyComment = u"dummy";
}  // namespace composetext

// The store index of the message with the server's number, or -1.
int MessengerMessageIndex(int32_t number);
// A contact as the recipient box and a reply's To header show it: the name,
// and the comment in parentheses unless it is empty or a mark code.
std::u16string MessengerRecipientText(const MessengerContact& contact);

// What both compose windows share: the recipient, the subject and body
// boxes, Send, Discard and the recipient picker.
class MessengerComposeBase : public HTMLGump {
 public:
  static constexpr int32_t kComposeMinWidth = 450, kComposeMinHeight = 300;
  static constexpr uint32_t kRecipientStyle = 823, kSubjectStyle = 309, kFixedSubjectStyle = 311;
  static constexpr int32_t kRecipientCommand = 50;
  static constexpr int32_t kQuestionWidth = 260, kQuestionHeight = 190;

  ~MessengerComposeBase() override;

  void OnCommand(int32_t kind) override;
  bool OnDialogResult(int32_t code, const std::u16string& text, int32_t index) override;
  void UpdateButtons() override;
  // Tab in the subject box moves the editing to the body.
  void OnChildTab() override;
  // The recipient picker stays in front of the window that opened it.
  CGump* CompanionGump() override;

  // The recipient's store index when it was chosen (-1 for none), and what
  // it was then.
  int32_t recipient = -1;
  bool recipientSet = false;
  std::u16string recipientAddress, recipientName, recipientComment;

 protected:
  MessengerComposeBase();
  // Closes the open compose window and takes its place.
  void BecomeComposeWindow();
  // The recipient box, showing the placeholder until a recipient is set.
  void MakeRecipientBox(bool placeholderMode);
  void MakeSubjectBox(uint32_t style, const std::u16string& text, bool placeholderMode);
  void MakeBodyBox(uint32_t style, const std::u16string& text, bool placeholderMode);
  // The contact at the index becomes the recipient, the From text follows
  // it; false (nothing changed) for an index that names no contact.
  bool ChooseRecipient(int32_t index);
  // Sized, laid out and put at the front of the top-level windows.
  void Open(int32_t x, int32_t y, int32_t width, int32_t height);

  virtual bool HasRecipient() const { return recipientSet; }
  // The body as the mail carries it.
  virtual std::u16string MailBody() const;
  // Whether the sender is named by the account whatever the recipient.
  bool senderIsAccount = false;

 private:
  void Send();
  void Notify(const char16_t* text);
};

class MessengerComposeGump : public MessengerComposeBase {
 public:
  // At most one of `reply` and `forward` is 0 or more; the opener only
  // chooses the body box's style.
  MessengerComposeGump(HTMLGump* opener, int32_t x, int32_t y, int32_t width, int32_t height, int32_t contact,
                       int32_t reply, int32_t forward);

  void OnCommand(int32_t kind) override;

  uint8_t includeQuote = 0;
  // The replied or forwarded message's server number (0 for none): the
  // window keeps the number, not the store index, which a new list moves.
  int32_t quotedNumber = 0;

 protected:
  std::u16string MailBody() const override;
};

struct ServerComposeRequest;

class MessengerServerComposeGump : public MessengerComposeBase {
 public:
  MessengerServerComposeGump(HTMLGump* opener, int32_t x, int32_t y, int32_t width, int32_t height,
                             const ServerComposeRequest& request);

  uint8_t chooseRecipient = 0;

 protected:
  bool HasRecipient() const override { return !chooseRecipient || recipientSet; }
};
