#include "render/LandTile.h"

#include <cmath>
#include <cstdlib>

#include "data/DataChanges.h"
#include "data/DefTables.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/LandRaster.h"
#include "render/LandTileCache.h"
#include "render/ObjectDraw.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"
#include "world/UpdateRange.h"
#include "world/WorldLists.h"
#include "world/WorldObjectServices.h"

namespace {

// Land id 2 is the map's "nothing here" and is never drawn.
constexpr int32_t kNeverDrawnLand = 2;
constexpr int32_t kMaxTextureId = 4096;
constexpr int32_t kMaxCornerLight = 15;
// How far past its diamond a stretched tile's rectangle reaches.
constexpr int32_t kFilledBeyond = 2;

// Land is drawn grey while the player is a ghost, or when the update-range
// colouring is on and the tile lies outside the range. No land tile has a
// range test of its own: the base one is asked without its chain of
// virtual calls, at every draw of every tile.
bool DrawsGrey(CLandTile* tile) {
  if (WorldLists::player && WorldLists::player->IsGhost()) return true;
  return IsRangeColorEnabled() &&
         !tile->CDrawItem::IsWithinRange(PlayerUpdateRange(), DrawView::centreX, DrawView::centreY);
}

int32_t Substituted(DefTableId table, int32_t id) {
  const ArtTable* t = GetDefTable(table);
  return t && t->contains(uint16_t(id)) ? t->resolve(uint16_t(id), 0) : id;
}

struct Normal {
  int32_t x = 0, y = 0, z = 0;
};

// The normal of a tile from its corners top, right, bottom, left.
Normal TileNormal(const int8_t c[4]) { return Normal{88 * (c[3] - c[1]), 88 * (c[0] - c[2]), 968}; }

}  // namespace

void CLandTile::Init(int32_t id, int16_t tileX, int16_t tileY, int16_t tileZ) {
  landId = id;
  art_ = nullptr;
  artStamp_ = 0;
  artLand_ = -1;
  artId_ = -1;
  x = tileX;
  y = tileY;
  z = tileZ;
}

void CLandTile::Release() { ReleaseLandTile(this); }

bool CLandTile::IsHidden() { return inDrawList == 0 || MapManager::HidesLandAt(z); }

void CLandTile::ResolveArt() {
  if (artStamp_ != DataChanges::Count() || artLand_ != landId) {
    // The substitution tables change with the data caches, so the
    // substituted id is kept with the art.
    artId_ = Substituted(kDefArt, landId);
    art_ = artId_ == kNeverDrawnLand ? nullptr : LandTileArt(artId_);
    artLand_ = landId;
    // Taken after the lookup: one that evicted to make room leaves the art
    // it returned good.
    artStamp_ = DataChanges::Count();
  }
}

bool CLandTile::PlainDiamond(const uint8_t** art) {
  ResolveArt();
  *art = artId_ == kNeverDrawnLand ? nullptr : art_;
  return artId_ == kNeverDrawnLand || !DrawsGrey(this);
}

void CLandTile::DrawClip(const ScreenRect* clip) {
  if (!clip) return;
  ResolveArt();
  if (artId_ == kNeverDrawnLand) return;
  const int32_t x = left - DrawView::offsetX, y = top - DrawView::offsetY;
  if (DrawsGrey(this)) return DrawLandTileGrey(artId_, x, y, *clip);
  DrawLandTileArt(art_, x, y, *clip);
}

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
  resolved_ = ResolvedLook{};
  for (int i = 0; i < 4; ++i) cornerZ[i] = corners[i];
  facesAway = cornerZ[2] >= cornerZ[0] + 11 ? 1 : 0;
  ComputeLighting();
  ChooseTriangles();
}

