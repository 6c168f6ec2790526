// Small painting helpers the kit's picture writers share: 15-bit colours
// that are never 0 (0 is transparent in every art format), lighter and
// darker shades, mixing, a position hash for textures, and pixel writes that
// stay inside the picture.
#pragma once

#include <algorithm>
#include <cstdint>

#include "tools/datakit/ArtWriter.h"
#include "tools/datakit/DataKit.h"

namespace datakit {

inline int32_t RedOf(uint16_t c) { return (c >> 10) & 31; }
inline int32_t GreenOf(uint16_t c) { return (c >> 5) & 31; }
inline int32_t BlueOf(uint16_t c) { return c & 31; }

inline uint16_t Solid(int32_t r, int32_t g, int32_t b) {
  const uint16_t c = Rgb(uint32_t(std::clamp(r, 0, 31)), uint32_t(std::clamp(g, 0, 31)), uint32_t(std::clamp(b, 0, 31)));
  return c ? c : Rgb(0, 0, 1);
}
inline uint16_t Mix(uint16_t a, uint16_t b, int32_t t256) {
  auto m = [&](int32_t x, int32_t y) { return x + (y - x) * t256 / 256; };
  return Solid(m(RedOf(a), RedOf(b)), m(GreenOf(a), GreenOf(b)), m(BlueOf(a), BlueOf(b)));
}
inline uint16_t Brighten(uint16_t c, int32_t delta) {
  return Solid(RedOf(c) + delta, GreenOf(c) + delta, BlueOf(c) + delta);
}
inline uint32_t Hash(int32_t x, int32_t y, uint32_t salt) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + salt * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
inline KitPicture Blank(int32_t width, int32_t height) {
  KitPicture p;
  p.width = width;
  p.height = height;
  p.pixels.assign(size_t(width) * size_t(height), 0);
  return p;
}
inline void Put(KitPicture* p, int32_t x, int32_t y, uint16_t c) {
  if (x >= 0 && y >= 0 && x < p->width && y < p->height) p->pixels[size_t(y) * size_t(p->width) + size_t(x)] = c;
}

}  // namespace datakit
