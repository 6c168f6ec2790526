#include "render/LandRaster.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "data/CDHDCache.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/RunCopy.h"
#include "render/SkipDraw.h"
#include "render/Spans.h"

namespace {

constexpr int32_t kLandHalfRows = 22;
constexpr int32_t kFixedShift = 12;
constexpr int32_t kFixedOne = 1 << kFixedShift;
constexpr int32_t kMaxLightLevel = kChannelLevels - 1;

constexpr std::array<LandRow, kLandRows> BuildLandRowTable() {
  std::array<LandRow, kLandRows> rows{};
  int32_t artStart = 0;
  for (int32_t r = 0; r < kLandRows; ++r) {
    const int32_t artWidth = r < kLandHalfRows ? 2 * r + 2 : 2 * (kLandRows - r);
    LandRow& row = rows[size_t(r)];
    if (r < kLandHalfRows) {
      row.firstPixel = artStart;
      row.firstColumn = kLandHalfRows - 1 - r;
      row.count = artWidth;
    } else {
      row.firstPixel = artStart + 1;
      row.firstColumn = r - (kLandHalfRows - 1);
      row.count = artWidth - 2;
    }
    row.endColumn = row.firstColumn + row.count;
    artStart += artWidth;
  }
  return rows;
}

inline uint16_t TexelAt(const uint8_t* texels, int32_t index) {
  const uint8_t* p = texels + 2 * size_t(index);
  return uint16_t(p[0] | (p[1] << 8));
}

inline uint16_t Lit(uint16_t texel, int32_t level) {
  const uint8_t* scale = LevelTable[level];
  return uint16_t((scale[RedOf(texel)] << 10) | (scale[GreenOf(texel)] << 5) | scale[BlueOf(texel)]);
}

const uint8_t* DiamondArt(int32_t graphic) {
  int32_t length = 0;
  const int32_t id = int32_t(uint32_t(graphic) & (kStaticArtBase - 1));
  const uint8_t* art = GetArtItem(uint32_t(id), &length);
  if (art && length >= 2 * kLandArtPixels) return art;
  if (art)
    ReportRefusedRecord(kRowArtIndex, id, "its %d bytes in art.mul are fewer than a land tile's %d", int(length),
                        2 * kLandArtPixels);
  return nullptr;
}

constexpr std::array<LandRow, kLandRows> kLandRowTable = BuildLandRowTable();

// The drawn rows of a diamond that the clip keeps whole, each copied with
// moves fixed for its known width: no row loop, no clip and no choice of
// moves per row, where a row costs a few moves.
template <bool kWide, size_t... kRow>
[[gnu::always_inline]] inline void CopyWholeDiamond(uint16_t* corner, int32_t pitch, const uint8_t* art,
                                                    std::index_sequence<kRow...>) {
  (CopyRunPixels<kWide>(corner + int64_t(kRow) * pitch + kLandRowTable[kRow].firstColumn,
                        art + 2 * size_t(kLandRowTable[kRow].firstPixel), kLandRowTable[kRow].count),
   ...);
}

// The rows [first, last) of a diamond, all meeting the columns [c0, c1),
// at most kMaskedWindow of them: each row is one masked move of the window
// of columns from c0, whatever part of it the row covers.
#if defined(__x86_64__)
KO_MASKED_MOVES void CopyDiamondRowsMasked(uint16_t* corner, int32_t pitch, const uint8_t* art, int32_t first,
                                           int32_t last, int32_t c0, int32_t c1) {
  uint16_t* to = corner + int64_t(first) * pitch + c0;
  // A row's pixel of column c0 would lie at window + 2 * (firstPixel - firstColumn).
  const uintptr_t window = reinterpret_cast<uintptr_t>(art) + 2 * uintptr_t(c0);
  for (const LandRow *row = kLandRowTable.data() + first, *end = kLandRowTable.data() + last; row < end;
       ++row, to += pitch)
    CopyWindowPixels(to, window + 2 * uintptr_t(row->firstPixel - row->firstColumn), std::max(row->firstColumn - c0, 0),
                     std::min(row->endColumn, c1) - c0);
}
#endif

template <bool kGrey, bool kWide = false>
[[gnu::always_inline]] inline void DrawDiamond(const uint8_t* art, int32_t x, int32_t y, const ScreenRect& clip) {
  uint16_t* base = DrawTargetBase();
  if (!base || !art) return;
  const int32_t c0 = std::max(0, clip.left - x), c1 = std::min(kLandCellSize, clip.right - x);
  const int32_t r0 = std::max(0, clip.top - y), r1 = std::min(kLandRows - 1, clip.bottom - y);
  if (c0 >= c1 || r0 >= r1) return;
  const int32_t pitch = DrawTargetPitch();
  if constexpr (!kGrey) {
    // Most tiles of a frame lie inside the clip: the last row is never
    // drawn.
    if (c0 == 0 && c1 == kLandCellSize && r0 == 0 && r1 == kLandRows - 1)
      return CopyWholeDiamond<kWide>(base + int64_t(y) * pitch + x, pitch, art,
                                     std::make_index_sequence<size_t(kLandRows - 1)>());
  }
  // Only the rows whose pixels meet the columns [c0, c1): the upper half's
  // row r spans [21 - r, 23 + r), the lower half's [r - 21, 65 - r).
  const int32_t first = std::max({r0, kLandHalfRows - c1, c0 - kLandHalfRows});
  const int32_t last = std::min({r1, c1 + kLandHalfRows - 1, 3 * kLandHalfRows - 1 - c0});
#if defined(__x86_64__)
  // A processor with masked moves has the wide ones too.
  if constexpr (!kGrey && kWide) {
    if (c1 - c0 <= kMaskedWindow && HasMaskedMoves() && first < last)
      return CopyDiamondRowsMasked(base + int64_t(y) * pitch + x, pitch, art, first, last, c0, c1);
  }
#endif
  for (int32_t r = first; r < last; ++r) {
    const LandRow& row = LandRowTable[size_t(r)];
    const int32_t from = std::max(row.firstColumn, c0), to = std::min(row.endColumn, c1);
    if (from >= to) continue;
    uint16_t* destination = base + int64_t(y + r) * pitch + (x + from);
    const uint8_t* source = art + 2 * size_t(row.firstPixel + (from - row.firstColumn));
    if constexpr (kGrey) {
      for (int32_t i = 0; i < to - from; ++i) destination[i] = GraphicManager::GreyTable[TexelAt(source, i) & 0x7FFF];
    } else {
      CopyRunPixels<kWide>(destination, source, to - from);
    }
  }
}

struct Vertex {
  int32_t x, y, u, v, light;
};

// One edge of the triangle: x (already one pixel left for the left edge),
// u, v and light in 12-bit fixed point, each with its per-row step.
struct Edge {
  int32_t x = 0, u = 0, v = 0, light = 0;
  int32_t dx = 0, du = 0, dv = 0, dlight = 0;

