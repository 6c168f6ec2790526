/*
 * Records effects, mobile actions and sounds as byte events of a CSequence while recording is on,
 * then plays them back in order, the whole list as many times as asked. Mobiles are kept as
 * serials and looked up again at playback. A sound lets playback go straight on, while an effect
 * or action holds the sequence until its end is reported. That report only queues the sequence;
 * RunReady must then be called to take it to its next event. A sequence deletes itself after its
 * last pass.
 */
#include "render/EffectSequence.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "audio/AudioServices.h"
#include "gumps/GumpManager.h"
#include "render/AnimatingMobiles.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

// What an effect event keeps: the factory's values with the mobiles as
// serials (0: none).
struct EffectEventData {
  EffectArgs args;
  uint32_t sourceSerial = 0;
  uint32_t targetSerial = 0;
};

struct ActionEventData {
  uint32_t serial = 0;
  int32_t action = 0, frames = 0, delay = 0, repeatCount = 0, backwards = 0, repeat = 0;
};

// The sound event's 8 bytes: id, x, y, z.
struct SoundEventData {
  int16_t id = 0, x = 0, y = 0, z = 0;
};

// The events are stored and read back with plain byte copies, which the language allows only for
// trivially copyable types.
static_assert(std::is_trivially_copyable_v<EffectEventData> && std::is_trivially_copyable_v<ActionEventData> &&
              std::is_trivially_copyable_v<SoundEventData>);

std::vector<CSequence*>& Live() {
  static std::vector<CSequence*> sequences;
  return sequences;
}

// Sequences whose awaited event has ended, in the order they will go on.
std::vector<CSequence*>& Ready() {
  static std::vector<CSequence*> sequences;
  return sequences;
}

// The mobiles whose replayed action a sequence waits for.
struct ActionWait {
  CMobile* mobile;
  CSequence* sequence;
};
// Holds at most one entry for a mobile: Replay ends an earlier wait on it before adding its own.
std::vector<ActionWait>& ActionWaits() {
  static std::vector<ActionWait> waits;
  return waits;
}

uint32_t SerialOf(CMobile* m) { return m ? m->serial() : 0; }

// The event type of an effect request; -1 for one that makes nothing.
int32_t EffectEventType(const EffectArgs& a) {
  switch (a.kind) {
    case kEffectFixedAt: return kSeqFixedAt;
    case kEffectFixedOn: return a.source ? int32_t(kSeqFixedOn) : -1;
    case kEffectLightning: return a.source ? int32_t(kSeqLightningOn) : -1;
    case kEffectMoving:
      if (a.source) return a.target ? kSeqMobileToMobile : kSeqMobileToLoc;
      return a.target ? kSeqLocToMobile : kSeqLocToLoc;
    default: return -1;
  }
}

template <class T>
T Unpack(const std::vector<uint8_t>& bytes) {
  // A record shorter than T leaves the remaining bytes at their defaults, and a longer one is cut
  // to T's size.
  T value{};
  std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof value));
  return value;
}

}  // namespace

CSequence::CSequence() {
  KOReport::message("CSequence::CSequence(): begin.\n");
  LiveObjects::Add(this);
  Live().push_back(this);
}

// Leaves the lists, so neither RunReady nor SequenceActionEnded can reach a deleted sequence.
CSequence::~CSequence() {
  LiveObjects::Remove(this);
  std::erase(Live(), this);
  std::erase(Ready(), this);
  std::erase_if(ActionWaits(), [this](const ActionWait& w) { return w.sequence == this; });
  if (current_sequence_ == this) current_sequence_ = nullptr;
}

void CSequence::Append(uint32_t type, const void* data, size_t length) {
  Event e;
  e.type = type;
  const auto* bytes = static_cast<const uint8_t*>(data);
  e.data.assign(bytes, bytes + length);
  events_.push_back(std::move(e));
}

