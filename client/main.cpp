// The client's process entry: answers the options a program on this system
// answers without starting (help, version), picks the platform backend,
// runs the program and ends through the exit list, which stops the managers
// in reverse order.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/WinMain.h"
#include "automation/AutomationHost.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/platform.h"

namespace {

// The exit code of a command line the program does not understand, as other
// programs here give it.
constexpr int kUsageExitCode = 2;

constexpr const char* kUsage = "Usage: ko [OPTION]... [WORD]...\n";

constexpr const char* kHelp =
    "Starts the game client. Words that do not begin with '-' go to the start-up as they are.\n"
    "\n"
    "Options:\n"
    "  -h, --help                       show this help and end\n"
    "  -V, --version                    show the version and the build and end\n"
    "      --automation-library PATH    load the automation library at PATH (also --automation-library=PATH)\n"
    "      --                           every word after it goes to the start-up as it is\n"
    "\n"
    "Environment:\n"
    "  KO_BACKEND=headless      run without a display\n"
    "  KO_REGISTRY_FILE         the settings store that names the installation\n"
    "                           (default $XDG_CONFIG_HOME/kestra/registry, ~/.config/kestra/registry)\n"
    "  KO_RUNTIME_DIR           the folder of the single-instance lock files (default $XDG_RUNTIME_DIR/kestra)\n"
    "  KO_LOG_DIR               the folder of the log (default $XDG_STATE_HOME/kestra, ~/.local/state/kestra)\n"
    "  KO_AUTOMATION_LIBRARY    the automation library to load, when the option does not name one\n"
    "  XDG_DATA_HOME            where the player's files go when the installation cannot be written\n"
    "                           ($XDG_DATA_HOME/kestra/<installation>, default ~/.local/share/kestra/...)\n";

// What the command line asks of the program.
struct CommandLine {
  bool help = false;
  bool version = false;
  std::string words;   // what the start-up reads, joined by spaces
};

// The option's value when `arg` is `name=value` or `name` followed by a
// word; false when it is not this option.
bool TakeValue(const char* name, int argc, char** argv, int* i, std::string* value, bool* missing) {
  const size_t n = std::strlen(name);
  const char* arg = argv[*i];
  if (std::strncmp(arg, name, n) != 0) return false;
  if (arg[n] == '=') {
    *value = arg + n + 1;
    return true;
  }
  if (arg[n] != 0) return false;
  if (*i + 1 >= argc) {
    *missing = true;
    return true;
  }
  *value = argv[++*i];
  return true;
}

// Reads the options; a word it does not know ends the program with the
// usage (false).
bool ReadCommandLine(int argc, char** argv, CommandLine* out) {
  bool wordsOnly = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    std::string value;
    bool missing = false;
    if (wordsOnly || arg[0] != '-' || arg[1] == 0) {
      if (!out->words.empty()) out->words += ' ';
      out->words += arg;
    } else if (std::strcmp(arg, "--") == 0) {
      wordsOnly = true;
    } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
      out->help = true;
    } else if (std::strcmp(arg, "-V") == 0 || std::strcmp(arg, "--version") == 0) {
      out->version = true;
    } else if (TakeValue(automation::kLibraryOption, argc, argv, &i, &value, &missing)) {
      if (missing || value.empty()) {
        fprintf(stderr, "ko: the option '%s' needs a path\n%sTry 'ko --help' for more.\n", arg, kUsage);
        return false;
      }
      automation::AskForLibrary(value);
    } else {
      fprintf(stderr, "ko: unknown option '%s'\n%sTry 'ko --help' for more.\n", arg, kUsage);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The copy that answers the hardware survey's renderer question does only that.
  if (plat::AnswerRendererSurvey()) return 0;
  CommandLine line;
  if (!ReadCommandLine(argc, argv, &line)) return kUsageExitCode;
  if (line.help) {
    fputs(kUsage, stdout);
    fputs(kHelp, stdout);
    return 0;
  }
  if (line.version) {
    printf("ko %s (build %s)\n", KO_VERSION, KO_BUILD);
    return 0;
  }
  plat::PrepareProgramMemory();
  if (!plat::Init(plat::BackendFromEnvironment())) {
    fprintf(stderr, "Cannot start the display: %s\n", plat::LastError().c_str());
    return 1;
  }
  // A terminal's interrupt or a service manager's stop ends the loop, and the
  // exit list then stops the managers as a close does.
  plat::QuitOnTerminationSignals();
  int code = WinMain(nullptr, nullptr, line.words.c_str(), 1);
  plat::Exit(code);
}
