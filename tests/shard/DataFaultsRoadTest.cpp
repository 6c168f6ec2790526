// Broken data files on the main road: an installation whose index files are
// random bytes. The program still starts, reaches its screens and closes
// cleanly; it draws nothing of the items it refused, and its log names each
// file and record it refused once, however many frames asked for it again.
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/EntryTestSupport.h"
#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "data/CDHDCache.h"
#include "gumps/MouseManager.h"
#include "world/WorldLists.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

// A demo installation of its own whose `files` are random bytes, as many as
// the kit wrote; the settings store names it as the installation.
std::string InstallWithRandomIndexes(const std::string& name, const std::vector<std::string>& files) {
  const std::string folder = test::WorkFolder() + "/" + name;
  datakit::KitOptions options;
  options.smallWorld = true;
  std::string error;
  EXPECT_TRUE(datakit::WriteDemoInstallation(options, folder, &error)) << error;
  std::mt19937 random(0x5EED);
  for (const std::string& file : files) {
    const std::string path = folder + "/" + file;
    std::vector<uint8_t> bytes(std::filesystem::file_size(path));
    for (uint8_t& b : bytes) b = uint8_t(random());
    EXPECT_TRUE(plat::WriteWholeFile(path, bytes.data(), bytes.size())) << path;
  }
  plat::RegistrySetString(kProductKey, "ExePath", folder + "/client.exe");
  return folder;
}

// The refusals the log holds: how many times each file and record is named.
std::map<std::pair<std::string, int>, int> Refusals(const std::string& log) {
  std::map<std::pair<std::string, int>, int> seen;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find(": record ");
    if (at == std::string::npos || line.find(" refused: ") == std::string::npos) continue;
    const size_t file = line.rfind(' ', at) + 1;
    seen[{line.substr(file, at - file), atoi(line.c_str() + at + 9)}]++;
  }
  return seen;
}

std::string Log() { return test::ReadText("KOReport" + std::to_string(KOReport::getInstanceNumber()) + ".log"); }

class DataFaults : public RoadFixture {};

TEST_F(DataFaults, RandomIndexFilesAreRefusedAndNamedOnceEachOnTheWayIntoTheWorld) {
  struct Run {
    const char* name;
    std::vector<std::string> files;
    RoadScreen goal;
    std::vector<std::string> named;   // files the road is sure to ask
  } runs[] = {
      // The gump art alone, with no shard to log in to: the login windows
      // would have no size to click.
      {"random-gump-index", {"gumpidx.mul"}, RoadScreen::MainMenu, {"gumpidx.mul"}},
      {"random-world-indexes",
       {"artidx.mul", "anim.idx", "texidx.mul", "soundidx.mul", "multi.idx", "skills.idx", "staidx0.mul"},
       RoadScreen::World,
       {"artidx.mul", "anim.idx", "staidx0.mul"}},
  };
  bool first = true;
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    if (!first) Restart();
    first = false;
    InstallWithRandomIndexes(run.name, run.files);
    const bool toWorld = run.goal == RoadScreen::World;
    // Port 1 of the loopback address: nothing listens there.
    if (toWorld) StartShard(DemoOptions(shard::RelayPath::KeepSocket));
    RoadPlayer player(toWorld ? shard_->loginPort() : 1, std::string("data-fault-") + run.name + "-");
    // Many frames from the goal screen on, each drawing again what it
    // refused before.
    constexpr int kFramesAtGoal = 60;
    int goalAt = 0;
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      if (player.Frame() >= run.goal && !goalAt) goalAt = player.frames();
      if ((goalAt && player.frames() > goalAt + kFramesAtGoal) || player.frames() > 30000) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    const size_t refusedAtGoal = [&] {
      const int code = WinMain(nullptr, nullptr, "", 1);
      EXPECT_EQ(code, 0);
      return RefusedRecordCount();
    }();
    EXPECT_NE(goalAt, 0) << "stopped at the " << RoadScreenName(player.screen());
    if (toWorld) {
      // The client took its world in spite of the data it could not draw,
      // and left it cleanly.
      EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
    }
    const std::map<std::pair<std::string, int>, int> refusals = Refusals(Log());
    EXPECT_EQ(refusals.size(), refusedAtGoal);
    std::set<std::string> files;
    for (const auto& [record, times] : refusals) {
      files.insert(record.first);
      EXPECT_EQ(times, 1) << record.first << " record " << record.second << " is named " << times << " times";
      EXPECT_NE(std::find(run.files.begin(), run.files.end(), record.first), run.files.end())
          << record.first << " is intact but had record " << record.second << " refused";
    }
    for (const std::string& file : run.named) EXPECT_EQ(files.count(file), 1u) << file << " is never named";
  }
}

}  // namespace
