// Damage numbers: the amount the server reports dealt to a mobile rises
// from its head at 50 px a second for a second and a half, translucent for
// its last half second, then the number deletes itself at its next draw (the
// draw walk keeps its next window before drawing one, so that is safe). Two
// numbers over one mobile keep 20 px apart. Every live number is also in
// `gDamageNumbers`, oldest first. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gumps/Gump.h"

class CDamageNumbersGump : public CGump {
 public:
  static constexpr uint32_t kLifeMs = 1500, kFadeMs = 1000;
  static constexpr uint16_t kPlayerHue = 52, kOtherHue = 33;
  static constexpr int32_t kFont = 3, kWrapWidth = 200;
  static constexpr int32_t kStackStep = 20, kMaxStack = 100;
  static constexpr float kSpeed = 1.2f;

  CDamageNumbersGump(uint32_t serial, int32_t amount, uint16_t hue);
  ~CDamageNumbersGump() override;

  void AnchorToMobile();
  void UpdatePlacement();

  void Draw(const ScreenRect& dirty) override;
  void Reposition() override { AnchorToMobile(); }
  bool IsDamageNumbers() override { return true; }

  uint32_t serial = 0;
  uint32_t created = 0, expires = 0, fades = 0, lastUpdate = 0;
  int32_t anchorX = 0, anchorY = 0;
  uint8_t fading = 0;
  std::string text;
  uint16_t hue = 0;
  uint16_t font = kFont;
  float speed = kSpeed;
  float rise = 0;
  int32_t stackOffset = 0;
};

extern std::vector<CDamageNumbersGump*> gDamageNumbers;

// The body of 0xBF sub-command 0x22: u8, u32 serial, u8 amount. Nothing for
// an amount of 0 or a body too short.
void ShowDamageNumber(const uint8_t* data, size_t size);
