/*
 * Draws seeded pictures and packs them into the layouts for land, static and animation items;
 * BuildArtItem and BuildAnimItem pair each drawing function with its encoder. The two run encoders
 * leave out pixels of value 0, so a drawing function must give every visible pixel another value.
 * Each seeded function starts its own Rng from the seed and the id, so items can be built in any
 * order, but adding or moving a draw inside a function changes what the later draws there produce.
 */
#include "tools/datakit/ArtWriter.h"

#include <algorithm>

#include "src/ByteReader.h"
#include "tools/datakit/DataKit.h"
#include "tools/datakit/StaticArtStyle.h"

namespace datakit {

namespace {

constexpr int32_t kStaticArtBase = 0x4000;
constexpr int32_t kLandRows = 44;
// Read as a run header this would claim 4095 pixels, so only a frame at least that wide could
// produce it by accident.
constexpr uint32_t kAnimFrameEnd = 0x7FFF7FFF;

// Rows 0 to 21 widen from 2 to 44 and rows 22 to 43 narrow from 44 back to 2, which adds up to
// kLandPixels.
int32_t LandRowWidth(int32_t row) { return row < kLandRows / 2 ? 2 * row + 2 : 2 * (kLandRows - row); }

}  // namespace

bool InEllipse(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Twice the distance from the box's centre to the pixel's centre, so that even sizes need no
  // halves. In a 4 x 4 box pixel (0, 0) gives 288 against a limit of 256 and is outside; (1, 0)
  // gives 160 and is inside.
  const int64_t dx = 2 * x + 1 - w, dy = 2 * y + 1 - h;
  return dx * dx * h * h + dy * dy * w * w <= int64_t(w) * w * h * h;
}

// The runs are built first, because the header needs their total size and the table needs each
// row's start.
std::string EncodeSkipDraw(const KitPicture& picture) {
  ByteWriter runs;
  std::vector<uint16_t> offsets;
  for (int32_t y = 0; y < picture.height; ++y) {
    // Taken before the row adds its runs. The table holds 16-bit values, so no row may start
    // beyond unit 65535.
    offsets.push_back(uint16_t(runs.size() / 2));
    int32_t column = 0;
    for (int32_t x = 0; x < picture.width;) {
      if (!picture.at(x, y)) {
        ++x;
        continue;
      }
      int32_t end = x;
      while (end < picture.width && picture.at(end, y)) ++end;
      // The skip counts from the end of the previous run, not from the row's left edge: a row 0 0
      // a b 0 c becomes {2, 2, a, b}, {1, 1, c}, {0, 0}.
      runs.U16LE(uint16_t(x - column));
      runs.U16LE(uint16_t(end - x));
      for (int32_t i = x; i < end; ++i) runs.U16LE(picture.at(i, y));
      column = x = end;
    }
    // A blank row consists of this pair alone. A real run has a count of at least 1, so the pair
    // cannot be mistaken for one.
    runs.U16LE(0);
    runs.U16LE(0);
  }
  ByteWriter w;
  w.U32LE(uint32_t(runs.size()));
  w.U16LE(uint16_t(picture.width));
  w.U16LE(uint16_t(picture.height));
  for (uint16_t o : offsets) w.U16LE(o);
  w.Bytes(runs.bytes().data(), runs.size());
  return w.bytes();
}

KitPicture KitStaticPicture(uint32_t seed, int32_t graphic) {
  KitPicture drawn;
  // A graphic with a drawing of its own ignores the seed; the rest get a banded ellipse.
  if (KitDrawnStatic(graphic, &drawn)) return drawn;
  Rng rng(uint64_t(seed) << 20 ^ uint64_t(graphic) * 0x9E3779B1u);
  KitPicture p;
  p.width = 12 + int32_t(rng.Below(30));
  p.height = 16 + int32_t(rng.Below(50));
  const uint32_t tint = rng.Next();
  p.pixels.resize(size_t(p.width) * size_t(p.height));
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      if (!InEllipse(x, y, p.width, p.height)) continue;
      // Darkens downwards within the five bits of a channel: at height 50, row 0 gets 31, row 25
      // gets 17 and row 49 gets 4.
      const uint32_t level = 4 + uint32_t(27 * (p.height - y) / p.height);
      // Bands of grey (recoloured by a partial hue) between coloured bands.
      const uint16_t c = (y / 4) % 2 ? Rgb(level, level, level)
                                     : Rgb(level * ((tint & 3) + 1) / 4, level * (((tint >> 2) & 3) + 1) / 4,
                                           (x * 31) / p.width);
      // The low bit keeps a dark pixel from becoming 0, which EncodeSkipDraw would leave out as
      // transparent.
      p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = uint16_t(c | 1);
    }
  return p;
}

