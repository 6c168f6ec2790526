// The market's crowd in the program a user runs, against the loopback
// shard, by injected input only: from the town the player says "square" and
// is placed on the market's plaza, where the crowd comes into range (the
// shard sends each person), stands, gestures, turns and strolls about; then
// he walks among them with the up arrow (straight up the screen) and with
// page up (diagonally up and right). The crowd's steps bind its frames to be
// drawn whole, for which the kept layer is made as the view scrolls, and
// what the screen shows at each stage is what a full redraw of the same
// world draws. Pictures of each
// stage stay beside the test program (pictures/crowd-*.bmp).
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "RoadRedraw.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/MainLoop.h"
#include "render/DrawView.h"
#include "render/KeptLayer.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardCrowd.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

using namespace test::road;

class CrowdRoad : public RoadFixture {};

bool InCrowd(const CMobile* m) {
  return m->serial() >= shard::kDemoCrowdFirst && m->serial() < shard::kDemoCrowdFirst + shard::kDemoCrowdSize;
}

// What the client shows of the crowd: the people it knows, those drawn in
// the game window, and those playing a gesture.
struct CrowdSeen {
  int known = 0, drawn = 0, gesturing = 0;
  static CrowdSeen Now() {
    CrowdSeen s;
    const int32_t left = DrawView::offsetX, top = DrawView::offsetY;
    const int32_t right = left + GetGameWindowWidth(), bottom = top + GetGameWindowHeight();
    for (CMobile* m = WorldLists::mobiles.head; m; m = m->mobileNext) {
      if (!InCrowd(m)) continue;
      ++s.known;
      s.gesturing += m->actionPlaying ? 1 : 0;
      if (m->inDrawList && m->right > left && m->left < right && m->bottom > top && m->top < bottom) ++s.drawn;
    }
    return s;
  }
};

// Where each person of the crowd stands and faces.
using Places = std::map<uint32_t, std::tuple<int32_t, int32_t, uint8_t>>;
Places PlacesNow() {
  Places out;
  for (CMobile* m = WorldLists::mobiles.head; m; m = m->mobileNext)
    if (InCrowd(m)) out[m->serial()] = {m->x, m->y, uint8_t(m->direction & 7)};
  return out;
}

// The stages of the road, each ending with a picture of the screen.
enum class Stage { Town, Arriving, Straight, Diagonal, Watching, Done };

