// Faults on the main road of the program a user runs, each driven by
// injected input through the start-up's own windows: no shard listening
// (the failed-connect message over the account window), the shard closing
// the connection once the player is in the world (one "Connection lost"
// box, however many frames follow; the world's rain ends with it), and
// malformed packets from the shard (dropped; the session goes on and the
// next steps are acknowledged).
#include <chrono>
#include <memory>
#include <thread>

#include "app/EntryTestSupport.h"
#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "login/MainMenuGump.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "render/Weather.h"
#include "tools/shard/ShardEffects.h"
#include "tools/shard/ShardSky.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/StepTest.h"
#include "world/WorldLists.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

class RoadFaults : public RoadFixture {
 protected:
  // Runs the program with `player` at the keys; `then` is called every
  // frame after the player's own move and returns false to close the
  // window.
  static int Run(RoadPlayer& player, const std::function<bool(RoadScreen)>& then) {
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!then(player.Frame()) || player.frames() > 30000) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    return WinMain(nullptr, nullptr, "", 1);
  }

  // The text of a box on the screen (status and message boxes alike).
  static std::string MessageShown() {
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsWaitingGump() && g->visible) return static_cast<CWaitingGump*>(g)->text;
    return {};
  }
  static size_t BoxesSaying(const std::string& text) {
    size_t n = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next)
      n += g->IsWaitingGump() && static_cast<CWaitingGump*>(g)->text == text;
    return n;
  }

  // Runs the program with `player` at the keys until the "Connection lost"
  // box shows; `atLoss` looks at the program then, the box's button is
  // pressed (the player's only way on), and `after` is called every frame
  // from then on, with the box still shown (or null) and the frames since
  // the press, until it returns true. False when no box came.
  static bool DismissConnectionLost(RoadPlayer& player, const std::function<void()>& atLoss,
                                    const std::function<bool(CGump* box, int framesAfter)>& after) {
    int dismissedAt = 0;
    int frames = 0;
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      bool done = ++frames > 30000;
      CGump* box = nullptr;
      for (CGump* g = CGumpManager::head; g; g = g->next)
        if (g->IsWaitingGump() && static_cast<CWaitingGump*>(g)->text == "Connection lost") box = g;
      if (!dismissedAt && box) {
        atLoss();
        for (CGump* child = box->firstChild; child; child = child->next)
          if (dynamic_cast<CButtonGump*>(child)) ClickOn(child);
        dismissedAt = frames;
      } else if (!dismissedAt) {
        player.Frame();
      } else {
        done = after(box, frames - dismissedAt) || done;
      }
      if (done) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    test::DriveFrames(nullptr);
    return dismissedAt != 0;
  }
};

