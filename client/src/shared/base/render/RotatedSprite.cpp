/*
 * Draws skip/draw images turned by a 256-step angle. The public functions differ in two choices:
 * how the area is set up (ImageBox or GivenBox) and how a source pixel is combined with the
 * destination. Each passes both to Rotate, which walks the destination area, maps every pixel back
 * into the image and writes through the given function. The sine and cosine tables are filled
 * during static initialisation and shared by the drawing and by RotateRectBounds.
 */
#include "render/RotatedSprite.h"

#include <algorithm>
#include <cmath>

#include "data/HueManager.h"
#include "render/DrawManager.h"
#include "render/Spans.h"

int32_t SinTable[kAngleSteps];
int32_t CosTable[kAngleSteps];

namespace {

// The step of the angle index in radians (2 pi / 256) and the 16.16 scale.
constexpr double kAngleStepRadians = 0.024543692606171875;
constexpr double kFixedOne = 65536.0;

// The constructor of this file-level object fills both tables before main. Static initialisers in
// other source files have no fixed order relative to it and may still see zeros.
struct TrigTablesAtLoad {
  TrigTablesAtLoad() {
    for (int i = 0; i < kAngleSteps; ++i) {
      // The cast truncates toward zero: index 64 gives a sine of 65536, and index 32 gives 46340
      // from 46340.95.
      SinTable[i] = int32_t(std::sin(i * kAngleStepRadians) * kFixedOne);
      CosTable[i] = int32_t(std::cos(i * kAngleStepRadians) * kFixedOne);
    }
  }
} g_trigTablesAtLoad;

// The area to fill, in destination pixels, and the image point of its
// first pixel: X grows by 1 per column, Y by `rowStep` per row.
struct Mapping {
  int32_t x0, x1, y0, y1;   // destination columns and rows, exclusive ends
  int64_t X, Y;             // image point of (x0, y0)
  int32_t rowStep;
};

// Draws the area. `inRunOnly` reads pixels the image-box way (a pixel of a
// run is drawn even when 0) instead of the given-box way (0 draws nothing).
template <class Put>
void Rotate(const SkipImage& image, const Mapping& m, int32_t angle, bool inRunOnly, Put&& put) {
  uint16_t* base = DrawTargetBase();
  // An area clipped away entirely arrives here with its start at or past its end and is dropped
  // before any setup.
  if (image.empty() || !base || m.x0 >= m.x1 || m.y0 >= m.y1) return;
  const int32_t pitch = DrawTargetPitch();
  // The mask wraps every angle into the tables, so -1 reads entry 255. The values are held in 64
  // bits so that the products with image coordinates cannot overflow 32.
  const int64_t s = SinTable[angle & (kAngleSteps - 1)], c = CosTable[angle & (kAngleSteps - 1)];
  const int32_t halfW = image.width / 2, halfH = image.height / 2;
  // A = X c - Y s and B = X s + Y c, stepped per pixel and per row.
  int64_t rowA = m.X * c - m.Y * s, rowB = m.X * s + m.Y * c;
  for (int32_t dy = m.y0; dy < m.y1; ++dy) {
    int64_t a = rowA, b = rowB;
    uint16_t* out = base + int64_t(dy) * pitch;
    for (int32_t dx = m.x0; dx < m.x1; ++dx, a += c, b += s) {
      // The shift drops the 16 fraction bits, rounding down. B is subtracted because image rows
      // grow downward while Y points up: at angle 64 (s = 65536, c = 0) the point X = 3, Y = 0
      // reads column halfW, row halfH - 3.
      const int64_t sx = halfW + (a >> 16), sy = halfH - (b >> 16);
      // Turned corners fall outside the image and leave the destination as it is. The loop header
      // still advances a and b on continue, so the mapping stays in step.
      if (sx < 0 || sx >= image.width || sy < 0 || sy >= image.height) continue;
      uint16_t pixel = 0;
      if (inRunOnly) {
        if (!SkipImagePixelInRun(image, int32_t(sx), int32_t(sy), &pixel)) continue;
      } else if (!(pixel = GetSkipImagePixel(image, int32_t(sx), int32_t(sy)))) {
        continue;
      }
      out[dx] = put(out[dx], pixel);
    }
    // Moving Y by rowStep changes X c - Y s by -rowStep s and X s + Y c by rowStep c, hence the
    // opposite signs.
    rowA -= m.rowStep * s;
    rowB += m.rowStep * c;
  }
}

Mapping ImageBox(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y) {
  // Clipping is done in image columns: an image 44 wide at x = 90 with the clip ending at 100
  // gives i1 = 10, so destination columns 90 to 99 are visited.
  const int32_t i0 = std::max(0, clip.left - x), i1 = std::min(image.width, clip.right - x);
  const int32_t j0 = std::max(0, clip.top - y), j1 = std::min(image.height, clip.bottom - y);
  return Mapping{x + i0, x + i1, y + j0, y + j1, i0, j0, 1};
}

// The start point is measured from the image's centre with Y upward, so rows step by -1. For a 44
// x 44 image and a box starting at (0, 0) it is X = -22, Y = 22, which at angle 0 reads image
// pixel (0, 0).
Mapping GivenBox(const SkipImage& image, const ScreenRect& box, int32_t x, int32_t y, const ScreenRect& clip) {
  const int32_t w = box.right - box.left, h = box.bottom - box.top;
  const int32_t k0 = std::max(0, clip.left - x), k1 = std::min(w, clip.right - x);
  const int32_t r0 = std::max(0, clip.top - y), r1 = std::min(h, clip.bottom - y);
  return Mapping{x + k0, x + k1, y + r0, y + r1, int64_t(box.left) + k0 - image.width / 2,
                 int64_t(image.height / 2) - box.top - r0, -1};
}

uint16_t Plain(uint16_t, uint16_t s) { return s; }
uint16_t Blend(uint16_t d, uint16_t s) { return TableBlend(d, s); }

// The ramp of a 0-based hue index, through the hue table's one accessor.
const uint16_t* Ramp(int32_t hue) { return hue < 0 ? nullptr : HueManager::GetHueColours(uint32_t(hue) + 1); }

void HueBlend(const SkipImage& image, const Mapping& m, int32_t angle, bool inRunOnly, int32_t hue) {
  // The ramp is looked up once per image, not per pixel. Without one, the unhued blend is drawn,
  // so a bad hue still shows the sprite.
  if (const uint16_t* ramp = Ramp(hue))
    Rotate(image, m, angle, inRunOnly, [ramp](uint16_t d, uint16_t s) { return TableBlend(d, ramp[GreenOf(s)]); });
  else
    Rotate(image, m, angle, inRunOnly, Blend);
}

void GreyHue(const SkipImage& image, const Mapping& m, int32_t angle, bool inRunOnly, int32_t hue) {
  // The destination is ignored: the ramp colour replaces it outright, and without a ramp the
  // source pixel does.
  if (const uint16_t* ramp = Ramp(hue))
    Rotate(image, m, angle, inRunOnly, [ramp](uint16_t, uint16_t s) { return ramp[GreyLevelTable[s]]; });
  else
    Rotate(image, m, angle, inRunOnly, Plain);
}

}  // namespace

