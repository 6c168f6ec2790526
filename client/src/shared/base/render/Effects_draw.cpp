// The effects' drawing: the draw item's rectangle and picture, the art of
// effects attached to a mobile, and the rotated art drawer the mobile code
// shares. The hue of every path goes through EffectHueIndex once, so a hue
// past the table draws unhued on every path alike.
#include <algorithm>

#include "app/Presentation.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/Effects.h"
#include "render/GumpArt.h"
#include "render/RotatedSprite.h"
#include "render/SkipDraw.h"
#include "render/Spans.h"
#include "world/Mobile.h"

namespace {

// Graphic 0x10 is looked up as art id 0x4010, because ids below this base are land art.
constexpr int32_t kItemArtBase = 0x4000;

SkipImage ItemArt(uint16_t graphic) { return GetArtImage(int32_t(graphic) + kItemArtBase); }

// The span of a straight draw with the hue and blend mode; sets the span
// state it needs.
SpanRoutine EffectSpan(int32_t hueIndex, int32_t blendMode) {
  // The blend table is shared state, so it is chosen here and must still be selected when the
  // returned routine runs.
  const bool blend = !IsBlendModeNone(blendMode);
  if (blend) SelectBlendTable(blendMode);
  if (hueIndex < 0) return blend ? SpanBlendTable : SpanCopy;
  // The hued routines take their hue from this global, so a later call with another hue changes
  // what an already returned routine draws. A negative index returns earlier and leaves it
  // untouched.
  CurrentSpanHue = hueIndex;
  return blend ? SpanHueByGreenBlend : SpanHue;
}

}  // namespace

// Centres the art in box and draws it turned by angle. A box from 100 to 144 with art 20 wide
// gives x = 100 + (44 - 20) / 2 = 112; art wider than the box overhangs it on both sides, and only
// clip cuts it.
void DrawArtRotated(uint16_t graphic, int32_t angle, const ScreenRect& box, const ScreenRect& clip, int32_t hue,
                    int32_t blendMode) {
  const SkipImage art = ItemArt(graphic);
  if (art.empty()) return;
  const int32_t x = box.left + ((box.right - box.left) - art.width) / 2;
  const int32_t y = box.top + ((box.bottom - box.top) - art.height) / 2;
  const int32_t hueIndex = EffectHueIndex(hue);
  const bool blend = !IsBlendModeNone(blendMode);
  if (angle == 0) {
    DrawSkipImageClipped(EffectSpan(hueIndex, blendMode), art, clip, x, y);
    return;
  }
  // The rectangle starts at the origin, so the turned left and top are offsets from the unturned
  // corner and can be added to x and y.
  ScreenRect turned{0, 0, art.width, art.height};
  RotateRectBounds(angle, &turned);
  const int32_t at = x + turned.left, top = y + turned.top;
  // Only the unturned path goes through EffectSpan, so the turned path has to select the blend
  // table itself. Its hue travels as an argument instead of through CurrentSpanHue.
  if (blend) SelectBlendTable(blendMode);
  if (hueIndex >= 0 && !blend)
    DrawRotatedGreyHueInBox(art, turned, at, top, angle, hueIndex, clip);
  else if (hueIndex >= 0)
    DrawRotatedHueBlendInBox(art, turned, at, top, angle, hueIndex, clip);
  else if (!blend)
    DrawRotatedInBox(art, turned, at, top, angle, clip);
  else
    DrawRotatedBlendInBox(art, turned, at, top, angle, clip);
}

// Lightning takes its pictures from the gump art and other effects from the item art, so sizes
// must be asked for here and not from one art table.
int32_t CMissileGump::ArtWidth() const {
  return IsLightning() ? GumpArtWidth(currentGraphic) : ItemArt(currentGraphic).width;
}

int32_t CMissileGump::ArtHeight() const {
  return IsLightning() ? GumpArtHeight(currentGraphic) : ItemArt(currentGraphic).height;
}

// Draws the picture unturned with its top left corner at (left, top). Lightning ignores the hue
// and blend mode.
void CMissileGump::DrawFrame(int32_t left, int32_t top, const ScreenRect& clip) const {
  if (IsLightning()) {
    DrawGumpArtClipped(SpanCopyTransparent, currentGraphic, clip, left, top, DrawTargetBase(), DrawTargetPitch(),
                       GetGameWindowHeight());
    return;
  }
  // A box of exactly the art's size makes the centring in DrawArtRotated add nothing.
  const ScreenRect box{left, top, left + ArtWidth(), top + ArtHeight()};
  DrawArtRotated(currentGraphic, 0, box, clip, hue, blendMode);
}

void CMissileDrawItem::ComputeRect() {
  if (!gump) {
    left = top = right = bottom = 0;
    return;
  }
  const int32_t w = gump->ArtWidth(), h = gump->ArtHeight();
  // The effect's point is the bottom centre of its picture. With x = 100, y = 200 and art of 45 x
  // 60, the rectangle runs from 78 to 123 and from 140 to 200.
  ScreenRect r{gump->x - w / 2, gump->y - h, gump->x - w / 2 + w, gump->y};
  if (gump->angle != 0 && !gump->IsLightning()) RotateRectBounds(gump->angle, &r);
  left = r.left + DrawView::offsetX;
  right = r.right + DrawView::offsetX;
  top = r.top + DrawView::offsetY;
  bottom = r.bottom + DrawView::offsetY;
}

// Takes off the view offset that ComputeRect added, which gives the box in window coordinates
// again. For a turned effect the box holds the turned bounds, and DrawArtRotated centres the
// unturned art size in it.
void CMissileDrawItem::DrawClip(const ScreenRect* clip) {
  if (!clip || !gump || gump->ArtWidth() <= 0) return;
  const ScreenRect box{left - DrawView::offsetX, top - DrawView::offsetY, right - DrawView::offsetX,
                       bottom - DrawView::offsetY};
  if (gump->IsLightning() || gump->angle == 0) {
    gump->DrawFrame(box.left, box.top, *clip);
    return;
  }
  DrawArtRotated(gump->currentGraphic, gump->angle, box, *clip, gump->hue, gump->blendMode);
}

void WidenForAttachedEffects(CMobile* mobile, ScreenRect* rect) {
  for (auto* e = static_cast<CMissileGump*>(mobile->attachedEffects); e; e = e->nextAttached) {
    // Each effect is measured against the rectangle as the earlier ones left it, so it ends at
    // least as large as the largest picture in both directions.
    const int32_t extraW = e->ArtWidth() - (rect->right - rect->left);
    const int32_t extraH = e->ArtHeight() - (rect->bottom - rect->top);
    if (extraW > 0) {
      // The odd pixel goes to the right: 5 extra pixels move left by 2 and right by 3, so the
      // width matches the art exactly.
      rect->left -= extraW / 2;
      rect->right += extraW - extraW / 2;
    }
    if (extraH > 0) {
      rect->top -= extraH / 2;
      rect->bottom += extraH - extraH / 2;
    }
  }
}

// Each effect is centred in the mobile's own rectangle and drawn at angle 0, whatever its angle
// field holds. Later entries of the list draw over earlier ones.
void DrawAttachedEffects(CMobile* mobile, const ScreenRect& clip) {
  const ScreenRect box{mobile->left - DrawView::offsetX, mobile->top - DrawView::offsetY,
                       mobile->right - DrawView::offsetX, mobile->bottom - DrawView::offsetY};
  for (auto* e = static_cast<CMissileGump*>(mobile->attachedEffects); e; e = e->nextAttached)
    DrawArtRotated(e->currentGraphic, 0, box, clip, e->hue, e->blendMode);
}
