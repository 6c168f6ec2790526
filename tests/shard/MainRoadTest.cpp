// The main road of the program a user runs, driven by injected input only,
// against the loopback shard on both relay paths: the main menu (account and
// password typed, the next arrow clicked), the server list (its next arrow
// picks the default shard), the hand-over, the character list (its next
// arrow plays the first character), the world; then ten steps with an arrow
// key held down, or with the right button held down over the world below
// the player, each acknowledged by the shard, the view following the
// player, and a close that leaves nothing running. A picture of every
// screen stays beside the test program (pictures/road-*.bmp).
#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>
#include <thread>

#include "app/EntryTestSupport.h"
#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "RoadRedraw.h"
#include "ShardFixture.h"
#include "app/MainLoop.h"
#include "app/Presentation.h"
#include "gumps/MouseManager.h"
#include "net/GameSock.h"
#include "net/Sockets.h"
#include "net/ShardConnections.h"
#include "net/ShardPinger.h"
#include "render/CircleOfTransparency.h"
#include "render/DrawAhead.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/RenderTestSupport.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/StepTest.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr size_t kSteps = 10;

// Where the view and the player stand: the view's offset in pixels, the
// player's tile and drawn height.
struct Place {
  int32_t viewX = 0, viewY = 0;
  int32_t x = 0, y = 0, drawnZ = 0;
  static Place Now() {
    const CPlayerMobile* p = WorldLists::player;
    return Place{DrawView::offsetX, DrawView::offsetY, p->x, p->y, p->drawnZ};
  }
};

class MainRoad : public RoadFixture {};

// What walks the player once in the world.
enum class Walker { ArrowKey, RightButton };

// The right button held this far straight below the game area's middle:
// the pointer points the way the down arrow walks, near enough not to run.
constexpr int32_t kPointerBelowMiddle = 100;

HeldWalk WalkerFor(Walker w) {
  if (w == Walker::ArrowKey) return ArrowWalk(plat::kKeyDown, kSteps);
  return RightButtonWalk(g_Screen.viewOffsetX + GetGameWindowWidth() / 2,
                         g_Screen.viewOffsetY + GetGameWindowHeight() / 2 + kPointerBelowMiddle, kSteps);
}

