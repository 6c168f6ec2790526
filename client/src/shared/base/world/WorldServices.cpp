/*
 * Holds the current services object without owning it; null restores the static defaults.
 */
#include "world/WorldServices.h"

namespace {
WorldServices g_defaults;
WorldServices* g_services = &g_defaults;
}  // namespace

void SetWorldServices(WorldServices* services) { g_services = services ? services : &g_defaults; }
WorldServices& World() { return *g_services; }