// Each corner's normal is the mean of the normals of the four tiles that
// share it, scaled to length 256; the light comes from the east, a little
// from the north and from above.
void CStretchedLandTile::ComputeLighting() {
  Normal normals[3][3];
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx) {
      int8_t c[4] = {};
      if (dx == 0 && dy == 0) {
        for (int i = 0; i < 4; ++i) c[i] = cornerZ[i];
      } else if (!World().LandCornerHeights(x + dx, y + dy, c)) {
        for (int i = 0; i < 4; ++i) c[i] = 0;
      }
      normals[dy + 1][dx + 1] = TileNormal(c);
    }
  // The tiles around each corner, as (column, row) of the 3 x 3 block: top
  // (x, y), right (x + 1, y), bottom (x + 1, y + 1), left (x, y + 1).
  static constexpr int kCornerOrigin[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int corner = 0; corner < 4; ++corner) {
    Normal sum;
    for (int ty = 0; ty < 2; ++ty)
      for (int tx = 0; tx < 2; ++tx) {
        const Normal& n = normals[kCornerOrigin[corner][1] + ty][kCornerOrigin[corner][0] + tx];
        sum.x += n.x;
        sum.y += n.y;
        sum.z += n.z;
      }
    Normal mean{sum.x >> 2, sum.y >> 2, sum.z >> 2};
    const double length = std::sqrt(double(mean.x) * mean.x + double(mean.y) * mean.y + double(mean.z) * mean.z);
    const double scale = 256.0 / length;   // z is at least 968, so never 0
    const int32_t nx = int32_t(mean.x * scale), ny = int32_t(mean.y * scale), nz = int32_t(mean.z * scale);
    const int32_t level = (100 * nx - 30 * ny + 23 * nz) / 1000;
    cornerLight[corner] = level < 0 ? 0 : level > kMaxCornerLight ? kMaxCornerLight : level;
  }
}

void CStretchedLandTile::ChooseTriangles() {
  const bool split = LandTileSplitsLeftRight(cornerZ);
  const int32_t a[3] = {0, 1, split ? 2 : 3};
  const int32_t b[3] = {split ? 2 : 1, split ? 3 : 2, split ? 0 : 3};
  for (int i = 0; i < 3; ++i) {
    triangleA[i] = a[i];
    triangleB[i] = b[i];
  }
  // Ties keep the earlier corner.
  highCornerA = 0;
  if (cornerZ[1] > cornerZ[0]) highCornerA = 1;
  const int32_t thirdA = split ? 2 : 3;
  if (cornerZ[thirdA] > cornerZ[highCornerA]) highCornerA = thirdA;
  highCornerB = 2;
  if (cornerZ[3] > cornerZ[2]) highCornerB = 3;
  const int32_t thirdB = split ? 0 : 1;
  if (cornerZ[thirdB] > cornerZ[highCornerB]) highCornerB = thirdB;
}

bool CStretchedLandTile::IsHidden() {
  return inDrawList == 0 ||
         (MapManager::HidesLandAt(cornerZ[highCornerA]) && MapManager::HidesLandAt(cornerZ[highCornerB]));
}

void CStretchedLandTile::Release() { ReleaseStretchedLandTile(this); }

bool CStretchedLandTile::BuildLook(bool grey, LandTileLook* look) {
  const int32_t id = Substituted(kDefTexture, landId);
  if (id == kNeverDrawnLand) return false;
  const int32_t textureId = GetLandTileData(uint32_t(id)).textureId;
  LandTexture texture;
  if (textureId == 0 || textureId >= kMaxTextureId || !GetLandTexture(textureId, &texture)) return false;

  // The vertices relative to the anchor: the tile's left edge and the
  // height of its top corner.
  const int32_t top = kZUnitPixels * cornerZ[0];
  TriangleVertex v[4] = {
      {22, -1, 1},
      {46, top - kZUnitPixels * cornerZ[1] + 22, 2},
      {23, top - kZUnitPixels * cornerZ[2] + 45, 3},
      {0, top - kZUnitPixels * cornerZ[3] + 22, 4},
  };
  look->texture = texture;
  look->textureId = textureId;
  look->grey = grey;
  look->triangleCount = 0;
  auto triangle = [&](const int32_t (&t)[3]) {
    for (int i = 0; i < 3; ++i) {
      look->vertices[look->triangleCount][i] = v[t[i]];
      look->lights[look->triangleCount][i] = cornerLight[t[i]];
    }
    ++look->triangleCount;
  };
  if (MapManager::view.cutOff) {
    if (MapManager::view.cutOffZ >= cornerZ[highCornerA]) triangle(triangleA);
    if (MapManager::view.cutOffZ >= cornerZ[highCornerB]) triangle(triangleB);
  } else {
    triangle(triangleA);
    // A tile whose left corner stands far above the other three would show
    // a seam at its top vertex between the triangles.
    if (cornerZ[0] == cornerZ[1] && cornerZ[1] == cornerZ[2] && cornerZ[3] > cornerZ[0] + 20) v[0].x += 1;
    triangle(triangleB);
  }
  return true;
}

