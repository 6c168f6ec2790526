// The walk queue, the server's answers and the per-frame step of the player.
//
// The queue holds at most four steps. A step is sent as soon as it is
// queued and shown from the next world frame on; the server's
// acknowledgement and the end of the showing may come in either order, and
// the entry leaves the queue only when both happened. The map centre moves
// on each acknowledgement, the player's tile when its step has been shown.
#include "world/Walking.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "audio/AudioServices.h"
#include "gumps/GumpServices.h"
#include "house/HouseServices.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/ObjectRenderServices.h"
#include "windows/ObjectWindowServices.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/PathManager.h"
#include "world/StepTest.h"
#include "world/WorldLists.h"

WalkState g_Walk;
int32_t g_ZeroMovesPerTile = 0;

namespace {

// A move that drops this much or more falls; from twice that it hurts.
constexpr int32_t kFallDrop = 11;
constexpr int32_t kHurtingDrop = 22;
constexpr int32_t kIdleFrameCounter = 3;
constexpr int32_t kRoundTripLimitMs = 60000;
constexpr int32_t kPathCountdownStart = 20;
constexpr int32_t kServerPathLimit = 500;
constexpr int32_t kServerPathTolerance = 1;
constexpr uint8_t kRunningBit = 0x80;
// Fall sounds: five for even bodies, five for odd ones.
constexpr int32_t kFallSoundEven = 340, kFallSoundOdd = 331, kFallSoundChoices = 5;
// "Stopped following." and the path texts: font 0, hue 3.
constexpr int32_t kNoticeFont = 0;
constexpr uint16_t kNoticeHue = 3;

// The screen offset of a whole step in each direction.
constexpr int32_t kStepPixelX[8] = {22, 44, 22, 0, -22, -44, -22, 0};
constexpr int32_t kStepPixelY[8] = {-22, 0, 22, 44, 22, 0, -22, -44};

CPlayerMobile* Player() { return WorldLists::player; }
uint32_t NowMs() { return plat::Ticks(); }
void StoreWalkTime() { g_Walk.lastWalkTime = g_FrameSeconds; }

std::u16string Wide(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }


// 1, 2, ..., 255, then 1 again: 0 belongs to the first step after a reset.
void AdvanceSequence() {
  g_Walk.sequence = uint8_t(g_Walk.sequence + 1);
  if (g_Walk.sequence == 0) g_Walk.sequence = 1;
}

void RemoveEntry(int32_t index) {
  for (int32_t i = index; i + 1 < g_Walk.count; ++i) g_Walk.queue[i] = g_Walk.queue[i + 1];
  --g_Walk.count;
}

// Asks the server once to place the player again and blocks walking until
// it does.
void Resynchronise() {
  if (!g_Walk.resyncRequested) {
    NetServicesSlot::Get().SendPacket(BuildWalkResyncPacket());
    g_Walk.resyncRequested = 1;
  }
  g_Walk.blocked = 1;
  g_Walk.count = 0;
  g_Walk.animatedIndex = 0;
}

const WalkStep& FillEntry(CPlayerMobile* player, int32_t d, int32_t running, int32_t z) {
  WalkStep& e = g_Walk.queue[g_Walk.count];
  e.sequence = g_Walk.sequence;
  e.acknowledged = 0;
  e.running = uint8_t(running ? 1 : 0);
  e.facingBefore = uint8_t(WalkFacing());
  e.sentTime = NowMs();
  e.newZ = int8_t(z);
  e.falling = uint8_t(d == e.facingBefore && player->z - z >= kFallDrop ? 1 : 0);
  e.direction = uint8_t(d);
  ++g_Walk.count;
  return e;
}

// The acknowledgement of sequence s; `timed` for the server's own (the
// forced step makes one without a round trip).
void Acknowledge(uint8_t s, bool timed) {
  int32_t i = 0;
  while (i < g_Walk.count && g_Walk.queue[i].sequence != s) ++i;
  if (i == g_Walk.count) {
    Resynchronise();
    return;
  }
  WalkStep& e = g_Walk.queue[i];
  if (timed) {
    const int32_t elapsed = int32_t(NowMs() - e.sentTime);
    if (elapsed >= 0 && elapsed < kRoundTripLimitMs) g_Walk.roundTrip = (g_Walk.roundTrip + elapsed) / 2;
  }
  if (e.Moves()) MapManager::Scroll(kStepDx[e.direction], kStepDy[e.direction], e.newZ);
  if (i >= g_Walk.animatedIndex) {
    e.acknowledged = 1;
  } else if (i == 0) {
    RemoveEntry(0);
    --g_Walk.animatedIndex;
  } else {
    // A later shown step was acknowledged before an earlier one.
    Resynchronise();
  }
}

bool StopFollowing(CPlayerMobile* player) {
  if (!player->following) return false;
  WalkNotice("Stopped following.");
  player->following = 0;
  return true;
}

bool AllQueuedStepsShown() { return !g_Walk.blocked && g_Walk.animatedIndex == g_Walk.count; }

void FallOuch(CPlayerMobile* player) {
  player->AddBark(Wide("ouch!"), g_App.speechFont, g_App.speechHue);
  const int32_t first = player->graphic % 2 == 0 ? kFallSoundEven : kFallSoundOdd;
  AudioServicesSlot::Get().PlaySoundIfEnabled(first + RandomBelow(kFallSoundChoices), 0, 0);
}

// Step 5 of the update: the step is over.
void CompleteStep(CPlayerMobile* player, const WalkStep& e) {
  if (g_Walk.falling && !player->IsGhost() && g_Walk.fromZ - g_Walk.toZ >= kHurtingDrop) FallOuch(player);
  g_Walk.falling = 0;
  g_Walk.stepFrame = 0;
  player->walkStepFrame = 0;
  g_Walk.running = e.running;
  player->direction = e.direction;
  if (e.Moves()) {
    player->x = int16_t(player->x + kStepDx[e.direction]);
    player->y = int16_t(player->y + kStepDy[e.direction]);
    player->z = e.newZ;
    FollowDesignFloor();
  }
  if (e.acknowledged) {
    RemoveEntry(g_Walk.animatedIndex);
    ContainerWalkServicesSlot::Get().DeleteUnreachableContainers();
  } else {
    ++g_Walk.animatedIndex;
  }
}

// Step 6: the view follows the player; what stays on screen scrolls.
void FollowWithView(CPlayerMobile* player) {
  const int32_t vx0 = DrawView::offsetX, vy0 = DrawView::offsetY;
  player->UpdateDrawPosition();
  const int32_t dx = vx0 - DrawView::offsetX, dy = vy0 - DrawView::offsetY;
  RenderWalkServicesSlot::Get().ShiftWeatherParticles(dx, dy);
  RenderWalkServicesSlot::Get().ShiftEffects(dx, dy);
  if (dx == 0 && dy == 0) return;
  if (std::abs(dx) < g_Screen.gameAreaWidth && std::abs(dy) < g_Screen.gameAreaHeight / 2)
    DrawManager::ScrollView(dx, dy);
  else
    DrawManager::RequestFullRedraw();
  GumpWalkServicesSlot::Get().RepositionBarks();
}

}  // namespace

