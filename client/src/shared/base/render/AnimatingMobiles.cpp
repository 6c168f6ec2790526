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
#include "data/DataChanges.h"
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

// A parked action's pace past which it is stepped every walk instead: the
// skipped walks are counted in 32 bits of the pace's period.
constexpr int32_t kMostParkedPace = 1 << 20;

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
    // A parked one is judged by all its pictures until it is due: its
    // frame of now is not brought up to date for the judging.
    const bool reaches = Parked(m) ? Meets(parked_[size_t(m->actionListIndex)].reach, reach_) : !StaysOutOf(m, reach_);
    if (columnMoved || reaches) Settle(m);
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
  Unpark(m);
  const int32_t slot = m->putOffSlot;
  m->putOffSlot = -1;
  // A list dropped by Clear holds no slot of the mobile any more.
  if (slot < 0 || size_t(slot) >= putOff_.size() || putOff_[size_t(slot)] != m) return;
  putOff_[size_t(slot)] = putOff_.back();
  putOff_[size_t(slot)]->putOffSlot = slot;
  putOff_.pop_back();
}

void AnimatingMobiles::Start(CMobile* mobile) {
  if (!mobile || mobile->actionListIndex != -1) return;
  mobile->actionListIndex = int32_t(mobiles_.size());
  mobiles_.push_back(mobile);
  due_.push_back(0);
  parked_.emplace_back();
}

bool AnimatingMobiles::Parked(const CMobile* m) {
  const int32_t slot = m->actionListIndex;
  return slot >= 0 && size_t(slot) < mobiles_.size() && mobiles_[size_t(slot)] == m && due_[size_t(slot)] != 0;
}

void AnimatingMobiles::Unpark(CMobile* m) {
  if (!Parked(m)) return;
  const size_t slot = size_t(m->actionListIndex);
  // The walk under way has not yet come to the slots from the one it is at.
  const uint64_t upTo = walking_ && slot >= walkAt_ ? walks_ - 1 : walks_;
  const int64_t skipped = int64_t(upTo - parked_[slot].since);
  due_[slot] = 0;
  --parkedCount_;
  // A step comes at the walk whose counter, before it counts, passes the
  // pace: the first `first` walks after the parking, then every pace + 2
  // (the step sets the counter back to 0). Each was a frame change put
  // off, its rectangle taken from the memo.
  const int64_t timer = m->actionFrameTimer, period = int64_t(m->actionTiming) + 2;
  const int64_t first = std::max<int64_t>(1, period - timer);
  if (skipped < first) {
    m->actionFrameTimer = int32_t(timer + skipped);
    return;
  }
  const int64_t steps = 1 + (skipped - first) / period;
  m->actionFrameTimer = int32_t((skipped - first) % period);
  m->actionFrame += int32_t(m->actionReverse ? -steps : steps);
  CMobile::placementsPutOff += steps;
  CMobile::actionRectsKept += steps;
}

void AnimatingMobiles::UnparkAll() {
  for (size_t i = 0; i < mobiles_.size() && parkedCount_ != 0; ++i)
    if (due_[i] != 0 && mobiles_[i]) Unpark(mobiles_[i]);
}

void AnimatingMobiles::Park(size_t slot, CMobile* m) {
  if (m->attachedEffects || m->actionTiming < 0 || m->actionTiming > kMostParkedPace || m->actionFrameTimer < 0 ||
      !m->actionPlaying || m->dying)
    return;
  // The kept rectangle of the frame shown, asked without the marks its
  // asking leaves (the step that put the mobile off left them already);
  // the frame count the memo gives is the one the steps would store.
  const int32_t countBefore = m->actionFrameCount;
  const int64_t keptBefore = CMobile::actionRectsKept;
  ScreenRect now;
  const bool kept = m->KeptActionRect(&now);
  m->actionFrameCount = countBefore;
  CMobile::actionRectsKept = keptBefore;
  const CMobile::ActionRectMemo& memo = m->actionRectMemo;
  if (!kept || (memo.bodyFrames != CMobile::ActionRectMemo::kNoBodyGroup && memo.bodyFrames != countBefore)) return;
  ScreenRect reach = m->Rect();
  Widen(&reach, now);
  if (Meets(reach, reach_)) return;
  // The frames are kept relative to one anchor, which the steps leave.
  const CMobile::ActionRectMemo::Rect& shown = memo.frames[m->actionFrame];
  const int32_t anchorX = now.left - shown.left, anchorY = now.top - shown.top;
  // The steps that only change the frame, each to one kept, out of the
  // window and silent: the walk of the first that does more is due.
  const int64_t period = int64_t(m->actionTiming) + 2;
  uint64_t due = walks_ + uint64_t(std::max<int64_t>(1, period - m->actionFrameTimer));
  for (int32_t frame = m->actionFrame;;) {
    const bool plain = m->actionReverse ? frame != 0 && frame <= countBefore : frame < countBefore - 1;
    const int32_t next = m->actionReverse ? frame - 1 : frame + 1;
    if (!plain || next < 0 || next >= CMobile::ActionRectMemo::kFrames || !(memo.known >> next & 1)) break;
    const CMobile::ActionRectMemo::Rect& f = memo.frames[next];
    const ScreenRect r{anchorX + f.left, anchorY + f.top, anchorX + f.right, anchorY + f.bottom};
    if (Meets(r, reach_) || CMobile::FootstepSound(m->actionId + m->actionRepeatLeft, next) != 0) break;
    Widen(&reach, r);
    frame = next;
    due += uint64_t(period);
  }
  // Parked only when at least one walk is skipped.
  if (due < walks_ + 2) return;
  if (parkedCount_ == 0) parkedStamp_ = DataChanges::Count();
  due_[slot] = due;
  parked_[slot] = ParkedAt{walks_, reach};
  ++parkedCount_;
}

