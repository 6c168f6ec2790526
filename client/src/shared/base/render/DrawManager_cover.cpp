// A rectangle of the frame drawn from the items collected for it, back to
// front, the rows of an item that opaque art drawn after it covers left
// out (CoverMask), except in a rectangle of a few rows, where that saves
// less than it costs; a walking step's upright strip is drawn front to back
// first (DrawManager_strips.cpp).
#include <algorithm>
#include <new>
#include <vector>

#include "render/CoverMask.h"
#include "render/DrawManager_local.h"

namespace redraw {

namespace {

// Cuts from the rows `d` is drawn in those of the box [left, right) x
// [top, bottom) (game window) covered over the box's columns; the rows of
// the rectangle outside the box stay, whatever is drawn there. Gives the
// box's rows left open; false when the box draws nothing in the rectangle
// or is covered whole.
bool CutRows(const ScreenRect& rect, const CoverMask& cover, int32_t left, int32_t top, int32_t right, int32_t bottom,
             RectItem* d, int32_t* openTop = nullptr, int32_t* openBottom = nullptr) {
  const int32_t x0 = std::max(left, rect.left), x1 = std::min(right, rect.right);
  const int32_t y0 = std::max(top, rect.top), y1 = std::min(bottom, rect.bottom);
  if (x0 >= x1 || y0 >= y1) return false;
  int32_t t = y0, b = y1;
  if (!cover.OpenRows(x0, x1, &t, &b)) {
    d->bottom = d->top;
    return false;
  }
  if (t > y0) d->top = t;
  if (b < y1) d->bottom = b;
  if (openTop) *openTop = t;
  if (openBottom) *openBottom = b;
  return true;
}

void CutCoveredRows(const ScreenRect& rect, FrameItems& frame, RectItems& drawn, const uint16_t* covered) {
  static CoverMask cover;
  cover.Start(rect);
  if (covered) cover.CoverRowBits(covered);
  // Asked once for all the rectangle's objects.
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  for (size_t k = drawn.items.size(); k-- > 0;) {
    RectItem& d = drawn.items[k];
    FrameItem& f = frame.items[d.index];
    // Only land and the objects shown are cut: land draws inside its
    // rectangle, and an object's plan says exactly where its art goes.
    // Anything else (mobiles, effects) is drawn whole in the rectangle,
    // whatever it may draw beyond its own rectangle. The kinds were told
    // apart when the cells' lists were made: a land tile covered whole is
    // never touched.
    if (f.kind != CellItems::kObject) {
      if (f.kind != CellItems::kOther)
        CutRows(rect, cover, f.rect.left - DrawView::offsetX, f.rect.top - DrawView::offsetY,
                f.rect.right - DrawView::offsetX, f.rect.bottom - DrawView::offsetY, &d);
      continue;
    }
    CObj* obj = static_cast<CObj*>(f.item);
    const CObj::ArtDraw* planned = nullptr;
    if (const KeptObjectDraw* k = HeldKept(f)) {
      f.hidden = k->hidden ? FrameItem::kHidden : FrameItem::kShown;
      if (k->hidden) continue;
      d.plan = int32_t(drawn.planned);
      planned = ::new (&drawn.plans[drawn.planned++]) CObj::ArtDraw(KeptPlan(*k));
    } else {
      if (ResolveObjectHidden(f) == FrameItem::kHidden) {
        Keep(f, true, nullptr);
        continue;
      }
      d.plan = int32_t(drawn.planned);
      planned = &drawn.NewPlan(obj, now);
      Keep(f, false, planned);
    }
    const CObj::ArtDraw& plan = *planned;
    if (plan.kind != CObj::ArtDraw::kArt || plan.pile) continue;
    int32_t top = 0, bottom = 0;
    if (!CutRows(rect, cover, plan.x, plan.y, plan.x + plan.image.width, plan.y + plan.image.height, &d, &top,
                 &bottom))
      continue;
    // Rows cut away are covered over the art's columns already.
    if (plan.OpaqueCopy()) cover.CoverArt(plan.image, plan.x, plan.y, top, bottom);
  }
}

}  // namespace

// Draws one rectangle from the items collected for the frame, in pieces
// that each lie on one side of the ring's wrap point: the items are found,
// told hidden or not, planned and cut by the cover once for the whole
// rectangle, and each piece draws those that meet it, clipped to its rows.
// With `uncleared`, the rectangle holds what the ring held there before
// (DrawManager::TakeUnclearedBand) and is cleared where nothing draws.
void DrawFrameRect(const ScreenRect& rect, const RectPiece* pieces, int32_t pieceCount, FrameItems& frame,
                   bool uncleared) {
  if (rect.bottom - rect.top <= kUncoveredRows) {
    if (uncleared) DrawManager::ClearRingRect(rect);
    return DrawUncoveredRect(rect, pieces, pieceCount, frame);
  }
  const ScreenRect world = WorldRect(rect);
  static RectItems drawn;
  drawn.items.clear();
  drawn.planned = 0;
  for (const FrameCell& cell : frame.cells) {
    if (!Meets(cell.bounds, world)) continue;
    for (uint32_t i = cell.begin; i < cell.end; ++i)
      if (Meets(frame.items[i].rect, world)) drawn.items.push_back(RectItem{i, rect.top, rect.bottom});
  }
  if (drawn.plans.size() < drawn.items.size()) drawn.plans.resize(drawn.items.size());
  static FrontToBack front;
  // The people passed over from the front, drawn last; should one be drawn
  // otherwise than under what is in front of it, the strip is drawn again
  // back to front.
  auto drawPeople = [&] {
    if (front.DrawPeople(frame)) return;
    DrawManager::ClearRingRect(rect);
    front.passPeople = false;
    DrawFrameRect(rect, pieces, pieceCount, frame);
    front.passPeople = true;
  };
  const size_t behind = front.Draw(rect, pieces, pieceCount, frame, drawn, uncleared);
  if (behind == 0) return drawPeople();
  drawn.items.resize(behind);
  const uint64_t planned = DataChanges::Count();
  CutCoveredRows(rect, frame, drawn, front.Written());
  for (int32_t p = 0; p < pieceCount; ++p) {
    const RectPiece& piece = pieces[p];
    StartPiece(rect, piece, true);
    // An item is drawn in a piece its rectangle meets, as it would be in
    // the piece drawn alone.
    const ScreenRect pieceWorld{world.left, piece.top + DrawView::offsetY, world.right,
                                piece.bottom + DrawView::offsetY};
    const bool whole = pieceCount == 1;
    for (const RectItem& d : drawn.items) {
      const int32_t top = std::max(d.top, piece.top), bottom = std::min(d.bottom, piece.bottom);
      if (top >= bottom) continue;
      FrameItem& f = frame.items[d.index];
      if (!whole && !Meets(f.rect, pieceWorld)) continue;
      const ScreenRect clip{rect.left, top, rect.right, bottom};
      // A draw that made the data caches let go of something (a mobile's
      // frames read in) may have moved the art the plans point at: the
      // objects then look their art up again.
      if (d.plan >= 0 && DataChanges::Count() == planned)
        DrawPlan(static_cast<CObj*>(f.item), drawn.plans[size_t(d.plan)], clip);
      else
        DrawItemClipped(f.item, clip, ResolveHidden(f) == FrameItem::kHidden);
    }
  }
  front.Restore();
  drawPeople();
}

void DrawFrameRect(const ScreenRect& rect, FrameItems& frame) {
  const RectPiece piece{rect.top, rect.bottom, g_DrawingBase};
  DrawFrameRect(rect, &piece, 1, frame);
}

}  // namespace redraw
