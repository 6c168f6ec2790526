// The pointer rested on every control of the windows on the screen, as a
// player who wonders what each part does: the middle of each window, of
// each of its parts (children, their children) and of each element of a
// server's layout, one after the other. The tooltip the program offers at
// each place is handed to the caller with the window it belongs to.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "gumps/GumpManager.h"
#include "menus/GenericGump.h"

namespace test::road {

struct TooltipAt {
  std::string window;  // the class of the window the control belongs to
  std::string control;  // the class and art of the window under the pointer
  std::u16string text;
};

namespace sweep {

struct Place {
  int32_t x = 0, y = 0;
  std::string window;
};

inline void AddMiddle(const ScreenRect& r, const std::string& window, std::vector<Place>* places) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  if (x < 0 || y < 0 || x >= CGumpManager::ScreenWidth() || y >= CGumpManager::ScreenHeight()) return;
  places->push_back({x, y, window});
}

inline void AddElements(CGump* window, const std::vector<std::unique_ptr<GenericGumpElement>>& elements,
                        std::vector<Place>* places) {
  for (const auto& e : elements) {
    if (e->w > 0 && e->h > 0) {
      int32_t l = e->x, t = e->y, r = e->x + e->w, b = e->y + e->h;
      window->GumpToScreenCoords(&l, &t);
      window->GumpToScreenCoords(&r, &b);
      AddMiddle(ScreenRect{l, t, r, b}, window->className, places);
    }
    AddElements(window, e->children, places);
  }
}

inline void AddParts(CGump* g, const std::string& window, std::vector<Place>* places) {
  for (CGump* c = g->firstChild; c; c = c->next) {
    if (!c->visible) continue;
    AddMiddle(c->ScreenRectangle(), window, places);
    AddParts(c, window, places);
  }
}

// Every place to rest on, front window first.
inline std::vector<Place> Places() {
  std::vector<Place> places;
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (!g->visible || g->IsTooltip()) continue;
    AddMiddle(g->ScreenRectangle(), g->className, &places);
    if (g->altSize) continue;
    AddParts(g, g->className, &places);
    if (g->IsGenericGump()) AddElements(g, static_cast<GenericGump*>(g)->Elements(), &places);
  }
  return places;
}

}  // namespace sweep

// A step that rests the pointer on every control of every window open when
// it acts, a place every few frames (the tooltip's text is taken at once;
// its window is drawn only after the delay, which is not waited for).
inline Step SweepTooltipsStep(const char* name, std::function<void(const TooltipAt&)> seen) {
  struct State {
    std::vector<sweep::Place> places;
    size_t next = 0;
    int frames = 0;
  };
  auto state = std::make_shared<State>();
  constexpr int kFramesAtEach = 3;
  return {name,
          [state] {
            state->places = sweep::Places();
            state->next = 0;
            state->frames = 0;
            return !state->places.empty();
          },
          [state, seen] {
            if (state->next > 0 && ++state->frames < kFramesAtEach) return false;
            if (state->next > 0) {
              const CGump* under = CGumpManager::tooltipGump;
              std::string control = under ? under->className : "nothing";
              if (under) control += " art " + std::to_string(under->gumpArtId);
              seen({state->places[state->next - 1].window, control, CGumpManager::tooltipText});
            }
            if (state->next >= state->places.size()) return true;
            const sweep::Place& p = state->places[state->next++];
            state->frames = 0;
            MovePointer(p.x, p.y);
            return false;
          }};
}

}  // namespace test::road
