// The house designer's answers to the world model, the placement preview,
// the drawing of the world, the world view and the window procedure,
// installed with the design state.
#include "house/HouseServices.h"

#include "house/HouseComponentsGump.h"
#include "house/HouseDesignManager.h"
#include "house/HouseDesignTools.h"

namespace {

// The placement preview's floor heights and the new designs of the house
// being designed.
class Designer : public HouseDesignServices {
 public:
  void LevelZRange(int32_t* low, int32_t* high, int32_t level) override {
    if (g_HouseDesign)
      g_HouseDesign->FloorZRange(level, low, high);
    else
      *low = *high = 0;
  }
  void DesignChanged(uint32_t serial) override {
    if (g_HouseDesign) g_HouseDesign->DesignChanged(serial);
  }
  // The design tools: what the preview and the world view go by, the
  // designer's own target callback, and the pointer's hover over the world.
  HouseTool ToolMode() override { return DesignToolMode(); }
  bool PointedCell(int32_t* x, int32_t* y) override {
    *x = *y = -1;
    return g_HouseDesign && DesignToolMode() != kToolNone && housetools::PointedCell(*g_HouseDesign, x, y);
  }
  bool IsOnDesignArea(int32_t x, int32_t y) override { return g_HouseDesign && g_HouseDesign->CanPlaceAt(x, y); }
  void (*DesignTargetCallback())(CDrawItem*) override {
    return g_HouseDesign && g_HouseDesign->houseSerial != 0 ? &HouseDesignManager::OnTarget : nullptr;
  }
  void OnWorldClick(CDrawItem*) override {
    if (g_HouseDesign) g_HouseDesign->OnPointerMove(false);
  }
  // The components window opens with a design; Escape puts its tool down
  // and leaves it open.
  bool DesigningHouse() override { return g_HouseDesign && g_HouseDesign->tool != kToolNone; }
  void EndHouseDesign() override {
    if (CHouseComponentsGump* window = HouseComponentsWindow()) window->CancelTool();
  }
};
Designer g_designer;

// The upper floors' markers follow the player; the piece under the pointer
// follows too: its cell and colour are the new floor's.
class DesignerWalk : public HouseWalkServices {
 public:
  bool IsDesignActive() override { return g_HouseDesign && g_HouseDesign->IsDesignActive(); }
  void HideUpperFloors() override {
    if (g_HouseDesign) g_HouseDesign->HideUpperFloors();
  }
  void RebuildHouseComponents() override {
    HouseWindowServicesSlot::Get().RebuildWindow();
    if (g_HouseDesign) g_HouseDesign->OnPointerMove(true);
  }
};
DesignerWalk g_designerWalk;

// The designer's hues (highlights, broken rules) and the objects it keeps
// out of the way above the player.
class DesignerDraw : public HouseDrawServices {
 public:
  bool DesignActive() override { return g_HouseDesign && g_HouseDesign->IsDesignActive(); }
  bool DesignHue(CObj* object, uint16_t* hue) override {
    const int32_t designHue = g_HouseDesign ? g_HouseDesign->GetComponentHue(object) : -1;
    if (designHue < 0) return false;
    *hue = uint16_t(designHue);
    return true;
  }
  bool DesignerHides(CObj* object) override { return g_HouseDesign && g_HouseDesign->HidesObject(object); }
};
DesignerDraw g_designerDraw;

}  // namespace

void StartHouseDesignState() {
  StartHouseDesign();
  HouseDesignServicesSlot::Set(&g_designer);
  HouseWalkServicesSlot::Set(&g_designerWalk);
  HouseDrawServicesSlot::Set(&g_designerDraw);
  InstallHouseWindowServices();
}

void StopHouseDesignState() {
  HouseWindowServicesSlot::Set(nullptr);
  HouseDrawServicesSlot::Set(nullptr);
  HouseWalkServicesSlot::Set(nullptr);
  HouseDesignServicesSlot::Set(nullptr);
  StopHouseDesign();
}
