// The mail road against the shard program as `make run` starts it: a
// process of its own with the demo script, its login file and the demo's
// configuration pointed at it and at its stand-in mail server. F3 opens the
// messages; Brenna's letter about the market selected, Reply, a line typed
// and Send; her answer must then come by itself, on the program's own clock,
// a few seconds of real time later (her letter in the list the client asks
// for again). Nothing of the test runs inside the shard.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <chrono>
#include <string>
#include <thread>

#include "MessengerRoadFixture.h"
#include "gumps/MouseManager.h"
#include "support/TestSupport.h"
#include "support/FrameDriver.h"

extern char** environ;

namespace {

using namespace test::road;
using Clock = std::chrono::steady_clock;

constexpr int kGiveUpFrames = 40000;
// A checked build of the shard starts slowly.
constexpr auto kShardStartPatience = std::chrono::seconds(60);

// The shard program running with the arguments `make run` gives it, its
// notes in a file; stopped as `make run` stops it.
class ShardProcess {
 public:
  ShardProcess(const std::string& log, const std::string& loginCfg, const std::string& koCfg) : log_(log) {
    const std::string program = KO_SHARD_PROGRAM;
    const char* argv[] = {program.c_str(), "--script",        "demo", "--port", "0", "--login-cfg", loginCfg.c_str(),
                          "--messenger-cfg", koCfg.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ShardProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

  // Waits until the program says where it listens: the login port, once
  // the messenger's port is named too (the configuration is written then).
  uint16_t WaitForPorts() {
    const auto deadline = Clock::now() + kShardStartPatience;
    while (pid_ > 0 && Clock::now() < deadline) {
      const std::string notes = test::ReadText(log_);
      const size_t login = notes.find("login port ");
      if (login != std::string::npos && notes.find("messenger port") != std::string::npos)
        return uint16_t(std::stoi(notes.substr(login + 11)));
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

 private:
  std::string log_;
  pid_t pid_ = 0;
};

class MailShardProgramRoad : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    // The shard program takes this machine's address for the client's, as
    // the client run by `make run` does.
    plat::SetLocalIPv4(std::nullopt);
    loginCfg = test::DemoInstallation() + "/login.cfg";
    koCfg = test::DemoInstallation() + "/ko.cfg";
    savedLogin = test::ReadText(loginCfg);
    savedKo = test::ReadText(koCfg);
  }
  void TearDown() override {
    test::WriteText(loginCfg, savedLogin);
    test::WriteText(koCfg, savedKo);
    RoadFixture::TearDown();
    gGMSockLastAttempt = 0;
  }

  std::string loginCfg, koCfg, savedLogin, savedKo;
};

TEST_F(MailShardProgramRoad, BrennasAnswerComesInRealTimeFromTheShardProgram) {
  test::TempFolder folder;
  const std::string log = folder.file("shard.log");
  ShardProcess shardProgram(log, loginCfg, koCfg);
  const uint16_t loginPort = shardProgram.WaitForPorts();
  ASSERT_NE(loginPort, 0) << test::ReadText(log);

  RoadPlayer player(loginPort, "mail-shard-program-");
  Clock::time_point sentAt{}, answeredAt{};
  std::vector<Step> steps = ReplyToTheMarketSteps(u"I will bring them.");
  steps.push_back({"the reply sent",
                   [&] {
                     if (!OpenCompose() || !OpenCompose()->buttons[kHtmlSend]) return false;
                     ClickOn(OpenCompose()->buttons[kHtmlSend]);
                     sentAt = Clock::now();
                     return true;
                   },
                   [] { return !MessengerComposeWindow; }});
  // Nothing moves the program's clock but time itself.
  steps.push_back({"Brennas answer", [] { return true; },
                   [&] {
                     if (!MailStored(u"Re: Re: The market")) return false;
                     if (answeredAt == Clock::time_point{}) answeredAt = Clock::now();
                     return true;
                   }});
  StepPace pace;
  // The answer is due seconds of real time after the send.
  pace.patience = kGiveUpFrames;
  StepRunner run(steps, "mail-shard-program-", pace);

  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    if (run.Tick(player.Frame(), player) || player.frames() > kGiveUpFrames) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  test::DriveFrames(nullptr);
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size()) << "\n"
                                              << test::ReadText(log);
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(answeredAt - sentAt).count();
  EXPECT_GE(waited, int64_t(shard::kDemoAnswerDelayMs)) << "the answer is due a few seconds after the mail";
  EXPECT_LT(waited, 60000);
  EXPECT_EQ(test::ReadText(log).find("messenger fault"), std::string::npos) << test::ReadText(log);
}

}  // namespace
