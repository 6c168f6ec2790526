/*
 * Wraps the socket, poll and pipe calls a single-threaded server loop needs. The loop waits in
 * WaitReadable on the listener, its connections and a WakeChannel handle, then accepts, receives
 * or drains according to what is ready. Reads do not block, while SendAll may.
 */
#include "tools/shard/ShardSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace shard {

int ListenOnLoopback(uint16_t port, uint16_t* bound, std::string* error) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    if (error) *error = std::string("cannot make a socket: ") + strerror(errno);
    return -1;
  }
  const int on = 1;
  // Lets a restarted shard bind while old connections on the port linger in TIME_WAIT.
  setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(kLoopbackAddress);
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(s, 8) != 0) {
    // The message is built before close(), which may change errno.
    if (error) *error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + strerror(errno);
    close(s);
    return -1;
  }
  socklen_t len = sizeof a;
  // With port 0 the system picks the port, so it is read back here.
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  if (bound) *bound = ntohs(a.sin_port);
  return s;
}

int AcceptConnection(int listener) {
  const int s = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (s >= 0) {
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  return s;
}

long ReceiveSome(int socket, uint8_t* buffer, size_t size) {
  for (;;) {
    // The flag makes just this call non-blocking; the socket's own mode is untouched.
    const ssize_t n = recv(socket, buffer, size, MSG_DONTWAIT);
    if (n >= 0) return long(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK) return kNothingWaiting;
    if (errno != EINTR) return -1;
  }
}

bool SendAll(int socket, const uint8_t* bytes, size_t size) {
  while (size) {
    // Without MSG_NOSIGNAL a vanished peer would raise SIGPIPE and end the process.
    const ssize_t n = send(socket, bytes, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += n;
    size -= size_t(n);
  }
  return true;
}

void CloseSocket(int socket) {
  if (socket >= 0) close(socket);
}

bool WaitReadable(const std::vector<int>& handles, int timeoutMs, std::vector<bool>* ready) {
  std::vector<pollfd> fds;
  for (int h : handles) fds.push_back(pollfd{h, POLLIN, 0});
  int n;
  do n = poll(fds.data(), fds.size(), timeoutMs);
  while (n < 0 && errno == EINTR);
  ready->assign(handles.size(), false);
  // poll() ignores negative handles, so they come out as not ready.
  for (size_t i = 0; i < fds.size(); ++i) (*ready)[i] = (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  return n > 0;
}

WakeChannel::WakeChannel() {
  // Non-blocking ends let Drain stop at an empty pipe and keep Wake from blocking on a full one.
  if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
}

WakeChannel::~WakeChannel() {
  if (fds_[0] >= 0) close(fds_[0]);
  if (fds_[1] >= 0) close(fds_[1]);
}

void WakeChannel::Wake() {
  const uint8_t b = 1;
  // A byte lost to a full pipe does no harm: the pipe is readable already.
  if (fds_[1] >= 0) (void)!write(fds_[1], &b, 1);
}

void WakeChannel::Drain() {
  uint8_t buffer[64];
  while (fds_[0] >= 0 && read(fds_[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace shard
