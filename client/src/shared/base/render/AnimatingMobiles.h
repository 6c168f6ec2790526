// Action animations and free-flying missiles.
//
// A mobile asked to perform an action (an attack, a gesture, its death)
// plays the action's frames at the action's pace, backwards, repeated or
// back and forth, and then shows its state animation again. The mobiles
// playing an action are kept in one list, in the order they started, and
// stepped once per drawn frame (the list is an array, each mobile knowing
// its slot: a crowd's frame walks it without a wait per link, fetching the
// mobiles a few places ahead); every frame change brings the mobile's
// rectangle up to date with the frame: where the mobile stands when that
// leaves the draw lists as relinking would (a crowd steps every mobile every
// other frame), else by taking it out of the draw list and putting it back.
//
// A step of a mobile whose pictures cannot reach the view, the one it is
// placed with and the one of its new frame (a crowd's mobiles are mostly
// off screen), changes the frame only: its rectangle, cell and bands stay
// as they were, put off, until something may look there. The redraw, the
// pick and whatever reads one mobile's rectangle settle them first: a
// settled mobile is relinked as its last step would have relinked it.
//
// A put-off mobile whose next steps only change its frame, each to a frame
// whose kept rectangle stays out of the window and that plays no
// footstep, is parked: the walk skips its slot, without reading the
// mobile, until the walk of the first step that does more (the end of the
// action, a repeat, a sound). Its step counter and frame then stand as
// they were at the walk it was parked at, and are brought to where the
// skipped walks would have brought them before the walk steps it, before
// anything reads or writes its action (the shown frame, a start, a stop),
// and before its placement is settled or made (which every reader of its
// rectangle, cell or bands asks for first).
//
// The missile list beside it holds flying art with its own saved
// background; nothing adds to it yet, but it is stepped with the actions.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "render/DirtyRect.h"

class CMobile;

struct MissileRecord {
  float x = 0, y = 0;           // world-screen
  float dx = 0, dy = 0;         // per step
  float lastX = 0, lastY = 0;   // back-buffer position last drawn at
  int32_t angle = 0;            // 256 steps per turn
  uint16_t graphic = 0;         // 682 is animated over 8 frames
  uint8_t frameOffset = 0;
  int32_t step = 0, steps = 0;
  std::vector<uint16_t> background;
  uint16_t hue = 0;             // 0: none
  int32_t blendMode = 0;        // 0: none
};

class AnimatingMobiles {
 public:
  // Appends the mobile unless it is in the list already.
  static void Start(CMobile* mobile);
  // Ends the mobile's action; 1 when that completed its death (the mobile
  // is then released), else 0.
  static int32_t Stop(CMobile* mobile, int32_t direction);
  // Once per drawn frame: every action, then every missile.
  static void UpdateAll();
  // Empties both lists (exit, world reset).
  static void Clear();

  // After a step that changed the frame the mobile shows and nothing else:
  // true when neither the rectangle it is placed with nor the kept one of
  // its new frame can reach the view, and the placement is put off (the
  // step's footsteps are played); false when the caller is to relink it.
  static bool PutOff(CMobile* mobile);
  // Brings every put-off placement whose rectangles may reach `world`
  // (world-screen pixels) or the view up to date. Free while both lie
  // inside the window the placements were last judged against.
  static void SettleFor(const ScreenRect& world);
  static void SettleForView();
  // One mobile's put-off placement, brought up to date.
  static void Settle(CMobile* mobile);
  // Drops the mobile from the put-off list: its placement is being made.
  static void Forget(CMobile* mobile);
  static size_t PutOffCount() { return putOff_.size(); }
  // Brings a parked mobile's action up to the walks skipped and takes it
  // back into the walk; nothing for one that is not parked.
  static void Unpark(CMobile* mobile);
  static size_t ParkedCount() { return parkedCount_; }

  // The list in order, without the slots of mobiles that left it.
  static const std::vector<CMobile*>& Mobiles();
  static std::list<MissileRecord*>& Missiles() { return missiles_; }

 private:
  static void Advance(CMobile* mobile);
  // After the walk visited the slot: parks its mobile if it is put off and
  // its next steps only change its frame out of sight.
  static void Park(size_t slot, CMobile* mobile);
  static bool Parked(const CMobile* mobile);
  // Takes back every parked mobile (the data its kept rectangles came
  // from may have changed).
  static void UnparkAll();
  // Whether the mobiles that step at this update where they stand in sight
  // (each will dirty its rectangles) pass the bound of a frame drawn whole.
  static bool StepsInSightPassTheBound();
  static void StepMissile(std::list<MissileRecord*>::iterator at);

  // Drops the slots emptied since the last time, keeping the order.
  static void Compact();

  // A mobile that leaves the list (every mobile of a crowd, at the end of
  // each loop) empties its slot, found from its actionListIndex; the slots
  // are dropped after the walk, so that one stepping may stop any other.
  static inline std::vector<CMobile*> mobiles_;
  // Beside each slot: the walk it is to be visited at again (0: every
  // walk), read without the mobile; for a parked one, the walk its action
  // stands at and the rectangle all its pictures until then lie in.
  struct ParkedAt {
    uint32_t since = 0;
    ScreenRect reach{};
  };
  static inline std::vector<uint32_t> due_;
  static inline std::vector<ParkedAt> parked_;
  static inline size_t parkedCount_ = 0;
  // The walks made, and the slot the walk is at while it walks.
  static inline uint32_t walks_ = 0;
  static inline size_t walkAt_ = 0;
  // The data change count the parked mobiles were judged with.
  static inline uint64_t parkedStamp_ = 0;
  static inline size_t emptied_ = 0;
  static inline bool walking_ = false;
  static inline std::list<MissileRecord*> missiles_;
  // The mobiles whose placement was put off (each knows its slot), and the
  // window, world-screen, each was judged unable to reach, with the view
  // column of then.
  static inline std::vector<CMobile*> putOff_;
  static inline ScreenRect reach_{};
  static inline int32_t reachColumn_ = 0;
};

// The angle of the rotated blitters for an angle in radians: 256 steps per
// turn, truncated toward zero.
int32_t RadiansToAngle256(float radians);
