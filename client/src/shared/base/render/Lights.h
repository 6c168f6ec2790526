// Lights and light blending: the world darkened by the time of day and lit
// by its light sources.
//
// After the redraw has painted a dirty rectangle, the lighting pass cuts it
// into blocks of at most 64 x 48 pixels. For each block it builds a light
// map (a darkness level 0..31 per pixel, per channel when coloured lighting
// is on), starts it at the ambient level, lets every visible light source
// brighten it through its shape, and darkens the block's pixels through
// `LevelTable`. The pass runs on every redrawn rectangle, even at full
// daylight, because it is also where the world's RGB555 pixels take the
// back buffer's format: with `use565` on it writes RGB565.
//
// The shapes come from "lightidx.mul" (12-byte records per light id) and
// "light.mul" (each shape's intensities, 0..31, row after row), mapped at
// start-up by `thelightthingie` and kept until exit. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "render/DirtyRect.h"

class CObj;
class CDrawItem;

constexpr const char* kLightIndexFileName = "lightidx.mul";
constexpr const char* kLightShapeFileName = "light.mul";
constexpr int32_t kLightIndexRecordSize = 12;
// Light ids run 0..99; an id of 100 or more means no light.
constexpr int32_t kLightIdCount = 100;
constexpr int32_t kLightBlockWidth = 64;
constexpr int32_t kLightBlockHeight = 48;
constexpr int32_t kMaxLightLevel = 31;

// Ambient levels of a deep night (`DarkNights`).
constexpr int32_t kDarkNightColouredLevel = 30;
constexpr int32_t kDarkNightMonoLevel = 24;

// One light shape: width x height intensities inside light.mul.
struct LightShape {
  const uint8_t* data = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

class thelightthingie {
 public:
  // Maps the two files from the data folder. A file that cannot be mapped
  // leaves its view empty (reported by the mapped-file class): no light is
  // then drawn.
  static void startup();
  static void shutdown();
  // The shape of a light id; false when the id has no record or its record
  // does not lie inside the files (reported once per id).
  static bool GetShape(int32_t lightId, LightShape* shape);
};

// The four light curves, indexed by a shape intensity 0..31.
extern const uint8_t kLightCurveA[32];
extern const uint8_t kLightCurveB[32];
extern const uint8_t kLightCurveC[32];
extern const uint8_t kLightCurveD[32];

// The colour code of a light source's graphic (666 for a white light).
int32_t LightColourCode(uint16_t graphic);

// The ambient darkness of a block from the global level, the personal level
// of the player and `DarkNights`.
int32_t AmbientLightLevel(bool coloured);

// The object whose position a light source takes: for an object carried or
// worn, what holds it; otherwise the source itself.
CObj* LightHolder(CObj* source);
// The light id of a source (100 or more: none), without the coloured pass's
// graphic overrides.
int32_t LightIdOf(CObj* source, CObj* holder);
// The world-screen rectangle that a shape of width x height covers for a
// source held by `holder`.
ScreenRect LightRectOf(CDrawItem* holder, int32_t width, int32_t height);

// Dirties the rectangle a source lights; nothing for ids of 100 or more.
void DirtyLightRect(CObj* source);

// The light sources over the frame's rectangles (game window) gathered once
// for a frame of many rectangles: until ForgetFrameLights, the passes of the
// same kind (coloured or not) over those rectangles take theirs from this
// list instead of walking every light per rectangle. Nothing that moves a
// light or hides its holder may happen in between.
void GatherFrameLights(const std::vector<ScreenRect>& rects, bool coloured);
void ForgetFrameLights();

// The lighting pass over one dirty rectangle of the game window, drawn just
// before through the drawing base.
void LightPassColoured(const ScreenRect& rect);
void LightPassMono(const ScreenRect& rect);

// Brightens a block's coloured light map from a shape whose rectangle on
// screen is `shapeRect`, over `part` (the block's part that the light
// covers; screen coordinates like the block). The map is planar: the block's
// red levels, then its green, then its blue. Each channel is lowered by the
// colour code's curve and never below 0.
struct BlendLightShape {
  static void Apply(int32_t colourCode, const LightShape& shape, const ScreenRect& shapeRect, const ScreenRect& block,
                    const ScreenRect& part, int8_t* map);
};
