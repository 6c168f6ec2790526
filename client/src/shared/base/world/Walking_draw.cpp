// The height a mobile is drawn at while it steps, and the view position that
// follows the player.
//
// A mobile on stairs or a bridge is drawn partway up the step it is on, by
// the direction the stairs rise and the frame of the step; one that falls
// is drawn sinking from the second frame on. For the first half of a step
// the drawing uses the tile being left, for the second half the tile being
// entered (seen from there the mobile faces the other way).
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "world/StepTest.h"
#include "world/Walking.h"
#include "world/Mobile.h"
#include "world/TileData.h"
#include "world/WorldObject.h"

namespace {

// The top two tile-flag bits give the direction stairs rise in.
constexpr int32_t kRiseShift = 30;
constexpr int32_t kRiseDirection[4] = {0, 2, 6, 4};   // 00 north, 01 east, 10 west, 11 south
// From this frame of the player's step on, the destination tile is used.
constexpr int32_t kSecondHalfFrame = 3;

int32_t Mod8(int32_t v) { return ((v % 8) + 8) % 8; }

// The fall from `from` to `to` at frame `frame` of a step of `frames`.
int32_t FallHeight(int32_t from, int32_t to, int32_t frame, int32_t frames) {
  if (frame < 2) return from;
  // A step of two frames or fewer is down at once.
  const int32_t span = frames - 2 < 1 ? 1 : frames - 2;
  return from + (to - from) * (frame - 2) / span;
}

}  // namespace

int32_t StairsDrawZ(int32_t x, int32_t y, int32_t z, int32_t facing, int32_t m, int32_t fallZ) {
  // Only a bridge found first changes the height: a cell that never held
  // one is not walked (a crowd on one tile steps without walking it).
  if (!DrawMapThingie::bridgeLinked[y & kDrawTableMask][x & kDrawTableMask]) return fallZ;
  CObj* found = nullptr;
  for (CDrawItem* r = DrawMapThingie::table[y & kDrawTableMask][x & kDrawTableMask]; r; r = r->nextDraw)
    if (r->IsObj() && r->GetTopZ() == z) {
      found = static_cast<CObj*>(r);
      break;
    }
  // Nothing there, or a plain surface whose top is the height: the height
  // itself (or the fall).
  if (!found) return fallZ;
  const uint32_t flags = found->GetTileFlags();
  if (!(flags & kTileFlagBridge)) return fallZ;
  const int32_t base = found->z, h = found->GetHeight();
  const int32_t s = Mod8(facing - kRiseDirection[(flags >> kRiseShift) & 3]);
  if (s == 0 || s == 1 || s == 7) {   // walking up
    if (m == 1) return base + h - (h >> 2);
    if (m == 2) return base + h;
    return base + (h >> 1);
  }
  if (s == 3 || s == 4 || s == 5) {   // walking down
    if (m == 1) return base + (h >> 2);
    if (m == 2) return base;
    return base + (h >> 1);
  }
  return base + (h >> 1);
}

void CMobile::UpdateDrawPosition() {
  const int32_t frames = MobileFramesPerStep(this);
  const int32_t c = stepCountdown;
  int32_t tx = x, ty = y, tz = z, facing = direction & 7, m = 0;
  if (c > frames / 2) {
    tx = previousX;
    ty = previousY;
    tz = previousZ;
    m = frames - c;
  } else if (c > 0) {
    facing = OppositeDirection(facing);
    m = c;
  }
  int32_t fallZ = tz;
  if (c > 0 && steepStep) fallZ = FallHeight(z + steepDelta, z, frames - c, frames);
  drawnZ = StairsDrawZ(tx, ty, tz, facing, m, fallZ);
}

void CPlayerMobile::UpdateDrawPosition() {
  int32_t tx = x, ty = y, tz = z, facing = direction & 7;
  int32_t m = g_Walk.stepFrame;
  if (g_Walk.animatedIndex < g_Walk.count && g_Walk.stepFrame >= kSecondHalfFrame) {
    const WalkStep& e = g_Walk.queue[g_Walk.animatedIndex];
    if (e.Moves()) {
      tx += kStepDx[e.direction];
      ty += kStepDy[e.direction];
    }
    tz = e.newZ;
    facing = OppositeDirection(facing);
    m = 4 - g_Walk.stepFrame;
  }
  const int32_t fallZ =
      g_Walk.falling ? FallHeight(g_Walk.fromZ, g_Walk.toZ, g_Walk.stepFrame, g_Walk.framesPerStep) : tz;
  drawnZ = StairsDrawZ(tx, ty, tz, facing, m, fallZ);

  DrawView::offsetX =
      (x - y + DrawView::viewColumn) * kTileStepPixels + g_Walk.offsetX - (GetGameWindowHalfWidth() - 1);
  DrawView::offsetY = (x + y) * kTileStepPixels - drawnZ * kZUnitPixels - (GetGameWindowHalfHeight() - 23) +
                      g_Walk.offsetY;
}
