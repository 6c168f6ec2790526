// The client of the local machine-translation engine.
//
// The engine is a separate program on the player's own machine, reached
// over one TCP connection (127.0.0.1 port 28888 unless configured). Windows
// that show other players' text hand it to `LanguageTranslationServer::translate`
// when its language is not the user's; each request goes out at once as one
// record and stays in the pending list. The engine answers in its own time
// with a record carrying the same text id; the main loop polls the
// connection (`LanguageTranslationServer::Packet::update`) and the answer
// goes to the requester's callback. Nothing is ever waited for: every
// unusable state makes translate answer -1, and the caller shows the text
// untranslated.
//
// Off unless the `TranslationServer` directive turns it on. The player runs
// the engine program; the client connects to it at start-up and never owns
// its process, so the end of the client closes the connection only.
//
// Request record (little-endian, as the engine's machine is ours):
//   0 u32 text id | 4 u8 target language id, 0 | 6 third letter of the
//   target, 0 | 8 u8 source language id, 0 | 10 third letter of the source,
//   0 | 12 the text in UTF-16 and a 0 unit.
// Reply record: 0 u32 text id | 4..11 not read | 12 the translated text in
// UTF-16 and a 0 unit; at most 1024 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <vector>

#include "platform/platform.h"

// The answer of a request: (user value, second value, prefix or null, the
// prefix followed by the translated text).
using TranslationCallback = void (*)(void* userValue, uint32_t secondValue, const char16_t* prefix,
                                     const char16_t* translated);

// One stream connection to the engine. Sends never wait: what the socket has
// no room for now stays queued and goes out on the next send or flush, so a
// record always reaches the engine whole and in order.
class TranslationSock {
 public:
  static constexpr size_t kReceiveBytes = 1024;

  explicit TranslationSock(plat::SocketHandle socket);
  ~TranslationSock();
  TranslationSock(const TranslationSock&) = delete;
  TranslationSock& operator=(const TranslationSock&) = delete;

  // Queues the whole buffer and sends what the socket takes; false when the
  // connection has failed (the error is kept).
  bool SendData(const uint8_t* buffer, size_t length);
  // Sends what an earlier send left queued; false when the connection failed.
  bool Flush();
  // One receive of at most kReceiveBytes into buffer(); 0 when nothing came
  // (nothing waiting, the peer's close or a failure: closed() tells).
  size_t ReceiveData();

  const uint8_t* buffer() const { return buffer_; }
  // The last socket error kept (0 for none; nothing waiting is not kept).
  int error() const { return error_; }
  // The peer ended the connection or the socket failed.
  bool closed() const { return closed_; }

 private:
  plat::SocketHandle socket_;
  std::vector<uint8_t> unsent_;
  uint8_t buffer_[kReceiveBytes] = {};
  int error_ = 0;
  bool closed_ = false;
};

class LanguageTranslationServer {
 public:
  static constexpr uint32_t kDefaultAddress = 0x7F000001;   // 127.0.0.1
  static constexpr uint16_t kDefaultPort = 28888;
  static constexpr const char* kDefaultTranslatorName = "Systran";
  static constexpr const char* kDefaultMarker = ">?>";
  static constexpr size_t kMaxMarker = 15;
  static constexpr size_t kRecordHeader = 12;
  static constexpr size_t kMaxReply = TranslationSock::kReceiveBytes;
  // The system message a reply of no request becomes.
  static constexpr int32_t kOrphanHue = 946;
  static constexpr int32_t kOrphanFont = 3;
  // Answered requests kept for late duplicate replies; beyond that the
  // oldest answered ones go, so a long session does not grow without end.
  static constexpr size_t kKeptRequests = 512;

  struct Request {
    TranslationCallback callback = nullptr;
    void* userValue = nullptr;
    uint32_t secondValue = 0;
    char target[4] = {};
    char source[4] = {};   // the user code when the request was made
    std::u16string text;
    std::u16string result;
    std::u16string prefix;
    bool hasPrefix = false;
    int32_t textId = 0;
    bool answered = false;
  };

  // The settings of the directives, before install.
  static void enable();
  static void setAddress(uint32_t address, uint16_t port);
  static void setTranslatorName(const std::string& name);
  static void setMarker(const std::string& marker);
  static void setTopicalGlossary(const std::string& value);
  static void setDocumentType(const std::string& value);
  // `TranslationServerAutomatic`: incoming speech and chat go to the engine
  // at once (automatic) or only when the user asks (manual).
  static void setAutomatic(bool automatic, bool manual);

  static void install();
  static void uninstall();
  // Whether replies may come: the link is polled at every pass.
  static bool linked();
  // Connects to the engine at the configured address; true when connected.
  static bool startEngine();

  static void setUserLanguageCode(const char* code);
  static bool setTargetLanguageCode(const char* code);

  // The text id of the request sent, or -1 when nothing was sent.
  static int32_t translate(const char16_t* prefix, const char16_t* text, TranslationCallback callback,
                           void* userValue, uint32_t secondValue);

  class Packet {
   public:
    // One poll of the connection: replies handed to their requesters.
    static void update();
    static int32_t generateId();
    static bool send(const Request& request);
    // The request record of a request (exposed for tests and the bench).
    static size_t fill(const Request& request, std::vector<uint8_t>& buffer);
    // Bytes of replies as they came off the connection: cut into records
    // at their terminators (however the stream split or joined them), each
    // handed to its requester.
    static void receive(std::span<const uint8_t> bytes);
    // The length of the complete reply record at the front of the bytes
    // received, or 0 while it is incomplete; `garbled` is set when the
    // front can never become a record (no terminator within kMaxReply).
    static size_t nextRecord(std::span<const uint8_t> bytes, bool* garbled);
  };

  static bool isInstalled();
  static bool isEnabled();
  static bool isConnected();
  static bool automatic();
  static bool manualOffered();
  static const char* userLanguageCode();
  static const char* targetLanguageCode();
  static uint32_t address();
  static uint16_t port();
  static const std::string& translatorName();
  static const std::string& marker();
  static const std::list<Request>& requests();
  // Forgets every request and the bytes of an incomplete reply; nobody is
  // answered.
  static void dropRequests();

  // Back to the program's start (tests): uninstalls, forgets settings.
  static void resetForTests();
  static void setNextIdForTests(int32_t next);
};

// After LanguageManager::startup: installs the client when the
// configuration enables it and hands it the user's language.
void StartTranslationServer();

// The automatic-translation switch (`TranslationServerAutomatic`).
bool TranslationEnabled();
