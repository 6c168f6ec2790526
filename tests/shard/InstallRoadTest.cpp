// The client as a player installs it. `cmake --install` puts the build into
// a prefix of its own: the client, the data kit, the desktop entry and the
// icon in every size, and nothing of the developer's (the shard). The
// installed program answers --help and --version and names an unknown
// option without a display. Then the road against an installation the
// player cannot write (installed by another user, in a system folder): the
// platform refuses every change under it as a read-only file system does
// (the tests run as the superuser, whom permission bits do not stop); the
// desktop he leaves goes into his data folder and comes back from there at
// the next start, and the log is written into his state folder.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/Metrics.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "platform/keptfiles.h"
#include "support/FrameDriver.h"
#include "support/ScopedVariable.h"
#include "windows/MenubarGump.h"

namespace {

namespace fs = std::filesystem;
using namespace test::road;

// The prefix the build is installed into, once for the program; empty (and
// the failure reported) when the install failed.
const std::string& InstalledPrefix() {
  static const std::string prefix = [] {
    const std::string where = test::WorkFolder() + "/prefix";
    const std::string log = test::WorkFolder() + "/install.log";
    const int code = RunProgram(KO_CMAKE_PROGRAM, {"--install", KO_BUILD_FOLDER, "--prefix", where},
                                test::WorkFolder(), EnvironmentWith({}), {log, log});
    if (code != 0) {
      ADD_FAILURE() << "cmake --install ended with " << code << ":\n" << test::ReadText(log);
      return std::string();
    }
    return where;
  }();
  return prefix;
}

// The environment of a user's terminal without a display: a program that
// opened its window would fail here. The tests' leak checker names its
// threads on the error output, which a user's program does not.
std::vector<std::string> NoDisplay() {
  return EnvironmentWith({}, {"DISPLAY", "WAYLAND_DISPLAY", "KO_BACKEND", "SDL_VIDEODRIVER", "LSAN_OPTIONS"});
}

// The installed files, and what must not be there.
TEST(Install, ThePrefixHoldsTheClientTheKitTheEntryAndTheIcons) {
  const std::string prefix = InstalledPrefix();
  ASSERT_FALSE(prefix.empty());
  for (const char* program : {"bin/ko", "bin/datakit"}) {
    fs::file_status s = fs::status(prefix + "/" + program);
    EXPECT_TRUE(fs::is_regular_file(s)) << program;
    EXPECT_NE(s.permissions() & fs::perms::others_exec, fs::perms::none) << program;
  }
  EXPECT_FALSE(fs::exists(prefix + "/bin/shard")) << "the shard is a developer's tool";
  const std::string entry = prefix + "/share/applications/kestra.desktop";
  const std::string text = test::ReadText(entry);
  EXPECT_NE(text.find("\nExec=ko\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nIcon=kestra\n"), std::string::npos) << text;
  // Every size a PNG of its own size (the header's width and height).
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const std::string icon =
        prefix + "/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/kestra.png";
    std::vector<uint8_t> png;
    ASSERT_TRUE(plat::ReadWholeFile(icon, &png)) << icon;
    ASSERT_GE(png.size(), 24u) << icon;
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG") << icon;
    const auto u32 = [&](size_t at) { return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3]; };
    EXPECT_EQ(u32(16), uint32_t(size)) << icon;
    EXPECT_EQ(u32(20), uint32_t(size)) << icon;
  }
  // The desktop's own checker passes the entry.
  const std::string report = test::WorkFolder() + "/validate.txt";
  const int code = RunProgram("/usr/bin/desktop-file-validate", {entry}, test::WorkFolder(), EnvironmentWith({}),
                              {report, report});
  EXPECT_EQ(code, 0) << "desktop-file-validate (tools/install-deps.sh installs it): " << test::ReadText(report);
}

// What the installed program answers on the command line, before any
// display: the words, the exit code, a text its output holds and one its
// error output holds.
struct Answer {
  std::vector<std::string> args;
  int code;
  const char* out;
  const char* err;
};

const Answer kAnswers[] = {
    {{"--help"}, 0, "Usage: ko [OPTION]...", ""},
    {{"-h"}, 0, "KO_REGISTRY_FILE", ""},
    {{"--help"}, 0, "--automation-library PATH", ""},
    {{"--version"}, 0, "ko " KO_VERSION " (build ", ""},
    {{"-V"}, 0, "ko " KO_VERSION, ""},
    // A word the start-up reads may stand beside them.
    {{"word", "--version"}, 0, "ko " KO_VERSION, ""},
    {{"--frobnicate"}, 2, "", "ko: unknown option '--frobnicate'\nUsage: ko [OPTION]..."},
    {{"-x", "--help"}, 2, "", "ko: unknown option '-x'"},
    {{"--help=yes"}, 2, "", "ko: unknown option '--help=yes'"},
    {{"--automation-library"}, 2, "", "ko: the option '--automation-library' needs a path"},
};

class InstalledAnswers : public testing::TestWithParam<Answer> {};

