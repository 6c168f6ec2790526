// Real letter shapes for the kit's fonts and button labels: glyphs of a free
// outline font rasterised at a pixel size. The outline library and the font
// files are optional; without them every call answers false and the writers
// keep their drawn patterns, so the kit works on any machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// The faces the kit draws with.
enum class KitFace { kSans, kSansBold, kSerif, kSerifBold, kMono, kSansCondensed };

// One rasterised glyph: coverage 0..255 per pixel, `left` columns from the
// pen position to the bitmap, `top` rows from the bitmap's top row up to the
// baseline, and the pen's advance in pixels.
struct RasterGlyph {
  int32_t width = 0, height = 0;
  int32_t left = 0, top = 0;
  int32_t advance = 0;
  std::vector<uint8_t> coverage;
  uint8_t at(int32_t x, int32_t y) const { return coverage[size_t(y) * size_t(width) + size_t(x)]; }
};

// The folder the face files are read from (empty: the system's DejaVu
// folder); the faces already opened are closed.
void SetRasterFontFolder(const std::string& folder);
// True when glyphs can be rasterised (the library is built in and the face's
// file is installed).
bool RasterAvailable(KitFace face);
// Rasterises a code point at a pixel height, narrowed to `pixelWidth` (0:
// as wide as the face is drawn at that height); `mono` asks for hinted
// one-bit shapes (coverage 0 or 255). False when unavailable or the face has
// no glyph.
bool RasterGlyphOf(KitFace face, int32_t pixelSize, char32_t code, bool mono, RasterGlyph* out, int32_t pixelWidth = 0);
// The face's ascender and descender (positive, below the baseline) in pixels.
bool RasterMetrics(KitFace face, int32_t pixelSize, int32_t* ascent, int32_t* descent);

}  // namespace datakit
