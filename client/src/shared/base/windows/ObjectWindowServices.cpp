#include "windows/ObjectWindowServices.h"

#include "gumps/GumpManager.h"
#include "windows/BarkGump.h"
#include "windows/ContainerGump.h"
#include "windows/ItemWindows.h"
#include "windows/PaperdollGump.h"
#include "windows/PartyInfo.h"
#include "windows/RadarGump.h"
#include "windows/StatusGump.h"
#include "world/WorldObject.h"

namespace {

// The container windows that may point at an item: the top-level ones and
// the views inside a window (a secure trade's two offers).
template <class Visit>
void ForEachContainerWindow(Visit visit) {
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (g->IsContainer()) visit(static_cast<CContainerGump*>(g));
    for (CGump* child = g->firstChild; child; child = child->next)
      if (child->IsContainer()) visit(static_cast<CContainerGump*>(child));
  }
}

class WindowsOfObjects : public ObjectWindowServices {
 public:
  void CloseGump(CGump* gump) override { ObjectWindows::Close(gump); }
  void DetachGump(CGump* gump, CDynamicObj* object) override { ObjectWindows::Detach(gump, object); }
  bool IsStatusBar(CGump* gump) override { return ObjectWindows::IsStatusBar(gump); }
  void CloseWindowsOf(CDynamicObj* object) override { ObjectWindows::CloseAllOf(object); }
  void RedrawStatusBars(CMobile* mobile) override { RedrawStatusGumpsOf(mobile); }
  void RedrawPaperdolls(CMobile* mobile) override {
    if (CPaperdollGump* doll = FindPaperdoll(mobile)) doll->Invalidate();
  }
  void RedrawContainerItem(CContainerObj* container, int32_t x, int32_t y,
                           const ContainerItemPicture& picture) override {
    RedrawContainerItemAt(container, x, y, picture);
  }
  void RedrawContainerWindow(CContainerObj* container) override { RedrawContainerItemWindow(container); }
  // The item under the pointer of a window is its only reference to an
  // item; it goes with the item.
  void ForgetContainerItem(CDynamicObj* item) override {
    ForEachContainerWindow([item](CContainerGump* window) {
      if (window->hovered.raw() == item) window->hovered = nullptr;
    });
  }
  // The container is going: its window forgets it before closing, so that
  // the window's own clean-up does not reach into it.
  void CloseContainerWindow(CContainerObj* container, CGump* gump) override {
    ObjectWindows::Detach(gump, container);
    ObjectWindows::Close(gump);
  }
  ContainerWindowKind OpenContainerWindow(CContainerObj* container) override {
    return OpenContainerWindowKind(container);
  }
  bool IsPartyMember(uint32_t serial) override { return g_PartyInfo.Find(serial) >= 0; }
  void RebuildRadar() override { RebuildOpenRadar(); }
  CBarkGump* NewBark(CObj* object, const std::u16string& text, int32_t font, uint16_t hue) override {
    return NewWorldBark(object, text, font, hue);
  }
  void DeleteBark(CObj* object, CBarkGump* bark, bool quiet) override { DeleteWorldBark(object, bark, quiet); }
  CBarkGump* NextBark(CBarkGump* bark) override { return OlderBark(bark); }
  bool IsBarkKept(CBarkGump* bark) override { return ::IsBarkKept(bark); }
  void AddUnicodeBark(CObj* object, const std::u16string& text, int16_t font, int16_t hue,
                      const std::string& language) override {
    AddWorldUnicodeBark(object, text, font, hue, language);
  }
  bool DescribeBark(CBarkGump* bark, BarkContents* contents) override { return DescribeWorldBark(bark, contents); }
  void RestoreBark(CObj* object, const BarkContents& contents) override { RestoreWorldBark(object, contents); }
  void RestackBarks(CObj* object) override { RestackObjectBarks(object); }
};
WindowsOfObjects g_windowsOfObjects;

class ContainersOfWalk : public ContainerWalkServices {
 public:
  // A step away from the bank closes its window (and with it the box).
  void CloseBankBox() override {
    if (gBankBoxGump) delete gBankBoxGump;
  }
  void DeleteUnreachableContainers() override { DeleteUnreachableContainerWindows(); }
};
ContainersOfWalk g_containersOfWalk;

}  // namespace

void InstallObjectWindows() {
  ObjectWindowServicesSlot::Set(&g_windowsOfObjects);
  ContainerWalkServicesSlot::Set(&g_containersOfWalk);
}

void RemoveObjectWindows() {
  ContainerWalkServicesSlot::Set(nullptr);
  ObjectWindowServicesSlot::Set(nullptr);
}
