// What the road tests in the world share: injected buttons, the screen
// point of an object the world shows, the packets of one id the shard
// received, and a runner of named steps (each acts once, after the world
// has settled, then waits until it is done; a picture of each screen stays
// under `<prefix>NN-<name>`).
#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "RoadPlayer.h"
#include "app/Presentation.h"
#include "app/WinMain.h"
#include "platform/platform.h"
#include "render/WorldPick.h"
#include "tools/shard/Shard.h"
#include "windows/DamageNumbersGump.h"
#include "world/WorldObject.h"

namespace test::road {

inline void Button(plat::EventType type, int32_t x, int32_t y) {
  plat::SetMousePosition(x, y);
  plat::Event e;
  e.type = type;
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

// The packets of one id the shard received, in order.
inline std::vector<shard::Packet> ReceivedOf(const shard::Shard& s, uint8_t id) {
  std::vector<shard::Packet> out;
  for (const shard::ReceivedPacket& r : s.Received())
    if (r.bytes[0] == id) out.push_back(shard::Packet(r.bytes.begin(), r.bytes.end()));
  return out;
}

inline uint32_t U32At(const shard::Packet& p, size_t at) {
  return uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
}
inline uint16_t U16At(const shard::Packet& p, size_t at) { return uint16_t(p[at] << 8 | p[at + 1]); }

// Whether damage numbers rise over the mobile.
inline bool DamageNumbersOver(uint32_t serial) {
  return std::any_of(gDamageNumbers.begin(), gDamageNumbers.end(),
                     [serial](CDamageNumbersGump* g) { return g->serial == serial; });
}

// One step of the road: it acts once, then waits until `done` holds.
struct Step {
  const char* name;
  std::function<bool()> act;   // false: try again next frame
  std::function<bool()> done;
};

class StepRunner {
 public:
  static constexpr int kSettle = 10;
  static constexpr int kPatience = 2000;

  // `pictureDelay` frames pass between a step done and its picture, so
  // that the picture shows what the step did.
  StepRunner(std::vector<Step> steps, std::string prefix, int pictureDelay = 0)
      : steps_(std::move(steps)), prefix_(std::move(prefix)), pictureDelay_(pictureDelay) {}

  // One frame of the world screen; true once every step is done or one
  // waited too long.
  bool Tick(RoadScreen screen, const RoadPlayer& player) {
    if (at_ >= steps_.size()) return true;
    if (screen != RoadScreen::World || player.framesOnScreen() <= RoadPlayer::kLookFrames) return false;
    Step& s = steps_[at_];
    if (!acted_) {
      if (++settled_ > kSettle) acted_ = s.act();
    } else if (s.done() && ++shown_ > pictureDelay_) {
      reached_.push_back(s.name);
      std::string name = s.name;
      std::replace(name.begin(), name.end(), ' ', '-');
      char number[8];
      snprintf(number, sizeof number, "%02zu", at_ + 5);
      KeepShownFrame(prefix_ + number + "-" + name);
      ++at_;
      acted_ = false;
      settled_ = waited_ = shown_ = 0;
    } else if (++waited_ > kPatience) {
      return true;
    }
    return at_ >= steps_.size();
  }

  const std::vector<std::string>& reached() const { return reached_; }
  size_t size() const { return steps_.size(); }
  const char* NameAt(size_t i) const { return i < steps_.size() ? steps_[i].name : "the end"; }

 private:
  std::vector<Step> steps_;
  std::string prefix_;
  int pictureDelay_;
  size_t at_ = 0;
  bool acted_ = false;
  int waited_ = 0, settled_ = 0, shown_ = 0;
  std::vector<std::string> reached_;
};

// Runs the real start-up with `run` played on each frame until its steps
// are done, one waited too long or `frameLimit` frames have passed; the
// start-up's result.
inline int RunRoad(StepRunner& run, RoadPlayer& player, int frameLimit) {
  g_ManagerHooks.mouseUpdate = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player.Frame();
    if (run.Tick(screen, player) || player.frames() > frameLimit) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  };
  return WinMain(nullptr, nullptr, "", 1);
}

}  // namespace test::road
