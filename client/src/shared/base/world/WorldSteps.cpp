#include "world/WorldSteps.h"

#include "world/Abilities.h"
#include "world/DeathLinks.h"
#include "world/ObjectManager.h"
#include "world/PathManager.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"

namespace {

// Overhead texts kept for deleted objects age once a game-clock second; the
// update range is asked for, the weapon in hand followed and animated
// scenery stepped from the world step.
class ObjectManagerSteps : public ObjectStepServices, public MovementStepServices {
 public:
  void ObjectAgeing() override { AgeSavedBarks(); }
  void UpdateRangeStep() override { UpdateRangeTick(); }
  void AbilitiesUpdate() override { Abilities::Update(); }
  void UpdateMovement() override { CObjectManager::UpdateMovement(); }
};
ObjectManagerSteps g_objectSteps;

// The player's walking joins the world step and the window's navigation
// keys with the path finding that drives it.
class PlayerWalkSteps : public WalkStepServices {
 public:
  void StepAlongPath() override { ::StepAlongPath(); }
  void WalkStep() override { WalkUpdate(); }
  void RequestWalk(int direction, uint32_t flags) override { ::RequestWalk(direction, flags); }
};
PlayerWalkSteps g_walkSteps;

}  // namespace

void InstallObjectSteps() {
  ObjectStepServicesSlot::Set(&g_objectSteps);
  MovementStepServicesSlot::Set(&g_objectSteps);
}

void RemoveObjectSteps() {
  MovementStepServicesSlot::Set(nullptr);
  ObjectStepServicesSlot::Set(nullptr);
}

void InstallWalkSteps() { WalkStepServicesSlot::Set(&g_walkSteps); }
void RemoveWalkSteps() { WalkStepServicesSlot::Set(nullptr); }
