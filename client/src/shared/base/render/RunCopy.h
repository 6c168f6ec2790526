// A short run of pixels copied in place, for the drawers whose runs are a
// few dozen pixels long: a library call per run would cost more than the
// copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The drawers whose loops copy runs are made twice, with 32-byte moves for
// the processors that have them (`KO_WIDE_MOVES` on that version, chosen at
// run time by `HasWideMoves`) and with 16-byte ones for the rest.
#if defined(__x86_64__)
#define KO_WIDE_MOVES __attribute__((target("avx2")))
// Whether the wide versions run: what the processor has, until a test turns
// them off to run the others.
inline bool& WideMovesChoice() {
  static bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return wide;
}
#else
#define KO_WIDE_MOVES
inline bool& WideMovesChoice() {
  static bool wide = false;
  return wide;
}
#endif
inline bool HasWideMoves() { return WideMovesChoice(); }

// 32 bytes from `source` to `to`, neither aligned, through a vector value:
// inside a KO_WIDE_MOVES function one 32-byte load and one store. (A plain
// 32-byte memcpy between the buffers is split into two 16-byte moves under
// the compiler's generic tuning.)
[[gnu::always_inline]] inline void Move32(uint8_t* to, const uint8_t* source) {
  using Wide = char __attribute__((vector_size(32)));
  Wide v;
  memcpy(&v, source, sizeof v);
  memcpy(to, &v, sizeof v);
}

// `count` pixels (1 or more) from source bytes (little-endian, maybe
// unaligned) to destination. Fixed-size copies compile to single moves; the
// last one of a run ends exactly at its end, overlapping the one before.
// `kWide` (only inside a KO_WIDE_MOVES function) copies long runs 32 bytes
// at a time.
template <bool kWide = false>
[[gnu::always_inline]] inline void CopyRunPixels(uint16_t* destination, const uint8_t* source, int32_t count) {
  auto* to = reinterpret_cast<uint8_t*>(destination);
  const size_t bytes = 2 * size_t(count);
  if (kWide && count >= 16) {
    for (size_t i = 0; i + 32 < bytes; i += 32) Move32(to + i, source + i);
    Move32(to + bytes - 32, source + bytes - 32);
  } else if (count >= 8) {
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
