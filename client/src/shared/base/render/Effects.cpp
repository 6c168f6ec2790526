// The effects' construction, their per-frame step and their ends.
//
// Paths: a flight to a tile takes N = distance / (speed * 2 + 10) frames
// (integer division of the whole pixels) and one more to end; a flight to a
// mobile moves speed * 2 + 6 pixels a frame toward the mobile's centre and
// re-aims whenever the mobile changes tile. The draw item's tile follows the
// screen path by the fraction of the screen distance covered each frame, so
// a path straight up or down the screen (no horizontal distance) moves too;
// a path of no length does not move and ends after one frame.
#include "render/Effects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/App.h"
#include "app/MemoryManager.h"
#include "data/AnimData.h"
#include "data/HueManager.h"
#include "gumps/GumpManager.h"
#include "render/AnimatingMobiles.h"
#include "render/DrawView.h"
#include "render/EffectSequence.h"
#include "world/Mobile.h"
#include "world/TileData.h"

namespace {

constexpr int32_t kLocationDrop = 43;
constexpr int32_t kFixedFrameDelayBase = 11;
constexpr int32_t kExplosionSpeed = 10;
constexpr int32_t kExplosionAtMobileFrames = 9;
constexpr int32_t kExplosionAtLocationFrames = 13;

int32_t FlightDivisor(uint8_t speed) { return int32_t(speed) * 2 + 10; }
int32_t SpeedFactor(uint8_t speed) { return int32_t(speed) * 2 + 6; }

EffectPoint TileOf(CMobile* m) { return EffectPoint{m->x, m->y, m->z}; }

// Every effect made and not yet torn down, for the walks below: the
// effects' own list, not every window (with a crowd's overhead texts up, a
// mobile going would otherwise walk them all).
std::vector<CMissileGump*>& MadeEffects() {
  static std::vector<CMissileGump*> made;
  return made;
}

// Every top-level effect (one in the window list) that `match` takes, for
// a walk that may delete them: collected first as live references, in the
// order of the window list, each looked up again when its turn comes.
template <class Match, class Each>
void ForEachEffect(Match match, Each each) {
  std::vector<LiveRef<CMissileGump>> found;
  for (CMissileGump* e : MadeEffects())
    if (!e->parent && (e->prev || CGumpManager::head == e) && match(e)) found.push_back(e);
  if (found.size() > 1) {
    std::vector<LiveRef<CMissileGump>> ordered;
    for (CGump* g = CGumpManager::head; g && ordered.size() < found.size(); g = g->next)
      if (g->IsMissile() && std::find(found.begin(), found.end(), static_cast<CMissileGump*>(g)) != found.end())
        ordered.push_back(static_cast<CMissileGump*>(g));
    found.swap(ordered);
  }
  for (const LiveRef<CMissileGump>& e : found)
    if (e) each(e.get());
}

bool AnyEffect(CMissileGump*) { return true; }

uint8_t AngleOf(double dx, double dy) {
  return uint8_t(RadiansToAngle256(float(std::atan2(dy, dx))) - 128);
}

}  // namespace

void LocationScreenPoint(const EffectPoint& tile, bool lightning, double* x, double* y) {
  *x = double((tile.x - tile.y + DrawView::viewColumn) * kTileStepPixels - DrawView::offsetX);
  *y = double((tile.x + tile.y) * kTileStepPixels - tile.z * kZUnitPixels - DrawView::offsetY +
              (lightning ? 0 : kLocationDrop));
}

void MobileScreenPoint(CMobile* mobile, double* x, double* y) {
  mobile->SettlePlacement();
  *x = double((mobile->left + mobile->right) / 2 - DrawView::offsetX);
  *y = double((mobile->top + mobile->bottom) / 2 - DrawView::offsetY);
}

int32_t EffectHueIndex(int32_t hue) {
  const int32_t number = hue & 0x3FFF;
  if (number < 1 || number > kHueCount) return -1;
  return number - 1;
}

CMissileDrawItem::CMissileDrawItem(CMissileGump* owner) : gump(owner) {}

CMissileDrawItem::~CMissileDrawItem() {
  if (inDrawList) RemoveFromDrawList();
  if (gump && gump->drawItem == this) gump->drawItem = nullptr;
}

