// The messenger's address book: the contacts the server sends as one text
// line ("/b"), one per line until a "." line. A contact stands for a
// greeting card exchanged with another player; a marked contact (a code
// 1-5 as its comment) is a special one, whose comment is never shown and
// to whom mail goes out under the account's name.
//
// Windows refer to a contact by its index in the store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct MessengerContact {
  static constexpr size_t kFieldUnits = 255;

  std::u16string address;
  std::u16string name;
  std::u16string comment;
  uint8_t marked = 0;
};

// Kept with the marked contacts first, each group by name, then comment.
struct MessengerContactStore {
  static constexpr int kSlots = 2000;
  static constexpr int kMaxContacts = kSlots - 1;

  std::vector<std::unique_ptr<MessengerContact>> contacts;

  int Count() const { return int(contacts.size()); }
  // The contact at the index, or null outside 0..count-1.
  MessengerContact* At(int index) const;
};
extern MessengerContactStore MessengerContacts;

// Every store operation takes the messenger lock for its whole duration.
// One contact per line until a line that begins with "." or the end; then
// the open contact boxes are drawn again.
void MessengerParseContacts(std::u16string_view text);
// One contact line; nothing when the store is full.
void MessengerAddContact(std::u16string_view line);
void MessengerRemoveContact(int index);
// The "/b" line empties the store before parsing.
void MessengerResetContacts();
// At logout and after a failed login.
void MessengerFreeContacts();
// The index of the contact with exactly that address, or -1.
int MessengerFindContact(std::u16string_view address);
// The form a contact travels in: <address> "name" (comment).
std::u16string MessengerContactText(const MessengerContact& contact);

// After every change of the message store: open paperdolls are drawn again
// (their mail icon) and the mail windows laid out again.
void MessengerRefreshWindows();
