// Effect sequences: a series of graphical effects, sounds and mobile actions
// that the server brackets with two sequence packets. The first starts
// recording, so that the requests that follow are stored instead of carried
// out; the second ends it and plays the series its number of times, each
// event waiting for the one before it: an effect until it is deleted, an
// action until it ends; a sound does not wait.
//
// Mobiles are held by serial and looked up again when their event plays; an
// event whose mobile has left the world is skipped as if it had ended. The
// replay is a loop over the events that end at once, never a chain of calls,
// so a long series repeated 255 times needs no deeper stack than one event.
// An event that ends inside a destructor (an effect deleted with its mobile,
// an action stopped by its mobile's end) only marks its sequence ready; the
// gump manager's update plays the ready sequences on (RunReady), outside
// every walk over windows and objects.
//
// A sequence owns its events and deletes itself after its last pass; the
// ones still alive at exit are freed by Shutdown. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/Effects.h"

class CMobile;

// The event types.
enum SequenceEventType : uint32_t {
  kSeqFixedAt = 0,
  kSeqFixedOn = 1,
  kSeqLightningOn = 2,
  kSeqLocToLoc = 3,
  kSeqLocToMobile = 4,
  kSeqMobileToLoc = 5,
  kSeqMobileToMobile = 6,
  kSeqAction = 7,
  kSeqSound = 8,
  // Types 0-6 from the hued effect packets.
  kSeqHuedBase = 9,
  kSeqTypeCount = 16,
};

class CSequence {
 public:
  CSequence();
  virtual ~CSequence();
  CSequence(const CSequence&) = delete;
  CSequence& operator=(const CSequence&) = delete;

  // Appends an event holding a copy of `length` bytes of `data`.
  void Append(uint32_t type, const void* data, size_t length);
  // Plays one event; true when it waits (an effect or an action started),
  // false when it ended at once (a sound, a mobile gone, an unknown type).
  bool Replay(size_t event);
  // The current event ended: the sequence is marked ready to go on.
  void Next();

  size_t EventCount() const { return events_.size(); }
  uint32_t EventType(size_t i) const { return events_[i].type; }
  size_t Current() const { return current_; }
  uint8_t repeats = 0;

  // The sequence packet's value: 0 starts recording, any other ends it and
  // plays the recording that many times.
  static void HandleSequencePacket(uint8_t value);
  static bool IsRecording() { return recording_ != 0; }
  // The sequence being recorded, or the last one created (null when it is
  // gone).
  static CSequence* CurrentSequence();
  // True while a sequence lives at the address: an answer for a pointer
  // just received, as every live-object test. A kept one (an effect's) is
  // a LiveRef, since a new sequence may be built where a gone one stood.
  static bool IsLive(const CSequence* sequence);
  // The sequences not yet deleted: the list they are freed from at exit.
  static size_t LiveCount();
  // An effect the sequence made was deleted, or an action it started ended;
  // nothing for null (the effect's sequence already gone).
  static void EffectEnded(CSequence* sequence);
  // Plays on every sequence marked ready.
  static void RunReady();
  // Whether a sequence waits to play on at the next gump update.
  static bool AnyReady();
  // Frees every sequence and clears the recording (exit, tests).
  static void Shutdown();

 private:
  struct Event {
    uint32_t type = 0;
    std::vector<uint8_t> data;
  };

  // Plays from the current event until one waits or the sequence ends.
  void Run();
  // Moves to the next event, starting the next pass after the last; false
  // when the last pass is over (the sequence is deleted then).
  bool Advance();

  std::vector<Event> events_;
  size_t current_ = 0;

  static inline uint8_t recording_ = 0;
  static inline CSequence* current_sequence_ = nullptr;
};

// What the factories and the action start hand to the recording: each
// answers true when the request was recorded (and must not be carried out).
bool RecordEffect(const EffectArgs& args, bool hued);
bool RecordAction(CMobile* mobile, int32_t action, int32_t frames, int32_t delay, int32_t repeatCount,
                  int32_t backwards, int32_t repeat);
bool RecordSound(int32_t id, int32_t x, int32_t y, int32_t z);
// A replayed action of the mobile ended (the animation list's stop).
void SequenceActionEnded(CMobile* mobile);
// The mobile a serial names while it is in the world; null for none, for 0
// and for an object that is not a mobile (the effect packets and the replay
// look mobiles up alike).
CMobile* MobileBySerial(uint32_t serial);