// A tile coordinate of the exact position: truncated, and kept to what the
// table's 16-bit fields hold (a flight from the packet's far corners steps
// past them).
static int16_t TileCoordinate(double v) { return int16_t(std::clamp(v, -32768.0, 32767.0)); }

void CMissileDrawItem::Relink() {
  RemoveFromDrawList();
  x = TileCoordinate(posX);
  y = TileCoordinate(posY);
  z = TileCoordinate(posZ);
  AddToDrawList();
}

CMissileGump::CMissileGump() {
  className = "missile gump";
  MadeEffects().push_back(this);
}

CMissileGump::~CMissileGump() {
  std::erase(MadeEffects(), this);
  if (drawItem) {
    CMissileDrawItem* item = drawItem;
    drawItem = nullptr;
    item->gump = nullptr;
    delete item;
  }
  if (fixed && targetMobile && !randomFrames) Detach();
  CSequence::EffectEnded(sequence.get());
}

void CMissileGump::SetScreen(double sx, double sy) {
  screenX = sx;
  screenY = sy;
  x = int32_t(sx);
  y = int32_t(sy);
}

void CMissileGump::SetGraphic(uint16_t graphic, bool fixedDirectionFlight) {
  const AnimDataEntry* entry = GetAnimDataEntry(graphic);
  if (entry && entry->frameCount > 0) {
    animated = true;
    firstGraphic = graphic;
    animFrame = 0;
    currentGraphic = uint16_t(graphic + entry->frames[0]);
    frameDelay = entry->interval;
    return;
  }
  currentGraphic = firstGraphic = graphic;
  const int32_t layer = GetItemTileData(graphic).layer;
  lastGraphic = fixedDirectionFlight ? graphic : uint16_t(graphic + (layer > 0 ? layer - 1 : 0));
}

// The screen step toward (dx, dy) at the speed factor, and the tile step
// that covers the same fraction of the way from the position (fromX, fromY,
// fromZ) to the target tile per frame.
void CMissileGump::AimAt(double dx, double dy, double fromX, double fromY, double fromZ) {
  const double distance = std::hypot(dx, dy);
  const double fraction = distance > 0 ? speedFactor / distance : 0;
  stepScreenX = dx * fraction;
  stepScreenY = dy * fraction;
  if (drawItem) {
    drawItem->stepX = (targetX - fromX) * fraction;
    drawItem->stepY = (targetY - fromY) * fraction;
    drawItem->stepZ = (targetZ - fromZ) * fraction;
  }
  if (aim) angle = AngleOf(stepScreenX, stepScreenY);
}

CMissileGump* CMissileGump::NewMoving(const EffectArgs& a) {
  auto* e = new CMissileGump;
  e->explode = a.explode;
  e->aim = !a.fixedDirection;
  e->hue = a.hue;
  e->blendMode = a.blendMode;
  e->speedFactor = SpeedFactor(a.speed);
  e->SetGraphic(a.graphic, a.fixedDirection);
  const EffectPoint from = a.source ? TileOf(a.source) : a.from;
  double sx = 0, sy = 0;
  if (a.source)
    MobileScreenPoint(a.source, &sx, &sy);
  else
    LocationScreenPoint(from, false, &sx, &sy);
  e->SetScreen(sx, sy);
  e->drawItem = new CMissileDrawItem(e);
  e->drawItem->posX = from.x;
  e->drawItem->posY = from.y;
  e->drawItem->posZ = from.z;
  double dx = 0, dy = 0;
  if (a.target) {
    e->targetMobile = a.target;
    const EffectPoint to = TileOf(a.target);
    e->targetX = int16_t(to.x), e->targetY = int16_t(to.y), e->targetZ = int16_t(to.z);
    MobileScreenPoint(a.target, &dx, &dy);
    e->destX = int32_t(dx), e->destY = int32_t(dy);
    e->AimAt(dx - sx, dy - sy, from.x, from.y, from.z);
  } else {
    e->targetX = int16_t(a.to.x), e->targetY = int16_t(a.to.y), e->targetZ = int16_t(a.to.z);
    LocationScreenPoint(a.to, false, &dx, &dy);
    e->destX = int32_t(dx), e->destY = int32_t(dy);
    // N whole steps of the flight; a flight shorter than one step still
    // takes one frame, standing still.
    const int32_t n = int32_t(std::hypot(dx - sx, dy - sy)) / FlightDivisor(a.speed);
    if (n > 0) {
      e->stepScreenX = (dx - sx) / n;
      e->stepScreenY = (dy - sy) / n;
      e->drawItem->stepX = double(a.to.x - from.x) / n;
      e->drawItem->stepY = double(a.to.y - from.y) / n;
      e->drawItem->stepZ = double(a.to.z - from.z) / n;
    }
    e->stepsLeft = n + 1;
    if (e->aim) e->angle = AngleOf(e->stepScreenX, e->stepScreenY);
  }
  e->drawItem->Relink();
  return e;
}

