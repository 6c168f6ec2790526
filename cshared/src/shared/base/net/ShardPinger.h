// The shard pinger: while the server list is shown, every listed shard is
// sent a small UDP datagram every 5 seconds on its ping port, and the echoes
// give each shard's shortest, longest and average round trip and its loss.
//
// The server-list packet makes a new pinger (replacing the old one and its
// entries) and adds one entry per shard; the server-list window installs a
// callback that marks it for redrawing, reads the counters and destroys the
// pinger when it closes.
//
// Threads: the pinger's passes run on a worker thread of the lowest priority
// (a platform timer of 1 ms); between passes the worker sleeps until an echo
// comes or the next ping or callback is due, and a new entry, a new callback
// or the pinger's end wakes it at once. One lock guards the entries, the
// count and the socket. The main thread adds entries, sets the callback and destroys the
// pinger; it reads an entry's counters without the lock (each is one 32-bit
// value). The callback runs on the worker thread with the lock held, so it
// must only note that something changed.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/platform.h"
#include "platform/waker.h"

// One listed shard and what its echoes told.
struct ShardPingEntry {
  uint32_t address = 0;            // IPv4, host order
  uint16_t port = 0;               // the ping port
  std::atomic<uint32_t> pingsSent{0};
  std::atomic<uint32_t> replies{0};
  std::atomic<uint32_t> shortest{1000};
  std::atomic<uint32_t> longest{0};
  std::atomic<uint32_t> average{0};
  uint32_t lastPing = 0;           // ticks; the entry's creation at first
};

class ShardPinger {
 public:
  static constexpr int32_t kMaxEntries = 128;
  static constexpr uint16_t kPingPort = 12000;
  // Ping datagram, sent and echoed unchanged: 0-1 the ping port big-endian,
  // 2 the entry index (signed), 3-6 the sender's ticks little-endian, 7-39
  // unused.
  static constexpr size_t kDatagramSize = 40;
  static constexpr uint32_t kPingInterval = 5000;
  // The callback: at most every 500 ms when echoes came, else every 5 s.
  static constexpr uint32_t kCallbackQuiet = 500;
  static constexpr uint32_t kCallbackIdle = 5000;

  using Callback = void (*)(int32_t);
  using Datagram = std::array<uint8_t, kDatagramSize>;

  // The ping of entry `index` sent at `ticks`, as a shard echoes it.
  static Datagram PingDatagram(int8_t index, uint32_t ticks);

  ShardPinger();
  ~ShardPinger();
  ShardPinger(const ShardPinger&) = delete;
  ShardPinger& operator=(const ShardPinger&) = delete;

  // The new entry count, or -1 when 128 entries exist already.
  int32_t AddEntry(uint32_t hostAddress);
  // The entry when 0 <= index < count, else null.
  ShardPingEntry* GetEntry(int32_t index);
  int32_t EntryCount() const { return count_.load(); }
  void SetCallback(Callback callback);
  void ClearCallback();

  // One pass of the worker: the socket made when missing, pings sent to the
  // entries due, every waiting echo read, the callback called when due.
  // Returns the socket the pass used (none when it could not make one).
  plat::SocketHandle Pass();

  // The worker's wait between passes when something is due but cannot be
  // done yet (a socket the system refuses, a ping it would not send), and
  // its bound under the virtual clock, which a test moves on without waking
  // it.
  static constexpr uint32_t kRetryWaitMs = 50;

  // One tick of the worker (a millisecond after the last): while the pinger
  // is the current one and not stopping, a pass, then a wait until an echo
  // comes, the pinger is woken or the time `TimeUntilDue` gives has passed;
  // the first tick lowers the thread's priority.
  static void ThreadMain(ShardPinger* pinger);

  // Milliseconds from `now` until the next pass has something to do besides
  // reading echoes: an entry's next ping, the quiet callback, a bind tried
  // again. plat::kWaitWithoutLimit when nothing is due (no entry, no
  // callback).
  uint32_t TimeUntilDue(uint32_t now);
  // Ends the worker's wait at once (its wait after the pass in progress, if
  // it is in a pass).
  void WakeWorker();

  // The socket closed and every entry deleted (the first step of
  // destruction; a later pass opens a new socket and finds no entries).
  void CloseAndClear();

  std::atomic<bool> stop{false};

 private:
  void OpenSocket();
  void SendDue(uint32_t now);
  int32_t ReadEchoes(uint32_t now);

  std::mutex lock_;
  plat::SocketHandle socket_ = plat::kNoSocket;
  std::atomic<int32_t> count_{0};
  std::array<std::unique_ptr<ShardPingEntry>, kMaxEntries> entries_;
  Callback callback_ = nullptr;
  uint32_t lastCallback_ = 0;
  bool bindFailed_ = false;
  uint32_t lastFailedBind_ = 0;
  plat::Waker* waker_ = nullptr;
};

// The one pinger of the program, or null.
ShardPinger* GetShardPinger();
// Destroys the current pinger, then makes a new one and starts its worker;
// the new pinger is current before the worker runs.
void CreateShardPinger();
// Closes the socket, deletes the entries, stops the worker (woken from its
// wait at once) and frees the pinger.
void DestroyShardPinger();

// The port the pinger binds and pings: 12000, or a test's own.
void SetShardPingPort(uint16_t port);
uint16_t ShardPingPort();
// Whether a new pinger starts its worker thread (on unless a test drives the
// passes itself).
void SetShardPingerThreaded(bool on);
