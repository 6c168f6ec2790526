// The per-frame redraw: each dirty rectangle is drawn from the draw-list
// table, cells back to front and items in their list order, then lit. Here
// is the frame's top level, which rectangles are drawn in which order over
// which part of the ring; its stages lie beside it, a file each, named in
// render/DrawManager_local.h.
#include <algorithm>
#include <vector>

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "gumps/GumpServices.h"
#include "house/HouseServices.h"
#include "render/AnimatingMobiles.h"
#include "render/DrawAhead.h"
#include "render/DrawManager_local.h"
#include "render/Lights.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"

using namespace redraw;

namespace {

bool PreviewActive() { return g_MultiPreview && g_MultiPreview->Active(); }

// The preview follows the pointer while the pointer is over the world. A
// house designer's piece stands on the cell its click builds on.
void PlacePreviewUnderPointer() {
  MouseServices& mouse = MouseServicesSlot::Get();
  if (!mouse.PointerOverWorldView()) return;
  int32_t mapX = 0, mapY = 0;
  HouseDesignServices& house = HouseDesignServicesSlot::Get();
  if (IsPlacingTool(house.ToolMode())) {
    if (house.PointedCell(&mapX, &mapY)) g_MultiPreview->Place(mapX, mapY);
    return;
  }
  int32_t x = 0, y = 0;
  mouse.HotspotPosition(&x, &y);
  if (mouse.ObjectOffsetAt(x, y, &mapX, &mapY)) g_MultiPreview->Place(mapX, mapY);
}

}  // namespace

// A frame bound whole may hold no rectangle yet: the steps that bound it
// announce none.
bool DrawManager::HasWorkToDraw() {
  return wholeScreenDirty || DirtyRectCount() > 0 || CheaperAsFullRedraw() || PreviewActive();
}

namespace {

// What the passes drew since the windows were last composed over them.
constexpr size_t kMostDrawnRects = 512;
std::vector<ScreenRect> g_drawnRects;
bool g_drawnKnown = true;

}  // namespace

namespace redraw {

void KeepDrawnRects(int32_t gameWidth, int32_t gameHeight) {
  for (int32_t i = 0; i < DrawManager::DirtyRectCount(); ++i) {
    const ScreenRect& r = DrawManager::DirtyRectAt(i);
    const ScreenRect in{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, gameWidth),
                        std::min(r.bottom, gameHeight)};
    if (in.right > in.left && in.bottom > in.top) g_drawnRects.push_back(in);
  }
  if (g_drawnRects.size() > kMostDrawnRects) DrawManager::ForgetDrawnRects();
}

void NoteDrawnRect(const ScreenRect& rect) { g_drawnRects.push_back(rect); }

}  // namespace redraw

bool DrawManager::TakeDrawnRects(std::vector<ScreenRect>* rects) {
  const bool known = g_drawnKnown;
  rects->swap(g_drawnRects);
  g_drawnRects.clear();
  g_drawnKnown = true;
  return known;
}

void DrawManager::ForgetDrawnRects() {
  g_drawnRects.clear();
  g_drawnKnown = false;
}

namespace {

// Two rectangles of the same columns, one right above the other.
bool Stacked(const ScreenRect& a, const ScreenRect& b) {
  return a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top);
}

// The frame's scratch, kept from frame to frame so that its lists keep
// their room: emptied, not freed, at the frame's start.
struct FrameScratch {
  // The strips the scrolls brought in, taken and dropped where none is
  // served.
  std::vector<ScreenRect> droppedStrips;
  // With several rectangles, the items collected for them and the
  // rectangles (world-screen) they were collected for.
  FrameItems items;
  std::vector<ScreenRect> collectedFor;
  // The rectangles whose lights are gathered once.
  std::vector<ScreenRect> lit;
  // Per collected rectangle: the one stacked right above or below it (-1:
  // none), and whether it was drawn already, with that one.
  std::vector<int32_t> partner;
  std::vector<bool> drawnAlready;

  void Reset() {
    droppedStrips.clear();
    items.items.clear();
    items.cells.clear();
    collectedFor.clear();
    lit.clear();
    partner.clear();
    drawnAlready.clear();
  }
};
FrameScratch g_scratch;

