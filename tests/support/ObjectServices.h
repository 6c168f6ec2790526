// The world objects' questions in one stand-in for the tests: the world's
// own (seasons, land, lights, configuration), the windows that show
// objects, the renderer's lists and the server menus' windows. A test
// overrides what it watches and installs it in every slot at once, so that
// what it does not override answers with the defaults.
#pragma once

#include "menus/ObjectMenuServices.h"
#include "render/ObjectRenderServices.h"
#include "windows/ObjectWindowServices.h"
#include "world/WorldObjectServices.h"

namespace test {

struct ObjectServices : WorldObjectServices, ObjectWindowServices, ObjectRenderServices, ObjectMenuServices {};

// Null puts every default back.
inline void InstallObjectServices(ObjectServices* services) {
  WorldObjectServicesSlot::Set(services);
  ObjectWindowServicesSlot::Set(services);
  ObjectRenderServicesSlot::Set(services);
  ObjectMenuServicesSlot::Set(services);
}

}  // namespace test
