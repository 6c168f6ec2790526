/*
 * Checks a 16-bit picture against a 24-bit BMP pixel by pixel, with black in the BMP standing for
 * "anything". For the screen, the ring-shaped back buffer is first copied into a straight picture,
 * then the file is mapped and its bytes are compared in place. Failure to get the pixels or map
 * the file counts as a mismatch.
 */
#include "render/BitmapCompare.h"

#include "app/Presentation.h"
#include "platform/platform.h"
#include "render/GraphicManager.h"
#include "src/ByteReader.h"

namespace {

constexpr size_t kOffsetField = 10;
constexpr size_t kWidthField = 18;
constexpr size_t kHeightField = 22;
constexpr size_t kHeaderBytes = kHeightField + 4;

struct Rgb {
  uint32_t r, g, b;
};

// The low bits stay zero, so a full channel of 31 becomes 248, not 255; a BMP holding 255 there
// does not match.
Rgb Widen(uint16_t p, bool use565) {
  if (use565) return {uint32_t((p >> 11) & 31) << 3, uint32_t((p >> 5) & 63) << 2, uint32_t(p & 31) << 3};
  return {uint32_t((p >> 10) & 31) << 3, uint32_t((p >> 5) & 31) << 3, uint32_t(p & 31) << 3};
}

}  // namespace

bool PictureMatchesBmp(const Picture16& picture, std::span<const uint8_t> bmp) {
  if (bmp.size() < kHeaderBytes || picture.width < 0 || picture.height < 0) return false;
  ByteReader header(bmp.data(), bmp.size());
  header.skip(kOffsetField);
  const uint64_t offset = header.ReadU32LE();
  // The reader stands at 14 after the offset, so skipping 4 reaches the width at 18; the height
  // follows directly.
  header.skip(kWidthField - kOffsetField - 4);
  const uint64_t width = header.ReadU32LE();
  const uint64_t height = header.ReadU32LE();
  if (!header.ok() || height != uint64_t(picture.height)) return false;
  // The file's width must be rounded up to a multiple of 4 (5 becomes 8), which also makes each
  // 3-byte-pixel row need no padding.
  if (width != (uint64_t(picture.width) + 3) / 4 * 4) return false;
  // The height equals the picture's and the width its rounded width, both
  // below 2^31 + 4: the area's size cannot overflow.
  const uint64_t stride = width * 3;
  // Testing the offset first keeps the subtraction from wrapping.
  if (offset > bmp.size() || stride * height > bmp.size() - offset) return false;
  if (picture.height > 0 && picture.width > 0 && (!picture.pixels || picture.pitch < picture.width)) return false;
  const uint8_t* area = bmp.data() + offset;
  for (int32_t i = 0; i < picture.height; ++i) {
    // BMP rows run bottom up: picture row 0 is the file's last.
    const uint8_t* row = area + uint64_t(picture.height - 1 - i) * stride;
    const uint16_t* source = picture.pixels + size_t(i) * size_t(picture.pitch);
    for (int32_t j = 0; j < picture.width; ++j) {
      const uint8_t b = row[size_t(j) * 3], g = row[size_t(j) * 3 + 1], r = row[size_t(j) * 3 + 2];
      if (r == 0 && g == 0 && b == 0) continue;
      const Rgb p = Widen(source[j], picture.use565);
      if (p.r != r || p.g != g || p.b != b) return false;
    }
  }
  return true;
}

bool PictureMatchesBmpFile(const Picture16& picture, const char* path) {
  if (!path) return false;
  plat::MappedFile map;
  if (!plat::MapFileReadOnly(path, &map)) return false;
  const bool matches = PictureMatchesBmp(picture, std::span<const uint8_t>(map.data, map.size));
  plat::UnmapFile(&map);
  return matches;
}

// Width and height stay 0 whenever the result is empty.
std::vector<uint16_t> BackBufferPicture(int32_t* width, int32_t* height) {
  const int w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  *width = *height = 0;
  const uint16_t* ring = BackBufferPixels();
  if (!ring || w <= 0 || h <= 0) return {};
  std::vector<uint16_t> straight(size_t(w) * size_t(h));
  const int32_t start = RingFrameStart(w, h, g_Screen.ringStart, g_Screen.viewOffsetX, g_Screen.viewOffsetY);
  CopyRingRects(Surface16{straight.data(), w, h, w}, ring, w, h, start);
  *width = w;
  *height = h;
  return straight;
}

bool CompareScreenWithBitmapFile(const char* path) {
  int32_t w = 0, h = 0;
  const std::vector<uint16_t> pixels = BackBufferPicture(&w, &h);
  if (pixels.empty()) return false;
  return PictureMatchesBmpFile(Picture16{pixels.data(), w, h, w, Use565()}, path);
}
