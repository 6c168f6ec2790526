#include "render/GumpArt.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "data/CDHDCache.h"
#include "render/GraphicManager.h"

namespace {

constexpr ScreenRect kNoClip{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
// Most gump art fits the stack buffer; wider art decodes into a grown one.
constexpr int32_t kRowBufferPixels = 1024;
// Tiles up to this size are decoded once when they are drawn many times.
constexpr int64_t kDecodedTilePixels = 1 << 20;

struct GumpArtData {
  const uint8_t* bytes = nullptr;
  int32_t length = 0;
  int32_t width = 0;
  int32_t height = 0;
};

uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The art's bytes and size; false when absent or when its row table does not
// fit its bytes.
bool FindGumpArt(int32_t number, GumpArtData* art) {
  int32_t length = 0, extra = 0;
  const uint8_t* p = CDHDCache::GetCacheItem(kRowGumpIndex, kRowGumpArt, number, &length, &extra);
  if (!p || length <= 0) return false;
  const int32_t width = int32_t(uint32_t(extra) >> 16), height = extra & 0xFFFF;
  if (int64_t(height) * 4 > length) {
    ReportRefusedRecord(kRowGumpIndex, number, "its %d rows need a table of %lld bytes, gumpart.mul holds %d of it",
                        int(height), static_cast<long long>(height) * 4, int(length));
    return false;
  }
  *art = GumpArtData{p, length, width, height};
  return true;
}

// The runs of one row into `buffer` (art.width pixels): never past the
// buffer, never past the bytes; what the runs leave is transparent.
void DecodeRow(const GumpArtData& art, int32_t row, uint16_t* buffer) {
  int32_t filled = 0;
  int64_t pos = int64_t(U32At(art.bytes + 4 * size_t(row))) * 4;
  while (filled < art.width && pos + 4 <= art.length) {
    const uint32_t run = U32At(art.bytes + pos);
    pos += 4;
    const int32_t count = std::min(int32_t(run >> 16), art.width - filled);
    std::fill(buffer + filled, buffer + filled + count, uint16_t(run & 0xFFFF));
    filled += count;
  }
  std::fill(buffer + filled, buffer + art.width, uint16_t(0));
}

// A row buffer of at least the art's width.
class RowBuffer {
 public:
  explicit RowBuffer(int32_t width) {
    if (width > kRowBufferPixels) wide_.resize(size_t(width));
  }
  uint16_t* get() { return wide_.empty() ? stack_ : wide_.data(); }

 private:
  uint16_t stack_[kRowBufferPixels];
  std::vector<uint16_t> wide_;
};

inline uint16_t To565(uint16_t p) { return uint16_t((p >> 5 << 6) | (p & 0x1F)); }

// After the span: the pixels written from non-zero source pixels become 565.
// Runs the span over one row; in 565 mode the pixels it wrote are then
// converted, and only those: the stipple skips every second pixel, which
// holds the destination's own (already converted) colour.
void DrawRow(SpanRoutine span, uint16_t* destination, const uint16_t* source, int32_t count, bool use565) {
  const bool stipple = span == SpanStipple;
  const int32_t first = stipple ? SpanStippleFirstPixel() : 0, step = stipple ? 2 : 1;
  span(destination, source, count);
  if (!use565) return;
  for (int32_t i = first; i < count; i += step)
    if (source[i]) destination[i] = To565(destination[i]);
}

// The visible part of a w x h picture at (x, y): clip, the destination and
// the picture itself. Empty when nothing shows.
struct Visible {
  int32_t x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

Visible VisiblePart(const ScreenRect& clip, int32_t x, int32_t y, int32_t w, int32_t h, int32_t pitch,
                    int32_t destHeight) {
  const int64_t right = int64_t(x) + w, bottom = int64_t(y) + h;
  return Visible{std::max({clip.left, x, 0}), std::max({clip.top, y, 0}),
                 int32_t(std::min<int64_t>({clip.right, right, pitch})),
                 int32_t(std::min<int64_t>({clip.bottom, bottom, destHeight}))};
}

void DrawArt(SpanRoutine span, const GumpArtData& art, const ScreenRect& clip, int32_t x, int32_t y,
             uint16_t* destination, int32_t pitch, int32_t destHeight) {
  if (!span || !destination) return;
  const Visible v = VisiblePart(clip, x, y, art.width, art.height, pitch, destHeight);
  if (v.empty()) return;
  RowBuffer buffer(art.width);
  const bool use565 = Use565();
  const int32_t count = v.x1 - v.x0;
  for (int32_t row = v.y0; row < v.y1; ++row) {
    DecodeRow(art, row - y, buffer.get());
    uint16_t* to = destination + int64_t(row) * pitch + v.x0;
    const uint16_t* from = buffer.get() + (v.x0 - x);
    DrawRow(span, to, from, count, use565);
  }
}

void DrawInto(Image16& image, int32_t number, int32_t x, int32_t y, const ScreenRect& clip = kNoClip,
              SpanRoutine span = SpanCopyTransparent) {
  DrawGumpArtClipped(span, number, clip, x, y, image.data(), image.width, image.height);
}

// Tiles an art over [x0, x1) x [y0, y1), each tile clipped to that area and
// the image. A piece of size 0 is not tiled.
void TileArea(Image16& image, int32_t number, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
              SpanRoutine span = SpanCopyTransparent) {
  GumpArtData art;
  if (!FindGumpArt(number, &art) || art.width <= 0 || art.height <= 0) return;
  const ScreenRect clip{std::max(x0, 0), std::max(y0, 0), std::min(x1, image.width), std::min(y1, image.height)};
  if (clip.left >= clip.right || clip.top >= clip.bottom) return;
  // Tiles wholly above or left of the clip draw nothing: start at the first
  // one of the grid that reaches it.
  const int64_t firstY = y0 + std::max<int64_t>(0, (int64_t(clip.top) - y0) / art.height * art.height);
  const int64_t firstX = x0 + std::max<int64_t>(0, (int64_t(clip.left) - x0) / art.width * art.width);
  const int64_t endY = std::min<int64_t>(y1, clip.bottom), endX = std::min<int64_t>(x1, clip.right);
  const bool oneTile = firstY + art.height >= endY && firstX + art.width >= endX;
  if (oneTile || int64_t(art.width) * art.height > kDecodedTilePixels) {
    for (int64_t ty = firstY; ty < endY; ty += art.height)
      for (int64_t tx = firstX; tx < endX; tx += art.width)
        DrawArt(span, art, clip, int32_t(tx), int32_t(ty), image.data(), image.width, image.height);
    return;
  }
  // A tile drawn many times is decoded once.
  std::vector<uint16_t> decoded(size_t(art.width) * size_t(art.height));
  for (int32_t row = 0; row < art.height; ++row) DecodeRow(art, row, decoded.data() + size_t(row) * art.width);
  const bool use565 = Use565();
  for (int64_t ty = firstY; ty < endY; ty += art.height)
    for (int64_t tx = firstX; tx < endX; tx += art.width) {
      const Visible v = VisiblePart(clip, int32_t(tx), int32_t(ty), art.width, art.height, image.width, image.height);
      if (v.empty()) continue;
      for (int32_t row = v.y0; row < v.y1; ++row)
        DrawRow(span, image.data() + int64_t(row) * image.width + v.x0,
                decoded.data() + size_t(row - ty) * art.width + size_t(v.x0 - tx), v.x1 - v.x0, use565);
    }
}

// Coordinates from window layouts (and so from the server) are held to a
// range far beyond any picture, so that sums and differences of them cannot
// overflow and a line cannot walk billions of points.
constexpr int32_t kCoordinateLimit = 1 << 16;
int32_t Bound(int32_t v) { return std::clamp(v, -kCoordinateLimit, kCoordinateLimit); }

// Every pixel of a line, end points included, in 16.16 fixed point along
// the longer axis.
template <class Plot>
void WalkLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Plot plot) {
  x0 = Bound(x0), y0 = Bound(y0), x1 = Bound(x1), y1 = Bound(y1);
  if (x0 == x1) {
    for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y) plot(x0, y);
    return;
  }
  if (y0 == y1) {
    for (int32_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x) plot(x, y0);
    return;
  }
  const int32_t dx = x1 - x0, dy = y1 - y0;
  const bool alongX = std::abs(dx) >= std::abs(dy);
  const int32_t steps = alongX ? std::abs(dx) : std::abs(dy);
  const int64_t increment = (int64_t(alongX ? dy : dx) * 65536) / steps;
  const int32_t direction = (alongX ? dx : dy) > 0 ? 1 : -1;
  int32_t major = alongX ? x0 : y0;
  int64_t minor = int64_t(alongX ? y0 : x0) * 65536;
  plot(x0, y0);
  for (int32_t i = 0; i < steps; ++i) {
    major += direction;
    minor += increment;
    const int32_t m = int32_t(minor >> 16);
    if (alongX)
      plot(major, m);
    else
      plot(m, major);
  }
}

bool Inside(const Image16& image, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < image.width && y < image.height;
}

uint16_t& PixelAt(Image16& image, int32_t x, int32_t y) {
  return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}

}  // namespace

