// The screen-point pick and the roof cut-off read the draw-list table; they
// never change it (the cut-off only asks for a redraw).
#include "render/WorldPick.h"

#include <algorithm>
#include <array>

#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "data/BodyTypes.h"
#include "house/HouseServices.h"
#include "render/AnimatingMobiles.h"
#include "render/CircleOfTransparency.h"
#include "render/DirtyRect.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/MobileDraw_local.h"
#include "render/ObjectDraw.h"
#include "render/SeatedMobiles.h"
#include "render/SkipDraw.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

constexpr uint32_t kNotDrawnModes[] = {4, 8};
constexpr uint32_t kRoofUnseen = 0x4;
constexpr int32_t kRoofAbovePlayer = 14;
constexpr int32_t kRoofFloodStep = 7;
constexpr int32_t kCutAbovePlayer = 16;

CDrawItem* TileCell(int32_t x, int32_t y) { return DrawMapThingie::table[y & kDrawTableMask][x & kDrawTableMask]; }

bool FrameHolds(const FetchedFrame& f, int32_t px, int32_t py, bool flip, int32_t ax, int32_t ay) {
  return HitTestAnimFrame(px, py, flip, ax, ay, f.frame);
}

bool MobileHolds(CMobile* m, int32_t px, int32_t py) {
  if (DrawnBody(m) >= kNoDrawBody) return false;
  if (IsSeatedOnChair(m)) return SeatedHitTest(m, px - DrawView::offsetX, py - DrawView::offsetY);
  const MobileAnchor a = AnchorOf(m);
  const bool flip = IsMirroredDirection(m->direction);
  FetchedFrame f;
  if (MobileBodyFrame(m, &f) && FrameHolds(f, px, py, flip, a.x, a.y)) return true;
  if (!IsBodyAnimType3(DrawnBody(m))) return false;
  for (int32_t layer = 1; layer < kMountLayer; ++layer) {
    CDynamicObj* item = WornItem(m, layer);
    if (!item || SkipsLayer(m, layer, item)) continue;
    const int32_t anim = EquipmentAnim(item, m->graphic, nullptr);
    FetchedFrame worn;
    if (anim >= 0 && WornFrame(m, anim, m->actionId, &worn) && FrameHolds(worn, px, py, flip, a.x, a.y))
      return true;
  }
  return false;
}

bool CorpseHolds(CCorpse* c, int32_t px, int32_t py) {
  if (c->amount >= kNoDrawBody) return false;
  const MobileAnchor a = CorpseAnchorOf(c);
  FetchedFrame f;
  return f.Fetch(CorpseFrameChoice(c->amount, c->direction)) &&
         FrameHolds(f, px, py, IsMirroredDirection(c->direction & 0x7F), a.x, a.y);
}

bool ObjectHolds(CObj* obj, int32_t u, int32_t v) {
  if (IsNeverDrawnGraphic(obj->graphic)) return false;
  // The art the object is drawn with.
  const CObj::ResolvedLook& look = obj->Look();
  const SkipImage image = look.image;
  if (image.empty()) return LandDiamondHolds(u, v);
  if (GetSkipImagePixel(image, u, v) != 0) return true;
  return look.pile && GetSkipImagePixel(image, u - CObj::kPileOffset, v - CObj::kPileOffset) != 0;
}

bool ItemHolds(CDrawItem* item, int32_t px, int32_t py, bool ignoreLand) {
  if (px < item->left || px >= item->right || py < item->top || py >= item->bottom) return false;
  if (item->IsHidden() || item->IsBigMobComponent() || item->IsMissile()) return false;
  const int32_t u = uint16_t(px - item->left), v = uint16_t(py - item->top);
  if (item->IsLand()) return !ignoreLand && !MapManager::HidesLandAt(item->z) && LandDiamondHolds(u, v);
  if (!item->IsObj()) return false;
  CObj* obj = static_cast<CObj*>(item);
  if (!HouseDrawServicesSlot::Get().DesignActive() && g_Config.useCircleTrans && g_CircleOfTransparency.Covers(obj))
    return false;
  for (uint32_t mode : kNotDrawnModes)
    if (uint32_t(obj->drawFlags) == mode) return false;
  if (obj->IsCorpse()) return CorpseHolds(static_cast<CCorpse*>(obj), px, py);
  if (obj->IsMobile()) return MobileHolds(static_cast<CMobile*>(obj), px, py);
  return ObjectHolds(obj, u, v);
}

