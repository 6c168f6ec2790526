// Periodic timers, each on a thread of its own. The thread waits on a
// condition variable, so stopping a timer wakes it at once instead of after
// the rest of its period.
#include "platform/platform_local.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace plat {

struct PeriodicTimer {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  std::thread thread;
};

PeriodicTimer* StartPeriodicTimer(uint32_t periodMs, std::function<void()> callback) {
  auto* timer = new PeriodicTimer;
  timer->thread = std::thread([timer, periodMs, callback = std::move(callback)] {
    auto next = std::chrono::steady_clock::now();
    for (;;) {
      next += std::chrono::milliseconds(periodMs);
      // After a long stall the ticks are not run back to back to catch up.
      auto now = std::chrono::steady_clock::now();
      if (next < now) next = now;
      {
        std::unique_lock<std::mutex> hold(timer->lock);
        if (timer->wake.wait_until(hold, next, [timer] { return timer->stop; })) return;
      }
      callback();
    }
  });
  return timer;
}

void StopPeriodicTimer(PeriodicTimer* timer) {
  if (!timer) return;
  {
    std::lock_guard<std::mutex> hold(timer->lock);
    timer->stop = true;
  }
  timer->wake.notify_all();
  if (timer->thread.joinable()) timer->thread.join();
  delete timer;
}

void LowerThreadPriority() {
  // On this system a thread's nice value is its own; 19 is the lowest.
  setpriority(PRIO_PROCESS, id_t(gettid()), 19);
}

}  // namespace plat