void GetGumpArtSize(int32_t number, int32_t* width, int32_t* height) {
  GumpArtData art;
  const bool found = FindGumpArt(number, &art);
  if (width) *width = found ? art.width : 0;
  if (height) *height = found ? art.height : 0;
}

int32_t GumpArtWidth(int32_t number) {
  int32_t w = 0, h = 0;
  GetGumpArtSize(number, &w, &h);
  return w;
}

int32_t GumpArtHeight(int32_t number) {
  int32_t w = 0, h = 0;
  GetGumpArtSize(number, &w, &h);
  return h;
}

void DrawGumpArt(SpanRoutine span, int32_t number, int32_t x, int32_t y, uint16_t* destination, int32_t pitch,
                 int32_t destHeight) {
  DrawGumpArtClipped(span, number, kNoClip, x, y, destination, pitch, destHeight);
}

void DrawGumpArtClipped(SpanRoutine span, int32_t number, const ScreenRect& clip, int32_t x, int32_t y,
                        uint16_t* destination, int32_t pitch, int32_t destHeight) {
  GumpArtData art;
  if (!FindGumpArt(number, &art)) return;
  DrawArt(span, art, clip, x, y, destination, pitch, destHeight);
}

void BlitPixels(SpanRoutine span, const uint16_t* source, int32_t width, int32_t height, int32_t x, int32_t y,
                uint16_t* destination, int32_t destWidth, int32_t destHeight) {
  BlitPixelsClipped(span, source, kNoClip, width, height, x, y, destination, destWidth, destHeight);
}