std::vector<uint16_t> KitLandPixels(uint32_t seed, int32_t id) {
  Rng rng(uint64_t(seed) << 24 ^ uint64_t(id) * 0x85EBCA6Bu);
  const uint32_t base = rng.Next();
  std::vector<uint16_t> pixels;
  for (int32_t row = 0; row < kLandRows; ++row)
    for (int32_t i = 0; i < LandRowWidth(row); ++i) {
      // One speck goes into red and green alike, so the tile keeps the base colour drawn once
      // above and varies mainly in brightness.
      const uint32_t speck = rng.Below(4);
      pixels.push_back(Rgb((base & 7) + speck, 10 + ((base >> 3) & 7) + speck, (base >> 6) & 7) | 1);
    }
  return pixels;
}

std::string EncodeLandArt(const std::vector<uint16_t>& pixels) {
  ByteWriter w;
  for (uint16_t p : pixels) w.U16LE(p);
  return w.bytes();
}

// Within the cursor range the marked hotspots run over x 1 to 5 and y 1 to 4: k = 0 gives (1, 1)
// and k = 5 gives (1, 2). Neither is ever 0, so (0, 0) can stand for no mark, and both fit the
// smallest picture, 13 x 14.
void KitCursorHotspot(int32_t art, int32_t* hotX, int32_t* hotY) {
  const int32_t k = art - kKitFirstCursorArt;
  // One pointer (the last war art) carries no green: its hotspot stays 0, 0.
  if (art == 0x6062) {
    *hotX = *hotY = 0;
    return;
  }
  *hotX = 1 + k % 5;
  *hotY = 1 + k % 4;
}

KitPicture KitCursorPicture(int32_t art) {
  const int32_t k = art - kKitFirstCursorArt;
  KitPicture p;
  p.width = 13 + k % 4;
  p.height = 14 + k % 3;
  p.pixels.assign(size_t(p.width) * size_t(p.height), 0);
  // A solid wedge whose red channel varies by art, so that a tint shows:
  // the war pointers (the first 23) red, the peace pointers pale, so that a
  // player sees the stance change at the pointer.
  const uint16_t body = k < kKitWarCursorArts ? uint16_t((20 + k % 12) << 10 | 3 << 5 | 3)
                                              : uint16_t((8 + k % 20) << 10 | 24 << 5 | 26);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x <= std::min(y, p.width - 1); ++x) p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = body;
  // Marked after the wedge, which would otherwise paint over the pixel in row hotY. Without the
  // test below, the unmarked pointer would get a green corner.
  int32_t hx = 0, hy = 0;
  KitCursorHotspot(art, &hx, &hy);
  if (hx || hy) {
    p.pixels[size_t(hx)] = kKitHotspotGreen;
    p.pixels[size_t(hy) * size_t(p.width)] = kKitHotspotGreen;
  }
  return p;
}

std::string BuildArtItem(uint32_t seed, int32_t id) {
  // Tested first, since these ids also lie above kStaticArtBase and would otherwise be drawn as
  // statics.
  if (id >= kKitFirstCursorArt && id <= kKitLastCursorArt) return EncodeSkipDraw(KitCursorPicture(id));
  if (id < kStaticArtBase) return EncodeLandArt(KitLandPixels(seed, id));
  return EncodeSkipDraw(KitStaticPicture(seed, id - kStaticArtBase));
}

std::string EncodeAnimGroup(const uint16_t (&palette)[256], const std::vector<KitAnimFrame>& frames) {
  ByteWriter body;
  std::vector<uint32_t> offsets;
  // Palette, count and offset table; with 3 frames the first frame starts at 512 + 4 + 12 = 528.
  const uint32_t headerSize = uint32_t(256 * 2 + 4 + 4 * frames.size());
  for (const KitAnimFrame& f : frames) {
    offsets.push_back(headerSize + uint32_t(body.size()));
    body.U16LE(uint16_t(f.centreX));
    body.U16LE(uint16_t(int16_t(f.centreY)));
    body.U16LE(uint16_t(f.width));
    body.U16LE(uint16_t(f.height));
    for (int32_t row = 0; row < f.height; ++row)
      for (int32_t col = 0; col < f.width;) {
        const uint8_t* line = f.indexes.data() + size_t(row) * size_t(f.width);
        if (!line[col]) {
          ++col;
          continue;
        }
        // The count has 12 bits, so a longer stretch is cut at 4095 pixels and goes on in the next
        // run.
        int32_t end = col;
        while (end < f.width && line[end] && end - col < 0xFFF) ++end;
        // Masking keeps the low ten bits of a negative number: with centre x 10, column 0 is -10
        // and is stored as 1014. Positions must stay within -512 to 511.
        const uint32_t x = uint32_t(col - f.centreX) & 0x3FF, y = uint32_t(row - f.centreY - f.height) & 0x3FF;
        body.U32LE(x << 22 | y << 12 | uint32_t(end - col));
        body.Bytes(line + col, size_t(end - col));
        col = end;
      }
    // Written for an empty frame too, as the frame header holds no run count or length.
    body.U32LE(kAnimFrameEnd);
  }
  ByteWriter w;
  for (uint16_t c : palette) w.U16LE(c);
  w.U32LE(uint32_t(frames.size()));
  for (uint32_t o : offsets) w.U32LE(o);
  w.Bytes(body.bytes().data(), body.size());
  return w.bytes();
}

