#include "render/ObjectRenderServices.h"

#include "render/AnimatingMobiles.h"
#include "render/Effects.h"
#include "render/MobileFrames.h"

namespace {

class RenderOfObjects : public ObjectRenderServices {
 public:
  void StopAction(CMobile* mobile) override { AnimatingMobiles::Stop(mobile, 0); }
  void DeleteAttachedEffects(CMobile* mobile) override { CMissileGump::DeleteAttachedTo(mobile); }
  void DeleteEffectsAimedAt(CMobile* mobile) override { CMissileGump::DeleteAimedAt(mobile); }
  int32_t MountItemToBody(uint16_t graphic) override { return ::MountItemToBody(graphic); }
};
RenderOfObjects g_renderOfObjects;

}  // namespace

void InstallObjectRender() { ObjectRenderServicesSlot::Set(&g_renderOfObjects); }
void RemoveObjectRender() { ObjectRenderServicesSlot::Set(nullptr); }