  void Start(const Vertex& from, const Vertex& to, int32_t xOffset) {
    x = (from.x + xOffset) * kFixedOne;
    u = from.u * kFixedOne;
    v = from.v * kFixedOne;
    light = from.light * kFixedOne;
    const int32_t dy = to.y - from.y;
    // A middle vertex on the bottom row restarts its edge for the last row
    // only: no step is taken after it.
    if (dy == 0) {
      dx = du = dv = dlight = 0;
      return;
    }
    dx = ((to.x - from.x) * kFixedOne) / dy;
    du = ((to.u - from.u) * kFixedOne) / dy;
    dv = ((to.v - from.v) * kFixedOne) / dy;
    dlight = ((to.light - from.light) * kFixedOne) / dy;
  }
  void Step() {
    x += dx;
    u += du;
    v += dv;
    light += dlight;
  }
};

template <bool kGrey>
void DrawSpan(uint16_t* rowPixels, const LandTexture& texture, const Edge& left, const Edge& right,
              const ScreenRect& clip) {
  const int32_t xl = left.x >> kFixedShift, xr = right.x >> kFixedShift;
  const int32_t x0 = std::max(xl, clip.left), x1 = std::min(xr, clip.right);
  if (x0 >= x1) return;
  const int32_t scale = kFixedOne / (xr - xl + 1);   // xr > xl here, so no division by zero
  const int32_t du = ((right.u - left.u) * scale) >> kFixedShift;
  const int32_t dv = ((right.v - left.v) * scale) >> kFixedShift;
  const int32_t dlight = ((right.light - left.light) * scale) >> kFixedShift;
  const int64_t skipped = x0 - xl;
  int32_t u = int32_t(left.u + du * skipped), v = int32_t(left.v + dv * skipped);
  int32_t light = int32_t(left.light + dlight * skipped);
  const int32_t mask = texture.size() - 1, shift = texture.shift();
  for (int32_t x = x0; x < x1; ++x) {
    // The span steps round towards minus infinity and can overshoot the
    // far end by a fraction of a texel; the masks keep such a step inside
    // the texture and the level table.
    const int32_t index = (((v >> kFixedShift) & mask) << shift) + ((u >> kFixedShift) & mask);
    uint16_t texel = TexelAt(texture.texels, index);
    if constexpr (kGrey) texel = GraphicManager::GreyTable[texel & 0x7FFF];
    const int32_t level = std::clamp(light >> kFixedShift, 0, kMaxLightLevel);
    rowPixels[x] = Lit(texel, level);
    u += du;
    v += dv;
    light += dlight;
  }
}

template <bool kGrey>
void DrawTriangle(uint16_t* destination, int32_t pitch, const LandTexture& texture, const TriangleVertex (&corners)[3],
                  const int32_t (&lights)[3], const ScreenRect& clip) {
  if (!destination || !texture.texels) return;
  Vertex p[3];
  for (int i = 0; i < 3; ++i) {
    const LandCornerUV uv = LandCornerTexel(corners[i].corner, texture.sizeFlag);
    p[i] = Vertex{corners[i].x, corners[i].y, uv.u, uv.v, std::clamp(lights[i], 0, kMaxLightLevel)};
  }
  // Ties keep the earlier vertex in argument order.
  int bottom = 0, top = 0;
  for (int i = 1; i < 3; ++i) {
    if (p[i].y > p[bottom].y) bottom = i;
    if (p[i].y < p[top].y) top = i;
  }
  if (p[top].y == p[bottom].y) return;
  const Vertex& t = p[top];
  const Vertex& b = p[bottom];
  const Vertex& m = p[3 - top - bottom];

  Edge left, right;
  const bool flatTop = m.y == t.y;
  bool middleLeft = false;
  if (flatTop) {
    // The smaller x starts the left edge; on equal x the top vertex is on
    // the right.
    const bool topLeft = t.x < m.x;
    left.Start(topLeft ? t : m, b, -1);
    right.Start(topLeft ? m : t, b, 0);
  } else {
    if (t.x == b.x) {
      middleLeft = m.x <= t.x;
    } else if (t.x == m.x) {
      middleLeft = t.x < b.x;
    } else if (m.y == b.y) {
      middleLeft = m.x <= b.x;
    } else {
      const int32_t slopeMiddle = ((m.x - t.x) * kFixedOne) / (m.y - t.y);
      const int32_t slopeLong = ((b.x - t.x) * kFixedOne) / (b.y - t.y);
      middleLeft = slopeMiddle <= slopeLong;
    }
    left.Start(t, middleLeft ? m : b, -1);
    right.Start(t, middleLeft ? b : m, 0);
  }

  for (int32_t y = t.y; y <= b.y; ++y) {
    if (!flatTop && y == m.y) {
      if (middleLeft)
        left.Start(m, b, -1);
      else
        right.Start(m, b, 0);
    }
    if (y >= clip.top && y < clip.bottom) DrawSpan<kGrey>(destination + int64_t(y) * pitch, texture, left, right, clip);
    left.Step();
    right.Step();
  }
}

}  // namespace

