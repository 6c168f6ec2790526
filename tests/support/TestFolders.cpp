/*
 * Gives each test process a folder named by its tag, user id and process id, makes it the current
 * directory and points the platform's runtime folder and registry file into it. StartWorkFolder
 * has to run before a TempFolder is made, because the temporary paths are built on the work path
 * it stores. RunInChild turns a body's return value, a thrown ExitCalled or a fatal signal into
 * one integer.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/TestSupport.h"

namespace test {

namespace {
std::string g_work;
int g_tempCounter = 0;
}  // namespace

const std::string& WorkFolder() { return g_work; }

void StartWorkFolder(const std::string& tag) {
  // Each program works in a folder of its own, so that log files, lock files
  // and the settings store of one run never meet another's.
  namespace fs = std::filesystem;
  fs::path work = fs::temp_directory_path() / ("ko-" + tag + "-" + std::to_string(getuid()) + "-" + std::to_string(getpid()));
  fs::remove_all(work);
  fs::create_directories(work / "run");
  g_work = work.string();
  fs::current_path(work);
  plat::SetRuntimeFolder((work / "run").string());
  plat::SetRegistryFile((work / "registry").string());
}

void EndWorkFolder() {
  namespace fs = std::filesystem;
  // Steps out first, so that the process does not stand in a deleted directory.
  fs::current_path(fs::temp_directory_path());
  std::error_code ec;
  fs::remove_all(g_work, ec);
}

TempFolder::TempFolder() {
  // A forked child inherits the counter, so the process id keeps its folders apart from the
  // parent's.
  path_ = g_work + "/tmp" + std::to_string(getpid()) + "_" + std::to_string(++g_tempCounter);
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

int RunInChild(const std::function<int()>& body) {
  // Output still buffered at the fork would otherwise be written by both processes.
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int code = 1;
    try {
      code = body();
    } catch (const ExitCalled& e) {
      code = e.code;
    } catch (...) {
      code = 99;
    }
    fflush(nullptr);
    // Skips the exit handlers and static destructors inherited from the parent.
    _exit(code);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A child killed by signal 11 gives 139.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string PrivateCopy(const std::string& file, const std::string& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  fs::permissions(folder, fs::perms::owner_all);
  const std::string copy = folder + "/" + fs::path(file).filename().string();
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return copy;
}

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> b;
  if (!plat::ReadWholeFile(path, &b)) return {};
  return std::string(b.begin(), b.end());
}

void WriteText(const std::string& path, const std::string& text) {
  plat::WriteWholeFile(path, text.data(), text.size());
}

}  // namespace test

