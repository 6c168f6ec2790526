#include "render/AnimFrame.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>

#include "app/Presentation.h"
#include "data/HueManager.h"
#include "render/AnimFrameKeep.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/KeptLayer.h"
#include "render/RunCopy.h"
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
  out->stamp = stamp;
  return true;
}

void DrawAnimFrameRuns(bool flip, uint32_t flags, int32_t x, int32_t y, const ScreenRect& clip, AnimPalette palette,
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

void DrawAnimFrameShadowRuns(bool flip, int32_t x, int32_t y, const ScreenRect& clip, const AnimFrame& frame) {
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

namespace {

// The halving of a run's pixels: each pixel's channels halved; in a word
// of pixels the bit a pixel takes from its neighbour above is the one the
// mask clears. Like the copies (RunCopy.h) the last move of a run ends at
// its end and may overlap the one before: every word is loaded before any
// is stored, so that no pixel is halved twice.
[[gnu::always_inline]] inline uint64_t Halved4(uint64_t four) { return (four >> 1) & 0x3DEF3DEF3DEF3DEFull; }
[[gnu::always_inline]] inline void HalveRun(uint16_t* out, int32_t count) {
  if (count >= 8) {
    using Eight = uint16_t __attribute__((vector_size(16)));
    const size_t last = size_t(count) - 8;
    Eight tail;
    memcpy(&tail, out + last, sizeof tail);
    for (size_t i = 0; i < last; i += 8) {
      Eight v;
      memcpy(&v, out + i, sizeof v);
      v = (v >> 1) & 0x3DEF;
      memcpy(out + i, &v, sizeof v);
    }
    tail = (tail >> 1) & 0x3DEF;
    memcpy(out + last, &tail, sizeof tail);
  } else if (count >= 4) {
    uint64_t head, tail;
    memcpy(&head, out, sizeof head);
    memcpy(&tail, out + count - 4, sizeof tail);
    head = Halved4(head);
    tail = Halved4(tail);
    memcpy(out, &head, sizeof head);
    memcpy(out + count - 4, &tail, sizeof tail);
  } else {
    for (; count > 0; --count, ++out) *out = uint16_t((*out >> 1) & 0x3DEF);
  }
}

// The runs of a figure drawn over the kept layer, written only where the
// layer's key lets them show (KeptLayer::FigureKeys: a key not past
// `after`). Without a test per pixel: where a figure passes behind a static
// its pixels show and hide a few at a time, and such a test was
// mispredicted about as often as not (measured on the crowd frame, a third
// of the figures' draw). Like the halving above, the last move of a run
// ends at its end and may overlap the one before.
template <class Lanes>
[[gnu::always_inline]] inline Lanes LoadLanes(const uint16_t* at) {
  Lanes v;
  memcpy(&v, at, sizeof v);
  return v;
}
template <class Lanes>
[[gnu::always_inline]] inline void StoreLanes(uint16_t* at, Lanes v) {
  memcpy(at, &v, sizeof v);
}
// `shown` where the keys let it show, else `under`.
template <class Lanes>
[[gnu::always_inline]] inline Lanes KeyedLanes(Lanes shown, Lanes under, const KeptLayer::Key* keys,
                                               KeptLayer::Key after) {
  const Lanes shows = Lanes(LoadLanes<Lanes>(keys) <= after);
  return (shown & shows) | (under & ~shows);
}
[[gnu::always_inline]] inline uint16_t KeyedPixel(uint16_t shown, uint16_t under, KeptLayer::Key key,
                                                  KeptLayer::Key after) {
  const uint16_t shows = uint16_t(-int32_t(key <= after));
  return uint16_t((shown & shows) | (under & ~shows));
}
using FourPixels = uint16_t __attribute__((vector_size(8)));
using EightPixels = uint16_t __attribute__((vector_size(16)));

// The last move overlaps the one before it: what lies under it is loaded
// before anything is stored (a pixel written twice gets the same colour,
// one its key hides keeps what it was), as a load of words partly just
// stored waits until the store is done (most runs are 4 to 15 pixels).
[[gnu::always_inline]] inline void CopyRunKeyed(uint16_t* out, const uint16_t* colours, const KeptLayer::Key* keys,
                                                int32_t count, KeptLayer::Key after) {
  auto move = [&]<class Lanes>(int32_t i, Lanes under) {
    StoreLanes(out + i, KeyedLanes(LoadLanes<Lanes>(colours + i), under, keys + i, after));
  };
  if (count >= 8) {
    const int32_t last = count - 8;
    const EightPixels tail = LoadLanes<EightPixels>(out + last);
    for (int32_t i = 0; i < last; i += 8) move(i, LoadLanes<EightPixels>(out + i));
    move(last, tail);
  } else if (count >= 4) {
    const FourPixels head = LoadLanes<FourPixels>(out), tail = LoadLanes<FourPixels>(out + count - 4);
    move(0, head);
    move(count - 4, tail);
  } else {
    for (int32_t i = 0; i < count; ++i) out[i] = KeyedPixel(colours[i], out[i], keys[i], after);
  }
}

// Every word is loaded before any is stored, so that no pixel is halved
// twice.
[[gnu::always_inline]] inline void HalveRunKeyed(uint16_t* out, const KeptLayer::Key* keys, int32_t count,
                                                 KeptLayer::Key after) {
  if (count >= 8) {
    const size_t last = size_t(count) - 8;
    const EightPixels tail = LoadLanes<EightPixels>(out + last);
    for (size_t i = 0; i < last; i += 8) {
      const EightPixels v = LoadLanes<EightPixels>(out + i);
      StoreLanes(out + i, KeyedLanes((v >> 1) & 0x3DEF, v, keys + i, after));
    }
    StoreLanes(out + last, KeyedLanes((tail >> 1) & 0x3DEF, tail, keys + last, after));
  } else if (count >= 4) {
    const FourPixels head = LoadLanes<FourPixels>(out), tail = LoadLanes<FourPixels>(out + count - 4);
    StoreLanes(out, KeyedLanes((head >> 1) & 0x3DEF, head, keys, after));
    StoreLanes(out + count - 4, KeyedLanes((tail >> 1) & 0x3DEF, tail, keys + count - 4, after));
  } else {
    for (int32_t i = 0; i < count; ++i)
      out[i] = KeyedPixel(uint16_t((out[i] >> 1) & 0x3DEF), out[i], keys[i], after);
  }
}

// A run of converted colours copied: a frame's runs are a few pixels each.
[[gnu::always_inline]] inline void CopyRun(uint16_t* out, const uint16_t* from, int32_t count) {
  if (count > 0) CopyRunPixels(out, reinterpret_cast<const uint8_t*>(from), count);
}

// The frame's columns, mirrored when asked, shifted to `x`.
struct Columns {
  int32_t left, right;
};
Columns FrameColumns(const KeptAnimFrame& kept, bool flip, int32_t x) {
  return flip ? Columns{x - kept.right, x - kept.left} : Columns{x + kept.left, x + kept.right};
}

// The frame drawn from its kept form when it has one and the hue mode
// allows (`ramp` the hue's colours, null for none).
void DrawFrame(KeptAnimFrame* kept, const uint16_t* ramp, bool flip, uint32_t flags, int32_t x, int32_t y,
               const ScreenRect& clip, AnimPalette palette, const AnimFrame& frame) {
  const uint32_t mode = flags & (kAnimFlagDarken | kAnimFlagPartial);
  if (!kept || !kept->ordered) {
    DrawAnimFrameRuns(flip, flags, x, y, clip, palette, frame);
    return;
  }
  const int32_t ax = x - DrawView::offsetX, ay = y - DrawView::offsetY;
  const int32_t firstRow = std::max(kept->firstRow, clip.top - ay), endRow = std::min(kept->RowEnd(), clip.bottom - ay);
  const Columns cover = FrameColumns(*kept, flip, ax);
  // A frame outside the clip (a figure by the window's edge, whose
  // rectangle has room for its shadow and its mount) is left before its
  // colours are looked for or converted.
  if (firstRow >= endRow || cover.right <= clip.left || cover.left >= clip.right) return;
  const uint16_t* colours = kept->ColoursFor(palette, ramp, ramp ? (mode ? mode : KeptAnimFrame::kHued) : 0, flip);
  const bool inside = cover.left >= clip.left && cover.right <= clip.right;
  // Held in locals: the pixel stores may alias anything as far as the
  // compiler knows.
  const KeptAnimFrame::Run* const runs = kept->runs.data();
  const uint32_t* rowRuns = kept->rowRuns.data() + (firstRow - kept->firstRow);
  const int64_t pitch = g_Screen.gameAreaWidth;
  uint16_t* line = g_DrawingBase + int64_t(ay + firstRow) * pitch + ax;
  // A frame wholly inside the clip's columns copies its runs without a cut
  // per run.
  // The way round is chosen once for the frame, not once per run.
  if (inside) {
    auto copyAll = [&](auto mirrored) {
      uint32_t n = rowRuns[0];
      for (int32_t r = firstRow; r < endRow; ++r, line += pitch, ++rowRuns)
        for (const uint32_t last = rowRuns[1]; n < last; ++n) {
          const KeptAnimFrame::Run& run = runs[n];
          CopyRun(line + (mirrored ? run.mirrorX : run.x), colours + run.at, run.count);
        }
    };
    if (flip)
      copyAll(std::true_type{});
    else
      copyAll(std::false_type{});
    return;
  }
  for (int32_t r = firstRow; r < endRow; ++r, line += pitch, ++rowRuns) {
    const uint32_t last = rowRuns[1];
    for (uint32_t n = rowRuns[0]; n < last; ++n) {
      const KeptAnimFrame::Run& run = runs[n];
      const int32_t first = flip ? run.mirrorX : run.x;
      const RunColumns c = ClipColumns(ax + first, run.count, clip);
      if (c.from < c.to) CopyRun(line + first + c.from, colours + run.at + c.from, c.to - c.from);
    }
  }
}

}  // namespace

void DrawAnimFrame(bool flip, uint32_t flags, int32_t x, int32_t y, const ScreenRect& clip, AnimPalette palette,
                   const AnimFrame& frame) {
  if (!g_DrawingBase || !palette) return;
  const uint16_t* ramp = HueManager::GetHueColours(flags & kAnimHueMask);
  // Darkening reads what lies under the frame: it stays with the run walk,
  // and the kept form is not asked for.
  const bool darkens = ramp && (flags & kAnimFlagDarken);
  DrawFrame(darkens ? nullptr : FindKeptAnimFrame(frame), ramp, flip, flags, x, y, clip, palette, frame);
}

void DrawAnimFrameKnown(KeptAnimFrame* kept, bool flip, uint32_t flags, int32_t x, int32_t y, const ScreenRect& clip,
                        AnimPalette palette, const AnimFrame& frame) {
  if (!g_DrawingBase || !palette) return;
  const uint16_t* ramp = HueManager::GetHueColours(flags & kAnimHueMask);
  DrawFrame(ramp && (flags & kAnimFlagDarken) ? nullptr : kept, ramp, flip, flags, x, y, clip, palette, frame);
}

void DrawAnimFrameShadow(bool flip, int32_t x, int32_t y, const ScreenRect& clip, const AnimFrame& frame) {
  if (!g_DrawingBase) return;
  DrawAnimFrameShadowKnown(FindKeptAnimFrame(frame), flip, x, y, clip, frame);
}

void DrawAnimFrameShadowKnown(const KeptAnimFrame* kept, bool flip, int32_t x, int32_t y, const ScreenRect& clip,
                              const AnimFrame& frame) {
  if (!g_DrawingBase) return;
  if (!kept || !kept->ordered) {
    DrawAnimFrameShadowRuns(flip, x, y, clip, frame);
    return;
  }
  // Frame row 2k casts shadow row k, shifted k columns left: the rows whose
  // shadow meets the clip.
  const int32_t sy = y - DrawView::offsetY, sx = x - DrawView::offsetX;
  int32_t firstRow = std::max(kept->firstRow, 2 * (clip.top - sy));
  const int32_t endRow = std::min(kept->RowEnd(), 2 * (clip.bottom - sy));
  firstRow += firstRow & 1;
  if (firstRow >= endRow) return;
  // The rows drawn shift left as they go down: the first row's shadow
  // reaches furthest right, the last one's furthest left.
  const Columns cover = FrameColumns(*kept, flip, sx);
  const int32_t coverLeft = cover.left - ((endRow - 1) >> 1), coverRight = cover.right - (firstRow >> 1);
  if (coverRight <= clip.left || coverLeft >= clip.right) return;
  const bool inside = coverLeft >= clip.left && coverRight <= clip.right;
  const KeptAnimFrame::Run* const runs = kept->runs.data();
  const uint32_t* const rowRuns = kept->rowRuns.data();
  const int64_t pitch = g_Screen.gameAreaWidth;
  for (int32_t r = firstRow; r < endRow; r += 2) {
    const int32_t half = r >> 1;
    uint16_t* const line = g_DrawingBase + int64_t(sy + half) * pitch + sx - half;
    const uint32_t last = rowRuns[r - kept->firstRow + 1];
    uint32_t n = rowRuns[r - kept->firstRow];
    if (inside) {
      if (flip)
        for (; n < last; ++n) HalveRun(line + runs[n].mirrorX, runs[n].count);
      else
        for (; n < last; ++n) HalveRun(line + runs[n].x, runs[n].count);
      continue;
    }
    for (; n < last; ++n) {
      const KeptAnimFrame::Run& run = runs[n];
      const int32_t first = flip ? run.mirrorX : run.x;
      const RunColumns c = ClipColumns(sx - half + first, run.count, clip);
      if (c.from < c.to) HalveRun(line + first + c.from, c.to - c.from);
    }
  }
}

namespace {

// A figure larger than this many pixels is drawn part by part: its canvas
// would cost more to keep than the draws it saves.
constexpr int64_t kMostFigurePixels = int64_t(1) << 18;
constexpr uint8_t kFigureColour = 0xFF;

// The canvas a figure is made on, kept between figures.
struct FigureCanvas {
  int32_t left = 0, top = 0, width = 0, height = 0;
  std::vector<uint8_t> state;     // 0: nothing, kFigureColour: a colour, else the shadows there
  std::vector<uint16_t> colours;
  size_t At(int32_t column, int32_t row) const { return size_t(row - top) * size_t(width) + size_t(column - left); }
};

}  // namespace

bool MakeKeptFigure(const KeptFigurePart* parts, int32_t count, bool flip, KeptFigure* out) {
  *out = KeptFigure{};
  // The extent of every part's pixels, and whether each part is drawn from
  // its kept form as the figure's draw would copy it.
  int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
  bool framesBegun = false;
  for (int32_t i = 0; i < count; ++i) {
    const KeptFigurePart& p = parts[i];
    if (!p.kept || !p.kept->ordered) return false;
    if (p.kept->runs.empty() || (!p.shadow && !p.palette)) continue;
    const Columns c = FrameColumns(*p.kept, flip, 0);
    if (p.shadow) {
      // Frame row 2k casts shadow row k, shifted k columns left.
      if (framesBegun) return false;
      const int32_t firstHalf = p.kept->firstRow >> 1, lastHalf = (p.kept->RowEnd() - 1) >> 1;
      left = std::min(left, c.left - lastHalf);
      right = std::max(right, c.right - firstHalf);
      top = std::min(top, p.dy + firstHalf);
      bottom = std::max(bottom, p.dy + lastHalf + 1);
      continue;
    }
    const uint16_t* ramp = HueManager::GetHueColours(p.flags & kAnimHueMask);
    if (ramp && (p.flags & kAnimFlagDarken)) return false;
    framesBegun = true;
    left = std::min(left, c.left);
    right = std::max(right, c.right);
    top = std::min(top, p.dy + p.kept->firstRow);
    bottom = std::max(bottom, p.dy + p.kept->RowEnd());
  }
  if (left >= right || top >= bottom) return true;   // draws nothing
  if (left < INT16_MIN || right > INT16_MAX ||
      int64_t(right - left) * int64_t(bottom - top) > kMostFigurePixels)
    return false;
  static FigureCanvas canvas;
  canvas.left = left, canvas.top = top, canvas.width = right - left, canvas.height = bottom - top;
  canvas.state.assign(size_t(canvas.width) * size_t(canvas.height), 0);
  canvas.colours.resize(canvas.state.size());
  for (int32_t i = 0; i < count; ++i) {
    const KeptFigurePart& p = parts[i];
    KeptAnimFrame& kept = *p.kept;
    if (kept.runs.empty() || (!p.shadow && !p.palette)) continue;
    if (p.shadow) {
      for (int32_t r = kept.firstRow; r < kept.RowEnd(); ++r) {
        if (r & 1) continue;
        const int32_t half = r >> 1;
        for (uint32_t n = kept.rowRuns[size_t(r - kept.firstRow)]; n < kept.rowRuns[size_t(r - kept.firstRow) + 1];
             ++n) {
          const KeptAnimFrame::Run& run = kept.runs[n];
          uint8_t* state = &canvas.state[canvas.At((flip ? run.mirrorX : run.x) - half, p.dy + half)];
          for (int32_t k = 0; k < run.count; ++k) ++state[k];
        }
      }
      continue;
    }
    const uint16_t* ramp = HueManager::GetHueColours(p.flags & kAnimHueMask);
    const uint32_t mode = p.flags & (kAnimFlagDarken | kAnimFlagPartial);
    const uint16_t* colours = kept.ColoursFor(p.palette, ramp, ramp ? (mode ? mode : KeptAnimFrame::kHued) : 0, flip);
    for (int32_t r = kept.firstRow; r < kept.RowEnd(); ++r)
      for (uint32_t n = kept.rowRuns[size_t(r - kept.firstRow)]; n < kept.rowRuns[size_t(r - kept.firstRow) + 1];
           ++n) {
        const KeptAnimFrame::Run& run = kept.runs[n];
        const size_t at = canvas.At(flip ? run.mirrorX : run.x, p.dy + r);
        std::fill_n(&canvas.state[at], run.count, kFigureColour);
        std::copy_n(colours + run.at, run.count, &canvas.colours[at]);
      }
  }
  // The canvas's rows into spans of one kind each.
  out->firstRow = top;
  out->rowCount = bottom - top;
  out->left = INT32_MAX;
  out->right = INT32_MIN;
  out->copied.rows.reserve(size_t(canvas.height) + 1);
  out->halved.rows.reserve(size_t(canvas.height) + 1);
  for (int32_t row = top; row < bottom; ++row) {
    out->copied.rows.push_back(uint32_t(out->copied.spans.size()));
    out->halved.rows.push_back(uint32_t(out->halved.spans.size()));
    const uint8_t* state = &canvas.state[canvas.At(left, row)];
    for (int32_t x = 0; x < canvas.width;) {
      const uint8_t kind = state[x];
      int32_t end = x + 1;
      while (end < canvas.width && state[end] == kind) ++end;
      if (kind != 0) {
        KeptFigure::Span span{int16_t(left + x), uint16_t(end - x), uint32_t(kind)};
        if (kind == kFigureColour) {
          span.value = uint32_t(out->pixels.size());
          const uint16_t* from = &canvas.colours[canvas.At(left + x, row)];
          out->pixels.insert(out->pixels.end(), from, from + (end - x));
          out->copied.spans.push_back(span);
        } else {
          out->halved.spans.push_back(span);
        }
        out->left = std::min(out->left, left + x);
        out->right = std::max(out->right, left + end);
      }
      x = end;
    }
  }
  out->copied.rows.push_back(uint32_t(out->copied.spans.size()));
  out->halved.rows.push_back(uint32_t(out->halved.spans.size()));
  if (out->copied.spans.empty() && out->halved.spans.empty()) {
    *out = KeptFigure{};
    return true;
  }
  constexpr int32_t kBand = KeptFigure::kColumnBand;
  out->bands.assign(size_t((out->right - out->left + kBand - 1) / kBand), KeptFigure::BandRows{out->rowCount, 0});
  for (const KeptFigure::Spans* list : {&out->copied, &out->halved})
    for (int32_t r = 0; r < out->rowCount; ++r)
      for (uint32_t n = list->rows[size_t(r)]; n < list->rows[size_t(r) + 1]; ++n) {
        const KeptFigure::Span& span = list->spans[n];
        const int32_t first = (span.x - out->left) / kBand, last = (span.x + span.count - 1 - out->left) / kBand;
        for (int32_t b = first; b <= last; ++b) {
          KeptFigure::BandRows& band = out->bands[size_t(b)];
          band.first = std::min(band.first, r);
          band.end = std::max(band.end, r + 1);
        }
      }
  return true;
}

size_t KeptFigure::Bytes() const {
  return sizeof *this + (copied.rows.size() + halved.rows.size()) * sizeof(uint32_t) +
         (copied.spans.size() + halved.spans.size()) * sizeof(Span) + pixels.size() * sizeof(uint16_t) +
         bands.size() * sizeof(BandRows);
}

namespace {

// The figure's spans of rows [firstRow, endRow), each through `each(out,
// from, count, span)` with its cut to the clip's columns (none when the
// figure lies inside them).
template <bool kInside, class Each>
void ForFigureSpans(const KeptFigure::Spans& list, int32_t firstRow, int32_t endRow, int32_t figureFirstRow,
                    int32_t ax, uint16_t* line, int64_t pitch, const ScreenRect& clip, Each each) {
  const KeptFigure::Span* const spans = list.spans.data();
  const uint32_t* rows = list.rows.data() + (firstRow - figureFirstRow);
  for (int32_t r = firstRow; r < endRow; ++r, line += pitch, ++rows) {
    const uint32_t last = rows[1];
    for (uint32_t n = rows[0]; n < last; ++n) {
      const KeptFigure::Span& s = spans[n];
      if (kInside) {
        each(line + s.x, 0, int32_t(s.count), s);
        continue;
      }
      const RunColumns c = ClipColumns(ax + s.x, s.count, clip);
      if (c.from < c.to) each(line + s.x + c.from, c.from, c.to - c.from, s);
    }
  }
}

template <bool kInside>
void DrawFigureRows(const KeptFigure& figure, int32_t firstRow, int32_t endRow, int32_t ax, uint16_t* line,
                    int64_t pitch, const ScreenRect& clip) {
  const uint16_t* const pixels = figure.pixels.data();
  ForFigureSpans<kInside>(figure.copied, firstRow, endRow, figure.firstRow, ax, line, pitch, clip,
                          [pixels](uint16_t* out, int32_t from, int32_t count, const KeptFigure::Span& s) {
                            CopyRun(out, pixels + s.value + from, count);
                          });
  ForFigureSpans<kInside>(figure.halved, firstRow, endRow, figure.firstRow, ax, line, pitch, clip,
                          [](uint16_t* out, int32_t, int32_t count, const KeptFigure::Span& s) {
                            for (uint32_t k = 0; k < s.value; ++k) HalveRun(out, count);
                          });
}

// The same where a kept layer's keys are asked (KeptLayer::figureKeys): a
// pixel is written, or halved, only where its key is not past the figure's.
template <bool kInside>
void DrawFigureRowsKeyed(const KeptFigure& figure, int32_t firstRow, int32_t endRow, int32_t ax, uint16_t* line,
                         int64_t pitch, const ScreenRect& clip) {
  const KeptLayer::FigureKeys& k = KeptLayer::figureKeys;
  const uint16_t* const pixels = figure.pixels.data();
  const KeptLayer::Key after = k.after;
  // The keys of a row lie at the row's own place in the layer: found once
  // for the first row (by its pixel of the window's first column), then a
  // layer's row further at each.
  const KeptLayer::Key* keysRow = k.Of(line - ax) + ax;
  // The keys of a row a few ahead are fetched while a row is written: the
  // rows' keys lie a layer's width apart, out of the caches.
  constexpr int32_t kRowsAhead = 4, kKeysPerLine = 64 / int32_t(sizeof(KeptLayer::Key));
  const int32_t left = std::max(ax + figure.left, clip.left), width = std::min(ax + figure.right, clip.right) - left;
  uint16_t* row = line;
  for (int32_t r = firstRow; r < endRow; ++r, row += pitch, keysRow += k.pitch) {
    if (r + kRowsAhead < endRow && width > 0) {
      const KeptLayer::Key* ahead = keysRow + int64_t(kRowsAhead) * k.pitch - ax + left;
      for (int32_t x = 0; x < width; x += kKeysPerLine) __builtin_prefetch(ahead + x);
      __builtin_prefetch(ahead + width - 1);
    }
    const KeptLayer::Key* const keys = keysRow;
    const uint16_t* const rowStart = row;
    ForFigureSpans<kInside>(figure.copied, r, r + 1, figure.firstRow, ax, row, pitch, clip,
                            [&](uint16_t* out, int32_t from, int32_t count, const KeptFigure::Span& s) {
                              CopyRunKeyed(out, pixels + s.value + from, keys + (out - rowStart), count, after);
                            });
  }
  // The halved spans come row by row: a span past the row's last column
  // starts the next row.
  const uint16_t* rowStart = line;
  const KeptLayer::Key* keys = k.Of(line - ax) + ax;
  ForFigureSpans<kInside>(figure.halved, firstRow, endRow, figure.firstRow, ax, line, pitch, clip,
                          [&](uint16_t* out, int32_t, int32_t count, const KeptFigure::Span& s) {
                            while (out >= rowStart - ax + pitch) {
                              rowStart += pitch;
                              keys += k.pitch;
                            }
                            for (uint32_t times = 0; times < s.value; ++times)
                              HalveRunKeyed(out, keys + (out - rowStart), count, after);
                          });
}

// The same under the pixels drawn in front (g_figureUnderWritten), whose
// clip is the strip's columns: a row written over all of them in front is
// passed over whole, as most rows of a person among statics are.
template <bool kInside>
void DrawFigureRowsUnderWritten(const KeptFigure& figure, int32_t firstRow, int32_t endRow, int32_t ax,
                                uint16_t* line, int64_t pitch, const ScreenRect& clip) {
  const FigureUnderWritten& w = g_figureUnderWritten;
  const uint16_t* const pixels = figure.pixels.data();
  // The entry of the game-window row of the figure's row firstRow.
  const uint16_t* entry = w.rows + ((line - ax - w.base) / pitch - w.top);
  const uint32_t all = ((1u << (clip.right - w.left)) - 1u) & ~((1u << (clip.left - w.left)) - 1u);
  for (int32_t r = firstRow; r < endRow; ++r, line += pitch, ++entry) {
    const uint32_t written = *entry;
    if ((written & all) == all) continue;
    // The bits of a span's columns left open, from bit 0.
    auto open = [&](const uint16_t* out) { return ~written >> (out - line + ax - w.left); };
    ForFigureSpans<kInside>(figure.copied, r, r + 1, figure.firstRow, ax, line, pitch, clip,
                            [&](uint16_t* out, int32_t from, int32_t count, const KeptFigure::Span& s) {
                              const uint32_t bits = open(out);
                              const uint16_t* colours = pixels + s.value + from;
                              for (int32_t i = 0; i < count; ++i)
                                if (bits >> i & 1) out[i] = colours[i];
                            });
    ForFigureSpans<kInside>(figure.halved, r, r + 1, figure.firstRow, ax, line, pitch, clip,
                            [&](uint16_t* out, int32_t, int32_t count, const KeptFigure::Span& s) {
                              const uint32_t bits = open(out);
                              for (uint32_t times = 0; times < s.value; ++times)
                                for (int32_t i = 0; i < count; ++i)
                                  if (bits >> i & 1) out[i] = uint16_t((out[i] >> 1) & 0x3DEF);
                            });
  }
}

template <bool kInside>
void DrawFigureRowsAsAsked(const KeptFigure& figure, int32_t firstRow, int32_t endRow, int32_t ax, uint16_t* line,
                           int64_t pitch, const ScreenRect& clip) {
  if (KeptLayer::figureKeys.keys)
    DrawFigureRowsKeyed<kInside>(figure, firstRow, endRow, ax, line, pitch, clip);
  else if (g_figureUnderWritten.rows)
    DrawFigureRowsUnderWritten<kInside>(figure, firstRow, endRow, ax, line, pitch, clip);
  else
    DrawFigureRows<kInside>(figure, firstRow, endRow, ax, line, pitch, clip);
}

}  // namespace

void DrawKeptFigure(const KeptFigure& figure, int32_t x, int32_t y, const ScreenRect& clip) {
  if (!g_DrawingBase || figure.rowCount == 0) return;
  const int32_t ax = x - DrawView::offsetX, ay = y - DrawView::offsetY;
  int32_t firstRow = std::max(figure.firstRow, clip.top - ay);
  int32_t endRow = std::min(figure.RowEnd(), clip.bottom - ay);
  if (firstRow >= endRow || ax + figure.right <= clip.left || ax + figure.left >= clip.right) return;
  const int64_t pitch = g_Screen.gameAreaWidth;
  if (ax + figure.left >= clip.left && ax + figure.right <= clip.right)
    return DrawFigureRowsAsAsked<true>(figure, firstRow, endRow, ax,
                                       g_DrawingBase + int64_t(ay + firstRow) * pitch + ax, pitch, clip);
  // Only the rows where a span meets the bands of the columns cut.
  constexpr int32_t kBand = KeptFigure::kColumnBand;
  const int32_t from = std::max(clip.left - ax, figure.left) - figure.left;
  const int32_t to = std::min(clip.right - ax, figure.right) - figure.left;
  int32_t bandFirst = figure.rowCount, bandEnd = 0;
  for (int32_t b = from / kBand; b <= (to - 1) / kBand; ++b) {
    bandFirst = std::min(bandFirst, figure.bands[size_t(b)].first);
    bandEnd = std::max(bandEnd, figure.bands[size_t(b)].end);
  }
  firstRow = std::max(firstRow, figure.firstRow + bandFirst);
  endRow = std::min(endRow, figure.firstRow + bandEnd);
  if (firstRow >= endRow) return;
  DrawFigureRowsAsAsked<false>(figure, firstRow, endRow, ax, g_DrawingBase + int64_t(ay + firstRow) * pitch + ax,
                               pitch, clip);
}

namespace {

// What a figure is made from: the parts as drawn, and the mirroring.
struct FigureKey {
  struct Part {
    const KeptAnimFrame* kept;
    const uint8_t* palette;
    uint32_t flags;
    int32_t dy;
    bool shadow;
    bool operator==(const Part&) const = default;
  };
  std::vector<Part> parts;
  bool flip = false;
  bool operator==(const FigureKey&) const = default;
};
struct FigureKeyHash {
  size_t operator()(const FigureKey& k) const {
    uint64_t h = k.flip ? 0x9E3779B97F4A7C15ull : 0;
    for (const FigureKey::Part& p : k.parts) {
      h ^= reinterpret_cast<uintptr_t>(p.kept) + (reinterpret_cast<uintptr_t>(p.palette) << 1) +
           (uint64_t(p.flags) << 32) + (uint64_t(uint32_t(p.dy)) << 8) + uint64_t(p.shadow);
      h *= 0x9E3779B97F4A7C15ull;
    }
    return size_t(h ^ (h >> 29));
  }
};

// What the figures kept may hold; past it they are all forgotten.
constexpr size_t kKeptFigureBytesLimit = 4u << 20;

// A figure's place in the store: the figure once made (null: can not be
// made), or parts asked for once and not made yet.
struct FigureEntry {
  bool made = false;
  std::unique_ptr<KeptFigure> figure;
};

struct Figures {
  uint64_t generation = 1;
  uint64_t hues = 0, frames = 0;   // the hue ramps' and the kept frames' counts the figures were made at
  size_t bytes = 0;
  std::unordered_map<FigureKey, FigureEntry, FigureKeyHash> kept;
  // Forgets every figure when what they were made from may have changed.
  void Check() {
    const uint64_t nowHues = HueManager::Changes(), nowFrames = KeptAnimFrameGeneration();
    if (nowHues == hues && nowFrames == frames && bytes <= kKeptFigureBytesLimit) return;
    if (!kept.empty()) ++generation;
    kept.clear();
    bytes = 0;
    hues = nowHues;
    frames = nowFrames;
  }
};

Figures& TheFigures() {
  static Figures figures;
  return figures;
}

}  // namespace

const KeptFigure* FindKeptFigure(const KeptFigurePart* parts, int32_t count, bool flip) {
  bool later = false;
  return AskKeptFigure(parts, count, flip, KeptFigureAsk::kMadeAtFirstAsk, &later);
}

const KeptFigure* AskKeptFigure(const KeptFigurePart* parts, int32_t count, bool flip, KeptFigureAsk when,
                                bool* later) {
  *later = false;
  Figures& figures = TheFigures();
  figures.Check();
  FigureKey key;
  key.flip = flip;
  key.parts.reserve(size_t(std::max(count, 0)));
  for (int32_t i = 0; i < count; ++i)
    key.parts.push_back(FigureKey::Part{parts[i].kept, parts[i].palette.bytes, parts[i].flags, parts[i].dy,
                                        parts[i].shadow});
  auto found = figures.kept.find(key);
  if (found != figures.kept.end() && found->second.made) return found->second.figure.get();
  if (found == figures.kept.end() && when == KeptFigureAsk::kMadeAtSecondAsk) {
    figures.bytes += sizeof(FigureEntry) + key.parts.size() * sizeof(FigureKey::Part);
    figures.kept.emplace(std::move(key), FigureEntry{});
    *later = true;
    return nullptr;
  }
  auto made = std::make_unique<KeptFigure>();
  if (!MakeKeptFigure(parts, count, flip, made.get())) made.reset();
  // Converting colours may have let kept frames go: the parts named may be
  // gone, and what was made from them with them.
  if (KeptAnimFrameGeneration() != figures.frames) {
    figures.Check();
    return nullptr;
  }
  if (made) figures.bytes += made->Bytes();
  FigureEntry& entry = found != figures.kept.end() ? found->second : figures.kept[std::move(key)];
  entry.made = true;
  entry.figure = std::move(made);
  return entry.figure.get();
}

uint64_t KeptFigureGeneration() {
  TheFigures().Check();
  return TheFigures().generation;
}
