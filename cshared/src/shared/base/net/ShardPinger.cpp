#include "net/ShardPinger.h"

#include <algorithm>

namespace {

std::atomic<ShardPinger*> g_current{nullptr};
plat::PeriodicTimer* g_worker = nullptr;
std::atomic<uint16_t> g_pingPort{ShardPinger::kPingPort};
bool g_threaded = true;

// A bind that failed (the port taken on this machine) is tried again after
// this long, not on every pass.
constexpr uint32_t kBindRetry = ShardPinger::kPingInterval;

}  // namespace

ShardPinger::ShardPinger() : lastCallback_(plat::Ticks()), waker_(plat::CreateWaker()) {}

ShardPinger::Datagram ShardPinger::PingDatagram(int8_t index, uint32_t ticks) {
  Datagram datagram{};
  datagram[0] = uint8_t(kPingPort >> 8);
  datagram[1] = uint8_t(kPingPort & 0xFF);
  datagram[2] = uint8_t(index);
  for (int k = 0; k < 4; ++k) datagram[3 + size_t(k)] = uint8_t(ticks >> (8 * k));
  return datagram;
}

void ShardPinger::ThreadMain(ShardPinger* pinger) {
  static thread_local bool lowered = false;
  if (!lowered) {
    plat::LowerThreadPriority();
    lowered = true;
  }
  if (g_current.load() != pinger || pinger->stop.load()) return;
  const plat::SocketHandle socket = pinger->Pass();
  // Between passes the worker sleeps until an echo comes, which wakes it at
  // once so that its round trip is timed as closely as a pass every
  // millisecond would, or until the next ping or callback is due: a thread
  // that looked now and then would keep the client at rest from resting.
  // The socket is looked at outside the lock: closed meanwhile, the wait is
  // ended by the waker that the closing pinger wakes.
  // Without a waker (the system refused its handles) nothing could end the
  // wait early, and under the virtual clock a test moves time on without
  // waking it: either way the wait is kept short.
  uint32_t wait = pinger->TimeUntilDue(plat::Ticks());
  if (plat::VirtualClockOn() || !pinger->waker_) wait = std::min(wait, kRetryWaitMs);
  if (wait > 0) plat::WaitForSocketOrWake(socket, pinger->waker_, wait);
}

uint32_t ShardPinger::TimeUntilDue(uint32_t now) {
  std::lock_guard<std::mutex> hold(lock_);
  // Left to run by `since` ms of a period of `period`: due once more than a
  // period has passed, as the pass tests it.
  auto left = [](uint32_t since, uint32_t period) { return since > period ? 0u : period + 1 - since; };
  uint32_t wait = plat::kWaitWithoutLimit;
  if (socket_ == plat::kNoSocket)
    return bindFailed_ ? std::max(left(now - lastFailedBind_, kBindRetry - 1), 1u) : kRetryWaitMs;
  const int32_t n = count_.load();
  for (int32_t i = 0; i < n; ++i) wait = std::min(wait, left(now - entries_[size_t(i)]->lastPing, kPingInterval));
  if (callback_) wait = std::min(wait, left(now - lastCallback_, kCallbackIdle));
  // Due already after the pass: a ping the system would not send is tried
  // again a little later, not in a tight loop.
  return wait == 0 ? kRetryWaitMs : wait;
}

void ShardPinger::WakeWorker() { plat::Wake(waker_); }

ShardPinger::~ShardPinger() {
  CloseAndClear();
  plat::DestroyWaker(waker_);
}

void ShardPinger::CloseAndClear() {
  std::lock_guard<std::mutex> hold(lock_);
  if (socket_ != plat::kNoSocket) plat::CloseSocket(socket_);
  socket_ = plat::kNoSocket;
  for (auto& entry : entries_) entry.reset();
  count_ = 0;
}

int32_t ShardPinger::AddEntry(uint32_t hostAddress) {
  std::lock_guard<std::mutex> hold(lock_);
  const int32_t n = count_.load();
  if (n >= kMaxEntries) return -1;
  auto entry = std::make_unique<ShardPingEntry>();
  entry->address = hostAddress;
  entry->port = g_pingPort.load();
  entry->lastPing = plat::Ticks();
  entries_[size_t(n)] = std::move(entry);
  count_ = n + 1;
  // The worker may be sleeping without a deadline (no entry yet).
  plat::Wake(waker_);
  return n + 1;
}

