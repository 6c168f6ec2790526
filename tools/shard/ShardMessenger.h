// A stand-in for the game-master chat and mail server, for the demo and the
// tests: it listens on 127.0.0.1, takes the client's connection (one at a
// time: a new one replaces the old) and reads and writes UTF-16 LE lines,
// each ended by one U+0000 unit.
//
// Nothing runs by itself: the owner calls Serve, which waits at most the
// time given, so a test drives it frame by frame and the shard's program
// from its main loop.
//
// What it plays: on connect a notice ("/K", two words on two lines) and
// "/p" while mail waits; the mailbox for "/s " (two messages from Brenna, an
// unread one among them, one to a contact, and a NEW_ADDRESS notice that
// must come back as "/o n" followed by "/b "); the contacts for "/b "
// (Brenna, a marked help desk, one more, ended by "."); a body for "/r n".
// The game shard and the stand-in share a locked queue of cues: "gm" said
// in the world makes it offer a chat ("/i: 42 Ann"); once the client has
// accepted it twice ("/i 42 Ann", from the window and from its opener) the
// game master greets, and answers each "/m 42 Ann text"; "bye" ends the
// chat ("/e: 42 Ann", and the client answers "/e 42 Ann"). "mail" adds a
// message and sends "/p". "report" makes the game shard send its help-mail
// request (0xBF 3), and the stand-in receives the "/x" mail.
//
// A line the protocol does not allow (no CR LF before its terminator, an
// unknown prefix) is a fault, as a malformed packet is for the shard.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tools/shard/ShardScript.h"

namespace shard {

constexpr int32_t kDemoChatSession = 42;
constexpr const char16_t* kDemoGameMaster = u"Ann";
constexpr int32_t kDemoMessengerAccount = 7;
constexpr const char* kDemoMailHost = "kestra.mail";
// The first word of the notice on connect, which the journal shows.
constexpr const char16_t* kDemoNoticeWord = u"Welcome";
constexpr const char16_t* kDemoGreeting = u"Greetings, traveller. How may I help?";
// The number of the NEW_ADDRESS notice in the mailbox.
constexpr int32_t kDemoAddressNotice = 4;

// What the game shard's thread tells the stand-in.
enum class MessengerCue : uint8_t { OfferChat, NewMail };
// The cues waiting, shared by the game shard's responders and the stand-in.
class MessengerCues {
 public:
  void Push(MessengerCue cue);
  bool Pop(MessengerCue* cue);
  void Clear();

 private:
  std::mutex mutex_;
  std::deque<MessengerCue> cues_;
};
MessengerCues& DemoMessengerCues();

// One stored mail of the stand-in's mailbox.
struct StandInMail {
  int32_t number = 0;
  std::u16string to, from, date, subject, body;
  int read = 0;
};

class MessengerStandIn {
 public:
  MessengerStandIn();
  ~MessengerStandIn();
  MessengerStandIn(const MessengerStandIn&) = delete;
  MessengerStandIn& operator=(const MessengerStandIn&) = delete;

  // Listens on 127.0.0.1 (port 0: a free one). The cue queue is emptied.
  bool Listen(uint16_t port, std::string* error);
  uint16_t port() const { return port_; }
  bool connected() const { return connection_ != plat::kNoSocket; }
  // Connections accepted so far.
  size_t connections() const { return connections_; }

  // One pass: waits at most waitMs (real time) for something to do, takes a
  // new connection, reads the lines that came and answers them, and plays
  // the cues of the game shard.
  void Serve(uint32_t waitMs);
  // Drops the connection (closed, or reset).
  void Disconnect(bool reset);
  // The game master ends the chat ("/e: 42 Ann").
  void EndChat();
  // One line of its own, terminator added.
  bool SendLine(const std::u16string& line);

  // Every line received, without its CR LF and terminator, in order.
  const std::vector<std::u16string>& lines() const { return lines_; }
  size_t Count(std::u16string_view line) const;
  // The mails the client sent ("/x"): their text after the command's CR LF.
  const std::vector<std::u16string>& mails() const { return mails_; }
  const std::vector<StandInMail>& mailbox() const { return mailbox_; }
  // Lines the protocol does not allow.
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  void Read();
  void Handle(const std::u16string& line);
  void PlayCues();
  std::u16string ListText() const;
  bool SendAll(const uint8_t* data, size_t size);

  plat::SocketHandle listener_ = plat::kNoSocket;
  plat::SocketHandle connection_ = plat::kNoSocket;
  uint16_t port_ = 0;
  size_t connections_ = 0;
  std::vector<uint8_t> received_;
  std::vector<std::u16string> lines_;
  std::vector<std::u16string> mails_;
  std::vector<std::string> faults_;
  std::vector<StandInMail> mailbox_;
  int32_t nextNumber_ = 0;
  size_t chatAccepts_ = 0;
  bool chatOpen_ = false;
};

// The client's lines, as the stand-in reads them: each with its CR LF and
// terminator, for the tests' own encoders.
std::vector<uint8_t> EncodeMessengerLine(std::u16string_view line);

// Points the configuration file at the stand-in: the messenger directives
// (server 127.0.0.1, the port, the account, the mail host, the web page),
// the file's other lines kept.
bool PointConfigAtMessenger(const std::string& path, uint16_t port, std::string* error);

// "gm", "mail" and "report" said in the world.
void AddMessengerDemo(Script& script);

}  // namespace shard
