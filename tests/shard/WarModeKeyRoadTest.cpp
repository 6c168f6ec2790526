// What the program a user runs does only in the world, against the loopback
// shard: Tab asks for war mode only there. At the main menu (where it moves
// between the account fields) and at the character list, with the game
// connection already open, it asks nothing; in the world it sends the
// war-mode request. The pointer keeps the plain kind before the world and
// shows the walking arrows over it.
#include <chrono>
#include <thread>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/Presentation.h"
#include "gumps/MouseManager.h"
#include "net/PacketManager.h"
#include "windows/MapGump.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr uint8_t kWarModeRequest = 0x72;
constexpr uint8_t kPlayCharacter = 0x5D;

class WarModeKeyRoad : public RoadFixture {};

TEST_F(WarModeKeyRoad, TabAsksForWarModeInTheWorldAndNotBefore) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "");
  // The war mode the client asked for, as each screen was left.
  int requestedAtServerList = -2, requestedAtWorld = -2;
  bool pressedAtCharacters = false, pressedInWorld = false;
  int32_t pointerAtMenu = -1, pointerInWorld = -1;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player.Frame();
    // The player pressed Tab at the main menu, between the two fields.
    if (screen == RoadScreen::MainMenu && player.framesOnScreen() == 1) pointerAtMenu = MouseManager::CursorType();
    if (screen == RoadScreen::ServerList && requestedAtServerList == -2) requestedAtServerList = g_App.requestedWarMode;
    // Before the arrow that plays the character is clicked.
    if (screen == RoadScreen::CharacterList && player.framesOnScreen() == 1 && !pressedAtCharacters) {
      pressedAtCharacters = true;
      PressKey(plat::kKeyTab);
    }
    // The pointer over the world, below the player.
    if (screen == RoadScreen::World && player.framesOnScreen() == 1)
      plat::SetMousePosition(g_Screen.viewOffsetX + GetGameWindowWidth() / 2,
                             g_Screen.viewOffsetY + GetGameWindowHeight() / 2 + 100);
    if (screen == RoadScreen::World && player.framesOnScreen() == RoadPlayer::kLookFrames + 1 && !pressedInWorld) {
      pointerInWorld = MouseManager::CursorType();
      requestedAtWorld = g_App.requestedWarMode;
      pressedInWorld = true;
      PressKey(plat::kKeyTab);
    }
    const bool answered = pressedInWorld && shard_->CountReceived(kWarModeRequest) > 0;
    if (answered || player.frames() > 30000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  // A close in the world ends the program too.
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  EXPECT_TRUE(pressedAtCharacters);
  ASSERT_TRUE(pressedInWorld);
  EXPECT_EQ(requestedAtServerList, -1) << "Tab at the main menu asked for a war mode";
  EXPECT_EQ(requestedAtWorld, -1) << "Tab at the character list asked for a war mode";
  EXPECT_EQ(pointerAtMenu, MouseManager::kCursorNormal);
  EXPECT_EQ(pointerInWorld, CMapGump::kCursorWalk);

  // The request came after the character was played, that is from the
  // world, and asked for war, the player being at peace.
  const std::vector<shard::ReceivedPacket> got = shard_->Received();
  size_t played = got.size(), war = got.size();
  for (size_t i = 0; i < got.size(); ++i) {
    if (got[i].bytes[0] == kPlayCharacter && played == got.size()) played = i;
    if (got[i].bytes[0] == kWarModeRequest && war == got.size()) war = i;
  }
  ASSERT_LT(played, got.size());
  ASSERT_LT(war, got.size()) << "Tab in the world sent no war-mode request";
  EXPECT_GT(war, played);
  ASSERT_GE(got[war].bytes.size(), 2u);
  EXPECT_EQ(got[war].bytes[1], 1) << "war mode on";
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

}  // namespace
