// shard --script NAME [--port N] [--game-port N] [--login-cfg PATH] [--relay new|keep]
//       [--translation-cfg PATH] [--messenger-cfg PATH]
//
// Runs the loopback shard with a named script ("demo", "demo-empty", "denied-N") on
// 127.0.0.1 until the process is asked to stop (SIGTERM, SIGINT); every
// login of the client's run plays the script from its start, so a player
// who goes back to the main menu can log in again. With --login-cfg the
// login file there is pointed at the shard's login port. Every note and
// fault goes to stderr. With --translation-cfg a stand-in translation engine
// listens beside the shard and the client's configuration file there is
// pointed at it; with --messenger-cfg the same for the stand-in game-master
// chat and mail server.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "tools/shard/Shard.h"
#include "tools/shard/ShardMessenger.h"
#include "tools/shard/ShardTranslation.h"

namespace {

volatile sig_atomic_t g_stopAsked = 0;

void AskStop(int) { g_stopAsked = 1; }

int Usage() {
  fprintf(stderr,
          "usage: shard --script demo|demo-empty|denied-N [--port N] [--game-port N] [--login-cfg PATH] "
          "[--relay new|keep] [--translation-cfg PATH] [--messenger-cfg PATH]\n");
  return 2;
}

bool ParsePort(const char* text, uint16_t* port) {
  char* end = nullptr;
  const unsigned long v = strtoul(text, &end, 10);
  if (!end || *end || v > 65535) return false;
  *port = uint16_t(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  shard::ShardOptions options;
  std::string scriptName;
  std::string translationCfg;
  std::string messengerCfg;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--script" && hasValue) {
      scriptName = argv[++i];
    } else if (a == "--port" && hasValue) {
      if (!ParsePort(argv[++i], &options.loginPort)) return Usage();
    } else if (a == "--game-port" && hasValue) {
      if (!ParsePort(argv[++i], &options.gamePort)) return Usage();
    } else if (a == "--login-cfg" && hasValue) {
      options.loginCfgPath = argv[++i];
    } else if (a == "--translation-cfg" && hasValue) {
      translationCfg = argv[++i];
    } else if (a == "--messenger-cfg" && hasValue) {
      messengerCfg = argv[++i];
    } else if (a == "--relay" && hasValue) {
      const std::string path = argv[++i];
      if (path == "new") options.relayPath = shard::RelayPath::NewConnection;
      else if (path == "keep") options.relayPath = shard::RelayPath::KeepSocket;
      else return Usage();
    } else {
      return Usage();
    }
  }
  if (!shard::ScriptByName(scriptName, &options.script)) return Usage();
  options.log = [](const std::string& line) { fprintf(stderr, "%s\n", line.c_str()); };

  // The stand-in mail server times its answers by the platform's clock,
  // which stays the virtual one, stopped, until a backend starts: the
  // headless backend started here runs on the real clock.
  plat::UseVirtualClockWhenHeadless(false);
  plat::Init(plat::Backend::Headless);

  struct sigaction stop{};
  stop.sa_handler = AskStop;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  shard::Shard server(std::move(options));
  std::string error;
  if (!server.Start(&error)) {
    fprintf(stderr, "shard: %s\n", error.c_str());
    return 1;
  }
  shard::TranslationEngine engine;
  if (!translationCfg.empty()) {
    if (!engine.Listen(0, &error) || !shard::PointConfigAtEngine(translationCfg, engine.port(), &error)) {
      fprintf(stderr, "shard: %s\n", error.c_str());
      server.Stop();
      return 1;
    }
    fprintf(stderr, "shard: translation engine on port %d\n", engine.port());
  }
  shard::MessengerStandIn messenger;
  if (!messengerCfg.empty()) {
    if (!messenger.Listen(0, &error) || !shard::PointConfigAtMessenger(messengerCfg, messenger.port(), &error)) {
      fprintf(stderr, "shard: %s\n", error.c_str());
      server.Stop();
      return 1;
    }
    fprintf(stderr, "shard: messenger port %d\n", messenger.port());
  }
  // The shard's own thread does the work; this one serves the stand-ins,
  // if any, until it is asked to stop.
  size_t messengerFaults = 0;
  while (!g_stopAsked) {
    if (translationCfg.empty() && messengerCfg.empty()) usleep(100 * 1000);
    if (!translationCfg.empty()) engine.Serve(messengerCfg.empty() ? 100 : 50);
    if (!messengerCfg.empty()) messenger.Serve(translationCfg.empty() ? 100 : 50);
    for (; messengerFaults < messenger.faults().size(); ++messengerFaults)
      fprintf(stderr, "shard: messenger fault: %s\n", messenger.faults()[messengerFaults].c_str());
  }
  server.Stop();
  const size_t faults = server.Reports().size() + messenger.faults().size();
  fprintf(stderr, "shard: stopped (%zu fault%s reported)\n", faults, faults == 1 ? "" : "s");
  return faults ? 1 : 0;
}
