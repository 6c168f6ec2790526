// The client program itself, as a user starts it, with the test automation
// library asked for by the option or the variable: headless, its settings store naming the
// demo installation, whose login file names the shard this test runs. The
// library logs in through the windows alone, plays its scenario and ends
// the program with command 16; the test reads the program's exit code and
// what the shard received. Nothing of the test runs inside the program.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "AutomationRoadSupport.h"
#include "ProgramRun.h"
#include "ClientRoadPackets.h"
#include "RoadState.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "platform/platform.h"


namespace {

using namespace test::road;

// How the library is asked for.
enum class Asked { Option, Variable };

// A run of the program: the library's scenario, how it is asked for, the
// lines its log must hold, in order, and packets the shard must have
// received.
struct ProgramRun {
  const char* scenario;
  Asked asked;
  std::vector<std::string> lines;
  std::vector<uint8_t> packets;
};

const std::vector<std::string> kTourLines = {"created tour\n",
                                             "logged in\n",
                                             "tour: said a line\n",
                                             "tour: opened the paperdoll\n",
                                             "tour: opened the chest ",
                                             "tour: moved the paperdoll\n",
                                             "tour: walked four steps\n"};
const std::vector<uint8_t> kTourPackets = {0x80, 0xA0, 0x91, 0x5D, 0xAD, 0x06, 0x02};

const ProgramRun kProgramRuns[] = {
    // The login alone, ended by command 16 at once in the world.
    {"login", Asked::Variable, {"created login\n", "logged in\n"}, {0x80, 0xA0, 0x91, 0x5D}},
    // The tour of `make run-automation`, which logs in by itself: a line
    // said, the paperdoll opened and moved, the chest opened, four steps;
    // the library named by either.
    {"tour", Asked::Option, kTourLines, kTourPackets},
    {"tour", Asked::Variable, kTourLines, kTourPackets},
};

class AutomationProgramRoad : public RoadFixture, public testing::WithParamInterface<ProgramRun> {
 protected:
  void TearDown() override {
    // The login file goes back as the kit wrote it, for the runs after.
    if (!loginFile_.empty()) plat::WriteWholeFile(loginFilePath_, loginFile_.data(), loginFile_.size());
    RoadFixture::TearDown();
  }

  std::string loginFilePath_;
  std::vector<uint8_t> loginFile_;
};

TEST_P(AutomationProgramRoad, TheProgramRunsItsLibraryAloneAndEndsWithTheCodeItAsks) {
  const ProgramRun& run = GetParam();
  loginFilePath_ = test::DemoInstallation() + "/login.cfg";
  ASSERT_TRUE(plat::ReadWholeFile(loginFilePath_, &loginFile_));
  shard::ShardOptions options = DemoOptions(shard::RelayPath::NewConnection);
  options.loginCfgPath = loginFilePath_;
  // The program reads this machine's address for its own, and the shard's
  // relay must take the same one.
  plat::SetLocalIPv4(std::nullopt);
  StartShard(std::move(options));

  // The program's own working folder, settings store (a copy of this
  // test's, which names the demo installation) and folder of lock files, so
  // that what it saves stays with it and a client another test runs at the
  // same time on this machine is not taken for another copy of it.
  // The library lies in a folder of its own, apart from the working folder.
  test::TempFolder folder;
  const std::string library =
      test::PrivateCopy(std::string(HIVE_MODULE_DIR) + "/hive_server.so", folder.path() + "/library");
  std::filesystem::copy_file(plat::RegistryFile(), folder.file("registry"));
  const std::string log = folder.file("automation.log");
  std::vector<std::pair<std::string, std::string>> environment = {{"KO_BACKEND", "headless"},
                                                                  {"KO_REGISTRY_FILE", folder.file("registry")},
                                                                  {"KO_RUNTIME_DIR", folder.file("run")},
                                                                  {"HIVE_SCENARIO", run.scenario},
                                                                  {"HIVE_EXIT_CODE", "0"},
                                                                  {"HIVE_LOG", log}};
  std::vector<std::string> args;
  if (run.asked == Asked::Option)
    args = {automation::kLibraryOption, library};
  else
    environment.push_back({automation::kLibraryVariable, library});
  const int code = RunProgram(KO_CLIENT_PROGRAM, args, folder.path(), EnvironmentWith(environment));
  const std::string written = test::ReadText(log);
  EXPECT_EQ(code, 0) << written;
  size_t at = 0;
  for (const std::string& line : run.lines) {
    at = written.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << written;
  }
  EXPECT_EQ(written.find("FAIL"), std::string::npos) << written;

  // The account's name and password as the library filled them, and the
  // run's packets; the shard found nothing malformed (its reports fail the
  // test as it ends).
  std::vector<uint8_t> ids;
  bool account = false;
  for (const shard::ReceivedPacket& p : shard_->Received()) {
    ids.push_back(p.bytes[0]);
    // Its last byte is the client's own.
    const Packet wanted = AccountLogin();
    if (p.bytes[0] == 0x80 && p.bytes.size() == wanted.size())
      account = std::equal(wanted.begin(), wanted.end() - 1, p.bytes.begin());
  }
  EXPECT_TRUE(account) << Hex(ids);
  for (uint8_t id : run.packets)
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << int(id) << ": " << Hex(ids);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, AutomationProgramRoad, testing::ValuesIn(kProgramRuns),
                         [](const testing::TestParamInfo<ProgramRun>& info) {
                           return std::string(info.param.scenario) +
                                  (info.param.asked == Asked::Option ? "ByOption" : "ByVariable");
                         });

}  // namespace