// What the two fixed kinds share: a life, a frame pace from the speed and
// the frame order.
static void SetFixed(CMissileGump* e, const EffectArgs& a) {
  e->fixed = true;
  e->hue = a.hue;
  e->blendMode = a.blendMode;
  // A life of 0 would never end; the effect shows for one frame.
  e->stepsLeft = a.duration > 0 ? a.duration : 1;
  e->frameDelay = std::max(1, kFixedFrameDelayBase - int32_t(a.speed));
  e->reverse = a.reverse;
  e->bounce = a.bounce;
}

CMissileGump* CMissileGump::NewFixedAt(const EffectArgs& a) {
  auto* e = new CMissileGump;
  e->SetGraphic(a.graphic, false);
  SetFixed(e, a);
  e->targetX = int16_t(a.from.x), e->targetY = int16_t(a.from.y), e->targetZ = int16_t(a.from.z);
  double sx = 0, sy = 0;
  LocationScreenPoint(a.from, false, &sx, &sy);
  e->SetScreen(sx, sy);
  e->destX = e->x, e->destY = e->y;
  e->drawItem = new CMissileDrawItem(e);
  e->drawItem->posX = a.from.x;
  e->drawItem->posY = a.from.y;
  e->drawItem->posZ = a.from.z;
  e->drawItem->Relink();
  return e;
}

CMissileGump* CMissileGump::NewFixedOn(const EffectArgs& a) {
  if (!a.source) return nullptr;
  auto* e = new CMissileGump;
  e->SetGraphic(a.graphic, false);
  SetFixed(e, a);
  e->targetMobile = a.source;
  const EffectPoint at = TileOf(a.source);
  e->targetX = int16_t(at.x), e->targetY = int16_t(at.y), e->targetZ = int16_t(at.z);
  double sx = 0, sy = 0;
  MobileScreenPoint(a.source, &sx, &sy);
  e->SetScreen(sx, sy);
  e->Attach();
  return e;
}

CMissileGump* CMissileGump::NewLightning(const EffectPoint& at, CMobile* on) {
  auto* e = new CMissileGump;
  e->fixed = true;
  e->randomFrames = true;
  e->stepsLeft = kLightningLifetime;
  e->frameDelay = 1;
  e->firstGraphic = uint16_t(kLightningFirstArt);
  e->lastGraphic = uint16_t(kLightningFirstArt + kLightningArtCount - 1);
  e->currentGraphic = uint16_t(kLightningFirstArt + RandomBelow(kLightningArtCount));
  const EffectPoint tile = on ? TileOf(on) : at;
  e->targetMobile = on;
  e->targetX = int16_t(tile.x), e->targetY = int16_t(tile.y), e->targetZ = int16_t(tile.z);
  double sx = 0, sy = 0;
  LocationScreenPoint(tile, true, &sx, &sy);
  e->SetScreen(sx, sy);
  e->destX = e->x, e->destY = e->y;
  e->drawItem = new CMissileDrawItem(e);
  e->drawItem->posX = tile.x;
  e->drawItem->posY = tile.y;
  e->drawItem->posZ = tile.z;
  e->drawItem->Relink();
  return e;
}

// Appended at the end of the mobile's list; the mobile is drawn again.
void CMissileGump::Attach() {
  CMobile* m = targetMobile;
  CMissileGump** link = reinterpret_cast<CMissileGump**>(&m->attachedEffects);
  while (*link) link = &(*link)->nextAttached;
  *link = this;
  nextAttached = nullptr;
  if (m->inDrawList) m->AddToDrawList();
}

