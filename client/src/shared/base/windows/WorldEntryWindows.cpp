#include "windows/WorldEntryServices.h"

#include "gumps/DesktopFile.h"
#include "windows/GameAreaEdgeGump.h"
#include "windows/ItemPropManager.h"
#include "windows/SkillValues.h"

namespace {

class WorldEntryWindows : public WorldEntryServices {
 public:
  void SetSkillGumpRequested(bool on) override { ::SetSkillGumpRequested(on); }
  void ClearObjectPropertyCache() override { CItemPropManager::ClearAll(); }
  // The world entry turns window resizing on just before it lays the strips
  // out: they are made at the first entry, when the game area has its size
  // (made before, they would be laid out for no area at all and cover the
  // login screens' corner), and stay to the end of the program.
  void LayoutGameAreaEdges() override {
    GameAreaEdgeGump::CreateAll();
    GameAreaEdgeGump::RelayoutAll();
  }
  bool DesktopSetWindowSize() override { return Desktop().windowApplied; }
};
WorldEntryWindows g_worldEntryWindows;

}  // namespace

void InstallWorldEntryWindows() { WorldEntryServicesSlot::Set(&g_worldEntryWindows); }
void RemoveWorldEntryWindows() { WorldEntryServicesSlot::Set(nullptr); }