// Built before the program's entry runs; it depends on nothing loaded.
const std::array<LandRow, kLandRows> LandRowTable = kLandRowTable;

LandCornerUV LandCornerTexel(int32_t corner, int32_t sizeFlag) {
  const int32_t far = sizeFlag ? 127 : 63;
  switch (corner) {
    case 2: return LandCornerUV{far, 0};
    case 3: return LandCornerUV{far, far};
    case 4: return LandCornerUV{0, far};
    default: return LandCornerUV{0, 0};
  }
}

bool GetLandTexture(int32_t textureId, LandTexture* out) {
  int32_t length = 0, extra = 0;
  const uint8_t* p = CDHDCache::GetCacheItem(kRowTextureIndex, kRowTextures, textureId, &length, &extra);
  if (!p) return false;
  if (extra != 0 && extra != 1) {
    ReportRefusedRecord(kRowTextureIndex, textureId, "its size flag %d is neither 0 nor 1", int(extra));
    return false;
  }
  LandTexture texture{p, extra};
  if (length < 2 * texture.size() * texture.size()) {
    ReportRefusedRecord(kRowTextureIndex, textureId, "its %d bytes in texmaps.mul are fewer than a %dx%d texture's",
                        int(length), int(texture.size()), int(texture.size()));
    return false;
  }
  *out = texture;
  return true;
}

