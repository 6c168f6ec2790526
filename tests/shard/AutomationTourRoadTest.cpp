// The tour of `make run-automation` through the real start-up of a first
// launch, its movies playing: the library logs in by itself while they play,
// and the world shows as soon as the login enters it, with the tour's
// paperdoll and chest over it; the arrow keys then walk, and the account the
// library typed is not the one the next start's login box shows. The session
// keeps to the library's account's files: the desktop the person at the keys
// left is neither restored nor saved over. A loaded
// library stays for its process, so the session runs in a process of its
// own and writes what it saw to the library's log.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "AutomationRoadSupport.h"
#include "FirstLaunchMovies.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "audio/MovieGump.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "login/AcctLoginGump.h"
#include "app/KOCfg.h"
#include "login/MainMenuGump.h"
#include "net/PacketManager.h"
#include "platform/audio.h"
#include "tools/shard/ShardItems.h"
#include "windows/ContainerGump.h"
#include "windows/PaperdollGump.h"
#include "world/Mobile.h"
#include "world/Walking.h"
#include "world/WorldObject.h"
#include "world/WorldLists.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 20000;
// Frames the world stays after the tour's last act before it is looked at.
constexpr int kLookFrames = 20;
// The account the person at the keys last used, as the next start reads it.
constexpr const char* kPersonsAccount = "AcctID=person";
// The desktops of the demo's character under the person's account and the
// library's.
constexpr const char* kPersonsDesktop = "/Desktop/person/Loopback Shard/Aldric/desktop.kos";
constexpr const char* kToursDesktop = "/Desktop/tester/Loopback Shard/Aldric/desktop.kos";
// The desktop the person left: the paperdoll at the lower left.
std::vector<uint8_t> PersonsDesktop() {
  return WriteDesktopFile(shard::BuildDemoWorld().player.serial, {MakeDesktopRecord(DSK_PAPERDOLL, {40, 300, 0})});
}

// Where a desktop file puts the paperdoll, "none" without one.
std::string PaperdollPlace(const std::string& path) {
  std::vector<uint8_t> bytes;
  if (!plat::ReadWholeFile(path, &bytes)) return "none";
  for (const DesktopRecord& r : ParseDesktopFile(bytes.data(), bytes.size()).records)
    if (r.tag == DSK_PAPERDOLL) return std::to_string(r.v[0]) + "," + std::to_string(r.v[1]);
  return "none";
}

// The movie showing, by its file, or "" when none is open.
std::string MovieShowing() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* movie = dynamic_cast<CMovieGump*>(g)) return movie->name;
  return "";
}

bool ChestOpen() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (auto* c = dynamic_cast<CContainerGump*>(g))
      if (auto* shown = dynamic_cast<CDynamicObj*>(c->object.get()); shown && shown->serial() == shard::kDemoChest)
        return true;
  return false;
}

