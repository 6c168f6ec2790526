// The game-master chat connection: a second TCP socket beside the game
// connection, to the game-master chat and mail server. Each direction is a
// stream of UTF-16 LE texts, each ended by one U+0000 unit, with no packet
// ids, ciphers or compression (the lines themselves are comm/MessengerProtocol).
//
// There is one socket object for the program: made at start-up and made
// anew at every return to the main menu, deleted at shut-down. It connects
// only while the game connection is open and the messenger account number
// is 0 or more, at most once a minute (calendar seconds), without blocking:
// the server's name is looked up on a worker thread and the connect starts
// when the answer comes, then the network pass polls the connect until it
// has completed, and only then is the socket connected. Every failure
// closes it and goes through RetryGMSockConnect, which is also the connect
// attempt.
//
// A line is queued only on a connected socket, so that the caller can keep
// what was refused and tell the player. Lines still queued when the
// connection drops are reported as not sent (the log, and the journal), as
// the next connection is a new stream that must not start with half a line.
//
// Main thread only: the network pass polls it after the game connections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/Sockets.h"
#include "platform/host_lookup.h"

class CGMSSock : public CSocket {
 public:
  static constexpr size_t kReceiveBufferSize = 524288;
  static constexpr size_t kSendBufferSize = 65536;

  CGMSSock();
  ~CGMSSock() override;

  // Starts a non-blocking connect to the host-order address and port; 1 when
  // it was made or is under way, 0 when it failed at once (closed).
  int Connect(uint32_t address, uint16_t port);
  // Looks the host up off the main thread; the poll that finds the answer
  // starts the connect to the port (a dotted address starts it at once).
  void LookUp(const std::string& host, uint16_t port);
  bool lookingUp() const { return lookup_ != nullptr; }
  // The connect has completed: the socket can carry lines.
  bool IsConnected() const { return IsOpen() && !connecting_; }
  bool connecting() const { return IsOpen() && connecting_; }

  // The network step: the connect's completion, reads, the flush, the lines.
  void Poll();
  // Sends what the socket takes; non-zero while bytes remain.
  int Flush();
  // Appends the text up to its zero unit, with that unit, little-endian, when
  // the socket is connected and the whole of it fits in the send buffer's
  // free room; else nothing. The bytes appended (0 when none).
  int QueueText(const char16_t* text);

  size_t receiveLength() const { return receiveLength_; }
  size_t sendLength() const { return sendLength_; }
  const uint8_t* sendBuffer() const { return send_.get(); }
  uint32_t localAddress() const { return localAddress_; }

  // Tests: bytes put into the receive buffer as if received, then split.
  // False when they do not fit.
  bool TakeReceivedForTests(const uint8_t* bytes, size_t size);

 private:
  // Whether the connect under way has completed; a failed one closes.
  bool FinishConnect();
  // The lookup's answer, once it has come: the connect started, or the
  // failure noted.
  void TakeLookup();
  // The lines still queued are reported as not sent and emptied; `tell`:
  // the player is told too.
  void DropUnsent(bool tell);
  // Hands every complete text to the line handler and removes it.
  void SplitLines();
  void Fail(const char* text);

  std::unique_ptr<uint8_t[]> receive_;
  std::unique_ptr<uint8_t[]> send_;
  size_t receiveLength_ = 0;
  size_t sendLength_ = 0;
  uint32_t localAddress_ = 0;
  bool connecting_ = false;
  plat::HostLookup* lookup_ = nullptr;
  uint16_t lookupPort_ = 0;
};

// The one game-master chat socket; null when there is none.
extern CGMSSock* gGMSSock;
// Calendar seconds of the last connect attempt; 0 before the first. A new
// login does not reset it: an attempt follows the last by more than 60 s.
extern int64_t gGMSockLastAttempt;
constexpr int64_t kGMSockRetrySeconds = 60;
// The port when the configuration names none.
constexpr uint16_t kGMChatDefaultPort = 5300;

// Where the chat server is: a host name or dotted address (none: no
// connection is ever tried) and its port.
void SetGMChatServer(const std::string& host, uint16_t port);
const std::string& GMChatServerHost();
uint16_t GMChatServerPort();

// The socket's error handler and its connect attempt. The chat state goes
// back to 0; then, while the game connection is open, the account number is
// 0 or more and the last attempt is over 60 s old, the socket object is made
// when missing, the connect started and the time stored. The text says which
// failure called it (it is not otherwise used).
void RetryGMSockConnect(const char* text);

// The socket exists and its connect has completed.
bool IsGMSockConnected();

// Every complete incoming text: the bytes before its terminator. The
// messenger's dispatcher by default; tests put a recorder in its place (null
// puts the dispatcher back).
using GMChatLineHandler = std::function<void(const uint8_t* bytes, size_t size)>;
void SetGMChatLineHandler(GMChatLineHandler handler);
// Called on the main thread each time a connect completes, from the network
// pass (the windows that wait for the connection open there); null: none.
using GMChatConnectedHandler = std::function<void()>;
void SetGMChatConnectedHandler(GMChatConnectedHandler handler);

// The network pass's last step: the socket polled when it exists.
void PollGMChatSocket();

// The socket object made anew (an existing one deleted first), unconnected.
void CreateGMSSock();
void DeleteGMSSock();
