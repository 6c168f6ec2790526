// What a road test does with the mouse on the world and on windows, and how
// it walks its steps: double clicks at screen points, the screen point of a
// world object as the view shows it and of an item in its container's window
// or on the paperdoll, the packets of one id the shard received, and the one
// runner of named steps (each acts once the world has settled, then waits
// until it is done; a picture of each screen stays under
// `<prefix>NN-<name>`), played from the frame driver.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "RoadPlayer.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "render/WorldPick.h"
#include "tools/shard/Shard.h"
#include "windows/BarkGump.h"
#include "windows/ContainerGump.h"
#include "windows/PaperdollGump.h"
#include "windows/PaperdollLayers.h"
#include "windows/StatusGump.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"
#include "support/FrameDriver.h"

namespace test::road {

// As the window system sends it: the second press comes as the double-click
// message.
inline void DoubleClickAt(int32_t x, int32_t y) {
  ClickAt(x, y);
  Button(plat::EventType::MouseDoubleClick, x, y);
  Button(plat::EventType::MouseUp, x, y);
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
  CGump* g = static_cast<CContainerObj*>(o)->containerGump.get();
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

// A screen point on the object's newest overhead text where the pointer
// reaches it (an inked pixel no other window covers); false while it has
// none.
inline bool BarkPointOf(uint32_t serial, int32_t* x, int32_t* y) {
  CDynamicObj* o = FindObjectBySerial(serial);
  CBarkGump* bark = o ? o->barks : nullptr;
  Image16* bitmap = bark ? bark->FrameBitmap(0) : nullptr;
  if (!bitmap) return false;
  const ScreenRect r = bark->ScreenRectangle();
  for (int32_t by = 0; by < bitmap->height; ++by)
    for (int32_t bx = 0; bx < bitmap->width; ++bx)
      if (bitmap->pixels[size_t(by) * size_t(bitmap->width) + size_t(bx)] &&
          CGumpManager::GetGumpAt(r.left + bx, r.top + by, nullptr, true) == bark) {
        *x = r.left + bx;
        *y = r.top + by;
        return true;
      }
  return false;
}

// The criminal-action question on the screen, or null.
inline CGump* Question() {
  CGump* modal = CGumpManager::modal;
  return modal && IsLiveGump(modal) && std::string(modal->className) == "YesNo gump" ? modal : nullptr;
}

// Clicks the question's button of the art.
inline bool ClickQuestionButton(int32_t art) {
  CGump* question = Question();
  if (!question) return false;
  for (CGump* c = question->firstChild; c; c = c->next)
    if (c->gumpArtId == art) {
      ClickOn(c);
      return true;
    }
  return false;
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

// Frames between a step done and its picture.
constexpr int kPictureDelay = 8;

// One step of the road: it acts once, then waits until `done` holds.
struct Step {
  const char* name;
  std::function<bool()> act;   // false: try again next frame
  std::function<bool()> done;
};

// How a list of steps is played: the frames the world settles before a step
// acts, between a step done and its picture (so that a frame drawn since
// shows what was done), and given to a step to be done; the number of the
// first picture.
struct StepPace {
  int settle = 10;
  int pictureDelay = kPictureDelay;
  int patience = 2000;
  int firstNumber = 5;
};

class StepRunner {
 public:
  StepRunner(std::vector<Step> steps, std::string prefix, StepPace pace = {})
      : steps_(std::move(steps)), prefix_(std::move(prefix)), pace_(pace) {}

  // One frame; true once every step is done or one waited too long.
  bool Tick(RoadScreen screen, const RoadPlayer& player) {
    if (at_ >= steps_.size()) return true;
    if (screen != RoadScreen::World || player.framesOnScreen() <= RoadPlayer::kLookFrames) return false;
    Step& s = steps_[at_];
    if (!acted_) {
      if (++settled_ > pace_.settle) acted_ = s.act();
    } else if (shown_ > 0 || s.done()) {
      if (++shown_ <= pace_.pictureDelay) return false;
      reached_.push_back(s.name);
      if (!prefix_.empty()) {
        std::string name = s.name;
        std::replace(name.begin(), name.end(), ' ', '-');
        char number[8];
        snprintf(number, sizeof number, "%02zu", at_ + size_t(pace_.firstNumber));
        KeepShownFrame(prefix_ + number + "-" + name);
      }
      if (onReached_) onReached_(at_);
      ++at_;
      acted_ = false;
      settled_ = waited_ = shown_ = 0;
    } else if (++waited_ > pace_.patience) {
      return true;
    }
    return at_ >= steps_.size();
  }

  // Called with a step's index once it is done, after its picture.
  void OnReached(std::function<void(size_t)> f) { onReached_ = std::move(f); }

  bool Finished() const { return reached_.size() == steps_.size(); }
  const std::vector<std::string>& reached() const { return reached_; }
  size_t size() const { return steps_.size(); }
  const char* NameAt(size_t i) const { return i < steps_.size() ? steps_[i].name : "the end"; }

 private:
  std::vector<Step> steps_;
  std::string prefix_;
  StepPace pace_;
  size_t at_ = 0;
  bool acted_ = false;
  int waited_ = 0, settled_ = 0, shown_ = 0;
  std::vector<std::string> reached_;
  std::function<void(size_t)> onReached_;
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

// A press on the mobile where the world shows it, pulled to the point
// (areaX, areaY) of the game area a few pixels a frame and let go there:
// done once its status bar has come out of the world and stands on its own.
inline Step PullStatusBarOutStep(const char* name, uint32_t serial, int32_t areaX, int32_t areaY) {
  struct Pull {
    int32_t x = 0, y = 0;
    int moves = 0;
  };
  auto pull = std::make_shared<Pull>();
  return {name,
          [pull, serial] {
            CDynamicObj* o = FindObjectBySerial(serial);
            if (!o || !WorldPointOf(o, &pull->x, &pull->y)) return false;
            Button(plat::EventType::MouseDown, pull->x, pull->y);
            pull->moves = 0;
            return true;
          },
          [pull, serial, areaX, areaY] {
            constexpr int kMoves = 12;
            const int32_t toX = g_Screen.viewOffsetX + areaX, toY = g_Screen.viewOffsetY + areaY;
            if (pull->moves < kMoves) {
              ++pull->moves;
              plat::SetMousePosition(pull->x + (toX - pull->x) * pull->moves / kMoves,
                                     pull->y + (toY - pull->y) * pull->moves / kMoves);
              return false;
            }
            if (pull->moves == kMoves) {
              ++pull->moves;
              Button(plat::EventType::MouseUp, toX, toY);
              return false;
            }
            CStatusGump* bar = FindStatusGumpBySerial(serial);
            return bar && !bar->draggedFromWorld && MouseManager::GetCapture() != bar;
          }};
}

// Plays `run` from the mouse update of every frame (a millisecond apart in
// real time, so that the shard's thread keeps up), after `everyFrame` has
// looked at the program, and closes the window once the steps are played or
// one ran out of patience, or once `frameLimit` frames have passed.
inline void PlaySteps(RoadPlayer& player, StepRunner& run, int frameLimit, std::function<void()> everyFrame = {}) {
  auto closed = std::make_shared<bool>(false);
  test::DriveFrames([&player, &run, frameLimit, everyFrame = std::move(everyFrame), closed] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player.Frame();
    if (everyFrame) everyFrame();
    // One close, as a person gives it (a program that logs out first, the
    // shard keeping its files, waits for the answer before it ends); past
    // the limit, one every frame.
    const bool played = run.Tick(screen, player);
    if ((played && !*closed) || player.frames() > frameLimit) {
      *closed = true;
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
}

// Plays the steps as above through the real start-up to the program's own
// end: whether it ended with 0 in the world with every step taken (else the
// first of these that failed, naming the step not reached).
inline ::testing::AssertionResult PlayToTheEndInWorld(RoadPlayer& player, std::vector<Step> steps,
                                                      const std::string& pictures, int frameLimit) {
  StepRunner run(std::move(steps), pictures);
  PlaySteps(player, run, frameLimit);
  if (const int code = WinMain(nullptr, nullptr, "", 1); code != 0)
    return ::testing::AssertionFailure() << "the program ended with " << code;
  if (player.screen() != RoadScreen::World) return ::testing::AssertionFailure() << "the run ended out of the world";
  if (!run.Finished()) return ::testing::AssertionFailure() << "stopped before: " << run.NameAt(run.reached().size());
  return ::testing::AssertionSuccess();
}

}  // namespace test::road
