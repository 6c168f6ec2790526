#include "world/WorldObjectServices.h"

#include "render/Lights.h"
#include "world/MapManager.h"

bool WorldObjectServices::LandCornerHeights(int32_t x, int32_t y, int8_t corners[4]) {
  MapManager::GetCornerHeights(x, y, corners);
  return true;
}

bool WorldObjectServices::IsLandHidden() { return MapManager::view.cutOff != 0; }

void WorldObjectServices::DirtyLightArea(CObj* source) { DirtyLightRect(source); }
