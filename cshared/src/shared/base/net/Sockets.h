// The bottom of the network stack: the socket library's start-up object, the
// base of every TCP socket with its traffic statistics, the program-wide
// registry of sockets (the one game socket, the sockets whose deletion waits
// for the next network pass), the network pass itself and the shut-down, and
// the small free functions through which the rest of the client reaches the
// game socket.
//
// Everything here runs on the main thread, once per pass of the main loop.
// Sockets are never deleted while a pass may still be using them: a failed
// connection queues its socket and the next pass deletes it first thing.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "platform/platform.h"

class CGameSock;

// Starts the socket library for the program. This platform's sockets need no
// start-up call, so the object proves instead that the process can open a
// socket at all; when it cannot, the user is told once and the client runs on
// without a network (every later connect fails and is reported).
class CNetInfo {
 public:
  CNetInfo();
  virtual ~CNetInfo();
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

// Bytes per second over the last minute, one slot per second.
struct RateMeter {
  static constexpr uint32_t kSlotMs = 1000;
  static constexpr uint32_t kWindowSlots = 60;

  RateMeter();
  void Add(uint32_t bytes);

  uint32_t oldestSlot = 0;   // slot number = tick count / kSlotMs
  uint32_t nextSlot = 0;     // one past the newest
  std::deque<uint32_t> slots;
};

// Packets and bytes since the first packet counted.
struct TrafficTotals {
  void Add(uint32_t bytes);

  uint32_t firstTick = 0;   // 0 until the first packet
  uint32_t packets = 0;
  uint64_t bytes = 0;
};

// Per packet id: how many packets and how many bytes.
struct PacketStatistics {
  struct Entry {
    uint32_t packets = 0;
    uint64_t bytes = 0;
  };
  void Add(uint8_t id, uint32_t bytes);
  std::array<Entry, 256> byId{};
};

// The base of every TCP socket of the client.
class CSocket {
 public:
  CSocket();
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;

  // Sets the handle to none; derived classes clear their buffers here.
  virtual void Reset();
  // Closes an open handle, then resets.
  virtual ~CSocket();
  // Closes the handle when there is one, then resets.
  virtual void Close();

  bool IsOpen() const { return handle_ != plat::kNoSocket; }
  plat::SocketHandle handle() const { return handle_; }
  bool SetNonBlocking();
  bool SetBlocking();

  RateMeter receivedMeter;
  RateMeter sentMeter;
  PacketStatistics receivedStatistics;
  PacketStatistics sentStatistics;
  TrafficTotals receivedTotals;
  TrafficTotals sentTotals;

 protected:
  plat::SocketHandle handle_ = plat::kNoSocket;
};

// What a failing connection reports, the game's and the chat's alike.
constexpr const char* kSocketSendFailed = "socket error in send";
constexpr const char* kSocketInvalid = "dunno, select with invalid socket";
constexpr const char* kSocketExceptionState = "exception state on socket";
constexpr const char* kSocketClosed = "Exiting due to closed connection.";

// The text of a socket error number, "UNKNOWN ERROR." for numbers not listed.
const char* SocketErrorText(int code);
// Writes the error's text to the debugger output (with this file and line).
void WinsockErrorText(int code);

// The one game connection every sender uses; null when there is none.
extern CGameSock* gGameSock;
// Sockets deleted at the start of the next network pass.
extern std::vector<CSocket*> gSocketDeleteList;

void CreateGameSock();
void EnsureGameSock();
bool IsGameSockConnected();
uint8_t IsGameSockOpen();
void CloseGameSock();
// Host-order address and port; 0 without a game socket.
int ConnectGameSock(uint32_t address, uint16_t port);
void SetGameSockUseRelayKey(int flag);
void SetGameSockGameMode(int flag);
// Marks a pending switch to another game server on the connection being
// polled; outside a network pass it does nothing.
void SetRelayTarget(uint32_t address, uint16_t port);
// This machine's first IPv4 address, host order; 0 when its name does not
// resolve.
uint32_t GetLocalIPv4();
// The millisecond tick and the calendar seconds the frame stored.
uint32_t GetClockMs();
uint32_t GetClockSeconds();
void QueueSocketForDelete(CSocket* socket);
// Closes the socket, removes every shard connection that lists it, then
// queues it for deletion: a record left listing a queued socket would have
// the next network pass poll it after its deletion.
void DiscardSocket(CGameSock* socket);

// The network pass: deferred deletions, the game socket made when missing,
// every shard connection's pending close, relay and poll, then the chat
// socket.
void PollSockets();
// Shut-down: the deferred deletions, then the game socket.
void DestroyAllSockets();

// The sockets the main loop's wait watches: every open connection, for
// writing too while it has bytes to send.
std::vector<plat::SocketWatch> SocketsToWatch();
