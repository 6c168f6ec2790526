// The client's process entry: picks the platform backend, runs the program
// and ends through the exit list, which stops the managers in reverse order.
#include <cstdio>

#include "app/WinMain.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  // The copy that answers the hardware survey's renderer question does only that.
  if (plat::AnswerRendererSurvey()) return 0;
  plat::PrepareProgramMemory();
  if (!plat::Init(plat::BackendFromEnvironment())) {
    fprintf(stderr, "Cannot start the display: %s\n", plat::LastError().c_str());
    return 1;
  }
  // A terminal's interrupt or a service manager's stop ends the loop, and the
  // exit list then stops the managers as a close does.
  plat::QuitOnTerminationSignals();
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  int code = WinMain(nullptr, nullptr, commandLine.c_str(), 1);
  plat::Exit(code);
}