// The frame's part of the back buffer: the ring, and as much of the game
// window as the ring holds.
struct RingFrame {
  uint16_t* buffer;
  int32_t pitch;
  int64_t size;
  int32_t gameWidth, gameHeight;

  static RingFrame Now() {
    const int32_t w = g_Screen.gameAreaWidth;
    return RingFrame{BackBufferPixels(), w, int64_t(w) * g_Screen.gameAreaHeight, std::min(GetGameWindowWidth(), w),
                     std::min(GetGameWindowHeight(), g_Screen.gameAreaHeight)};
  }
  ScreenRect InWindow(ScreenRect r) const {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, gameWidth);
    r.bottom = std::min(r.bottom, gameHeight);
    return r;
  }
};

// Where the rectangles of the frame's list lie in the ring, from the wrap
// point as the drawing finds it. A rectangle lies on one side of the wrap
// point, so every pixel of it is at base + y * w + x without further
// wrapping.
struct RingBases {
  uint16_t* buffer;
  int32_t pitch;
  int64_t size, wrap;

  explicit RingBases(const RingFrame& ring)
      : buffer(ring.buffer), pitch(ring.pitch), size(ring.size), wrap(ring.size - DrawManager::RingOffset()) {}
  RectPiece PieceOf(const ScreenRect& r) const {
    const int64_t first = int64_t(r.top) * pitch + r.left;
    return RectPiece{r.top, r.bottom, buffer + DrawManager::RingOffset() - (first >= wrap ? size : 0)};
  }
};

void SettleAndPlacePreview() {
  ++CBigMobComponent::redrawPass;
  // Mobiles that the view came near since their animation steps were put
  // off take their places (and dirty them) before anything is collected.
  AnimatingMobiles::SettleForView();
  if (PreviewActive()) PlacePreviewUnderPointer();
}

// Whether the frame is drawn whole, and why: bound to it (its rectangles
// passed what a full redraw costs), or so asked.
struct WholeFrame {
  bool bound, drawnWhole;
};

// Puts the whole window in the list when the frame is to be drawn whole,
// and says whether it is.
WholeFrame ListWholeFrameIfDue() {
  bool bound = !DrawManager::wholeScreenDirty && DrawManager::CheaperAsFullRedraw();
  if (bound) DrawManager::ReplaceRectsWithWholeView();
  bound = bound && !DrawManager::wholeScreenDirty;
  const bool drawnWhole = bound || DrawManager::wholeScreenDirty;
  if (DrawManager::wholeScreenDirty) {
    // The game window may have changed size since the request; the whole
    // window of now is what needs drawing.
    DrawManager::ClearDirtyRects();
    DrawManager::wholeScreenDirty = false;
    const ScreenRect whole{0, 0, GetGameWindowWidth(), GetGameWindowHeight()};
    DirtyRect(&whole);
  }
  return WholeFrame{bound, drawnWhole};
}

void ServeOrForgetStrips(const RingFrame& ring, bool drawnWhole, FrameScratch& scratch) {
  // A frame drawn whole skips its items' announcements: nothing drawn
  // ahead holds after it.
  DrawAhead::NewFrame();
  // Nor is anything drawn ahead under the death screen (it darkens the
  // window in place and announcements wait for its end), through the
  // circle of transparency (it places its pixels by the window's) or with
  // a placement preview (put in the world for this frame alone).
  if (drawnWhole || !ring.buffer || GraphicManager::DeathScreenCounter != 0 || g_Config.useCircleTrans ||
      PreviewActive()) {
    DrawManager::TakeIncomingStrips(&scratch.droppedStrips);
    DrawAhead::Forget();
    return;
  }
  ServeIncomingStrips(ring.gameWidth, ring.gameHeight);
}

// Several rectangles: their items are collected once for them all, and the
// lights over them gathered once.
void CollectForRects(const RingFrame& ring, FrameScratch& scratch) {
  if (DrawManager::DirtyRectCount() == 1) return;
  for (int32_t i = 0; i < DrawManager::DirtyRectCount(); ++i)
    scratch.collectedFor.push_back(WorldRect(DrawManager::DirtyRectAt(i)));
  CollectFrameItems(ScreenRect{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + ring.gameWidth,
                               DrawView::offsetY + ring.gameHeight},
                    scratch.collectedFor, &scratch.items);
  if (AmbientLightLevel(g_Config.coloredLighting != 0) == 0) return;
  for (int32_t i = 0; i < DrawManager::DirtyRectCount(); ++i)
    scratch.lit.push_back(ring.InWindow(DrawManager::DirtyRectAt(i)));
  GatherFrameLights(scratch.lit, g_Config.coloredLighting != 0);
}