// A grey's level is its index divided by 4, so the coat's 64, 72 and 88 in KitAnimFrames become
// 16, 18 and 22. Entry 0 is filled but stays unused, as index 0 means no pixel.
void KitAnimPalette(uint32_t seed, int32_t group, uint16_t (&palette)[256]) {
  Rng rng(uint64_t(seed) << 16 ^ uint64_t(group) * 0xC2B2AE35u);
  const uint32_t tint = rng.Next();
  // Entries 1-127 are greys (a partial hue recolours them), 128-255 colours.
  for (int i = 0; i < 256; ++i)
    palette[i] = i < 128 ? Rgb(uint32_t(i / 4), uint32_t(i / 4), uint32_t(i / 4))
                         : Rgb(uint32_t(i - 128) / 4, (tint >> (i & 7)) & 31, uint32_t(255 - i) / 4);
}

std::vector<KitAnimFrame> KitAnimFrames(uint32_t seed, int32_t group) {
  Rng rng(uint64_t(seed) << 12 ^ uint64_t(group) * 0x27D4EB2Fu);
  std::vector<KitAnimFrame> frames(size_t(3 + rng.Below(4)));
  for (size_t n = 0; n < frames.size(); ++n) {
    KitAnimFrame& f = frames[n];
    f.width = 14 + int32_t(rng.Below(18));
    f.height = 24 + int32_t(rng.Below(24));
    // With centre y 0 the bottom edge rests on the anchor, the rows running from -height to -1.
    f.centreX = f.width / 2;
    f.centreY = 0;
    f.indexes.assign(size_t(f.width) * size_t(f.height), 0);
    // A four-legged beast seen from the side, in greys (a hue colours its
    // coat): a body, a head raised at the front, legs that step with the
    // frame and a coloured eye.
    const int32_t w = f.width, h = f.height, step = int32_t(n % 2) * 2 - 1;
    // Writes outside the frame are dropped, so a shape may overlap the edge.
    auto set = [&](int32_t x, int32_t y, uint8_t index) {
      if (x >= 0 && y >= 0 && x < w && y < h) f.indexes[size_t(y) * size_t(w) + size_t(x)] = index;
    };
    const int32_t bodyTop = h / 3, bodyBottom = h * 2 / 3, legWidth = std::max(2, w / 8);
    for (int32_t y = bodyTop; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        if (y < bodyBottom) {
          if (InEllipse(x, y - bodyTop, w, bodyBottom - bodyTop)) set(x, y, uint8_t(y < (bodyTop + bodyBottom) / 2 ? 64 : 88));
          continue;
        }
        // Legs at the front and back, the pairs swinging against each other.
        const int32_t swing = (y - bodyBottom) * step / 4;
        // The swing grows with the distance below the body, so the legs lean from the hip. At w
        // 24, h 30, row 28 and step 1 it is 2: the left leg covers columns 6 to 8 and the right
        // one 15 to 17. The next frame has step -1 and they cover 2 to 4 and 19 to 21.
        for (int32_t leg : {w / 6, w * 5 / 6 - legWidth})
          if (x - leg - (leg < w / 2 ? swing : -swing) >= 0 && x - leg - (leg < w / 2 ? swing : -swing) < legWidth)
            set(x, y, uint8_t(y == h - 1 ? 8 : 40));
      }
    // The head overlaps the body and goes on after it; the eye comes last, or the head would cover
    // it.
    const int32_t headW = std::max(4, w / 3), headH = std::max(4, h / 4);
    for (int32_t y = 0; y < headH; ++y)
      for (int32_t x = 0; x < headW; ++x)
        if (InEllipse(x, y, headW, headH)) set(x, bodyTop - headH / 2 + y, 72);
    set(headW / 3, bodyTop - headH / 2 + headH / 3, 255);   // the eye
    set(headW / 3 + 1, bodyTop - headH / 2 + headH / 3, 255);
  }
  return frames;
}

std::string BuildAnimItem(uint32_t seed, int32_t row, int32_t group) {
  uint16_t palette[256];
  // The row fills the upper half and the group the lower, so row 2, group 5 gives 0x20005. The
  // group must fit 16 bits, or different pairs could share a key and look alike.
  const int32_t key = row << 16 | group;
  KitAnimPalette(seed, key, palette);
  return EncodeAnimGroup(palette, KitAnimFrames(seed, key));
}

}  // namespace datakit
