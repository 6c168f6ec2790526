// The movement of every object but the player's own walking.
//
// The server's moves of a mobile are not shown at once: each becomes a step
// in the mobile's queue of four, and the world frame plays one step at a
// time, sliding the sprite over the number of frames the body's animation
// information gives. A move that differs from nothing already queued adds
// nothing; a fifth move while four wait jumps the mobile there, so a mobile
// never lags more than four steps behind the server. A mobile that got no
// move for 2 s is idle and leaves the per-frame work.
//
// The frame's work is that of the mobiles that do something: the mobiles
// it works on are kept apart (the moving set, in the order of the mobiles
// list), and one that rests leaves them until a move, a change of what it
// wears or the next look at a small crowd stirs it. What may leave the
// update range is checked as it changes, and everything only when the view
// centre or the range changes (ObjectManager.cpp).
#include <cstdlib>
#include <functional>
#include <map>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainLoop.h"
#include "app/MemoryManager.h"
#include "audio/AudioServices.h"
#include "comm/CommServices.h"
#include "data/AnimData.h"
#include "data/BodyTypes.h"
#include "net/CombatServices.h"
#include "platform/platform.h"
#include "render/AnimatingMobiles.h"
#include "render/ObjectRenderServices.h"
#include "windows/ObjectWindowServices.h"
#include "world/DeathLinks.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/MultiComponents.h"
#include "world/MultiPreview.h"
#include "world/ObjectManager.h"
#include "world/PathManager.h"
#include "world/StepTest.h"
#include "world/TileData.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldServices.h"

FollowState g_Follow;
int32_t g_GlobalFrameCounter = 0;

