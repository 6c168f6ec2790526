// The radar: a small overview map of the land around the player, one pixel
// per tile, coloured by "radarcol.mul", darkened by the light level and
// turned by 45 degrees into the background art so that it matches the
// isometric view.
//
// The picture is built unrotated (one pixel per tile, into `picture`), then
// copied diagonal by diagonal into the rotated frame wherever the background
// art shows the marker colour. A rebuild is the costly step: it runs at most
// every 500 ms from the gump manager's update, and then only when the map
// centre, the light level or the facet changed. The height buffer lets
// statics and objects merge into the land picture in one pass each, without
// sorting: a later thing at the same or a greater height wins.
//
// At most one radar exists (CGumpManager::radarGump). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "gumps/Gump.h"
#include "render/GumpArt.h"
#include "gumps/ClickState.h"

constexpr const char* kRadarColourFileName = "radarcol.mul";

// The 65,536 colours of "radarcol.mul": land tiles by id, statics and items
// at 0x4000 + graphic. A short file fills what it holds (reported).
struct RadarColours {
  static constexpr size_t kCount = 65536;
  static constexpr size_t kFileSize = kCount * 2;
  std::vector<uint16_t> colour = std::vector<uint16_t>(kCount, 0);
  bool Load(const uint8_t* data, size_t size, const char* name);
};

// What the rebuild reads of the world; the default reads the map manager,
// the statics files and the object list.
struct RadarLandCell {
  uint16_t id = 0;
  int8_t z = 0;
};

class CRadarGump : public CGump {
 public:
  // The two forms' background arts. Which one is larger is the art's
  // business; each request for a radar while one is open swaps them.
  static constexpr int32_t kFirstArt = 5010, kSecondArt = 5011;
  // An open radar at most this many tiles wide is replaced by the second
  // form, a wider one by the first.
  static constexpr int32_t kSmallFormMaxTiles = 100;
  static constexpr uint32_t kRebuildMs = 500;
  static constexpr int32_t kBlinkCalls = 5;
  static constexpr int32_t kKeepOnScreen = 160;
  static constexpr uint16_t kMinimisedFill = 0x1414;
  static constexpr int32_t kMinimisedWidth = 40, kMinimisedHeight = 20;
  static constexpr uint16_t kWhite555 = 0x7FFF;
  static constexpr uint16_t kFarLandLimit = 0x3FFF;

  CRadarGump(int32_t x, int32_t y, int32_t art);
  ~CRadarGump() override;

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  void Update() override;
  bool StepsOnItsOwn() override { return true; }
  bool IsRadar() override { return true; }

  // Recomputes the picture unless the key (centre, light, facet) is as at
  // the last rebuild; `force` skips the key test.
  void Rebuild(bool force = false);
  void BlinkPlayerDot();
  // The picture copied into the rotated frame over the background art.
  void Rotate();

  // The display's marker colour: the darkest grey of the format, which the
  // background arts paint where the map shows.
  static uint16_t MarkerColour();
  // One radar colour made ready for the screen: white lifted to
  // RGB(243, 243, 243), darkened by the light level, lowest bit set.
  static uint16_t Shade(uint16_t colour, int32_t level);

  int16_t left = 0, top = 0;
  int16_t tilesWide = 0, tilesHigh = 0;
  Image16 picture;       // one pixel per tile, unrotated
  Image16 rotated;       // what the window shows
  std::vector<uint8_t> heights;
  uint16_t blinkCounter = 0;
  uint16_t savedDot = 0;
  bool dotSaved = false;
  uint32_t lastRebuild = 0;
  std::array<int32_t, 4> key = {-1, -1, -1, -1};
  RadarColours colours;
  ClickState click;
  int32_t rebuildCount = 0;

 private:
  void DrawLand(int32_t level, bool farRegion);
  void DrawStatics(int32_t level, bool farRegion);
  void DrawObjects(int32_t level);
  void Plot(int32_t tileX, int32_t tileY, int32_t z, uint16_t graphic, uint16_t hue, int32_t level);
};

// The gump manager's radar steps: the rebuild at most every 500 ms and the
// blinking dot, on each update.
void StepRadar(CRadarGump* radar);
// The open radar, if any, follows a new centre or light level at once.
void RebuildOpenRadar();
