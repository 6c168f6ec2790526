// The map manager: the block window, land items, heights, distances, line of
// sight and the map-block check.
//
// Statics belong to the block window: they are world objects made when
// their block enters the window and released when it leaves. Land items are
// made only for the cells of the 37 x 37 square that lack one; the draw
// table drops them as the centre moves. The window never wraps: blocks
// outside the facet are skipped. The land does: while the centre is in the
// wrapping part, land is read at the wrapped position, and a step across
// the wrap edge moves every draw item by the wrap size (a multiple of 64,
// so each stays in its cell).
#include "world/MapManager.h"

#include <nettle/md5.h>

#include <cstdlib>

#include "app/Facet.h"
#include "app/KOReport.h"
#include "data/CDHDCache.h"
#include "data/DefTables.h"
#include "data/FileManager.h"
#include "net/NetServices.h"
#include "render/DirtyRect.h"
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "render/LandTile.h"
#include "render/ObjectRenderServices.h"
#include "src/ByteReader.h"
#include "windows/ObjectWindowServices.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/ObjectPools.h"
#include "world/Seasons.h"
#include "world/TileData.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

MapManager::Geometry MapManager::geometry;
MapManager::View MapManager::view;
MapManager::BlockCheck MapManager::blockCheck;

namespace {

using MM = MapManager;

void ForgetBlockWindow() {
  MM::view.firstBlockX = MM::view.firstBlockY = MM::kNoWindow;
  for (int32_t& id : MM::view.blockIds) id = -1;
  MM::view.area = -1;
}

void SyncDrawView() {
  DrawView::centreX = MM::view.centreX;
  DrawView::centreY = MM::view.centreY;
}

bool PlayerInWorld() { return WorldLists::player && !WorldLists::player->notInWorld; }

bool InMap(int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < MM::geometry.width && y < MM::geometry.height;
}

// One period each way.
int32_t WrapOnce(int32_t v, int32_t period) {
  if (v < 0) return v + period;
  if (v >= period) return v - period;
  return v;
}

int32_t BlockOf(int32_t x, int32_t y) { return (x / 8) * MM::geometry.blocksDown + (y / 8); }

struct Cell {
  bool readable = false;
  uint16_t land = 0;
  int8_t z = 0;
};

// The cell of an in-map tile read straight from its block (no check).
Cell ReadCell(const uint8_t* block, int32_t x, int32_t y) {
  Cell c;
  if (!block) return c;
  ByteReader r(block, size_t(MapBlock::kSize));
  r.seek(size_t(MapBlock::kHeaderSize + ((y % 8) * 8 + (x % 8)) * MapBlock::kCellSize));
  c.land = r.ReadU16LE();
  c.z = r.ReadS8();
  c.readable = r.ok();
  return c;
}

Cell CellAt(int32_t x, int32_t y) { return InMap(x, y) ? ReadCell(MM::GetMapBlock(BlockOf(x, y)), x, y) : Cell{}; }

// The block check: one nibble of the block's MD5 against the table.
void CheckBlock(uint32_t block, const uint8_t* bytes) {
  MM::BlockCheck& check = MM::blockCheck;
  if (!check.enabled || check.table.empty() || check.digested.count(block)) return;
  check.digested.insert(block);
  if (block / 2 >= check.table.size()) return;
  const uint8_t entry = check.table[block / 2];
  const uint8_t expected = block % 2 == 0 ? uint8_t(entry >> 4) : uint8_t(entry & 0x0F);
  const uint8_t found = MM::DigestNibble(block, bytes);
  if (found != expected)
    NetServicesSlot::Get().SendPacket(BuildMapBlockReportPacket(block, 0, bytes, size_t(MapBlock::kSize)));
}

uint16_t SeasonLand(uint16_t land) { return uint16_t(Seasons::GetLandGraphic(land)); }

// The 4 x 4 square around a tile with equal corners: a cell of another
// height makes the tile stretched; a cell outside the map ends the scan flat.
bool SquareDiffers(int32_t x, int32_t y, int8_t c0) {
  for (int32_t cy = y - 1; cy <= y + 2; ++cy)
    for (int32_t cx = x - 1; cx <= x + 2; ++cx) {
      if (!InMap(cx, cy)) return false;
      Cell c = CellAt(cx, cy);
      if (c.readable && c.z != c0) return true;
    }
  return false;
}

// A land tile made from its land id: heights at (hx, hy), the item at (x, y).
CLandTile* MakeLandTile(uint16_t land, int32_t x, int32_t y, int32_t hx, int32_t hy) {
  const int32_t id = land & 0x7FFF;
  int8_t corners[4] = {};
  if (InMap(hx, hy)) MM::GetCornerHeights(hx, hy, corners);
  bool stretched = false;
  if (LandHasTexture(uint32_t(id))) {
    const bool equal = corners[0] == corners[1] && corners[0] == corners[2] && corners[0] == corners[3];
    stretched = !equal || (InMap(hx, hy) && SquareDiffers(hx, hy, corners[0]));
  }
  CLandTile* tile = nullptr;
  if (stretched) {
    const int32_t z = (corners[0] + corners[1] + corners[2] + corners[3]) >> 2;
    tile = NewStretchedLandTile(id, int16_t(x), int16_t(y), int16_t(z), corners);
  } else {
    tile = NewLandTile(id, int16_t(x), int16_t(y), corners[0]);
  }
  if (tile) tile->AddToDrawList();
  return tile;
}

bool HasLandAt(int32_t x, int32_t y) {
  for (CDrawItem* r = DrawMapThingie::table[y & kDrawTableMask][x & kDrawTableMask]; r; r = r->nextDraw)
    if (r->IsLand() && r->x == x && r->y == y) return true;
  return false;
}

CDrawItem* FirstLandIn(int32_t x, int32_t y) {
  for (CDrawItem* r = DrawMapThingie::table[y & kDrawTableMask][x & kDrawTableMask]; r; r = r->nextDraw)
    if (r->IsLand()) return r;
  return nullptr;
}

void UpdateLandCutOff() {
  CDrawItem* land = FirstLandIn(MM::view.centreX, MM::view.centreY);
  const int32_t landZ = land ? land->z : 0;
  const int32_t limit = MM::view.centreZ + MM::kCutOffAbove;
  if (landZ > limit) {
    if (!MM::view.cutOff) {
      WorldView().ClearBackBufferRows();
      MM::view.cutOff = 1;
      MM::view.cutOffZ = limit;
      RequestFullRedraw();
    } else if (MM::view.cutOffZ != limit) {
      MM::view.cutOffZ = limit;
      RequestFullRedraw();
    }
  } else if (MM::view.cutOff) {
    MM::view.cutOff = 0;
    RequestFullRedraw();
  }
}

// The block columns of the part of the facet the centre is in: the band's
// statics have no place beside the wrapping part's land (which shows the
// other side of the wrap there), nor the wrapping part's beside the band's.
bool InCentresPart(int32_t column) {
  const bool centreInBand = MM::IsInBand(MM::view.centreX);
  return (column * 8 >= MM::geometry.wrapWidth) == centreInBand;
}

bool InWindow(int32_t column, int32_t row, int32_t bx0, int32_t by0) {
  return column >= bx0 && column < bx0 + MM::kWindowBlocks && row >= by0 && row < by0 + MM::kWindowBlocks &&
         InCentresPart(column);
}

// The loading of one block's statics: they become world objects.
void LoadBlockStatics(int32_t bx, int32_t by, int32_t block) {
  int32_t length = 0, extra = 0;
  const uint8_t* p = MM::GetStaticsBlock(block, &length, &extra);
  if (!p || length <= 0) return;
  ByteReader r(p, size_t(length));
  ArtTable* art = GetDefTable(kDefArt);
  while (r.remaining() >= size_t(StaticRecord::kSize)) {
    StaticRecord rec;
    rec.graphic = r.ReadU16LE();
    rec.x = r.ReadU8();
    rec.y = r.ReadU8();
    rec.z = r.ReadS8();
    rec.hue = r.ReadU16LE();
    const uint16_t graphic = rec.graphic >= 0x4000 ? 1 : rec.graphic;
    CObj* obj = NewStaticObj(graphic);
    if (!obj) continue;
    if (obj->GetTileFlags() & kTileFlagLightSource) obj->direction = uint8_t(GetItemTileData(obj->graphic).lightId);
    obj->hue = rec.hue;
    const uint16_t key = uint16_t(graphic + 0x4000);
    const DefEntry* entry = art && rec.hue == 0 && art->contains(key) ? art->find(key) : nullptr;
    obj->effectiveHue = entry ? uint16_t(entry->hue) : NormalizeHue(rec.hue);
    obj->PlaceAt(int16_t(bx * 8 + (rec.x & 7)), int16_t(by * 8 + (rec.y & 7)), rec.z);
  }
}

}  // namespace