void CMissileGump::Detach() {
  CMobile* m = targetMobile;
  for (CMissileGump** link = reinterpret_cast<CMissileGump**>(&m->attachedEffects); *link;
       link = &(*link)->nextAttached)
    if (*link == this) {
      *link = nextAttached;
      break;
    }
  nextAttached = nullptr;
  if (m->inDrawList) m->AddToDrawList();
}

void CMissileGump::Explode(uint16_t graphic, int32_t z, int32_t duration) {
  EffectArgs a;
  a.kind = kEffectFixedAt;
  a.graphic = graphic;
  a.from = EffectPoint{targetX, targetY, z};
  a.speed = uint8_t(kExplosionSpeed);
  a.duration = uint8_t(duration);
  a.hue = hue;
  a.blendMode = blendMode;
  CGumpManager::AddGump(NewFixedAt(a), nullptr, 1);
}

void CMissileGump::NextFrame() {
  if (animated) {
    const AnimDataEntry* entry = GetAnimDataEntry(firstGraphic);
    if (!entry || entry->frameCount == 0) return;
    if (++animFrame >= entry->frameCount) animFrame = 0;
    currentGraphic = uint16_t(firstGraphic + entry->frames[animFrame]);
    frameDelay = entry->interval;
  } else if (randomFrames) {
    currentGraphic = uint16_t(firstGraphic + RandomBelow(lastGraphic - firstGraphic + 1));
  } else if (reverse) {
    if (currentGraphic <= firstGraphic) {
      if (bounce) {
        reverse = false;
        currentGraphic = std::min<uint16_t>(uint16_t(firstGraphic + 1), lastGraphic);
      } else {
        currentGraphic = lastGraphic;
      }
    } else {
      --currentGraphic;
    }
  } else if (currentGraphic >= lastGraphic) {
    if (bounce) {
      reverse = true;
      currentGraphic = std::max<uint16_t>(uint16_t(lastGraphic - 1), firstGraphic);
    } else {
      currentGraphic = firstGraphic;
    }
  } else {
    ++currentGraphic;
  }
}

// The flight's step; false when the effect ended (it is deleted then).
bool CMissileGump::StepMoving() {
  if (targetMobile) {
    CMobile* m = targetMobile;
    if (m->x != targetX || m->y != targetY || m->z != targetZ) {
      targetX = m->x, targetY = m->y, targetZ = m->z;
      double dx = 0, dy = 0;
      MobileScreenPoint(m, &dx, &dy);
      destX = int32_t(dx), destY = int32_t(dy);
      AimAt(dx - screenX, dy - screenY, drawItem->posX, drawItem->posY, drawItem->posZ);
    }
    // Within 24 pixels on both axes it has arrived; so has a fast one whose
    // next step would carry it past its target, which it would otherwise
    // overshoot and chase for ever.
    const bool near = std::abs(destX - screenX) <= kArrivalPixels && std::abs(destY - screenY) <= kArrivalPixels;
    if (near || std::hypot(destX - screenX, destY - screenY) <= speedFactor) {
      if (explode) Explode(kExplosionAtMobile, targetZ + 1, kExplosionAtMobileFrames);
      delete this;
      return false;
    }
    SetScreen(screenX + stepScreenX, screenY + stepScreenY);
    return true;
  }
  SetScreen(screenX + stepScreenX, screenY + stepScreenY);
  if (stepsLeft-- <= 1) {
    if (explode) Explode(kExplosionAtLocation, targetZ, kExplosionAtLocationFrames);
    delete this;
    return false;
  }
  return true;
}

// The life of a fixed effect after its frame step; false when it ended.
bool CMissileGump::StepFixed(uint16_t before) {
  if (stepsLeft-- <= 1) {
    delete this;
    return false;
  }
  if (currentGraphic == before) return true;
  if (drawItem)
    drawItem->Relink();   // the new frame may be of another size
  else if (targetMobile && targetMobile->inDrawList)
    targetMobile->AddToDrawList();
  return true;
}