TEST_F(RoadFaults, NoShardListeningShowsTheFailedConnectMessageOverTheMainMenu) {
  // Port 1 of the loopback address: nothing listens there.
  RoadPlayer player(1, "");
  std::string shown;
  bool menuStays = false;
  int shownAt = 0;
  const int code = Run(player, [&](RoadScreen) {
    if (shown.empty() || shown == "Connecting... ") {
      shown = MessageShown();
      shownAt = player.frames();
      return true;
    }
    if (player.frames() < shownAt + 10) return true;
    menuStays = GetMainMenu() != nullptr && GetAccountLoginGump() != nullptr;
    KeepShownFrame("road-fault-no-shard");
    return false;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(shown, "Couldn't connect to Kestra Online.  Please try again in a few moments.");
  EXPECT_TRUE(menuStays);
  EXPECT_EQ(player.screen(), RoadScreen::MainMenu);
  EXPECT_FALSE(IsGameSockOpen());
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

TEST_F(RoadFaults, TheShardClosingInTheWorldShowsConnectionLostOnce) {
  shard::ShardOptions options = DemoOptions(shard::RelayPath::KeepSocket);
  options.script.steps.push_back(shard::Wait(300));
  options.script.steps.push_back(shard::Close());
  StartShard(std::move(options));
  RoadPlayer player(shard_->loginPort(), "");
  int lostAt = 0;
  size_t boxes = 0;
  bool wasInWorld = false;
  const int code = Run(player, [&](RoadScreen screen) {
    wasInWorld = wasInWorld || screen == RoadScreen::World;
    if (!lostAt) {
      if (BoxesSaying("Connection lost") > 0) lostAt = player.frames();
      return true;
    }
    // Many frames later there is still the one box.
    if (player.frames() < lostAt + 60) return true;
    boxes = BoxesSaying("Connection lost");
    KeepShownFrame("road-fault-connection-lost");
    return false;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(wasInWorld);
  ASSERT_NE(lostAt, 0) << "no Connection lost box";
  EXPECT_EQ(boxes, 1u);
  EXPECT_TRUE(shard_->Finished());
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

// The lost connection leaves the player nothing to do in the world or at
// the character list: dismissing its box leads back to the main menu.
TEST_F(RoadFaults, DismissingConnectionLostReturnsToTheMainMenu) {
  struct Case {
    const char* name;
    size_t closeAfterStep;   // the demo's steps kept before the close
    bool inWorld;
  };
  const Case cases[] = {{"in the world", SIZE_MAX, true}, {"at the character list", 6, false}};
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) Restart();
    first = false;
    shard::ShardOptions options = DemoOptions(shard::RelayPath::KeepSocket);
    if (c.closeAfterStep < options.script.steps.size()) options.script.steps.resize(c.closeAfterStep);
    else options.script.steps.push_back(shard::Wait(300));
    options.script.steps.push_back(shard::Close());
    StartShard(std::move(options));
    RoadPlayer player(shard_->loginPort(), "");
    bool worldAtLoss = false, listAtLoss = false;
    bool backAtMenu = false;
    const bool dismissed = DismissConnectionLost(
        player,
        [&] {
          worldAtLoss = gInWorld != 0;
          listAtLoss = GetLoginGump() != nullptr;
        },
        [&](CGump* box, int framesAfter) {
          if (framesAfter <= 10) return false;
          backAtMenu = !box && GetMainMenu() && GetAccountLoginGump() && GetAccountLoginGump()->visible &&
                       !GetLoginGump() && !gInWorld;
          KeepShownFrame(std::string("road-fault-lost-dismissed-") + (c.inWorld ? "world" : "list"));
          return true;
        });
    ASSERT_TRUE(dismissed) << "no Connection lost box";
    EXPECT_EQ(worldAtLoss, c.inWorld);
    EXPECT_EQ(listAtLoss, !c.inWorld);
    EXPECT_TRUE(backAtMenu) << "dismissing the box did not lead back to the main menu";
    EXPECT_FALSE(IsGameSockOpen());
    EXPECT_TRUE(plat::RecordedBoxes().empty());
  }
}

// The world's rain ends with the world: once the lost connection's box is
// dismissed, the main menu stays dry however long it is shown, although the
// weather steps with every frame.
TEST_F(RoadFaults, TheRainOfALostWorldStopsAtTheMainMenu) {
  shard::ShardOptions options = DemoOptions(shard::RelayPath::KeepSocket);
  options.script.steps.push_back(shard::Send(shard::BuildWeather(shard::kWeatherTypeRain, 40, 20)));
  options.script.steps.push_back(shard::Wait(300));
  options.script.steps.push_back(shard::Close());
  StartShard(std::move(options));
  RoadPlayer player(shard_->loginPort(), "");
  bool rainingAtLoss = false, backAtMenu = false;
  uint32_t lostAt = 0;
  WeatherState stateAtMenu = kWeatherRain;
  int32_t particlesAtMenu = -1, particleWindowsAtMenu = -1;
  const bool dismissed = DismissConnectionLost(
      player,
      [&] {
        rainingAtLoss = WeatherManager::State() == kWeatherRain && WeatherManager::ParticleCount() > 0;
        lostAt = plat::Ticks();
      },
      [&](CGump*, int) {
        // Ten world steps and more at the main menu.
        if (plat::Ticks() - lostAt <= 800) return false;
        backAtMenu = GetMainMenu() && !gInWorld;
        stateAtMenu = WeatherManager::State();
        particlesAtMenu = WeatherManager::ParticleCount();
        particleWindowsAtMenu = 0;
        for (CGump* g = CGumpManager::head; g; g = g->next)
          particleWindowsAtMenu += dynamic_cast<CWeatherParticleGump*>(g) != nullptr;
        KeepShownFrame("road-fault-lost-rain-stopped");
        return true;
      });
  ASSERT_TRUE(dismissed) << "no Connection lost box";
  EXPECT_TRUE(rainingAtLoss) << "the world was not raining when the connection was lost";
  EXPECT_TRUE(backAtMenu);
  EXPECT_EQ(stateAtMenu, kWeatherNone);
  EXPECT_EQ(particlesAtMenu, 0);
  EXPECT_EQ(particleWindowsAtMenu, 0);
}

TEST_F(RoadFaults, MalformedPacketsFromTheShardAreDroppedAndTheSessionGoesOn) {
  shard::ShardOptions options = DemoOptions(shard::RelayPath::KeepSocket);
  const shard::Packet malformed[] = {
      {0xF0, 0x01, 0x02, 0x03},          // an id without a row
      {0x22, 0x05},                      // a walk confirmation cut short
      {0xAE, 0x00, 0x50, 0x01, 0x02},    // a length word the bytes do not bear out
      {0x22, 0x00, 0x01, 0x02, 0x03},    // too long for its id
  };
  for (const shard::Packet& p : malformed) options.script.steps.push_back(shard::Send(p));
  StartShard(std::move(options));
  RoadPlayer player(shard_->loginPort(), "");
  HeldWalk walk = ArrowWalk(plat::kKeyRight, 3);
  bool walked = false;
  size_t lostBoxes = 99;
  const int code = Run(player, [&](RoadScreen screen) {
    if (screen != RoadScreen::World || player.framesOnScreen() <= RoadPlayer::kLookFrames) return true;
    // The malformed packets came after world entry; once the shard has
    // sent them all, walk.
    if (!shard_->ScriptDone()) return true;
    walked = walk.Frame(shard_->CountReceived(0x02));
    if (walked) lostBoxes = BoxesSaying("Connection lost");
    return !walked;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(player.screen(), RoadScreen::World);
  EXPECT_TRUE(walked) << "the steps after the malformed packets were not all acknowledged";
  EXPECT_GE(shard_->CountReceived(0x02), 3u);
  EXPECT_EQ(lostBoxes, 0u);
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

// The shard answers the first walk request wrongly: it confirms a step the
// client never sent (the client asks once to be placed again and the shard
// answers with the player's update), or it refuses the step (the client
// goes back where the shard has it; as a server does, the shard passes over
// the requests already under way until the client numbers from 0 again).
// Either way the walk goes on from the shard's place.
TEST_F(RoadFaults, AWrongAnswerToTheFirstStepPutsThePlayerWhereTheShardHasItAndTheWalkGoesOn) {
  const shard::DemoWorld world = shard::BuildDemoWorld();
  enum class Answer { UnknownSequence, Refusal };
  struct Case {
    const char* name;
    Answer answer;
    size_t resyncs;
  };
  const Case cases[] = {
      {"a confirmation of a step never sent", Answer::UnknownSequence, 1},
      {"a refusal", Answer::Refusal, 0},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!first) Restart();
    first = false;
    shard::ShardOptions options = DemoOptions(shard::RelayPath::KeepSocket);
    const shard::Responder confirm = options.script.responders[0x02];
    enum class State { First, Refused, Walking };
    auto state = std::make_shared<State>(State::First);
    const Answer answer = c.answer;
    const shard::LoginConfirm start = world.player;
    options.script.responders[0x02] = [confirm, state, answer, start](const shard::Packet& request) {
      if (*state == State::Refused && request[2] != 0) return std::vector<shard::Packet>{};
      if (*state != State::First) {
        *state = State::Walking;
        return confirm(request);
      }
      if (answer == Answer::Refusal) {
        *state = State::Refused;
        return std::vector<shard::Packet>{
            shard::BuildWalkRefused(request[2], start.x, start.y, start.direction, int8_t(start.z))};
      }
      *state = State::Walking;
      std::vector<shard::Packet> replies = confirm(request);
      replies[0][1] = uint8_t(request[2] + 100);
      return replies;
    };
    StartShard(std::move(options));
    RoadPlayer player(shard_->loginPort(), "");
    constexpr size_t kRequests = 6;
    HeldWalk walk = ArrowWalk(plat::kKeyDown, kRequests);
    bool walked = false;
    const int code = Run(player, [&](RoadScreen screen) {
      if (screen != RoadScreen::World || player.framesOnScreen() <= RoadPlayer::kLookFrames) return true;
      walked = walk.Frame(shard_->CountReceived(0x02));
      return !walked;
    });
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(walked) << "the walk did not settle";
    EXPECT_EQ(shard_->CountReceived(0x22), c.resyncs);
    EXPECT_GE(shard_->CountReceived(0x02), kRequests);
    EXPECT_FALSE(g_Walk.blocked);
    EXPECT_FALSE(g_Walk.resyncRequested);

    // The client stands where the shard has it: every request it took
    // moved the player a tile the way it faced, or turned it.
    int32_t x = world.player.x, y = world.player.y;
    uint8_t facing = world.player.direction;
    bool passedOver = c.answer == Answer::Refusal, firstRequest = true;
    for (const shard::ReceivedPacket& p : shard_->Received()) {
      if (p.bytes[0] != 0x02) continue;
      passedOver = passedOver && (firstRequest || p.bytes[2] != 0);
      firstRequest = false;
      if (passedOver) continue;
      const uint8_t d = p.bytes[1] & 7;
      if (d == facing) x += kStepDx[d], y += kStepDy[d];
      facing = d;
    }
    ASSERT_NE(WorldLists::player, nullptr);
    EXPECT_EQ(WorldLists::player->x, x);
    EXPECT_EQ(WorldLists::player->y, y);
    EXPECT_EQ(WorldLists::player->direction & 7, facing);
    EXPECT_EQ(MapManager::view.centreX, x);
    EXPECT_EQ(MapManager::view.centreY, y);
    EXPECT_TRUE(plat::RecordedBoxes().empty());
  }
}

}  // namespace
