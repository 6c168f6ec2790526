// Reference pictures for the window and screen comparisons: 24-bit BMP
// files written from a picture's pixels, as a test library's author keeps
// them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "render/GraphicManager.h"
#include "support/TestSupport.h"

namespace test {

// A 24-bit BMP of width x height whose pixel at (row i, column j) is
// rgb(i, j) as B | G << 8 | R << 16, rows bottom-up; `cut` bytes short of
// its end.
inline void WriteBmp(const std::string& path, int32_t width, int32_t height,
                     const std::function<uint32_t(int32_t, int32_t)>& rgb, size_t cut = 0) {
  std::string b(54, '\0');
  auto put = [&b](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(10, 54), put(14, 40), put(18, uint32_t(width)), put(22, uint32_t(height));
  b[26] = 1, b[28] = 24;
  for (int32_t i = height - 1; i >= 0; --i)
    for (int32_t j = 0; j < width; ++j) {
      const uint32_t c = rgb(i, j);
      b += char(c), b += char(c >> 8), b += char(c >> 16);
    }
  put(2, uint32_t(b.size()));
  if (cut) b.resize(b.size() - cut);
  WriteText(path, b);
}

// A picture's pixel as B | G << 8 | R << 16 in the buffer's format.
inline uint32_t Widened(uint16_t p) {
  if (Use565()) return uint32_t(p & 31) << 3 | uint32_t((p >> 5) & 63) << 10 | uint32_t((p >> 11) & 31) << 19;
  return uint32_t(p & 31) << 3 | uint32_t((p >> 5) & 31) << 11 | uint32_t((p >> 10) & 31) << 19;
}

}  // namespace test
