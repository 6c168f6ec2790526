// The circle of transparency: tall scenery in front of the player is drawn
// fading from fully transparent at a screen point (the middle of the game
// window unless configured) to opaque at the circle's rim, so that the
// player shows through.
#pragma once

#include <cstdint>

#include "render/DirtyRect.h"
#include "render/SkipDraw.h"
#include "render/Spans.h"

class CObj;

class CCircleOfTransparency {
 public:
  static constexpr int32_t kMinRadius = 2, kMaxRadius = 256, kStartRadius = 64;

  CCircleOfTransparency();

  // r <= 1 becomes 2, r > 256 becomes 256.
  void SetRadius(int32_t r);
  // Negative values become 0; limited to the game window.
  void SetCentre(int32_t x, int32_t y);
  // Radius squared, the shift, the blend and the bounding rectangle.
  void Recompute();
  // A static (or a placement-preview part) not of graphics 6038-6066 whose
  // top rises more than 5 above the player and whose screen rectangle
  // overlaps the circle's bounding rectangle.
  bool Covers(CObj* object) const;

  // blend(a, b, d2) per 5-bit channel: d2 * a + (r2 - d2) * b over r2,
  // through the blend operation of the radius.
  uint16_t Blend(uint16_t a, uint16_t b, int32_t d2) const { return blend(*this, a, b, d2); }
  bool UsesShift() const { return blend == BlendByShift; }

  // The blend operations: a right shift when the radius squared is a power
  // of two, an integer division otherwise.
  using BlendOperation = uint16_t (*)(const CCircleOfTransparency&, uint16_t, uint16_t, int32_t);
  static uint16_t BlendByShift(const CCircleOfTransparency& c, uint16_t a, uint16_t b, int32_t d2);
  static uint16_t BlendByDivision(const CCircleOfTransparency& c, uint16_t a, uint16_t b, int32_t d2);

  int32_t left = 0, top = 0, right = 0, bottom = 0;
  int32_t radius = kStartRadius;
  int32_t radiusSquared = 0;
  int32_t shift = 0;
  int32_t centreX = 0, centreY = 0;
  BlendOperation blend = BlendByShift;
};

// The one instance, built before the program starts.
extern CCircleOfTransparency g_CircleOfTransparency;

// One run piece through the circle: pixels outside it go to the span, those
// inside are blended with what lies under them by their distance.
void BlendRunWithCircle(SpanRoutine span, uint16_t* destination, const uint16_t* source, int32_t count);
// DrawSkipImageClipped with every run piece blended by the circle.
void DrawSkipImageCircle(SpanRoutine span, const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y);
