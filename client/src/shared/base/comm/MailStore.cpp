// The mail store. A "/s" line carries the whole mailbox: per message a line
// with its number, then its header lines; "/r" carries one message's header
// block and body after its number. An address notice is a message the
// server sends from the null address "0"<0@0>(0): one whose subject says
// NEW_ADDRESS means the contacts changed, so it is deleted on the server at
// once and the contact list asked for after the list.
#include "comm/MailStore.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "app/App.h"
#include "app/KOCfg.h"
#include "comm/CommServices.h"
#include "comm/ContactList.h"
#include "comm/MailWindows.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "comm/MessengerText_local.h"
#include "comm/TextManager.h"

MessengerMessageStore MessengerMessages;
std::u16string MessengerMailHost;

using namespace messenger;

namespace {

constexpr int kContactListCommand = 2;
constexpr int kSendMailCommand = 7;
constexpr int kDeleteMessageCommand = 8;
constexpr int kListRequestCommand = 9;

// MailHeaderToken's room for the header fields: 255 units and the end.
constexpr size_t kTokenCapacity = MessengerMessage::kFieldUnits + 1;
constexpr std::u16string_view kAddressNotice = u"\"0\"<0@0>(0)";
constexpr std::u16string_view kNewAddressSubject = u"NEW_ADDRESS";
constexpr std::u16string_view kDeadMarker = u"\r\nDEAD\r\n";
constexpr std::u16string_view kBodyEnd = u"\r\n.\r\n";

// A list's address notice asks for the contact list once the list is read.
bool g_contactsChanged = false;

std::u16string Field(std::u16string_view text) {
  return std::u16string(text.substr(0, MessengerMessage::kFieldUnits));
}

// Units of 128 and above carry nothing a date is written in.
std::string NarrowDate(std::u16string_view text) {
  std::string out;
  for (char16_t u : text)
    if (u < 128) out += char(u);
  return out;
}

void SetDate(MessengerMessage& message, std::u16string_view header) {
  const std::string date = NarrowDate(header);
  tzset();
  struct tm t = {};
  if (MailParseDate(&t, date.c_str()) != 0) {
    message.dateText.clear();
    message.sortKey = 0;
    return;
  }
  const int64_t yy = ((int64_t(t.tm_year) % 100) + 100) % 100;
  message.dateText = Decimal(t.tm_mon + 1) + u"/" + Decimal(t.tm_mday) + u"/" + (yy < 10 ? u"0" : u"") +
                     Decimal(int32_t(yy));
  // The key wraps as the 32-bit sum always did; the order compares it signed.
  uint32_t key = 365u * uint32_t(t.tm_year) + uint32_t(t.tm_yday);
  key = ((key * 24u + uint32_t(t.tm_hour)) * 60u + uint32_t(t.tm_min)) * 60u + uint32_t(t.tm_sec);
  message.sortKey = int32_t(key);
}

// Before the first message with a greater ToName, or an equal one and a
// later date: equal keys keep the new message after them.
void InsertSorted(std::unique_ptr<MessengerMessage> message) {
  auto& list = MessengerMessages.messages;
  auto at = std::find_if(list.begin(), list.end(), [&](const std::unique_ptr<MessengerMessage>& m) {
    const int order = m->toName.compare(message->toName);
    return order > 0 || (order == 0 && m->sortKey > message->sortKey);
  });
  list.insert(at, std::move(message));
}

// The address and name tokens of a To or From header.
void ReadAddress(std::u16string_view rest, std::u16string* address, std::u16string* name) {
  *address = MailHeaderToken(rest, u'<', kTokenCapacity);
  *name = MailHeaderToken(rest, u'"', kTokenCapacity);
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && StartsWithNoCase(a, b); }

}  // namespace

MessengerMessage* MessengerMessageStore::At(int index) const {
  return index >= 0 && index < Count() ? messages[size_t(index)].get() : nullptr;
}

void MessengerResetMessages() {
  std::lock_guard hold(MessengerLock());
  MessengerListState = 3;
  MessengerMessages.messages.clear();
}

void MessengerParseList(std::u16string_view whole) {
  const std::u16string_view text = UpToNul(whole);
  {
    std::lock_guard hold(MessengerLock());
    g_contactsChanged = false;
    size_t pos = 0;
    while (pos < text.size()) {
      const int32_t number = LeadingNumber(text, pos);
      pos = LineAt(text, pos).next;
      if (number > 0) pos = MessengerAddMessage(text, pos, number);
    }
  }
  if (g_contactsChanged) SendChatCommand(kContactListCommand, u"");
  g_contactsChanged = false;
  MessengerRedrawMessageList();
}

