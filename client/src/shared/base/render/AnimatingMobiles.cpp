#include "render/AnimatingMobiles.h"

#include <algorithm>

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "render/DirtyRect.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/EffectSequence.h"
#include "render/RotatedSprite.h"
#include "render/SkipDraw.h"
#include "render/Spans.h"
#include "app/Presentation.h"
#include "world/DeathLinks.h"
#include "world/Mobile.h"

namespace {

constexpr uint16_t kAnimatedMissile = 682;
constexpr int32_t kAnimatedMissileFrames = 8;
constexpr int32_t kMissileMargin = 60;
constexpr int32_t kItemArtBase = 0x4000;

// Every frame change: put off, or the mobile brought up to date where it
// stands, or out of the draw list, changed and back in; the old and the
// new rectangle are dirtied as their union.
template <class Change>
void Relink(CMobile* m, Change change) {
  change();
  m->actionFrameTimer = 0;
  if (AnimatingMobiles::PutOff(m)) return;
  const DirtyRectUnion dirtied;
  m->RelinkForNewLook();
}

// The walk over the list fetches a mobile's step counter this many places
// ahead: the crowd's mobiles lie far apart in memory, and a redraw between
// two walks has pushed them out of the caches.
constexpr size_t kFetchAhead = 8;

void FetchCounter(const CMobile* m) {
  if (m) __builtin_prefetch(&m->actionFrameTimer);
}

// The window a put-off placement is judged against reaches this far past
// the view on every side, so that a walk's scrolls judge them again only
// every few steps.
constexpr int32_t kReachMargin = 32;

ScreenRect ViewRect() {
  return ScreenRect{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + GetGameWindowWidth(),
                    DrawView::offsetY + GetGameWindowHeight()};
}

bool Holds(const ScreenRect& outer, const ScreenRect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// Touching counts: the redraw's own test of an item against its window.
bool Meets(const ScreenRect& a, const ScreenRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Whether the mobile's pictures, the one placed and the one of its frame
// of now, stay out of the window: false also when the frame's rectangle
// would have to be worked out (the relink then works it out). The placed
// one first: a mobile in view is then relinked without asking the memo.
bool StaysOutOf(CMobile* m, const ScreenRect& reach) {
  ScreenRect now;
  return !Meets(m->Rect(), reach) && m->KeptActionRect(&now) && !Meets(now, reach);
}

}  // namespace

bool AnimatingMobiles::PutOff(CMobile* m) {
  // Only the state a relink in place would take: a mobile linked where it
  // stands at its own draw height, not the player (the view follows it).
  if (!CMobile::putOffUnreachable || !m->inDrawList || m->notInWorld || m->IsPlayer() ||
      m->drawZ != m->z + (m->GetHeight() > 0 ? 1 : 0))
    return false;
  SettleForView();
  if (!StaysOutOf(m, reach_)) return false;
  if (m->putOffSlot < 0) {
    m->putOffSlot = int32_t(putOff_.size());
    putOff_.push_back(m);
  }
  ++CMobile::placementsPutOff;
  m->PlayFootsteps();
  return true;
}

void AnimatingMobiles::SettleForView() { SettleFor(ViewRect()); }

void AnimatingMobiles::SettleFor(const ScreenRect& world) {
  if (reachColumn_ == DrawView::viewColumn && Holds(reach_, world)) return;
  // The rectangles placed with another view column are in other pixels.
  const bool columnMoved = reachColumn_ != DrawView::viewColumn;
  ScreenRect reach = ViewRect();
  Widen(&reach, world);
  reach_ = ScreenRect{reach.left - kReachMargin, reach.top - kReachMargin, reach.right + kReachMargin,
                      reach.bottom + kReachMargin};
  reachColumn_ = DrawView::viewColumn;
  // From the back: a settled one leaves its slot to the last, seen already.
  for (size_t i = putOff_.size(); i-- > 0;) {
    if (i >= putOff_.size()) continue;
    CMobile* m = putOff_[i];
    if (columnMoved || !StaysOutOf(m, reach_)) Settle(m);
  }
}

void AnimatingMobiles::Settle(CMobile* m) {
  if (m->putOffSlot < 0) return;
  Forget(m);
  // The steps' footsteps were played as they were put off.
  const bool held = CMobile::footstepsHeld;
  CMobile::footstepsHeld = true;
  {
    const DirtyRectUnion dirtied;
    m->RelinkForNewLook();
  }
  CMobile::footstepsHeld = held;
}

void AnimatingMobiles::Forget(CMobile* m) {
  const int32_t slot = m->putOffSlot;
  m->putOffSlot = -1;
  // A list dropped by Clear holds no slot of the mobile any more.
  if (slot < 0 || size_t(slot) >= putOff_.size() || putOff_[size_t(slot)] != m) return;
  putOff_[size_t(slot)] = putOff_.back();
  putOff_[size_t(slot)]->putOffSlot = slot;
  putOff_.pop_back();
}

void AnimatingMobiles::Start(CMobile* mobile) {
  if (!IsLivePointer(mobile) || mobile->actionListIndex != -1) return;
  mobile->actionListIndex = int32_t(mobiles_.size());
  mobiles_.push_back(mobile);
}

void AnimatingMobiles::Compact() {
  // The walk goes by slot: its slots stay where they are until it ends.
  if (emptied_ == 0 || walking_) return;
  size_t kept = 0;
  for (CMobile* m : mobiles_) {
    if (!m) continue;
    m->actionListIndex = int32_t(kept);
    mobiles_[kept++] = m;
  }
  mobiles_.resize(kept);
  emptied_ = 0;
}

const std::vector<CMobile*>& AnimatingMobiles::Mobiles() {
  Compact();
  return mobiles_;
}

int32_t AnimatingMobiles::Stop(CMobile* mobile, int32_t direction) {
  if (!IsLivePointer(mobile)) return 0;
  const bool dying = mobile->dying != 0;
  if (mobile->actionListIndex >= 0) {
    mobile->actionPlaying = 0;
    mobile->RelinkForNewLook();
    // A list dropped by Clear holds no slot of the mobile any more.
    const size_t slot = size_t(mobile->actionListIndex);
    if (slot < mobiles_.size() && mobiles_[slot] == mobile) {
      mobiles_[slot] = nullptr;
      ++emptied_;
    }
    mobile->actionListIndex = -1;
  }
  // A sequence that started this action goes on with its next event.
  SequenceActionEnded(mobile);
  if (dying && !mobile->IsPlayer()) {
    // The corpse takes the direction the death links saved; the dying
    // mobile is released.
    (void)direction;
    OnActionStopped(mobile, false);
    return 1;
  }
  mobile->dying = 0;
  return 0;
}

void AnimatingMobiles::Advance(CMobile* m) {
  if (m->actionReverse) {
    if (m->actionFrame != 0 && m->actionFrame <= m->actionFrameCount) {
      Relink(m, [m] { --m->actionFrame; });
    } else if (m->actionRepeatLeft != 0) {
      Relink(m, [m] {
        --m->actionRepeatLeft;
        m->actionFrame = m->actionFrameCount - 1;
      });
    } else if (m->actionRepeatFlag) {
      Relink(m, [m] {
        m->actionReverse = 0;
        m->actionRepeatFlag = 0;
        ++m->actionFrame;
      });
    } else {
      Stop(m, 0);
    }
    return;
  }
  if (m->actionFrame < m->actionFrameCount - 1) {
    Relink(m, [m] { ++m->actionFrame; });
  } else if (m->actionRepeatLeft != m->actionRepeat - 1) {
    Relink(m, [m] {
      ++m->actionRepeatLeft;
      m->actionFrame = 0;
    });
  } else if (m->actionRepeatFlag) {
    Relink(m, [m] {
      m->actionReverse = 1;
      m->actionRepeatFlag = 0;
      --m->actionFrame;
    });
  } else {
    Stop(m, 0);
  }
}

void AnimatingMobiles::StepMissile(std::list<MissileRecord*>::iterator at) {
  MissileRecord* r = *at;
  if (r->graphic == kAnimatedMissile) r->frameOffset = uint8_t((r->frameOffset + 1) % kAnimatedMissileFrames);
  if (++r->step >= r->steps) {
    missiles_.erase(at);
    delete r;
    return;
  }
  r->x += r->dx;
  r->y += r->dy;
  const SkipImage art = GetArtImage(r->graphic + r->frameOffset + kItemArtBase);
  const int32_t px = int32_t(r->x), py = int32_t(r->y);
  ScreenRect dirty{px - kMissileMargin, py - kMissileMargin, px + art.width + kMissileMargin,
                   py + art.height + kMissileMargin};
  DirtyRect(dirty);
  ScreenRect clip{std::max(dirty.left, 0), std::max(dirty.top, 0),
                  std::min(dirty.right, GetGameWindowWidth() - 1), std::min(dirty.bottom, GetGameWindowHeight() - 1)};
  const int32_t dx = int16_t(px), dy = int16_t(py);
  if (!art.empty()) {
    if (r->hue != 0) {
      if (r->blendMode == 0) {
        DrawRotatedGreyHue(art, clip, dx, dy, r->angle, r->hue);
      } else {
        SelectBlendTable(r->blendMode);
        DrawRotatedHueBlend(art, clip, dx, dy, r->angle, r->hue);
      }
    } else if (r->blendMode == 0) {
      DrawRotated(art, clip, dx, dy, r->angle);
    } else {
      SelectBlendTable(r->blendMode);
      DrawRotatedBlend(art, clip, dx, dy, r->angle);
    }
  }
  r->lastX = r->x + float(DrawView::offsetX);
  r->lastY = r->y + float(DrawView::offsetY);
}

namespace {

// Whether the mobiles that step at this update where they stand in sight
// (each will dirty its rectangles) pass the bound of a frame drawn whole.
// Read only, before any step; counted only as far as the bound.
bool StepsInSightPassTheBound() {
  const ScreenRect view = ViewRect();
  int32_t count = 0;
  for (const CMobile* m : AnimatingMobiles::Mobiles())
    if (m->actionFrameTimer > m->actionTiming && m->inDrawList && Meets(m->Rect(), view) &&
        DrawManager::ChangesPassTheBound(++count))
      return true;
  return false;
}

}  // namespace

void AnimatingMobiles::UpdateAll() {
  // A crowd whose steps in sight would pass the bound of a frame drawn
  // whole asks for the whole frame before stepping: the steps then skip
  // the rectangles and hidden tests that the frame would gather only to
  // throw them away once the bound is passed.
  if (!WholeViewDirty() && StepsInSightPassTheBound()) DrawManager::BindToFullRedraw();
  // A mobile started by a step is appended and stepped in this walk too.
  walking_ = true;
  for (size_t i = 0; i < mobiles_.size(); ++i) {
    if (i + kFetchAhead < mobiles_.size()) FetchCounter(mobiles_[i + kFetchAhead]);
    CMobile* m = mobiles_[i];
    if (!m) continue;
    // A frame stays for delay + 2 steps: the counter passes the delay, then
    // the advance sets it back to 0.
    if (m->actionFrameTimer++ > m->actionTiming) Advance(m);
  }
  walking_ = false;
  Compact();
  for (auto it = missiles_.begin(); it != missiles_.end();) {
    auto at = it++;
    StepMissile(at);
  }
}

// At exit the mobiles may be gone already (they skip their tear-down while
// the program quits), so the list is dropped without reading them.
void AnimatingMobiles::Clear() {
  mobiles_.clear();
  emptied_ = 0;
  walking_ = false;
  putOff_.clear();
  reach_ = ScreenRect{};
  for (MissileRecord* r : missiles_) delete r;
  missiles_.clear();
}

int32_t RadiansToAngle256(float radians) { return int32_t(double(radians) * 128 * 0.31831724770174946); }