void CMissileGump::Update() {
  KeptLook();
  if (!drawItem && !(fixed && targetMobile)) {
    delete this;
    return;
  }
  if (!fixed && !StepMoving()) return;
  const uint16_t before = currentGraphic;
  if (++frameTick >= frameDelay) {
    frameTick = 0;
    NextFrame();
  }
  if (fixed) {
    StepFixed(before);
    return;
  }
  drawItem->posX += drawItem->stepX;
  drawItem->posY += drawItem->stepY;
  drawItem->posZ += drawItem->stepZ;
  drawItem->Relink();
}

void CMissileGump::ShiftAll(int32_t dx, int32_t dy) {
  ForEachEffect(AnyEffect, [dx, dy](CMissileGump* e) {
    e->SetScreen(e->screenX + dx, e->screenY + dy);
    e->destX += dx;
    e->destY += dy;
  });
}

void CMissileGump::DeleteAll() {
  ForEachEffect(AnyEffect, [](CMissileGump* e) { delete e; });
}

void CMissileGump::DeleteAttachedTo(CMobile* mobile) {
  // An attached effect leaves the list as it goes (its destructor detaches
  // it), so the head is always a whole effect.
  while (auto* e = static_cast<CMissileGump*>(mobile->attachedEffects)) delete e;
}

void CMissileGump::DeleteAimedAt(CMobile* mobile) {
  auto aimed = [mobile](CMissileGump* e) { return e->targetMobile == mobile; };
  ForEachEffect(aimed, [&](CMissileGump* e) {
    if (aimed(e)) delete e;
  });
}

CMissileGump* MakeGraphicalEffect(const EffectArgs& a) {
  switch (a.kind) {
    case kEffectMoving: return CMissileGump::NewMoving(a);
    case kEffectLightning: return a.source ? CMissileGump::NewLightning(EffectPoint{}, a.source) : nullptr;
    case kEffectFixedAt: return CMissileGump::NewFixedAt(a);
    case kEffectFixedOn: return CMissileGump::NewFixedOn(a);
    default: return nullptr;
  }
}

void CreateGraphicalEffectEx(const EffectArgs& args) {
  if (RecordEffect(args, true)) return;
  if (CMissileGump* e = MakeGraphicalEffect(args)) CGumpManager::AddGump(e, nullptr, 1);
}

void CreateGraphicalEffect(EffectArgs args) {
  args.hue = 0;
  args.blendMode = 0;
  if (RecordEffect(args, false)) return;
  if (CMissileGump* e = MakeGraphicalEffect(args)) CGumpManager::AddGump(e, nullptr, 1);
}

namespace {

void AddMoving(uint16_t graphic, CMobile* from, const EffectPoint& fromTile, CMobile* to, const EffectPoint& toTile,
               uint8_t speed, bool fixedDirection, bool explode) {
  EffectArgs a;
  a.graphic = graphic;
  a.source = from;
  a.target = to;
  a.from = fromTile;
  a.to = toTile;
  a.speed = speed;
  a.fixedDirection = fixedDirection;
  a.explode = explode;
  CGumpManager::AddGump(CMissileGump::NewMoving(a), nullptr, 1);
}

}  // namespace

void NewMissileLocToLoc(uint16_t graphic, const EffectPoint& from, const EffectPoint& to, uint8_t speed,
                        bool fixedDirection, bool explode) {
  AddMoving(graphic, nullptr, from, nullptr, to, speed, fixedDirection, explode);
}

void NewMissileLocToObj(uint16_t graphic, const EffectPoint& from, CMobile* to, uint8_t speed, bool fixedDirection,
                        bool explode) {
  AddMoving(graphic, nullptr, from, to, EffectPoint{}, speed, fixedDirection, explode);
}

void NewMissileObjToLoc(uint16_t graphic, CMobile* from, const EffectPoint& to, uint8_t speed, bool fixedDirection,
                        bool explode) {
  AddMoving(graphic, from, EffectPoint{}, nullptr, to, speed, fixedDirection, explode);
}

void NewMissileObjToObj(uint16_t graphic, CMobile* from, CMobile* to, uint8_t speed, bool fixedDirection,
                        bool explode) {
  AddMoving(graphic, from, EffectPoint{}, to, EffectPoint{}, speed, fixedDirection, explode);
}

void NewLightningAt(const EffectPoint& at) { CGumpManager::AddGump(CMissileGump::NewLightning(at, nullptr), nullptr, 1); }
