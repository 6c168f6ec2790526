#include "net/ShardPinger.h"

namespace {

std::atomic<ShardPinger*> g_current{nullptr};
plat::PeriodicTimer* g_worker = nullptr;
std::atomic<uint16_t> g_pingPort{ShardPinger::kPingPort};
bool g_threaded = true;

// A bind that failed (the port taken on this machine) is tried again after
// this long, not on every pass.
constexpr uint32_t kBindRetry = ShardPinger::kPingInterval;

}  // namespace

ShardPinger::ShardPinger() : lastCallback_(plat::Ticks()) {}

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
  // Between passes the worker waits for the next echo, which wakes it at
  // once so that its round trip is timed as closely as before, rather than
  // looking every millisecond: a thread woken a thousand times a second
  // would keep the client at rest from resting. Pings and callbacks are due
  // seconds apart; the bound on the wait is how long a destroy may wait for
  // the worker. The socket is looked at outside the lock: closed meanwhile,
  // the wait ends with the bound or at once, and the next pass sees it gone.
  plat::SocketReady ready;
  if (socket == plat::kNoSocket || plat::SelectSocket(socket, false, &ready, kEchoWaitMs) < 0)
    plat::SleepRealTime(kEchoWaitMs);
}

ShardPinger::~ShardPinger() { CloseAndClear(); }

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
  return n + 1;
}

ShardPingEntry* ShardPinger::GetEntry(int32_t index) {
  if (index < 0 || index >= kMaxEntries || index >= count_.load()) return nullptr;
  return entries_[size_t(index)].get();
}

void ShardPinger::SetCallback(Callback callback) {
  std::lock_guard<std::mutex> hold(lock_);
  callback_ = callback;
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
  // The worker's wait for an echo ends within kEchoWaitMs; it is stopped
  // before the pinger it reads is freed.
  plat::StopPeriodicTimer(g_worker);
  g_worker = nullptr;
  g_current = nullptr;
  delete pinger;
}

void SetShardPingPort(uint16_t port) { g_pingPort = port; }
uint16_t ShardPingPort() { return g_pingPort.load(); }
void SetShardPingerThreaded(bool on) { g_threaded = on; }
