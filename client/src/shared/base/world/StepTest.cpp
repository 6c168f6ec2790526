// The surfaces of a tile and the step rules over them.
//
// A step is possible when some surface of the destination can be stood on,
// lies no higher than the reach of the tile the step leaves (its floor plus
// 2, or the top of the stairs or slope the player stands on), and has 16
// free units above it up to the next blocking surface. Among such surfaces
// the one nearest the current height wins, so that a step under a bridge
// stays under it and a step on it stays on it.
#include "world/StepTest.h"

#include <algorithm>
#include <cstdlib>

#include "app/Facet.h"
#include "app/MemoryManager.h"
#include "house/HouseServices.h"
#include "render/DrawItem.h"
#include "render/LandTile.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/TileData.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

const int32_t kStepDx[10] = {0, 1, 1, 1, 0, -1, -1, -1, 0, 1};
const int32_t kStepDy[10] = {-1, -1, 0, 1, 1, 1, 0, -1, -1, -1};

namespace {

// Land flag 0x80: the only ground the wet mount stands on.
constexpr uint32_t kLandFlagWet = 0x80;
constexpr uint32_t kItemFlagWet = 0x80;
// The mount item that walks only on wet surfaces, and the body that walks
// through everything as a ghost does.
constexpr uint16_t kWetMountGraphic = 16051;
constexpr uint16_t kPassThroughBody = 987;
// Player and mobile status bit: hidden from the mobile surfaces.
constexpr uint8_t kStatusNoMobileSurfaces = 0x10;
constexpr int32_t kMobileSurfaceHeight = 16;
constexpr int32_t kNoHeight = -128;
constexpr int16_t kEndMarkerZ = 128;
// The walk prediction counts x from here on as the band, whatever the facet.
constexpr int32_t kBandStartX = 5120;
// Objects a ghost passes through although they block the living.
constexpr uint16_t kGhostPassable[] = {1682, 1781, 1782, 2118, 2163};
// Dynamic objects that never block: graphics 14662-14692 and 130.
constexpr uint16_t kNeverBlockingFirst = 14662, kNeverBlockingLast = 14692, kNeverBlockingSingle = 130;

uint16_t LandKind(uint32_t flags, int32_t mode) {
  if (mode == kStepWetMount) return (flags & kLandFlagWet) ? 7 : 1;
  return (flags & kTileFlagImpassable) ? 1 : 7;
}

uint16_t ObjectKind(CObj* obj, int32_t mode) {
  const uint32_t flags = obj->GetTileFlags();
  if (mode == kStepWetMount) return (flags & kItemFlagWet) ? 6 : 0;
  uint16_t kind = 0;
  if (flags & (kTileFlagImpassable | kTileFlagSurface)) kind |= kSurfaceBlocks;
  if (!(flags & kTileFlagImpassable)) {
    if (flags & kTileFlagSurface) kind |= kSurfaceStandOn;
    if (flags & kTileFlagBridge) kind |= kSurfaceClimb;
  }
  if (mode == kStepGhost) {
    const bool passable = std::find(std::begin(kGhostPassable), std::end(kGhostPassable), obj->graphic) !=
                          std::end(kGhostPassable);
    if (passable || obj->IsMovable() || (flags & kTileFlagNotObstacle)) kind &= uint16_t(~kSurfaceBlocks);
  }
  if (obj->IsDropOnScroll() && ((obj->graphic >= kNeverBlockingFirst && obj->graphic <= kNeverBlockingLast) ||
                                obj->graphic == kNeverBlockingSingle))
    kind &= uint16_t(~kSurfaceBlocks);
  return kind;
}

int16_t Clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

void AddMobileSurfaces(std::vector<SurfaceEntry>* entries, int32_t x, int32_t y, int32_t mode) {
  CPlayerMobile* player = WorldLists::player;
  if (g_CurrentFacetId != 0 || !player || (player->status & kStatusNoMobileSurfaces)) return;
  // On foot only, and only while the player is short of stamina, may
  // another mobile be in the way; the wet mount and ghosts pass.
  if (mode != kStepOnFoot || player->stamina == player->maxStamina) return;
  for (CMobile* m = WorldLists::mobiles.head; m; m = m->mobileNext) {
    if (m == player || m->notInWorld || m->x != x || m->y != y) continue;
    if (m->IsGhost() || (m->status & kStatusNoMobileSurfaces)) continue;
    entries->push_back(SurfaceEntry{kSurfaceBlocks, m->z, Clamp16(m->z + kMobileSurfaceHeight),
                                    int16_t(kMobileSurfaceHeight), nullptr});
  }
}

// The step's destination as the walk queue predicts it: the map centre plus
// every queued move the server has not acknowledged yet.
struct Predicted {
  int32_t x, y, z;
};

Predicted PredictedPosition() {
  Predicted p{MapManager::view.centreX, MapManager::view.centreY, MapManager::view.centreZ};
  for (int32_t i = 0; i < g_Walk.count; ++i) {
    const WalkStep& s = g_Walk.queue[i];
    if (s.acknowledged || !s.Moves()) continue;
    p.x += kStepDx[s.direction & 7];
    p.y += kStepDy[s.direction & 7];
    p.z = s.newZ;
  }
  return p;
}

// Destination coordinates outside the band wrap by one period.
void WrapDestination(const Predicted& from, int32_t* x, int32_t* y) {
  if (from.x >= kBandStartX) return;
  const int32_t w = MapManager::geometry.wrapWidth, h = MapManager::geometry.wrapHeight;
  if (*x < 0) *x += w;
  if (*x >= w) *x -= w;
  if (*y < 0) *y += h;
  if (*y >= h) *y -= h;
}

bool StepFrom(const Predicted& from, int32_t d, int32_t* newZ) {
  int32_t x = from.x + kStepDx[d], y = from.y + kStepDy[d];
  WrapDestination(from, &x, &y);
  return CanStepTo(x, y, from.z, d, newZ);
}

}  // namespace

