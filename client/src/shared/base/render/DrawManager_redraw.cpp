// The per-frame redraw: each dirty rectangle is drawn from the draw-list
// table, cells back to front and items in their list order, then lit. Here
// is the frame's top level, which rectangles are drawn in which order over
// which part of the ring; its stages lie beside it, a file each, named in
// render/DrawManager_local.h.
#include <algorithm>
#include <vector>

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "house/HouseServices.h"
#include "platform/platform.h"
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
void PlacePreviewUnderPointer(RedrawServices& s) {
  if (!s.PointerOverWorldView()) return;
  int32_t mapX = 0, mapY = 0;
  HouseDesignServices& house = HouseDesignServicesSlot::Get();
  if (IsPlacingTool(house.ToolMode())) {
    if (house.PointedCell(&mapX, &mapY)) g_MultiPreview->Place(mapX, mapY);
    return;
  }
  int32_t x = 0, y = 0;
  s.HotspotPosition(&x, &y);
  if (s.ObjectOffsetAt(x, y, &mapX, &mapY)) g_MultiPreview->Place(mapX, mapY);
}

}  // namespace

bool RedrawServices::PointerOverWorldView() {
  int32_t x = 0, y = 0, cornerX = 0, cornerY = 0;
  HotspotPosition(&x, &y);
  GameAreaCorner(&cornerX, &cornerY);
  return x >= cornerX && y >= cornerY && x < cornerX + GetGameWindowWidth() && y < cornerY + GetGameWindowHeight();
}

void RedrawServices::HotspotPosition(int32_t* x, int32_t* y) {
  int px = 0, py = 0;
  plat::GetMousePosition(&px, &py);
  *x = px;
  *y = py;
}

void RedrawServices::GameAreaCorner(int32_t* x, int32_t* y) {
  *x = g_Screen.viewOffsetX;
  *y = g_Screen.viewOffsetY;
}

bool RedrawServices::ObjectOffsetAt(int32_t x, int32_t y, int32_t* mapX, int32_t* mapY) {
  int32_t cornerX = 0, cornerY = 0;
  GameAreaCorner(&cornerX, &cornerY);
  CDrawItem* land = DrawMapThingie::FindLandTileNearPoint(x - cornerX, y - cornerY);
  if (!land) return false;
  *mapX = land->x;
  *mapY = land->y;
  return true;
}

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

