#include "windows/ItemWindows.h"

#include "app/MemoryManager.h"
#include "gumps/DragGump.h"
#include "gumps/GumpManager.h"
#include "net/ItemPackets.h"
#include "render/DirtyRect.h"
#include "render/DrawItem.h"
#include "windows/ContainerGump.h"
#include "world/WorldManagerServices.h"
#include "world/WorldObject.h"

namespace {

CContainerGump* WindowOf(CContainerObj* container) {
  if (!IsLivePointer(container) || !IsLiveGump(container->containerGump) || !container->containerGump->IsContainer())
    return nullptr;
  return static_cast<CContainerGump*>(container->containerGump);
}

class ItemWindowServices : public ItemPacketServices {
 public:
  CGump* OpenGump(CDynamicObj* object, uint16_t id, bool container) override {
    return CGumpManager::OpenGump(object, id, nullptr, container, false);
  }
  void RedrawContainerWindow(CContainerObj* container) override {
    if (CContainerGump* window = WindowOf(container)) window->DrawAllItems();
  }
  void CloseDragGump(CGump* gump) override { ::CloseDragGump(gump); }
  void InvalidateObject(CDynamicObj* object) override { CDrawItem::InvalidateRect(object); }
};
ItemWindowServices g_itemWindows;

}  // namespace

void InstallItemWindows() { ItemPacketServicesSlot::Set(&g_itemWindows); }
void RemoveItemWindows() { ItemPacketServicesSlot::Set(nullptr); }

ContainerWindowKind OpenContainerWindowKind(CContainerObj* container) {
  if (!IsLivePointer(container) || !IsLiveGump(container->containerGump)) return ContainerWindowKind::kNone;
  CGump* g = container->containerGump;
  if (g->IsContainer()) return ContainerWindowKind::kContainer;
  if (g->IsSpellbook()) return ContainerWindowKind::kSpellbook;
  if (g->IsBBoard()) return ContainerWindowKind::kBulletinBoard;
  return ContainerWindowKind::kNone;
}

void RedrawContainerItemWindow(CContainerObj* container) {
  if (CContainerGump* window = WindowOf(container)) window->DrawAllItems();
}

void ForgetContainerWindow(CContainerObj* container, CGump* gump) {
  if (IsLivePointer(container) && container->containerGump == gump) container->containerGump = nullptr;
}

void RedrawContainerItemAt(CContainerObj* container, int32_t x, int32_t y) {
  CContainerGump* window = WindowOf(container);
  if (!window) return;
  for (CObj* o = container->contents; o; o = o->next)
    if (o->x == x && o->y == y) {
      window->RedrawItem(static_cast<CDynamicObj*>(o));
      return;
    }
  window->DrawAllItems();
}