namespace {

KO_WIDE_MOVES void DrawDiamondWide(const uint8_t* art, int32_t x, int32_t y, const ScreenRect& clip) {
  DrawDiamond<false, true>(art, x, y, clip);
}

}  // namespace

const uint8_t* LandTileArt(int32_t graphic) { return DiamondArt(graphic); }

void DrawLandTileArt(const uint8_t* art, int32_t x, int32_t y, const ScreenRect& clip) {
  if (HasWideMoves())
    DrawDiamondWide(art, x, y, clip);
  else
    DrawDiamond<false>(art, x, y, clip);
}

// Whether the drawn rows of a diamond at (x, y) meet the clip (the last
// row is never drawn); nothing is looked up for one that does not.
bool DiamondMeets(int32_t x, int32_t y, const ScreenRect& clip) {
  return x < clip.right && y < clip.bottom && x + kLandCellSize > clip.left && y + kLandRows - 1 > clip.top;
}

void DrawLandTile(int32_t graphic, int32_t x, int32_t y, const ScreenRect& clip) {
  if (DiamondMeets(x, y, clip)) DrawLandTileArt(DiamondArt(graphic), x, y, clip);
}

void DrawLandTileGrey(int32_t graphic, int32_t x, int32_t y, const ScreenRect& clip) {
  if (DiamondMeets(x, y, clip)) DrawDiamond<true>(DiamondArt(graphic), x, y, clip);
}

void DrawTexturedTriangle(uint16_t* destination, int32_t pitch, const LandTexture& texture, TriangleVertex a,
                          TriangleVertex b, TriangleVertex c, int32_t lightA, int32_t lightB, int32_t lightC,
                          const ScreenRect& clip) {
  DrawTriangle<false>(destination, pitch, texture, {a, b, c}, {lightA, lightB, lightC}, clip);
}

void DrawTexturedTriangleGrey(uint16_t* destination, int32_t pitch, const LandTexture& texture, TriangleVertex a,
                              TriangleVertex b, TriangleVertex c, int32_t lightA, int32_t lightB, int32_t lightC,
                              const ScreenRect& clip) {
  DrawTriangle<true>(destination, pitch, texture, {a, b, c}, {lightA, lightB, lightC}, clip);
}

bool LandTileSplitsLeftRight(const int8_t corners[4]) {
  return std::abs(corners[1] - corners[3]) >= std::abs(corners[0] - corners[2]);
}