TEST_P(InstalledAnswers, TheProgramAnswersWithoutADisplay) {
  const Answer& a = GetParam();
  const std::string prefix = InstalledPrefix();
  ASSERT_FALSE(prefix.empty());
  test::TempFolder folder;
  const ProgramOutput output{folder.file("out.txt"), folder.file("err.txt")};
  const int code = RunProgram(prefix + "/bin/ko", a.args, folder.path(), NoDisplay(), output);
  const std::string out = test::ReadText(output.out), err = test::ReadText(output.err);
  EXPECT_EQ(code, a.code) << out << err;
  EXPECT_NE(out.find(a.out), std::string::npos) << out;
  EXPECT_NE(err.find(a.err), std::string::npos) << err;
  if (a.code == 0) {
    EXPECT_EQ(err, "");
  }
  EXPECT_EQ(err.find("Cannot start the display"), std::string::npos) << err;
  // Nothing started: no log was written anywhere it could go.
  EXPECT_FALSE(fs::exists(folder.file("KOReport0.log")));
}

INSTANTIATE_TEST_SUITE_P(Words, InstalledAnswers, testing::ValuesIn(kAnswers));

// The installation's folder, named as a player's would be, below a folder
// the platform refuses to change; the player's home beside it.
class ReadOnlyInstallationRoad : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    installation = root.path() + "/system/kestra-demo";
    fs::create_directories(installation);
    fs::copy(test::DemoInstallation(), installation,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  void TearDown() override {
    plat::SetReadOnlyFolder("");
    RoadFixture::TearDown();
  }
  // Before each run: the settings store names the installation, which
  // cannot be changed.
  void Install() {
    plat::RegistrySetString(kProductKey, "ExePath", installation + "/client.exe");
    plat::SetReadOnlyFolder(root.path() + "/system");
  }

  test::TempFolder root;
  std::string installation;
  // The player's home: the log and his files go below it, not where the
  // tests keep them.
  const test::ScopedVariable dataHome{"XDG_DATA_HOME", (root.path() + "/home/data").c_str()};
  const test::ScopedVariable stateHome{"XDG_STATE_HOME", (root.path() + "/home/state").c_str()};
  const test::ScopedVariable logFolder{"KO_LOG_DIR", nullptr};
};

TEST_F(ReadOnlyInstallationRoad, ThePlayersDesktopIsKeptInHisDataFolderAndTheLogInHisStateFolder) {
  const std::string dataFolder = root.path() + "/home/data/kestra/kestra-demo";
  std::string desktopName;
  bool journalBack = false;
  // A log the other tests of this program left in the working folder.
  fs::remove("KOReport" + std::to_string(KOReport::getInstanceNumber()) + ".log");
  for (int run = 0; run < 2; ++run) {
    Install();
    StartShard(DemoOptions(shard::RelayPath::NewConnection));
    RoadPlayer player(shard_->loginPort(), "");
    const std::string prefix = run == 0 ? "installed-" : "installed-again-";
    int worldFrame = -1;
    bool done = false;
    test::DriveFrames([&] {
      const RoadScreen screen = player.Frame();
      auto* bar = static_cast<CMenubarGump*>(CGumpManager::menubarGump);
      if (screen == RoadScreen::World && bar && bar->visible && !done) {
        if (worldFrame < 0) worldFrame = player.frames();
        const int since = player.frames() - worldFrame;
        CGump* journal = nullptr;
        for (CGump* g = CGumpManager::head; g; g = g->next)
          if (g->IsTextGump()) journal = g;
        if (run == 0) {
          if (since == RoadPlayer::kLookFrames) {
            // A journal an earlier test left goes first.
            if (journal) delete journal;
            KeepShownFrame(prefix + "1-world");
            ClickOn(bar->buttons[3]);   // the journal
          } else if (since > 2 * RoadPlayer::kLookFrames && journal) {
            KeepShownFrame(prefix + "2-journal");
            desktopName = DesktopCharacterFile();
            done = true;
          }
        } else if (since >= 4 * RoadPlayer::kLookFrames) {
          KeepShownFrame(prefix + "1-restored");
          journalBack = journal != nullptr;
          done = true;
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
    ASSERT_TRUE(done) << "run " << run;
    for (const plat::RecordedBox& box : plat::RecordedBoxes()) ADD_FAILURE() << box.caption << ": " << box.text;
    // The installation has its map: the player is not asked the metrics
    // question because his own folder, searched first, lacks it.
    EXPECT_EQ(g_Metrics.partialInstall & kMissingMap, 0) << "run " << run;
    if (run == 0) {
      ASSERT_FALSE(desktopName.empty());
      EXPECT_TRUE(fs::is_regular_file(dataFolder + "/" + desktopName)) << dataFolder << "/" << desktopName;
      EXPECT_FALSE(fs::exists(installation + "/" + desktopName));
    }
    // The log: in the state folder, not in the working folder.
    const std::string name = "KOReport" + std::to_string(KOReport::getInstanceNumber()) + ".log";
    const std::string log = test::ReadText(root.path() + "/home/state/kestra/" + name);
    EXPECT_NE(log.find("KOReport: starting up"), std::string::npos) << "run " << run;
    // It says where, below the player's data folder, and names no folder of the machine.
    EXPECT_NE(log.find("the player's files go to 'kestra/kestra-demo' in his data folder"), std::string::npos) << log;
    EXPECT_EQ(log.find(root.path()), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(name)) << "a log in the working folder";
    Restart();
  }
  EXPECT_TRUE(journalBack) << "the journal left open comes back from the data folder";
}

}  // namespace