bool IsSkippedLandId(int32_t landId) { return landId == 2 || (landId >= 430 && landId <= 437) || landId == 475; }

int32_t ScanSurfaces(std::vector<SurfaceEntry>* entries, int32_t x, int32_t y, int32_t mode) {
  const size_t first = entries->size();
  int32_t made = 0;
  CDrawItem* item = DrawMapThingie::FindTopmostAt(x, y);
  for (; item && made < kMaxCellSurfaces; item = item->prevDraw) {
    if (item->IsMissile()) continue;
    if (item->IsLand()) {
      const int32_t landId = static_cast<CLandTile*>(item)->landId;
      if (IsSkippedLandId(landId)) continue;
      const int32_t base = item->GetBaseZ(), top = item->GetTopZ();
      entries->push_back(SurfaceEntry{LandKind(GetLandTileFlags(uint32_t(landId)), mode), Clamp16(base),
                                      Clamp16(top), Clamp16(top - base), item});
      ++made;
      continue;
    }
    if (!item->IsObj() || item->IsPlayer() || item->IsMobile()) continue;
    CObj* obj = static_cast<CObj*>(item);
    const uint16_t kind = ObjectKind(obj, mode);
    if (kind == 0) continue;
    entries->push_back(SurfaceEntry{kind, obj->z, Clamp16(obj->GetTopZ()), Clamp16(obj->GetHeight()), item});
    ++made;
  }
  AddMobileSurfaces(entries, x, y, mode);
  return int32_t(entries->size() - first);
}

void GetStepHeights(int32_t* floor, int32_t* reach, int32_t x, int32_t y, int32_t z, int32_t direction,
                    int32_t mode) {
  *floor = kNoHeight;
  *reach = z;
  std::vector<SurfaceEntry> entries;
  ScanSurfaces(&entries, x, y, mode);
  for (const SurfaceEntry& e : entries) {
    if (e.object && e.object->IsLand()) {
      if (e.topZ <= z) {
        const int32_t edge = e.object->GetZAt(direction);
        *floor = std::max(*floor, edge);
        *reach = std::max(*reach, edge);
      }
    } else if ((e.kind & kSurfaceBlocks) && e.topZ <= z) {
      *floor = std::max<int32_t>(*floor, e.topZ);
    }
    // Standing on stairs or a slope: the whole of it is within reach, and
    // its foot is floor enough.
    if ((e.kind & kSurfaceClimb) && e.topZ == z) {
      *reach = std::max(*reach, e.baseZ + e.height);
      *floor = std::min<int32_t>(*floor, e.baseZ);
    }
  }
  *reach += 2;
}