namespace {

constexpr uint32_t kItemSerialBit = 0x40000000u;
constexpr uint16_t kMultiGraphicBase = 0x4000;
constexpr uint16_t kMultiStandInGraphic = 1;
constexpr int32_t kWrapMargin = 18;
constexpr uint32_t kIdleAfterMs = 2000;
constexpr uint32_t kIdleAnimationAfterMs = 15000;
constexpr int32_t kIdleAnimationMobileLimit = 20;
constexpr int32_t kIdleFrameCounter = 3;
constexpr int32_t kFollowReach = 3;
constexpr int32_t kFollowPathLimit = 100;
// The followed mobile stands on its own tile: a tile beside it will do.
constexpr int32_t kFollowGoalTolerance = 1;
constexpr int32_t kSteepDrop = 22;
constexpr int64_t kWarFacingPauseSeconds = 3;
constexpr int32_t kSecondHandLayer = 2, kWeaponLayer = 1;
constexpr uint32_t kTileFlagAnimatedWorn = 0x800000;
constexpr uint8_t kStatusGrey = 0x80;
constexpr int32_t kFirstReplacedBody = 1000;
constexpr const char* kBadObject =
    "CObjectManager::HandleMove: either pointer 'pObj' is not valid, or the data it points to is not valid. the "
    "program may crash!\n";

// The screen offset of a whole step in each direction (subtracted from the
// drawing position while the step is shown).
constexpr int32_t kStepPixelX[8] = {22, 44, 22, 0, -22, -44, -22, 0};
constexpr int32_t kStepPixelY[8] = {-22, 0, 22, 44, 22, 0, -22, -44};

uint32_t NowMs() { return plat::Ticks(); }

// The mobiles the frame works on, by their place in the mobiles list (the
// newest first, as the list is walked): each is taken out as its teardown
// begins, so the set holds no mobile whose teardown began. Made once and
// never destroyed: a mobile torn down at exit still leaves it.
using MovingSet = std::map<uint64_t, CMobile*, std::greater<>>;
MovingSet& Moving() {
  static MovingSet* moving = new MovingSet;
  return *moving;
}
uint64_t g_madeMobiles = 0;

// Bodies whose frame counter runs even while they stand: they animate in
// place, or wear an animated item in the second hand.
bool AnimatesStanding(CMobile* m) {
  const int32_t b = m->graphic;
  if (b == 13 || b == 15 || b == 16 || b == 574) return true;
  CDynamicObj* held = m->GetLayer(kSecondHandLayer);
  return b >= 400 && held && (GetItemTileFlags(held->graphic) & kTileFlagAnimatedWorn);
}

void WrapToCentre(int32_t& v, int32_t centre, int32_t size) {
  if (centre < kWrapMargin && v > size - kWrapMargin)
    v -= size;
  else if (centre >= size - kWrapMargin && v <= kWrapMargin)
    v += size;
}

void CheckObject(CDynamicObj* obj) {
  if (!VALIDATE_OBJECT(obj)) KOReport::error(kBadObject);
}

bool SameAsLast(const CMobile* m, const MoveRecord& r) {
  if (m->stepCount > 0) {
    const MobileStep& s = m->steps[m->stepCount - 1];
    return s.x == r.x && s.y == r.y && s.z == r.z && s.direction == r.direction && s.graphic == int16_t(r.graphic) &&
           s.status == r.status;
  }
  return m->x == r.x && m->y == r.y && m->z == r.z && (m->direction & 0x7F) == (r.direction & 0x7F) &&
         (m->running != 0) == ((r.direction & 0x80) != 0) && m->graphic == r.graphic && m->status == r.status;
}

void JumpTo(CMobile* m, const MoveRecord& r) {
  const bool linked = m->inDrawList != 0;
  if (linked) m->RemoveFromDrawList();
  m->x = int16_t(r.x);
  m->y = int16_t(r.y);
  m->z = r.z;
  m->stepCountdown = 1;
  m->graphic = r.graphic & 0x3FFF;
  m->direction = r.direction & 0x7F;
  m->stepCount = 0;
  SetObjectHueFromPacket(m, r.hue);
  m->ApplyArtSubstitution(false);
  CDynamicObj::SetStatusFlags(m, r.status);
  m->idle = 0;
  if (linked) m->AddToDrawList();
}

void Follow(CMobile* m) {
  CPlayerMobile* player = WorldLists::player;
  if (!player || !player->following || player->followSerial != m->serial()) return;
  if (m->IsWithinRange(kFollowReach, player->x, player->y)) return;
  int32_t tx = m->x, ty = m->y, tz = m->z;
  if (m->stepCount > 0) {
    const MobileStep& s = m->steps[m->stepCount - 1];
    tx = s.x, ty = s.y, tz = s.z;
  }
  PathManager::FreeLists();
  PathNode* goal = PathManager::FindPath(player->x, player->y, player->z, tx, ty, tz, kFollowPathLimit, kFollowGoalTolerance);
  if (!goal) {
    SpeechOut().SystemMessage("Can't get there (follow)", 0, 3);
    g_Follow = FollowState{};
    return;
  }
  LinkPathForward(goal);
  g_Follow = FollowState{true, goal, goal->x, goal->y, goal->z, player->direction & 7};
}

void QueueMobileMove(CMobile* m, const MoveRecord& r) {
  m->lastUpdate = NowMs();
  if (m->stepCount >= kMaxQueuedSteps) {
    JumpTo(m, r);
  } else {
    if (m->idle) {
      m->idle = 0;
      if (m->inDrawList) {
        m->RemoveFromDrawList();
        m->AddToDrawList();
      }
    }
    if (!SameAsLast(m, r))
      m->steps[m->stepCount++] =
          MobileStep{int16_t(r.x), int16_t(r.y), r.z, int16_t(r.graphic), r.direction, r.status};
  }
  Follow(m);
}

void MoveItem(CDynamicObj* obj, const MoveRecord& r, int32_t multiId) {
  obj->graphicIncrement = r.graphicIncrement;
  obj->direction = r.direction;
  obj->amount = uint16_t(r.amount);
  CDynamicObj::SetStatusFlags(obj, r.status);
  obj->hue = NormalizeHue(r.hue);
  if (multiId < 0) {
    obj->graphic = r.graphic & 0x3FFF;
    obj->ApplyArtSubstitution(false);
    obj->PlaceAt(r.x, r.y, r.z);
  } else {
    obj->multiId = multiId;
    UpdateMultiPosition(obj, MapPoint{int16_t(r.x), int16_t(r.y), int16_t(r.z)}, multiId);
  }
  SetObjectHueFromPacket(obj, r.hue);
}

// The direction from the player towards a point, by the signs of dx and dy.
int32_t DirectionTowards(int32_t dx, int32_t dy) {
  const int32_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
  for (int32_t d = 0; d < 7; ++d)
    if (kStepDx[d] == sx && kStepDy[d] == sy) return d;
  return 7;
}

void FaceAttackTarget(CPlayerMobile* player) {
  if (g_Walk.count > 0 || g_FrameSeconds - g_Walk.lastWalkTime < kWarFacingPauseSeconds) return;
  const uint32_t serial = CombatServicesSlot::Get().AttackTarget();
  if (serial == 0) return;
  CDynamicObj* target = CObjectManager::FindObjectBySerial(serial);
  if (!target || !target->IsMobile()) return;
  const int32_t d = DirectionTowards(target->x - player->x, target->y - player->y);
  if (d != (player->direction & 7)) QueueWalkStep(d + 1, -1, 0);
}

// The player while it stands: its worn animation runs, and it may turn to
// its attack target or play an idle animation.
void UpdateStandingPlayer(CPlayerMobile* player) {
  if (player->notInWorld || !player->idle) return;
  if (AnimatesStanding(player)) {
    const bool linked = player->inDrawList != 0;
    if (linked) player->RemoveFromDrawList();
    ++g_GlobalFrameCounter;
    if (linked) player->AddToDrawList();
  }
  if (!player->warMode) {
    if (!player->actionPlaying) player->IdleAnimation();
  } else {
    FaceAttackTarget(player);
  }
}

void TakeQueuedStep(CMobile* m) {
  const MobileStep s = m->steps[0];
  m->direction = s.direction & 0x7F;
  m->steepStep = (m->z - s.z) >= kSteepDrop ? 1 : 0;
  if (m->steepStep) m->steepDelta = m->z - s.z;
  m->running = (s.direction & 0x80) ? 1 : 0;
  m->previousX = m->x;
  m->previousY = m->y;
  m->previousZ = m->z;
  m->graphic = s.graphic & 0x3FFF;
  const int32_t dx = std::abs(s.x - m->x), dy = std::abs(s.y - m->y);
  m->x = s.x;
  m->y = s.y;
  m->z = s.z;
  m->ApplyArtSubstitution(false);
  CDynamicObj::SetStatusFlags(m, s.status);
  // A jump of more than one tile is shown at once.
  if (dx < 2 && dy < 2 && (dx | dy) != 0) m->stepCountdown = m->GetStepFrames() - 1;
  for (int32_t i = 1; i < m->stepCount; ++i) m->steps[i - 1] = m->steps[i];
  --m->stepCount;
}

void ComputeMobileOffset(CMobile* m) {
  if (m->stepCountdown == 0) {
    m->stepOffsetX = m->stepOffsetY = 0;
    return;
  }
  const int32_t k = m->stepCountdown, c = m->GetStepFrames(), d = m->direction & 7;
  m->stepOffsetX = kStepPixelX[d] * k / c;
  m->stepOffsetY = kStepPixelY[d] * k / c;
}

// One mobile other than the player; false when it was released.
bool UpdateMobile(CMobile* m) {
  bool removed = false;
  auto takeOut = [&] {
    if (m->inDrawList) {
      m->RemoveFromDrawList();
      removed = true;
    }
  };
  if (m->stepCountdown != 0 || m->stepCount > 0) {
    m->lastUpdate = NowMs();
    if (m->inDrawList) RenderWalkServicesSlot::Get().DirtyCarriedLights(m);
    takeOut();
    if (m->actionPlaying) {
      m->actionPlaying = 0;
      if (ActionList().AnimationStop(m)) return false;
    }
    ++m->frameCounter;
  } else if (m->idle) {
    if (!PlayerInWarMode() && !m->actionPlaying) m->IdleAnimation();
    if (AnimatesStanding(m)) {
      takeOut();
      ++m->frameCounter;
    }
  } else if (NowMs() - m->lastUpdate > kIdleAfterMs || m->graphic == 80 || m->graphic == 81) {
    takeOut();
    m->idle = 1;
    m->frameCounter = kIdleFrameCounter;
  }

  bool stepped = false;
  if (m->stepCountdown != 0) {
    --m->stepCountdown;
    stepped = true;
  }
  if (m->stepCountdown == 0 && m->stepCount > 0) TakeQueuedStep(m);
  ComputeMobileOffset(m);

  if (removed) {
    m->UpdateDrawPosition();
    m->AddToDrawList();
    if (stepped) RenderWalkServicesSlot::Get().DirtyCarriedLights(m);
  }
  if (stepped && m->barks) ShownWindows().RestackBarks(m);
  return true;
}

// The action and frame count the drawing of a body shows while it moves.
void MovingAction(CMobile* m, int32_t* action, int32_t* frames) {
  const int32_t body = m->graphic, type = GetBodyAnimType(body);
  CPlayerMobile* player = m->IsPlayer() ? static_cast<CPlayerMobile*>(m) : nullptr;
  const bool running = player ? g_Walk.running != 0 : m->running != 0;
  if (type == 0 || type == 1 || (type == 2 && BodyUsesLargeAnimLayout(body))) {
    if (BodyUsesSmallAnimLayout(body)) {
      *action = running ? 1 : 0;
      *frames = 5;
    } else {
      *action = running && BodyUsesAction19(body) ? 19 : 0;
      *frames = 10;
    }
  } else if (type == 2) {
    *action = running ? 1 : 0;
    *frames = 5;
  } else if (player ? player->idle != 0 : false) {
    *action = 7;
    *frames = 1;
  } else if (m->IsMounted()) {
    *action = running ? 24 : 23;
    *frames = 5;
  } else {
    CDynamicObj* held = m->GetLayer(kWeaponLayer);
    const bool torch = player && held && held->IsLightSource();
    *action = running ? (torch ? 6 : 4) : (torch ? 2 : 0);
    *frames = 10;
  }
}

}  // namespace

