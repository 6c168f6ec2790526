// Animation frames of mobiles: run-length sprites of 8-bit palette indexes.
//
// An animation group (one item of the animation rows) is laid out, all
// little-endian:
//   u16 palette[256]           RGB555 colours
//   u32 frame count
//   u32 frame offset[count]    from the group's start; 0 means no frame
//   frames
// and a frame is
//   u16 centre x, i16 centre y, u16 width, u16 height
//   runs: u32 header, then count palette indexes; header bits 0-11 count,
//         bits 12-21 the row (signed 10 bits), bits 22-31 the starting
//         column (signed 10 bits), both from the anchor; rows ascend;
//   u32 0x7FFF7FFF ends the frame.
//
// None of it is trusted: the frame count is cut to the offsets that fit, an
// offset outside the group is no frame, and a run is cut at the group's end,
// where the frame ends too.
//
// The drawers write into the back buffer at the drawing base of the world
// redraw (`g_DrawingBase`, the game area's width as pitch) and take anchors
// in world-screen pixels, from which they subtract the view offset.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "render/DirtyRect.h"

constexpr int32_t kAnimPaletteEntries = 256;
constexpr size_t kAnimPaletteSize = kAnimPaletteEntries * 2;
constexpr size_t kAnimFrameHeaderSize = 8;
constexpr uint32_t kAnimFrameEnd = 0x7FFF7FFF;

// A frame's header and its runs (up to the group's end).
struct AnimFrame {
  int32_t centreX = 0;
  int32_t centreY = 0;
  int32_t width = 0;
  int32_t height = 0;
  const uint8_t* runs = nullptr;
  size_t size = 0;   // bytes from `runs` to the group's end
  // The data change count when the bytes were fetched from the data files;
  // 0 for bytes from anywhere else. Lets the drawers keep the frame decoded.
  uint64_t stamp = 0;
};

// A group's palette read in place from its bytes (little-endian, maybe
// unaligned): a mobile's groups are looked up for every rectangle and every
// frame, and a copy of the 512 bytes each time cost more than the drawing.
// Any 256 colours in memory make one too.
static_assert(std::endian::native == std::endian::little);
struct AnimPalette {
  const uint8_t* bytes = nullptr;
  AnimPalette() = default;
  AnimPalette(const uint16_t* colours) : bytes(reinterpret_cast<const uint8_t*>(colours)) {}
  static AnimPalette InPlace(const uint8_t* littleEndian) {
    AnimPalette p;
    p.bytes = littleEndian;
    return p;
  }
  uint16_t operator[](size_t index) const {
    uint16_t colour;
    memcpy(&colour, bytes + 2 * index, sizeof colour);
    return colour;
  }
  explicit operator bool() const { return bytes != nullptr; }
};

struct AnimGroup {
  AnimPalette palette;
  int32_t frameCount = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint64_t stamp = 0;   // handed to its frames (AnimFrame::stamp)

  // False (and an empty group) when the palette and count do not fit.
  bool Read(const uint8_t* bytes, size_t length);
  // False when the index is outside the frames, the offset is 0 or outside
  // the group, or the header does not fit.
  bool Frame(int32_t index, AnimFrame* out) const;
};

// One decoded run header.
struct AnimRun {
  int32_t x = 0;
  int32_t y = 0;
  int32_t count = 0;           // cut to the bytes left
  const uint8_t* indexes = nullptr;
};

// Walks a frame's runs; stops at the end marker or the bytes' end. Inline:
// the drawers call it once per run of a few pixels.
class AnimRunWalker {
 public:
  explicit AnimRunWalker(const AnimFrame& frame) : p_(frame.runs), end_(frame.runs + (frame.runs ? frame.size : 0)) {}
  bool Next(AnimRun* run) {
    if (!p_ || end_ - p_ < 4) return false;
    const uint32_t header = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
    if (header == kAnimFrameEnd) return false;
    p_ += 4;
    const ptrdiff_t left = end_ - p_, wanted = header & 0xFFF;
    run->count = int32_t(wanted < left ? wanted : left);
    run->y = Signed10(header >> 12);
    run->x = Signed10(header >> 22);
    run->indexes = p_;
    p_ += run->count;
    return true;
  }

 private:
  static int32_t Signed10(uint32_t v) { return int32_t(v & 0x3FF) - ((v & 0x200) ? 0x400 : 0); }

  const uint8_t* p_;
  const uint8_t* end_;
};

// Hue flags of the frame drawer: the low 14 bits are a 1-based hue number
// (0 none); 0x8000 alone asks for the partial hue, 0x4000 alone for
// darkening what lies under the frame, both for darkening under grey pixels.
constexpr uint32_t kAnimHueMask = 0x3FFF;
constexpr uint32_t kAnimFlagDarken = 0x4000;
constexpr uint32_t kAnimFlagPartial = 0x8000;

// Draws a frame with its anchor at world-screen (x, y), mirrored when flip is
// set. A hue number outside 1..3000 draws the plain colours. A stamped
// frame is drawn from its kept form (render/AnimFrameKeep.h).
void DrawAnimFrame(bool flip, uint32_t flags, int32_t x, int32_t y, const ScreenRect& clip, AnimPalette palette,
                   const AnimFrame& frame);
// The frame's flattened shadow: even rows at half height, sheared left,
// every covered pixel halved.
void DrawAnimFrameShadow(bool flip, int32_t x, int32_t y, const ScreenRect& clip, const AnimFrame& frame);
// The same two with the frame's kept form at hand (what FindKeptAnimFrame
// answers for it now, null for none): a mobile's kept draw plan holds it,
// and a draw from the plan need not look it up again.
struct KeptAnimFrame;
void DrawAnimFrameKnown(KeptAnimFrame* kept, bool flip, uint32_t flags, int32_t x, int32_t y, const ScreenRect& clip,
                        AnimPalette palette, const AnimFrame& frame);
void DrawAnimFrameShadowKnown(const KeptAnimFrame* kept, bool flip, int32_t x, int32_t y, const ScreenRect& clip,
                              const AnimFrame& frame);
// The same two drawn from the frame's bytes, walked run by run: what the
// kept form draws for frames whose rows never go back up, and the drawing
// of every other frame.
void DrawAnimFrameRuns(bool flip, uint32_t flags, int32_t x, int32_t y, const ScreenRect& clip, AnimPalette palette,
                       const AnimFrame& frame);
void DrawAnimFrameShadowRuns(bool flip, int32_t x, int32_t y, const ScreenRect& clip, const AnimFrame& frame);
// True when (px, py) lies on one of the frame's runs, anchor at (x, y).
bool HitTestAnimFrame(int32_t px, int32_t py, bool flip, int32_t x, int32_t y, const AnimFrame& frame);