void FollowDesignFloor() {
  if (!HouseWalkServicesSlot::Get().IsDesignActive()) return;
  HouseWalkServicesSlot::Get().HideUpperFloors();
  HouseWalkServicesSlot::Get().RebuildHouseComponents();
}

void WalkNotice(const char* text) {
  if (CPlayerMobile* player = Player()) player->AddBark(Wide(text), kNoticeFont, kNoticeHue);
}

bool WalkBusy() { return g_Walk.blocked || g_Walk.inFlight > 0; }

void PredictedPlayerTile(int32_t* x, int32_t* y, int32_t* z) {
  *x = MapManager::view.centreX;
  *y = MapManager::view.centreY;
  *z = MapManager::view.centreZ;
  // An acknowledged step has moved the map centre already.
  for (int32_t i = 0; i < g_Walk.count; ++i) {
    const WalkStep& e = g_Walk.queue[i];
    if (e.acknowledged || !e.Moves()) continue;
    *x += kStepDx[e.direction];
    *y += kStepDy[e.direction];
    *z = e.newZ;
  }
}

int32_t WalkFacing() {
  if (g_Walk.count > 0) return g_Walk.queue[g_Walk.count - 1].direction;
  CPlayerMobile* player = Player();
  return player ? player->direction & 7 : 0;
}

