// A player whose installation folder cannot be written to (installed by
// another user, or a read-only disk). The folder is a copy of the demo
// installation, with a house cache kept from an earlier run; the platform
// layer refuses every change under it as a read-only file system does (the
// tests run as the superuser, whom permission bits do not stop). The player
// logs in, is told once in the world that the options and the desktop cannot
// be saved, applies the options window (which cannot save either, and says
// nothing more), and closes the window: the program ends as it should, with
// no box.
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
#include "support/TestSupport.h"

namespace {

using namespace test::road;

constexpr const char* kNotice = "Your options and desktop cannot be saved: the game folder cannot be written to.";
constexpr int kFrameLimit = 30000;

int NoticesInJournal() {
  int n = 0;
  for (JournalEntry* e = TextManager::Oldest(); e; e = e->next)
    if (e->text == kNotice) ++n;
  return n;
}

class ReadOnlyRoad : public RoadFixture {
 protected:
  void TearDown() override {
    plat::SetReadOnlyFolder("");
    RoadFixture::TearDown();
  }
};

TEST_F(ReadOnlyRoad, ThePlayerIsToldOnceAndTheProgramEndsCleanly) {
  test::TempFolder install;
  std::filesystem::copy(test::DemoInstallation(), install.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  plat::RegistrySetString(test::kProductKey, "ExePath", install.path() + "/client.exe");
  // The house designs an earlier run kept: read when the desktop loads,
  // written back when it is saved.
  test::WriteText(install.file("Multicache.dat"), " ver 5\n");
  std::vector<uint8_t> config;
  ASSERT_TRUE(plat::ReadWholeFile(install.file("ko.cfg"), &config));
  plat::SetReadOnlyFolder(install.path());

  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "read-only-");
  player.HideMenubar();
  int toldAfterApply = -1;
  std::vector<Step> steps;
  steps.push_back({"told", [] { return true; }, [] { return NoticesInJournal() > 0; }});
  steps.push_back(OpenOwnPaperdollStep());
  steps.push_back(OpenOptionsStep());
  steps.push_back(OptionsButtonStep("apply", OptionsGump::kApply, [] { return true; }));
  steps.push_back(OptionsButtonStep("close", OptionsGump::kCancel, [&toldAfterApply] {
    toldAfterApply = NoticesInJournal();
    return OpenOptions() == nullptr;
  }));
  StepRunner run(std::move(steps), "read-only-", {.firstNumber = 1});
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

}  // namespace