TEST_F(MainRoad, TypedAndClickedFromTheMainMenuIntoTheWorldStepsAndACleanClose) {
  struct Run {
    shard::RelayPath path;
    Walker walker;
    const char* name;
  } runs[] = {{shard::RelayPath::NewConnection, Walker::ArrowKey, "road-new-"},
              {shard::RelayPath::KeepSocket, Walker::ArrowKey, "road-kept-"},
              {shard::RelayPath::NewConnection, Walker::RightButton, "road-mouse-"}};
  for (const Run& run : runs) {
    const shard::RelayPath path = run.path;
    const bool kept = path == shard::RelayPath::KeepSocket;
    SCOPED_TRACE(run.name);
    StartShard(DemoOptions(path));
    RoadPlayer player(shard_->loginPort(), run.name);
    std::optional<HeldWalk> walk;
    // When each walk request was first seen, on the program's clock.
    std::vector<uint32_t> requestTimes;
    bool walking = false, done = false;
    // Where world entry put the circle of transparency, and the window's
    // middle it aims at.
    int32_t circle[2] = {-1, -1}, middle[2] = {0, 0};
    Place entered, walked;
    // The strips copied from what was drawn ahead on the way, and the
    // walked world's pixels that differ from a whole redraw.
    uint64_t copiesAtEntry = 0, copied = 0;
    int32_t differ = -1;
    test::DriveFrames([&] {
      // Frames a millisecond apart in real time, so that the shard's
      // thread keeps up.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      // The program's own mouse step, which this driver stands in for.
      MouseManager::Update();
      const RoadScreen screen = player.Frame();
      if (screen == RoadScreen::World && circle[0] < 0) {
        circle[0] = g_CircleOfTransparency.centreX, circle[1] = g_CircleOfTransparency.centreY;
        middle[0] = GetGameWindowWidth() / 2, middle[1] = GetGameWindowHeight() / 2 - 5;
        entered = Place::Now();
        copiesAtEntry = DrawAhead::Copies();
      }
      if (screen == RoadScreen::World && player.framesOnScreen() > RoadPlayer::kLookFrames && !done) {
        walking = walking || WorldLists::player != nullptr;
        // The client's own count of requests sent (nothing resets it on
        // this road), so that no eleventh goes out while the shard is still
        // reading the tenth.
        if (walking && !walk) walk = WalkerFor(run.walker);
        if (requestTimes.size() < g_Walk.sequence) requestTimes.push_back(plat::Ticks());
        if (walking && walk->Frame(g_Walk.sequence)) {
          done = true;
          walked = Place::Now();
          KeepShownFrame(std::string(run.name) + "5-walked");
          copied = DrawAhead::Copies() - copiesAtEntry;
          differ = WorldAgainstWholeRedraw().differing;
        }
      }
      if (done || player.frames() > 30000) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
    ASSERT_TRUE(done) << "the walk did not end";
    EXPECT_EQ(circle[0], middle[0]) << "world entry centres the circle of transparency";
    EXPECT_EQ(circle[1], middle[1]);

    // What the client sent, in order: the account, the shard, the game
    // login, the play request, then walk requests numbered from 0.
    const std::vector<shard::ReceivedPacket> got = shard_->Received();
    ASSERT_GE(got.size(), 4u);
    // The account and password as typed (the login key byte after them is
    // the installation's).
    const Packet account = AccountLogin();
    ASSERT_EQ(got[0].bytes.size(), account.size());
    EXPECT_EQ(Packet(got[0].bytes.begin(), got[0].bytes.end() - 1), Packet(account.begin(), account.end() - 1));
    EXPECT_EQ(got[1].bytes[0], 0xA0);
    EXPECT_EQ(got[2].bytes, GameLogin(kRelayKey));
    EXPECT_EQ(got[2].connection, kept ? 1 : 2);
    // The play request names the first character (the client's own block
    // follows).
    const Packet play = PlayCharacter(0);
    ASSERT_EQ(got[3].bytes.size(), play.size());
    EXPECT_EQ(Packet(got[3].bytes.begin(), got[3].bytes.begin() + 35), Packet(play.begin(), play.begin() + 35));
    std::vector<uint8_t> sequence, directions;
    for (const shard::ReceivedPacket& p : got)
      if (p.bytes[0] == 0x02) {
        ASSERT_EQ(p.bytes.size(), 7u);
        directions.push_back(p.bytes[1] & 0x07);
        sequence.push_back(p.bytes[2]);
      }
    ASSERT_EQ(sequence.size(), kSteps);
    for (uint8_t d : directions) EXPECT_EQ(d, directions[0]) << "every request goes the same way";
    EXPECT_EQ(directions[0], 3) << "the way the down arrow and the pointer below the player walk";
    for (size_t i = 0; i < sequence.size(); ++i) EXPECT_EQ(sequence[i], uint8_t(i));

    // Every request was acknowledged in turn: nothing was left in flight and
    // no resynchronisation was asked for.
    EXPECT_EQ(shard_->CountReceived(0x22), 0u);
    EXPECT_EQ(g_Walk.inFlight, 0);
    EXPECT_EQ(g_Walk.count, 0);
    EXPECT_FALSE(g_Walk.blocked);

    // A request the way the player faces moves it a tile; the first may
    // only turn it.
    uint8_t facing = shard::BuildDemoWorld().player.direction;
    int32_t moves = 0;
    for (uint8_t d : directions) {
      moves += d == facing;
      facing = d;
    }
    EXPECT_GE(moves, int32_t(kSteps) - 1);
    // The pace: a move is shown in the walking frames of the player's body,
    // one per world step, and the world steps at most every 76 ms of a
    // game frame that runs every 50 ms, so every second frame. Held down,
    // each request after the first waits for the previous move to be shown.
    const int32_t frames = PlayerFramesPerStep(WorldLists::player->graphic, false, false, false, 0);
    const uint32_t worldStepMs = 2 * g_FrameInterval;
    ASSERT_EQ(requestTimes.size(), kSteps);
    for (size_t i = 2; i < requestTimes.size(); ++i)
      EXPECT_EQ(requestTimes[i] - requestTimes[i - 1], uint32_t(frames) * worldStepMs) << "request " << i;
    const int32_t dx = moves * kStepDx[directions[0]], dy = moves * kStepDy[directions[0]];
    EXPECT_EQ(walked.x - entered.x, dx);
    EXPECT_EQ(walked.y - entered.y, dy);
    EXPECT_EQ(MapManager::view.centreX, walked.x) << "the map centre follows the acknowledged steps";
    EXPECT_EQ(MapManager::view.centreY, walked.y);
    // The view scrolled with the player: a tile is a half diamond on each
    // axis, a unit of height a few rows.
    EXPECT_EQ(walked.viewX - entered.viewX, (dx - dy) * kTileStepPixels);
    EXPECT_EQ(walked.viewY - entered.viewY,
              (dx + dy) * kTileStepPixels - (walked.drawnZ - entered.drawnZ) * kZUnitPixels);
    // Most of the strips the walk brought in were copied from what was
    // drawn ahead below the window, and the world shown is whole.
    EXPECT_GT(copied, uint64_t(kSteps)) << "strips copied";
    EXPECT_EQ(differ, 0) << "pixels of the walked world that differ from a whole redraw";

    // The close left nothing running: the shard saw the connection end, the
    // pinger and the game connection are gone, no box was raised.
    EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
    EXPECT_EQ(GetShardPinger(), nullptr);
    EXPECT_FALSE(IsGameSockOpen());
    EXPECT_TRUE(plat::RecordedBoxes().empty());

    // The next path on a fresh shard and program.
    Restart();
  }
}

}  // namespace
