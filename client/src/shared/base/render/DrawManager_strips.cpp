// A walking step's strips: the upright one drawn front to back under a
// mask of the pixels written, the level ones drawn without the cover, and
// the strips a scroll brings in copied from the pictures drawn ahead beyond
// the window's edges where they hold them (render/DrawAhead.h).
#include <algorithm>
#include <array>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "render/AnimFrameKeep.h"
#include "render/AnimatingMobiles.h"
#include "render/DrawAhead.h"
#include "render/DrawManager_local.h"
#include "render/KeptLayer.h"
#include "render/LandRaster.h"
#include "render/LandTile.h"
#include "render/RunCopy.h"

namespace redraw {

namespace {

// The rows of a land tile's diamond as one run each (the last row is never
// drawn), for the copy front to back.
std::array<SkipRowRun, kLandRows> BuildLandRowRuns() {
  std::array<SkipRowRun, kLandRows> runs{};
  for (int32_t r = 0; r + 1 < kLandRows; ++r) {
    const LandRow& row = LandRowTable[size_t(r)];
    runs[size_t(r)] = SkipRowRun{uint16_t(row.firstColumn), uint16_t(row.count), uint32_t(2 * row.firstPixel)};
  }
  return runs;
}
const std::array<SkipRowRun, kLandRows> g_landRowRuns = BuildLandRowRuns();

// An item of a narrow rectangle as art kept one run a row, its row 0 at
// game-window row y; no rows when it draws nothing.
struct RowRunArt {
  const SkipRowRun* rows;
  const uint8_t* data;
  int32_t x, y, height;
  int32_t width = INT16_MAX;   // columns from x it may write in
  LandTileImageRef land{};     // a stretched tile's kept image instead: rows from y
  int32_t anchorX = 0, anchorY = 0;
};

// The art of one run a row an object's plan draws (none for a plan that
// draws nothing); false when it draws otherwise.
bool RowRunArtOf(CObj::ArtDraw::Kind kind, SpanRoutine span, bool pile, const SkipImage& image, int32_t x, int32_t y,
                 RowRunArt* a) {
  if (kind == CObj::ArtDraw::kNothing) return true;
  if (kind != CObj::ArtDraw::kArt || span != SpanCopy || pile || !image.runsChecked || !SkipRowRunsGood(image))
    return false;
  *a = RowRunArt{image.rowRuns, image.data, x, y, image.height, image.width};
  return true;
}

// The art of one run a row a frame item draws, asked at its turn (what it
// draws is then decided as CutCoveredRows decides it); false when it draws
// otherwise (blended, grey, see-through, a mobile).
bool RowRunArtOfItem(FrameItem& f, const CObj::ArtDrawFrame& now, RowRunArt* a) {
  *a = RowRunArt{nullptr, nullptr, 0, 0, 0};
  if (f.kind == CellItems::kLand) {
    if (ResolveHidden(f) == FrameItem::kHidden) return true;
    if (&typeid(*f.item) == &typeid(CStretchedLandTile)) {
      // Its columns are not known here: it may write in all.
      a->x = INT16_MIN;
      a->width = INT32_MAX / 2;
      int32_t anchorX = 0, top = 0, bottom = 0;
      if (!static_cast<CStretchedLandTile*>(f.item)->KeptImage(&a->land, &anchorX, &a->anchorY)) return false;
      a->anchorX = anchorX;
      if (LandTileImageRows(a->land, a->anchorY, &top, &bottom)) {
        a->y = top;
        a->height = bottom - top;
      }
      return true;
    }
    const uint8_t* art = nullptr;
    if (!static_cast<CLandTile*>(f.item)->PlainDiamond(&art)) return false;
    if (art)
      *a = RowRunArt{g_landRowRuns.data(), art, f.item->left - DrawView::offsetX, f.item->top - DrawView::offsetY,
                     kLandRows, kLandCellSize};
    return true;
  }
  if (f.kind != CellItems::kObject) return false;
  CObj* obj = static_cast<CObj*>(f.item);
  // A kept plan is read in place: one made whole from it and read back at
  // once stalls on its narrow writes.
  if (const KeptObjectDraw* k = HeldKept(f)) {
    f.hidden = k->hidden ? FrameItem::kHidden : FrameItem::kShown;
    if (!k->hidden)
      return RowRunArtOf(k->kind, k->span, k->pile, k->image, k->planX - DrawView::offsetX,
                         k->planY - DrawView::offsetY, a);
  } else if (ResolveObjectHidden(f) == FrameItem::kHidden) {
    Keep(f, true, nullptr);
  } else {
    const CObj::ArtDraw plan = obj->PlanArtDraw(obj->Look().tileFlags, now);
    Keep(f, false, &plan);
    return RowRunArtOf(plan.kind, plan.span, plan.pile, plan.image, plan.x, plan.y, a);
  }
  return !IsTranslucentHidden(obj);
}

// A mobile, or a band of one, as the frame tells it.
bool IsPerson(const FrameItem& f) {
  if (f.kind == CellItems::kMobile) return true;
  if (f.kind != CellItems::kOther || &typeid(*f.item) != &typeid(CBigMobComponent)) return false;
  CContainerObj* owner = static_cast<CBigMobComponent*>(f.item)->owner;
  return owner && owner->IsMobile();
}

// Whether the kRowsAtOnce rows' entries from `rows` all hold the bits
// `need`: an item behind a tall one is covered for dozens of rows.
constexpr int32_t kRowsAtOnce = 8;
bool AllHeld(const uint16_t* rows, uint16_t need) {
  using Rows = uint16_t __attribute__((vector_size(2 * kRowsAtOnce)));
  Rows r;
  memcpy(&r, rows, sizeof r);
  const Rows missing = (r & need) != need;
  uint64_t any[2];
  memcpy(any, &missing, sizeof any);
  return (any[0] | any[1]) == 0;
}

// Narrows rows [*first, *last) (entries of `rows` by row) to those between
// the first and the last whose entry lacks a bit of `need`: rows written
// over all of an item's columns at either end are passed over.
void SkipHeldEnds(const uint16_t* rows, uint16_t need, int32_t* first, int32_t* last) {
  while (*last - *first >= kRowsAtOnce && AllHeld(rows + *first, need)) *first += kRowsAtOnce;
  while (*first < *last && (rows[*first] & need) == need) ++*first;
  while (*last - *first >= kRowsAtOnce && AllHeld(rows + *last - kRowsAtOnce, need)) *last -= kRowsAtOnce;
  while (*first < *last && (rows[*last - 1] & need) == need) --*last;
}

}  // namespace

void FrontToBack::ClearUnwritten() const {
  const int32_t width = rect_.right - rect_.left;
  const uint16_t all = uint16_t((1u << width) - 1u);
  const uint16_t* rows = written_.data() - rect_.top;
  for (int32_t y = rect_.top; y < rect_.bottom; ++y) {
    while (rect_.bottom - y >= kRowsAtOnce && AllHeld(rows + y, all)) y += kRowsAtOnce;
    if (y == rect_.bottom) break;
    const uint16_t bits = rows[y];
    if (bits == all) continue;
    uint16_t* to = Row(y);
    for (int32_t x = 0; x < width; ++x)
      if (!(bits >> x & 1)) to[x] = 0;
  }
}

size_t FrontToBack::Draw(const ScreenRect& rect, const RectPiece* pieces, int32_t pieceCount, FrameItems& frame,
                         RectItems& drawn, bool uncleared) {
  const int32_t width = rect.right - rect.left;
  saved_.clear();
  people_.clear();
  peopleRows_.clear();
  // An effect in the rectangle would leave most of it to be drawn back to
  // front after all.
  bool front = width <= kMaskedWindow && pieceCount <= 2 && HasMaskedMoves();
  const bool people = uncleared && passPeople;
  for (size_t k = 0; front && k < drawn.items.size(); ++k) {
    const FrameItem& f = frame.items[drawn.items[k].index];
    front = f.kind <= CellItems::kLand || (people && IsPerson(f));
  }
  if (!front) {
    if (uncleared) DrawManager::ClearRingRect(rect);
    return drawn.items.size();
  }
  rect_ = rect;
  pieceCount_ = pieceCount;
  for (int32_t p = 0; p < pieceCount; ++p) pieces_[p] = pieces[p];
  written_.assign(size_t(rect.bottom - rect.top), 0);
  const int32_t pitch = g_Screen.gameAreaWidth;
  for (int32_t p = 0; p < pieceCount; ++p) StartPiece(rect, pieces[p], true);
  const ScreenRect world = WorldRect(rect);
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  const uint16_t all = uint16_t((1u << width) - 1u);
  for (size_t k = drawn.items.size(); k-- > 0;) {
    FrameItem& f = frame.items[drawn.items[k].index];
    if (f.kind > CellItems::kLand) {
      // Only its rows not covered over the strip's width in front of it
      // (none: it draws nothing here).
      int32_t top = std::max(f.rect.top - DrawView::offsetY, rect.top);
      int32_t bottom = std::min(f.rect.bottom - DrawView::offsetY, rect.bottom);
      const uint16_t* rows = written_.data() - rect.top;
      SkipHeldEnds(rows, all, &top, &bottom);
      if (top >= bottom) continue;
      people_.push_back(Person{drawn.items[k].index, top, bottom, peopleRows_.size()});
      peopleRows_.insert(peopleRows_.end(), rows + top, rows + bottom);
      continue;
    }
    RowRunArt a;
    if (!RowRunArtOfItem(f, now, &a)) {
      if (uncleared) ClearUnwritten();
      // The pixels written so far are kept aside.
      saved_.resize(size_t(rect.bottom - rect.top) * size_t(width));
      for (int32_t y = rect.top; y < rect.bottom; ++y)
        if (written_[size_t(y - rect.top)]) std::copy_n(Row(y), width, saved_.data() + size_t(y - rect.top) * width);
      return k + 1;
    }
    if (a.height == 0) continue;
    // Its rows written already over all of its columns in the rectangle,
    // at either end, are passed over: art in front covers most of what
    // lies behind it.
    const int32_t from = int32_t(std::clamp<int64_t>(int64_t(a.x) - rect.left, 0, width));
    const int32_t until = int32_t(std::clamp<int64_t>(int64_t(a.x) + a.width - rect.left, 0, width));
    if (from >= until) continue;
    const uint16_t need = uint16_t(((1u << until) - 1u) & ~((1u << from) - 1u));
    int32_t first = std::max(a.y, rect.top), last = std::min(a.y + a.height, rect.bottom);
    SkipHeldEnds(written_.data() - rect.top, need, &first, &last);
    for (int32_t p = 0; p < pieceCount; ++p) {
      const RectPiece& piece = pieces[p];
      // An item is drawn in a piece its rectangle meets, as it would be in
      // the piece drawn alone.
      if (pieceCount > 1 &&
          !Meets(f.rect, ScreenRect{world.left, piece.top + DrawView::offsetY, world.right,
                                    piece.bottom + DrawView::offsetY}))
        continue;
      const int32_t top = std::max(piece.top, first), bottom = std::min(piece.bottom, last);
      if (top >= bottom) continue;
      uint16_t* to = piece.base + int64_t(top) * pitch + rect.left;
      uint16_t* rowsWritten = written_.data() + (top - rect.top);
      if (a.rows)
        CopyRowRunsUnderWritten(a.rows, a.data, top - a.y, bottom - a.y, a.x - rect.left, width, to, pitch,
                                rowsWritten);
      else
        CopyLandTileImageUnderWritten(a.land, a.anchorX, a.anchorY, top, bottom, rect.left, width, to, pitch,
                                      rowsWritten);
    }
  }
  if (uncleared) ClearUnwritten();
  return 0;
}

void FrontToBack::Restore() {
  if (saved_.empty()) return;
  const int32_t width = rect_.right - rect_.left;
  for (int32_t y = rect_.top; y < rect_.bottom; ++y) {
    const uint16_t bits = written_[size_t(y - rect_.top)];
    if (!bits) continue;
    uint16_t* to = Row(y);
    const uint16_t* from = saved_.data() + size_t(y - rect_.top) * width;
    for (int32_t x = 0; x < width; ++x)
      if (bits >> x & 1) to[x] = from[x];
  }
  saved_.clear();
}

bool FrontToBack::DrawPeople(FrameItems& frame) {
  const int64_t unkeyed = KeptLayer::unkeyedDraws;
  bool under = true;
  // Passed over front to back: drawn from the last.
  for (size_t n = people_.size(); under && n-- > 0;) {
    const Person& person = people_[n];
    FrameItem& f = frame.items[person.index];
    if (ResolveHidden(f) == FrameItem::kHidden) {
      under = !IsTranslucentHidden(f.item);
      continue;
    }
    for (int32_t p = 0; p < pieceCount_; ++p) {
      const RectPiece& piece = pieces_[p];
      const int32_t top = std::max(piece.top, person.top), bottom = std::min(piece.bottom, person.bottom);
      if (top >= bottom) continue;
      StartPiece(rect_, piece, false);
      g_figureUnderWritten = FigureUnderWritten{peopleRows_.data() + person.rows, piece.base, rect_.left, person.top};
      const ScreenRect clip{rect_.left, top, rect_.right, bottom};
      f.item->DrawClip(&clip);
    }
    // (A mobile whose frames its draw read in may have grown past the rows
    // kept for it.)
    under = KeptLayer::unkeyedDraws == unkeyed && f.item->Rect() == f.rect;
  }
  g_figureUnderWritten = FigureUnderWritten{};
  people_.clear();
  return under;
}

// Draws the pieces of a rectangle of few rows from the items collected for
// the frame, each item in every piece its rectangle meets (as it would be
// in the piece drawn alone), an object planned right before its draw.
void DrawUncoveredRect(const ScreenRect& rect, const RectPiece* pieces, int32_t pieceCount, FrameItems& frame) {
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  for (int32_t p = 0; p < pieceCount; ++p) {
    const RectPiece& piece = pieces[p];
    StartPiece(rect, piece, true);
    const ScreenRect pieceWorld = WorldRect(ScreenRect{rect.left, piece.top, rect.right, piece.bottom});
    const ScreenRect clip{rect.left, piece.top, rect.right, piece.bottom};
    for (const FrameCell& cell : frame.cells) {
      if (!Meets(cell.bounds, pieceWorld)) continue;
      for (uint32_t i = cell.begin; i < cell.end; ++i) {
        FrameItem& f = frame.items[i];
        if (!Meets(f.rect, pieceWorld)) continue;
        if (f.kind != CellItems::kObject) {
          DrawItemClipped(f.item, clip, ResolveHidden(f) == FrameItem::kHidden);
          continue;
        }
        CObj* obj = static_cast<CObj*>(f.item);
        if (const KeptObjectDraw* k = HeldKept(f)) {
          f.hidden = k->hidden ? FrameItem::kHidden : FrameItem::kShown;
          if (k->hidden) {
            DrawItemClipped(obj, clip, true);
          } else if (const SkipImage& image = k->image; KeptPlainCopy(*k)) {
            // A plain copy goes straight to the art's kept rows: the plan's
            // general draw and the image's tests cost about what copying a
            // static's few rows does, at each of the strip's hundred-odd
            // statics (measured on the redraw benchmark's walking frame).
            CurrentSpanHue = k->spanHue;
            CopyRowRunsClipped(image.rowRuns, image.data, image.height, k->planX - DrawView::offsetX,
                               k->planY - DrawView::offsetY, clip);
          } else {
            DrawKept(obj, *k, clip);
          }
          continue;
        }
        if (ResolveObjectHidden(f) == FrameItem::kHidden) {
          Keep(f, true, nullptr);
          DrawItemClipped(obj, clip, true);
        } else {
          const CObj::ArtDraw plan = obj->PlanArtDraw(obj->Look().tileFlags, now);
          Keep(f, false, &plan);
          DrawPlan(obj, plan, clip);
        }
      }
    }
  }
}

namespace {

// The side of the window a strip brought in comes in at, when it is thin
// enough for a picture of that side to hold several like it: an upright
// strip spans the window's rows, a level one lies at its top or bottom.
bool SideOf(const ScreenRect& strip, int32_t gameWidth, int32_t gameHeight, DrawAhead::Side* side) {
  if (strip.top == 0 && strip.bottom == gameHeight) {
    if (2 * (strip.right - strip.left) > DrawAhead::kColumns) return false;
    if (strip.right == gameWidth && strip.left > 0) *side = DrawAhead::kRight;
    else if (strip.left == 0 && strip.right < gameWidth) *side = DrawAhead::kLeft;
    else return false;
    return true;
  }
  if (2 * (strip.bottom - strip.top) > DrawAhead::kRows) return false;
  if (strip.bottom == gameHeight && strip.top > 0) *side = DrawAhead::kBottom;
  else if (strip.top == 0 && strip.bottom < gameHeight) *side = DrawAhead::kTop;
  else return false;
  return true;
}

// Draws the picture of `side` over `world` (world-screen), lit. The picture
// is what a redraw of the band gives, whichever way the band is drawn: here
// as a frame's one rectangle is, straight from the table. Collected first
// and cut by the cover (the way of a frame's many rectangles), its items
// were walked twice, and a band kColumns or kRows deep is crossed by too
// many of them, each cut to a few columns or rows, for the rows the cover
// saves to pay for that (measured on the redraw benchmark's walking
// frames: the step about a tenth faster, a sixth straight down the screen).
void DrawAheadOf(DrawAhead::Side side, const ScreenRect& world) {
  // Mobiles whose steps were put off take their places first (what that
  // announces beyond the window is in the picture drawn now).
  AnimatingMobiles::SettleFor(world);
  uint16_t* const base = DrawAhead::Start(side, world, DrawView::offsetX, DrawView::offsetY);
  if (!base) return;
  const ScreenRect r = WindowRect(world);
  uint16_t* const buffer = g_DrawingBase;
  g_DrawingBase = base;
  DrawOnlyRect(r);
  LightRect(r, g_Config.coloredLighting != 0);
  g_DrawingBase = buffer;
  SetDrawTarget(buffer, g_Screen.gameAreaWidth);
  DrawAhead::Drawn(side);
}

}  // namespace

// The strips the scrolls brought in since the last frame, copied from the
// pictures drawn ahead where they hold them: a picture is drawn first
// where none does and the walk may go on. What changed in a picture since
// it was drawn is left to draw as any changed rectangle.
void ServeIncomingStrips(int32_t gameWidth, int32_t gameHeight) {
  static std::vector<ScreenRect> strips;
  static std::vector<DrawAhead::Piece> pieces;
  static std::vector<ScreenRect> stale;
  // The way the view went up or down the screen, kept from the level
  // strips of the frames before (a diagonal step may scroll a frame across
  // only).
  static DrawAhead::Way way = DrawAhead::Way::kEither;
  DrawManager::TakeIncomingStrips(&strips);
  const ScreenRect window = WorldRect(ScreenRect{0, 0, gameWidth, gameHeight});
  for (const ScreenRect& strip : strips)
    if (DrawAhead::Side side; SideOf(strip, gameWidth, gameHeight, &side)) {
      if (side == DrawAhead::kTop) way = DrawAhead::Way::kUp;
      if (side == DrawAhead::kBottom) way = DrawAhead::Way::kDown;
    }
  for (const ScreenRect& strip : strips) {
    const ScreenRect world = WorldRect(strip);
    if (!DrawAhead::Covers(world, &pieces, &stale)) {
      DrawAhead::Side side;
      if (!DrawAhead::MayDraw() || !SideOf(strip, gameWidth, gameHeight, &side)) continue;
      DrawAheadOf(side, DrawAhead::BandFor(side, world, window, way));
      if (!DrawAhead::Covers(world, &pieces, &stale)) continue;
    }
    for (const DrawAhead::Piece& p : pieces) DrawManager::CopyToRing(WindowRect(p.world), p.from, DrawAhead::Pitch());
    if (!DrawManager::StripServed(strip)) continue;
    DrawAhead::CountCopy();
    NoteDrawnRect(strip);
    for (const ScreenRect& r : stale) DrawManager::RedrawDrawnAhead(WindowRect(r));
  }
}

}  // namespace redraw
