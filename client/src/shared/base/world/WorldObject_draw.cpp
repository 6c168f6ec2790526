// The drawing slots of the world objects: rectangle, hidden test and draw.
//
// The art and animation frames are not available to the world model yet,
// so the rectangles here are the art-less ones (an object covers a tile
// diamond, a corpse or mobile an empty rectangle at its anchor, with no cell
// shift) and nothing is drawn. The hidden tests are the draw item's: hidden
// only while not linked. The frame-based rectangles, the roof and land
// cut-offs and the draw calls replace these bodies.
#include "render/DrawView.h"
#include "world/Mobile.h"
#include "world/WorldObject.h"

void CObj::DrawClip(const ScreenRect*) {}

void CObj::ComputeRect() {
  left = isoColumn * kTileStepPixels;
  right = left + 2 * kTileStepPixels;
  top = isoRow * kTileStepPixels - z * kZUnitPixels;
  bottom = top + 2 * kTileStepPixels;
}

bool CObj::IsHidden() { return inDrawList == 0; }

void CCorpse::DrawClip(const ScreenRect*) {}

void CCorpse::ComputeRect() {
  const int32_t ax = (x - y + DrawView::viewColumn) * kTileStepPixels + 1;
  const int32_t ay = (x + y) * kTileStepPixels - z * kZUnitPixels + 20;
  baseLine = ay;
  cellShift = 0;
  left = right = ax;
  top = bottom = ay;
}

void CMobile::DrawClip(const ScreenRect*) {}

void CMobile::ComputeRect() {
  const int32_t ax = (x - y + DrawView::viewColumn) * kTileStepPixels - stepOffsetX + 1;
  baseLine = (x + y) * kTileStepPixels + (5 - drawnZ) * kZUnitPixels;
  cellShift = 0;
  left = right = ax;
  top = bottom = baseLine - stepOffsetY;
}

bool CMobile::IsHidden() { return inDrawList == 0; }

ScreenRect CMobile::GetMountRect(uint16_t, int32_t anchorX, int32_t anchorY) {
  return ScreenRect{anchorX, anchorY, anchorX, anchorY};
}
