// The wanted range is sent from the per-frame step as well as at once, so a
// change refused by the 750 ms throttle still leaves when its time comes;
// only the last wanted value is sent.
#include "world/UpdateRange.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/EntryLinks.h"
#include "app/Presentation.h"
#include "comm/CommServices.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

// Turns the wanted range into throttled requests and applies the range the server answers with.
// Choices by the player and the window-derived value both end in Want, which records the value and
// tries to send it; UpdateRangeTick retries whatever is still pending. The answer arrives through
// SetUpdateRange, which stores it on the player and marks items for redraw. All of this shares
// g_UpdateRange, where the wanted, pending and last sent ranges are kept apart because they can
// differ while a request is under way.
UpdateRangeState g_UpdateRange;

namespace {

// One tile of the game window is 44 pixels wide; three tiles more than the
// half-width's worth covers the corners.
constexpr double kTilesPerPixel = 0.022727273;
constexpr int32_t kWindowRangeExtra = 3;
constexpr int kMessageHue = 0, kMessageFont = 3;

CPlayerMobile* Player() { return WorldLists::player; }
int32_t Clamp(int32_t r) { return std::clamp(r, kMinUpdateRange, kMaxUpdateRange); }

void TrySend() {
  UpdateRangeState& s = g_UpdateRange;
  // After a send, CurrentUpdateRange reports the player's old range until the answer arrives, so
  // the tick may want the same value again; lastSent holds that repeat back.
  if (!InGame() || !s.changePending || s.lastSent == s.pending) return;
  const uint32_t now = plat::Ticks();
  // The unsigned difference stays right when the tick counter wraps. At exactly 750 ms the send is
  // still refused.
  if (now - s.lastSendTime <= kUpdateRangeSendIntervalMs) return;
  s.lastSent = s.pending;
  NetServicesSlot::Get().SendPacket(BuildUpdateRangePacket(uint8_t(s.pending)));
  s.lastSendTime = now;
  s.changePending = 0;
}

void Want(int32_t range) {
  UpdateRangeState& s = g_UpdateRange;
  s.changePending = 1;
  s.pending = range;
  s.desired = range;
  TrySend();
}

void ChooseRange(int32_t range) {
  if (!InGame()) return;
  range = Clamp(range);
  if (range != CurrentUpdateRange()) Want(range);
  // Cleared even when the choice equals the current range, or the next tick would put the window's
  // value back.
  g_UpdateRange.followWindowSize = 0;
}

}  // namespace

int32_t CurrentUpdateRange() {
  if (g_UpdateRange.changePending) return g_UpdateRange.pending;
  if (CPlayerMobile* player = Player()) return player->GetUpdateRange();
  return g_UpdateRange.desired;
}

void UpdateRangeTick() {
  if (!InGame()) return;
  if (g_UpdateRange.followWindowSize) {
    // 640 pixels give 14.55, rounded up to 15, plus 3 is 18, already the maximum. 440 pixels give
    // 14, not 13, because the factor is slightly above 1/44.
    const int32_t r = Clamp(int32_t(std::ceil(GetGameWindowWidth() * kTilesPerPixel)) + kWindowRangeExtra);
    if (r != CurrentUpdateRange()) Want(r);
  }
  TrySend();
}

void ResetUpdateRange() {
  UpdateRangeState& s = g_UpdateRange;
  // The colouring setting outlives the reset, whose defaults would switch it on again.
  const uint8_t colouring = s.colouring;
  s = UpdateRangeState{};
  s.colouring = colouring;
  if (CPlayerMobile* player = Player()) player->ResetUpdateRange();
}

void SetUpdateRange(int32_t range, int32_t fromServer) {
  CPlayerMobile* player = Player();
  if (player) {
    // Once an answer is in, the same value may be requested again.
    g_UpdateRange.lastSent = -1;
    const int32_t old = player->GetUpdateRange();
    player->SetUpdateRange(uint8_t(range));
    if (range < old) CObjectManager::PruneOutOfRange();
    if (g_UpdateRange.colouring) {
      const int32_t x = MapManager::view.centreX, y = MapManager::view.centreY;
      DrawManager::DirtyItemsChangingRange(x, y, old, x, y, range, 0);
    }
  }
  // A server value leaves the wish alone, so ShowUpdateRange can report both numbers.
  if (!fromServer) g_UpdateRange.desired = range;
}

void HandleUpdateRangePacket(const uint8_t* range) { SetUpdateRange(range ? *range : kMaxUpdateRange, 1); }

void SetDesiredUpdateRange(int32_t range) { ChooseRange(range); }
// A macro's change may be any 32-bit number: the sum is taken wide, so that
// a huge one gives a bound instead of wrapping to the other end.
void ModifyUpdateRange(int32_t delta) {
  // Counting from the desired range lets quick presses add up before an answer: from 10, two
  // increases want 11, then 12.
  const int64_t wanted = int64_t(g_UpdateRange.desired) + delta;
  ChooseRange(int32_t(std::clamp<int64_t>(wanted, kMinUpdateRange, kMaxUpdateRange)));
}
void IncreaseUpdateRange() { ModifyUpdateRange(1); }
void DecreaseUpdateRange() { ModifyUpdateRange(-1); }
void SetMaxUpdateRange() { ChooseRange(kMaxUpdateRange); }
void SetMinUpdateRange() { ChooseRange(kMinUpdateRange); }

void ShowUpdateRange() {
  if (!InGame()) return;
  CPlayerMobile* player = Player();
  if (!player) return;
  char text[80];
  const int current = player->GetUpdateRange();
  if (current == g_UpdateRange.desired)
    std::snprintf(text, sizeof text, "Current update range is %d", current);
  else
    std::snprintf(text, sizeof text, "Desired update range is %d, current is %d", int(g_UpdateRange.desired), current);
  SpeechOut().SystemMessage(text, kMessageHue, kMessageFont);
}

void SetRangeColor(bool on) {
  const bool changed = (g_UpdateRange.colouring != 0) != on;
  g_UpdateRange.colouring = on ? 1 : 0;
  CPlayerMobile* player = Player();
  if (!changed || !player) return;
  const int32_t x = MapManager::view.centreX, y = MapManager::view.centreY, r = player->GetUpdateRange();
  // Centre and range are equal on both sides, so no item changes its in-range state; the final 1
  // forces the redraw, as forceRefresh does below.
  DrawManager::DirtyItemsChangingRange(x, y, r, x, y, r, 1);
}

void EnableRangeColor() {
  if (InGame()) SetRangeColor(true);
}
void DisableRangeColor() {
  if (InGame()) SetRangeColor(false);
}
void ToggleRangeColor() {
  if (InGame()) SetRangeColor(!g_UpdateRange.colouring);
}
bool IsRangeColorEnabled() { return g_UpdateRange.colouring != 0; }

void RefreshRangeColouring() {
  UpdateRangeState& s = g_UpdateRange;
  if (!s.colouring) return;
  const int32_t x = MapManager::view.centreX, y = MapManager::view.centreY;
  if (s.forceRefresh) {
    // The stored centre may still be the initial -1, so a forced pass uses the present centre for
    // both old and new.
    s.lastCentreX = x;
    s.lastCentreY = y;
  } else if (x == s.lastCentreX && y == s.lastCentreY) {
    return;
  }
  if (CPlayerMobile* player = Player()) {
    const int32_t r = player->GetUpdateRange();
    DrawManager::DirtyItemsChangingRange(s.lastCentreX, s.lastCentreY, r, x, y, r, s.forceRefresh);
  }
  s.forceRefresh = 0;
  s.lastCentreX = x;
  s.lastCentreY = y;
}