TEST_F(CrowdRoad, SaysSquareAndWalksStraightAndDiagonallyAmongTheCrowd) {
  // The crowd comes into range and its first acts (spread over a rest)
  // start before the player looks; he watches it as long again at the end.
  constexpr auto kSettle = std::chrono::milliseconds(shard::kDemoCrowdMostRestMs);
  constexpr size_t kSteps = 4;
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "crowd-");
  Stage stage = Stage::Town;
  std::chrono::steady_clock::time_point since;
  std::optional<HeldWalk> walk;
  size_t requestsBefore = 0;
  int64_t layerBuildsBefore = 0, layerFramesBefore = 0;
  Places arrived, later;
  // What the player saw at each stage.
  CrowdSeen atArrival, afterStraight, afterDiagonal, atEnd;
  std::vector<std::pair<int32_t, int32_t>> placesAfterWalks;
  std::vector<RedrawComparison> comparisons;
  // A stage ends with the screen held to a whole redraw (at the first
  // frame whose waiting rectangles leave something to compare) and its
  // picture kept; then the next stage starts.
  struct Ending {
    std::string picture;
    std::function<void()> then;
    int tries = 0;
  };
  constexpr int kCompareTries = 200;
  std::optional<Ending> ending;
  auto end = [&](std::string picture, std::function<void()> then) { ending = Ending{std::move(picture), std::move(then)}; };
  auto startWalk = [&](uint16_t key) {
    requestsBefore = shard_->CountReceived(0x02);
    walk.emplace(ArrowWalk(key, kSteps));
  };
  auto walked = [&] { return walk->Frame(shard_->CountReceived(0x02) - requestsBefore); };
  auto playerAt = [] { return std::make_pair(int32_t(WorldLists::player->x), int32_t(WorldLists::player->y)); };
  PlayUntil(
      &player,
      [&] {
        if (player.framesOnScreen() < RoadPlayer::kLookFrames) return;
        if (ending) {
          const RedrawComparison c = WorldAgainstWholeRedraw();
          if (c.compared == 0 && ++ending->tries < kCompareTries) return;
          comparisons.push_back(c);
          KeepShownFrame(ending->picture);
          const std::function<void()> then = std::move(ending->then);
          ending.reset();
          then();
          return;
        }
        switch (stage) {
          case Stage::Town:
            Say(u"square");
            stage = Stage::Arriving;
            break;
          case Stage::Arriving:
            if (playerAt() != std::make_pair(datakit::kKitMarketX, datakit::kKitMarketY)) return;
            if (since == std::chrono::steady_clock::time_point{}) since = std::chrono::steady_clock::now();
            if (std::chrono::steady_clock::now() - since < kSettle) return;
            atArrival = CrowdSeen::Now();
            arrived = PlacesNow();
            end("crowd-square-1-arrival", [&] {
              layerBuildsBefore = KeptLayer::builds;
              layerFramesBefore = KeptLayer::framesDrawn;
              startWalk(plat::kKeyUp);
              stage = Stage::Straight;
            });
            break;
          case Stage::Straight:
            if (!walked()) return;
            placesAfterWalks.push_back(playerAt());
            afterStraight = CrowdSeen::Now();
            end("crowd-square-2-straight", [&] {
              startWalk(plat::kKeyPageUp);
              stage = Stage::Diagonal;
            });
            break;
          case Stage::Diagonal:
            if (!walked()) return;
            placesAfterWalks.push_back(playerAt());
            afterDiagonal = CrowdSeen::Now();
            end("crowd-square-3-diagonal", [&] {
              since = std::chrono::steady_clock::now();
              stage = Stage::Watching;
            });
            break;
          case Stage::Watching:
            if (std::chrono::steady_clock::now() - since < kSettle) return;
            atEnd = CrowdSeen::Now();
            later = PlacesNow();
            end("crowd-square-4-watching", [&] { stage = Stage::Done; });
            break;
          case Stage::Done: break;
        }
      },
      [&] { return stage == Stage::Done; });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(stage, Stage::Done);

  // Most of the crowd is in range of the plaza, and most of those in range
  // stand in the game window: drawn, many of them gesturing (how many are
  // in the middle of a gesture at one moment of the real clock varies with
  // the client's pace: seen from a third to a half).
  for (const CrowdSeen& seen : {atArrival, afterStraight, afterDiagonal, atEnd}) {
    EXPECT_GE(seen.known, shard::kDemoCrowdSize * 2 / 3);
    EXPECT_GE(seen.drawn, seen.known / 2);
    EXPECT_GE(seen.gesturing, seen.known / 4);
  }
  // Each walk's first request turns the player (he faced east), the other
  // three step: up the screen (north-west), then up and right (north).
  const int32_t steps = int32_t(kSteps) - 1;
  ASSERT_EQ(placesAfterWalks.size(), 2u);
  EXPECT_EQ(placesAfterWalks[0], std::make_pair(datakit::kKitMarketX - steps, datakit::kKitMarketY - steps));
  EXPECT_EQ(placesAfterWalks[1], std::make_pair(datakit::kKitMarketX - steps, datakit::kKitMarketY - 2 * steps));
  // Meanwhile people stepped and turned on their own.
  int stepped = 0, turned = 0;
  for (const auto& [serial, was] : arrived) {
    const auto now = later.find(serial);
    if (now == later.end()) continue;
    stepped += std::get<0>(now->second) != std::get<0>(was) || std::get<1>(now->second) != std::get<1>(was);
    turned += std::get<2>(now->second) != std::get<2>(was);
  }
  EXPECT_GE(stepped, 10);
  EXPECT_GE(turned, 10);
  // The crowd's steps bound the frames to be drawn whole, for which the
  // kept layer was made as the view scrolled, and the frames were drawn
  // over it (after the long way to the market the draw table's cells once
  // refused every layer); each picture is the one a full redraw draws.
  EXPECT_GE(KeptLayer::builds - layerBuildsBefore, 1);
  EXPECT_GT(KeptLayer::framesDrawn - layerFramesBefore, 100);
  ASSERT_EQ(comparisons.size(), 4u);
  for (size_t i = 0; i < comparisons.size(); ++i) {
    EXPECT_EQ(comparisons[i].differing, 0) << "stage " << i + 1;
    EXPECT_GT(comparisons[i].compared, GetGameWindowWidth() * GetGameWindowHeight() / 2) << "stage " << i + 1;
  }
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