void CObjectManager::HandleMove(const MoveRecord& record) {
  MoveRecord r = record;
  const MapManager::Geometry& g = MapManager::geometry;
  if (MapManager::view.centreX < g.wrapWidth) {
    WrapToCentre(r.x, MapManager::view.centreX, g.wrapWidth);
    WrapToCentre(r.y, MapManager::view.centreY, g.wrapHeight);
  }
  int32_t multiId = -1;
  if (r.graphic >= kMultiGraphicBase) {
    multiId = r.graphic - kMultiGraphicBase;
    r.graphic = kMultiStandInGraphic;
  }

  bool restoreBarks = false;
  CDynamicObj* obj = FindObjectBySerial(r.serial);
  if (obj) {
    CheckObject(obj);
    if (!obj->IsMobile() && !obj->multiComponents) obj->RemoveFromWorld();
  } else if (r.serial & kItemSerialBit) {
    obj = NewObjectOfKind(r.serial, r.graphic, r.graphicIncrement);
    obj->direction = r.direction;
    SetObjectHueFromPacket(obj, r.hue);
    obj->amount = uint16_t(r.amount);
    CDynamicObj::SetStatusFlags(obj, r.status);
    restoreBarks = true;
  } else {
    CMobile* m = static_cast<CMobile*>(NewObjectOfKind(r.serial, r.graphic, r.graphicIncrement));
    m->stepOffsetX = m->stepOffsetY = 0;
    m->running = (r.direction & 0x80) ? 1 : 0;
    m->direction = r.direction & 0x7F;
    SetObjectHueFromPacket(m, r.hue);
    m->drawnZ = r.z;
    m->PlaceAt(r.x, r.y, r.z);
    CDynamicObj::SetStatusFlags(m, r.status);
    m->idle = 0;
    obj = m;
  }
  CheckObject(obj);

  if (obj->IsMobile()) {
    QueueMobileMove(static_cast<CMobile*>(obj), r);
    StirMobile(static_cast<CMobile*>(obj));
  } else {
    MoveItem(obj, r, multiId);
  }

  if (restoreBarks) RestoreBarks(obj);
  if (!obj->IsInUpdateRange() && !obj->IsMultiComponent())
    obj->Release();
  else
    NoteRangeChange(obj);
}