void DrawRotatedBlend(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y, int32_t angle) {
  // The true makes zero pixels inside a run count as drawn; the InBox variants pass false and
  // treat every zero pixel as transparent.
  Rotate(image, ImageBox(image, clip, x, y), angle, true, Blend);
}

void DrawRotatedBlendInBox(const SkipImage& image, const ScreenRect& box, int32_t x, int32_t y, int32_t angle,
                           const ScreenRect& clip) {
  Rotate(image, GivenBox(image, box, x, y, clip), angle, false, Blend);
}

void DrawRotatedHueBlend(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y, int32_t angle,
                         int32_t hue) {
  HueBlend(image, ImageBox(image, clip, x, y), angle, true, hue);
}

void DrawRotatedHueBlendInBox(const SkipImage& image, const ScreenRect& box, int32_t x, int32_t y, int32_t angle,
                              int32_t hue, const ScreenRect& clip) {
  HueBlend(image, GivenBox(image, box, x, y, clip), angle, false, hue);
}

void DrawRotatedGreyHue(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y, int32_t angle,
                        int32_t hue) {
  GreyHue(image, ImageBox(image, clip, x, y), angle, true, hue);
}

void DrawRotatedGreyHueInBox(const SkipImage& image, const ScreenRect& box, int32_t x, int32_t y, int32_t angle,
                             int32_t hue, const ScreenRect& clip) {
  GreyHue(image, GivenBox(image, box, x, y, clip), angle, false, hue);
}

void DrawRotated(const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y, int32_t angle) {
  Rotate(image, ImageBox(image, clip, x, y), angle, true, Plain);
}

void DrawRotatedInBox(const SkipImage& image, const ScreenRect& box, int32_t x, int32_t y, int32_t angle,
                      const ScreenRect& clip) {
  Rotate(image, GivenBox(image, box, x, y, clip), angle, false, Plain);
}

// Gives a box large enough for the turned image, to be passed on to the InBox functions. A
// rectangle 0, 0, 40, 20 at angle 64 has its centre at (20, 10) and becomes 10, -10, 30, 30, so
// edges may turn negative.
void RotateRectBounds(int32_t angle, ScreenRect* rect) {
  if (!rect) return;
  const int64_t s = SinTable[angle & (kAngleSteps - 1)], c = CosTable[angle & (kAngleSteps - 1)];
  const int32_t cx = rect->left + ((rect->right - rect->left) >> 1);
  const int32_t cy = rect->top + ((rect->bottom - rect->top) >> 1);
  const int32_t xs[2] = {rect->left, rect->right}, ys[2] = {rect->top, rect->bottom};
  // Starting with inverted extremes lets the first corner set all four edges.
  ScreenRect out{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int32_t py : ys)
    for (int32_t px : xs) {
      const int64_t dx = px - cx, dy = py - cy;
      const int32_t qx = int32_t(cx + ((dx * c - dy * s) >> 16));
      const int32_t qy = int32_t(cy - ((dx * s + dy * c) >> 16));
      out.left = std::min(out.left, qx);
      out.top = std::min(out.top, qy);
      out.right = std::max(out.right, qx);
      out.bottom = std::max(out.bottom, qy);
    }
  *rect = out;
}