// Two collected rectangles stacked (a walking step's upright strip, cut
// where the ring wraps) are drawn as one in two pieces: the items they
// share are planned and cut by the cover once.
void PairStackedRects(FrameScratch& scratch) {
  const size_t n = scratch.collectedFor.size();
  scratch.partner.assign(n, -1);
  scratch.drawnAlready.assign(n, false);
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; scratch.partner[i] < 0 && j < n; ++j)
      if (scratch.partner[j] < 0 && Stacked(scratch.collectedFor[i], scratch.collectedFor[j])) {
        scratch.partner[i] = int32_t(j);
        scratch.partner[j] = int32_t(i);
      }
}

// The items were collected for the rectangles the frame started with; one
// that drawing added or grew (a mobile whose frames were read in changes
// its rectangle) is drawn from the table itself.
bool Collected(const FrameScratch& scratch, int32_t i) {
  return size_t(i) < scratch.collectedFor.size() &&
         scratch.collectedFor[size_t(i)] == WorldRect(DrawManager::DirtyRectAt(i));
}

// A rectangle of the list as the frame draws it: alone, or with its
// partner as one in two pieces (the upper one first).
struct DrawnRect {
  ScreenRect upper, lower;
  // Drawn from the collected items, else straight from the table.
  bool fromFrame;

  bool InTwoPieces() const { return !(lower == upper); }
  ScreenRect Whole() const { return ScreenRect{upper.left, upper.top, upper.right, lower.bottom}; }
  bool IsBand(const ScreenRect& band) const { return fromFrame && Whole() == band; }
};

DrawnRect DrawnAt(const RingFrame& ring, const FrameScratch& scratch, int32_t i) {
  const ScreenRect r = ring.InWindow(DrawManager::DirtyRectAt(i));
  DrawnRect drawn{r, r, Collected(scratch, i)};
  if (!drawn.fromFrame) return drawn;
  const int32_t j = scratch.partner[size_t(i)];
  if (j > i && Collected(scratch, j)) {
    const ScreenRect o = ring.InWindow(DrawManager::DirtyRectAt(j));
    if (o.bottom > o.top && Stacked(r, o)) {
      drawn.upper = r.top < o.top ? r : o;
      drawn.lower = r.top < o.top ? o : r;
    }
  }
  return drawn;
}

// The place of the rectangle drawn as the band `band`, -1 for none.
int32_t BandRectAt(const RingFrame& ring, const FrameScratch& scratch, const ScreenRect& band) {
  for (int32_t i = 0; size_t(i) < scratch.collectedFor.size(); ++i) {
    // (One drawn with its partner before it is not drawn at i.)
    if (scratch.partner[size_t(i)] >= 0 && scratch.partner[size_t(i)] < i) continue;
    if (DrawnAt(ring, scratch, i).IsBand(band)) return i;
  }
  return -1;
}

// Draws a rectangle of the list, then lights it piece by piece. One drawn
// from the table may be the walking player's, over what was kept under him
// (`underPlayer`: what the frame before left there still shows).
void DrawDirtyRect(const RingFrame& ring, const RingBases& bases, const DrawnRect& drawn, FrameItems& items,
                   bool uncleared, bool underPlayer) {
  const RectPiece pieces[2] = {bases.PieceOf(drawn.upper), bases.PieceOf(drawn.lower)};
  {
    const SetForStretch drawing(g_DrawingBase, pieces[0].base);
    if (drawn.fromFrame)
      DrawFrameRect(drawn.Whole(), pieces, drawn.InTwoPieces() ? 2 : 1, items, uncleared);
    else if (!underPlayer || !DrawPlayersRect(drawn.upper, ring.gameWidth, ring.gameHeight))
      DrawOnlyRect(drawn.upper);
  }
  LightAt(drawn.upper, pieces[0].base);
  if (drawn.InTwoPieces()) LightAt(drawn.lower, pieces[1].base);
}

