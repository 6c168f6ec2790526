// Pausing a periodic timer (platform.h starts and stops them): a paused
// timer's thread sleeps until it is resumed or stopped, instead of waking
// every period for nothing; resumed, it ticks a period later. It may be
// paused from its own callback.
#pragma once

namespace plat {

struct PeriodicTimer;
void PausePeriodicTimer(PeriodicTimer* timer, bool paused);
// Whether the timer is paused now (false for none).
bool PeriodicTimerPaused(PeriodicTimer* timer);

}  // namespace plat
