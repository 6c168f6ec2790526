// What a road test does with the mouse on the world and on windows, and how
// it walks its steps: presses and double clicks injected at screen points,
// the screen point of a world object as the view shows it, the packets of
// one id the shard received, and the frame hook that plays a list of steps
// once the world is on the screen, keeping a picture after each; the
// screen point of an item in its container's window.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "RoadPlayer.h"
#include "app/Presentation.h"
#include "gumps/MouseManager.h"
#include "render/WorldPick.h"
#include "tools/shard/Shard.h"
#include "windows/ContainerGump.h"
#include "windows/PaperdollGump.h"
#include "windows/PaperdollLayers.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace test::road {

inline void Button(plat::EventType type, int32_t x, int32_t y, plat::MouseButton button = plat::MouseButton::Left) {
  plat::SetMousePosition(x, y);
  plat::Event e;
  e.type = type;
  e.button = button;
  e.x = x;
  e.y = y;
  plat::InjectEvent(e);
}

inline void DoubleClickAt(int32_t x, int32_t y) {
  for (int i = 0; i < 2; ++i) {
    Button(plat::EventType::MouseDown, x, y);
    Button(plat::EventType::MouseUp, x, y);
  }
}

inline void RightClickAt(int32_t x, int32_t y) {
  Button(plat::EventType::MouseDown, x, y, plat::MouseButton::Right);
  Button(plat::EventType::MouseUp, x, y, plat::MouseButton::Right);
}

// A screen point on the object as the world shows it.
inline bool WorldPointOf(CDynamicObj* object, int32_t* x, int32_t* y) {
  for (int32_t gy = 0; gy < GetGameWindowHeight(); gy += 2)
    for (int32_t gx = 0; gx < GetGameWindowWidth(); gx += 2)
      if (PickDrawItemAtScreenPoint(gx, gy, true) == object) {
        *x = gx + g_Screen.viewOffsetX;
        *y = gy + g_Screen.viewOffsetY;
        return true;
      }
  return false;
}

// A screen point on an item as its container's window shows it.
inline bool WindowPointOf(CContainerGump* window, CDynamicObj* item, int32_t* x, int32_t* y) {
  for (int32_t py = 0; py < window->height; ++py)
    for (int32_t px = 0; px < window->width; ++px)
      if (window->GetItemAt(px, py) == item) {
        const ScreenRect r = window->ScreenRectangle();
        *x = r.left + px;
        *y = r.top + py;
        return true;
      }
  return false;
}

inline CContainerGump* WindowOf(uint32_t serial) {
  CDynamicObj* o = FindObjectBySerial(serial);
  if (!o || !o->IsContainer()) return nullptr;
  CGump* g = static_cast<CContainerObj*>(o)->containerGump;
  return g && IsLiveGump(g) && g->IsContainer() ? static_cast<CContainerGump*>(g) : nullptr;
}

// A screen point on the item worn on a layer as the paperdoll shows it.
inline bool PaperdollPointOf(CPaperdollGump* doll, int32_t layer, int32_t* x, int32_t* y) {
  for (int32_t py = 0; py < doll->height; ++py)
    for (int32_t px = 0; px < doll->width; ++px)
      if (doll->GetLayerAt(px, py, true) == layer) {
        *x = doll->x + px;
        *y = doll->y + py;
        return true;
      }
  return false;
}

// A double click on the object where the world shows it; false while it is
// not on the screen.
inline bool DoubleClickInWorld(CDynamicObj* object) {
  int32_t x = 0, y = 0;
  if (!object || !WorldPointOf(object, &x, &y)) return false;
  DoubleClickAt(x, y);
  return true;
}

// The packets of one id the shard received, in order.
inline std::vector<Packet> ReceivedOf(const shard::Shard& s, uint8_t id) {
  std::vector<Packet> out;
  for (const shard::ReceivedPacket& r : s.Received())
    if (r.bytes[0] == id) out.push_back(Packet(r.bytes.begin(), r.bytes.end()));
  return out;
}

inline uint32_t U32At(const Packet& p, size_t at) {
  return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
}
inline uint16_t U16At(const Packet& p, size_t at) { return uint16_t(p[at] << 8 | p[at + 1]); }

// Mouse updates between a step done and its picture.
constexpr int kPictureDelay = 8;

// One step of the road: it acts once, then waits until `done` holds.
struct Step {
  const char* name;
  std::function<bool()> act;   // false: try again next frame
  std::function<bool()> done;
};

// The steps many roads start with: a double click on the player opens the
// paperdoll; one on its backpack opens the backpack, done once `awaited` is
// seen inside it.
inline Step OpenOwnPaperdollStep() {
  return {"open the paperdoll", [] { return DoubleClickInWorld(WorldLists::player); },
          [] { return FindPaperdoll(WorldLists::player) != nullptr; }};
}

inline Step OpenBackpackStep(uint32_t backpack, uint32_t awaited) {
  return {"open the backpack",
          [] {
            int32_t x = 0, y = 0;
            CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
            if (!doll || !PaperdollPointOf(doll, kBackpackLayer, &x, &y)) return false;
            DoubleClickAt(x, y);
            return true;
          },
          [backpack, awaited] {
            CContainerGump* w = WindowOf(backpack);
            CDynamicObj* item = FindObjectBySerial(awaited);
            return w && item && item->container == w->object;
          }};
}

// Plays the steps from the mouse update of every frame once the world is on
// the screen (each acting after `settle` frames and given `patience` frames
// to be done), keeps pictures/<prefix>NN-<step name>.bmp after each, counting
// from `firstNumber` (taken a few updates after the step is done), and closes the window when they are played, one runs
// out of patience or `frameLimit` frames have passed. The names of the steps
// reached go to `reached`.
inline void PlaySteps(RoadPlayer& player, std::vector<Step>& steps, std::vector<std::string>& reached,
                      const std::string& prefix, int firstNumber, int frameLimit, int settle = 10,
                      int patience = 2000) {
  auto at = std::make_shared<size_t>(0);
  auto acted = std::make_shared<bool>(false);
  auto shown = std::make_shared<int>(0);
  auto waited = std::make_shared<int>(0), settled = std::make_shared<int>(0);
  g_ManagerHooks.mouseUpdate = [&player, &steps, &reached, prefix, firstNumber, frameLimit, settle, patience, at,
                                acted, shown, waited, settled] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player.Frame();
    bool finished = *at >= steps.size();
    if (screen == RoadScreen::World && player.framesOnScreen() > RoadPlayer::kLookFrames && !finished) {
      Step& s = steps[*at];
      if (!*acted) {
        if (++*settled > settle) *acted = s.act();
      } else if (*shown || s.done()) {
        // The picture a few updates later, once a frame drawn since shows
        // what was done (frames are drawn less often than the mouse is
        // updated).
        if (++*shown <= kPictureDelay) return;
        *shown = 0;
        reached.push_back(s.name);
        std::string name = s.name;
        std::replace(name.begin(), name.end(), ' ', '-');
        char number[8];
        snprintf(number, sizeof number, "%02zu", *at + size_t(firstNumber));
        KeepShownFrame(prefix + number + "-" + name);
        ++*at;
        *acted = false;
        *settled = *waited = 0;
      } else if (++*waited > patience) {
        finished = true;
      }
    }
    if (finished || player.frames() > frameLimit) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  };
}

}  // namespace test::road
