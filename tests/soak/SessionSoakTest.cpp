// An hour of the program a user runs, on the virtual clock, against the
// loopback shard: the whole session of the session road (paperdoll and
// backpack, an item moved, a word said, ingots bought, a blow, a spell, the
// almanac) is played again and again in one login, with the player standing
// idle between rounds (the clock moved on in big steps, where only the
// keep-alive goes out), until an hour has passed; then the close logs out.
// The program's resident memory after the first round is the baseline: no
// later round may add more than a megabyte to it. The shard checks every
// client packet; the sanitizers of the checked build watch the whole hour,
// and the client's log ends with no report of a pointer "not valid".
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/machine.h"
#include "shard/ClientRoadPackets.h"
#include "shard/RoadInput.h"
#include "shard/RoadLog.h"
#include "shard/RoadPlayer.h"
#include "shard/RoadState.h"
#include "shard/RoadSteps.h"
#include "shard/ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/ServerConfigFiles.h"
#include "gumps/MouseManager.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr uint32_t kSoakMs = 60 * 60 * 1000;
constexpr int kRounds = 6;
// The idle between rounds: the clock moves this far per frame.
constexpr uint32_t kIdleStepMs = 30 * 1000;
constexpr int64_t kMegabyte = 1024 * 1024;
// A round takes well under a thousand frames.
constexpr int kFrameLimit = 50 * 1000;

// The program's resident memory in bytes, from the system's status of it;
// -1 where it cannot be read.
int64_t ResidentBytes() {
  const std::string status = plat::ReadSystemFile("/proc/self/status", 8192);
  const size_t at = status.find("VmRSS:");
  if (at == std::string::npos) return -1;
  return int64_t(std::strtoll(status.c_str() + at + 6, nullptr, 10)) * 1024;
}

class SessionSoak : public RoadFixture {
 protected:
  void TearDown() override {
    ServerConfigFiles::Reset();
    RoadFixture::TearDown();
  }
};

TEST_F(SessionSoak, AnHourOfTheSessionLoopedKeepsItsMemory) {
  StartShard(StoredConfigOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "soak-");
  player.HideMenubar();

  // Pictures of the first round only.
  auto run = std::make_unique<StepRunner>(SessionSteps(*shard_), "soak-");
  int rounds = 0, idleFrames = 0;
  bool idling = false, closed = false, failed = false;
  uint32_t enteredAt = 0;
  std::vector<int64_t> resident;
  std::string stoppedBefore;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player.Frame();
    if (player.frames() > kFrameLimit) {
      // Far too long: closed every frame until the program ends.
      closed = true;
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
    if (screen != RoadScreen::World || closed) return;
    if (!enteredAt) enteredAt = plat::Ticks();
    if (idling) {
      plat::AdvanceVirtualClock(kIdleStepMs);
      if (--idleFrames > 0) return;
      idling = false;
      run = std::make_unique<StepRunner>(SessionSteps(*shard_), "");
      return;
    }
    if (!run->Tick(screen, player)) return;
    if (!run->Finished()) {
      failed = true;
      stoppedBefore = run->NameAt(run->reached().size());
    } else {
      ++rounds;
      resident.push_back(ResidentBytes());
    }
    const uint32_t elapsed = plat::Ticks() - enteredAt;
    if (failed || (rounds >= kRounds && elapsed >= kSoakMs)) {
      closed = true;
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
      return;
    }
    // Stand idle for what is left of the hour, shared by the rounds to
    // come.
    const int left = std::max(1, kRounds - rounds);
    const uint32_t rest = elapsed < kSoakMs ? (kSoakMs - elapsed) / uint32_t(left) : 0;
    idleFrames = int(std::max<uint32_t>(1, rest / kIdleStepMs));
    idling = true;
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_FALSE(failed) << "round " << rounds + 1 << " stopped before: " << stoppedBefore;
  ASSERT_GE(rounds, kRounds);
  EXPECT_GE(plat::Ticks() - enteredAt, kSoakMs);

  // No round after the first grew the program by more than a megabyte.
  ASSERT_GT(resident.front(), 0);
  const int64_t peak = *std::max_element(resident.begin() + 1, resident.end());
  std::string each;
  for (int64_t r : resident) each += " " + std::to_string(r);
  EXPECT_LE(peak - resident.front(), kMegabyte) << "resident bytes after each round:" << each;

  for (const shard::ShardReport& r : shard_->Reports())
    EXPECT_NE(r.kind, shard::ReportKind::Malformed) << r.text << " [" << shard::HexBytes(r.bytes) << "]";
  // Every round's purchase and cast went out, and the close logged out.
  EXPECT_EQ(ReceivedOf(*shard_, 0x3B).size(), size_t(rounds));
  EXPECT_EQ(Casts(*shard_).size(), size_t(rounds));
  EXPECT_EQ(shard_->CountReceived(0xD1), 1u);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  // No walk met a window or an object on its way out.
  const std::vector<std::string> notValid = NotValidReports();
  EXPECT_TRUE(notValid.empty()) << notValid.size() << " reports, the first: " << notValid.front();
}

}  // namespace