void MapManager::startup() {
  KOReport::print("MapManager::startup: begin.\n");
  geometry = Geometry{};
  view = View{};
  ForgetBlockWindow();
  g_CurrentFacetId = 0;
  DrawView::viewColumn = geometry.width;
  SyncDrawView();
  LoadBlockDigests();
}

void MapManager::LoadBlockDigests() {
  blockCheck.table.clear();
  std::vector<uint8_t> bytes;
  const int32_t n = FileManager::isStarted() ? FileManager::load(kBlockDigestFileName, &bytes) : 0;
  if (n <= 0) return;   // optional: without it no block is checked
  if (bytes.size() != size_t(kBlockDigestTableSize)) {
    KOReport::warning("MapManager: \"%s\" holds %u bytes, expected %d; map blocks are not checked.\n",
                      kBlockDigestFileName, unsigned(bytes.size()), kBlockDigestTableSize);
    return;
  }
  blockCheck.table = std::move(bytes);
}

void MapManager::SetFacet(int32_t facet) {
  if (facet == geometry.facet) return;
  if (!IsValidFacetId(facet)) {
    KOReport::warning("MapManager::SetFacet: facet %d is not a facet (0-3); staying on facet %d.\n", int(facet),
                      int(geometry.facet));
    return;
  }
  geometry.facet = facet;
  geometry.width = GetMapWidthByFacet(facet);
  geometry.height = GetMapHeightByFacet(facet);
  geometry.blocksAcross = geometry.width / 8;
  geometry.blocksDown = geometry.height / 8;
  geometry.wrapWidth = GetMapRWRAPByFacet(facet);
  geometry.wrapHeight = GetMapBWRAPByFacet(facet);
  g_CurrentFacetId = uint8_t(facet);
  DrawView::viewColumn = geometry.width;
  ForgetBlockWindow();
  DrawMapThingie::PruneAll();
  ResetWalkState();
  ResetWorld();
}