void Log(const std::string& log, const std::string& line) {
  if (FILE* f = std::fopen(log.c_str(), "a")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

class AutomationTourRoad : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    ASSERT_TRUE(movies.Start(std::string(kPersonsAccount) + "\n"));
  }
  void TearDown() override {
    movies.End();
    RoadFixture::TearDown();
  }

  [[noreturn]] void Session(const std::string& log) {
    AskForTestLibrary();
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    const uint16_t port = shard_->loginPort();
    bool pointed = false, entered = false, walked = false;
    int frames = 0, looked = -1;
    std::string showingBefore;
    uint8_t sequenceBefore = 0;
    std::optional<HeldWalk> walk;
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      MouseManager::Update();
      plat::AdvanceAudio(256);
      plat::TakeCapturedAudio();
      // The login file's shard is the loopback one, as the road player has it.
      if (!pointed && GetAccountLoginGump()) {
        g_LoginServers = LoginServerList();
        g_LoginServers.entries[0] = {shard::kLoopbackAddress, port, ""};
        g_LoginServers.count = 1;
        pointed = true;
      }
      // The login is to enter the world while a movie plays, however long
      // it takes: once the start-up's movies are over the intro shows again
      // (as the main menu's Intro button shows it) until it does.
      if (!gInWorld && pointed && MovieShowing().empty()) ReplayIntroMovie();
      // The movie of the last frame before the world (entering it closes
      // the windows there were).
      if (!gInWorld) showingBefore = MovieShowing();
      if (!entered && gInWorld) {
        entered = true;
        Log(log, "road: entered the world during \"" + showingBefore + "\"");
      }
      const bool done = ++frames > kFrameLimit;
      // The world is looked at once the tour has opened the chest and moved
      // the paperdoll, before its steps take the player out of the chest's
      // reach; the keys are tried once it has walked.
      const std::string written = test::ReadText(log);
      if (looked < 0 && written.find("tour: moved the paperdoll\n") != std::string::npos) looked = 0;
      if (looked >= 0 && looked < kLookFrames && ++looked == kLookFrames) {
        KeepShownFrame("automation-tour-world");
        CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
        Log(log, "road: shown movie \"" + MovieShowing() + "\" menu " + std::to_string(GetMainMenu() != nullptr) +
                     " login " + std::to_string(GetAccountLoginGump() != nullptr) + " paperdoll " +
                     std::to_string(doll != nullptr) + " chest " + std::to_string(ChestOpen()));
      }
      if (!walk && !walked && written.find("tour: walked four steps\n") != std::string::npos) {
        sequenceBefore = g_Walk.sequence;
        walk.emplace(ArrowWalk(plat::kKeyDown, 1));
      }
      if (walk && walk->Frame(uint8_t(g_Walk.sequence - sequenceBefore))) {
        Log(log, "road: the arrow keys walked " + std::to_string(uint8_t(g_Walk.sequence - sequenceBefore)));
        walk.reset();
        walked = true;
        frames = kFrameLimit;
      }
      if (done) {
        plat::Event e;
        e.type = plat::EventType::Close;
        plat::InjectEvent(e);
      }
    });
    const int code = WinMain(nullptr, nullptr, "", 1);
    // What the next start's login box will show: the settings this process
    // wrote.
    // The person's desktop as he left it, the tour's in its own account's.
    std::vector<uint8_t> persons;
    plat::ReadWholeFile(test::DemoInstallation() + kPersonsDesktop, &persons);
    Log(log, "road: the person's desktop kept " + std::to_string(persons == PersonsDesktop()) +
                 ", the tour's paperdoll at " + PaperdollPlace(test::DemoInstallation() + kToursDesktop));
    const std::string settings = test::ReadText(movies.cfg);
    Log(log, "road: the settings keep the person's account " +
                 std::to_string(settings.find(kPersonsAccount) != std::string::npos) + " and hold the library's " +
                 std::to_string(settings.find("AcctID=tester") != std::string::npos));
    for (const shard::ShardReport& r : shard_->Reports()) Log(log, "road: shard report " + r.text);
    std::fflush(nullptr);
    _exit(code);
  }

  FirstLaunchMovies movies;
};

TEST_F(AutomationTourRoad, TheWorldShowsWithThePaperdollAndChestWhateverTheMoviesAreDoing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string log = ChildLog("automation-tour.log");
  // The session's process (this test run again) finds the person's desktop.
  const std::string personsDesktop = test::DemoInstallation() + kPersonsDesktop;
  const std::vector<uint8_t> persons = PersonsDesktop();
  ASSERT_TRUE(plat::MakeFolders(std::filesystem::path(personsDesktop).parent_path().string()));
  ASSERT_TRUE(plat::WriteWholeFile(personsDesktop, persons.data(), persons.size()));
  setenv("HIVE_SCENARIO", "tour", 1);
  unsetenv("HIVE_EXIT_CODE");
  EXPECT_EXIT(Session(log), testing::ExitedWithCode(0), "");
  unsetenv("HIVE_SCENARIO");
  unsetenv("HIVE_LOG");
  const std::string written = test::ReadText(log);
  EXPECT_EQ(written.find("FAIL"), std::string::npos) << written;
  EXPECT_EQ(written.find("road: shard report"), std::string::npos) << written;
  // The library logged in while a movie played, which is the case to hold.
  EXPECT_NE(written.find("road: entered the world during \""), std::string::npos) << written;
  EXPECT_EQ(written.find("road: entered the world during \"\""), std::string::npos) << written;
  EXPECT_NE(written.find("road: shown movie \"\" menu 0 login 0 paperdoll 1 chest 1\n"), std::string::npos) << written;
  EXPECT_NE(written.find("road: the arrow keys walked 1\n"), std::string::npos) << written;
  EXPECT_NE(written.find("road: the settings keep the person's account 1 and hold the library's 0\n"), std::string::npos)
      << written;

  EXPECT_NE(written.find("road: the person's desktop kept 1, the tour's paperdoll at 320,60\n"), std::string::npos)
      << written;
}

}  // namespace
