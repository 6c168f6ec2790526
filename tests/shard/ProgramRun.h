// Running a program of the build as a user starts it: its own working
// folder, arguments and environment, its output kept in files, and its exit
// code (the road tests that run the client program, or what an install put
// in place).
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace test::road {

// A checked build starts slowly; a run that has not ended by then hangs.
constexpr auto kProgramPatience = std::chrono::seconds(120);

// The environment of this process with `set` in place of its own values and
// without the variables named in `drop`.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& set,
                                                const std::vector<std::string>& drop = {}) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const auto& [name, value] : set) replaced = replaced || entry.starts_with(name + "=");
    for (const std::string& name : drop) replaced = replaced || entry.starts_with(name + "=");
    if (!replaced) out.push_back(entry);
  }
  for (const auto& [name, value] : set) out.push_back(name + "=" + value);
  return out;
}

// Where the program's output goes: files, or this process's own streams.
struct ProgramOutput {
  std::string out, err;
};

// Runs the program in `folder` and answers its exit code; -1 when it did not
// end in time (it is killed) or ended by a signal.
inline int RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      const std::vector<std::string>& environment, const ProgramOutput& output = {}) {
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  if (!output.out.empty())
    posix_spawn_file_actions_addopen(&actions, 1, output.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!output.err.empty())
    posix_spawn_file_actions_addopen(&actions, 2, output.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + kProgramPatience;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test::road
