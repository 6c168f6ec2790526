#include "tools/shard/ShardMessenger.h"

#include <algorithm>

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

std::u16string Number(int32_t n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

// The decimal number the text starts with (0 without one).
int32_t LeadingNumber(std::u16string_view text) {
  int64_t n = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9' || n > INT32_MAX / 10) break;
    n = n * 10 + (c - u'0');
  }
  return int32_t(std::min<int64_t>(n, INT32_MAX));
}

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string Address(int32_t account) { return u"<" + Number(account) + u"@" + Wide(kDemoMailHost) + u">"; }

std::u16string ChatSession() { return Number(kDemoChatSession) + u" " + kDemoGameMaster; }

// 0xBF 3: to address, to name, subject (32 bytes each) and body (128).
Packet BuildHelpMailRequest() {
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
  static MessengerCues cues;
  return cues;
}

std::vector<uint8_t> EncodeMessengerLine(std::u16string_view line) {
  std::vector<uint8_t> out;
  for (char16_t c : line) {
    out.push_back(uint8_t(c & 0xFF));
    out.push_back(uint8_t(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

MessengerStandIn::MessengerStandIn() {
  const std::u16string brenna = u"\"Brenna\" " + Address(100) + u" (companion)";
  const std::u16string player = u"\"Aldric\" " + Address(kDemoMessengerAccount) + u" (player)";
  mailbox_ = {
      {1, player, brenna, u"Mon, Dec 30 23:15:00 1999 GMT", u"Welcome to Brightwater", u"The inn keeps a room for you.",
       1},
      {2, player, brenna, u"Sun, Jan 05 08:30:00 2003 GMT", u"The market", u"Bring the candles you promised.", 0},
      {3, u"\"Help Desk\" " + Address(1) + u" (\u0003)", player, u"Sun, Jan 05 09:00:00 2003 GMT", u"Thank you",
       u"The help desk answered quickly.", 1},
      {kDemoAddressNotice, player, u"\"0\"<0@0>(0)", u"Sun, Jan 05 09:05:00 2003 GMT", u"NEW_ADDRESS Corwin",
       u"", 0},
  };
  nextNumber_ = 5;
}

MessengerStandIn::~MessengerStandIn() {
  plat::CloseSocket(connection_);
  plat::CloseSocket(listener_);
}

bool MessengerStandIn::Listen(uint16_t port, std::string* error) {
  DemoMessengerCues().Clear();
  listener_ = plat::OpenTcpSocket();
  if (listener_ == plat::kNoSocket || !plat::BindSocket(listener_, 0x7F000001, port) ||
      !plat::ListenOnSocket(listener_, 2)) {
    if (error) *error = "the messenger stand-in cannot listen on port " + std::to_string(port);
    return false;
  }
  port_ = plat::SocketLocalPort(listener_);
  return true;
}

void MessengerStandIn::Serve(uint32_t waitMs) {
  std::vector<plat::SocketWatch> watch;
  if (listener_ != plat::kNoSocket) watch.push_back({listener_});
  if (connection_ != plat::kNoSocket) watch.push_back({connection_});
  plat::WaitForSockets(watch, waitMs);
  plat::SocketReady ready;
  if (listener_ != plat::kNoSocket && plat::SelectSocket(listener_, false, &ready, 0) > 0 && ready.read) {
    plat::SocketHandle fresh = plat::AcceptOnSocket(listener_, nullptr, nullptr);
    if (fresh != plat::kNoSocket) {
      // A client that comes again starts afresh.
      Disconnect(false);
      connection_ = fresh;
      ++connections_;
      chatAccepts_ = 0;
      chatOpen_ = false;
      SendLine(std::u16string(u"/K ") + kDemoNoticeWord + u"\r\nback");
      const bool unread = std::any_of(mailbox_.begin(), mailbox_.end(), [](const StandInMail& m) { return !m.read; });
      if (unread) SendLine(u"/p");
    }
  }
  Read();
  PlayCues();
}

void MessengerStandIn::PlayCues() {
  MessengerCue cue;
  while (DemoMessengerCues().Pop(&cue)) {
    if (cue == MessengerCue::OfferChat) {
      chatAccepts_ = 0;
      SendLine(u"/i: " + ChatSession());
    } else {
      mailbox_.push_back({nextNumber_++, u"\"Aldric\" " + Address(kDemoMessengerAccount) + u" (player)",
                          u"\"Brenna\" " + Address(100) + u" (companion)", u"Sun, Jan 05 10:00:00 2003 GMT",
                          u"A new letter", u"Meet me at the well.", 0});
      SendLine(u"/p");
    }
  }
}

void MessengerStandIn::Read() {
  while (connection_ != plat::kNoSocket) {
    plat::SocketReady ready;
    if (plat::SelectSocket(connection_, false, &ready, 0) <= 0 || !ready.read) break;
    uint8_t buffer[65536];
    const int got = plat::ReceiveOnSocket(connection_, buffer, sizeof buffer);
    if (got <= 0) {
      Disconnect(false);
      return;
    }
    received_.insert(received_.end(), buffer, buffer + got);
  }
  size_t start = 0;
  for (size_t at = 0; at + 2 <= received_.size(); at += 2) {
    if (received_[at] != 0 || received_[at + 1] != 0) continue;
    std::u16string line;
    for (size_t i = start; i < at; i += 2) line.push_back(char16_t(received_[i] | received_[i + 1] << 8));
    start = at + 2;
    Handle(line);
  }
  received_.erase(received_.begin(), received_.begin() + long(start));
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
  lines_.push_back(line);
  const bool known = std::any_of(std::begin(kClientPrefixes), std::end(kClientPrefixes),
                                 [&wire](const char16_t* p) { return StartsWith(wire, p); });
  if (!known) {
    faults_.push_back("a line with an unknown command");
    return;
  }
  if (StartsWith(line, u"/s ")) {
    SendLine(u"/s: " + ListText());
  } else if (StartsWith(line, u"/b ")) {
    SendLine(u"/b: \"Brenna\" " + Address(100) + u" (companion)\r\n\"Help Desk\" " + Address(1) +
             u" (\u0003)\r\n\"Corwin\" " + Address(200) + u" (a friend)\r\n.\r\n");
  } else if (StartsWith(line, u"/o ")) {
    const int32_t number = LeadingNumber(line.substr(3));
    std::erase_if(mailbox_, [number](const StandInMail& m) { return m.number == number; });
  } else if (StartsWith(line, u"/j ")) {
    const int32_t number = LeadingNumber(line.substr(3));
    for (StandInMail& m : mailbox_)
      if (m.number == number) m.read = 1;
  } else if (StartsWith(line, u"/r ")) {
    const int32_t number = LeadingNumber(line.substr(3));
    auto it = std::find_if(mailbox_.begin(), mailbox_.end(), [number](const StandInMail& m) { return m.number == number; });
    if (it == mailbox_.end())
      SendLine(u"/r: " + Number(number) + u"\r\nDEAD\r\n");
    else
      SendLine(u"/r: " + Number(number) + u"\r\nSubject: " + it->subject + u"\r\n\r\n" + it->body + u"\r\n.\r\n");
  } else if (StartsWith(line, u"/x\r\n")) {
    mails_.push_back(line.substr(4));
  } else if (line == u"/i " + ChatSession()) {
    // The window sends it as it opens and its opener once more: the second
    // one opens the chat.
    if (++chatAccepts_ == 2) {
      chatOpen_ = true;
      SendLine(u"/m: " + ChatSession() + u" " + kDemoGreeting);
    }
  } else if (StartsWith(line, u"/m " + ChatSession() + u" ")) {
    const std::u16string said = line.substr(4 + ChatSession().size());
    if (said == u"bye")
      EndChat();
    else
      SendLine(u"/m: " + ChatSession() + u" You said: " + said);
  } else if (line == u"/e " + ChatSession()) {
    chatOpen_ = false;
  }
}

void MessengerStandIn::EndChat() {
  chatOpen_ = false;
  SendLine(u"/e: " + ChatSession());
}

std::u16string MessengerStandIn::ListText() const {
  std::u16string text;
  for (const StandInMail& m : mailbox_) {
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
  const std::vector<uint8_t> bytes = EncodeMessengerLine(line);
  return SendAll(bytes.data(), bytes.size());
}

bool MessengerStandIn::SendAll(const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size && connection_ != plat::kNoSocket) {
    const int n = plat::SendOnSocket(connection_, data + done, size - done);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return done == size;
}

void MessengerStandIn::Disconnect(bool reset) {
  if (connection_ == plat::kNoSocket) return;
  if (reset)
    plat::ResetAndCloseSocket(connection_);
  else
    plat::CloseSocket(connection_);
  connection_ = plat::kNoSocket;
  received_.clear();
}

size_t MessengerStandIn::Count(std::u16string_view line) const {
  return size_t(std::count(lines_.begin(), lines_.end(), line));
}

bool PointConfigAtMessenger(const std::string& path, uint16_t port, std::string* error) {
  const std::string lines = "MessengerServer=127.0.0.1\nMessengerPort=" + std::to_string(port) +
                            "\nMessengerAccount=" + std::to_string(kDemoMessengerAccount) +
                            "\nMessengerMailHost=" + kDemoMailHost + "\nMessengerWebPage=http://127.0.0.1/\n";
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
    if (said.text == u"gm") DemoMessengerCues().Push(MessengerCue::OfferChat);
    if (said.text == u"mail") DemoMessengerCues().Push(MessengerCue::NewMail);
    if (said.text == u"report") return std::vector<Packet>{BuildHelpMailRequest()};
    return std::vector<Packet>{};
  });
}

}  // namespace shard