// Walking by hand ends following, and the step the player asked for goes out.
void RequestWalk(int32_t direction, uint32_t keyFlags) {
  CPlayerMobile* player = Player();
  if (!player) return;
  StopFollowing(player);
  if ((keyFlags & kKeyFlagRepeat) && !AllQueuedStepsShown()) return;
  QueueWalkStep(direction, g_MainWindow.ctrl ? 1 : 0, 1);
}

void RequestWalkTowards(int32_t direction, int32_t running) {
  CPlayerMobile* player = Player();
  if (!player) return;
  StopFollowing(player);
  if (!AllQueuedStepsShown()) return;
  QueueWalkStep(direction, running, 1);
}

void QueueWalkStep(int32_t direction, int32_t running, int32_t move) {
  StoreWalkTime();
  if (g_Walk.blocked) return;
  if (direction < 0 || direction > 8) return;
  // (d - 1) mod 8, never negative: 0 and 8 both mean north-west.
  int32_t d = (direction + 7) % 8;
  CPlayerMobile* player = Player();
  if (!player || g_Walk.count >= kWalkQueueSize || !NetServicesSlot::Get().HasGameSocket()) return;
  int32_t z = 0;
  if (!ValidateStep(&d, &z, move)) return;

  int32_t run = running;
  if (g_Config.alwaysRun)
    run = 1;
  else if (running == -1)
    run = GumpWalkServicesSlot::Get().IsPointerNearCentre() ? 0 : 1;
  if (!player->IsGhost() && player->stamina <= 1) run = 0;

  const WalkStep& e = FillEntry(player, d, run, z);
  const uint8_t directionByte = uint8_t(d | (run ? kRunningBit : 0));
  NetServicesSlot::Get().SendPacket(BuildWalkRequestPacket(directionByte, e.sequence, player->TakeWalkKey()));
  ++g_Walk.inFlight;
  AdvanceSequence();

  ContainerWalkServicesSlot::Get().CloseBankBox();
  ContainerWalkServicesSlot::Get().DeleteUnreachableContainers();
}

void HandleWalkAck(uint8_t sequence) {
  if (g_Walk.inFlight > 0) --g_Walk.inFlight;
  Acknowledge(sequence, true);
}

void ResetWalk(int32_t sequence, int32_t x, int32_t y, int32_t z) {
  g_Walk.inFlight = 0;
  CPlayerMobile* player = Player();
  if (player) player->RemoveFromDrawList();
  g_Walk.stepFrame = 0;
  g_Walk.sequence = 0;
  g_Walk.count = 0;
  g_Walk.animatedIndex = 0;
  g_Walk.offsetX = g_Walk.offsetY = 0;
  g_Walk.blocked = 0;
  if (sequence == -1) {
    if (player) {
      player->x = int16_t(MapManager::view.centreX);
      player->y = int16_t(MapManager::view.centreY);
    }
  } else {
    MapManager::SetCenter(x, y, z, MapManager::view.area);
    if (player) {
      player->x = int16_t(x);
      player->y = int16_t(y);
      player->z = int16_t(z);
    }
  }
  if (player) {
    player->walkStepFrame = 0;
    player->AddToDrawList();
  }
  DrawManager::RequestFullRedraw();
  if (player) player->UpdateDrawPosition();
  RenderWalkServicesSlot::Get().ComputeRoofZ();
}

