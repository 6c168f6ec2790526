// What the draw methods of land and objects read beyond the draw items: the
// roof cut-off's heights, the small graphic tables and the mode-to-span
// table. The parts around the renderer answer through their own slots: the
// house designer's hues and hiding (house/HouseServices.h), the world view's
// highlighted object (windows/WindowServices.h) and the attack target
// (net/CombatServices.h); the circle of transparency is the renderer's own
// (render/CircleOfTransparency.h) and the update-range colouring the
// world's (world/UpdateRange.h).
#pragma once

#include <cstdint>

#include "render/DirtyRect.h"
#include "render/SkipDraw.h"
#include "render/Spans.h"

class CDrawItem;

// The roof cut-off: items at or above the cut height are hidden (127:
// nothing cut). DrawManager::ComputeRoofZ writes the heights and raises the
// refresh flag while the see-through states of the 0x20000 objects are to
// be computed again.
struct RoofCut {
  static constexpr int32_t kNothingCut = 127;
  static inline int32_t cutHeight = kNothingCut;
  static inline int32_t floodHeight = kNothingCut;
  static inline bool refreshSeeThrough = false;
};

// Draw-mode bits of an object.
constexpr uint32_t kDrawModeHued = 0x2;
constexpr uint32_t kDrawModeNotDrawn = 0x4;
constexpr uint32_t kDrawModeTranslucent = 0x8;
constexpr uint32_t kDrawModeBlood = 0x10;
constexpr uint32_t kDrawModeTileBits = 0x60008;   // tile-data bits passed through

// The span of a mode value; null when nothing is drawn.
SpanRoutine SpanForDrawMode(uint32_t mode);

// Art drawn for censored graphics while `CensorFlesh` is on.
constexpr int32_t kCensoredArt = 24871;
// The hue of the grey world (ghosts, status bit 0x80, out of range) and the
// hue table entry of a highlighted object.
constexpr uint16_t kGreyWorldHue = 995;
constexpr int32_t kHighlightHueEntry = 53;

// Graphic plus increment.
bool IsCensoredGraphic(int32_t graphic);
bool IsBloodGraphic(int32_t graphic);
// Graphics 1, 8600-8610, 8612 and 8636.
bool IsNeverDrawnGraphic(int32_t graphic);
// The see-through group of a graphic, -1 for none.
int32_t SeeThroughGroup(int32_t graphic);

// A hidden world object of the foliage flag is still drawn, translucent.
bool IsTranslucentHidden(CDrawItem* item);