ShardPingEntry* ShardPinger::GetEntry(int32_t index) {
  if (index < 0 || index >= kMaxEntries || index >= count_.load()) return nullptr;
  return entries_[size_t(index)].get();
}

void ShardPinger::SetCallback(Callback callback) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    callback_ = callback;
  }
  // A callback brings a deadline of its own, which the sleeping worker must
  // count from now on.
  plat::Wake(waker_);
}

void ShardPinger::ClearCallback() { SetCallback(nullptr); }

void ShardPinger::OpenSocket() {
  const uint32_t now = plat::Ticks();
  if (bindFailed_ && now - lastFailedBind_ < kBindRetry) return;
  plat::SocketHandle s = plat::OpenUdpSocket();
  if (s == plat::kNoSocket) return;
  // Left unbound, the socket would send from a port of the system's choice
  // and never hear the echoes: it is closed and tried again later.
  if (!plat::BindSocket(s, 0, g_pingPort.load()) || !plat::SetSocketNonBlocking(s, true)) {
    plat::CloseSocket(s);
    bindFailed_ = true;
    lastFailedBind_ = now;
    return;
  }
  bindFailed_ = false;
  socket_ = s;
}

void ShardPinger::SendDue(uint32_t now) {
  const int32_t n = count_.load();
  for (int32_t i = 0; i < n; ++i) {
    ShardPingEntry& entry = *entries_[size_t(i)];
    if (now - entry.lastPing <= kPingInterval) continue;
    const Datagram datagram = PingDatagram(int8_t(i), now);
    if (plat::SendDatagram(socket_, datagram.data(), datagram.size(), entry.address, entry.port) > 0) {
      entry.lastPing = now;
      ++entry.pingsSent;
    }
  }
}

int32_t ShardPinger::ReadEchoes(uint32_t now) {
  int32_t echoes = 0;
  uint8_t datagram[kDatagramSize];
  for (;;) {
    const int got = plat::ReceiveDatagram(socket_, datagram, sizeof datagram, nullptr, nullptr);
    if (got < 0) break;
    // An echo too short to hold the sent ticks says nothing.
    if (got < 7) continue;
    const int32_t index = int8_t(datagram[2]);
    if (index < 0 || index >= count_.load()) continue;
    ShardPingEntry& entry = *entries_[size_t(index)];
    const uint32_t sent = uint32_t(datagram[3]) | uint32_t(datagram[4]) << 8 | uint32_t(datagram[5]) << 16 |
                          uint32_t(datagram[6]) << 24;
    const uint32_t rtt = now - sent;
    if (rtt < entry.shortest) entry.shortest = rtt;
    if (rtt > entry.longest) entry.longest = rtt;
    const uint64_t replies = entry.replies.load();
    entry.average = uint32_t((uint64_t(entry.average.load()) * replies + rtt) / (replies + 1));
    ++entry.replies;
    ++echoes;
  }
  return echoes;
}

plat::SocketHandle ShardPinger::Pass() {
  std::lock_guard<std::mutex> hold(lock_);
  if (socket_ == plat::kNoSocket) {
    OpenSocket();
    if (socket_ == plat::kNoSocket) return plat::kNoSocket;
  }
  const uint32_t now = plat::Ticks();
  SendDue(now);
  const int32_t echoes = ReadEchoes(now);
  if (!callback_) return socket_;
  const uint32_t since = now - lastCallback_;
  if ((echoes > 0 && since >= kCallbackQuiet) || since > kCallbackIdle) {
    lastCallback_ = now;
    callback_(0);
  }
  return socket_;
}

ShardPinger* GetShardPinger() { return g_current.load(); }

void CreateShardPinger() {
  DestroyShardPinger();
  auto* pinger = new ShardPinger;
  g_current = pinger;
  if (g_threaded) g_worker = plat::StartPeriodicTimer(1, [pinger] { ShardPinger::ThreadMain(pinger); });
}

void DestroyShardPinger() {
  ShardPinger* pinger = g_current.load();
  if (!pinger) return;
  pinger->CloseAndClear();
  pinger->stop = true;
  // The worker is woken from its wait and stopped before the pinger it
  // reads is freed.
  pinger->WakeWorker();
  plat::StopPeriodicTimer(g_worker);
  g_worker = nullptr;
  g_current = nullptr;
  delete pinger;
}

void SetShardPingPort(uint16_t port) { g_pingPort = port; }
uint16_t ShardPingPort() { return g_pingPort.load(); }
void SetShardPingerThreaded(bool on) { g_threaded = on; }
