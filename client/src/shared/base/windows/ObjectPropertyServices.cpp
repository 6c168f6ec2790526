/*
 * Puts the item-property code behind three service slots. Two of the objects here are links in a
 * chain: they answer the calls that concern properties, context menus, context help or house
 * design, and pass the others to the owner found in the slot at installation. The third only runs
 * the property manager's update. InstallObjectProperties must therefore run after the earlier
 * owners are in place, and RemoveObjectProperties puts them back.
 */
#include "windows/ObjectPropertyServices.h"

#include "comm/ContextHelp.h"
#include "gumps/PopupMenu.h"
#include "house/HouseDesignManager.h"
#include "net/GeneralInfoPackets.h"
#include "options/OptionServices.h"
#include "windows/ItemPropGump.h"
#include "windows/ItemPropManager.h"
#include "windows/ItemPropTooltip.h"

namespace {

class PropertyOwners : public GeneralInfoServices {
 public:
  GeneralInfoServices* next = nullptr;

  bool HasPropertyRevision(uint32_t serial, uint32_t revision) override {
    // The manager answers whether an update is needed, so the result is turned round: true means
    // the revision held is good enough.
    return !CItemPropManager::NeedsUpdate(serial, int32_t(revision));
  }
  void RequestProperties(uint32_t serial, bool onDemand) override {
    if (onDemand)
      CItemPropManager::RequestOnDemand(serial);
    else
      CItemPropManager::QueueRequest(serial);
  }
  void ShowPropertyTooltip(const PropertyTooltip& t) override { ::ShowPropertyTooltip(t); }
  void ContextMenu(const uint8_t* data, size_t size) override { HandleContextMenuPacket(data, size); }
  void ContextHelp(const uint8_t* data, size_t size) override { HandleContextHelpPacket(data, size); }

  // Everything else belongs to the owner installed before.
  void SendHelpMail(const std::u16string& s, const std::u16string (&f)[4]) override { next->SendHelpMail(s, f); }
  void ShowPartyMemberStatus(CGump* s) override { next->ShowPartyMemberStatus(s); }
  void RefreshPartyManifest(bool leader) override { next->RefreshPartyManifest(leader); }
  void PartyChatLine(const std::u16string& l, int32_t hue) override { next->PartyChatLine(l, hue); }
  bool IsOwnProfile(CGump* g) override { return next->IsOwnProfile(g); }
  void SetStatLocks(CGump* s, uint8_t a, uint8_t b, uint8_t c) override { next->SetStatLocks(s, a, b, c); }
  // The house-design sub-commands belong to the design state.
  void HouseRevisionSeen(uint32_t h) override {
    // With no design state the sub-command is dropped, not passed on to the earlier owner.
    if (g_HouseDesign) g_HouseDesign->HouseRevisionSeen(h);
  }
  void HouseDesign(uint32_t h, uint8_t action, uint16_t a, uint16_t b, uint16_t c, int8_t d) override {
    if (g_HouseDesign) g_HouseDesign->HandleDesignAction(h, action, a, b, c, d);
  }
  void ShowDamageNumber(const uint8_t* data, size_t size) override { next->ShowDamageNumber(data, size); }
};
PropertyOwners g_owners;

// The options' item-property mode reaches the property display; the rest
// belongs to the owner installed before.
class PropertyOptions : public OptionServices {
 public:
  OptionServices* next = nullptr;
  void SetItemPropsMode(int mode, bool save) override { ::SetItemPropsMode(mode, save); }
  void LoadMacros() override { next->LoadMacros(); }
  void FreeMacroList() override { next->FreeMacroList(); }
};
PropertyOptions g_options;

class PropertyCacheStep : public PropertyCacheServices {
 public:
  void ItemPropUpdate() override { CItemPropManager::Update(); }
};
PropertyCacheStep g_cacheStep;

}  // namespace

void InstallObjectProperties() {
  CItemPropManager::startup();
  // The earlier owner is noted before the slot is overwritten. In the other order next would point
  // at g_owners itself and each forwarded call would recurse without end.
  g_owners.next = &GeneralInfoServicesSlot::Get();
  GeneralInfoServicesSlot::Set(&g_owners);
  g_options.next = &OptionServicesSlot::Get();
  OptionServicesSlot::Set(&g_options);
  PropertyCacheServicesSlot::Set(&g_cacheStep);
}

void RemoveObjectProperties() {
  // This slot has no earlier owner on record, so it is simply emptied.
  PropertyCacheServicesSlot::Set(nullptr);
  CloseContextMenu();
  // The earlier owner returns only if this object still holds the slot; an owner set since then
  // stays.
  if (&OptionServicesSlot::Get() == &g_options) OptionServicesSlot::Set(g_options.next);
  g_options.next = nullptr;
  if (&GeneralInfoServicesSlot::Get() == &g_owners) GeneralInfoServicesSlot::Set(g_owners.next);
  g_owners.next = nullptr;
  CItemPropManager::shutdown();
}
