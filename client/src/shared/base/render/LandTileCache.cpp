#include "render/LandTileCache.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "render/RunCopy.h"
#include "render/Spans.h"

namespace {

// Enough for the tiles of several screens; past it the cache starts over.
constexpr size_t kBudgetBytes = size_t(8) << 20;
// The rasteriser's left edge runs one pixel left of the geometric one; the
// image keeps a margin of two on each side of the vertices.
constexpr int32_t kMargin = 2;
// The rasteriser writes RGB555 through the level table, so bit 15 of a
// written pixel is always clear: an all-ones pixel was never written.
constexpr uint16_t kUnwritten = 0xFFFF;

// The packed look: the texture, then each vertex as x + 128 (8 bits),
// y + 2048 (12 bits), corner (3 bits) and light (5 bits).
struct Key {
  const uint8_t* texels = nullptr;
  uint32_t texture = 0;   // id (16 bits), size flag, grey, triangle count
  uint32_t vertices[2][3] = {};

  bool operator==(const Key& o) const {
    if (texels != o.texels || texture != o.texture) return false;
    return memcmp(vertices, o.vertices, sizeof vertices) == 0;
  }
};

struct KeyHash {
  size_t operator()(const Key& k) const {
    uint64_t h = reinterpret_cast<uintptr_t>(k.texels) ^ (uint64_t(k.texture) << 32);
    auto mix = [&h](uint64_t v) {
      h ^= v;
      h *= 0x9E3779B97F4A7C15ull;
      h ^= h >> 29;
    };
    for (const auto& triangle : k.vertices) mix((uint64_t(triangle[0]) | uint64_t(triangle[1]) << 32) ^ uint64_t(triangle[2]) << 11);
    mix(0);
    return size_t(h);
  }
};

// Packs a look; false when a value lies outside what the key holds (the
// look is then drawn directly).
bool MakeKey(const LandTileLook& look, Key* key) {
  if (look.textureId < 0 || look.textureId > 0xFFFF || look.triangleCount < 0 || look.triangleCount > 2) return false;
  key->texels = look.texture.texels;
  key->texture = uint32_t(look.textureId) | uint32_t(look.texture.sizeFlag & 1) << 16 | uint32_t(look.grey) << 17 |
                 uint32_t(look.triangleCount) << 18;
  for (int t = 0; t < look.triangleCount; ++t)
    for (int i = 0; i < 3; ++i) {
      const TriangleVertex& v = look.vertices[t][i];
      if (v.x < -128 || v.x > 127 || v.y < -2048 || v.y > 2047 || v.corner < 0 || v.corner > 7) return false;
      // The rasteriser takes levels outside 0..31 as their nearest.
      const uint32_t light = uint32_t(std::clamp(look.lights[t][i], 0, kChannelLevels - 1));
      key->vertices[t][i] = uint32_t(v.x + 128) | uint32_t(v.y + 2048) << 8 | uint32_t(v.corner) << 20 | light << 23;
    }
  return true;
}

// A run of written pixels of one row: image columns [x, x + count), its
// pixels at `pixel` in the image's pixel list.
struct Run {
  int16_t x = 0, count = 0;
  uint32_t pixel = 0;
};

// A rasterised look: rows from `top` (relative to the anchor), each with
// its runs rowStart[r] .. rowStart[r + 1], columns from `left`.
struct Image {
  int32_t left = 0, top = 0, width = 0;
  std::vector<uint32_t> rowStart;
  std::vector<Run> runs;
  std::vector<uint16_t> pixels;