// The rectangles of the list drawn in its order, each lit after its draw.
void DrawDirtyRects(const RingFrame& ring, FrameScratch& scratch) {
  if (!ring.buffer || DrawManager::DirtyRectCount() == 0) return;
  DrawManager::GatherCloseRects();
  const SetForStretch plans(CBigMobComponent::plansHold, true);
  CollectForRects(ring, scratch);
  const RingBases bases(ring);
  PairStackedRects(scratch);
  // The player's rectangle is not drawn over what was kept under him under
  // the death screen (it darkens the window in place), with a placement
  // preview (put in the world for this frame alone), or where the band
  // below meets it.
  const bool underPlayer = GraphicManager::DeathScreenCounter == 0 && !PreviewActive();
  // A band the scroll left uncleared is cleared by the draw of the
  // rectangle that is the band (a walking step's upright strip), where it
  // draws every pixel anyway; any other way, it is cleared first.
  ScreenRect band;
  int32_t bandAt = -1;
  const bool banded = DrawManager::TakeUnclearedBand(&band);
  if (banded) {
    bandAt = BandRectAt(ring, scratch, band);
    if (bandAt < 0) DrawManager::ClearRingRect(band);
  }
  for (int32_t i = 0; i < DrawManager::DirtyRectCount(); ++i) {
    if (size_t(i) < scratch.drawnAlready.size() && scratch.drawnAlready[size_t(i)]) continue;
    const DrawnRect drawn = DrawnAt(ring, scratch, i);
    bool uncleared = i == bandAt;
    // (A draw before may have changed the list under the band's rectangle.)
    if (uncleared && !drawn.IsBand(band)) {
      DrawManager::ClearRingRect(band);
      uncleared = false;
    }
    if (drawn.upper.right <= drawn.upper.left || drawn.upper.bottom <= drawn.upper.top) continue;
    const bool keptUnder = underPlayer && (!banded || !Meets(band, drawn.upper));
    DrawDirtyRect(ring, bases, drawn, scratch.items, uncleared, keptUnder);
    if (drawn.InTwoPieces()) scratch.drawnAlready[size_t(scratch.partner[size_t(i)])] = true;
  }
  ForgetFrameLights();
  KeepDrawnRects(ring.gameWidth, ring.gameHeight);
}

// A scroll whose strips were not announced (the death screen runs) has its
// band cleared all the same, as what came in at the edge.
void ClearLeftoverBand(const RingFrame& ring) {
  if (ScreenRect band; ring.buffer && DrawManager::TakeUnclearedBand(&band)) DrawManager::ClearRingRect(band);
}

void DropPreview() {
  if (!PreviewActive()) return;
  // Removing the preview's objects dirties their rectangles for the next
  // frame; there may be many.
  const SetForStretch large(DrawManager::largeList, true);
  ClearMultiPreviewObjects();
}

}  // namespace

void DrawManager::RedrawDirtyRects() {
  FrameScratch& scratch = g_scratch;
  scratch.Reset();
  StartUnderPlayerFrame();
  SettleAndPlacePreview();
  const WholeFrame whole = ListWholeFrameIfDue();
  const RingFrame ring = RingFrame::Now();
  // Between the draws the drawing base is the buffer's start; each stretch
  // that draws elsewhere puts it back.
  g_DrawingBase = ring.buffer;
  ServeOrForgetStrips(ring, whole.drawnWhole, scratch);
  // A frame bound whole drawn over the kept layer is drawn, lit and kept
  // as drawn there.
  const bool overLayer = whole.bound && DrawBoundFrameOverLayer(ring.gameWidth, ring.gameHeight);
  if (!overLayer) DrawDirtyRects(ring, scratch);
  ClearLeftoverBand(ring);
  EndUnderPlayerFrame();
  wholeScreenDirty = false;
  ClearDirtyRects();
  DropPreview();
}

void DrawManager::DrawWorldRect(const ScreenRect& rect) {
  ++CBigMobComponent::redrawPass;
  AnimatingMobiles::SettleForView();
  FrameItems frame;
  const ScreenRect world = WorldRect(rect);
  CollectFrameItems(world, {world}, &frame);
  DrawFrameRect(rect, frame);
}
