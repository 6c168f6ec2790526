// The owners of the object-property, context-menu and context-help
// sub-commands of 0xBF, installed at start-up. The general-information slot
// is shared by several owners, so the installed object passes every call it
// does not answer to the one installed before it.
#pragma once

#include "app/ServiceSlot.h"

// The property cache's step in the world frame, from its start to its end.
class PropertyCacheServices {
 public:
  virtual ~PropertyCacheServices() = default;
  // CItemPropManager::Update: the requests of the properties still wanted.
  virtual void ItemPropUpdate() {}
};
using PropertyCacheServicesSlot = ServiceSlot<PropertyCacheServices>;

// The cache, the owners above and the cache's step.
void InstallObjectProperties();
void RemoveObjectProperties();
