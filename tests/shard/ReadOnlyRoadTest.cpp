// A player whose installation folder cannot be written to (installed by
// another user, or a read-only disk). The folder is a copy of the demo
// installation, with a house cache kept from an earlier run; the platform
// layer refuses every change under it as a read-only file system does (the
// tests run as the superuser, whom permission bits do not stop). The player
// logs in, is told once in the world that the options and the desktop cannot
// be saved, applies the options window (which cannot save either, and says
// nothing more), and closes the window: the program ends as it should, with
// no box. His own data folder, where the files of an installation he cannot
// write go, cannot be made either (it lies below the same folder). On a writable folder whose disk is full the player is told that
// the disk is full, the same way.
#include <chrono>
#include <filesystem>
#include <thread>

#include "OptionsSteps.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "comm/TextManager.h"
#include "platform/keptfiles.h"
#include "support/ScopedVariable.h"
#include "support/TestSupport.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;

// What stops the saves, how the platform is told to stop them, and what the
// player reads.
struct Blocked {
  const char* name;
  void (*block)(const std::string& folder);
  const char* notice;
};
const Blocked kBlocked[] = {
    {"read-only", plat::SetReadOnlyFolder,
     "Your options and desktop cannot be saved: the game folder cannot be written to."},
    {"full-disk", plat::SetFullFolder, "Your options and desktop cannot be saved: the disk is full."},
};

int NoticesInJournal(const char* notice) {
  int n = 0;
  for (JournalEntry* e = TextManager::Oldest(); e; e = e->next)
    if (e->text == notice) ++n;
  return n;
}

class ReadOnlyRoad : public RoadFixture, public ::testing::WithParamInterface<Blocked> {
 protected:
  void TearDown() override {
    plat::SetReadOnlyFolder("");
    plat::SetFullFolder("");
    RoadFixture::TearDown();
  }
};

TEST_P(ReadOnlyRoad, ThePlayerIsToldOnceAndTheProgramEndsCleanly) {
  const Blocked& blocked = GetParam();
  const char* notice = blocked.notice;
  test::TempFolder install;
  std::filesystem::copy(test::DemoInstallation(), install.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  plat::RegistrySetString(kProductKey, "ExePath", install.path() + "/client.exe");
  // The house designs an earlier run kept: read when the desktop loads,
  // written back when it is saved.
  test::WriteText(install.file("Multicache.dat"), " ver 5\n");
  std::vector<uint8_t> config;
  ASSERT_TRUE(plat::ReadWholeFile(install.file("ko.cfg"), &config));
  const test::ScopedVariable dataHome("XDG_DATA_HOME", install.file("home-data").c_str());
  blocked.block(install.path());

  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  const std::string pictures = std::string(blocked.name) + "-";
  RoadPlayer player(shard_->loginPort(), pictures);
  player.HideMenubar();
  int toldAfterApply = -1;
  std::vector<Step> steps;
  steps.push_back({"told", [] { return true; }, [notice] { return NoticesInJournal(notice) > 0; }});
  steps.push_back(OpenOwnPaperdollStep());
  steps.push_back(OpenOptionsStep());
  steps.push_back(OptionsButtonStep("apply", OptionsGump::kApply, [] { return true; }));
  steps.push_back(OptionsButtonStep("close", OptionsGump::kCancel, [&toldAfterApply, notice] {
    toldAfterApply = NoticesInJournal(notice);
    return OpenOptions() == nullptr;
  }));
  StepRunner run(std::move(steps), pictures, {.firstNumber = 1});
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_EQ(toldAfterApply, 1) << "told once, not again for each failed save";
  for (const plat::RecordedBox& box : plat::RecordedBoxes()) ADD_FAILURE() << box.caption << ": " << box.text;
  std::vector<uint8_t> after;
  ASSERT_TRUE(plat::ReadWholeFile(install.file("ko.cfg"), &after));
  EXPECT_EQ(after, config);
}

INSTANTIATE_TEST_SUITE_P(Saves, ReadOnlyRoad, ::testing::ValuesIn(kBlocked),
                         [](const ::testing::TestParamInfo<Blocked>& info) {
                           return info.param.block == plat::SetReadOnlyFolder ? "ReadOnlyFolder" : "FullDisk";
                         });

}  // namespace
