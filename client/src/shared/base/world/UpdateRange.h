// The update range: how far, in tiles (5-18), the server sends the world's
// objects. The client wants a range (the player's choice, or one derived
// from the game window's width until the player chooses), asks the server
// for it at most once every 750 ms, and the server's answer becomes the
// player's range. Objects outside the range may be drawn grey (the range
// colouring); the objects whose in-range state changes are redrawn.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kMinUpdateRange = 5;
constexpr int32_t kMaxUpdateRange = 18;
constexpr uint32_t kUpdateRangeSendIntervalMs = 750;

// Program-wide; ResetUpdateRange restores the start values at each world
// reset (logout, lost connection, shard switch).
struct UpdateRangeState {
  int32_t desired = kMaxUpdateRange;
  uint8_t colouring = 1;            // the ColorOutOfRange directive sets it at start
  int32_t lastSent = -1;            // none since the last reset
  int32_t lastCentreX = -1, lastCentreY = -1;
  uint8_t forceRefresh = 1;
  uint8_t followWindowSize = 1;     // the range follows the game window until the player picks one
  uint8_t changePending = 0;
  int32_t pending = 0;
  uint32_t lastSendTime = 0;
};

extern UpdateRangeState g_UpdateRange;

// The range every comparison uses: the pending one, else the player's,
// else (no player) the desired one.
int32_t CurrentUpdateRange();

// Once per world frame.
void UpdateRangeTick();
void ResetUpdateRange();
// The server's update-range packet (0xC8) passes its byte (18 when the
// packet has none) with fromServer 1. A smaller range than before drops
// what is now beyond it.
void SetUpdateRange(int32_t range, int32_t fromServer);
void HandleUpdateRangePacket(const uint8_t* range);   // null: the byte is missing

// The player's choices (each a macro action of the same name); nothing
// while not in the game. The value is clamped to 5-18.
void SetDesiredUpdateRange(int32_t range);
void ModifyUpdateRange(int32_t delta);
void IncreaseUpdateRange();
void DecreaseUpdateRange();
void SetMaxUpdateRange();
void SetMinUpdateRange();
void ShowUpdateRange();

void EnableRangeColor();
void DisableRangeColor();
void ToggleRangeColor();
void SetRangeColor(bool on);
bool IsRangeColorEnabled();
// After each acknowledged step: redraws what entered or left the range.
void RefreshRangeColouring();
