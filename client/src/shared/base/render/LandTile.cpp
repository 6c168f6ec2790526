#include "render/LandTile.h"

#include <cstdlib>

#include "world/ObjectPools.h"

void CLandTile::Init(int32_t id, int16_t tileX, int16_t tileY, int16_t tileZ) {
  landId = id;
  x = tileX;
  y = tileY;
  z = tileZ;
}

void CLandTile::Release() { ReleaseLandTile(this); }

// The rasterisers draw land; until they exist a tile draws nothing.
void CLandTile::DrawClip(const ScreenRect*) {}

void CLandTile::ComputeRect() {
  left = isoColumn * kTileStepPixels - kTileStepPixels;
  right = left + 2 * kTileStepPixels;
  top = isoRow * kTileStepPixels - z * kZUnitPixels;
  bottom = top + 2 * kTileStepPixels;
}

void CLandTile::AddToDrawList() {
  if (inDrawList) RemoveFromDrawList();
  // One below its z, so that an object standing on the land at the same
  // height sorts after it.
  drawZ = z - 1;
  SetIsoPosition();
  LinkIntoCell(x, y);
}

void CStretchedLandTile::Init(int32_t id, int16_t tileX, int16_t tileY, int16_t tileZ, const int8_t corners[4]) {
  CLandTile::Init(id, tileX, tileY, tileZ);
  for (int i = 0; i < 4; ++i) cornerZ[i] = corners[i];
  facesAway = cornerZ[2] >= cornerZ[0] + 11 ? 1 : 0;
}

void CStretchedLandTile::Release() { ReleaseStretchedLandTile(this); }

void CStretchedLandTile::DrawClip(const ScreenRect*) {}

void CStretchedLandTile::ComputeRect() {
  left = isoColumn * kTileStepPixels - kTileStepPixels;
  right = left + 2 * kTileStepPixels;
  const int32_t r = isoRow * kTileStepPixels;
  const int32_t heights[4] = {r - kZUnitPixels * cornerZ[0], r - kZUnitPixels * cornerZ[1] + 22,
                              r - kZUnitPixels * cornerZ[2] + 44, r - kZUnitPixels * cornerZ[3] + 22};
  top = bottom = heights[0];
  for (int32_t h : heights) {
    if (h < top) top = h;
    if (h > bottom) bottom = h;
  }
}

void CStretchedLandTile::AddToDrawList() {
  if (inDrawList) RemoveFromDrawList();
  drawZ = GetTopZ() - 1;
  SetIsoPosition();
  LinkIntoCell(x, y);
}

int32_t CStretchedLandTile::GetTopZ() {
  const int32_t c0 = cornerZ[0], c1 = cornerZ[1], c2 = cornerZ[2], c3 = cornerZ[3];
  return std::abs(c0 - c2) <= std::abs(c1 - c3) ? (c0 + c2) >> 1 : (c1 + c3) >> 1;
}

int32_t CStretchedLandTile::GetBaseZ() {
  int32_t low = cornerZ[0];
  for (int8_t c : cornerZ)
    if (c < low) low = c;
  return low;
}

int32_t CStretchedLandTile::GetZAt(int32_t direction) {
  const int32_t d = direction & 7;
  const int32_t a = d / 2, b = (d / 2 + 1) % 4;
  return d % 2 == 0 ? (cornerZ[a] + cornerZ[b]) >> 1 : cornerZ[b];
}

int32_t LandIdOf(CDrawItem* item) { return item && item->IsLand() ? static_cast<CLandTile*>(item)->landId : -1; }
