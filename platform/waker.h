// A wait on one socket that another thread can end at once: a worker that
// sleeps until its socket has data or its next deadline, and must still
// stop promptly when it is told to, waits through a waker instead of
// waking now and then to look at a flag.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace plat {

struct Waker;   // opaque
// Null when the system refuses the handles it needs.
Waker* CreateWaker();
void DestroyWaker(Waker* waker);
// Ends the wait in progress, or the next one when none is (a wake is kept
// until a wait takes it; several wakes before it count as one).
void Wake(Waker* waker);

constexpr uint32_t kWaitWithoutLimit = 0xFFFFFFFFu;
enum class WakeReason { TimedOut, SocketReady, Woken };
// Waits at most timeoutMs of real time (kWaitWithoutLimit: none) until `s`
// can be read or the waker is woken; kNoSocket waits for the waker alone.
// A null waker waits for the socket alone.
WakeReason WaitForSocketOrWake(SocketHandle s, Waker* waker, uint32_t timeoutMs);

}  // namespace plat
