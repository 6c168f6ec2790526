// The world's parts of the main loop's frame, asked by the frame's world step
// and the window's navigation keys (app/FrameTick.cpp, app/MainWindow.cpp):
// the object manager's steps (object movement, the update range, the weapon
// in hand, the ageing of kept overhead texts) from the object manager's
// start-up step, and the player's walking with the path walker that drives it
// from path finding's.
// Each default skips, so that the loop runs whole before the world starts.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

// The object manager's parts of the frame.
class ObjectStepServices {
 public:
  virtual ~ObjectStepServices() = default;
  // Once a game-clock second.
  virtual void ObjectAgeing() {}
  // UpdateRangeTick, in the world step.
  virtual void UpdateRangeStep() {}
  // Abilities::Update, in the world step.
  virtual void AbilitiesUpdate() {}
};
using ObjectStepServicesSlot = ServiceSlot<ObjectStepServices>;

// Object movement, in the world step.
class MovementStepServices {
 public:
  virtual ~MovementStepServices() = default;
  // CObjectManager::UpdateMovement.
  virtual void UpdateMovement() {}
};
using MovementStepServicesSlot = ServiceSlot<MovementStepServices>;

// The player's walking and the path walker that drives it.
class WalkStepServices {
 public:
  virtual ~WalkStepServices() = default;
  // StepAlongPath, first in the world step.
  virtual void StepAlongPath() {}
  // The player's walking step.
  virtual void WalkStep() {}
  // RequestWalk (direction index 0-7 from the top of the screen, key
  // flags): the navigation keys walk through it while no speech line takes
  // them.
  virtual void RequestWalk(int direction, uint32_t flags) {
    (void)direction;
    (void)flags;
  }
};
using WalkStepServicesSlot = ServiceSlot<WalkStepServices>;

void InstallObjectSteps();
void RemoveObjectSteps();
void InstallWalkSteps();
void RemoveWalkSteps();
