// What the busy world's loads share: the client thread's CPU time of a step,
// a server packet delivered through the client's own dispatch, and a drawn
// frame of the program.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include "app/App.h"
#include "app/MainLoop.h"
#include "app/Presentation.h"
#include "net/GameSock.h"
#include "platform/platform.h"
#include "tools/shard/ShardPackets.h"

namespace busyworld {

inline double ThreadNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
}

// The client thread's CPU time of `f`, in nanoseconds.
template <class F>
double CpuNs(F&& f) {
  const double start = ThreadNs();
  f();
  benchmark::ClobberMemory();
  return ThreadNs() - start;
}

inline void Deliver(const shard::Packet& p) {
  if (gGameSock) gGameSock->DispatchPacket(p.data(), p.size());
}

// A drawn frame of the program: the clock moves by two frames, so that the
// world steps (every 76 ms at most) and the windows are composed.
inline void Frame() {
  plat::AdvanceVirtualClock(2 * g_FrameInterval);
  CApp::FrameTick(0);
  benchmark::DoNotOptimize(BackBufferPixels());
}

}  // namespace busyworld