// The list's end was found by the caller: searching it again for every
// message would cost the whole list each time.
size_t MessengerAddMessage(std::u16string_view text, size_t position, int32_t number) {
  std::lock_guard hold(MessengerLock());
  // A full store drops the rest of the list.
  if (MessengerMessages.Count() >= MessengerMessageStore::kMaxMessages) return text.size();
  auto message = std::make_unique<MessengerMessage>();
  message->number = number;
  std::u16string dateHeader;
  bool notice = false;
  size_t pos = std::min(position, text.size());
  while (pos < text.size()) {
    const LineSpan line = LineAt(text, pos);
    const std::u16string_view whole_line = text.substr(pos, line.end - pos);
    auto after = [&](std::u16string_view prefix) { return whole_line.substr(prefix.size()); };
    if (StartsWithNoCase(whole_line, u"To: ")) {
      ReadAddress(after(u"To: "), &message->toAddress, &message->toName);
    } else if (StartsWithNoCase(whole_line, u"From: ")) {
      const std::u16string_view rest = after(u"From: ");
      ReadAddress(rest, &message->fromAddress, &message->fromName);
      notice = rest.substr(0, kAddressNotice.size()) == kAddressNotice;
    } else if (StartsWithNoCase(whole_line, u"Date: ")) {
      dateHeader = Field(RestOfLine(whole_line, 6));
    } else if (StartsWithNoCase(whole_line, u"Subject: ")) {
      message->subject = Field(RestOfLine(whole_line, 9));
    } else if (StartsWithNoCase(whole_line, u"Read: ")) {
      // The unit after the prefix, which may be the line's own end.
      const size_t at = pos + 6;
      const char16_t unit = at < text.size() ? text[at] : u'\0';
      message->readState = int32_t(unit) - int32_t(u'0');
    } else if (LeadingNumber(whole_line) > 0) {
      break;
    }
    pos = line.next;
  }
  if (notice && StartsWithNoCase(message->subject, kNewAddressSubject)) {
    g_contactsChanged = true;
    SendChatCommand(kDeleteMessageCommand, Decimal(number));
    return pos;
  }
  SetDate(*message, dateHeader);
  InsertSorted(std::move(message));
  return pos;
}

int MessengerAttachBody(std::u16string_view whole, bool* gone) {
  const std::u16string_view text = UpToNul(whole);
  std::lock_guard hold(MessengerLock());
  const int32_t number = LeadingNumber(text);
  auto& list = MessengerMessages.messages;
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& m) { return m->number == number; });
  if (found == list.end()) return -1;
  std::u16string_view body;
  const size_t lineEnd = text.find(u"\r\n");
  if (lineEnd != std::u16string_view::npos) {
    if (EqualNoCase(text.substr(lineEnd, kDeadMarker.size()), kDeadMarker)) {
      SendChatCommand(kListRequestCommand, u"");
      if (gone) *gone = true;
      return -1;
    }
    const size_t headerEnd = text.find(u"\r\n\r\n", lineEnd);
    if (headerEnd != std::u16string_view::npos) body = text.substr(headerEnd + 4);
  }
  if (body.ends_with(kBodyEnd)) body.remove_suffix(kBodyEnd.size());
  MessengerMessage& message = **found;
  message.body = std::make_unique<std::u16string>(body);
  message.bodyLoaded = 1;
  return int(found - list.begin());
}

void MessengerRemoveMessage(int index) {
  std::lock_guard hold(MessengerLock());
  if (!MessengerMessages.At(index)) return;
  MessengerMessages.messages.erase(MessengerMessages.messages.begin() + index);
}

void MessengerFreeMessages() {
  std::lock_guard hold(MessengerLock());
  MessengerMessages.messages.clear();
}

int MessengerCountUnread() {
  std::lock_guard hold(MessengerLock());
  return int(std::count_if(MessengerMessages.messages.begin(), MessengerMessages.messages.end(),
                           [](const auto& m) { return m->readState == 0; }));
}

std::u16string MailHeaderToken(std::u16string_view line, char16_t opener, size_t capacity) {
  const std::u16string_view text = line.substr(0, std::min(line.find_first_of(u"\r\n", 0), line.size()));
  const std::u16string_view ended = UpToNul(text);
  const size_t open = ended.find(opener);
  if (open == std::u16string_view::npos || capacity == 0) return {};
  char16_t closer = opener;
  switch (opener) {
    case u'(': closer = u')'; break;
    case u'<': closer = u'>'; break;
    case u'{': closer = u'}'; break;
    case u'[': closer = u']'; break;
    default: break;
  }
  std::u16string_view token = ended.substr(open + 1);
  token = token.substr(0, std::min(token.find(closer), capacity - 1));
  return std::u16string(token);
}

