// The test automation library in the world: it walks the world's objects,
// finds Brenna, the chest and the backpack by serial, reads them, opens the
// chest, lifts an item from the backpack and drops it into the chest, puts
// a text over Brenna and reads it back, toggles war, uses a skill, speaks,
// answers a target cursor, walks and casts. The session runs in a process of
// its own (a loaded library stays for its process); the library's log and
// the packets the shard took come back through a file.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AutomationRoadSupport.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/App.h"
#include "app/EntryTestSupport.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardScript.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 60000;

class AutomationWorldRoad : public RoadFixture {
 protected:
  [[noreturn]] void Session(const std::string& log) {
    AskForTestLibrary();
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    RoadPlayer player(shard_->loginPort(), "automation-world-");
    std::vector<Step> steps = {{"the library acts", [] { return true; },
                                [log] { return test::ReadText(log).find("world done\n") != std::string::npos; }}};
    StepRunner run(std::move(steps), "automation-world-");
    PlaySteps(player, run, kFrameLimit);
    const int code = WinMain(nullptr, nullptr, "", 1);
    if (FILE* f = std::fopen(log.c_str(), "a")) {
      for (const shard::ReceivedPacket& p : shard_->Received())
        std::fprintf(f, "received %s\n", shard::HexBytes(p.bytes.data(), p.bytes.size()).c_str());
      for (const shard::ShardReport& r : TakeReports()) std::fprintf(f, "report %s\n", r.text.c_str());
      std::fprintf(f, "finished %d\n", run.Finished() ? 1 : 0);
      std::fclose(f);
    }
    std::fflush(nullptr);
    _exit(code == 0 && run.Finished() ? 0 : 1);
  }
};

std::string Hex32(uint32_t v) {
  const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  return shard::HexBytes(b, 4);
}

TEST_F(AutomationWorldRoad, TheLibraryWalksTheWorldAndMakesThePlayerAct) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* given = std::getenv("HIVE_LOG");
  const std::string log = given ? given : test::WorkFolder() + "/automation-world.log";
  if (!given) std::filesystem::remove(log);
  setenv("HIVE_LOG", log.c_str(), 1);
  setenv("HIVE_SCENARIO", "world", 1);
  const uint32_t brenna = shard::BuildDemoWorld().mobiles.at(1).serial;
  setenv("HIVE_BRENNA", std::to_string(brenna).c_str(), 1);
  setenv("HIVE_CHEST", std::to_string(shard::kDemoChest).c_str(), 1);
  setenv("HIVE_PACK", std::to_string(shard::kDemoBackpack).c_str(), 1);
  EXPECT_EXIT(Session(log), testing::ExitedWithCode(0), "");
  for (const char* name : {"HIVE_SCENARIO", "HIVE_LOG", "HIVE_BRENNA", "HIVE_CHEST", "HIVE_PACK"}) unsetenv(name);

  const std::string written = test::ReadText(log);
  ASSERT_NE(written.find("finished 1\n"), std::string::npos) << written;
  EXPECT_EQ(written.find("FAIL"), std::string::npos) << written;
  EXPECT_EQ(written.find("report "), std::string::npos) << "the shard found a packet malformed\n" << written;
  const std::string chest = Hex32(shard::kDemoChest);
  // The use requests: the backpack alone (44), the chest (61).
  EXPECT_NE(written.find("received 06 " + Hex32(shard::kDemoBackpack) + "\n"), std::string::npos) << written;
  EXPECT_NE(written.find("received 06 " + chest + "\n"), std::string::npos) << written;
  // The lift, and the drop into the chest at -1, -1, 255.
  EXPECT_NE(written.find("received 07 "), std::string::npos) << written;
  const size_t drop = written.find("received 08 ");
  ASSERT_NE(drop, std::string::npos) << written;
  EXPECT_NE(written.substr(drop, written.find('\n', drop) - drop).find(" FF FF FF FF FF " + chest), std::string::npos)
      << written;
  // War toggled, the skill "21 0", the target answered, speech, a cast.
  EXPECT_NE(written.find("received 72 01 "), std::string::npos) << written;
  EXPECT_NE(written.find("received 12 00 09 24 32 31 20 30 00\n"), std::string::npos) << written;
  EXPECT_NE(written.find("received 6C 00 "), std::string::npos) << written;
  EXPECT_NE(written.find("received AD "), std::string::npos) << written;
  // Two steps toward index 2, which is the game's direction 1, in sequence
  // from 0, without a fast-walk key; the second asks to run, which a player
  // whose stamina the shard never sent (0) does not (the shard checks their
  // fields).
  EXPECT_NE(written.find("received 02 01 00 00 00 00 00\n"), std::string::npos) << written;
  EXPECT_NE(written.find("received 02 01 01 00 00 00 00\n"), std::string::npos) << written;
  EXPECT_NE(written.find("received BF 00 09 00 1C 00 02 00 05\n"), std::string::npos) << written;
  // The events that answer: the chest's window, war, the echo of speech.
  const size_t acts = written.find("world\n");
  ASSERT_NE(acts, std::string::npos) << written;
  const std::string after = written.substr(acts);
  for (const char* event : {"event 11 ", "event 0 ", "event 16 ", "event 8 ", "event 13 "})
    EXPECT_NE(after.find(event), std::string::npos) << event << "\n" << written;
}

}  // namespace
