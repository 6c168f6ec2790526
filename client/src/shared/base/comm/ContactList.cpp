#include "comm/ContactList.h"

#include "comm/MessengerState.h"

MessengerContactStore MessengerContacts;
void (*MessengerRelayoutMailWindows)() = nullptr;
void (*MessengerRedrawContactBoxes)() = nullptr;

MessengerContact* MessengerContactStore::At(int index) const {
  return index >= 0 && index < Count() ? contacts[size_t(index)].get() : nullptr;
}

void MessengerParseContacts(std::u16string_view) {}
void MessengerAddContact(std::u16string_view) {}
void MessengerRemoveContact(int) {}
void MessengerResetContacts() {
  std::lock_guard hold(MessengerLock());
  MessengerContacts.contacts.clear();
}
void MessengerFreeContacts() { MessengerResetContacts(); }
int MessengerFindContact(std::u16string_view) { return -1; }
std::u16string MessengerContactText(const MessengerContact&) { return {}; }
void MessengerRefreshWindows() {}
