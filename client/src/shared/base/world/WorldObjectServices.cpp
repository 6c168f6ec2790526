#include "world/WorldObjectServices.h"

namespace {
WorldObjectServices g_defaults;
WorldObjectServices* g_services = &g_defaults;
}  // namespace

void SetWorldObjectServices(WorldObjectServices* services) { g_services = services ? services : &g_defaults; }
WorldObjectServices& World() { return *g_services; }
