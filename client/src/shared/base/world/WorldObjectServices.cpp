#include "world/WorldObjectServices.h"

#include "render/Lights.h"
#include "world/MapManager.h"

namespace {
WorldObjectServices g_defaults;
WorldObjectServices* g_services = &g_defaults;
}  // namespace

void SetWorldObjectServices(WorldObjectServices* services) { g_services = services ? services : &g_defaults; }
WorldObjectServices& World() { return *g_services; }

bool WorldObjectServices::LandCornerHeights(int32_t x, int32_t y, int8_t corners[4]) {
  MapManager::GetCornerHeights(x, y, corners);
  return true;
}

bool WorldObjectServices::IsLandHidden() { return MapManager::view.cutOff != 0; }

void WorldObjectServices::DirtyLightArea(CObj* source) { DirtyLightRect(source); }
