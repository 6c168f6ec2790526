// A stand-in for the local translation engine, for the demo and the tests:
// it listens on 127.0.0.1, takes the client's connection, reads request
// records and answers each with a reply record of the same text id. Its
// "translation" is a small phrase book (the demo's foreign visitor's lines),
// anything else comes back marked with the target language.
//
// Nothing runs by itself: the owner calls Serve, which waits at most the
// time given, so a test drives it frame by frame and the shard's program
// from its main loop. For the tests it can hold its answers, delay them,
// split or join them on the wire, send bytes of its own and drop the
// connection.
//
// The demo's visitor (mobile 0x00003500) comes when the player says
// "translate" and greets the player in another language.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoVisitor = 0x00003500;
constexpr const char* kDemoVisitorLanguage = "deu";
constexpr const char16_t* kDemoVisitorGreeting = u"Guten Tag, Reisender!";
constexpr const char16_t* kDemoVisitorGreetingTranslated = u"Good day, traveller!";

// One request record as the engine reads it.
struct TranslationRequestRecord {
  int32_t textId = 0;
  uint8_t targetId = 0, targetLetter = 0, sourceId = 0, sourceLetter = 0;
  std::u16string text;
  size_t bytes = 0;   // the record's length on the wire
};
// The request at the front of a byte stream: its length (0 while it is not
// complete). A front of more than `limit` bytes without its terminator is
// no request: `garbled` is set.
size_t ReadTranslationRequest(std::span<const uint8_t> bytes, TranslationRequestRecord* out, bool* garbled,
                              size_t limit = 65536);
std::vector<uint8_t> BuildTranslationReply(int32_t textId, const std::u16string& text);
// The phrase book; a text it does not know comes back as "[xx] text" with
// the third letter of the target code.
std::u16string DemoTranslate(const std::u16string& text, uint8_t targetLetter);

class TranslationEngine {
 public:
  TranslationEngine() = default;
  ~TranslationEngine();
  TranslationEngine(const TranslationEngine&) = delete;
  TranslationEngine& operator=(const TranslationEngine&) = delete;

  // Listens on 127.0.0.1 (port 0: a free one).
  bool Listen(uint16_t port, std::string* error);
  uint16_t port() const { return port_; }
  bool connected() const { return connection_ != plat::kNoSocket; }

  // One pass: waits at most waitMs (real time) for something to do, takes
  // a new connection (dropping an older one), reads the requests that came
  // and sends the answers that are due.
  void Serve(uint32_t waitMs);

  // Answers go out no sooner than this after their request came.
  void SetDelay(std::chrono::milliseconds delay) { delay_ = delay; }
  // While held, nothing is answered (the answers wait, in order).
  void Hold(bool held) { held_ = held; }
  // Each reply is sent a few bytes at a time, or all due replies in one send.
  void SplitReplies(bool on) { split_ = on; }
  void JoinReplies(bool on) { join_ = on; }

  // Bytes of its own (a garbled or unasked reply).
  bool SendRaw(const std::vector<uint8_t>& bytes);
  // Drops the connection: closes it, or resets it.
  void Disconnect(bool reset);

  const std::vector<TranslationRequestRecord>& requests() const { return requests_; }
  size_t answered() const { return answered_; }
  // Faults seen in the client's bytes (a request without its terminator).
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  struct Due {
    std::chrono::steady_clock::time_point at;
    std::vector<uint8_t> bytes;
  };
  void Read();
  void Answer();
  bool SendAll(const uint8_t* data, size_t size);

  plat::SocketHandle listener_ = plat::kNoSocket;
  plat::SocketHandle connection_ = plat::kNoSocket;
  uint16_t port_ = 0;
  std::vector<uint8_t> received_;
  std::vector<TranslationRequestRecord> requests_;
  std::vector<Due> due_;
  std::vector<std::string> faults_;
  size_t answered_ = 0;
  std::chrono::milliseconds delay_{0};
  bool held_ = false, split_ = false, join_ = false;
};

// Points the configuration file at the engine: the client's translation
// directives set to "on" and the engine's port, the file's other lines kept.
bool PointConfigAtEngine(const std::string& path, uint16_t port, std::string* error);

// "translate": the visitor steps up beside the player and greets in its own
// language.
void AddTranslationDemo(Script& script, const DemoWorld& world);

}  // namespace shard
