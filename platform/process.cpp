// Starting other programs. posix_spawnp is used rather than fork and exec
// because the client runs a timer thread, and only spawn is safe there; a
// small detached thread reaps the child so that it leaves no zombie.
#include "platform/platform_local.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace plat {

namespace {
StartProgramHook& Hook() {
  static StartProgramHook hook;
  return hook;
}
}  // namespace

void SetStartProgramHook(StartProgramHook hook) { Hook() = std::move(hook); }

StartResult StartProgram(const std::string& program, const std::vector<std::string>& args) {
  if (Hook()) return Hook()(program, args);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    State().lastError = "posix_spawnp " + program + ": " + strerror(rc);
    return (rc == ENOENT || rc == EACCES) ? StartResult::NotFound : StartResult::Failed;
  }
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return StartResult::Started;
}

}  // namespace plat
