// Animation frames kept decoded between draws.
//
// A frame's runs are walked once, when it is first drawn: each run's header
// is read and cut to the bytes there are, the runs are indexed by row (so a
// draw clipped to a few rows starts at its first visible row and stops after
// its last), and the palette indexes are gathered in one array. For every
// palette and hue a frame is drawn in, its pixels are converted once into the
// back buffer's colours, so that a draw copies runs of colours instead of
// looking every pixel up in the palette and the hue ramp.
//
// The frame's bytes are read in place from the data files' cache, whose
// memory is re-mapped, evicted and reused: a kept frame is good only while
// the data change count (data/DataChanges.h) is the one its bytes were
// fetched at, and everything kept is forgotten once the count moved. A frame
// that carries no stamp (bytes from anywhere else) is never kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "render/AnimFrame.h"

// A frame's runs, decoded.
struct KeptAnimFrame {
  struct Run {
    int32_t x = 0;        // first column from the anchor
    int32_t mirrorX = 0;  // first column when mirrored: -x - count
    int32_t count = 0;    // pixels, already cut to the frame's bytes
    uint32_t at = 0;      // its first pixel in `indexes` and in each colour set
  };
  // The pixels of the frame in one palette and hue; `mirrored` holds each
  // run back to front, so that a mirrored draw copies forwards too. Each is
  // converted when first drawn: many frames are only ever drawn one way.
  struct Colours {
    const uint8_t* palette = nullptr;
    uint32_t mode = 0;        // 0 plain, else kAnimFlagPartial or a plain hue (kHued)
    const uint16_t* rampAt = nullptr;   // the hue table's ramp converted through
    uint16_t ramp[32] = {};   // and its colours then: a table loaded anew may change them
    std::vector<uint16_t> pixels, mirrored;
  };
  static constexpr uint32_t kHued = 1;
  static constexpr size_t kMaxColourSets = 8;

  // Rows never go back up: the drawers may stop at the clip's bottom. A
  // frame whose rows do go back is drawn from its bytes, as they come.
  bool ordered = true;
  int32_t firstRow = 0;
  std::vector<uint32_t> rowRuns;   // runs of row firstRow + r: [rowRuns[r], rowRuns[r + 1])
  std::vector<Run> runs;
  std::vector<uint8_t> indexes;
  // The columns the runs cover, [left, right) from the anchor, unmirrored.
  int32_t left = 0, right = 0;
  std::vector<std::unique_ptr<Colours>> colours;
  size_t nextColours = 0;          // the set replaced once all are taken
  // What each set was converted for, beside the frame: a draw looks through
  // them all and reads the ramp's colours of the one that matches only.
  struct ColoursKey {
    const uint8_t* palette = nullptr;
    const uint16_t* rampAt = nullptr;
    uint32_t mode = 0;
  };
  ColoursKey colourKeys[kMaxColourSets];

  int32_t RowEnd() const { return firstRow + int32_t(rowRuns.empty() ? 0 : rowRuns.size() - 1); }
  size_t Bytes() const;
  // The pixels in `palette` under `ramp` (null: none) and hue mode, mirrored
  // or not; converted at the first call for that combination.
  const uint16_t* ColoursFor(AnimPalette palette, const uint16_t* ramp, uint32_t mode, bool mirrored);
};

// A figure's frames drawn over each other, kept as one (a mobile that shows
// the same from redraw to redraw): by row from the anchor, spans of the
// frames' final colours and spans of background that only shadows fall on,
// halved once for each shadow there. Where a frame covers a shadow, or
// frames cover each other, only the top colour is kept: a draw writes each
// pixel once, where drawing the frames writes the figure's covered pixels
// again and again and halves what the frames then cover.
struct KeptFigure {
  struct Span {
    int16_t x = 0;          // first column from the anchor, as drawn
    uint16_t count = 0;
    uint32_t value = 0;     // copied: its first colour in `pixels`; halved: how many times
  };
  // A row's copied spans, then its halved ones (they never meet): each list
  // is walked without a test per span of which it is.
  struct Spans {
    std::vector<uint32_t> rows;   // of row firstRow + r: [rows[r], rows[r + 1])
    std::vector<Span> spans;
  };
  int32_t firstRow = 0, rowCount = 0;
  Spans copied, halved;
  std::vector<uint16_t> pixels;
  // The columns the spans cover, [left, right) from the anchor.
  int32_t left = 0, right = 0;
  // Of each band of kColumnBand columns from `left`, the rows [first, end)
  // from firstRow where some span meets it (first >= end: none): a draw cut
  // to a few columns (a walking step's upright strip) walks only those,
  // where a figure's rows beside the cut are about half of those in it.
  static constexpr int32_t kColumnBand = 8;
  struct BandRows {
    int32_t first = 0, end = 0;
  };
  std::vector<BandRows> bands;

