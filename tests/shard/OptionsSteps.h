// The options window on a road: found among the open windows, opened by the
// paperdoll's Options button and turned to a tab by a click on the tab's
// art, as a player does it; its command buttons found by their ids.
#pragma once

#include "RoadInput.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "options/OptionsGump.h"
#include "render/GumpArt.h"
#include "windows/PaperdollGump.h"

namespace test::road {

// The paperdoll's Options button shows this art.
constexpr int32_t kPaperdollOptionsArt = 2006;

inline OptionsGump* OpenOptions() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsOptions()) return static_cast<OptionsGump*>(g);
  return nullptr;
}

// The window's button that sends `command`, or null.
inline CButtonGump* OptionsButton(OptionsGump* g, int32_t command) {
  for (CGump* c = g ? g->firstChild : nullptr; c; c = c->next)
    if (c->IsButton() && static_cast<CButtonGump*>(c)->commandValue == command) return static_cast<CButtonGump*>(c);
  return nullptr;
}

// A click on the own paperdoll's button that shows the art; false while
// there is none.
inline bool ClickPaperdollButton(int32_t art) {
  CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
  for (CGump* c = doll ? doll->firstChild : nullptr; c; c = c->next)
    if (c->IsButton() && c->gumpArtId == art) {
      ClickOn(c);
      return true;
    }
  return false;
}

inline Step OpenOptionsStep() {
  return {"open the options", [] { return ClickPaperdollButton(kPaperdollOptionsArt); },
          [] { return OpenOptions() != nullptr; }};
}

// A click in the middle of the tab's art.
inline Step OptionsTabStep(const char* name, int32_t tab) {
  return {name,
          [tab] {
            OptionsGump* g = OpenOptions();
            if (!g) return false;
            const int32_t art = OptionsGump::kTabArts[tab][0];
            ClickAt(g->x + g->TabX(tab) + GumpArtWidth(art) / 2,
                    g->y + OptionsGump::kTabTops[tab % 5] + GumpArtHeight(art) / 2);
            return true;
          },
          [tab] { return OpenOptions() && OpenOptions()->currentTab == tab; }};
}

// A click on the window's button of `command`; done when `done` holds.
inline Step OptionsButtonStep(const char* name, int32_t command, std::function<bool()> done) {
  return {name,
          [command] {
            CButtonGump* b = OptionsButton(OpenOptions(), command);
            if (!b) return false;
            ClickOn(b);
            return true;
          },
          std::move(done)};
}

}  // namespace test::road
