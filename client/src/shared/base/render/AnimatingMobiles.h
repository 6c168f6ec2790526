// Action animations and free-flying missiles.
//
// A mobile asked to perform an action (an attack, a gesture, its death)
// plays the action's frames at the action's pace, backwards, repeated or
// back and forth, and then shows its state animation again. The mobiles
// playing an action are kept in one list, in the order they started, and
// stepped once per drawn frame; every frame change brings the mobile's
// rectangle up to date with the frame: where the mobile stands when that
// leaves the draw lists as relinking would (a crowd steps every mobile every
// other frame), else by taking it out of the draw list and putting it back.
//
// The missile list beside it holds flying art with its own saved
// background; nothing adds to it yet, but it is stepped with the actions.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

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

  static const std::list<CMobile*>& Mobiles() { return mobiles_; }
  static std::list<MissileRecord*>& Missiles() { return missiles_; }

 private:
  static void Advance(CMobile* mobile);
  static void StepMissile(std::list<MissileRecord*>::iterator at);

  static inline std::list<CMobile*> mobiles_;
  // The entry UpdateAll is stepping, while it steps it: an action that ends
  // there (every mobile of a crowd, at the end of each loop) leaves the
  // list at once instead of by a search of the whole list.
  static inline std::list<CMobile*>::iterator stepping_;
  static inline bool steppingValid_ = false;
  static inline std::list<MissileRecord*> missiles_;
};

// The angle of the rotated blitters for an angle in radians: 256 steps per
// turn, truncated toward zero.
int32_t RadiansToAngle256(float radians);