int32_t PlayerStepMode() {
  CPlayerMobile* player = WorldLists::player;
  if (!player) return kStepOnFoot;
  if (player->graphic == kPassThroughBody) return kStepGhost;
  if (player->IsGhost()) return kStepGhost;
  if (player->IsMounted()) {
    CDynamicObj* mount = player->GetLayer(kMountLayer);
    if (mount && mount->graphic == kWetMountGraphic) return kStepWetMount;
  }
  return kStepOnFoot;
}

bool CanStepTo(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t* newZ) {
  if (HouseWalkServicesSlot::Get().IsDesignActive()) {
    *newZ = z;
    return true;
  }
  const int32_t d = direction & 7;
  const int32_t mode = PlayerStepMode();
  int32_t floor = 0, reach = 0;
  GetStepHeights(&floor, &reach, x - kStepDx[d], y - kStepDy[d], z, d, mode);

  std::vector<SurfaceEntry> entries;
  ScanSurfaces(&entries, x, y, mode);
  std::stable_sort(entries.begin(), entries.end(), [](const SurfaceEntry& a, const SurfaceEntry& b) {
    return a.baseZ != b.baseZ ? a.baseZ < b.baseZ : a.height < b.height;
  });
  entries.push_back(SurfaceEntry{kSurfaceBlocks, kEndMarkerZ, kEndMarkerZ, kEndMarkerZ, nullptr});

  if (z < floor) z = floor;
  int32_t best = 1000000;
  *newZ = kNoHeight;
  int32_t lowest = floor, highest = kNoHeight;
  for (size_t i = 0; i < entries.size(); ++i) {
    const SurfaceEntry& e = entries[i];
    if (!(e.kind & kSurfaceBlocks)) continue;
    // A gap of at least the headroom below this blocking surface: look for
    // the best surface to stand on beneath it.
    if (e.baseZ - lowest >= kHeadroom) {
      for (size_t j = i; j-- > 0;) {
        const SurfaceEntry& f = entries[j];
        if (!(f.kind & (kSurfaceStandOn | kSurfaceClimb))) continue;
        if (f.topZ < highest || e.baseZ - f.topZ < kHeadroom) continue;
        const bool reachable =
            ((f.kind & kSurfaceStandOn) && f.topZ <= reach) || ((f.kind & kSurfaceClimb) && f.baseZ <= reach);
        if (!reachable) continue;
        const int32_t distance = std::abs(z - f.topZ);
        if (distance < best) {
          best = distance;
          *newZ = f.topZ;
        }
      }
    }
    lowest = std::max<int32_t>(lowest, e.topZ);
    highest = std::max<int32_t>(highest, e.topZ);
  }
  return *newZ != kNoHeight;
}

bool ValidateStep(int32_t* direction, int32_t* newZ, int32_t move) {
  const int32_t facing = WalkFacing();
  int32_t d = *direction & 7;
  if (!move) return d != facing;

  const Predicted from = PredictedPosition();
  if (d % 2 == 0) {
    if (StepFrom(from, d, newZ)) return true;
    return d != facing;
  }
  // A diagonal needs its destination and both side tiles; with the
  // destination or one side blocked, a free side becomes the step.
  bool blocked = !StepFrom(from, d, newZ);
  bool haveAlternative = false;
  int32_t alternative = 0, alternativeZ = 0, sideZ = 0;
  if (StepFrom(from, d - 1, &sideZ)) {
    haveAlternative = true;
    alternative = d - 1;
    alternativeZ = sideZ;
  } else {
    blocked = true;
  }
  const int32_t right = (d + 1) & 7;
  if (StepFrom(from, right, &sideZ)) {
    if (!blocked) return true;
    haveAlternative = true;
    alternative = right;
    alternativeZ = sideZ;
  }
  if (haveAlternative) {
    *direction = alternative;
    *newZ = alternativeZ;
    return true;
  }
  return d != facing;
}