void ResetWorld() {
  CPlayerMobile* player = WorldLists::player;
  // The light of the old surroundings goes with them; the server sends the
  // new level.
  WorldLists::globalLightLevel = 0;
  if (player) player->personalLight = 0;
  if (player && !player->notInWorld) player->RemoveFromWorld();
  for (CObj* obj = WorldLists::world.head; obj;) {
    CObj* next = obj->next;
    if (obj != player && !obj->IsDropOnScroll() && !obj->IsMultiComponent()) obj->Release();
    obj = next;
  }
  ForgetBlockWindow();
  DrawMapThingie::PruneAll();
  ResetWalkState();
}

void MapManager::InvalidateBlocks() {
  ForgetBlockWindow();
  DrawMapThingie::PruneAll();
}

void MapManager::SetCenter(int32_t x, int32_t y, int32_t z, int32_t area) {
  RequestFullRedraw();
  if (x != -1) {
    view.centreX = x;
    view.centreY = y;
    view.centreZ = z;
    SyncDrawView();
  }
  if (area != view.area) view.area = area;
  if (x == -1 || !PlayerInWorld()) return;
  RefreshLand();
  WorldView().DeleteAllGraphicalEffects();
}

void MapManager::Scroll(int32_t dx, int32_t dy, int32_t z) {
  view.centreX += dx;
  view.centreY += dy;
  // A centre in the band never wraps; one in the wrapping part comes back
  // in at the other side with everything drawn around it.
  if (view.centreX - dx < geometry.wrapWidth) {
    if (view.centreX >= geometry.wrapWidth) {
      view.centreX -= geometry.wrapWidth;
      ShiftDrawItems(-geometry.wrapWidth, 0);
    }
    if (view.centreX < 0) {
      view.centreX += geometry.wrapWidth;
      ShiftDrawItems(geometry.wrapWidth, 0);
    }
    if (view.centreY >= geometry.wrapHeight) {
      view.centreY -= geometry.wrapHeight;
      ShiftDrawItems(0, -geometry.wrapHeight);
    }
    if (view.centreY < 0) {
      view.centreY += geometry.wrapHeight;
      ShiftDrawItems(0, geometry.wrapHeight);
    }
  }
  view.centreZ = z;
  SyncDrawView();
  if (!PlayerInWorld()) return;
  RefreshLand();
  RefreshRangeColouring();
}

