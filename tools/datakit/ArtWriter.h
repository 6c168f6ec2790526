// The data kit's pictures: art items (land diamonds and skip/draw images)
// and animation groups, seeded so that every id has its own look, with grey
// and coloured pixels (so that full and partial hues show) and transparent
// areas (so that the skips and runs are exercised).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// Whether pixel (x, y) lies inside the ellipse that fills a w x h box.
bool InEllipse(int32_t x, int32_t y, int32_t w, int32_t h);

// A picture of RGB555 pixels, 0 transparent.
struct KitPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint16_t> pixels;   // row by row
  uint16_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Skip/draw: u32 header (the run bytes), u16 width, u16 height, u16 row
// offset[height] counted in u16 units from the table's end, then per row the
// runs {u16 skip, u16 count, pixels} of its non-zero pixels and {0, 0}.
std::string EncodeSkipDraw(const KitPicture& picture);
// The picture of static graphic g (art id 0x4000 + g).
KitPicture KitStaticPicture(uint32_t seed, int32_t graphic);

// The pointer arts 0x6053 .. 0x6079 (full art ids): a seeded arrow whose
// hotspot is marked by pure green (0x03E0) pixels: the top row's pixel at
// column hotX and the first pixel of row hotY. Widths are odd and even.
constexpr int32_t kKitFirstCursorArt = 0x6053, kKitLastCursorArt = 0x6079;
// The war pointers come first, the peace pointers after them.
constexpr int32_t kKitWarCursorArts = 23;
constexpr uint16_t kKitHotspotGreen = 0x03E0;
void KitCursorHotspot(int32_t art, int32_t* hotX, int32_t* hotY);
KitPicture KitCursorPicture(int32_t art);

// Land art: the 1012 pixels of a 44 x 44 diamond, rows 2, 4, ..., 44, 44,
// ..., 2 pixels wide, stored one after another without a header.
constexpr int32_t kLandPixels = 1012;
std::vector<uint16_t> KitLandPixels(uint32_t seed, int32_t id);
std::string EncodeLandArt(const std::vector<uint16_t>& pixels);

// The item of art id `id`: land below 0x4000, else a static's skip/draw image.
std::string BuildArtItem(uint32_t seed, int32_t id);

// An animation frame as the kit draws it: width x height palette indexes,
// index 0 meaning no pixel (not part of any run), and the anchor as the
// frame header gives it (centre x from the left edge; the bottom edge lies
// centre y above the anchor).
struct KitAnimFrame {
  int32_t centreX = 0;
  int32_t centreY = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> indexes;
};

// An animation group, the item of the animation rows, all little-endian:
//   u16 palette[256]          RGB555
//   u32 frame count
//   u32 frame offset[count]   from the group's start
//   frames, each:
//     u16 centre x, i16 centre y, u16 width, u16 height
//     runs of one row each: u32 header (bits 0-11 count, bits 12-21 row,
//     bits 22-31 first column, both signed 10-bit and relative to the
//     anchor), then count palette indexes; rows in ascending order
//     u32 0x7FFF7FFF
// Pixel (col, row) of the frame stands at anchor + (col - centre x,
// row - centre y - height).
std::string EncodeAnimGroup(const uint16_t (&palette)[256], const std::vector<KitAnimFrame>& frames);
void KitAnimPalette(uint32_t seed, int32_t group, uint16_t (&palette)[256]);
std::vector<KitAnimFrame> KitAnimFrames(uint32_t seed, int32_t group);
// The item of animation group `group` of a data row.
std::string BuildAnimItem(uint32_t seed, int32_t row, int32_t group);

}  // namespace datakit
