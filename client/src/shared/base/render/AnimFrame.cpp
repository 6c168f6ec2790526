#include "render/AnimFrame.h"

#include <algorithm>

#include "app/Presentation.h"
#include "data/HueManager.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/Spans.h"

namespace {

uint32_t U32At(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t U16At(const uint8_t* p) { return p[0] | (p[1] << 8); }

// The columns of a run that the clip keeps: pixel i of the run lands on
// column first + i; i runs over [from, to).
struct RunColumns {
  int32_t first, from, to;
};
RunColumns ClipColumns(int32_t first, int32_t count, const ScreenRect& clip) {
  return {first, std::max(0, clip.left - first), std::min(count, clip.right - first)};
}

// Each channel of a destination pixel through the level table.
uint16_t Darken(uint16_t d, int32_t level) {
  const uint8_t* t = LevelTable[level];
  return uint16_t((t[RedOf(d)] << 10) | (t[GreenOf(d)] << 5) | t[BlueOf(d)]);
}

int32_t DarkenLevel(uint16_t colour) { return std::max(23 - int32_t(RedOf(colour)), 0); }

uint16_t* BackBufferRow(int32_t row) { return g_DrawingBase + int64_t(row) * g_Screen.gameAreaWidth; }

}  // namespace

bool AnimGroup::Read(const uint8_t* bytes, size_t length) {
  *this = AnimGroup{};
  if (!bytes || length < kAnimPaletteSize + 4) return false;
  palette = AnimPalette::InPlace(bytes);
  const uint32_t count = U32At(bytes + kAnimPaletteSize);
  const size_t room = (length - kAnimPaletteSize - 4) / 4;
  frameCount = int32_t(std::min<size_t>(count, room));
  data = bytes;
  size = length;
  return true;
}

bool AnimGroup::Frame(int32_t index, AnimFrame* out) const {
  if (!data || index < 0 || index >= frameCount) return false;
  const uint32_t offset = U32At(data + kAnimPaletteSize + 4 + 4 * size_t(index));
  if (offset == 0 || offset > size || size - offset < kAnimFrameHeaderSize) return false;
  const uint8_t* p = data + offset;
  out->centreX = U16At(p);
  out->centreY = int16_t(U16At(p + 2));
  out->width = U16At(p + 4);
  out->height = U16At(p + 6);
  out->runs = p + kAnimFrameHeaderSize;
  out->size = size - offset - kAnimFrameHeaderSize;
  return true;
}

void DrawAnimFrame(bool flip, uint32_t flags, int32_t x, int32_t y, const ScreenRect& clip, AnimPalette palette,
                   const AnimFrame& frame) {
  if (!g_DrawingBase || !palette) return;
  const int32_t ax = x - DrawView::offsetX, ay = y - DrawView::offsetY;
  // The one accessor of the hue table: a number outside 1..3000 is no hue.
  const uint16_t* ramp = HueManager::GetHueColours(flags & kAnimHueMask);
  const uint32_t mode = flags & (kAnimFlagDarken | kAnimFlagPartial);
  AnimRunWalker walker(frame);
  AnimRun run;
  while (walker.Next(&run)) {
    const int32_t row = ay + run.y;
    if (row >= clip.bottom) break;
    if (row < clip.top) continue;
    const RunColumns c = ClipColumns(flip ? ax - run.x - run.count : ax + run.x, run.count, clip);
    uint16_t* out = BackBufferRow(row) + c.first;
    // The index of pixel i: forwards, or backwards when flipped; the loops
    // below visit i in order, so one pointer steps through the indexes.
    const uint8_t* index = run.indexes + (flip ? run.count - 1 - c.from : c.from);
    const ptrdiff_t step = flip ? -1 : 1;
    auto colourAt = [&](int32_t) {
      const uint16_t colour = palette[*index];
      index += step;
      return colour;
    };
    // One loop per mode, so that the common plain and hued runs carry no
    // per-pixel decision.
    if (!ramp) {
      for (int32_t i = c.from; i < c.to; ++i) out[i] = colourAt(i);
      continue;
    }
    switch (mode) {
      case 0:
        for (int32_t i = c.from; i < c.to; ++i) out[i] = ramp[RedOf(colourAt(i))];
        break;
      case kAnimFlagPartial:
        for (int32_t i = c.from; i < c.to; ++i) {
          const uint16_t colour = colourAt(i);
          out[i] = IsGreyPixel(colour) ? ramp[RedOf(colour)] : colour;
        }
        break;
      case kAnimFlagDarken:
        for (int32_t i = c.from; i < c.to; ++i) out[i] = Darken(out[i], DarkenLevel(colourAt(i)));
        break;
      default:
        for (int32_t i = c.from; i < c.to; ++i) {
          const uint16_t colour = colourAt(i);
          out[i] = IsGreyPixel(colour) ? Darken(out[i], DarkenLevel(colour)) : colour;
        }
        break;
    }
  }
}

void DrawAnimFrameShadow(bool flip, int32_t x, int32_t y, const ScreenRect& clip, const AnimFrame& frame) {
  if (!g_DrawingBase) return;
  AnimRunWalker walker(frame);
  AnimRun run;
  while (walker.Next(&run)) {
    if (run.y & 1) continue;   // only every second row casts a shadow
    const int32_t r = run.y >> 1;
    const int32_t row = y + r - DrawView::offsetY;
    if (row >= clip.bottom) break;
    if (row < clip.top) continue;
    const int32_t first = (flip ? x - run.x - run.count : x + run.x) - r - DrawView::offsetX;
    const RunColumns c = ClipColumns(first, run.count, clip);
    uint16_t* out = BackBufferRow(row) + c.first;
    for (int32_t i = c.from; i < c.to; ++i) out[i] = uint16_t((out[i] >> 1) & 0x3DEF);
  }
}

bool HitTestAnimFrame(int32_t px, int32_t py, bool flip, int32_t x, int32_t y, const AnimFrame& frame) {
  AnimRunWalker walker(frame);
  AnimRun run;
  while (walker.Next(&run)) {
    const int32_t row = y + run.y;
    if (row > py) return false;
    if (row != py) continue;
    const int32_t first = flip ? x - run.x - run.count : x + run.x;
    if (px >= first && px < first + run.count) return true;
  }
  return false;
}
