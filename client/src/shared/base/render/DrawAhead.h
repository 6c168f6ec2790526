// Pictures of the world just beyond the game window's edges, drawn ahead
// while the view walks, so that the strips a scroll brings in are copied
// instead of drawn.
//
// A walking step brings in an upright strip a few columns wide and a level
// one a few rows high at every frame. Drawn there, each costs what finding
// and starting every item across it costs, some four times what its pixels
// cost in a full redraw. A picture of a band several strips deep beyond
// the edge is drawn once, for about what two strips cost, and each strip
// the walk brings in from it is then a copy of its rows.
//
// A picture stays right only while nothing drawn in it changes: every
// announced change (DirtyRect, before it is clipped to the window) marks
// the part of a picture it meets stale, and a stale part of a strip is
// drawn as any changed rectangle is. Whatever changes without an
// announcement in its place (a full redraw, a frame drawn whole, whose
// announcements are skipped) forgets the pictures. The bands: left and
// right, as deep as kColumns and as tall as the window and kRows beyond
// it the way the view goes (the corners a diagonal walk comes through);
// above and below, kRows deep and as wide as the window. Their rectangles
// are in world-screen pixels (the view offset added), so the view moving
// leaves them where they are.
//
// Main thread only, as the redraw.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "render/DirtyRect.h"

class DrawAhead {
 public:
  // Four diagonal steps deep (22 pixels each way), two straight down or up
  // the screen (44 rows): a band of one step and a half was crossed by as
  // many items as one of four steps, each paying its start-up at every
  // band, and was drawn every other frame. Measured on the redraw
  // benchmark's walking frames (each walk starting with nothing drawn
  // ahead): 48 columns and 66 rows, or 32 columns and 88 rows, drew the
  // diagonal walk slower than these. A deeper band leaves more of itself
  // unused where the walk turns.
  static constexpr int32_t kColumns = 96;
  static constexpr int32_t kRows = 96;
  enum Side : uint8_t { kLeft, kRight, kTop, kBottom };

  // A part of a strip that a picture holds: the strip's part (world) and
  // the picture's pixel of its top-left corner, `pitch` pixels a row.
  struct Piece {
    ScreenRect world;
    const uint16_t* from;
  };

  // Something in `world` draws otherwise now.
  static void NoteChange(const ScreenRect& world);
  // Every picture is forgotten: after a full redraw, a frame drawn whole,
  // or any change not announced in its place.
  static void Forget();
  // A new frame starts; pictures may be drawn again only once a few frames
  // passed without a Forget (a crowd whose frames are drawn whole forgets
  // them at every frame).
  static void NewFrame();
  static bool MayDraw();

  // The pieces of `world` the pictures hold, with the stale parts of it
  // they hold (to be drawn), when the pictures hold all of it; false, with
  // nothing, when they do not.
  static bool Covers(const ScreenRect& world, std::vector<Piece>* pieces, std::vector<ScreenRect>* stale);
  // The way the view last went up or down the screen (a level strip came in
  // at the window's top or bottom), or either when not known.
  enum class Way : int8_t { kUp, kEither, kDown };
  // The band of `side` that a strip `world` of the window `window` (both
  // world-screen) starts: from the strip's inner edge outwards. A band of
  // the left or right side reaches kRows beyond the window's top and
  // bottom only the way the view goes (a diagonal walk's corners): the rows
  // the other way would be drawn for nothing.
  static ScreenRect BandFor(Side side, const ScreenRect& world, const ScreenRect& window, Way way = Way::kEither);
  // Makes room for the picture of `side` over `world` (as BandFor gives it;
  // its pixels cleared) and gives the drawing base at which the game-window
  // pixel (x, y) of it lies at base[y * pitch + x], with the game window's
  // corner at (offsetX, offsetY) in world-screen pixels; null when the
  // band does not fit. The picture holds once Drawn is called.
  static uint16_t* Start(Side side, const ScreenRect& world, int32_t offsetX, int32_t offsetY);
  static void Drawn(Side side);

  // The pictures' row length in pixels (the back buffer's).
  static int32_t Pitch();
  static uint64_t Drawings() { return drawings_; }
  static uint64_t Copies() { return copies_; }
  static void CountCopy() { ++copies_; }
  // While set, Forget keeps the pictures: a test's whole redraw, made to
  // compare a walked picture with, changes nothing drawn ahead.
  static inline bool keptForComparison = false;

 private:
  static inline uint64_t drawings_ = 0;
  static inline uint64_t copies_ = 0;
};
