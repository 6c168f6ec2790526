// What the world objects ask of the world's own parts and the files under
// them: the configuration, the localised strings, the seasons, the map
// manager's land and the renderer's light areas. Each default but the
// configuration's is the behaviour; the application object answers that
// one (app/WorldConfig.h). A test replaces an answer to run the world model
// alone. The windows, the server menus, the
// renderer's lists and the fighting state answer through their own slots
// (windows/ObjectWindowServices.h, menus/ObjectMenuServices.h,
// render/ObjectRenderServices.h, net/CombatServices.h).
#pragma once

#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"
#include "world/Seasons.h"

class CObj;

class WorldObjectServices {
 public:
  virtual ~WorldObjectServices() = default;

  // Configuration directive TreeCanopies (the application object answers
  // it from the configuration; alone, canopies show).
  virtual bool TreeCanopies() { return true; }

  // Seasons: the current season (0-4) and a static's season substitute.
  virtual int32_t CurrentSeason() { return Seasons::Current(); }
  virtual uint16_t SeasonStaticGraphic(uint16_t graphic) { return uint16_t(Seasons::GetStaticGraphic(graphic)); }

  // Lights: the light area of an object changed (the renderer dirties it
  // unless a test replaces it).
  virtual void DirtyLightArea(CObj* source);

  // Map manager: the four corner heights of the land at a tile (false when
  // unknown) and whether the land is hidden because the player is under it.
  // The map manager answers both unless a test replaces them.
  virtual bool LandCornerHeights(int32_t x, int32_t y, int8_t corners[4]);
  virtual bool IsLandHidden();
  // Localised strings, as shown (empty when the number has none).
  virtual std::u16string LocalisedString(int32_t number);
};

using WorldObjectServicesSlot = ServiceSlot<WorldObjectServices>;
inline WorldObjectServices& World() { return WorldObjectServicesSlot::Get(); }
