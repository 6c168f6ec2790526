// The arguments of the messenger's "/s", "/b" and "/r" lines (UTF-16 LE, any
// units) through the stores' parsers: the message list, the contact list and
// the body replies, in any order, over stores that may already be full. The
// first byte steers: which parser each piece of the input goes to (its low
// six bits), and whether a list of 2,500 generated messages or contacts
// (over the 1,999 limit) comes first (its top three). Afterwards the stores keep their limits and order.
#include <array>
#include <cstdlib>
#include <ctime>
#include <string>

#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "support/FuzzSupport.h"

namespace {

std::u16string Units(const uint8_t* data, size_t size) {
  std::u16string out;
  for (size_t i = 0; i + 1 < size; i += 2) out += char16_t(data[i] | data[i + 1] << 8);
  return out;
}

// Names fall as the numbers rise, so each entry sorts first and the long
// lists stay quick to store.
const std::u16string& LongList(bool contacts) {
  static const std::array<std::u16string, 2> lists = [] {
    std::u16string messages, people;
    for (int n = 1; n <= 2500; ++n) {
      const std::string number = std::to_string(n), falling = std::to_string(10000 - n);
      const std::u16string wide(number.begin(), number.end()), name(falling.begin(), falling.end());
      messages += wide + u"\r\nTo: <" + wide + u"@h> \"T" + name + u"\"\r\nDate: Mon, Dec 30 23:15:00 1999 GMT\r\n";
      people += u"<" + wide + u"> \"P" + name + u"\" (c)\r\n";
    }
    return std::array<std::u16string, 2>{messages, people};
  }();
  return lists[contacts ? 1 : 0];
}

void CheckStores() {
  if (MessengerMessages.Count() > MessengerMessageStore::kMaxMessages) std::abort();
  if (MessengerContacts.Count() > MessengerContactStore::kMaxContacts) std::abort();
  for (int i = 1; i < MessengerMessages.Count(); ++i) {
    const MessengerMessage& a = *MessengerMessages.At(i - 1);
    const MessengerMessage& b = *MessengerMessages.At(i);
    if (a.toName > b.toName || (a.toName == b.toName && a.sortKey > b.sortKey)) std::abort();
    if (b.subject.size() > MessengerMessage::kFieldUnits || b.toName.size() > MessengerMessage::kFieldUnits) std::abort();
  }
  for (int i = 1; i < MessengerContacts.Count(); ++i)
    if (MessengerContacts.At(i - 1)->marked < MessengerContacts.At(i)->marked) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Dates are read in universal time, as the tests read them.
  fuzz::Once([] { setenv("TZ", "UTC", 1), tzset(); });
  if (size == 0) return 0;
  const uint8_t steer = data[0];
  MessengerResetMessages();
  MessengerResetContacts();
  // The long lists are slow to store (every insert shifts the store), so
  // one input in eight starts with each.
  if (steer >> 5 == 7) MessengerParseList(LongList(false));
  if (steer >> 5 == 6) MessengerParseContacts(LongList(true));
  // The rest in pieces cut at 0xFFFF units, each to the parser the steering
  // bits name in turn.
  const std::u16string text = Units(data + 1, size - 1);
  size_t from = 0;
  for (int piece = 0; from <= text.size(); ++piece) {
    const size_t cut = text.find(u'\uFFFF', from);
    const std::u16string_view part =
        std::u16string_view(text).substr(from, cut == std::u16string::npos ? std::u16string::npos : cut - from);
    switch ((steer >> (2 * (piece % 3))) & 3) {
      case 0: MessengerParseList(part); break;
      case 1: MessengerParseContacts(part); break;
      case 2: MessengerAttachBody(part); break;
      default: MessengerRemoveMessage(int(part.empty() ? -1 : int(part[0]) - 2)); break;
    }
    if (cut == std::u16string::npos) break;
    from = cut + 1;
  }
  CheckStores();
  (void)MessengerCountUnread();
  MessengerFreeMessages();
  MessengerFreeContacts();
  return 0;
}