void ResetPlayerStepOffset() {
  g_Walk.offsetX = g_Walk.offsetY = 0;
  CPlayerMobile* player = Player();
  if (!player) return;
  player->stepOffsetX = player->stepOffsetY = 0;
  // The drawn height may change with the position: the player is listed
  // again where it is now drawn.
  const bool linked = player->inDrawList != 0;
  if (linked) player->RemoveFromDrawList();
  player->UpdateDrawPosition();
  if (linked) player->AddToDrawList();
}

void WalkRefused(uint8_t sequence, uint16_t x, uint16_t y, uint8_t direction, int8_t z) {
  ResetWalk(sequence, x, y, z);
  if (CPlayerMobile* player = Player()) player->SetDirection(uint8_t(direction & 7));
}

void HandleForcedStep(uint8_t directionByte) {
  StoreWalkTime();
  if (g_Walk.blocked) return;
  if (g_Walk.count >= kWalkQueueSize) Resynchronise();
  CPlayerMobile* player = Player();
  if (!player || !NetServicesSlot::Get().HasGameSocket()) return;
  // The byte may carry the running bit or worse; only a direction indexes
  // the tables.
  int32_t d = directionByte & 7;
  int32_t z = 0;
  if (!ValidateStep(&d, &z, 1)) return;
  const int32_t run = GumpWalkServicesSlot::Get().IsPointerNearCentre() ? 0 : 1;
  const uint8_t sequence = FillEntry(player, d, run, z).sequence;
  AdvanceSequence();
  Acknowledge(sequence, false);
}

void SetFollowWait(bool on) { g_Walk.followWait = on ? 1 : 0; }

void ClearPendingMoves() {
  g_Walk.count = 0;
  g_Walk.animatedIndex = 0;
  g_Walk.inFlight = 0;
  g_Walk.followWait = 0;
  if (g_PathWalker.active) EndPathWalk();
}

void ResetWalkState() {
  CPlayerMobile* player = Player();
  // The player's cell depends on the step frame, so it is unlinked around
  // the change.
  const bool linked = player && player->inDrawList;
  if (linked) player->RemoveFromDrawList();
  g_Walk.count = 0;
  g_Walk.animatedIndex = 0;
  g_Walk.stepFrame = 0;
  g_Walk.framesPerStep = 0;
  g_Walk.running = 0;
  g_Walk.sequence = 0;
  g_Walk.blocked = 0;
  g_Walk.inFlight = 0;
  if (player) player->walkStepFrame = 0;
  if (linked) player->AddToDrawList();
}

int32_t PlayerFramesPerStep(int32_t body, bool mounted, bool falling, bool running, int32_t drop) {
  const AnimInfoEntry info = GraphicManager::GetAnimInfo(body);
  int32_t frames;
  if (mounted)
    frames = (running ? info.second : info.first) / 2;
  else if (falling)
    frames = info.first + (drop / kFallDrop) * 2;
  else
    frames = running ? info.second : info.first;
  return frames < 1 ? 1 : frames;
}

int32_t MobileFramesPerStep(CMobile* mobile) {
  // The animation information covers bodies below 1000; the others walk
  // (and are drawn) as body 50.
  constexpr int32_t kFirstUncoveredBody = 1000, kStandInBody = 50;
  if (mobile->graphic >= kFirstUncoveredBody) mobile->graphic = kStandInBody;
  const AnimInfoEntry info = GraphicManager::GetAnimInfo(mobile->graphic);
  int32_t frames;
  if (mobile->steepStep)
    frames = info.first + 2 * (mobile->steepDelta / kFallDrop);
  else
    frames = mobile->running ? info.second : info.first;
  if (frames == 0) {
    static bool reported = false;
    ++g_ZeroMovesPerTile;
    if (!reported) plat::MessageBox("MovesPerTile()==0", "UpdateMovement:", plat::BoxButtons::Ok);
    reported = true;
  }
  return frames < 1 ? 1 : frames;
}

void ComputeStepOffset(int32_t direction, int32_t frame) {
  if (direction < 0 || direction >= kDirectionCount) return;
  const int32_t frames = g_Walk.framesPerStep < 1 ? 1 : g_Walk.framesPerStep;
  g_Walk.offsetX = kStepPixelX[direction] * frame / frames;
  g_Walk.offsetY = kStepPixelY[direction] * frame / frames;
}

