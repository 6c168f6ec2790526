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
// "/p" while mail waits. It keeps a mailbox: "/s " answers the list (mail
// from Corwin and from Brenna with an empty To name, so that the list groups
// them by sender, one of Brenna's unread; one mail the player sent to the
// help desk; a NEW_ADDRESS notice that must come back as "/o n" followed by
// "/b "); "/r n" the headers and body (Corwin's letter is gone on the server
// and answers "DEAD"); "/o n" deletes; "/j n 1" marks read; "/x" is parsed
// line by line and kept as sent, and a mail to Brenna brings her answer a
// few seconds later ("/p", and the next list holds it). "/b " answers the
// contacts (Brenna, a marked help desk, Corwin, ended by "."); "/v" and "/d"
// remove one and "/a" changes its description. "/g" serves a few help pages
// linked by internal links; an address it does not know answers "/f". "/y "
// and "ECHO: leaving" are only recorded.
// The game shard and the stand-in share a locked queue of cues: "gm" said
// in the world makes it offer a chat ("/i: 42 Ann"); once the client has
// accepted it twice ("/i 42 Ann", from the window and from its opener) the
// game master greets, and answers each "/m 42 Ann text"; "bye" ends the
// chat ("/e: 42 Ann", and the client answers "/e 42 Ann"). "mail" adds a
// message and sends "/p". "report" makes the game shard send its help-mail
// request (0xBF 3), and the stand-in receives the "/x" mail.
//
// A line the protocol does not allow is a fault, as a malformed packet is
// for the shard: no CR LF before its terminator, an unknown prefix, a mail
// that does not parse, a contact text that names no contact it sent (or
// names the marked one, which the client never offers to change), a
// message number it does not hold in "/o" or "/j".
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
// Corwin's letter, which the list names but the server no longer holds.
constexpr int32_t kDemoDeadMail = 5;
// Brenna's address; a mail to it is answered after this long.
constexpr const char16_t* kDemoBrennaAddress = u"100@kestra.mail";
constexpr uint32_t kDemoAnswerDelayMs = 3000;
// The pages "/g" serves: the default one (MessengerWebPage) and two more.
constexpr const char16_t* kDemoWebPage = u"http://127.0.0.1/";
constexpr const char16_t* kDemoWebMailPage = u"http://127.0.0.1/mail";
constexpr const char16_t* kDemoWebCardsPage = u"http://127.0.0.1/cards";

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
  // Gone on the server: its body request answers "DEAD".
  bool dead = false;
};

// One contact of the stand-in's address book, as the contact text names it:
// "<" address ">" blank, name in double quotes, blank, "(" comment ")".
struct StandInContact {
  std::u16string address, name, comment;
  bool operator==(const StandInContact&) const = default;
};
std::u16string ContactText(const StandInContact& contact);
// Reads a contact text (the whole of `text`); false when it has not that form.
bool ParseContactText(std::u16string_view text, StandInContact* out);

// A mail the client sent, as "/x" carried it.
struct SentMail {
  StandInContact to;
  int32_t fromNumber = 0;
  std::u16string fromName, subject, body;
};
// Reads the text of "/x" line by line (To, From, Subject, the empty line,
// the body); false when one of them is missing or malformed.
bool ParseSentMail(std::u16string_view text, SentMail* out);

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
  // The server goes away: the connection closed and the port no longer
  // listened on, so that a connect is refused. Listen on port() brings it
  // back.
  void GoAway();
  // The game master ends the chat ("/e: 42 Ann").
  void EndChat();
  // One line of its own, terminator added.
  bool SendLine(const std::u16string& line);

  // Every line received, without its CR LF and terminator, in order.
  const std::vector<std::u16string>& lines() const { return lines_; }
  size_t Count(std::u16string_view line) const;
  // The mails the client sent ("/x"): their text after the command's CR LF,
  // and those that parsed.
  const std::vector<std::u16string>& mails() const { return mails_; }
  const std::vector<SentMail>& sent() const { return sent_; }
  const std::vector<StandInMail>& mailbox() const { return mailbox_; }
  const std::vector<StandInContact>& contacts() const { return contacts_; }
  // The pages asked for with "/g", in order.
  const std::vector<std::u16string>& pagesAsked() const { return pagesAsked_; }
  // Lines the protocol does not allow.
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  void Read();
  void Handle(const std::u16string& line);
  void PlayCues();
  void PlayAnswers();
  void HandleMailbox(const std::u16string& line);
  void HandleContacts(const std::u16string& line);
  void HandleSent(const std::u16string& text);
  void HandlePage(const std::u16string& address);
  // The mailbox entry of that number, or null (a fault when `use` names it).
  StandInMail* Find(int32_t number, const char* use);
  // The contact the text names, or contacts_.end() (a fault).
  std::vector<StandInContact>::iterator FindContact(std::u16string_view text, const char* use, bool anyComment,
                                                    StandInContact* named);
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
  std::vector<StandInContact> contacts_;
  std::vector<SentMail> sent_;
  std::vector<std::u16string> pagesAsked_;
  // Brenna's answers still to come: when (Ticks) and to what subject.
  std::deque<std::pair<uint32_t, std::u16string>> answers_;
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
