// Where a window opens. The menu bar stands in front of every window at the
// top of the client window, so a window that opens in the bar's band would
// have its title, its close spot or its turning corner under the bar: while
// the bar is shown it opens lower by the bar's height, as far as keeps it on
// the screen; one that opens below the bar but lower than the screen holds
// it whole rises as far as it must. Only a window's first linking counts: raising it, moving it
// and restoring it from the desktop file (which places it after it is
// linked) keep the place they are given.
#include "gumps/MenubarClearance.h"

#include <algorithm>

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

// The lowest edge of a window's shown controls, in its own rows; its
// height when it has none.
int32_t FootOf(CGump* g) {
  int32_t foot = 0;
  for (CGump* c = g->firstChild; c; c = c->next)
    if (c->visible) foot = std::max(foot, c->y + c->height);
  return foot > 0 ? std::min(foot, g->height) : g->height;
}

}  // namespace

int32_t MenubarBottom() {
  CGump* bar = CGumpManager::menubarGump;
  if (!bar || !bar->visible || g_Config.disableMenubar) return 0;
  return Application().InGame() ? bar->y + bar->height : 0;
}

void PlaceClearOfMenubar(CGump* gump) {
  if (gump == CGumpManager::menubarGump || FollowsWorldOrPointer(gump)) return;
  const int32_t bottom = MenubarBottom();
  if (bottom <= 0) return;
  // Lower by the bar's height, but only as far as the screen's bottom edge
  // lets it: a window with room below the bar stays whole; a taller one
  // keeps at least its foot's controls (its buttons, its resize grip) on
  // the screen. A window as tall as the screen with a grip in its corner
  // keeps its place.
  const bool fits = gump->height <= CGumpManager::ScreenHeight() - bottom;
  const int32_t lowest = CGumpManager::ScreenHeight() - (fits ? gump->height : FootOf(gump));
  // One that opens below the bar and has room there rises until its bottom
  // edge is on the screen (the mail list's default place is lower than a
  // 640 x 480 screen holds it).
  const int32_t y = gump->y < bottom ? std::max(gump->y, std::min(gump->y + bottom, lowest))
                    : fits          ? std::min(gump->y, lowest)
                                    : gump->y;
  if (y != gump->y) gump->MoveTo(gump->x, y, true, nullptr, false);
}