void WalkUpdate() {
  CPlayerMobile* player = Player();
  if (!player || GraphicManager::DeathScreenCounter != 0) return;
  const int16_t oldX = player->x, oldY = player->y, oldZ = player->z;

  if (g_Walk.count > 0 && g_Walk.animatedIndex < g_Walk.count && g_Walk.queue[g_Walk.animatedIndex].falling) {
    g_Walk.falling = 1;
    g_Walk.fromZ = player->z;
    g_Walk.toZ = g_Walk.queue[g_Walk.animatedIndex].newZ;
  } else {
    g_Walk.falling = 0;
  }

  if (player->inDrawList) {
    if (g_Walk.count == 0 && !player->idle) {
      player->RemoveFromDrawList();
      player->idle = 1;
      player->frameCounter = kIdleFrameCounter;
      player->AddToDrawList();
    } else if (g_Walk.count > 0 && player->idle) {
      player->RemoveFromDrawList();
      player->idle = 0;
      player->AddToDrawList();
    }
  }

  if (g_Walk.animatedIndex >= g_Walk.count) return;
  const WalkStep entry = g_Walk.queue[g_Walk.animatedIndex];
  if (g_Walk.followWait && !entry.acknowledged) return;

  ObjectRender().StopAction(player);
  RenderWalkServicesSlot::Get().DirtyCarriedLights(player);
  player->RemoveFromDrawList();
  player->lastUpdate = NowMs();
  ++player->frameCounter;
  ++g_Walk.stepFrame;
  player->walkStepFrame = g_Walk.stepFrame;
  // The running flag is the last completed step's until this one is over.
  g_Walk.framesPerStep = PlayerFramesPerStep(player->graphic, player->IsMounted(), g_Walk.falling != 0,
                                             g_Walk.running != 0, g_Walk.fromZ - g_Walk.toZ);

  if (g_Walk.stepFrame >= g_Walk.framesPerStep || !entry.Moves()) CompleteStep(player, entry);

  ComputeStepOffset(entry.direction, g_Walk.stepFrame);
  FollowWithView(player);

  player->AddToDrawList();
  if (player->x != oldX || player->y != oldY || player->z != oldZ) RenderWalkServicesSlot::Get().ComputeRoofZ();
}

void PathfindTo(int32_t x, int32_t y, int32_t z) {
  if (--g_Walk.pathCountdown > 1) return;
  g_Walk.pathCountdown = kPathCountdownStart;
  CPlayerMobile* player = Player();
  if (!player) return;
  char text[96];
  std::snprintf(text, sizeof text, "%d %d %d", int(x), int(y), int(z));
  WalkNotice(text);
  PathNode* goal = PathManager::FindPath(MapManager::view.centreX, MapManager::view.centreY,
                                         MapManager::view.centreZ, x, y, z, kServerPathLimit, kServerPathTolerance);
  // The walker's old path went with the search's lists.
  if (!goal) return;
  StartPathWalk(goal, player->direction & 7);
  std::snprintf(text, sizeof text, "Pathfinding to %d, %d, %d.", int(x), int(y), int(z));
  WalkNotice(text);
}

uint32_t CPlayerMobile::TakeWalkKey() {
  for (uint32_t& key : walkKeys)
    if (key != 0) {
      const uint32_t taken = key;
      key = 0;
      return taken;
    }
  return 0;
}

int32_t CPlayerMobile::AddWalkKey(uint32_t key) {
  for (int32_t i = 0; i < kWalkKeySlots; ++i)
    if (walkKeys[i] == 0) {
      walkKeys[i] = key;
      return i;
    }
  return kWalkKeySlots;
}

int32_t CPlayerMobile::SetWalkKey(uint32_t key, int32_t index) {
  if (index >= 0 && index < kWalkKeySlots) walkKeys[index] = key;
  return index;
}
