// What the drawing of mobiles asks of the subsystems around it: the world
// view's pointer and target cursor, combat, the shard connection's serial
// set, the game-master help queue and the paperdoll's hidden layers. Each
// default answers "none", so the drawing runs and is tested alone; the
// owners install their own.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CMobile;

class MobileDrawServices {
 public:
  virtual ~MobileDrawServices() = default;
  // The mobile is under the pointer of the world view while a target cursor
  // is up or the player is in war mode.
  virtual bool HighlightedUnderPointer(CMobile*) { return false; }
  // The current opponent the attack packet names (0: none).
  virtual uint32_t CurrentOpponent() { return 0; }
  // The serial is in the serial set of the current shard connection.
  virtual bool InShardSerialSet(uint32_t) { return false; }
  // The customer selected in the game-master help queue (0: none).
  virtual uint32_t HelpQueueCustomer() { return 0; }
  // Another worn item hides the layer.
  virtual bool IsLayerHidden(CMobile*, int32_t /*layer*/) { return false; }
};

using MobileDrawServicesSlot = ServiceSlot<MobileDrawServices>;