void MapManager::ShiftDrawItems(int32_t dx, int32_t dy) {
  RequestFullRedraw();
  for (auto& row : DrawMapThingie::table)
    for (CDrawItem* head : row)
      for (CDrawItem* r = head; r; r = r->nextDraw) {
        r->x = int16_t(r->x + dx);
        r->y = int16_t(r->y + dy);
      }
  // The table's window moves with its items, so that the next recentring
  // prunes only what really left.
  DrawMapThingie::cornerX += dx;
  DrawMapThingie::cornerY += dy;
  for (auto& row : DrawMapThingie::table)
    for (CDrawItem*& head : row) {
      std::vector<CDrawItem*> items;
      for (CDrawItem* r = head; r; r = r->nextDraw) items.push_back(r);
      for (CDrawItem* r : items) {
        r->RemoveFromDrawList();
        r->AddToDrawList();
      }
    }
}

void MapManager::RefreshLand() {
  SyncDrawView();
  DrawMapThingie::Recentre();
  UpdateBlockWindow();
  const bool wrapped = view.centreX < geometry.wrapWidth;
  for (int32_t y = view.centreY - kLandRadius; y <= view.centreY + kLandRadius; ++y)
    for (int32_t x = view.centreX - kLandRadius; x <= view.centreX + kLandRadius; ++x) {
      if (HasLandAt(x, y)) continue;
      if (wrapped)
        GetWrappedLandTile(x, y);
      else
        GetLandTile(x, y);
    }
  ShownWindows().RebuildRadar();
  UpdateLandCutOff();
}

void MapManager::UpdateBlockWindow() {
  const int32_t bx0 = (view.centreX - kLandRadius) >> 3;
  const int32_t by0 = (view.centreY - kLandRadius) >> 3;
  const bool inBand = IsInBand(view.centreX);
  if (bx0 == view.firstBlockX && by0 == view.firstBlockY && inBand == view.windowInBand) return;
  for (CObj* obj = WorldLists::world.head; obj;) {
    CObj* next = obj->next;
    if (!obj->IsDropOnScroll() && !obj->IsMultiComponent() && !InWindow(obj->x >> 3, obj->y >> 3, bx0, by0))
      obj->Release();
    obj = next;
  }
  for (int32_t& id : view.blockIds)
    if (id != -1 && !InWindow(id / geometry.blocksDown, id % geometry.blocksDown, bx0, by0)) id = -1;
  for (int32_t by = by0; by < by0 + kWindowBlocks; ++by) {
    if (by < 0 || by >= geometry.blocksDown) continue;
    for (int32_t bx = bx0; bx < bx0 + kWindowBlocks; ++bx) {
      if (bx < 0 || bx >= geometry.blocksAcross || !InCentresPart(bx)) continue;
      const int32_t block = bx * geometry.blocksDown + by;
      bool loaded = false;
      for (int32_t id : view.blockIds) loaded = loaded || id == block;
      if (loaded) continue;
      LoadBlockStatics(bx, by, block);
      for (int32_t& id : view.blockIds)
        if (id == -1) {
          id = block;
          break;
        }
    }
  }
  view.firstBlockX = bx0;
  view.firstBlockY = by0;
  view.windowInBand = inBand;
}

CLandTile* MapManager::GetWrappedLandTile(int32_t x, int32_t y) {
  const int32_t wx = WrapOnce(x, geometry.wrapWidth);
  const int32_t wy = WrapOnce(y, geometry.wrapHeight);
  uint16_t land = kUnreadableLand;
  if (Cell c = CellAt(wx, wy); c.readable) land = SeasonLand(c.land);
  return MakeLandTile(land, x, y, wx, wy);
}

CLandTile* MapManager::GetLandTile(int32_t x, int32_t y) {
  uint16_t land = kUnreadableLand;
  if (x < geometry.wrapWidth || x >= geometry.width || y < 0 || y >= geometry.wrapHeight)
    land = kOutsideLand;
  else if (Cell c = CellAt(x, y); c.readable)
    land = SeasonLand(c.land);
  return MakeLandTile(land, x, y, x, y);
}

int8_t MapManager::GetLandZ(int32_t x, int32_t y) {
  x = WrapOnce(x, geometry.width);
  y = WrapOnce(y, geometry.height);
  if (!InMap(x, y)) return 0;
  const int32_t block = BlockOf(x, y);
  const uint8_t* bytes = GetMapBlock(block);
  if (!bytes) return 0;
  CheckBlock(uint32_t(block), bytes);
  return ReadCell(bytes, x, y).z;
}

