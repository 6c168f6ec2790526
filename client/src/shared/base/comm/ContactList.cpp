// The contact store. A contact line is read with the mail headers' token
// rule, so a line in the form the client itself sends (commands 3-5) reads
// back the same; a line without tokens still makes a contact.
#include "comm/ContactList.h"

#include <algorithm>

#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerState.h"
#include "comm/MessengerText_local.h"
#include "gumps/GumpManager.h"
#include "windows/PaperdollGump.h"

MessengerContactStore MessengerContacts;

using namespace messenger;

namespace {

constexpr size_t kTokenCapacity = MessengerContact::kFieldUnits + 1;

// Codes 1-5 as the comment mark a special contact.
bool IsMarkCode(std::u16string_view comment) { return !comment.empty() && comment[0] >= 1 && comment[0] <= 5; }

// Marked contacts first; then by name, then by comment; an equal contact
// keeps the new one after it.
size_t InsertPosition(const MessengerContact& added) {
  const auto& list = MessengerContacts.contacts;
  size_t i = 0;
  for (; i < list.size(); ++i) {
    const MessengerContact& c = *list[i];
    if (c.marked != added.marked) {
      if (added.marked) break;
      continue;
    }
    const int order = c.name.compare(added.name);
    if (order > 0 || (order == 0 && c.comment.compare(added.comment) > 0)) break;
  }
  return i;
}

}  // namespace

MessengerContact* MessengerContactStore::At(int index) const {
  return index >= 0 && index < Count() ? contacts[size_t(index)].get() : nullptr;
}

void MessengerParseContacts(std::u16string_view whole) {
  const std::u16string_view text = UpToNul(whole);
  {
    std::lock_guard hold(MessengerLock());
    for (size_t pos = 0; pos < text.size();) {
      const LineSpan line = LineAt(text, pos);
      if (text[pos] == u'.') break;
      MessengerAddContact(text.substr(pos, line.end - pos));
      pos = line.next;
    }
  }
  MessengerRedrawContactBoxes();
}

void MessengerAddContact(std::u16string_view line) {
  std::lock_guard hold(MessengerLock());
  if (MessengerContacts.Count() >= MessengerContactStore::kMaxContacts) return;
  auto contact = std::make_unique<MessengerContact>();
  contact->address = MailHeaderToken(line, u'<', kTokenCapacity);
  contact->name = MailHeaderToken(line, u'"', kTokenCapacity);
  contact->comment = MailHeaderToken(line, u'(', kTokenCapacity);
  contact->marked = IsMarkCode(contact->comment) ? 1 : 0;
  const size_t at = InsertPosition(*contact);
  MessengerContacts.contacts.insert(MessengerContacts.contacts.begin() + ptrdiff_t(at), std::move(contact));
}

void MessengerRemoveContact(int index) {
  std::lock_guard hold(MessengerLock());
  if (!MessengerContacts.At(index)) return;
  MessengerContacts.contacts.erase(MessengerContacts.contacts.begin() + index);
}

void MessengerResetContacts() {
  std::lock_guard hold(MessengerLock());
  MessengerContacts.contacts.clear();
}

void MessengerFreeContacts() { MessengerResetContacts(); }

int MessengerFindContact(std::u16string_view address) {
  std::lock_guard hold(MessengerLock());
  const auto& list = MessengerContacts.contacts;
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c->address == address; });
  return found == list.end() ? -1 : int(found - list.begin());
}

std::u16string MessengerContactText(const MessengerContact& contact) {
  return u"<" + contact.address + u"> \"" + contact.name + u"\" (" + contact.comment + u")";
}

void MessengerRefreshWindows() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* paperdoll = dynamic_cast<CPaperdollGump*>(g)) paperdoll->Invalidate();
  MessengerLayoutMailWindows();
}