namespace {

// Nothing the frame would do to it until something stirs it: no step shown
// or queued, idle, nothing animated where it stands, and too many mobiles
// around for an idle animation (the only random draw of a resting mobile).
bool Rests(CMobile* m) {
  return m->stepCountdown == 0 && m->stepCount == 0 && m->idle && !AnimatesStanding(m) &&
         WorldLists::mobileCount > kIdleAnimationMobileLimit;
}

}  // namespace

void CObjectManager::StirMobile(CMobile* mobile) {
  if (!mobile || mobile->leftMoving) return;
  MovingSet& moving = Moving();
  if (mobile->madeOrder == 0) mobile->madeOrder = ++g_madeMobiles;
  moving.emplace(mobile->madeOrder, mobile);
}

void CObjectManager::ForgetMobile(CMobile* mobile) {
  mobile->leftMoving = true;
  MovingSet& moving = Moving();
  auto at = moving.find(mobile->madeOrder);
  if (at != moving.end() && at->second == mobile) moving.erase(at);
}

void CObjectManager::StirAllMobiles() {
  for (CMobile* m = WorldLists::mobiles.head; m; m = m->mobileNext) StirMobile(m);
}

void CObjectManager::UpdateMovement() {
  PruneWhatLeftRange();
  // A small crowd plays idle animations, each mobile drawing at random
  // every frame: all of them are worked on.
  if (WorldLists::mobileCount <= kIdleAnimationMobileLimit) StirAllMobiles();
  // An update may release mobiles (a dying mobile that goes takes what it
  // wore, its mount too), and each leaves the set: the walk goes on from
  // the place it reached.
  MovingSet& moving = Moving();
  bool started = false;
  uint64_t place = 0;
  for (;;) {
    const auto at = started ? moving.upper_bound(place) : moving.begin();
    if (at == moving.end()) break;
    started = true;
    place = at->first;
    CMobile* m = at->second;
    if (m->IsPlayer()) {
      UpdateStandingPlayer(static_cast<CPlayerMobile*>(m));
      continue;
    }
    if (m->container || !UpdateMobile(m)) continue;
    const auto still = moving.find(place);
    if (still != moving.end() && still->second == m && Rests(m)) moving.erase(still);
  }
  animCrap::Update();
}

