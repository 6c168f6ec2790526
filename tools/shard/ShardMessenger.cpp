/*
 * Plays the messenger server for one client at a time, in UTF-16 lines closed by two zero bytes.
 * Serve is the pump and must be called again and again: it takes in a new peer, reads whole lines,
 * then plays cues and due answers. Handle passes each line on to the mailbox, contact, mail, page
 * or chat code, which updates the stored lists and replies through SendLine. Unexpected input is
 * noted in faults_ and leaves the connection open. Spoken words in the game reach Serve through
 * the cue queue, which a mutex guards.
 */
#include "tools/shard/ShardMessenger.h"

#include <algorithm>
#include <optional>

#include "tools/shard/LoopbackPeer.h"
#include "tools/shard/Shard.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

// A line longer than this without its terminator is no line.
constexpr size_t kLineLimitBytes = 600 * 1024;
constexpr uint16_t kHelpMailSub = 3;
constexpr const char16_t* kLineEnd = u"\r\n";

// The prefixes of every line a client may send (the last stands for every
// command number without a prefix of its own).
constexpr const char16_t* kClientPrefixes[] = {u"/g ", u"/b ", u"/a ", u"/d ", u"/v ", u"/r ", u"/x\r\n", u"/o ",
                                               u"/s ", u"/i ", u"/e ", u"/m ", u"/y ", u"/j ", u"/q ", u"ECHO: "};

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

// Digits and the minus sign are plain ASCII, so widening them one by one is exact.
std::u16string Number(int32_t n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// The decimal number the text starts with (0 without one).
int32_t LeadingNumber(std::u16string_view text) {
  int64_t n = 0;
  for (char16_t c : text) {
    // Stopping above a tenth of INT32_MAX keeps n at 2147483649 at most, which 64 bits hold and
    // the return cuts to INT32_MAX.
    if (c < u'0' || c > u'9' || n > INT32_MAX / 10) break;
    n = n * 10 + (c - u'0');
  }
  return int32_t(std::min<int64_t>(n, INT32_MAX));
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }
// Keeps only the low byte of each unit, so it suits ASCII text alone.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

std::u16string Address(int32_t account) { return u"<" + Number(account) + u"@" + Wide(kDemoMailHost) + u">"; }

// The client's chat lines are compared with this text unit for unit, so both sides must use the
// same number, blank and name.
std::u16string ChatSession() { return Number(kDemoChatSession) + u" " + kDemoGameMaster; }

// Mail to the player carries no To name: the list groups it by sender.
std::u16string ToPlayer() { return Address(kDemoMessengerAccount); }
std::u16string FromBrenna() { return u"\"Brenna\" <" + std::u16string(kDemoBrennaAddress) + u"> (companion)"; }

// A decimal number that is the whole text, or -1.
int32_t WholeNumber(std::u16string_view text) {
  // Nine digits reach 999999999 at most, which fits an int32_t, so the number is never cut. Ten
  // digits give -1 even where they would fit, and 007 gives 7.
  if (text.empty() || text.size() > 9) return -1;
  for (char16_t c : text)
    if (c < u'0' || c > u'9') return -1;
  return LeadingNumber(text);
}

// The help pages: their address, title and body, which links to the others
// with internal links (the HTML box sends those as "/g" on this connection).
struct HelpPage {
  const char16_t* address;
  const char16_t* title;
  const char16_t* body;
};
// HandlePage compares whole addresses, so a link in a body finds its page only if it equals one of
// the address fields exactly.
constexpr HelpPage kHelpPages[] = {
    {kDemoWebPage, u"Messenger help",
     u"Welcome to the messenger.<BR><A HREF=\"http://127.0.0.1/mail\" INT>Writing mail</A><BR>"
     u"<A HREF=\"http://127.0.0.1/cards\" INT>Greeting cards</A>"},
    {kDemoWebMailPage, u"Writing mail",
     u"Choose New message, click the recipient and pick a contact.<BR>"
     u"<A HREF=\"http://127.0.0.1/cards\" INT>Greeting cards</A><BR><A HREF=\"http://127.0.0.1/\" INT>Help</A>"},
    {kDemoWebCardsPage, u"Greeting cards",
     u"Every contact is a greeting card you gave or received.<BR>"
     u"<A HREF=\"http://127.0.0.1/mail\" INT>Writing mail</A><BR><A HREF=\"http://127.0.0.1/\" INT>Help</A>"},
};

// The text of one header line after its prefix, or nullopt when the line
// at `at` is not that header. `at` moves past the line's CR LF.
std::optional<std::u16string_view> HeaderLine(std::u16string_view text, size_t* at, std::u16string_view prefix) {
  // A failed match leaves the position where it was. The result is a view into the text, so the
  // text must outlive it.
  const size_t end = text.find(kLineEnd, *at);
  if (end == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view line = text.substr(*at, end - *at);
  if (!StartsWith(line, prefix)) return std::nullopt;
  *at = end + 2;
  return line.substr(prefix.size());
}

// 0xBF 3: to address, to name, subject (32 bytes each) and body (128).
Packet BuildHelpMailRequest() {
  // Every field has a fixed width, with short text filled up with zeros and long text cut, so the
  // data is 224 bytes in all. The first field, 1, comes back as the sender's number, which
  // HandleSent accepts when it equals the address the mail goes to.
  Packet data;
  auto field = [&data](const std::string& text, size_t n) {
    for (size_t i = 0; i < n; ++i) data.push_back(i < text.size() ? uint8_t(text[i]) : 0);
  };
  field("1", 32);
  field("Help Desk", 32);
  field("Help Email", 32);
  field("I am stuck in the rocks east of the house.", 128);
  return BuildGeneralInfo(kHelpMailSub, data);
}

}  // namespace

void MessengerCues::Push(MessengerCue cue) {
  std::lock_guard<std::mutex> lock(mutex_);
  cues_.push_back(cue);
}

// The test and the removal share one lock, so two callers cannot take the same cue. The cue is
// handled after the lock is released, and an empty queue leaves the output untouched.
bool MessengerCues::Pop(MessengerCue* cue) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cues_.empty()) return false;
  *cue = cues_.front();
  cues_.pop_front();
  return true;
}

