// The drawing slots of the world objects: rectangle, hidden test and draw.
//
// Statics and items are drawn from their art through the skip/draw blitters,
// with the span chosen by their draw mode (hue, partial hue, translucency,
// blood recolour). Corpses and mobiles are drawn from animation frames
// (render/MobileDraw.cpp).
#include <cstdlib>

#include "app/KOCfg.h"
#include "data/DataChanges.h"
#include "house/HouseServices.h"
#include "net/CombatServices.h"
#include "render/CircleOfTransparency.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/LandRaster.h"
#include "render/ObjectDraw.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "windows/WindowServices.h"
#include "world/TileData.h"
#include "world/UpdateRange.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr int32_t kObjectBaseLine = 43;
constexpr uint16_t kNoDrawHueAbove = 60000;

bool SameSums(const CDrawItem* a, const CDrawItem* b) { return a->x + a->y == b->x + b->y; }

// Whether the object stands between the player and the camera: alone, when
// it covers the player and lies in front; in a group (a wall or a tree made
// of several graphics), when one of its pieces in front of the player does.
bool ComputeSeeThrough(CObj* obj) {
  CPlayerMobile* player = WorldLists::player;
  if (!player) return false;
  const ScreenRect playerRect = player->Rect();
  const int32_t playerSum = player->x + player->y;
  const int32_t group = SeeThroughGroup(obj->graphic);
  if (group < 0) return RectsIntersect(obj->Rect(), playerRect) && playerSum < obj->x + obj->y;
  for (CObj* o = WorldLists::flagged.head; o; o = o->flaggedNext) {
    if (!o->inDrawList || SeeThroughGroup(o->graphic) != group) continue;
    if (!RectsIntersect(o->Rect(), playerRect)) continue;
    const int32_t distance =
        MapManager::GetDistance(MapPoint{o->x, o->y, o->z}, MapPoint{obj->x, obj->y, obj->z});
    if (distance != std::abs(o->graphic - obj->graphic)) continue;
    if (playerSum < o->x + o->y && SameSums(o, obj)) return true;
  }
  return false;
}

// Land before the object in its cell at or above the cut-off hides it.
bool LandAboveCutOffBefore(CObj* obj) {
  for (CDrawItem* item = obj->prevDraw; item; item = item->prevDraw)
    if (item->IsLand() && MapManager::HidesObjectAt(item->z)) return true;
  return false;
}

void Blit(SpanRoutine span, const SkipImage& image, const ScreenRect& clip, int32_t x, int32_t y, bool clipped) {
  if (clipped)
    DrawSkipImageClipped(span, image, clip, x, y);
  else
    DrawSkipImage(span, image, x, y);
}

}  // namespace

int32_t CObj::DrawnArt() {
  if (g_Config.censorFlesh && IsCensoredGraphic(graphic + graphicIncrement)) return kCensoredArt;
  return GetArt();
}

const CObj::ResolvedLook& CObj::LookUp(const LookKey& key) {
  ResolvedLook& l = look_;
  l.key = key;
  const int32_t art = DrawnArt();
  l.image = art >= 0 ? GetArtImage(art) : SkipImage();
  l.image.CheckRuns();   // kept across frames: its runs are checked once
  l.tileFlags = GetItemTileFlags(uint32_t(graphic + graphicIncrement));
  l.pile = IsPile();
  // Taken after the lookups: a lookup that evicted to make room leaves the
  // image it returned valid.
  l.stamp = DataChanges::Count();
  return l;
}

void CObj::DrawClip(const ScreenRect* clip) { DrawWithTileFlags(clip, Look().tileFlags); }

void CObj::DrawSeeThrough(const ScreenRect* clip) {
  if (IsCorpse() || IsMobile()) {
    DrawClip(clip);
    return;
  }
  DrawWithTileFlags(clip, Look().tileFlags | kTileFlagSpriteMode08);
}

CObj::ArtDrawFrame CObj::ArtDrawFrame::Now() {
  ArtDrawFrame frame;
  frame.design = HouseDrawServicesSlot::Get().DesignActive();
  frame.playerGhost = WorldLists::player && WorldLists::player->IsGhost();
  frame.rangeColour = IsRangeColorEnabled();
  frame.highlighted = WindowServicesSlot::Get().HighlightedObject();
  return frame;
}

CObj::ArtDraw CObj::PlanArtDraw(uint32_t tileFlags) { return PlanArtDraw(tileFlags, ArtDrawFrame::Now()); }

