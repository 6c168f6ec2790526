// A short run of pixels copied in place, for the drawers whose runs are a
// few dozen pixels long: a library call per run would cost more than the
// copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// `count` pixels (1 or more) from source bytes (little-endian, maybe
// unaligned) to destination. Fixed-size copies compile to single moves; the
// last one of a run ends exactly at its end, overlapping the one before.
inline void CopyRunPixels(uint16_t* destination, const uint8_t* source, int32_t count) {
  auto* to = reinterpret_cast<uint8_t*>(destination);
  const size_t bytes = 2 * size_t(count);
  if (count >= 8) {
    for (size_t i = 0; i + 16 < bytes; i += 16) memcpy(to + i, source + i, 16);
    memcpy(to + bytes - 16, source + bytes - 16, 16);
  } else if (count >= 4) {
    memcpy(to, source, 8);
    memcpy(to + bytes - 8, source + bytes - 8, 8);
  } else if (count >= 2) {
    memcpy(to, source, 4);
    memcpy(to + bytes - 4, source + bytes - 4, 4);
  } else {
    memcpy(to, source, 2);
  }
}
