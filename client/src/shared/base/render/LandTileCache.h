// The finished pixels of stretched land tiles, kept between frames.
//
// A stretched tile's two textured triangles cost tens of instructions a
// pixel, and what they produce depends only on the texture, the grey flag,
// the triangles' vertices relative to one another and the corner light
// levels: the rasteriser is exact integer arithmetic and moves with its
// vertices pixel for pixel, and its clip only chooses which of the same
// pixels are written. So a tile is rasterised once, unclipped, into an
// image of runs, and every later draw of an equal tile copies the runs that
// its clip keeps. A tile whose light, texture, heights or neighbours change
// has another key and is rasterised again.
//
// The images are shared by key, not owned by tiles, so nothing goes stale
// when a tile is released or reused; the cache is emptied whole when it
// outgrows its budget. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/DirtyRect.h"
#include "render/LandRaster.h"

// What a stretched tile draws: up to two triangles, in drawing order, with
// vertices relative to the tile's anchor and a light level per vertex.
struct LandTileLook {
  LandTexture texture;
  int32_t textureId = 0;
  bool grey = false;
  int32_t triangleCount = 0;
  TriangleVertex vertices[2][3];
  int32_t lights[2][3] = {};
};

// Draws the look with its anchor at (x, y) of destination (pitch pixels per
// row), clipped: the same pixels as DrawTexturedTriangle(Grey) on each
// triangle in turn.
void DrawLandTileLook(const LandTileLook& look, uint16_t* destination, int32_t pitch, int32_t x, int32_t y,
                      const ScreenRect& clip);

// A look resolved to its kept image, for a tile to keep between frames: it
// stays good while the cache's generation is the one it was taken at (the
// cache empties whole). `direct` is a look the cache can not keep, drawn
// through DrawLandTileLook each time.
struct LandTileImageRef {
  const void* image = nullptr;
  uint64_t generation = 0;
  bool direct = false;
};
// The kept image of a look, rasterised at first use.
LandTileImageRef ResolveLandTileLook(const LandTileLook& look);
// The generation a reference must carry to be good.
uint64_t LandTileImageGeneration();
// Draws a resolved image with its look's anchor at (x, y) of destination,
// clipped (nothing for a direct one).
void DrawLandTileImage(const LandTileImageRef& ref, uint16_t* destination, int32_t pitch, int32_t x, int32_t y,
                       const ScreenRect& clip);

// The rows [top, bottom) (target rows) of a resolved image with its look's
// anchor at (x, y), copied front to back into the window of `width` columns
// (at most kMaskedWindow) from `windowLeft` as CopyRowRunsUnderWritten does:
// `to` is the target pixel of the window's first column in row `top`,
// `written` that row's entry. Only where masked moves are had.
void CopyLandTileImageUnderWritten(const LandTileImageRef& ref, int32_t x, int32_t y, int32_t top, int32_t bottom,
                                   int32_t windowLeft, int32_t width, uint16_t* to, int32_t pitch,
                                   uint16_t* written);
// The target rows [top, bottom) a resolved image with its anchor at y
// covers; false for one that draws nothing.
bool LandTileImageRows(const LandTileImageRef& ref, int32_t y, int32_t* top, int32_t* bottom);

// Forgets every kept image.
void ClearLandTileImages();
// The images kept and their bytes (tests and statistics).
size_t LandTileImageCount();
size_t LandTileImageBytes();
