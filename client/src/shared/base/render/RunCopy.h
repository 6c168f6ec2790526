// A short run of pixels copied in place, for the drawers whose runs are a
// few dozen pixels long: a library call per run would cost more than the
// copy.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The drawers of a clip a few columns wide (a walking step's upright strip)
// get a third version with masked moves (`KO_MASKED_MOVES`, chosen at run
// time by `HasMaskedMoves`): a row cut to the clip is then one masked load
// and one masked store, whatever its length and wherever it is cut, with no
// choice of moves per row.
#if defined(__x86_64__)
#define KO_MASKED_MOVES __attribute__((target("avx2,avx512f,avx512bw,avx512vl")))
inline bool& MaskedMovesChoice() {
  static bool masked = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vl") != 0;
  }();
  return masked;
}
#else
#define KO_MASKED_MOVES
inline bool& MaskedMovesChoice() {
  static bool masked = false;
  return masked;
}
#endif
inline bool HasMaskedMoves() { return MaskedMovesChoice(); }

// The widest clip, in pixels, whose rows the masked version copies in one
// move each.
constexpr int32_t kMaskedWindow = 16;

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

#if defined(__x86_64__)
// Pixels [lo, hi) of a window of kMaskedWindow pixels (0 <= lo < hi <=
// kMaskedWindow): `to` is the window's first pixel in the target and
// `source` the address its pixel would have in the art (little-endian,
// maybe unaligned). Only the pixels [lo, hi) are read and written: the
// masked-off ones are neither touched nor able to fault, so `source` may
// lie before the run's first pixel, or past its end.
__attribute__((always_inline, target("avx2,avx512f,avx512bw,avx512vl"))) inline void CopyWindowPixels(
    uint16_t* to, uintptr_t source, int32_t lo, int32_t hi) {
  const __mmask16 keep = __mmask16(((1u << hi) - 1u) & ~((1u << lo) - 1u));
  const __m256i pixels = _mm256_maskz_loadu_epi16(keep, reinterpret_cast<const void*>(source));
  _mm256_mask_storeu_epi16(to, keep, pixels);
}

// A run over the columns [from, until) of a window `width` (at most
// kMaskedWindow) columns wide, copied front to back: only its pixels that
// `*written` (a bit per column of the row) does not hold are copied, and
// the run's columns are then held. `source` is the address the run's
// pixel of window column 0 would have.
__attribute__((always_inline, target("avx2,avx512f,avx512bw,avx512vl"))) inline void CopyWindowUnderWritten(
    uint16_t* to, uintptr_t source, int64_t from, int64_t until, int32_t width, uint16_t* written) {
  // Without a branch: a row's test would be guessed wrong about as often
  // as not, and a move of no pixel touches nothing.
  const uint32_t first = uint32_t(std::clamp<int64_t>(from, 0, width));
  const uint32_t end = uint32_t(std::clamp<int64_t>(until, 0, width));
  const uint32_t run = ((1u << end) - 1u) & ~((1u << first) - 1u);
  const __mmask16 open = __mmask16(run & ~uint32_t(*written));
  *written = uint16_t(*written | run);
  const __m256i pixels = _mm256_maskz_loadu_epi16(open, reinterpret_cast<const void*>(source));
  _mm256_mask_storeu_epi16(to, open, pixels);
}
#endif
