/*
 * Draws the effect pictures from formulas: missile, sparkle and explosion frames as item art,
 * lightning and snow as gump art. The table `kKitEffectAnimations` drives the item art, giving
 * both the numbers of the items and the frame count the drawing scales to. The gump arts are
 * listed, recognised and drawn by three functions that have to agree on the same numbers. Nothing
 * here depends on a seed, so the pictures are the same in every installation.
 */
#include "tools/datakit/EffectArtWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace datakit {

namespace {

constexpr int32_t kStaticArtBase = 0x4000;
constexpr int32_t kLightningFirst = 20000, kLightningCount = 10;
constexpr int32_t kSnowArts[] = {6000, 6001};

KitPicture Blank(int32_t w, int32_t h) {
  KitPicture p;
  p.width = w;
  p.height = h;
  p.pixels.assign(size_t(w) * size_t(h), 0);
  return p;
}

void Put(KitPicture* p, int32_t x, int32_t y, uint16_t c) {
  if (x >= 0 && y >= 0 && x < p->width && y < p->height) p->pixels[size_t(y) * size_t(p->width) + size_t(x)] = c;
}

// A bolt pointing right (the missile flies along its x axis), its glow
// pulsing with the frame.
KitPicture MissileFrame(int32_t k) {
  KitPicture p = Blank(28, 12);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t dy = std::abs(2 * y - (p.height - 1));
      const int32_t reach = x * p.height / p.width;   // a wedge, wide at the head
      if (dy > reach) continue;
      // Cooler away from the middle line, towards the tail and with each frame. The inner `min`
      // keeps the difference from going below 0 before it becomes unsigned.
      const uint32_t hot = uint32_t(31 - std::min(31, dy * 3 + (p.width - x) / 2 + k));
      // The `| 1` sets the lowest blue bit, so a drawn pixel cannot equal the 0 that `Blank` fills
      // with.
      Put(&p, x, y, Rgb(31, 8 + hot * 2 / 3, hot / 3) | 1);
    }
  return p;
}

// A ring of sparks that grows and fades.
KitPicture RingFrame(int32_t k, int32_t frames, int32_t size, uint16_t hot, uint16_t cool) {
  KitPicture p = Blank(size, size);
  const double c = (size - 1) / 2.0;
  // The radius runs from 3 in the first frame to the picture's edge in the last: at size 40 with
  // 10 frames, from 3 to 19.5. The `max` avoids dividing by zero for a single frame.
  const double r = 3 + (c - 3) * k / std::max(1, frames - 1);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x) {
      const double d = std::hypot(x - c, y - c);
      // The hot core shows only in the first half of the frames. Afterwards just the ring is left,
      // with every third diagonal missing.
      if (d <= r * 0.45 && k < frames / 2)
        Put(&p, x, y, hot);
      else if (std::abs(d - r) < 2.0 && (x + y + k) % 3 != 0)
        Put(&p, x, y, cool);
    }
  return p;
}

KitPicture EffectFrame(uint16_t graphic, int32_t k, int32_t frames) {
  if (graphic == kKitMissileArt) return MissileFrame(k);
  if (graphic == kKitSparkleArt) return RingFrame(k, frames, 40, Rgb(28, 31, 31) | 1, Rgb(10, 20, 31) | 1);
  if (graphic == kKitBigExplosionArt) return RingFrame(k, frames, 56, Rgb(31, 31, 20) | 1, Rgb(31, 12, 2) | 1);
  return RingFrame(k, frames, 44, Rgb(31, 28, 10) | 1, Rgb(28, 8, 2) | 1);
}

// A jagged bolt from the top edge to the bottom, each number its own path.
KitPicture LightningPicture(int32_t number) {
  KitPicture p = Blank(48, 160);
  uint32_t state = uint32_t(number) * 2654435761u;
  int32_t x = p.width / 2;
  for (int32_t y = 0; y < p.height; ++y) {
    if (y % 8 == 0) {
      state = state * 1664525u + 1013904223u;
      // The top four bits give a step of -7 to 8 every eight rows. The clamp keeps `x` within 4 to
      // 43, so the seven-pixel stroke stays inside the picture.
      x = std::clamp(x + int32_t(state >> 28) - 7, 4, p.width - 5);
    }
    for (int32_t dx = -3; dx <= 3; ++dx) Put(&p, x + dx, y, std::abs(dx) <= 1 ? Rgb(31, 31, 31) | 1 : Rgb(20, 22, 31) | 1);
  }
  return p;
}

}  // namespace

// A graphic's frames take the numbers right after it, so the ranges must not meet: the explosion's
// 11 frames end at 14011, before 14027.
const KitAnimation kKitEffectAnimations[] = {
    {kKitMissileArt, 5, 1, 0},
    {kKitSparkleArt, 10, 1, 0},
    {kKitExplosionArt, 11, 1, 0},
    {kKitBigExplosionArt, 9, 1, 0},
};
// The header declares the array without a size, so other files need this count to walk it.
const size_t kKitEffectAnimationCount = sizeof kKitEffectAnimations / sizeof kKitEffectAnimations[0];

std::vector<KitItem> BuildEffectArtItems() {
  std::vector<KitItem> items;
  for (const KitAnimation& a : kKitEffectAnimations)
    for (int32_t k = 0; k < a.frameCount; ++k)
      items.push_back(KitItem{kStaticArtBase + a.graphic + k, 0, EncodeSkipDraw(EffectFrame(a.graphic, k, a.frameCount))});
  return items;
}

bool IsKitEffectGumpArt(int32_t number) {
  return (number >= kLightningFirst && number < kLightningFirst + kLightningCount) || number == kSnowArts[0] ||
         number == kSnowArts[1];
}

void AddEffectGumpArtNumbers(std::vector<int32_t>* numbers) {
  for (int32_t n = kLightningFirst; n < kLightningFirst + kLightningCount; ++n) numbers->push_back(n);
  for (int32_t n : kSnowArts) numbers->push_back(n);
}

// Expects a number that `IsKitEffectGumpArt` accepts. Both snow numbers give the same flake.
KitPicture KitEffectGumpPicture(int32_t number) {
  if (number >= kLightningFirst) return LightningPicture(number);
  // A white flake on blue, the size of a weather particle.
  KitPicture p = Blank(3, 3);
  // Odd places are the four side pixels; the corners and the centre stay blue.
  for (int32_t i = 0; i < 9; ++i) p.pixels[size_t(i)] = i % 2 ? Rgb(31, 31, 31) : Rgb(0, 0, 30);
  return p;
}

}  // namespace datakit