void CMobile::StartAction(int32_t action, int32_t frameCount, int32_t delay, int32_t repeatCount, int32_t backwards,
                          int32_t repeat) {
  if (ActionList().RecordAction(this, action, frameCount, delay, repeatCount, backwards, repeat)) return;
  // The steps of the action it plays that were skipped come first: the
  // new one starts from where they leave the mobile.
  AnimatingMobiles::Unpark(this);
  lastUpdate = NowMs();
  const bool linked = inDrawList != 0;
  actionId = action;
  actionPlaying = 1;
  actionFrame = backwards ? frameCount - 1 : 0;
  actionRepeatLeft = backwards ? repeatCount - 1 : 0;
  actionReverse = backwards;
  actionRepeat = repeatCount;
  actionRepeatFlag = repeat;
  actionTiming = delay;
  actionFrameCount = frameCount;
  actionFrameTimer = 0;
  ActionList().AnimationStart(this);
  if (!linked)
    AddToDrawList();
  else if (!AnimatingMobiles::PutOff(this))
    RelinkForNewLook();
}

void CMobile::StopAction() {
  if (!actionPlaying) return;
  actionPlaying = 0;
  ActionList().AnimationStop(this);
}

void CMobile::IdleAnimation() {
  if (GetLayer(kMountLayer) || WorldLists::mobileCount > kIdleAnimationMobileLimit || MultiPreviewShown() ||
      NowMs() - lastUpdate <= kIdleAnimationAfterMs)
    return;
  const int32_t r = RandomBelow(4 * WorldLists::mobileCount + 120);
  if (r > 1) return;
  const int32_t type = GetBodyAnimType(graphic);
  int32_t action = 0, frames = 5, repeat = 0;
  switch (type) {
    case 0:
      action = r == 0 ? 18 : 17;
      repeat = graphic == 21 ? 1 : 0;
      break;
    case 1:
      action = r == 0 ? 4 : 3;
      frames = r == 0 ? 20 : 15;
      break;
    case 2:
      action = r == 0 && !IsBody5(graphic) ? 10 : 9;
      frames = r == 0 && !IsBody5(graphic) ? 3 : 5;
      break;
    default:
      action = r == 0 ? 6 : 5;
      repeat = r == 1 ? 1 : 0;
      break;
  }
  StartAction(action, frames, 0, 1, 0, repeat);
}

void CMobile::GetShownActionFrame(int32_t* action, int32_t* frame) {
  if (putOffSlot >= 0) AnimatingMobiles::Unpark(this);
  if (actionPlaying) {
    *action = actionId + actionRepeatLeft;
    *frame = actionFrame;
    return;
  }
  int32_t frames = 1;
  MovingAction(this, action, &frames);
  const int32_t counter = IsPlayer() ? g_GlobalFrameCounter : frameCounter;
  *frame = frames > 1 ? counter % (frames - 1) : 0;
}

int32_t CMobile::FootstepSound(int32_t action, int32_t frame) {
  if ((action >= 0 && action <= 7) || action == 23) return frame == 1 ? 299 : frame == 6 ? 300 : 0;
  if (action == 24) return frame == 1 ? 297 : frame == 3 ? 298 : 0;
  return 0;
}

// Asked at every frame change of every mobile: the frame's sound, which is
// nearly always none, before the tests of the body.
void CMobile::PlayFootsteps() {
  if (footstepsHeld || !g_Config.footsteps) return;
  int32_t action = 0, frame = 0;
  GetShownActionFrame(&action, &frame);
  const int32_t sound = FootstepSound(action, frame);
  if (sound == 0) return;
  if (graphic >= kFirstReplacedBody || IsGhost() || idle || (status & kStatusGrey)) return;
  if (GetBodyAnimType(graphic) != 3) return;
  constexpr int32_t kPitch = 14, kForced = 1;
  if (IsPlayer())
    Audio().PlaySound(sound, 0, -1000, 0, kPitch, kForced);
  else
    Audio().PlaySoundAt(sound, x, y, z, 1.0f, 0, kPitch, kForced);
}

