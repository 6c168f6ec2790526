// The SDL audio device, for the mixer's own files. Nothing outside platform/
// includes this.
#pragma once

#include <cstdint>

namespace plat::sdlaudio {

// Opens the default output device at `rate`, stereo, 16-bit, and starts its
// thread pulling the mix; false (the platform's last error set) without one.
bool Open(uint32_t rate);
void Close();

}  // namespace plat::sdlaudio