// Each way out makes its plan whole in one expression: a plan made empty
// first and filled in after was cleared by a string store, which costs more
// than the rest of the plan for every object of every redraw.
CObj::ArtDraw CObj::PlanArtDraw(uint32_t tileFlags, const ArtDrawFrame& frame) {
  uint16_t drawHue = NormalizeHue(effectiveHue);
  const bool design = frame.design;
  bool designHued = false;
  if (design) {
    uint16_t designHue = 0;
    if (HouseDrawServicesSlot::Get().DesignHue(this, &designHue)) {
      drawHue = designHue;
      designHued = true;
    }
  }
  if (IsNeverDrawnGraphic(remappedGraphic)) return ArtDraw{};
  const bool dynamic = IsDropOnScroll();
  const bool grey = (dynamic && (static_cast<CDynamicObj*>(this)->status & 0x80)) || frame.playerGhost;
  if (tileFlags & kTileFlagNoDraw) return ArtDraw{};
  const ResolvedLook& look = Look();
  const int32_t x = left - DrawView::offsetX, y = top - DrawView::offsetY;
  if (look.image.empty())
    return ArtDraw{.kind = grey ? ArtDraw::kGreyLand : ArtDraw::kLand, .image = look.image, .x = x, .y = y};

  if (drawHue > kNoDrawHueAbove) return ArtDraw{.image = look.image, .x = x, .y = y};
  if (frame.rangeColour && !IsInUpdateRange())
    drawHue = kGreyWorldHue;
  else if (grey)
    drawHue = kGreyWorldHue;
  const int32_t hueNumber = drawHue & 0x3FFF;
  // The server's granted attack is drawn highlighted too.
  const uint32_t attackTarget = dynamic ? CombatServicesSlot::Get().AttackTarget() : 0;
  const bool highlighted = frame.highlighted == this ||
                           (dynamic && attackTarget != 0 && static_cast<CDynamicObj*>(this)->serial() == attackTarget);
  const int32_t spanHue = highlighted ? kHighlightHueEntry : hueNumber - 1;

  uint32_t mode = grey || designHued ? 0 : tileFlags & kDrawModeTileBits;
  if (hueNumber != 0 || highlighted) mode |= kDrawModeHued;
  if (hueNumber == 0 && g_Config.censorBlood && IsBloodGraphic(graphic + graphicIncrement)) mode = kDrawModeBlood;
  mode |= uint32_t(drawFlags);
  const SpanRoutine span = SpanForDrawMode(mode);
  if (!span) return ArtDraw{.spanHue = spanHue, .image = look.image, .x = x, .y = y};
  const bool throughCircle =
      !design && g_Config.useCircleTrans && span != SpanTranslucent25 && g_CircleOfTransparency.Covers(this);
  const ArtDraw::Kind kind = throughCircle ? ArtDraw::kThroughCircle : ArtDraw::kArt;
  return ArtDraw{.kind = kind, .span = span, .spanHue = spanHue, .image = look.image, .x = x, .y = y, .pile = look.pile};
}

bool CObj::ArtDraw::OpaqueCopy() const {
  // The plain copy writes every pixel of every run; a pile is drawn twice,
  // and the other spans blend or recolour from what is under them.
  return kind == kArt && span == SpanCopy && !pile && image.runsChecked;
}

void CObj::DrawWithTileFlags(const ScreenRect* clip, uint32_t tileFlags) {
  if (clip) DrawPlanned(PlanArtDraw(tileFlags), *clip);
}

void CObj::DrawPlanned(const ArtDraw& plan, const ScreenRect& clip) {
  const SkipImage& image = plan.image;
  const int32_t sx = plan.x, sy = plan.y;
  switch (plan.kind) {
    case ArtDraw::kNothing:
      return;
    case ArtDraw::kLand:
      DrawLandTile(0, sx, sy, clip);
      return;
    case ArtDraw::kGreyLand:
      DrawLandTileGrey(0, sx, sy, clip);
      return;
    case ArtDraw::kThroughCircle: {
      CurrentSpanHue = plan.spanHue;
      DrawSkipImageCircle(plan.span, image, clip, sx, sy);
      if (plan.pile) DrawSkipImageCircle(plan.span, image, clip, sx + kPileOffset, sy + kPileOffset);
      return;
    }
    case ArtDraw::kArt:
      break;
  }
  CurrentSpanHue = plan.spanHue;
  // Judged by the art drawn now, not by the rectangle of the insertion: the
  // art can change under a linked item (a replaced art image, a coin's
  // amount, the censor switch), and the unclipped blit must not run past
  // the clip, or past the back buffer.
  const bool inside = sx >= clip.left && sy >= clip.top && int64_t(sx) + image.width <= clip.right &&
                      int64_t(sy) + image.height <= clip.bottom;
  Blit(plan.span, image, clip, sx, sy, !inside || plan.pile);
  if (plan.pile) Blit(plan.span, image, clip, sx + kPileOffset, sy + kPileOffset, true);
}

void CObj::ComputeRect() {
  const ResolvedLook& look = Look();
  const SkipImage image = look.image;
  if (image.empty()) {
    left = isoColumn * kTileStepPixels;
    right = left + 2 * kTileStepPixels;
    top = isoRow * kTileStepPixels - z * kZUnitPixels;
    bottom = top + 2 * kTileStepPixels;
    return;
  }
  const bool pile = look.pile;
  bottom = isoRow * kTileStepPixels - z * kZUnitPixels + kObjectBaseLine;
  top = bottom - image.height - (pile ? kPileOffset : 0);
  const int32_t width = image.width + (pile ? kPileOffset : 0);
  left = isoColumn * kTileStepPixels - width / 2;
  right = left + width;
}

bool CObj::IsHidden() {
  if (inDrawList == 0 || !WorldLists::player) return true;
  const uint32_t flags = Look().tileFlags;
  if (MapManager::view.cutOff && (LandAboveCutOffBefore(this) || MapManager::HidesObjectAt(z))) return true;
  if (z >= RoofCut::cutHeight) return true;
  if ((flags & kTileFlagRoof) && !(flags & 0x10) && RoofCut::cutHeight != RoofCut::kNothingCut) return true;
  if (flags & kTileFlagNoDraw) return true;
  if (HouseDrawServicesSlot::Get().DesignerHides(this)) return true;
  if (!(flags & kTileFlagFoliage)) return false;
  if (RoofCut::refreshSeeThrough) seeThrough = ComputeSeeThrough(this) ? 1 : 0;
  return seeThrough != 0;
}
