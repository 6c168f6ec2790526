/*
 * Passes the world objects' questions on to the map manager, the light areas and the localised
 * strings. The corner-height answer is always true here, and a null text pointer becomes an empty
 * string.
 */
#include "world/WorldObjectServices.h"

#include "app/UniString.h"
#include "data/LanguageManager.h"
#include "render/Lights.h"
#include "world/MapManager.h"

bool WorldObjectServices::LandCornerHeights(int32_t x, int32_t y, int8_t corners[4]) {
  MapManager::GetCornerHeights(x, y, corners);
  return true;
}

bool WorldObjectServices::IsLandHidden() { return MapManager::view.cutOff != 0; }

void WorldObjectServices::DirtyLightArea(CObj* source) { DirtyLightRect(source); }

std::u16string WorldObjectServices::LocalisedString(int32_t number) {
  UniString text;
  GetShownClilocString(text, number);
  return text.c_str() ? std::u16string(text.c_str()) : std::u16string();
}
