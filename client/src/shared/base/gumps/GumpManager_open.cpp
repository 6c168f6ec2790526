// The one entry through which packets and the pick-up open a window by its
// gump id: a window already showing the object is raised and restored;
// otherwise the window of the id is made, a container window for a
// container, or a plain art window.
#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "gumps/GumpManager.h"
#include "windows/ContainerGump.h"
#include "windows/StackGump.h"
#include "world/WorldObject.h"

CGump* CGumpManager::OpenGump(CObj* object, int32_t id, CGump* parent, bool container, bool wantStatus) {
  if (object) {
    if (CGump* open = FindGumpForObject(object, id == 10, id == 48, head, wantStatus)) {
      open->BringToFront(false);
      if (open->altSize) open->Maximize();
      open->ClampToScreen();
      return open;
    }
  }
  int32_t artWidth = 0, artHeight = 0;
  GetGumpArtSize(id, &artWidth, &artHeight);
  CGump* made = nullptr;
  if (id == kStackSplitId) {
    auto* stack = dynamic_cast<CDynamicObj*>(object);
    return IsLivePointer(stack) ? OpenStackGump(stack) : nullptr;
  }
  if (container) {
    auto* box = dynamic_cast<CContainerObj*>(object);
    if (!IsLivePointer(box)) return nullptr;
    int32_t px = 0, py = 0;
    if (g_Config.offsetGumps) {
      cascadeX += kCascadeStart;
      cascadeY += kCascadeStart;
      if (cascadeX + artWidth >= ScreenWidth() - kCascadeStart) cascadeX = kCascadeStart;
      if (cascadeY + artHeight >= ScreenHeight() - kCascadeStart) cascadeY = kCascadeStart;
      px = cascadeX;
      py = cascadeY;
    } else {
      px = ScreenWidth() - artWidth - 10;
      py = 10;
    }
    made = new CContainerGump(px, py, nullptr, box, 1, artWidth, artHeight, id);
  } else {
    made = new CGump(ScreenWidth() - artWidth, 0, nullptr, object, 1, artWidth, artHeight);
    made->gumpArtId = id;
  }
  AddGump(made, parent);
  return made;
}