const CStretchedLandTile::ResolvedLook& CStretchedLandTile::Resolved(bool grey) {
  ResolvedLook& r = resolved_;
  const bool cutOff = MapManager::view.cutOff != 0;
  const int32_t cutOffZ = cutOff ? int32_t(MapManager::view.cutOffZ) : 0;
  if (r.stamp == DataChanges::Count() && r.grey == grey && r.cutOff == cutOff && r.cutOffZ == cutOffZ &&
      (!r.image.image || r.image.generation == LandTileImageGeneration()))
    return r;
  LandTileLook look;
  r.image = BuildLook(grey, &look) ? ResolveLandTileLook(look) : LandTileImageRef{};
  r.grey = grey;
  r.cutOff = cutOff;
  r.cutOffZ = cutOffZ;
  // Taken after the lookups: one that evicted to make room leaves what it
  // returned good.
  r.stamp = DataChanges::Count();
  return r;
}

bool CStretchedLandTile::KeptImage(LandTileImageRef* image, int32_t* x, int32_t* y) {
  *image = LandTileImageRef{};
  if (facesAway) return true;
  *x = left + kFilledBeyond - DrawView::offsetX;
  *y = isoRow * kTileStepPixels - DrawView::offsetY - kZUnitPixels * cornerZ[0];
  const ResolvedLook& r = Resolved(DrawsGrey(this));
  if (r.image.direct) return false;
  *image = r.image;
  return true;
}

void CStretchedLandTile::DrawClip(const ScreenRect* clip) {
  if (!clip || facesAway) return;
  uint16_t* destination = DrawTargetBase();
  if (!destination) return;
  const bool grey = DrawsGrey(this);
  const int32_t x = left + kFilledBeyond - DrawView::offsetX;
  const int32_t y = isoRow * kTileStepPixels - DrawView::offsetY - kZUnitPixels * cornerZ[0];
  const ResolvedLook& r = Resolved(grey);
  if (!r.image.direct) return DrawLandTileImage(r.image, destination, DrawTargetPitch(), x, y, *clip);
  LandTileLook look;
  if (BuildLook(grey, &look)) DrawLandTileLook(look, destination, DrawTargetPitch(), x, y, *clip);
}

void CStretchedLandTile::ComputeRect() {
  const int32_t anchor = isoColumn * kTileStepPixels - kTileStepPixels;
  const int32_t r = isoRow * kTileStepPixels;
  const int32_t heights[4] = {r - kZUnitPixels * cornerZ[0], r - kZUnitPixels * cornerZ[1] + 22,
                              r - kZUnitPixels * cornerZ[2] + 44, r - kZUnitPixels * cornerZ[3] + 22};
  int32_t high = heights[0], low = heights[0];
  for (int32_t h : heights) {
    high = std::min(high, h);
    low = std::max(low, h);
  }
  // Every pixel the triangles fill (BuildLook): their top vertex is a row
  // above the top corner, their right and bottom ones a pixel past the
  // diamond's, and a filled span may take the pixel beside an edge. A
  // rectangle short of them would leave them to whatever a redraw of the
  // pixels around draws there. Two pixels on every side, so that the
  // rectangle's middle stays the diamond's (the land under a point is the
  // one whose middle is nearest).
  left = anchor - kFilledBeyond;
  right = anchor + 2 * kTileStepPixels + kFilledBeyond;
  top = high - kFilledBeyond;
  bottom = low + kFilledBeyond;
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