// True means the event has started something the sequence must wait for. False means go on at
// once, which covers sounds as well as events that can't be played, such as one whose mobile is
// gone.
bool CSequence::Replay(size_t index) {
  if (index >= events_.size()) return false;
  const Event& e = events_[index];
  const uint32_t type = e.type < kSeqHuedBase ? e.type : e.type - kSeqHuedBase;
  if (e.type == kSeqSound) {
    const auto s = Unpack<SoundEventData>(e.data);
    Audio().PlaySoundAt(s.id, s.x, s.y, s.z, 1.0f, 0, 0, 0);
    return false;
  }
  if (e.type == kSeqAction) {
    const auto a = Unpack<ActionEventData>(e.data);
    CMobile* m = MobileBySerial(a.serial);
    if (!m) return false;
    // A sequence still waiting on this mobile's action goes on now.
    SequenceActionEnded(m);
    const bool linked = m->inDrawList != 0;
    if (linked) m->RemoveFromDrawList();
    // Every recorded value is applied, as the action's own start would: a
    // repeat count left from an earlier action (0 for a mobile that never
    // played one) would make the action run forever and the sequence stall.
    m->actionId = a.action;
    m->actionFrameCount = a.frames;
    m->actionTiming = a.delay;
    // Backwards with 5 frames and a repeat count of 3 starts at frame 4 with 2 repeats left;
    // forwards starts at frame 0 with 0 left.
    m->actionFrame = a.backwards ? a.frames - 1 : 0;
    m->actionRepeatLeft = a.backwards ? a.repeatCount - 1 : 0;
    m->actionReverse = a.backwards;
    m->actionRepeat = a.repeatCount;
    m->actionRepeatFlag = a.repeat;
    m->actionFrameTimer = 0;
    m->actionPlaying = 1;
    ActionWaits().push_back(ActionWait{m, this});
    AnimatingMobiles::Start(m);
    if (linked) m->AddToDrawList();
    return true;
  }
  if (e.type >= kSeqTypeCount || type > kSeqMobileToMobile) return false;
  EffectEventData d = Unpack<EffectEventData>(e.data);
  d.args.source = nullptr;
  d.args.target = nullptr;
  // A serial of 0 means the effect had no such mobile and passes; a recorded serial that no longer
  // finds a mobile drops the event.
  if (d.sourceSerial && !(d.args.source = MobileBySerial(d.sourceSerial))) return false;
  if (d.targetSerial && !(d.args.target = MobileBySerial(d.targetSerial))) return false;
  // The recorded args hold hue and blend mode even for an event recorded as unhued, so they are
  // cleared here.
  if (e.type < kSeqHuedBase) d.args.hue = d.args.blendMode = 0;
  CMissileGump* effect = MakeGraphicalEffect(d.args);
  if (!effect) return false;
  effect->sequence = this;
  CGumpManager::AddGump(effect, nullptr, 1);
  return true;
}

// Marking twice before RunReady counts once, so a sequence isn't moved two events on.
void CSequence::Next() {
  if (std::find(Ready().begin(), Ready().end(), this) == Ready().end()) Ready().push_back(this);
}

// False means the sequence has deleted itself, and the caller must not touch it again. With 2
// events and repeats of 3, repeats falls to 2 and then 1 as passes end, and the end of the third
// pass deletes it.
bool CSequence::Advance() {
  if (++current_ < events_.size()) return true;
  if (repeats <= 1) {
    delete this;
    return false;
  }
  --repeats;
  current_ = 0;
  return true;
}

// Plays from the current event until one has to be waited for or the sequence is finished.
void CSequence::Run() {
  while (!Replay(current_))
    if (!Advance()) return;
}

bool CSequence::AnyReady() { return !Ready().empty(); }

void CSequence::RunReady() {
  // A sequence that plays on may end another event at once (and mark it
  // ready again), so the list is taken one at a time.
  while (!Ready().empty()) {
    CSequence* s = Ready().front();
    // Taken off before it runs: Next skips a sequence already in the list, so a mark made during
    // Run would be lost, and Advance may delete it.
    Ready().erase(Ready().begin());
    if (s->Advance()) s->Run();
  }
}