uint32_t ObjectTileFlags(CDrawItem* item) {
  if (!item->IsObj()) return item->GetTileFlags();
  CObj* obj = static_cast<CObj*>(item);
  return GetItemTileFlags(uint32_t(obj->graphic + obj->graphicIncrement));
}

// The lowest z of the roof connected to tile (x, y) within 7 z of each
// step, each cell visited once.
class RoofFlood {
 public:
  int32_t From(int32_t zmin, int32_t x, int32_t y, int32_t zref) {
    bool& seen = visited_[size_t((y & kDrawTableMask) * kDrawTableSize + (x & kDrawTableMask))];
    if (seen) return zmin;
    seen = true;
    for (CDrawItem* item = TileCell(x, y); item; item = item->nextDraw) {
      if (!item->IsObj() || item->IsMobile() || !(ObjectTileFlags(item) & kTileFlagRoof)) continue;
      const int32_t dz = item->z - zref;
      if (dz <= -kRoofFloodStep || dz >= kRoofFloodStep) continue;
      const int32_t z = item->z;
      int32_t r = From(std::min(zmin, z), x - 1, y, z);
      r = From(r, x + 1, y, z);
      r = From(r, x, y - 1, z);
      return From(r, x, y + 1, z);
    }
    return zmin;
  }

 private:
  std::array<bool, kDrawTableCells> visited_{};
};

}  // namespace

bool LandDiamondHolds(int32_t u, int32_t v) {
  const int32_t sum = u + v, diff = v - u + 43;
  return sum > 20 && sum < 66 && diff > 20 && diff < 66;
}

CDrawItem* PickDrawItemAtScreenPoint(int32_t x, int32_t y, bool ignoreLand) {
  const int32_t px = x + DrawView::offsetX, py = y + DrawView::offsetY;
  AnimatingMobiles::SettleFor(ScreenRect{px, py, px + 1, py + 1});
  // The pointer is looked up twenty times a second, most of the time over
  // cells it is nowhere near, or with no world at all: bounds that miss the
  // point hold no item that could take it, and the items, scattered in
  // memory, are not walked.
  auto misses = [px, py](const ScreenRect& b) {
    return px < b.left || px >= b.right || py < b.top || py >= b.bottom;
  };
  if (misses(DrawMapThingie::linkedBounds)) return nullptr;
  const int16_t* cells = DrawManager::VisibleCells();
  for (int32_t i = kVisibleCellCount - 1; i >= 0; --i) {
    const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(cells[i]);
    if (misses(DrawMapThingie::cellBounds[c.row][c.column])) continue;
    CDrawItem* tail = DrawMapThingie::table[c.row][c.column];
    while (tail && tail->nextDraw) tail = tail->nextDraw;
    for (CDrawItem* item = tail; item; item = item->prevDraw)
      if (ItemHolds(item, px, py, ignoreLand)) return item;
  }
  return nullptr;
}

namespace {

// The last pick under the pointer. A change of what is drawn at its point
// is always announced as a rectangle holding it, except while the whole
// view is to be drawn again (the announcers skip theirs then): nothing is
// kept while that lasts, and the redraw of the whole view announces the
// whole window, which forgets the pick.
struct KeptPick {
  bool kept = false;
  int32_t x = 0, y = 0;
  int32_t offsetX = 0, offsetY = 0;
  bool ignoreLand = false;
  CDrawItem* item = nullptr;
};
KeptPick g_kept;

// The game window as the announcements are clipped to it: a change outside
// it is not announced, so a point there is never kept.
bool InAnnouncedView(int32_t x, int32_t y) {
  const int32_t width = std::min(GetGameWindowWidth(), g_Screen.gameAreaWidth);
  const int32_t height = std::min(GetGameWindowHeight(), g_Screen.gameAreaHeight);
  return x >= 0 && y >= 0 && x < width && y < height;
}

}  // namespace