void MessengerCues::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  cues_.clear();
}

MessengerCues& DemoMessengerCues() {
  // Built on the first call, which the language makes sound even when several threads arrive at
  // once.
  static MessengerCues cues;
  return cues;
}

std::vector<uint8_t> EncodeMessengerLine(std::u16string_view line) {
  std::vector<uint8_t> out;
  for (char16_t c : line) {
    // Low byte first, the order in which Read joins them again: the line /p becomes 2F 00 70 00
    // and then the two zero bytes.
    out.push_back(uint8_t(c & 0xFF));
    out.push_back(uint8_t(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

// The address comes first here, as ParseContactText expects; the list sent for /b puts the name
// first instead.
std::u16string ContactText(const StandInContact& contact) {
  return u"<" + contact.address + u"> \"" + contact.name + u"\" (" + contact.comment + u")";
}

bool ParseContactText(std::u16string_view text, StandInContact* out) {
  // The comment is the user's own text and may hold any character: it runs
  // to the text's last unit, which must close it.
  if (!StartsWith(text, u"<")) return false;
  const size_t addressEnd = text.find(u"> \"");
  if (addressEnd == std::u16string_view::npos) return false;
  const size_t nameEnd = text.find(u"\" (", addressEnd + 3);
  if (nameEnd == std::u16string_view::npos || text.back() != u')' || text.size() < nameEnd + 4) return false;
  // With addressEnd at 4 and nameEnd at 9 in a text of 14 units, the address is units 1 to 3, the
  // name 7 and 8, and the comment unit 12, without the closing bracket at 13. The output is
  // written only once the whole form has been checked.
  out->address = text.substr(1, addressEnd - 1);
  out->name = text.substr(addressEnd + 3, nameEnd - addressEnd - 3);
  out->comment = text.substr(nameEnd + 3, text.size() - nameEnd - 4);
  return true;
}

// The headers must come as To, From and Subject, since one position moves through them in turn. A
// failure may leave the output partly filled, so use it only after true.
bool ParseSentMail(std::u16string_view text, SentMail* out) {
  size_t at = 0;
  const auto to = HeaderLine(text, &at, u"To: ");
  if (!to || !ParseContactText(*to, &out->to)) return false;
  // "<" number "@" host ">" blank, the sender's name in double quotes.
  const auto from = HeaderLine(text, &at, u"From: <");
  if (!from) return false;
  const size_t sign = from->find(u'@');
  const std::u16string tail = u"@" + Wide(kDemoMailHost) + u"> \"";
  // The tail ends with the name's opening quote, and the one unit more makes sure that the closing
  // quote is a second one. An empty name therefore passes, but a lone quote does not.
  if (sign == std::u16string_view::npos || from->substr(sign, tail.size()) != tail ||
      from->size() < sign + tail.size() + 1 || from->back() != u'"')
    return false;
  out->fromNumber = WholeNumber(from->substr(0, sign));
  if (out->fromNumber < 0) return false;
  out->fromName = from->substr(sign + tail.size(), from->size() - sign - tail.size() - 1);
  const auto subject = HeaderLine(text, &at, u"Subject: ");
  // The position is never past the end here, because HeaderLine moved it just behind a CR LF it
  // had found, so substr cannot throw even when nothing follows.
  if (!subject || text.substr(at, 2) != kLineEnd) return false;
  out->subject = *subject;
  out->body = text.substr(at + 2);
  return true;
}

MessengerStandIn::MessengerStandIn() {
  const std::u16string player = u"\"Aldric\" " + ToPlayer() + u" (player)";
  // The market letter and the address notice start unread, which is why a first client is told of
  // mail. The last message is marked dead, so reading it gives DEAD and removes it.
  mailbox_ = {
      {1, ToPlayer(), FromBrenna(), u"Mon, Dec 30 23:15:00 1999 GMT", u"Welcome to Brightwater",
       u"The inn keeps a room for you.", 1},
      {2, ToPlayer(), FromBrenna(), u"Sun, Jan 05 08:30:00 2003 GMT", u"The market", u"Bring the candles you promised.",
       0},
      {3, u"\"Help Desk\" " + Address(1) + u" (\u0003)", player, u"Sun, Jan 05 09:00:00 2003 GMT", u"Thank you",
       u"The help desk answered quickly.", 1},
      {kDemoAddressNotice, ToPlayer(), u"\"0\"<0@0>(0)", u"Sun, Jan 05 09:05:00 2003 GMT", u"NEW_ADDRESS Corwin", u"",
       0},
      {kDemoDeadMail, ToPlayer(), u"\"Corwin\" " + Address(200) + u" (a friend)", u"Fri, Nov 20 18:00:00 1998 GMT",
       u"An old letter", u"", 1, true},
  };
  // Later letters count up from here. Find returns the first match, so a number already in the box
  // would hide the newer letter.
  nextNumber_ = kDemoDeadMail + 1;
  contacts_ = {{kDemoBrennaAddress, u"Brenna", u"companion"},
               {u"1@kestra.mail", u"Help Desk", u"\u0003"},
               {u"200@kestra.mail", u"Corwin", u"a friend"}};
}

MessengerStandIn::~MessengerStandIn() {
  plat::CloseSocket(connection_);
  plat::CloseSocket(listener_);
}

bool MessengerStandIn::Listen(uint16_t port, std::string* error) {
  DemoMessengerCues().Clear();
  listener_ = ListenForOnePeer(port, "the messenger stand-in", &port_, error);
  return listener_ != plat::kNoSocket;
}

void MessengerStandIn::Serve(uint32_t waitMs) {
  const plat::SocketHandle fresh = WaitForPeer(listener_, connection_, waitMs);
  if (fresh != plat::kNoSocket) {
    // A client that comes again starts afresh.
    Disconnect(false);
    // Set only after Disconnect, which drops the old peer and its unfinished input; otherwise half
    // a line from the old client would be joined to the first line of the new one.
    connection_ = fresh;
    ++connections_;
    chatAccepts_ = 0;
    chatOpen_ = false;
    SendLine(std::u16string(u"/K ") + kDemoNoticeWord + u"\r\nback");
    // The /p line carries no content; the list itself goes out only when the client asks with /s.
    const bool unread = std::any_of(mailbox_.begin(), mailbox_.end(), [](const StandInMail& m) { return !m.read; });
    if (unread) SendLine(u"/p");
  }
  Read();
  PlayCues();
  PlayAnswers();
}

void MessengerStandIn::PlayAnswers() {
  const uint32_t now = plat::Ticks();
  // The signed difference keeps working when the tick count wraps: an answer due at 0xFFFFFFFB is
  // 10 ticks late at 5. Every answer waits the same delay, so the front one is due first and the
  // loop can stop at the first that is not.
  while (!answers_.empty() && int32_t(now - answers_.front().first) >= 0) {
    mailbox_.push_back({nextNumber_++, ToPlayer(), FromBrenna(), u"Mon, Jan 06 12:00:00 2003 GMT",
                        u"Re: " + answers_.front().second, u"Thank you for your letter. I will be at the inn.", 0});
    // Removed only after the letter has copied the subject from it.
    answers_.pop_front();
    SendLine(u"/p");
  }
}

void MessengerStandIn::PlayCues() {
  MessengerCue cue;
  while (DemoMessengerCues().Pop(&cue)) {
    if (cue == MessengerCue::OfferChat) {
      // A new offer starts the count again, so the chat needs two accepts once more.
      chatAccepts_ = 0;
      SendLine(u"/i: " + ChatSession());
    } else {
      // The letter stays unread in the mailbox even with no client connected, so one that comes
      // later is told of it.
      mailbox_.push_back({nextNumber_++, ToPlayer(), FromBrenna(), u"Sun, Jan 05 10:00:00 2003 GMT", u"A new letter",
                          u"Meet me at the well.", 0});
      SendLine(u"/p");
    }
  }
}

void MessengerStandIn::Read() {
  if (!ReceiveFromPeer(connection_, &received_)) {
    Disconnect(false);
    return;
  }
  size_t start = 0;
  // Steps by whole units, since two zero bytes may also meet across a unit border: 61 00 00 01 is
  // two characters, not a terminator.
  for (size_t at = 0; at + 2 <= received_.size(); at += 2) {
    if (received_[at] != 0 || received_[at + 1] != 0) continue;
    std::u16string line;
    for (size_t i = start; i < at; i += 2) line.push_back(char16_t(received_[i] | received_[i + 1] << 8));
    start = at + 2;
    Handle(line);
  }
  // The bytes after the last terminator wait for the next call. Cutting once after the loop keeps
  // the offsets valid while lines are handled.
  received_.erase(received_.begin(), received_.begin() + long(start));
  // Finished lines are already gone, so the limit of 614400 bytes counts only the unfinished rest.
  if (received_.size() > kLineLimitBytes) {
    faults_.push_back("a line of more than " + std::to_string(kLineLimitBytes) + " bytes without its terminator");
    received_.clear();
  }
}

void MessengerStandIn::Handle(const std::u16string& wire) {
  if (wire.size() < 2 || wire.substr(wire.size() - 2) != kLineEnd) {
    faults_.push_back("a line without CR LF before its terminator");
    lines_.push_back(wire);
    return;
  }
  const std::u16string line = wire.substr(0, wire.size() - 2);
  // Stored without the CR LF, the form in which Count looks for it; a line that lacks the ending
  // is stored as it came.
  lines_.push_back(line);
  // A known prefix without a branch below, such as /y or /q, is recorded and gets no answer.
  const bool known = std::any_of(std::begin(kClientPrefixes), std::end(kClientPrefixes),
                                 [&wire](const char16_t* p) { return StartsWith(wire, p); });
  if (!known) {
    faults_.push_back("a line with an unknown command");
    return;
  }
  if (StartsWith(line, u"/s ") || StartsWith(line, u"/o ") || StartsWith(line, u"/j ") || StartsWith(line, u"/r ")) {
    HandleMailbox(line);
  } else if (StartsWith(line, u"/b ") || StartsWith(line, u"/v ") || StartsWith(line, u"/d ") ||
             StartsWith(line, u"/a ")) {
    HandleContacts(line);
  } else if (StartsWith(line, u"/x\r\n")) {
    // Skips /x and its CR LF, so the mail starts at its To header.
    HandleSent(line.substr(4));
  } else if (StartsWith(line, u"/g ")) {
    HandlePage(line.substr(3));
  } else if (line == u"/i " + ChatSession()) {
    // The window sends it as it opens and its opener once more: the second
    // one opens the chat.
    if (++chatAccepts_ == 2) {
      // Only an accept count of exactly 2 leads here, so a third accept does not send the greeting
      // again.
      chatOpen_ = true;
      SendLine(u"/m: " + ChatSession() + u" " + kDemoGreeting);
    }
  } else if (StartsWith(line, u"/m " + ChatSession() + u" ")) {
    // The 4 covers the three units of the command and the blank behind the session.
    const std::u16string said = line.substr(4 + ChatSession().size());
    if (said == u"bye")
      EndChat();
    else
      SendLine(u"/m: " + ChatSession() + u" You said: " + said);
  } else if (line == u"/e " + ChatSession()) {
    // The client closed the chat itself, so it gets no /e: line back, unlike in EndChat.
    chatOpen_ = false;
  }
}

// The pointer leads into the mailbox and holds only until messages are added or erased. A null use
// means that a missing message is no fault.
StandInMail* MessengerStandIn::Find(int32_t number, const char* use) {
  auto it =
      std::find_if(mailbox_.begin(), mailbox_.end(), [number](const StandInMail& m) { return m.number == number; });
  if (it != mailbox_.end()) return &*it;
  if (use)
    faults_.push_back(std::string(use) + " for message " + std::to_string(number) +
                      ", which the mailbox does not hold");
  return nullptr;
}

void MessengerStandIn::HandleMailbox(const std::u16string& line) {
  const std::u16string_view argument = std::u16string_view(line).substr(3);
  if (StartsWith(line, u"/s ")) {
    SendLine(u"/s: " + ListText());
  } else if (StartsWith(line, u"/o ")) {
    if (Find(WholeNumber(argument), "\"/o\""))
      std::erase_if(mailbox_, [n = WholeNumber(argument)](const StandInMail& m) { return m.number == n; });
  } else if (StartsWith(line, u"/j ")) {
    const size_t blank = argument.find(u' ');
    // Everything from the first blank on must be a blank and 1, so 12 1 marks message 12 as read
    // while 12 1 1 is a fault.
    if (blank == std::u16string_view::npos || argument.substr(blank) != u" 1") {
      faults_.push_back("a \"/j\" line that does not end in \" 1\"");
      return;
    }
    if (StandInMail* mail = Find(WholeNumber(argument.substr(0, blank)), "\"/j\"")) mail->read = 1;
  } else {
    const int32_t number = WholeNumber(argument);
    if (number < 0) {
      faults_.push_back("an \"/r\" line without a message number");
      return;
    }
    StandInMail* mail = Find(number, nullptr);
    // An unknown number is a message gone since the client's list: the
    // server says so as it does for a dead one, which goes from the box.
    if (!mail || mail->dead) {
      SendLine(u"/r: " + Number(number) + u"\r\nDEAD\r\n");
      // Removes nothing when the number was unknown. After this the mail pointer must not be used.
      std::erase_if(mailbox_, [number](const StandInMail& m) { return m.number == number; });
    } else {
      // A line with a single dot ends the body, just as it ends the contact list.
      SendLine(u"/r: " + Number(number) + u"\r\nSubject: " + mail->subject + u"\r\n\r\n" + mail->body + u"\r\n.\r\n");
    }
  }
}

// Gives end() for a text that does not parse, an unknown contact and a marked one, each with a
// fault under the name in use. With anyComment only address and name have to match, which /a needs
// because its text already carries the new comment.
std::vector<StandInContact>::iterator MessengerStandIn::FindContact(std::u16string_view text, const char* use,
                                                                    bool anyComment, StandInContact* named) {
  StandInContact contact;
  if (!ParseContactText(text, &contact)) {
    faults_.push_back(std::string(use) + " with a text that is no contact text");
    return contacts_.end();
  }
  auto it = std::find_if(contacts_.begin(), contacts_.end(), [&](const StandInContact& c) {
    return c.address == contact.address && c.name == contact.name && (anyComment || c.comment == contact.comment);
  });
  if (it == contacts_.end()) {
    faults_.push_back(std::string(use) + " with a contact text that names no contact the stand-in sent");
  } else if (!it->comment.empty() && it->comment[0] >= 1 && it->comment[0] <= 5) {
    // A comment that starts with a unit from 1 to 5 marks a contact, as the help desk's 3 does.
    // Returning end() makes the callers leave it as it is.
    faults_.push_back(std::string(use) + " for the marked contact, which the client does not offer to change");
    return contacts_.end();
  }
  if (named) *named = contact;
  return it;
}

void MessengerStandIn::HandleContacts(const std::u16string& line) {
  const std::u16string_view argument = std::u16string_view(line).substr(3);
  if (StartsWith(line, u"/b ")) {
    std::u16string text = u"/b: ";
    for (const StandInContact& c : contacts_)
      text += u"\"" + c.name + u"\" <" + c.address + u"> (" + c.comment + u")\r\n";
    SendLine(text + u".\r\n");
  } else if (StartsWith(line, u"/v ") || StartsWith(line, u"/d ")) {
    // Both commands remove the contact and need all three parts to match; they differ only in the
    // name a fault gives.
    auto it = FindContact(argument, StartsWith(line, u"/v ") ? "\"/v\"" : "\"/d\"", false, nullptr);
    if (it != contacts_.end()) contacts_.erase(it);
  } else {
    // The own address, then the contact with its new description.
    const std::u16string own = Address(kDemoMessengerAccount) + u" ";
    if (!StartsWith(argument, own)) {
      faults_.push_back("an \"/a\" line that does not start with the own address");
      return;
    }
    // Further blanks are skipped because a contact text has to start with its opening bracket.
    std::u16string_view rest = argument.substr(own.size());
    while (StartsWith(rest, u" ")) rest.remove_prefix(1);
    StandInContact named;
    auto it = FindContact(rest, "\"/a\"", true, &named);
    if (it != contacts_.end()) it->comment = named.comment;
  }
}

void MessengerStandIn::HandleSent(const std::u16string& text) {
  // Kept raw before parsing, so a mail that fails is still on record here, while sent_ gets only
  // those that parse.
  mails_.push_back(text);
  SentMail mail;
  if (!ParseSentMail(text, &mail)) {
    faults_.push_back("a mail (\"/x\") that does not parse");
    return;
  }
  // The game server's help mail names its own number as the sender's (the
  // to address of its request), every other mail the account's.
  if (mail.fromNumber != kDemoMessengerAccount && Number(mail.fromNumber) != mail.to.address)
    faults_.push_back("a mail from " + std::to_string(mail.fromNumber) + " rather than the account");
  // A wrong sender number is only noted, so such a mail is still answered and kept. The subject
  // must be copied here, before the next line moves the mail away.
  if (mail.to.address == kDemoBrennaAddress) answers_.push_back({plat::Ticks() + kDemoAnswerDelayMs, mail.subject});
  sent_.push_back(std::move(mail));
}

void MessengerStandIn::HandlePage(const std::u16string& address) {
  pagesAsked_.push_back(address);
  for (const HelpPage& page : kHelpPages)
    if (address == page.address) {
      SendLine(u"/h: <TITLE>" + std::u16string(page.title) + u"</TITLE><BODY>" + page.body + u"</BODY>");
      return;
    }
  // No page has this address, so the client gets it back with /f: in place of a page.
  SendLine(u"/f: " + address);
}

void MessengerStandIn::EndChat() {
  chatOpen_ = false;
  SendLine(u"/e: " + ChatSession());
}

std::u16string MessengerStandIn::ListText() const {
  std::u16string text;
  for (const StandInMail& m : mailbox_) {
    // Each message takes six lines with its number first and no blank line between messages, and
    // an empty mailbox gives an empty text.
    text += Number(m.number) + u"\r\n";
    text += u"To: " + m.to + u"\r\n";
    text += u"From: " + m.from + u"\r\n";
    text += u"Date: " + m.date + u"\r\n";
    text += u"Subject: " + m.subject + u"\r\n";
    text += u"Read: " + Number(m.read) + u"\r\n";
  }
  return text;
}

bool MessengerStandIn::SendLine(const std::u16string& line) {
  // The encoding adds the terminator but no CR LF, so replies that need line ends bring their own.
  const std::vector<uint8_t> bytes = EncodeMessengerLine(line);
  return SendAll(bytes.data(), bytes.size());
}

bool MessengerStandIn::SendAll(const uint8_t* data, size_t size) {
  return SendToPeer(connection_, data, size);
}

void MessengerStandIn::Disconnect(bool reset) {
  // Without a peer there is nothing to drop, so Serve can call this before its first client too.
  if (connection_ == plat::kNoSocket) return;
  DropPeer(&connection_, reset);
  received_.clear();
}

void MessengerStandIn::GoAway() {
  Disconnect(false);
  plat::CloseSocket(listener_);
  // Forgets the handle, so the destructor does not close the same socket a second time.
  listener_ = plat::kNoSocket;
}

size_t MessengerStandIn::Count(std::u16string_view line) const {
  return size_t(std::count(lines_.begin(), lines_.end(), line));
}

bool PointConfigAtMessenger(const std::string& path, uint16_t port, std::string* error) {
  const std::string lines = "MessengerServer=127.0.0.1\nMessengerPort=" + std::to_string(port) +
                            "\nMessengerAccount=" + std::to_string(kDemoMessengerAccount) +
                            "\nMessengerMailHost=" + kDemoMailHost +
                            "\nMessengerWebPage=" + Narrow(kDemoWebPage) + "\n";
  // The names listed here must be the ones written in the text above, so a new setting has to go
  // into both.
  if (ReplaceConfigLines(path,
                         {"MessengerServer", "MessengerPort", "MessengerAccount", "MessengerMailHost", "MessengerWebPage"},
                         lines))
    return true;
  if (error) *error = "cannot write the configuration file '" + path + "'";
  return false;
}

void AddMessengerDemo(Script& script) {
  AppendResponder(script, 0xAD, [](const Packet& request) {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid) return std::vector<Packet>{};
    // The responder has no hold on the connection, so it only queues the cue, and the client hears
    // of it when Serve next runs. The report word is answered at once with a game packet. Each
    // word must be the whole spoken text.
    if (said.text == u"gm") DemoMessengerCues().Push(MessengerCue::OfferChat);
    if (said.text == u"mail") DemoMessengerCues().Push(MessengerCue::NewMail);
    if (said.text == u"report") return std::vector<Packet>{BuildHelpMailRequest()};
    return std::vector<Packet>{};
  });
}

}  // namespace shard
