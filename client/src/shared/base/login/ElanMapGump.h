// The starting-city map: the last step of creating a custom character. A
// full-screen map of the world with nine starting cities (four while the
// character comes from a predefined profession); a click selects a city and
// shows its description at the right, and Next or a double click creates
// the character there.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/ButtonGump.h"
#include "gumps/ClickState.h"

class HTMLBox;

struct StartingCity {
  const char* name;
  int32_t labelX, labelY;
  int32_t markerX, markerY;
};

class CElanMapGump : public CGump {
 public:
  static constexpr int32_t kCities = 9;
  static constexpr StartingCity kCityTable[kCities] = {
      {"Ashford", 101, 143, 101, 143},   {"Fenwick", 247, 96, 247, 96},     {"Harrowgate", 173, 203, 173, 203},
      {"Millbrook", 335, 160, 395, 160}, {"Stonehelm", 200, 307, 200, 307}, {"Oakmere", 335, 252, 335, 252},
      {"Duskvale", 161, 396, 161, 396},  {"Thornby", 99, 247, 99, 247},     {"Wyncliff", 277, 133, 277, 133}};
  static constexpr int32_t kMapArt = 5528;
  static constexpr int32_t kNameFont = 3;
  static constexpr int32_t kHue = 88, kHoverHue = 153, kSelectedHue = 1153;
  static constexpr int32_t kMarkerArt = 1209, kSelectedMarkerArt = 1210;
  static constexpr uint32_t kDescriptionFlags = 8194;

  CElanMapGump(CGump* owner, int32_t mapArt);
  ~CElanMapGump() override;

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t px, int32_t py) override {
    return px >= 0 && py >= 0 && px < width + 200 && py < height + 150;
  }
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t px, int32_t py) override;
  void OnMouseLeave() override {}
  void CheckClick() override;
  bool IsInGameArea() override { return true; }
  bool IsClosable() override { return false; }

  // The drawable city whose label holds the point, -1 for none.
  int32_t CityAt(int32_t px, int32_t py);
  void Redraw();
  void ShowDescription();
  // City n's description from the "citytext" section: block n + 1.
  static std::u16string CityText(int32_t city);
  // Cities 1-4 unless the character is a custom one.
  static bool Drawable(int32_t city);

  float longPress = 0.0f;
  ClickCount click;
  int32_t tickCounter = 0;
  int32_t held = 0;
  int32_t selectedCity = 2, lastSelectedCity = 2;
  HTMLBox* description = nullptr;
  ScreenRect labelClip{0, 0, 640, 480};
  int32_t hoveredCity = 2;
  std::string selectedName;
  CButtonGump* backButton = nullptr;
  CButtonGump* nextButton = nullptr;
  CGump* owner = nullptr;
  int32_t pressX = 0, pressY = 0;

 private:
  void Select(int32_t px, int32_t py);
};

// The current map, or null.
CElanMapGump* GetElanMapGump();
