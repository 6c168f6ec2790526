// The rain's frames through the real start-up against the loopback shard:
// while it rains, a frame is composed only where something changed (the
// drops' old and new places, the world drawn under them, the windows that
// moved). Every frame shown over the demo's rainy session is held to the
// frame that composing every window over the whole screen shows, and what
// such a frame takes into the frame shown (and so converts and sends to the
// display) is no more than the drops' places where the world stood still.
// A pointer at rest over the rain is not walked over the windows again at
// every frame, yet follows a window that comes under it or leaves it.
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/MainLoop.h"
#include "gumps/GumpManager.h"
#include "gumps/GumpServices.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/Weather.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

class RainRoad : public RoadFixture {};

// The gump manager's window list, but for the composition of its frames.
struct ComposingWindows : WindowListServices {
  void GumpUpdate() override { manager->GumpUpdate(); }
  bool WindowsRestAt(uint32_t at) override { return manager->WindowsRestAt(at); }
  bool DrawAllGumps(int left, int top, int right, int bottom, int flag) override {
    return manager->DrawAllGumps(left, top, right, bottom, flag);
  }
  bool ComposeFrame(bool worldDrawn) override {
    compose(worldDrawn);
    return true;
  }
  bool ResetDrawSurface() override { return manager->ResetDrawSurface(); }
  bool HasFocusedGump() override { return manager->HasFocusedGump(); }
  void FocusedGumpKey(uint32_t code) override { manager->FocusedGumpKey(code); }
  void FocusedGumpText(char16_t unit) override { manager->FocusedGumpText(unit); }
  bool FocusedGumpIsOneLineText() override { return manager->FocusedGumpIsOneLineText(); }
  WindowListServices* manager = nullptr;
  std::function<void(bool)> compose;
};

TEST_F(RainRoad, FramesComposedInPlacesShowWhatTheWholeCompositionShows) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection, false, "", true));
  RoadPlayer player(shard_->loginPort(), "rain-");
  constexpr int kRainFrames = 240;
  int rainFrames = 0, differing = 0;
  const uint64_t inPlacesBefore = CGumpManager::areaCompositions;
  // The frames composed in places over a world that stood still, and those
  // of them that took more than the drops' old and new places.
  int stillFrames = 0, takingMore = 0;
  // Each frame the program composes is held, at once and on the same state,
  // to every window composed over the whole screen on the same world.
  auto compose = [&](bool worldDrawn) {
    const uint64_t inPlaces = CGumpManager::areaCompositions;
    CGumpManager::ComposeFrame(worldDrawn);
    if (WeatherManager::ParticleCount() == 0) return;
    ++rainFrames;
    if (!worldDrawn && CGumpManager::areaCompositions != inPlaces) {
      ++stillFrames;
      int64_t taken = 0;
      for (const plat::PresentRect& r : plat::LastFrame().taken) taken += int64_t(r.width) * r.height;
      // A drop made or gone at this step has one place of the two.
      const int64_t places = 2 * (int64_t(WeatherManager::ParticleCount()) + 1) * kParticleSize * kParticleSize;
      if (taken > places && takingMore++ == 0)
        ADD_FAILURE() << "rain frame " << rainFrames << " took " << taken << " pixels for "
                      << WeatherManager::ParticleCount() << " drops";
    }
    const std::vector<uint16_t> shown = plat::LastFrame().pixels;
    CGumpManager::DrawAllGumps(ScreenRect{0, 0, CGumpManager::ScreenWidth(), CGumpManager::ScreenHeight()}, true);
    const std::vector<uint16_t>& whole = plat::LastFrame().pixels;
    if (whole == shown || differing++ > 0) return;
    size_t at = 0;
    while (at < shown.size() && at < whole.size() && shown[at] == whole[at]) ++at;
    const int width = plat::LastFrame().width;
    ADD_FAILURE() << "rain frame " << rainFrames << " first differs at (" << at % size_t(width) << ", "
                  << at / size_t(width) << ")";
    KeepShownFrame("rain-whole");
  };
  ComposingWindows composing;
  composing.compose = compose;
  PlayUntil(&player, [&] {
    if (!WindowListServicesSlot::Installed() || &WindowList() == &composing) return;
    composing.manager = &WindowList();
    WindowListServicesSlot::Set(&composing);
  }, [&] { return rainFrames >= kRainFrames; });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  EXPECT_GE(rainFrames, kRainFrames);
  EXPECT_EQ(differing, 0);
  EXPECT_GT(stillFrames, kRainFrames / 10);
  EXPECT_EQ(takingMore, 0);
  // Most of the rain's frames were composed in places.
  EXPECT_GT(CGumpManager::areaCompositions - inPlacesBefore, uint64_t(kRainFrames / 3));
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

