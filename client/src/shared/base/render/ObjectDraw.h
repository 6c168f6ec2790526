// What the draw methods of land and objects read beyond the draw items: the
// roof cut-off's heights, the small graphic tables, the mode-to-span table,
// and the services of the parts around the renderer (house design, the world
// view's highlight, the update-range colouring and the circle of
// transparency); the attack target is the fighting state's
// (net/CombatServices.h).
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"
#include "render/DirtyRect.h"
#include "render/SkipDraw.h"
#include "render/Spans.h"
#include "world/UpdateRange.h"

class CDrawItem;
class CObj;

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

class ObjectDrawServices {
 public:
  virtual ~ObjectDrawServices() = default;
  // A house design is being shown; the designer's hue for an object (false:
  // none) and whether it hides the object.
  virtual bool DesignActive() { return false; }
  virtual bool DesignHue(CObj*, uint16_t*) { return false; }
  virtual bool DesignerHides(CObj*) { return false; }
  // The object under the pointer as the world-view gump keeps it.
  virtual CDrawItem* HighlightedObject() { return nullptr; }
  // The update-range colouring is on.
  virtual bool IsRangeColorEnabled() { return ::IsRangeColorEnabled(); }
  // The circle of transparency covers the object, and its blender.
  virtual bool UnderCircle(CObj*) { return false; }
  virtual void DrawThroughCircle(CObj*, SpanRoutine, const SkipImage&, const ScreenRect&, int32_t, int32_t) {}
};

using ObjectDrawServicesSlot = ServiceSlot<ObjectDrawServices>;
