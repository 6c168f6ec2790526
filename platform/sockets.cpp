// IPv4 sockets over POSIX. The client's network code is written against the
// classic socket library's behaviour and error numbers, so this file turns
// errno into those numbers, keeps sends from raising SIGPIPE and carries on
// after EINTR.
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/platform_local.h"

namespace plat {

namespace {

thread_local int t_lastError = kSockNoError;

bool Fail() {
  t_lastError = SocketErrorFromSystem(errno);
  return false;
}

int FailCount() {
  Fail();
  return -1;
}

// Socket events that can change what the client shows: data or an end
// received, a failure other than an empty non-blocking queue, a connection
// made or closed.
std::atomic<uint64_t> g_socketTraffic{0};

void NoteTrafficUnlessWouldBlock() {
  if (errno != EAGAIN && errno != EWOULDBLOCK) ++g_socketTraffic;
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(address);
  a.sin_port = htons(port);
  return a;
}

// A connect cut short by a signal goes on by itself; wait for its end and
// take its result, as a retried connect would only report "in progress".
bool FinishInterruptedConnect(SocketHandle s) {
  for (;;) {
    pollfd p{s, POLLOUT, 0};
    int n = poll(&p, 1, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail();
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return Fail();
    if (error == 0) return true;
    errno = error;
    return Fail();
  }
}

short PollEvents(bool watchWrite) { return short(POLLIN | POLLPRI | (watchWrite ? POLLOUT : 0)); }

SocketReady ReadyFrom(short revents) {
  SocketReady r;
  // A reset or the peer's close is read readiness: the receive reports it.
  r.read = (revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  r.write = (revents & POLLOUT) != 0;
  r.error = (revents & (POLLPRI | POLLNVAL)) != 0;
  return r;
}

}  // namespace

int SocketErrorFromSystem(int e) {
  switch (e) {
    case 0: return kSockNoError;
    case EINTR: return kSockInterrupted;
    case EACCES: case EPERM: return kSockAccessDenied;
    case EFAULT: return kSockBadAddress;
    case EINVAL: return kSockInvalid;
    case EMFILE: case ENFILE: return kSockTooManyOpen;
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EAGAIN: return kSockWouldBlock;
    case EINPROGRESS: return kSockInProgress;
    case EALREADY: return kSockAlready;
    case ENOTSOCK: case EBADF: return kSockNotSocket;
    case EMSGSIZE: return kSockMessageSize;
    case EPROTOTYPE: return kSockProtocolType;
    case EOPNOTSUPP: return kSockNotSupported;
    case EAFNOSUPPORT: return kSockFamilyNotSupported;
    case EADDRINUSE: return kSockAddressInUse;
    case EADDRNOTAVAIL: return kSockAddressNotAvailable;
    case ENETDOWN: return kSockNetworkDown;
    case ENETUNREACH: return kSockNetworkUnreachable;
    case ENETRESET: return kSockNetworkReset;
    case ECONNABORTED: return kSockConnectionAborted;
    case ECONNRESET: return kSockConnectionReset;
    case ENOBUFS: case ENOMEM: return kSockNoBuffers;
    case EISCONN: return kSockAlreadyConnected;
    case ENOTCONN: return kSockNotConnected;
    case EPIPE: case ESHUTDOWN: return kSockShutDown;
    case ETIMEDOUT: return kSockTimedOut;
    case ECONNREFUSED: return kSockConnectionRefused;
    case EHOSTUNREACH: case EHOSTDOWN: return kSockHostUnreachable;
    default: return e;
  }
}

int SocketLastError() { return t_lastError; }

SocketHandle OpenTcpSocket() {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return FailCount();
  return s;
}

SocketHandle OpenUdpSocket() {
  int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return FailCount();
  return s;
}

uint64_t SocketTraffic() { return g_socketTraffic.load(); }

namespace {
// At most this many reads of unread bytes before a close (256 KB): a peer
// that keeps sending gets its reset.
constexpr int kCloseDrainReads = 64;
}  // namespace

namespace {
struct SeenByWait {
  SocketHandle socket;
  bool watchedWrite;
  short revents;
};
// A client has a socket or two open: a short list. The thread's own, as
// the wait and the network step are one thread's (the loopback server in
// the tests opens and closes sockets on another).
thread_local std::vector<SeenByWait> g_seenByWait;

void ForgetSocketSeenByWait(SocketHandle s) {
  std::erase_if(g_seenByWait, [s](const SeenByWait& seen) { return seen.socket == s; });
}
}  // namespace

void CloseSocket(SocketHandle s) {
  // close is not retried after EINTR: on Linux the handle is gone either way.
  if (s < 0) return;
  sdl::ReleaseSocket(s);
  // Its number may name another socket before the next wait.
  ForgetSocketSeenByWait(s);
  // Bytes received and never read make the close a reset, and a reset
  // throws away what this side has written but the system still holds
  // back (a goodbye written just before, waiting for the peer's
  // acknowledgement of the packet before it). Nobody reads them now.
  uint8_t unread[4096];
  for (int i = 0; i < kCloseDrainReads && recv(s, unread, sizeof unread, MSG_DONTWAIT) > 0; ++i) {
  }
  close(s);
  ++g_socketTraffic;
}

void ResetAndCloseSocket(SocketHandle s) {
  if (s < 0) return;
  linger l{1, 0};
  setsockopt(s, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  sdl::ReleaseSocket(s);
  ForgetSocketSeenByWait(s);
  close(s);
}

namespace {
ConnectedHook g_connectedHook;
}

void SetConnectedHook(ConnectedHook hook) { g_connectedHook = std::move(hook); }

bool ConnectSocket(SocketHandle s, uint32_t address, uint16_t port) {
  ++g_socketTraffic;
  sockaddr_in a = MakeAddress(address, port);
  bool made = connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  if (!made && errno != EINTR) return Fail();
  if (!made && !FinishInterruptedConnect(s)) return false;
  if (g_connectedHook) g_connectedHook(s);
  return true;
}

int SocketConnectResult(SocketHandle s) {
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
    Fail();
    return t_lastError;
  }
  if (error == 0) return kSockNoError;
  errno = error;
  Fail();
  return t_lastError;
}

bool SetSocketNonBlocking(SocketHandle s, bool on) {
  int flags = fcntl(s, F_GETFL);
  if (flags < 0) return Fail();
  flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
  if (fcntl(s, F_SETFL, flags) != 0) return Fail();
  return true;
}

int SendOnSocket(SocketHandle s, const void* data, size_t size) {
  for (;;) {
    ssize_t n = send(s, data, size, MSG_NOSIGNAL);
    if (n >= 0) return int(n);
    if (errno == EINTR) continue;
    NoteTrafficUnlessWouldBlock();
    return FailCount();
  }
}

int ReceiveOnSocket(SocketHandle s, void* buffer, size_t size) {
  for (;;) {
    ssize_t n = recv(s, buffer, size, 0);
    if (n >= 0) {
      ++g_socketTraffic;
      return int(n);
    }
    if (errno == EINTR) continue;
    NoteTrafficUnlessWouldBlock();
    return FailCount();
  }
}

int SendDatagram(SocketHandle s, const void* data, size_t size, uint32_t address, uint16_t port) {
  sockaddr_in a = MakeAddress(address, port);
  for (;;) {
    ssize_t n = sendto(s, data, size, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    if (n >= 0) return int(n);
    if (errno != EINTR) return FailCount();
  }
}

int ReceiveDatagram(SocketHandle s, void* buffer, size_t size, uint32_t* address, uint16_t* port) {
  for (;;) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ssize_t n = recvfrom(s, buffer, size, 0, reinterpret_cast<sockaddr*>(&a), &length);
    // A datagram is not counted: the one reader of datagrams (the shard
    // pinger) reads them on a thread of its own and tells its window
    // itself, and an echo every few seconds would keep a client at rest
    // composing frames that show nothing new.
    if (n >= 0) {
      if (address) *address = ntohl(a.sin_addr.s_addr);
      if (port) *port = ntohs(a.sin_port);
      return int(n);
    }
    if (errno == EINTR) continue;
    NoteTrafficUnlessWouldBlock();
    return FailCount();
  }
}

bool BindSocket(SocketHandle s, uint32_t address, uint16_t port) {
  int on = 1;
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a = MakeAddress(address, port);
  if (bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return Fail();
  return true;
}

bool ListenOnSocket(SocketHandle s, int backlog) {
  if (listen(s, backlog) != 0) return Fail();
  return true;
}

SocketHandle AcceptOnSocket(SocketHandle s, uint32_t* address, uint16_t* port) {
  for (;;) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    int c = accept4(s, reinterpret_cast<sockaddr*>(&a), &length, SOCK_CLOEXEC);
    if (c >= 0) {
      if (address) *address = ntohl(a.sin_addr.s_addr);
      if (port) *port = ntohs(a.sin_port);
      return c;
    }
    if (errno != EINTR) return FailCount();
  }
}

uint16_t SocketLocalPort(SocketHandle s) {
  sockaddr_in a{};
  socklen_t length = sizeof a;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
    Fail();
    return 0;
  }
  return ntohs(a.sin_port);
}

int SelectSocket(SocketHandle s, bool watchWrite, SocketReady* out, uint32_t timeoutMs) {
  *out = SocketReady{};
  if (s < 0) {
    t_lastError = kSockNotSocket;
    return -1;
  }
  pollfd p{s, PollEvents(watchWrite), 0};
  int n;
  while ((n = poll(&p, 1, int(timeoutMs))) < 0 && errno == EINTR) {
  }
  if (n < 0) return FailCount();
  if (n == 0) return 0;
  *out = ReadyFrom(p.revents);
  return 1;
}

void NoteSocketSeenByWait(SocketHandle s, bool watchedWrite, short revents) {
  ForgetSocketSeenByWait(s);
  g_seenByWait.push_back(SeenByWait{s, watchedWrite, revents});
}

void ForgetSocketsSeenByWait() { g_seenByWait.clear(); }

int SocketReadyAfterWait(SocketHandle s, bool watchWrite, SocketReady* out) {
  for (const SeenByWait& seen : g_seenByWait) {
    if (seen.socket != s) continue;
    const bool answers = seen.watchedWrite == watchWrite;
    const short revents = seen.revents;
    ForgetSocketSeenByWait(s);
    if (!answers) break;
    *out = ReadyFrom(revents);
    return revents != 0 ? 1 : 0;
  }
  return SelectSocket(s, watchWrite, out, 0);
}

bool WaitForSockets(std::span<const SocketWatch> sockets, uint32_t timeoutMs) {
  return AnySocketReady(sockets, timeoutMs);
}

bool AnySocketReady(std::span<const SocketWatch> sockets, uint32_t timeoutMs, int stopHandle) {
  std::vector<pollfd> fds;
  for (const SocketWatch& w : sockets)
    if (w.socket >= 0) fds.push_back(pollfd{w.socket, PollEvents(w.write), 0});
  if (fds.empty()) return false;
  size_t watched = fds.size();
  if (stopHandle >= 0) fds.push_back(pollfd{stopHandle, POLLIN, 0});
  // Real time, whatever clock the program reads: this is the wait itself.
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    int wait = -1;
    if (timeoutMs != kWaitForever) {
      auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      wait = spent.count() >= timeoutMs ? 0 : int(timeoutMs - spent.count());
    }
    int n = poll(fds.data(), fds.size(), wait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (stopHandle >= 0 && fds[watched].revents) return false;
    return true;
  }
}

}  // namespace plat
