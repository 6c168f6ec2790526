// The client's process entry: picks the platform backend, runs the program
// and ends through the exit list, which stops the managers in reverse order.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/WinMain.h"
#include "automation/AutomationHost.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/platform.h"

namespace {

// The option that names the automation library is the program's; every
// other word goes to the start-up as it is.
std::string ReadCommandLine(int argc, char** argv) {
  const size_t n = std::strlen(automation::kLibraryOption);
  std::string words;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strncmp(arg, automation::kLibraryOption, n) == 0 && arg[n] == '=') {
      automation::AskForLibrary(arg + n + 1);
    } else if (std::strcmp(arg, automation::kLibraryOption) == 0 && i + 1 < argc) {
      automation::AskForLibrary(argv[++i]);
    } else {
      if (!words.empty()) words += ' ';
      words += arg;
    }
  }
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  // The copy that answers the hardware survey's renderer question does only that.
  if (plat::AnswerRendererSurvey()) return 0;
  const std::string words = ReadCommandLine(argc, argv);
  plat::PrepareProgramMemory();
  if (!plat::Init(plat::BackendFromEnvironment())) {
    fprintf(stderr, "Cannot start the display: %s\n", plat::LastError().c_str());
    return 1;
  }
  // A terminal's interrupt or a service manager's stop ends the loop, and the
  // exit list then stops the managers as a close does.
  plat::QuitOnTerminationSignals();
  int code = WinMain(nullptr, nullptr, words.c_str(), 1);
  plat::Exit(code);
}