  int32_t Height() const { return int32_t(rowStart.size()) - 1; }
  size_t Bytes() const {
    return sizeof(Image) + sizeof(Key) + rowStart.size() * sizeof(uint32_t) + runs.size() * sizeof(Run) +
           pixels.size() * sizeof(uint16_t);
  }
};

struct Cache {
  std::unordered_map<Key, Image, KeyHash> images;
  size_t bytes = 0;
  std::vector<uint16_t> scratch;
  // Moves whenever the images are forgotten; starts above 0, so that a
  // reference of generation 0 is never good.
  uint64_t generation = 1;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

void DrawTriangles(const LandTileLook& look, uint16_t* destination, int32_t pitch, int32_t x, int32_t y,
                   const ScreenRect& clip) {
  const auto draw = look.grey ? DrawTexturedTriangleGrey : DrawTexturedTriangle;
  for (int t = 0; t < look.triangleCount; ++t) {
    TriangleVertex v[3];
    for (int i = 0; i < 3; ++i)
      v[i] = TriangleVertex{look.vertices[t][i].x + x, look.vertices[t][i].y + y, look.vertices[t][i].corner};
    draw(destination, pitch, look.texture, v[0], v[1], v[2], look.lights[t][0], look.lights[t][1], look.lights[t][2],
         clip);
  }
}

// The look drawn unclipped into a scratch buffer of unwritten pixels, then
// kept as its rows' runs of written pixels.
Image Rasterise(const LandTileLook& look, std::vector<uint16_t>* scratch) {
  int32_t minX = look.vertices[0][0].x, maxX = minX, minY = look.vertices[0][0].y, maxY = minY;
  for (int t = 0; t < look.triangleCount; ++t)
    for (const TriangleVertex& v : look.vertices[t]) {
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    }
  Image image;
  image.left = minX - kMargin;
  image.top = minY;
  const int32_t width = maxX - minX + 1 + 2 * kMargin, height = maxY - minY + 1;
  image.width = width;
  scratch->assign(size_t(width) * size_t(height), kUnwritten);
  DrawTriangles(look, scratch->data(), width, -image.left, -image.top, ScreenRect{0, 0, width, height});
  image.rowStart.reserve(size_t(height) + 1);
  for (int32_t r = 0; r < height; ++r) {
    image.rowStart.push_back(uint32_t(image.runs.size()));
    const uint16_t* row = scratch->data() + size_t(r) * size_t(width);
    for (int32_t c = 0; c < width;) {
      if (row[c] == kUnwritten) {
        ++c;
        continue;
      }
      const int32_t first = c;
      while (c < width && row[c] != kUnwritten) ++c;
      image.runs.push_back(Run{int16_t(first), int16_t(c - first), uint32_t(image.pixels.size())});
      image.pixels.insert(image.pixels.end(), row + first, row + c);
    }
  }
  image.rowStart.push_back(uint32_t(image.runs.size()));
  image.runs.shrink_to_fit();
  image.pixels.shrink_to_fit();
  return image;
}

const Image& ImageOf(const Key& key, const LandTileLook& look) {
  Cache& cache = TheCache();
  auto found = cache.images.find(key);
  if (found != cache.images.end()) return found->second;
  Image image = Rasterise(look, &cache.scratch);
  const size_t bytes = image.Bytes();
  if (cache.bytes + bytes > kBudgetBytes) ClearLandTileImages();
  cache.bytes += bytes;
  return cache.images.emplace(key, std::move(image)).first->second;
}

// The rows of an image that the clip keeps, copied run by run.
template <bool kWide>
[[gnu::always_inline]] inline void CopyImage(const Image& image, uint16_t* destination, int32_t pitch, int32_t left,
                                             int32_t top, const ScreenRect& clip) {
  if (left >= clip.left && top >= clip.top && left + image.width <= clip.right &&
      top + image.Height() <= clip.bottom) {
    // Most tiles of a frame lie inside the clip: their runs are copied
    // without being cut.
    uint16_t* row = destination + int64_t(top) * pitch + left;
    const Run* const runs = image.runs.data();
    const Run* run = runs;
    const uint16_t* pixels = image.pixels.data();
    const uint32_t* next = image.rowStart.data() + 1;
    for (int32_t r = 0, rows = image.Height(); r < rows; ++r, row += pitch, ++next)
      for (const Run* end = runs + *next; run < end; ++run)
        CopyRunPixels<kWide>(row + run->x, reinterpret_cast<const uint8_t*>(pixels + run->pixel), run->count);
    return;
  }
  const int32_t r0 = std::max(0, clip.top - top), r1 = std::min(image.Height(), clip.bottom - top);
  // Held in locals: a pixel move may write any memory as far as the
  // compiler knows, which would make it read the image and the clip again
  // after each run.
  const Run* const runs = image.runs.data();
  const uint32_t* const rowStart = image.rowStart.data();
  const uint16_t* const pixels = image.pixels.data();
  const int32_t left0 = clip.left, right0 = clip.right;
  uint16_t* row = destination + int64_t(top + r0) * pitch;
  for (int32_t r = r0; r < r1; ++r, row += pitch)
    for (const Run *run = runs + rowStart[r], *end = runs + rowStart[r + 1]; run < end; ++run) {
      const int32_t start = left + run->x;
      const int32_t from = std::max(start, left0), to = std::min(start + run->count, right0);
      if (to > from)
        CopyRunPixels<kWide>(row + from, reinterpret_cast<const uint8_t*>(pixels + run->pixel + (from - start)),
                             to - from);
    }
}

#if defined(__x86_64__)
// The rows of an image that a clip of at most kMaskedWindow columns keeps:
// each run is one masked move of the window of the clip's columns,
// whatever part of it the run covers.
KO_MASKED_MOVES void CopyImageMasked(const Image& image, uint16_t* destination, int32_t pitch, int32_t left,
                                     int32_t top, const ScreenRect& clip) {
  const int32_t r0 = std::max(0, clip.top - top), r1 = std::min(image.Height(), clip.bottom - top);
  const int32_t width = clip.right - clip.left, shift = left - clip.left;
  // A run's pixel of the clip's first column would lie at
  // window + 2 * (pixel - x - shift).
  const uintptr_t window = reinterpret_cast<uintptr_t>(image.pixels.data());
  uint16_t* to = destination + int64_t(top + r0) * pitch + clip.left;
  for (int32_t r = r0; r < r1; ++r, to += pitch)
    for (const Run *run = image.runs.data() + image.rowStart[size_t(r)],
                   *end = image.runs.data() + image.rowStart[size_t(r) + 1];
         run < end; ++run) {
      const int32_t lo = std::max(run->x + shift, 0), hi = std::min(run->x + run->count + shift, width);
      if (hi > lo) CopyWindowPixels(to, window + 2 * uintptr_t(int64_t(run->pixel) - run->x - shift), lo, hi);
    }
}
#endif

#if defined(__x86_64__)
KO_MASKED_MOVES void CopyImageUnderWritten(const Image& image, int32_t x, int32_t y, int32_t top, int32_t bottom,
                                           int32_t windowLeft, int32_t width, uint16_t* to, int32_t pitch,
                                           uint16_t* written) {
  const int32_t shift = x + image.left - windowLeft;
  const uintptr_t pixels = reinterpret_cast<uintptr_t>(image.pixels.data());
  for (int32_t r = top - (y + image.top), end = bottom - (y + image.top); r < end; ++r, to += pitch, ++written)
    for (const Run *run = image.runs.data() + image.rowStart[size_t(r)],
                   *last = image.runs.data() + image.rowStart[size_t(r) + 1];
         run < last; ++run) {
      const int64_t from = int64_t(run->x) + shift;
      CopyWindowUnderWritten(to, pixels + 2 * uintptr_t(int64_t(run->pixel) - from), from, from + run->count, width,
                             written);
    }
}
#endif

KO_WIDE_MOVES void CopyImageWide(const Image& image, uint16_t* destination, int32_t pitch, int32_t left, int32_t top,
                                 const ScreenRect& clip) {
  CopyImage<true>(image, destination, pitch, left, top, clip);
}

// The kept image drawn with the moves the processor has.
void DrawImage(const Image& image, uint16_t* destination, int32_t pitch, int32_t x, int32_t y, const ScreenRect& clip) {
#if defined(__x86_64__)
  if (clip.right - clip.left <= kMaskedWindow && HasMaskedMoves())
    return CopyImageMasked(image, destination, pitch, x + image.left, y + image.top, clip);
#endif
  if (HasWideMoves())
    CopyImageWide(image, destination, pitch, x + image.left, y + image.top, clip);
  else
    CopyImage<false>(image, destination, pitch, x + image.left, y + image.top, clip);
}

}  // namespace

void DrawLandTileLook(const LandTileLook& look, uint16_t* destination, int32_t pitch, int32_t x, int32_t y,
                      const ScreenRect& clip) {
  if (!destination || !look.texture.texels || look.triangleCount <= 0) return;
  Key key;
  if (!MakeKey(look, &key)) {
    DrawTriangles(look, destination, pitch, x, y, clip);
    return;
  }
  DrawImage(ImageOf(key, look), destination, pitch, x, y, clip);
}

LandTileImageRef ResolveLandTileLook(const LandTileLook& look) {
  LandTileImageRef ref;
  Key key;
  if (!look.texture.texels || look.triangleCount <= 0) return ref;
  if (!MakeKey(look, &key)) {
    ref.direct = true;
    return ref;
  }
  ref.image = &ImageOf(key, look);
  // Taken after the lookup: rasterising may have emptied the cache first.
  ref.generation = TheCache().generation;
  return ref;
}

uint64_t LandTileImageGeneration() { return TheCache().generation; }

void DrawLandTileImage(const LandTileImageRef& ref, uint16_t* destination, int32_t pitch, int32_t x, int32_t y,
                       const ScreenRect& clip) {
  if (!destination || !ref.image || ref.generation != TheCache().generation) return;
  DrawImage(*static_cast<const Image*>(ref.image), destination, pitch, x, y, clip);
}

bool LandTileImageRows(const LandTileImageRef& ref, int32_t y, int32_t* top, int32_t* bottom) {
  if (!ref.image || ref.generation != TheCache().generation) return false;
  const Image& image = *static_cast<const Image*>(ref.image);
  *top = y + image.top;
  *bottom = *top + image.Height();
  return image.Height() > 0;
}

void CopyLandTileImageUnderWritten(const LandTileImageRef& ref, int32_t x, int32_t y, int32_t top, int32_t bottom,
                                   int32_t windowLeft, int32_t width, uint16_t* to, int32_t pitch,
                                   uint16_t* written) {
#if defined(__x86_64__)
  CopyImageUnderWritten(*static_cast<const Image*>(ref.image), x, y, top, bottom, windowLeft, width, to, pitch,
                        written);
#endif
}

void ClearLandTileImages() {
  Cache& cache = TheCache();
  cache.images.clear();
  cache.bytes = 0;
  ++cache.generation;
}

size_t LandTileImageCount() { return TheCache().images.size(); }
size_t LandTileImageBytes() { return TheCache().bytes; }
