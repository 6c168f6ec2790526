// The session of the session road test with the test automation library
// beside the client: the library hears the events of the login and of the
// world in order, with the values the client applied, and handles that are
// non-zero and stay the same while their objects live. A loaded library
// stays for the rest of its process (and the loader hands it back for its
// name from any folder), so the session runs in a process of its own; the
// library's log comes back through a file.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/App.h"
#include "app/EntryTestSupport.h"
#include "app/ServerConfigFiles.h"
#include "tools/shard/ShardSpellbook.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 60000;

class AutomationRoad : public RoadFixture {
 protected:
  void TearDown() override {
    ServerConfigFiles::Reset();
    RoadFixture::TearDown();
  }
};

std::vector<std::vector<std::string>> Events(const std::string& log) {
  std::vector<std::vector<std::string>> out;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("event ", 0) != 0) continue;
    std::istringstream words(line.substr(6));
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    out.push_back(fields);
  }
  return out;
}

// The first event with that id, from `from` on; -1 when none.
int Find(const std::vector<std::vector<std::string>>& events, const std::string& id, int from = 0) {
  for (int n = from; n < int(events.size()); ++n)
    if (events[size_t(n)][0] == id) return n;
  return -1;
}

TEST_F(AutomationRoad, TheLibraryHearsTheSessionsEventsInOrder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The process that runs the session starts this test again from the top:
  // it finds the log's place in what it inherited.
  const char* given = std::getenv("HIVE_LOG");
  const std::string log = given ? given : test::WorkFolder() + "/automation-events.log";
  if (!given) std::filesystem::remove(log);
  setenv("HIVE_SCENARIO", "events", 1);
  setenv("HIVE_LOG", log.c_str(), 1);
  EXPECT_EXIT(
      {
        std::filesystem::copy_file(std::string(HIVE_MODULE_DIR) + "/hive_server.so", "hive_server.so",
                                   std::filesystem::copy_options::overwrite_existing);
        StartShard(StoredConfigOptions(shard::RelayPath::NewConnection));
        RoadPlayer player(shard_->loginPort(), "automation-");
        player.HideMenubar();
        StepRunner run(SessionSteps(*shard_), "automation-");
        PlaySteps(player, run, kFrameLimit, [] {});
        const int code = WinMain(nullptr, nullptr, "", 1);
        FILE* f = std::fopen(log.c_str(), "a");
        if (f) {
          std::fprintf(f, "player %d\nfinished %d\n", int32_t(g_App.playerSerial), run.Finished() ? 1 : 0);
          std::fclose(f);
        }
        std::filesystem::remove("hive_server.so");
        std::fflush(nullptr);
        _exit(code);
      },
      testing::ExitedWithCode(0), "");
  unsetenv("HIVE_SCENARIO");
  unsetenv("HIVE_LOG");

  const std::string written = test::ReadText(log);
  ASSERT_NE(written.find("finished 1\n"), std::string::npos) << written;
  const auto events = Events(written);
  // The login: the shard list, the characters, the confirmation with the
  // player's serial first.
  const int shards = Find(events, "1"), characters = Find(events, "6"), confirm = Find(events, "5");
  ASSERT_GE(shards, 0) << written;
  ASSERT_GT(characters, shards) << written;
  ASSERT_GT(confirm, characters) << written;
  EXPECT_NE(events[size_t(shards)][3], "0") << "the shard list window's handle";
  EXPECT_NE(events[size_t(characters)][3], "0") << "the character list window's handle";
  const std::string player = written.substr(written.find("player ") + 7);
  EXPECT_EQ(events[size_t(confirm)][2] + "\n", player.substr(0, player.find('\n') + 1));
  // In the world: a container window with its object's handle and its own.
  const int container = Find(events, "11", confirm);
  ASSERT_GE(container, 0) << written;
  EXPECT_NE(events[size_t(container)][2], "0");
  EXPECT_NE(events[size_t(container)][3], "0");
  // Unicode speech (0xAE): 16 with the text, then at once 8 in its Unicode
  // form, the speaker's name passed as a token.
  int speech = -1;
  for (int n = Find(events, "16"); n >= 0 && speech < 0; n = Find(events, "16", n + 1))
    if (events[size_t(n)].back() == "walk.\"") speech = n;
  ASSERT_GE(speech, 0) << written;
  ASSERT_LT(speech + 1, int(events.size()));
  const auto& unicode = events[size_t(speech) + 1];
  EXPECT_EQ(unicode[0], "8");
  EXPECT_EQ(unicode[1], "iiiiisi");
  EXPECT_EQ(unicode[2], events[size_t(speech)][2]) << "the same speaker";
  EXPECT_NE(unicode.back(), "0");
  // The paperdoll: its window and the player's serial.
  const int paperdoll = Find(events, "50", confirm);
  ASSERT_GE(paperdoll, 0) << written;
  EXPECT_NE(events[size_t(paperdoll)][2], "0");
  EXPECT_EQ(events[size_t(paperdoll)][3], events[size_t(confirm)][2]);
  // War and peace, as the server set them.
  const int war = Find(events, "0", confirm);
  ASSERT_GE(war, 0) << written;
  EXPECT_EQ(events[size_t(war)][2], "1");
  const int peace = Find(events, "0", war + 1);
  ASSERT_GE(peace, 0) << written;
  EXPECT_EQ(events[size_t(peace)][2], "0");
  // The spellbook window with its book's handle, serial and school.
  const int book = Find(events, "23", confirm);
  ASSERT_GE(book, 0) << written;
  EXPECT_NE(events[size_t(book)][2], "0");
  EXPECT_NE(events[size_t(book)][3], "0");
  EXPECT_EQ(events[size_t(book)][5], std::to_string(shard::kDemoSpellbook));
  // A target cursor: never one for a cancel.
  for (int n = Find(events, "13"); n >= 0; n = Find(events, "13", n + 1)) EXPECT_NE(events[size_t(n)][4], "3");
}

}  // namespace
