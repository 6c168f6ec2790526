// Land tile rasterisers: the flat 44 x 44 diamond copied from land art, and
// the textured triangles of a tile whose corners stand at their own heights.
//
// Golden pictures depend on the exact integer rules of the triangle
// rasteriser (12-bit fixed point, the tie rules that pick the edges, the
// left edge one pixel left of the geometric one), so they are written out
// step by step in LandRaster.cpp and must not be "simplified".
//
// Both drawers write through the draw target of the world redraw
// (`SetDrawTarget`, render/DrawManager.h) and keep no state; the diamond's
// row table is built before the program starts. Each has a grey twin that
// passes every texel through `GraphicManager::GreyTable`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "render/DirtyRect.h"

constexpr int32_t kLandCellSize = 44;
constexpr int32_t kLandRows = 44;
constexpr int32_t kLandArtPixels = 1012;   // rows 2, 4, ..., 44, 44, ..., 2 pixels wide

// One row of the flat diamond: the first stored pixel drawn, the cell column
// of the first drawn pixel, the number of pixels drawn and the column after
// the last. The lower half is drawn one pixel narrower on each side than the
// art, so that neighbouring diamonds meet without overlap.
struct LandRow {
  int32_t firstPixel = 0;
  int32_t firstColumn = 0;
  int32_t count = 0;
  int32_t endColumn = 0;
};
extern const std::array<LandRow, kLandRows> LandRowTable;

// A land texture: 64 x 64 (size flag 0) or 128 x 128 (size flag 1) RGB555
// texels, texel (u, v) at v * size + u, as little-endian bytes.
struct LandTexture {
  const uint8_t* texels = nullptr;
  int32_t sizeFlag = 0;
  int32_t size() const { return sizeFlag ? 128 : 64; }
  int32_t shift() const { return sizeFlag ? 7 : 6; }
};
// The texture of a texture id through the texture files (index row 9, data
// row 10). False when absent, when the size flag is neither 0 nor 1 or when
// the item holds fewer bytes than its texels.
bool GetLandTexture(int32_t textureId, LandTexture* out);

// Corners are numbered 1 top, 2 right, 3 bottom, 4 left.
struct LandCornerUV {
  int32_t u, v;
};
// The texture coordinate of a corner for a size flag.
LandCornerUV LandCornerTexel(int32_t corner, int32_t sizeFlag);

struct TriangleVertex {
  int32_t x = 0;
  int32_t y = 0;
  int32_t corner = 1;
};

// The flat diamond of a land graphic with its cell's top-left at (x, y) of
// the draw target, clipped. Nothing when the art is absent (after the art-0
// fallback) or shorter than a diamond.
void DrawLandTile(int32_t graphic, int32_t x, int32_t y, const ScreenRect& clip);
void DrawLandTileGrey(int32_t graphic, int32_t x, int32_t y, const ScreenRect& clip);
// The art of a land graphic as the diamond takes it: null when absent
// (after the art-0 fallback) or shorter than a diamond. Good until the data
// caches change (data/DataChanges.h).
const uint8_t* LandTileArt(int32_t graphic);
// DrawLandTile with the art looked up by LandTileArt; nothing for null.
void DrawLandTileArt(const uint8_t* art, int32_t x, int32_t y, const ScreenRect& clip);

// One triangle of a stretched tile into destination (pitch pixels per row),
// each vertex carrying a light level 0 (full brightness) to 31 (darkest).
void DrawTexturedTriangle(uint16_t* destination, int32_t pitch, const LandTexture& texture, TriangleVertex a,
                          TriangleVertex b, TriangleVertex c, int32_t lightA, int32_t lightB, int32_t lightC,
                          const ScreenRect& clip);
void DrawTexturedTriangleGrey(uint16_t* destination, int32_t pitch, const LandTexture& texture, TriangleVertex a,
                              TriangleVertex b, TriangleVertex c, int32_t lightA, int32_t lightB, int32_t lightC,
                              const ScreenRect& clip);

// Corner heights top, right, bottom, left: true when |right - left| >=
// |top - bottom|, the tile then being cut along its top-bottom diagonal.
bool LandTileSplitsLeftRight(const int8_t corners[4]);
