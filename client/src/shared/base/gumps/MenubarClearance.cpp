// Where a window opens. The menu bar stands in front of every window at the
// top of the client window, so a window that opens in the bar's band would
// have its title, its close spot or its turning corner under the bar: while
// the bar is shown it opens lower by the bar's height. Only a window's first
// linking counts: raising it, moving it and restoring it from the desktop
// file (which places it after it is linked) keep the place they are given.
#include "gumps/MenubarClearance.h"

#include "gumps/GumpManager.h"

#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "gumps/ResizeGump.h"

namespace {

// What follows the world or the pointer rather than opening as a window.
bool FollowsWorldOrPointer(CGump* g) {
  return g->IsBark() || g->IsMissile() || g->IsInGameArea() || g->IsTooltip() || g->IsItemPropTooltip() ||
         g->IsDragGump() || g->IsDamageNumbers() || g->IsGameAreaEdge() || g->IsPointer() ||
         dynamic_cast<ResizeGump*>(g) != nullptr;
}

}  // namespace

int32_t MenubarBottom() {
  CGump* bar = CGumpManager::menubarGump;
  if (!bar || !IsLiveGump(bar) || !bar->visible || g_Config.disableMenubar) return 0;
  return AskHook(g_ManagerHooks.inGame, false) ? bar->y + bar->height : 0;
}

void PlaceClearOfMenubar(CGump* gump) {
  if (gump == CGumpManager::menubarGump || FollowsWorldOrPointer(gump)) return;
  const int32_t bottom = MenubarBottom();
  if (bottom > 0 && gump->y < bottom) gump->MoveTo(gump->x, gump->y + bottom, true, nullptr, false);
}