void MapManager::GetCornerHeights(int32_t x, int32_t y, int8_t out[4]) {
  int8_t* c = view.cornerHeights;
  if (!InMap(x, y)) {
    c[0] = c[1] = c[2] = c[3] = 0;
  } else {
    // In the wrapping part the tile east of its last column (south of its
    // last row) is the first one: the band beyond is another place, and its
    // heights would tear the land open along the seam.
    const bool wraps = x < geometry.wrapWidth && y < geometry.wrapHeight;
    const int32_t east = wraps ? WrapOnce(x + 1, geometry.wrapWidth) : x + 1;
    const int32_t south = wraps ? WrapOnce(y + 1, geometry.wrapHeight) : y + 1;
    c[0] = GetLandZ(x, y);
    c[1] = GetLandZ(east, y);
    c[2] = GetLandZ(east, south);
    c[3] = GetLandZ(x, south);
  }
  for (int i = 0; i < 4; ++i) out[i] = c[i];
}

uint16_t MapManager::GetLandId(int32_t x, int32_t y) {
  Cell c = CellAt(x, y);
  return c.readable ? SeasonLand(c.land) : kUnreadableLand;
}

const uint8_t* MapManager::GetMapBlock(int32_t block) {
  if (block < 0 || block >= geometry.blocksAcross * geometry.blocksDown) return nullptr;
  return CDHDCache::GetFacetMapBlock(geometry.facet, uint32_t(block));
}

const uint8_t* MapManager::GetStaticsBlock(int32_t block, int32_t* length, int32_t* extra) {
  if (length) *length = 0;
  if (block < 0 || block >= geometry.blocksAcross * geometry.blocksDown) return nullptr;
  const int32_t f = geometry.facet;
  const int32_t diff = CDHDCache::ChunkUsesStaticDiff(uint32_t(block), f);
  if (diff >= 0)
    return CDHDCache::GetCacheItem(GetStaticDiffIndexFileNumByFacetId(f), GetStaticDiffFileNumByFacetId(f), diff,
                                   length, extra);
  return CDHDCache::GetCacheItem(GetStaticIndexFileNumByFacetId(f), GetStaticFileNumByFacetId(f), block, length,
                                 extra);
}

uint8_t MapManager::DigestNibble(uint32_t block, const uint8_t* bytes) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, size_t(MapBlock::kSize), bytes);
  uint8_t digest[MD5_DIGEST_SIZE];
  md5_digest(&ctx, sizeof digest, digest);
  return uint8_t(digest[block % 2 == 0 ? 2 : 4] & 0x0F);
}

int32_t MapManager::GetDistance(MapPoint a, MapPoint b) {
  const bool aBand = IsInBand(a.x), bBand = IsInBand(b.x);
  if (aBand != bBand) return kFarAway;
  int32_t dx = std::abs(a.x - b.x);
  int32_t dy = std::abs(a.y - b.y);
  if (!aBand) {
    if (geometry.wrapWidth - dx < dx) dx = geometry.wrapWidth - dx;
    if (geometry.wrapHeight - dy < dy) dy = geometry.wrapHeight - dy;
  }
  return dx > dy ? dx : dy;
}

int32_t MapManager::GetDistanceTo(MapPoint a, int32_t x, int32_t y) {
  return GetDistance(a, MapPoint{int16_t(x), int16_t(y), 0});
}

int32_t MapManager::LineOfSight(MapPoint from, MapPoint to, uint32_t mask) {
  if (from.x == to.x && from.y == to.y && from.z == to.z) return 1;
  const int32_t dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
  const int32_t n = std::abs(dx) > std::abs(dy) ? std::abs(dx) : std::abs(dy);
  if (n == 0) return 1;
  // 16.16 fixed point; the end points themselves are not tested.
  const int32_t stepX = int32_t(uint32_t(dx) << 16) / n;
  const int32_t stepY = int32_t(uint32_t(dy) << 16) / n;
  const int32_t stepZ = int32_t(uint32_t(dz) << 16) / n;
  int32_t px = int32_t(uint32_t(int32_t(from.x)) << 16);
  int32_t py = int32_t(uint32_t(int32_t(from.y)) << 16);
  int32_t pz = int32_t(uint32_t(int32_t(from.z)) << 16);
  for (int32_t i = 1; i < n; ++i) {
    px += stepX;
    py += stepY;
    pz += stepZ;
    CObj* obj = FindWorldObjectAt(px >> 16, py >> 16, pz >> 16);
    if (obj && (obj->GetTileFlags() & mask)) return 0;
  }
  return 1;
}
