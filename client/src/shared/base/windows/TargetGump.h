// Target bars: a small health bar under a mobile of the game area that
// follows it on screen, one for the player's last target and one for the
// current combatant; a new bar of a kind replaces the old one. They share
// the status-bar table with the status windows, so that the server keeps
// sending the mobile's hits. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gumps/Gump.h"

class CMobile;

class CTargetGump : public CGump {
 public:
  static constexpr int32_t kArt = 4200, kFillArt = 4201, kFillWidth = 34;
  static constexpr uint16_t kFillHue = 89, kPoisonedFillHue = 63;
  static constexpr int32_t kBelow = 10;
  enum Kind : int32_t { kNone = 0, kLastTarget = 1, kCombatant = 2 };

  explicit CTargetGump(CMobile* mobile);
  void LeaveLists() override;

  void Draw(const ScreenRect& dirty) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonDown(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void Update() override;
  bool StepsOnItsOwn() override { return true; }
  bool IsTargetBar() override { return true; }

  // The hits the status packets bring.
  void SetHits(int32_t hitsNow, int32_t hitsMax);
  void Redraw();
  // The bar's mobile in the world now, found again by serial once the one
  // it showed is gone; null while there is none.
  CMobile* Shown();

  int32_t kind = kNone;
  int32_t maxHits = 1;
  int32_t hits = 1;
  uint32_t serial = 0;
  // The mobile shown; it may leave the world (and come back as a new
  // object of the same serial) while the bar stays.
  LiveRef<CMobile> mobile;

 private:
  int32_t shownHits = -1, shownMax = -1;
};

// Every open target bar, oldest first.
extern std::vector<CTargetGump*> TargetGumpList;

CTargetGump* OpenLastTargetGump(CMobile* mobile);
CTargetGump* OpenCombatantGump(CMobile* mobile);
// Closes the first open bar of the kind.
void CloseTargetGumpOf(int32_t kind);
CTargetGump* FindTargetGumpBySerial(uint32_t serial);
// Every bar of the serial takes the hits; with `closeAll` every bar closes
// instead (the mobile is not in the world).
void SetTargetGumpHits(uint32_t serial, int32_t hits, int32_t maxHits);
void CloseAllTargetGumps();

// The last target the player picked (the target reply and the last-target
// bar keep it): kind 1 object, 2 land, 3 static.
struct LastTarget {
  int32_t kind = 0;
  uint32_t serial = 0;
  int16_t x = 0, y = 0, z = 0;
  uint16_t graphic = 0;
};
extern LastTarget g_LastTarget;
