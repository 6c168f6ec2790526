#include "render/DrawAhead.h"

#include <algorithm>
#include <cstdlib>

#include "app/Presentation.h"
#include "render/DrawView.h"

namespace {

struct Band {
  ScreenRect world{};   // world-screen
  bool holds = false;
  // The parts changed since it was drawn (world-screen), past kMostStale
  // the picture is let go.
  std::vector<ScreenRect> stale;
  // Its place in the pixels: its top-left pixel's row and column.
  int32_t row = 0, column = 0;
  // The most it spans.
  int32_t width = 0, height = 0;
};

constexpr size_t kMostStale = 16;
// Frames without a Forget before pictures are drawn again. Until then a
// walk's strips are drawn from the table, some five times what a full
// redraw pays a pixel: after four, each walk the redraw benchmark starts
// from a full redraw drew three of its thirty-two frames so, and measured
// some 6 % slower than after three; the crowd with the player walking in
// it, whose frames drawn whole forget the pictures, measured the same.
constexpr uint32_t kQuietFrames = 3;

struct Pictures {
  std::array<Band, 4> bands;
  std::vector<uint16_t> pixels;
  // What the layout was made for: the back buffer's row length, the game
  // window, the projection's column.
  int32_t pitch = 0, width = 0, height = 0, viewColumn = 0;
  uint32_t quiet = 0;
};
Pictures g;

bool Empty(const ScreenRect& r) { return r.right <= r.left || r.bottom <= r.top; }

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  return ScreenRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                    std::min(a.bottom, b.bottom)};
}

bool Inside(const ScreenRect& in, const ScreenRect& out) {
  return in.left >= out.left && in.top >= out.top && in.right <= out.right && in.bottom <= out.bottom;
}

// The bands side by side in one buffer of the back buffer's row length (the
// drawers write at base + y * that length + x): left and right in the first
// rows, above and below in rows of their own after them.
bool Layout() {
  const int32_t pitch = g_Screen.gameAreaWidth;
  const int32_t width = std::min(GetGameWindowWidth(), pitch), height = GetGameWindowHeight();
  if (pitch == g.pitch && width == g.width && height == g.height && DrawView::viewColumn == g.viewColumn)
    return !g.pixels.empty();
  for (Band& b : g.bands) b.holds = false;
  g.pitch = pitch;
  g.width = width;
  g.height = height;
  g.viewColumn = DrawView::viewColumn;
  g.pixels.clear();
  if (pitch < 2 * DrawAhead::kColumns || width <= 0 || height <= 0) return false;
  const int32_t tall = height + 2 * DrawAhead::kRows;
  g.bands[DrawAhead::kLeft] = Band{{}, false, {}, 0, 0, DrawAhead::kColumns, tall};
  g.bands[DrawAhead::kRight] = Band{{}, false, {}, 0, DrawAhead::kColumns, DrawAhead::kColumns, tall};
  g.bands[DrawAhead::kTop] = Band{{}, false, {}, tall, 0, width, DrawAhead::kRows};
  g.bands[DrawAhead::kBottom] = Band{{}, false, {}, tall + DrawAhead::kRows, 0, width, DrawAhead::kRows};
  g.pixels.assign(size_t(pitch) * size_t(tall + 2 * DrawAhead::kRows), 0);
  return true;
}

const uint16_t* PixelAt(const Band& b, int32_t x, int32_t y) {
  return g.pixels.data() + int64_t(b.row + y - b.world.top) * g.pitch + b.column + (x - b.world.left);
}

}  // namespace

void DrawAhead::NoteChange(const ScreenRect& world) {
  for (Band& b : g.bands) {
    if (!b.holds) continue;
    const ScreenRect in = Intersection(world, b.world);
    if (Empty(in)) continue;
    if (std::any_of(b.stale.begin(), b.stale.end(), [&](const ScreenRect& s) { return Inside(in, s); })) continue;
    if (b.stale.size() >= kMostStale) {
      b.holds = false;
      continue;
    }
    b.stale.push_back(in);
  }
}

void DrawAhead::Forget() {
  if (keptForComparison) return;
  for (Band& b : g.bands) b.holds = false;
  g.quiet = 0;
}