void BlitPixelsClipped(SpanRoutine span, const uint16_t* source, const ScreenRect& clip, int32_t width,
                       int32_t height, int32_t x, int32_t y, uint16_t* destination, int32_t pitch,
                       int32_t destHeight) {
  if (!span || !source || !destination || width <= 0 || height <= 0) return;
  const Visible v = VisiblePart(clip, x, y, width, height, pitch, destHeight);
  if (v.empty()) return;
  const bool use565 = Use565();
  const int32_t count = v.x1 - v.x0;
  for (int32_t row = v.y0; row < v.y1; ++row) {
    uint16_t* to = destination + int64_t(row) * pitch + v.x0;
    const uint16_t* from = source + int64_t(row - y) * width + (v.x0 - x);
    DrawRow(span, to, from, count, use565);
  }
}

uint16_t GetGumpArtPixel(int32_t number, int32_t x, int32_t y) {
  GumpArtData art;
  if (!FindGumpArt(number, &art) || x < 0 || y < 0 || x >= art.width || y >= art.height) return 0;
  int64_t pos = int64_t(U32At(art.bytes + 4 * size_t(y))) * 4;
  int64_t column = 0;
  while (pos + 4 <= art.length) {
    const uint32_t run = U32At(art.bytes + pos);
    pos += 4;
    column += run >> 16;
    if (x < column) {
      const uint16_t colour = uint16_t(run & 0xFFFF);
      return colour && Use565() ? To565(colour) : colour;
    }
  }
  return 0;
}

void TileGumpArt(int32_t number, Image16& image) { TileArea(image, number, 0, 0, image.width, image.height); }

void TileGumpArtInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t number, Image16& image,
                       bool checkered) {
  x = Bound(x), y = Bound(y), width = Bound(width), height = Bound(height);
  TileArea(image, number, x, y, x + width, y + height, checkered ? SpanStipple : SpanCopyTransparent);
}

void DrawResizePic(int32_t first, Image16& image) { DrawResizePicInRect(0, 0, image.width, image.height, first, image); }

void DrawResizePicInRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t first, Image16& image) {
  int32_t w[9], h[9];
  for (int k = 0; k < 9; ++k) GetGumpArtSize(first + k, &w[k], &h[k]);
  x = Bound(x), y = Bound(y), width = Bound(width), height = Bound(height);
  const int32_t right = x + width, bottom = y + height;
  DrawInto(image, first, x, y);
  if (w[1] == 0) return;
  // Edges are tiled between their corners and clipped to that span, so that
  // a last tile never runs under (or over) the next corner.
  TileArea(image, first + 1, x + w[0], y, right - w[2], y + h[1]);
  DrawInto(image, first + 2, right - w[2], y);
  TileArea(image, first + 3, x, y + h[0], x + w[3], bottom - h[6]);
  DrawInto(image, first + 6, x, bottom - h[6]);
  TileArea(image, first + 5, right - w[5], y + h[2], right, bottom - h[8]);
  DrawInto(image, first + 8, right - w[8], bottom - h[8]);
  TileArea(image, first + 7, x + w[6], bottom - h[7], right - w[8], bottom);
  TileArea(image, first + 4, x + w[3], y + h[1], right - w[5], bottom - h[7]);
}

void DrawThreePieceBar(int32_t first, Image16& image) {
  int32_t w[3], h[3];
  for (int k = 0; k < 3; ++k) {
    GetGumpArtSize(first + k, &w[k], &h[k]);
    if (w[k] == 0) return;
  }
  DrawInto(image, first, 0, 0);
  // The last middle tile may run under the right piece.
  for (int32_t x = w[0]; x < image.width - w[2]; x += w[1]) DrawInto(image, first + 1, x, 0);
  DrawInto(image, first + 2, image.width - w[2], 0);
}

void TintBarShape(int32_t x, int32_t y, int32_t length, int32_t first, Image16& image) {
  GumpArtData left, rightPiece;
  const bool hasLeft = FindGumpArt(first, &left), hasRight = FindGumpArt(first + 1, &rightPiece);
  const int32_t rows = hasLeft ? left.height : 0;
  const int32_t leftWidth = hasLeft ? left.width : 0, rightWidth = hasRight ? rightPiece.width : 0;
  const int32_t stretch = length - leftWidth - rightWidth;
  auto tint = [&](int32_t column, int32_t row) {
    const int32_t px = x + column, py = y + row;
    if (Inside(image, px, py)) PixelAt(image, px, py) = TintHalfLight(PixelAt(image, px, py));
  };
  // A piece's shape: its non-transparent pixels, rows past its own height
  // being transparent.
  auto tintShape = [&](const GumpArtData& art, int32_t at) {
    RowBuffer buffer(art.width);
    for (int32_t row = 0; row < rows && row < art.height; ++row) {
      DecodeRow(art, row, buffer.get());
      for (int32_t c = 0; c < art.width; ++c)
        if (buffer.get()[c]) tint(at + c, row);
    }
  };
  if (hasLeft) tintShape(left, 0);
  for (int32_t row = 0; row < rows; ++row)
    for (int32_t c = leftWidth; c < leftWidth + stretch; ++c) tint(c, row);
  if (hasRight) tintShape(rightPiece, leftWidth + stretch - 1);
}

void FillImageRect16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, Image16& image) {
  if (y1 < y0) return;
  // Pairs of pixels from the even column at or left of x0 (an odd x0 fills
  // from the column before it); callers rely on that rounding.
  const int64_t start = int64_t(x0) & ~int64_t(1);
  const int64_t pairs = (int64_t(x1) - x0 + 1) / 2;
  if (pairs <= 0) return;
  const int32_t from = int32_t(std::max<int64_t>(start, 0));
  const int32_t to = int32_t(std::min<int64_t>(start + 2 * pairs, image.width));
  for (int32_t row = std::max(y0, 0); row <= y1 && row < image.height; ++row)
    for (int32_t column = from; column < to; ++column) PixelAt(image, column, row) = colour;
}

void DrawLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t colour, Image16& image) {
  WalkLine(x0, y0, x1, y1, [&](int32_t x, int32_t y) {
    if (Inside(image, x, y)) PixelAt(image, x, y) = colour;
  });
}

void DrawBlendedLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Image16& image) {
  WalkLine(x0, y0, x1, y1, [&](int32_t x, int32_t y) {
    if (Inside(image, x, y)) PixelAt(image, x, y) = TintHalfLight(PixelAt(image, x, y));
  });
}

void CopyLine16(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Image16& destination, const Image16& source) {
  WalkLine(x0, y0, x1, y1, [&](int32_t x, int32_t y) {
    if (Inside(destination, x, y) && Inside(source, x, y)) PixelAt(destination, x, y) = source.at(x, y);
  });
}
