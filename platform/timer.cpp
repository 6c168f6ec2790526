// Periodic timers, each on a thread of its own. The thread waits on a
// condition variable, so stopping a timer wakes it at once instead of after
// the rest of its period.
#include "platform/platform_local.h"
#include "platform/timer.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>
#include <condition_variable>
#include <thread>

namespace plat {

struct PeriodicTimer {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
  bool paused = false;
  std::thread thread;
};

PeriodicTimer* StartPeriodicTimer(uint32_t periodMs, std::function<void()> callback, bool paused) {
  auto* timer = new PeriodicTimer;
  // Set before the thread exists: a pause asked for after the start could
  // come when the thread is already waiting out its first period.
  timer->paused = paused;
  timer->thread = std::thread([timer, periodMs, callback = std::move(callback)] {
    auto next = std::chrono::steady_clock::now();
    for (;;) {
      {
        std::unique_lock<std::mutex> hold(timer->lock);
        if (timer->paused) {
          timer->wake.wait(hold, [timer] { return timer->stop || !timer->paused; });
          if (timer->stop) return;
          next = std::chrono::steady_clock::now();
        }
      }
      next += std::chrono::milliseconds(periodMs);
      // After a long stall the ticks are not run back to back to catch up.
      auto now = std::chrono::steady_clock::now();
      if (next < now) next = now;
      {
        std::unique_lock<std::mutex> hold(timer->lock);
        // A pause asked for meanwhile is kept from the next pass on.
        if (timer->wake.wait_until(hold, next, [timer] { return timer->stop; })) return;
      }
      callback();
    }
  });
  return timer;
}

void PausePeriodicTimer(PeriodicTimer* timer, bool paused) {
  if (!timer) return;
  {
    std::lock_guard<std::mutex> hold(timer->lock);
    timer->paused = paused;
  }
  timer->wake.notify_all();
}

bool PeriodicTimerPaused(PeriodicTimer* timer) {
  if (!timer) return false;
  std::lock_guard<std::mutex> hold(timer->lock);
  return timer->paused;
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

void NameThisThread(const char* name) { pthread_setname_np(pthread_self(), name); }

namespace {
// Below normal: a few steps nicer than the program's own threads.
constexpr int kBelowNormalNice = 5;
}  // namespace

namespace {
std::atomic<bool> g_refuseWorkers{false};
}  // namespace

void RefuseWorkerThreads(bool refuse) { g_refuseWorkers = refuse; }

bool StartWorkerThread(std::function<void()> body) {
  if (g_refuseWorkers) return false;
  // The thread lowers itself before anything else; the caller learns
  // whether that worked before the body may start.
  struct Start {
    std::mutex lock;
    std::condition_variable lowered;
    int result = -1;   // -1 not yet, 0 failed, 1 lowered
  };
  auto start = std::make_shared<Start>();
  try {
    std::thread([start, body = std::move(body)] {
      const int nice = getpriority(PRIO_PROCESS, id_t(gettid()));
      const bool ok = setpriority(PRIO_PROCESS, id_t(gettid()), std::min(nice + kBelowNormalNice, 19)) == 0;
      {
        std::lock_guard<std::mutex> hold(start->lock);
        start->result = ok ? 1 : 0;
      }
      start->lowered.notify_all();
      if (ok) body();
    }).detach();
  } catch (const std::system_error&) {
    return false;
  }
  std::unique_lock<std::mutex> hold(start->lock);
  start->lowered.wait(hold, [&] { return start->result >= 0; });
  return start->result == 1;
}

namespace {
struct PingState {
  std::mutex lock;
  std::function<bool(const PingMessage&)> handler;
  std::vector<PingMessage> recorded;
};
// Never destroyed: a worker may still send while the program ends.
PingState& Ping() {
  static PingState* state = new PingState;
  return *state;
}
}  // namespace

bool SendPingMessage(const PingMessage& message) {
  std::function<bool(const PingMessage&)> handler;
  {
    std::lock_guard<std::mutex> hold(Ping().lock);
    Ping().recorded.push_back(message);
    handler = Ping().handler;
  }
  return handler ? handler(message) : true;
}

void SetPingHandler(std::function<bool(const PingMessage&)> handler) {
  std::lock_guard<std::mutex> hold(Ping().lock);
  Ping().handler = std::move(handler);
}

std::vector<PingMessage> RecordedPingMessages() {
  std::lock_guard<std::mutex> hold(Ping().lock);
  return Ping().recorded;
}

void ClearRecordedPingMessages() {
  std::lock_guard<std::mutex> hold(Ping().lock);
  Ping().recorded.clear();
}

}  // namespace plat
