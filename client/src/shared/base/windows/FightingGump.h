// The fighting-style window: a style mode chosen with a radio pair of
// buttons and two values from 0 to 100 set with sliders (enabled only in
// mode 1). Apply and OK store them and send them with the player's current
// war flag; every war-mode request carries the same three bytes
// (`g_App.warModeBytes`), and the server's war-mode packet overwrites them.
// One window at most (CGumpManager::fightingGump). Main thread only.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CButtonGump;
class CThumbGump;

class CFightingGump : public CGump {
 public:
  static constexpr int32_t kArt = 2110, kMinimisedArt = 2131;
  static constexpr int32_t kSliderLeft = 92, kSliderRight = 197, kSliderY[2] = {107, 150};
  static constexpr int32_t kSliderArt = 2117, kSliderArt2 = 2118;

  CFightingGump(int32_t x, int32_t y);
  ~CFightingGump() override;

  static void FirstDown(CGump* owner);
  static void FirstUp(CGump* owner);
  static void SecondDown(CGump* owner);
  static void SecondUp(CGump* owner);
  static void Apply(CGump* owner);
  static void ApplyAndClose(CGump* owner);
  static void SetToggle(CGump* owner);

  // A slider's value from its position, 0 to 100.
  int32_t SliderValue(int index) const;
  bool SlidersEnabled() const;

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnChildKey(CGump* child) override;
  void Update() override {}
  bool IsFighting() override { return true; }

  CThumbGump* sliders[2] = {};
  CButtonGump* modeOne = nullptr;
  CButtonGump* modeOther = nullptr;
  int32_t pressX = 0, pressY = 0;
  int32_t held = 0, dragging = 0;
  ClickCount click;

 private:
  void EnableSliders(bool enabled);
  void Nudge(int index, int32_t step);
  void Store();
};

// Sends the war-mode request with the player's current war flag and the
// three fighting-style bytes.
void SendWarModeBytes(int32_t mode, int32_t value1, int32_t value2);
// The fighting-style window, raised when open.
CGump* OpenFightingGump(int32_t x, int32_t y);