namespace {

// The reading of "%4c %3c %d %d:%d:%d %d %7s" as the C runtime does it:
// a blank in the pattern passes over any white space, %c takes exactly its
// count of characters, %d passes over white space and takes a sign and at
// least one digit, %7s takes up to 7 characters of a word.
class DateScanner {
 public:
  explicit DateScanner(const char* text) : p_(text) {}

  void SkipSpace() {
    while (*p_ && std::isspace(uint8_t(*p_))) ++p_;
  }
  bool AtEnd() const { return !*p_; }
  bool Chars(size_t count, char* out) {
    for (size_t i = 0; i < count; ++i) {
      if (!p_[i]) return false;
      out[i] = p_[i];
    }
    p_ += count;
    return true;
  }
  // Values beyond an int are held at its limits: such a date never makes a
  // time anyway.
  bool Number(int* out) {
    SkipSpace();
    const char* q = p_;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (!std::isdigit(uint8_t(*q))) return false;
    int64_t value = 0;
    for (; std::isdigit(uint8_t(*q)); ++q) value = std::min<int64_t>(value * 10 + (*q - '0'), int64_t(INT_MAX) + 1);
    if (negative) value = -value;
    *out = int(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
    p_ = q;
    return true;
  }
  bool Literal(char c) {
    if (*p_ != c) return false;
    ++p_;
    return true;
  }
  // A word of at most `room` characters; false when there is none. A longer
  // word is cut, and `longer` says so.
  bool Word(size_t room, std::string* out, bool* longer) {
    SkipSpace();
    if (!*p_) return false;
    while (*p_ && !std::isspace(uint8_t(*p_)) && out->size() < room) *out += *p_++;
    *longer = *p_ && !std::isspace(uint8_t(*p_));
    return true;
  }

 private:
  const char* p_;
};

int MonthOf(const char m[3]) {
  const char a = char(std::toupper(uint8_t(m[0]))), b = char(std::toupper(uint8_t(m[1]))),
             c = char(std::toupper(uint8_t(m[2])));
  switch (a) {
    case 'A': return b == 'P' ? 3 : 7;
    case 'D': return 11;
    case 'F': return 1;
    case 'J': return b == 'A' ? 0 : c == 'N' ? 5 : 6;
    case 'M': return c == 'R' ? 2 : 4;
    case 'N': return 10;
    case 'O': return 9;
    case 'S': return 8;
    default: return -1;
  }
}

// The zone's offset from universal time in minutes, or false.
bool ZoneOffset(const std::string& zone, int* minutes) {
  auto up = [](char c) { return char(std::toupper(uint8_t(c))); };
  switch (zone.size()) {
    case 1:
      if (!std::isalpha(uint8_t(zone[0])) || up(zone[0]) == 'J') return false;
      *minutes = 0;
      return true;
    case 2:
      *minutes = 0;
      return true;
    case 3: {
      const bool standard = up(zone[1]) == 'S';
      switch (up(zone[0])) {
        case 'C': *minutes = standard ? -360 : -300; return true;
        case 'E': *minutes = standard ? -300 : -240; return true;
        case 'G': *minutes = 0; return true;
        case 'M': *minutes = standard ? -420 : -360; return true;
        case 'P': *minutes = standard ? -480 : -420; return true;
        default: return false;
      }
    }
    case 5: {
      for (int i = 1; i < 5; ++i)
        if (!std::isdigit(uint8_t(zone[size_t(i)]))) return false;
      auto d = [&](int i) { return zone[size_t(i)] - '0'; };
      const int value = 60 * (10 * d(1) + d(2)) + 10 * d(3) + d(4);
      *minutes = zone[0] == '-' ? -value : value;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

int MailParseDate(struct tm* out, const char* text) {
  if (!out || !text) return -1;
  DateScanner scan(text);
  scan.SkipSpace();
  if (scan.AtEnd()) return -1;
  char weekday[4], month[3];
  struct tm t = {};
  std::string zone;
  bool longer = false;
  // The count of fields read, as the runtime's scan reports it.
  const int fields = [&] {
    if (!scan.Chars(4, weekday)) return 0;
    scan.SkipSpace();
    if (!scan.Chars(3, month)) return 1;
    if (!scan.Number(&t.tm_mday)) return 2;
    if (!scan.Number(&t.tm_hour)) return 3;
    if (!scan.Literal(':') || !scan.Number(&t.tm_min)) return 4;
    if (!scan.Literal(':') || !scan.Number(&t.tm_sec)) return 5;
    if (!scan.Number(&t.tm_year)) return 6;
    if (!scan.Word(7, &zone, &longer)) return 7;
    return 8;
  }();
  if (fields < 7) return -2;
  if (fields == 7) zone = "UT";
  if (longer) return -2;
  t.tm_mon = MonthOf(month);
  if (t.tm_mon < 0) return -2;
  int offset = 0;
  if (!ZoneOffset(zone, &offset)) return -2;
  if (t.tm_year < INT_MIN + 1900) return -3;
  t.tm_year -= 1900;
  t.tm_isdst = 0;
  const time_t local = mktime(&t);
  if (local == time_t(-1)) return -3;
  const time_t shifted = local - time_t(offset) * 60;
  struct tm broken = {};
  if (!localtime_r(&shifted, &broken)) return -4;
  *out = broken;
  return 0;
}

std::u16string MailText(const OutgoingMail& mail) {
  std::u16string text = u"To: " + MessengerContactText({mail.toAddress, mail.toName, mail.toComment}) + u"\r\n";
  text += u"From: <" + mail.fromNumber + u"@" + MessengerMailHost + u"> \"" + mail.senderName + u"\"\r\n";
  text += u"Subject: " + mail.subject + u"\r\n\r\n";
  text += mail.body;
  return text;
}

std::u16string MailSenderName(bool senderIsAccount) {
  if (senderIsAccount) return Widen(g_Config.acctID);
  const int slot = g_Config.defaultChar;
  const auto& names = g_App.characterNames;
  std::string character;
  if (slot >= 0 && size_t(slot) < names.size()) character = names[size_t(slot)];
  if (character.empty()) character = g_Config.playerName;
  const std::string shard = g_App.shardName[0] ? std::string(g_App.shardName) : std::string("Nowhere");
  return Widen(character) + u" of " + Widen(shard);
}

OutgoingMail MailAddressedTo(std::u16string_view address, std::u16string_view name, bool senderIsAccount) {
  OutgoingMail mail;
  mail.toAddress = address;
  mail.toName = name;
  mail.fromNumber = Decimal(MessengerAccountNumber);
  std::lock_guard hold(MessengerLock());
  const MessengerContact* contact = MessengerContacts.At(MessengerFindContact(address));
  mail.toComment = contact ? contact->comment : u"dummy";
  mail.senderName = MailSenderName(senderIsAccount || (contact && contact->marked));
  return mail;
}

bool GMChatSendMail(bool openWindow, const std::u16string& toAddress, const std::u16string& toName,
                    bool senderIsAccount, bool subjectEditable, const std::u16string& subject, bool bodyEditable,
                    const std::u16string& body, const std::u16string& title, const std::u16string& fromNumber) {
  if (openWindow || subjectEditable || bodyEditable) {
    MessengerOpenServerCompose(ServerComposeRequest{openWindow, toAddress, toName, senderIsAccount, subjectEditable,
                                                    subject, bodyEditable, body, title});
    return true;
  }
  OutgoingMail mail;
  mail.toAddress = toAddress;
  mail.toName = toName;
  mail.toComment = u"dummy";
  mail.fromNumber = fromNumber.empty() ? Decimal(MessengerAccountNumber) : fromNumber;
  mail.senderName = MailSenderName(senderIsAccount);
  mail.subject = subject;
  mail.body = body;
  return CommServicesSlot::Get().GMChatQueueCommandW(kSendMailCommand, MailText(mail)) > 0;
}

void MessengerSendHelpMail(const std::u16string& title, const std::u16string (&fields)[4]) {
  const bool queued =
      GMChatSendMail(false, fields[0], fields[1], false, false, fields[2], false, fields[3], title, fields[0]);
  // A line queued on a connection that is down is not on its way.
  const char* told = !CommServicesSlot::Get().GMChatConnected() ? kHelpMailNoConnection
                     : queued                                   ? kHelpMailSent
                                                                : kHelpMailNotSent;
  SpeechOut().SystemMessage(told, 0, 3);
}

void MessengerEmptyStores() {
  std::lock_guard hold(MessengerLock());
  MessengerResetContacts();
  MessengerResetMessages();
}
