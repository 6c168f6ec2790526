// What the application object asks of the world model: the player object,
// the placement preview, the update-range colouring and the world resets.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class WorldServices {
 public:
  virtual ~WorldServices() = default;

  // Creates the player object with the serial; false when the new object
  // fails its check-word test (it is used anyway).
  virtual bool CreatePlayerObject(uint32_t serial) { (void)serial; return true; }
  virtual bool HasPlayer() { return false; }
  virtual bool IsPlayerDead() { return false; }
  virtual bool PlayerWarMode() { return false; }
  // Sets the player's war mode; a player in the draw list is taken out and
  // put back so that its drawing follows the mode.
  virtual void SetPlayerWarMode(bool war) { (void)war; }

  // Resets the multi-placement preview; false when there was none.
  virtual bool ResetMultiPreview() { return false; }
  virtual void ClearPlacedPreviewObjects() {}

  // `ColorOutOfRange`: the out-of-range colouring of the update-range code.
  virtual void SetRangeColoring(bool on) { (void)on; }

  // The steps of a world reset, in the order the application calls them.
  virtual void SetFacet(int facet) { (void)facet; }
  virtual void ClearPendingMoves() {}
  virtual void ClearWorld() {}
  virtual void InvalidateBlocks() {}
  virtual void ResetWalkState() {}
  virtual void ResetUpdateRange() {}
};

using WorldServicesSlot = ServiceSlot<WorldServices>;
// Whether the player is in war mode, as the window's keys, the pointer and
// the idle animations ask it.
inline bool PlayerInWarMode() { return WorldServicesSlot::Get().PlayerWarMode(); }