// A window at the front that counts the walks over the windows at the
// pointer, the pointer's own and the tooltip timer's (each asks the windows
// from the front whether they take the point), takes
// the points of its own rectangle and names itself in its tooltip. Its step
// moves it where it is sent, and keeps its look otherwise.
class ProbeGump : public CGump {
 public:
  ProbeGump(int32_t x0, int32_t y0) : CGump(x0, y0, nullptr, nullptr, 1, 40, 40) { className = "probe gump"; }
  bool HitTest(int32_t px, int32_t py) override {
    ++walks;
    return px >= 0 && py >= 0 && px < width && py < height;
  }
  std::u16string& GetTooltip(std::u16string& text, int32_t, int32_t) override { return text = u"probe"; }
  void OnMouseOver(int32_t px, int32_t py) override {
    ++overs;
    CGump::OnMouseOver(px, py);
  }
  void OnMouseLeave() override {
    ++leaves;
    CGump::OnMouseLeave();
  }
  void Update() override {
    if (!sentTo) return KeptLook();
    x = sentTo->first;
    y = sentTo->second;
    sentTo.reset();
  }

  int walks = 0, overs = 0, leaves = 0;
  std::optional<std::pair<int32_t, int32_t>> sentTo;
};

TEST_F(RainRoad, APointerAtRestIsWalkedAgainOnlyWhenAWindowMayHaveComeUnderItOrLeftIt) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection, false, "", true));
  RoadPlayer player(shard_->loginPort(), "rest-");
  g_Config.useToolTips = 1;
  constexpr int32_t kPointerX = 300, kPointerY = 330;
  constexpr int kSettleFrames = 30, kRestFrames = 40;
  ProbeGump* probe = nullptr;
  int walksAtRest = -1;
  // What the frames saw once the probe was sent under the pointer by its own
  // step, moved away by the world (no note of it), and brought back.
  int framesToCome = -1, framesToLeave = -1, framesToTip = -1;
  int stage = 0, stageFrames = 0;
  auto under = [&] { return CGumpManager::mouseonGump == probe; };
  auto next = [&] {
    ++stage;
    stageFrames = 0;
  };
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    ++stageFrames;
    if (player.Frame() != RoadScreen::World || WeatherManager::ParticleCount() == 0 || player.frames() > 20000 ||
        stage == 5) {
      if (stage == 5 || player.frames() > 20000) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
      return;
    }
    switch (stage) {
      case 0:
        // The pointer comes to rest over the rain, the probe away from it.
        MovePointer(kPointerX, kPointerY);
        probe = new ProbeGump(kPointerX + 120, kPointerY - 200);
        CGumpManager::AddGump(probe, nullptr);
        next();
        break;
      case 1:
        // The frames after a change are composed whole for a second (the
        // settling), then the frames at rest are counted.
        if (stageFrames == kSettleFrames) probe->walks = 0;
        if (stageFrames < kSettleFrames + kRestFrames) break;
        walksAtRest = probe->walks;
        EXPECT_FALSE(under());
        probe->sentTo = std::make_pair(kPointerX - 20, kPointerY - 20);
        next();
        break;
      case 2:
        if (under() && probe->overs > 0) {
          framesToCome = stageFrames;
          // Moved by the world under the windows, as an overhead text
          // follows its speaker: no note says so.
          probe->x = kPointerX + 120;
          next();
        } else if (stageFrames > 10) {
          next();
        }
        break;
      case 3:
        if (!under() && probe->leaves > 0) {
          framesToLeave = stageFrames;
          probe->sentTo = std::make_pair(kPointerX - 20, kPointerY - 20);
          next();
        } else if (stageFrames > 10) {
          next();
        }
        break;
      case 4:
        if (CGumpManager::tooltipGump == probe && CGumpManager::tooltipText == u"probe") {
          framesToTip = stageFrames;
          next();
        } else if (stageFrames > 200) {
          next();
        }
        break;
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  // Each drop drifts at every world step, yet never takes the mouse: the
  // frames at rest walk the windows only when something else changed, and
  // the tooltip timer takes what the pointer's last walk found.
  EXPECT_GE(walksAtRest, 0);
  EXPECT_LE(walksAtRest, kRestFrames / 8);
  EXPECT_GT(framesToCome, 0);
  EXPECT_LE(framesToCome, 2);
  // The world's move shows at its composition, and the next frame follows.
  EXPECT_GT(framesToLeave, 0);
  EXPECT_LE(framesToLeave, 4);
  EXPECT_GT(framesToTip, 0);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