void AnimatingMobiles::Compact() {
  // The walk goes by slot: its slots stay where they are until it ends.
  if (emptied_ == 0 || walking_) return;
  size_t kept = 0;
  for (size_t i = 0; i < mobiles_.size(); ++i) {
    CMobile* m = mobiles_[i];
    if (!m) continue;
    m->actionListIndex = int32_t(kept);
    due_[kept] = due_[i];
    parked_[kept] = parked_[i];
    mobiles_[kept++] = m;
  }
  mobiles_.resize(kept);
  due_.resize(kept);
  parked_.resize(kept);
  emptied_ = 0;
}

const std::vector<CMobile*>& AnimatingMobiles::Mobiles() {
  Compact();
  return mobiles_;
}

int32_t AnimatingMobiles::Stop(CMobile* mobile, int32_t direction) {
  if (!mobile) return 0;
  Unpark(mobile);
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

// Read only, before any step; counted only as far as the bound. The
// parked ones stand out of sight.
bool AnimatingMobiles::StepsInSightPassTheBound() {
  const ScreenRect view = ViewRect();
  int32_t count = 0;
  Compact();
  for (size_t i = 0; i < mobiles_.size(); ++i) {
    const CMobile* m = mobiles_[i];
    if (due_[i] == 0 && m->actionFrameTimer > m->actionTiming && m->inDrawList && Meets(m->Rect(), view) &&
        DrawManager::ChangesPassTheBound(++count))
      return true;
  }
  return false;
}

void AnimatingMobiles::UpdateAll() {
  // A crowd whose steps in sight would pass the bound of a frame drawn
  // whole asks for the whole frame before stepping: the steps then skip
  // the rectangles and hidden tests that the frame would gather only to
  // throw them away once the bound is passed.
  //
  // The parked ones whose pictures the view came near, and all of them
  // when the data their kept rectangles came from changed, are taken back
  // first, as they stood after the last walk.
  SettleForView();
  if (parkedCount_ != 0 && DataChanges::Count() != parkedStamp_) UnparkAll();
  if (!WholeViewDirty() && StepsInSightPassTheBound()) DrawManager::BindToFullRedraw();
  // A mobile started by a step is appended and stepped in this walk too.
  ++walks_;
  walking_ = true;
  for (size_t i = 0; i < mobiles_.size(); ++i) {
    walkAt_ = i;
    if (due_[i] > walks_) continue;
    if (i + kFetchAhead < mobiles_.size() && due_[i + kFetchAhead] <= walks_) FetchCounter(mobiles_[i + kFetchAhead]);
    CMobile* m = mobiles_[i];
    if (!m) continue;
    if (due_[i] != 0) Unpark(m);
    // A frame stays for delay + 2 steps: the counter passes the delay, then
    // the advance sets it back to 0.
    if (m->actionFrameTimer++ > m->actionTiming) Advance(m);
    // The step may have emptied the slot (and released the mobile).
    if (mobiles_[i] == m && m->putOffSlot >= 0) Park(i, m);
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
  due_.clear();
  parked_.clear();
  parkedCount_ = 0;
  emptied_ = 0;
  walking_ = false;
  putOff_.clear();
  reach_ = ScreenRect{};
  for (MissileRecord* r : missiles_) delete r;
  missiles_.clear();
}

int32_t RadiansToAngle256(float radians) { return int32_t(double(radians) * 128 * 0.31831724770174946); }
