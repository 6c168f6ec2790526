// The waker is a non-blocking pipe: a byte in it ends a poll on its read end,
// and the wait that sees it empties it.
#include "platform/waker.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace plat {

struct Waker {
  int pipe[2] = {-1, -1};
};

Waker* CreateWaker() {
  auto* waker = new Waker;
  if (pipe2(waker->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    delete waker;
    return nullptr;
  }
  return waker;
}

void DestroyWaker(Waker* waker) {
  if (!waker) return;
  close(waker->pipe[0]);
  close(waker->pipe[1]);
  delete waker;
}

void Wake(Waker* waker) {
  if (!waker) return;
  const char byte = 1;
  // A full pipe already holds a wake (EAGAIN): nothing is lost.
  while (write(waker->pipe[1], &byte, 1) < 0 && errno == EINTR) {
  }
}

WakeReason WaitForSocketOrWake(SocketHandle s, Waker* waker, uint32_t timeoutMs) {
  pollfd fds[2];
  nfds_t count = 0;
  if (s >= 0) fds[count++] = pollfd{s, POLLIN, 0};
  const nfds_t wakeAt = count;
  if (waker) fds[count++] = pollfd{waker->pipe[0], POLLIN, 0};
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int wait = -1;
    if (timeoutMs != kWaitWithoutLimit) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
      wait = spent >= int64_t(timeoutMs) ? 0 : int(int64_t(timeoutMs) - spent);
    }
    // With nothing to watch, poll is a plain sleep; without a limit it would
    // never return, which no caller asks for.
    if (count == 0 && wait < 0) return WakeReason::TimedOut;
    const int n = poll(fds, count, wait);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return WakeReason::TimedOut;
    if (waker && fds[wakeAt].revents) {
      char drain[16];
      while (read(waker->pipe[0], drain, sizeof drain) > 0) {
      }
      return WakeReason::Woken;
    }
    return WakeReason::SocketReady;
  }
}

}  // namespace plat
