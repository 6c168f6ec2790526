// The messenger's two windows over the contact list, both titled
// "Addresses": the address book, opened from the message list, in which the
// player writes to a contact, deletes a greeting card or edits a contact's
// description; and the recipient picker, opened from a compose window, which
// tells that window the chosen contact. At most one of each is open.
//
// Both act on the selection of their contact box, a store index read again
// at every use; a new contact list ("/b") clears it, since the index would
// then name whatever contact stands there.
#pragma once

#include <cstdint>
#include <string>

#include "comm/HTMLGump.h"

struct MessengerContact;

class MessengerAddressGump : public HTMLGump {
 public:
  static constexpr int32_t kMinWidth = 400, kMinHeight = 400;
  // The question boxes and the editor, placed around the window's middle.
  static constexpr int32_t kQuestionWidth = 260, kGaveHeight = 190, kReceivedHeight = 220;
  static constexpr int32_t kEditorWidth = 250, kEditorHeight = 150;

  // The opener is the window that asked (the message list); the book does
  // not keep it.
  MessengerAddressGump(HTMLGump* opener, int32_t x, int32_t y, int32_t width, int32_t height);
  ~MessengerAddressGump() override;

  void OnCommand(int32_t kind) override;
  bool OnDialogResult(int32_t code, const std::u16string& text, int32_t index) override;
  void UpdateButtons() override;

 private:
  // The address of the contact the open question or editor named: its
  // answer acts on that contact, whatever is selected by then.
  std::u16string asked_;
};

class MessengerRecipientGump : public HTMLGump {
 public:
  static constexpr int32_t kMinWidth = 400, kMinHeight = 200;

  MessengerRecipientGump(HTMLGump* owner, int32_t x, int32_t y, int32_t width, int32_t height);
  ~MessengerRecipientGump() override;

  void OnCommand(int32_t kind) override;

  // The compose window that hears the OK; it closes the picker when it
  // closes itself.
  LiveRef<HTMLGump> owner;
};

// The store index a window's contact box has selected, or -1 when it names
// no stored contact.
int32_t MessengerSelectedContact(const HTMLGump* window);
// What the book's questions name a contact by: the name, with a description
// in parentheses (a code is never shown).
std::u16string MessengerContactLabel(const MessengerContact& contact);