void DrawAhead::NewFrame() {
  if (g.quiet < kQuietFrames) ++g.quiet;
}

bool DrawAhead::MayDraw() { return !getenv("KO_NO_AHEAD") && g.quiet >= kQuietFrames; }

bool DrawAhead::Covers(const ScreenRect& world, std::vector<Piece>* pieces, std::vector<ScreenRect>* stale) {
  pieces->clear();
  stale->clear();
  if (g.pixels.empty() || g.pitch != g_Screen.gameAreaWidth || DrawView::viewColumn != g.viewColumn) return false;
  ScreenRect rest = world;
  // Each picture takes a part of what is left that leaves it one rectangle:
  // the strip's columns or rows at one of its ends. Twice round, as the
  // second picture may leave a part to the first.
  for (int32_t round = 0; round < 2 && !Empty(rest); ++round)
    for (const Band& b : g.bands) {
      if (!b.holds || Empty(rest)) continue;
      const ScreenRect in = Intersection(rest, b.world);
      if (Empty(in)) continue;
      ScreenRect left{};
      if (in == rest) {
        left = ScreenRect{};
      } else if (in.top == rest.top && in.bottom == rest.bottom && in.left == rest.left) {
        left = ScreenRect{in.right, rest.top, rest.right, rest.bottom};
      } else if (in.top == rest.top && in.bottom == rest.bottom && in.right == rest.right) {
        left = ScreenRect{rest.left, rest.top, in.left, rest.bottom};
      } else if (in.left == rest.left && in.right == rest.right && in.top == rest.top) {
        left = ScreenRect{rest.left, in.bottom, rest.right, rest.bottom};
      } else if (in.left == rest.left && in.right == rest.right && in.bottom == rest.bottom) {
        left = ScreenRect{rest.left, rest.top, rest.right, in.top};
      } else {
        continue;
      }
      pieces->push_back(Piece{in, PixelAt(b, in.left, in.top)});
      for (const ScreenRect& s : b.stale)
        if (const ScreenRect part = Intersection(s, in); !Empty(part)) stale->push_back(part);
      rest = left;
    }
  if (Empty(rest)) return true;
  pieces->clear();
  stale->clear();
  return false;
}

ScreenRect DrawAhead::BandFor(Side side, const ScreenRect& world, const ScreenRect& window, Way way) {
  const int32_t top = window.top - (way == Way::kDown ? 0 : kRows);
  const int32_t bottom = window.bottom + (way == Way::kUp ? 0 : kRows);
  switch (side) {
    case kLeft:
      return ScreenRect{world.right - kColumns, top, world.right, bottom};
    case kRight:
      return ScreenRect{world.left, top, world.left + kColumns, bottom};
    case kTop:
      return ScreenRect{window.left, world.bottom - kRows, window.right, world.bottom};
    case kBottom:
      break;
  }
  return ScreenRect{window.left, world.top, window.right, world.top + kRows};
}

uint16_t* DrawAhead::Start(Side side, const ScreenRect& world, int32_t offsetX, int32_t offsetY) {
  if (!Layout()) return nullptr;
  Band& b = g.bands[side];
  b.holds = false;
  b.stale.clear();
  if (Empty(world) || world.right - world.left > b.width || world.bottom - world.top > b.height) return nullptr;
  b.world = world;
  for (int32_t y = 0; y < world.bottom - world.top; ++y) {
    uint16_t* row = g.pixels.data() + int64_t(b.row + y) * g.pitch + b.column;
    std::fill(row, row + (world.right - world.left), uint16_t(0));
  }
  // The game-window pixel (x, y) is the world-screen one (x + offsetX,
  // y + offsetY).
  const int64_t first = int64_t(b.row) * g.pitch + b.column;
  return g.pixels.data() + first - (int64_t(world.top) - offsetY) * g.pitch - (int64_t(world.left) - offsetX);
}

void DrawAhead::Drawn(Side side) {
  g.bands[side].holds = true;
  ++drawings_;
}

int32_t DrawAhead::Pitch() { return g.pitch; }