// Zero starts a recording; any other value ends it and plays the result that many times, starting
// at once.
void CSequence::HandleSequencePacket(uint8_t value) {
  if (value == 0) {
    if (recording_) {
      CGumpManager::OpenMessageBox("already sequencing!", nullptr, false, false, false);
      return;
    }
    recording_ = 1;
    current_sequence_ = new CSequence;
    return;
  }
  if (!recording_) {
    CGumpManager::OpenMessageBox("not sequencing!", nullptr, false, false, false);
    return;
  }
  recording_ = 0;
  CSequence* s = current_sequence_;
  if (!s) return;
  s->repeats = value;
  s->current_ = 0;
  if (s->events_.empty()) {
    delete s;
    return;
  }
  s->Run();
}

CSequence* CSequence::CurrentSequence() { return current_sequence_; }

bool CSequence::IsLive(const CSequence* sequence) { return IsLivePointer(sequence); }

size_t CSequence::LiveCount() { return Live().size(); }

void CSequence::EffectEnded(CSequence* sequence) {
  if (sequence) sequence->Next();
}

// The destructor takes each sequence out of Live, which is what ends the loop.
void CSequence::Shutdown() {
  while (!Live().empty()) delete Live().back();
  Ready().clear();
  ActionWaits().clear();
  recording_ = 0;
  current_sequence_ = nullptr;
}

// False when nothing is being recorded. A request that would make no effect returns true with
// nothing appended.
bool RecordEffect(const EffectArgs& args, bool hued) {
  if (!CSequence::IsRecording() || !CSequence::CurrentSequence()) return false;
  const int32_t type = EffectEventType(args);
  if (type < 0) return true;
  EffectEventData d;
  d.args = args;
  // The pointers may not outlive the recording, so only the serials are kept.
  d.args.source = d.args.target = nullptr;
  d.sourceSerial = SerialOf(args.source);
  d.targetSerial = SerialOf(args.target);
  CSequence::CurrentSequence()->Append(uint32_t(type) + (hued ? uint32_t(kSeqHuedBase) : 0u), &d, sizeof d);
  return true;
}

bool RecordAction(CMobile* mobile, int32_t action, int32_t frames, int32_t delay, int32_t repeatCount,
                  int32_t backwards, int32_t repeat) {
  if (!CSequence::IsRecording() || !CSequence::CurrentSequence() || !mobile) return false;
  const ActionEventData d{mobile->serial(), action, frames, delay, repeatCount, backwards, repeat};
  CSequence::CurrentSequence()->Append(kSeqAction, &d, sizeof d);
  return true;
}

bool RecordSound(int32_t id, int32_t x, int32_t y, int32_t z) {
  if (!CSequence::IsRecording() || !CSequence::CurrentSequence()) return false;
  // Values are narrowed to 16 bits: 70000 would be kept as 4464.
  const SoundEventData d{int16_t(id), int16_t(x), int16_t(y), int16_t(z)};
  CSequence::CurrentSequence()->Append(kSeqSound, &d, sizeof d);
  return true;
}

// Called when a mobile's action ends or is replaced by another replayed one. The waiting sequence
// is only queued here, not run.
void SequenceActionEnded(CMobile* mobile) {
  std::vector<ActionWait>& waits = ActionWaits();
  for (auto it = waits.begin(); it != waits.end(); ++it)
    if (it->mobile == mobile) {
      CSequence* s = it->sequence;
      waits.erase(it);
      s->Next();
      return;
    }
}

// Null for serial 0, for an unknown serial and for an object that isn't a mobile.
CMobile* MobileBySerial(uint32_t serial) {
  CDynamicObj* object = serial ? FindObjectBySerial(serial) : nullptr;
  return object && object->IsMobile() ? static_cast<CMobile*>(object) : nullptr;
}