CDrawItem* PickDrawItemUnderPointer(int32_t x, int32_t y, bool ignoreLand) {
  KeptPick& k = g_kept;
  if (WholeViewDirty()) {
    k.kept = false;
    return PickDrawItemAtScreenPoint(x, y, ignoreLand);
  }
  if (k.kept && k.x == x && k.y == y && k.offsetX == DrawView::offsetX && k.offsetY == DrawView::offsetY &&
      k.ignoreLand == ignoreLand)
    return k.item;
  CDrawItem* item = PickDrawItemAtScreenPoint(x, y, ignoreLand);
  k = KeptPick{InAnnouncedView(x, y), x, y, DrawView::offsetX, DrawView::offsetY, ignoreLand, item};
  return item;
}

void NotePointerPickArea(const ScreenRect& changed) {
  const KeptPick& k = g_kept;
  if (k.kept && k.x >= changed.left && k.x < changed.right && k.y >= changed.top && k.y < changed.bottom)
    ForgetPointerPick();
}

void ForgetPointerPick() { g_kept.kept = false; }

void ForgetPointerPickOf(const CDrawItem* item) {
  if (g_kept.item == item) ForgetPointerPick();
}

void DrawManager::ComputeRoofZ() {
  const int32_t oldCut = RoofCut::cutHeight, oldFlood = RoofCut::floodHeight;
  RoofCut::cutHeight = RoofCut::floodHeight = RoofCut::kNothingCut;
  CPlayerMobile* player = WorldLists::player;
  if (!player || !player->inDrawList) return;
  const int32_t px = player->x, py = player->y, pz = player->z;
  int32_t& cut = RoofCut::cutHeight;
  // A ceiling or upper floor over the player's own tile.
  for (CDrawItem* item = TileCell(px, py); item; item = item->nextDraw) {
    if (item->IsLand() || item->IsMobile() || item->z >= cut || item->z <= pz + kRoofAbovePlayer) continue;
    const uint32_t flags = ObjectTileFlags(item);
    if (flags & (kRoofUnseen | kTileFlagFoliage)) continue;
    if ((flags & kTileFlagRoof) && !(flags & kTileFlagSurface)) continue;
    cut = item->z;
  }
  RoofCut::floodHeight = cut;
  // A roof over the tile in front of the player: the whole roof goes, down
  // to its lowest connected part.
  for (CDrawItem* item = TileCell(px + 1, py + 1); item; item = item->nextDraw) {
    if (item->IsLand() || item->IsMobile() || item->z >= cut || item->z <= pz + kRoofAbovePlayer) continue;
    const uint32_t flags = ObjectTileFlags(item);
    if ((flags & (kRoofUnseen | kTileFlagSurface)) || !(flags & kTileFlagRoof)) continue;
    cut = item->z;
    RoofFlood flood;
    RoofCut::floodHeight = flood.From(item->z, item->x, item->y, item->z);
  }
  RoofCut::refreshSeeThrough = true;
  for (CObj* o = WorldLists::flagged.head; o; o = o->flaggedNext) {
    if (!o->inDrawList) continue;
    const bool before = o->seeThrough != 0;
    if (o->IsHidden() != before) CDrawItem::InvalidateRect(o);
  }
  RoofCut::refreshSeeThrough = false;
  cut = std::max(RoofCut::floodHeight, pz + kCutAbovePlayer);
  if (cut != oldCut || RoofCut::floodHeight != oldFlood) RequestFullRedraw();
}
