#include "app/WorldConfig.h"

#include "app/KOCfg.h"
#include "world/WorldObjectServices.h"

namespace {

// Configuration directive TreeCanopies; the world's other questions keep
// their answers (the seasons, the land, the lights, the localised strings).
class ConfiguredWorld : public WorldObjectServices {
 public:
  bool TreeCanopies() override { return g_Config.treeCanopies != 0; }
};
ConfiguredWorld g_configuredWorld;

}  // namespace

void InstallWorldConfig() { WorldObjectServicesSlot::Set(&g_configuredWorld); }
void RemoveWorldConfig() { WorldObjectServicesSlot::Set(nullptr); }