void DrawManager::RedrawDirtyRects() {
  ++CBigMobComponent::redrawPass;
  // Mobiles that the view came near since their animation steps were put
  // off take their places (and dirty them) before anything is collected.
  AnimatingMobiles::SettleForView();
  RedrawServices& s = RedrawServicesSlot::Get();
  if (PreviewActive()) PlacePreviewUnderPointer(s);

  bool boundWhole = !wholeScreenDirty && CheaperAsFullRedraw();
  if (boundWhole) DrawBoundFrameWhole();
  boundWhole = boundWhole && !wholeScreenDirty;
  const bool drawnWhole = boundWhole || wholeScreenDirty;
  if (wholeScreenDirty) {
    // The game window may have changed size since the request; the whole
    // window of now is what needs drawing.
    ClearDirtyRects();
    wholeScreenDirty = false;
    const ScreenRect whole{0, 0, GetGameWindowWidth(), GetGameWindowHeight()};
    DirtyRect(&whole);
  }

  uint16_t* buffer = BackBufferPixels();
  const int32_t w = g_Screen.gameAreaWidth;
  const int64_t size = int64_t(w) * g_Screen.gameAreaHeight;
  const int32_t gameWidth = std::min(GetGameWindowWidth(), w);
  const int32_t gameHeight = std::min(GetGameWindowHeight(), g_Screen.gameAreaHeight);
  // A frame drawn whole skips its items' announcements: nothing drawn
  // ahead holds after it.
  DrawAhead::NewFrame();
  // Nor is anything drawn ahead under the death screen (it darkens the
  // window in place and announcements wait for its end), through the
  // circle of transparency (it places its pixels by the window's) or with
  // a placement preview (put in the world for this frame alone).
  if (drawnWhole || !buffer || GraphicManager::DeathScreenCounter != 0 || g_Config.useCircleTrans ||
      PreviewActive()) {
    static std::vector<ScreenRect> unused;
    TakeIncomingStrips(&unused);
    DrawAhead::Forget();
  } else {
    ServeIncomingStrips(s, gameWidth, gameHeight);
  }
  if (boundWhole && DrawBoundFrameOverLayer(s, gameWidth, gameHeight)) {
    // Drawn, lit and kept as drawn there.
  } else if (buffer && DirtyRectCount() > 0) {
    CBigMobComponent::plansHold = true;
    static FrameItems frame;
    static std::vector<ScreenRect> worldRects;
    const bool one = DirtyRectCount() == 1;
    if (!one) {
      worldRects.clear();
      for (int32_t i = 0; i < DirtyRectCount(); ++i) worldRects.push_back(WorldRect(DirtyRectAt(i)));
      CollectFrameItems(ScreenRect{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + gameWidth,
                                   DrawView::offsetY + gameHeight},
                        worldRects, &frame);
    }
    auto inWindow = [&](ScreenRect r) {
      r.left = std::max(r.left, 0);
      r.top = std::max(r.top, 0);
      r.right = std::min(r.right, gameWidth);
      r.bottom = std::min(r.bottom, gameHeight);
      return r;
    };
    // Many rectangles share one gathering of the lights over them.
    if (!one && AmbientLightLevel(g_Config.coloredLighting != 0) != 0) {
      static std::vector<ScreenRect> lit;
      lit.clear();
      for (int32_t i = 0; i < DirtyRectCount(); ++i) lit.push_back(inWindow(DirtyRectAt(i)));
      GatherFrameLights(lit, g_Config.coloredLighting != 0);
    }
    const int64_t wrap = size - RingOffset();
    // A rectangle lies on one side of the wrap point, so every pixel of it
    // is at base + y * w + x without further wrapping.
    auto baseOf = [&](const ScreenRect& r) {
      const int64_t first = int64_t(r.top) * w + r.left;
      return buffer + RingOffset() - (first >= wrap ? size : 0);
    };
    // The items were collected for the rectangles the frame started with;
    // one that drawing added or grew (a mobile whose frames were read in
    // changes its rectangle) is drawn from the table itself.
    const size_t collectedFor = one ? 0 : worldRects.size();
    auto collected = [&](int32_t i) {
      return size_t(i) < collectedFor && worldRects[size_t(i)] == WorldRect(DirtyRectAt(i));
    };
    // Two collected rectangles of the same columns, one right above the
    // other (a walking step's upright strip, cut where the ring wraps), are
    // drawn as one in two pieces: the items they share are planned and cut
    // by the cover once.
    static std::vector<int32_t> partner;
    partner.assign(collectedFor, -1);
    for (size_t i = 0; i < collectedFor; ++i)
      for (size_t j = i + 1; partner[i] < 0 && j < collectedFor; ++j) {
        const ScreenRect& a = worldRects[i];
        const ScreenRect& b = worldRects[j];
        if (partner[j] < 0 && a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top)) {
          partner[i] = int32_t(j);
          partner[j] = int32_t(i);
        }
      }
    static std::vector<bool> drawnAlready;
    drawnAlready.assign(collectedFor, false);
    auto light = [&](const ScreenRect& r, uint16_t* base) {
      g_DrawingBase = base;
      s.LightRect(r, g_Config.coloredLighting != 0);
      g_DrawingBase = buffer;
    };
    // The rectangle drawn at i: alone, or with its partner as one in two
    // pieces (the upper one first); false for one not drawn from the
    // collected items.
    auto drawnAt = [&](int32_t i, ScreenRect* upper, ScreenRect* lower) {
      const ScreenRect r = inWindow(DirtyRectAt(i));
      *upper = *lower = r;
      if (!collected(i)) return false;
      const int32_t j = size_t(i) < partner.size() ? partner[size_t(i)] : -1;
      if (j > i && collected(j)) {
        const ScreenRect o = inWindow(DirtyRectAt(j));
        if (o.left == r.left && o.right == r.right && o.bottom > o.top && (o.top == r.bottom || o.bottom == r.top)) {
          *upper = r.top < o.top ? r : o;
          *lower = r.top < o.top ? o : r;
        }
      }
      return true;
    };
    // A band the scroll left uncleared is cleared by the draw of the
    // rectangle that is the band (a walking step's upright strip), where it
    // draws every pixel anyway; any other way, it is cleared first.
    ScreenRect band;
    int32_t bandAt = -1;
    if (TakeUnclearedBand(&band)) {
      for (int32_t i = 0; bandAt < 0 && size_t(i) < collectedFor; ++i) {
        ScreenRect upper, lower;
        // (One drawn with its partner before it is not drawn at i.)
        if (partner[size_t(i)] >= 0 && partner[size_t(i)] < i) continue;
        if (drawnAt(i, &upper, &lower) && ScreenRect{upper.left, upper.top, upper.right, lower.bottom} == band)
          bandAt = i;
      }
      if (bandAt < 0) ClearRingRect(band);
    }
    for (int32_t i = 0; i < DirtyRectCount(); ++i) {
      if (size_t(i) < drawnAlready.size() && drawnAlready[size_t(i)]) continue;
      ScreenRect upper, lower;
      const bool fromFrame = drawnAt(i, &upper, &lower);
      bool uncleared = i == bandAt;
      // (A draw before may have changed the list under the band's rectangle.)
      if (uncleared && !(fromFrame && ScreenRect{upper.left, upper.top, upper.right, lower.bottom} == band)) {
        ClearRingRect(band);
        uncleared = false;
      }
      const ScreenRect r = upper;
      if (r.right <= r.left || r.bottom <= r.top) continue;
      g_DrawingBase = baseOf(r);
      if (!fromFrame) {
        DrawOnlyRect(r);
        light(r, baseOf(r));
        continue;
      }
      if (!(lower == upper)) {
        const RectPiece pieces[2] = {{upper.top, upper.bottom, baseOf(upper)},
                                     {lower.top, lower.bottom, baseOf(lower)}};
        DrawFrameRect(ScreenRect{r.left, upper.top, r.right, lower.bottom}, pieces, 2, frame, uncleared);
        light(upper, pieces[0].base);
        light(lower, pieces[1].base);
        drawnAlready[size_t(partner[size_t(i)])] = true;
        continue;
      }
      const RectPiece piece{r.top, r.bottom, g_DrawingBase};
      DrawFrameRect(r, &piece, 1, frame, uncleared);
      light(r, baseOf(r));
    }
    ForgetFrameLights();
    KeepDrawnRects(gameWidth, gameHeight);
    CBigMobComponent::plansHold = false;
  }
  // A scroll whose strips were not announced (the death screen runs) has
  // its band cleared all the same, as what came in at the edge.
  if (ScreenRect band; buffer && TakeUnclearedBand(&band)) ClearRingRect(band);
  wholeScreenDirty = false;
  ClearDirtyRects();

  if (PreviewActive()) {
    // Removing the preview's objects dirties their rectangles for the next
    // frame; there may be many.
    largeList = true;
    ClearMultiPreviewObjects();
    largeList = false;
  }
}

void DrawManager::DrawWorldRect(const ScreenRect& rect) {
  ++CBigMobComponent::redrawPass;
  AnimatingMobiles::SettleForView();
  FrameItems frame;
  const ScreenRect world = WorldRect(rect);
  CollectFrameItems(world, {world}, &frame);
  DrawFrameRect(rect, frame);
}