  int32_t RowEnd() const { return firstRow + rowCount; }
  size_t Bytes() const;
};

// One frame of a figure, as its drawer is called: DrawAnimFrameShadowKnown
// for a shadow, else DrawAnimFrameKnown with these colours and hue flags,
// `dy` rows below the anchor.
struct KeptFigurePart {
  KeptAnimFrame* kept = nullptr;
  bool shadow = false;
  AnimPalette palette;
  uint32_t flags = 0;
  int32_t dy = 0;
};

// The parts, drawn in order with the same mirroring, made into one figure;
// false when their draw is not the same as a figure's (a frame without a
// kept form or one that darkens what lies under it, a shadow cast over a
// frame, a figure too large).
bool MakeKeptFigure(const KeptFigurePart* parts, int32_t count, bool flip, KeptFigure* out);

// The figure of the parts, made at the first ask and shared by every figure
// drawn the same (people of one look in a crowd); null when MakeKeptFigure
// can not make it. Good while KeptFigureGeneration stands.
const KeptFigure* FindKeptFigure(const KeptFigurePart* parts, int32_t count, bool flip);
// The same, made at the first ask or only at the second for the same parts
// (by anyone): until then null, and *later set. The parts asked for once
// count against the figures' memory.
enum class KeptFigureAsk { kMadeAtFirstAsk, kMadeAtSecondAsk };
const KeptFigure* AskKeptFigure(const KeptFigurePart* parts, int32_t count, bool flip, KeptFigureAsk when,
                                bool* later);
// Moves whenever a kept figure may have been let go: when the kept frames
// its parts name may have gone, when a hue ramp may have changed, or when
// the figures kept were forgotten to make room.
uint64_t KeptFigureGeneration();

// Draws the figure at the anchor (world-screen) in the clip (window pixels):
// what drawing its parts there draws.
void DrawKeptFigure(const KeptFigure& figure, int32_t x, int32_t y, const ScreenRect& clip);

// While `rows` is set (the people of a walking step's upright strip, drawn
// after the land and statics of the strip went front to back): a kept
// figure writes, or halves, only the pixels whose bit is clear in their
// row's entry, the pixels drawn in front of it. Bit i of rows[y - top] is
// column left + i (the strip is at most 16 columns wide) of game-window row
// y, whose pixels lie at base + y * pitch; the figure is drawn clipped to
// those columns and rows.
struct FigureUnderWritten {
  const uint16_t* rows = nullptr;
  const uint16_t* base = nullptr;
  int32_t left = 0, top = 0;
};
inline FigureUnderWritten g_figureUnderWritten;

// Walks the frame's runs into `out`.
void DecodeAnimFrame(const AnimFrame& frame, KeptAnimFrame* out);

// The kept form of a stamped frame whose stamp is current, decoded at its
// first use; null for any other frame.
KeptAnimFrame* FindKeptAnimFrame(const AnimFrame& frame);

// Moves whenever a kept frame may have been let go or keeping was turned on
// or off: whoever holds a KeptAnimFrame* past its lookup holds the
// generation beside it and looks the frame up again once it moved.
uint64_t KeptAnimFrameGeneration();

// Forgets every kept frame.
void ClearKeptAnimFrames();
// Off: every frame is drawn from its bytes and nothing more is kept (the
// tests and the benchmarks compare both ways); what was kept stays for when
// it is on again, good while the data change count stands.
void SetAnimFrameKeeping(bool on);
// The frames kept and their bytes (tests and statistics).
size_t KeptAnimFrameCount();
size_t KeptAnimFrameBytes();
