// What a player checks of a window on the road: that he sees all of it
// (on the screen, clear of the shown menu bar) and what its controls say
// when the pointer rests on them.
#pragma once

#include <string>

#include "RoadPlayer.h"
#include "gumps/GumpManager.h"
#include "gumps/MenubarClearance.h"

namespace test::road {

// Whether the part is shown on the screen and clear of the shown menu bar.
inline bool WhollyOnScreenBelowMenubar(CGump* part) {
  if (!part || !IsLiveGump(part) || !part->visible || MenubarBottom() <= 0) return false;
  const ScreenRect r = part->ScreenRectangle();
  return r.left >= 0 && r.top >= MenubarBottom() && r.right <= CGumpManager::ScreenWidth() &&
         r.bottom <= CGumpManager::ScreenHeight() && r.right > r.left && r.bottom > r.top;
}

// The pointer rests on the middle of a part, where its tooltip comes.
inline bool PointAt(CGump* part) {
  if (!part || !IsLiveGump(part)) return false;
  const ScreenRect r = part->ScreenRectangle();
  MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return true;
}

// Whether a tooltip is shown with the text.
inline bool TipIs(const std::u16string& text) {
  return CGumpManager::tooltipGump && CGumpManager::tooltipText == text;
}

}  // namespace test::road
