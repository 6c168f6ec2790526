/*
 * Decides which scenery fades around a screen point and blends its pixels by their squared
 * distance from that point. The setters store a clamped radius or centre and then call Recompute,
 * which derives the squared radius, the blend routine and the bounding box read elsewhere. Drawing
 * walks an image's clipped runs; each run reads the one global circle, gives pixels outside it to
 * the span and mixes those inside with what the target already holds.
 */
#include "render/CircleOfTransparency.h"

#include <algorithm>
#include <bit>

#include "app/Presentation.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "world/WorldLists.h"
#include "world/Mobile.h"
#include "world/WorldObject.h"

CCircleOfTransparency g_CircleOfTransparency;

namespace {

constexpr int32_t kStartWindowWidth = 640, kStartWindowHeight = 480;
constexpr int32_t kFirstUnfaded = 6038, kLastUnfaded = 6066;
constexpr int32_t kRiseAbovePlayer = 5;

// Zero means "not a power of two": radius 64 gives 4096 and a shift of 12, radius 50 gives 2500
// and 0, which makes Recompute choose division.
int32_t Log2OfPowerOfTwo(int32_t v) {
  return v > 0 && std::has_single_bit(uint32_t(v)) ? std::countr_zero(uint32_t(v)) : 0;
}

}  // namespace

CCircleOfTransparency::CCircleOfTransparency() {
  centreX = kStartWindowWidth / 2;
  centreY = kStartWindowHeight / 2;
  Recompute();
}

void CCircleOfTransparency::SetRadius(int32_t r) {
  radius = std::clamp(r, kMinRadius, kMaxRadius);
  Recompute();
}

void CCircleOfTransparency::SetCentre(int32_t x, int32_t y) {
  // The upper limit is applied last, so a window of width 0 gives -1; std::clamp would be
  // undefined with its limits crossed like that.
  centreX = std::min(std::max(x, 0), GetGameWindowWidth() - 1);
  centreY = std::min(std::max(y, 0), GetGameWindowHeight() - 1);
  Recompute();
}

void CCircleOfTransparency::Recompute() {
  radiusSquared = radius * radius;
  shift = Log2OfPowerOfTwo(radiusSquared);
  blend = shift > 0 ? BlendByShift : BlendByDivision;
  left = centreX - radius - 1;
  top = centreY - radius - 1;
  right = centreX + radius + 1;
  bottom = centreY + radius + 1;
}

bool CCircleOfTransparency::Covers(CObj* object) const {
  CPlayerMobile* player = WorldLists::player;
  if (!object || !player || object->IsDropOnScroll()) return false;
  if (object->graphic >= kFirstUnfaded && object->graphic <= kLastUnfaded) return false;
  if (object->z + object->GetHeight() <= player->z + kRiseAbovePlayer) return false;
  const ScreenRect onScreen{object->left - DrawView::offsetX, object->top - DrawView::offsetY,
                            object->right - DrawView::offsetX, object->bottom - DrawView::offsetY};
  return RectsIntersect(onScreen, ScreenRect{left, top, right, bottom});
}

namespace {

// Each 5-bit channel weighted by the squared distance, then scaled down.
template <class Scale>
uint16_t BlendChannels(int32_t r2, uint16_t a, uint16_t b, int32_t d2, Scale scale) {
  // The weights d2 and rest add up to r2, so a channel stays within 0-31 while d2 is in 0..r2.
  // With r2 4096, d2 1024, a 31 and b 0, the sum 31744 shifted by 12 gives 7.
  const int32_t rest = r2 - d2;
  auto channel = [&](int32_t at) {
    const int32_t ca = (a >> at) & 31, cb = (b >> at) & 31;
    return scale(d2 * ca + rest * cb) & 31;
  };
  return uint16_t(channel(10) << 10 | channel(5) << 5 | channel(0));
}

}  // namespace

uint16_t CCircleOfTransparency::BlendByShift(const CCircleOfTransparency& c, uint16_t a, uint16_t b, int32_t d2) {
  return BlendChannels(c.radiusSquared, a, b, d2, [&](int32_t sum) { return sum >> c.shift; });
}

uint16_t CCircleOfTransparency::BlendByDivision(const CCircleOfTransparency& c, uint16_t a, uint16_t b,
                                                int32_t d2) {
  return BlendChannels(c.radiusSquared, a, b, d2, [&](int32_t sum) { return sum / c.radiusSquared; });
}

void BlendRunWithCircle(SpanRoutine span, uint16_t* destination, const uint16_t* source, int32_t count) {
  const CCircleOfTransparency& c = g_CircleOfTransparency;
  // The pixel's place in the game window, from the target's base.
  const int32_t width = std::max(DrawTargetPitch(), 1);
  const int64_t index = destination - DrawTargetBase();
  // Found once from the first pixel, so a run must not continue past the end of its row.
  const int32_t row = int32_t(index / width), column = int32_t(index % width);
  const int32_t dy2 = (row - c.centreY) * (row - c.centreY);
  if (dy2 > c.radiusSquared) {
    span(destination, source, count);
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t dx = column + i - c.centreX;
    const int32_t d2 = dy2 + dx * dx;
    if (d2 > c.radiusSquared) {
      span(destination + i, source + i, 1);
    } else if (span == SpanCopy) {
      destination[i] = c.Blend(source[i], destination[i], d2);
    } else {
      // The span works on a copy that starts as the target's pixel, so one that reads or leaves
      // its destination still behaves, and the old pixel remains for the blend.
      uint16_t drawn = destination[i];
      span(&drawn, source + i, 1);
      destination[i] = c.Blend(drawn, destination[i], d2);
    }
  }
}

void DrawSkipImageCircle(SpanRoutine span, const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y) {
  // The callback captures nothing; the span reaches it through a pointer to this function's own
  // parameter, valid only until the return.
  WalkSkipImageClipped(
      image, clip, x, y,
      [](void* context, uint16_t* destination, const uint16_t* source, int32_t count, int32_t, int32_t) {
        BlendRunWithCircle(*static_cast<SpanRoutine*>(context), destination, source, count);
      },
      &span);
}
