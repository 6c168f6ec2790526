// The program's entry and the order in which its managers start and stop.
//
// `WinMain` starts every manager in one fixed order (the start-up tables),
// refuses to run beside another client or a running patcher or on a desktop
// of fewer than 16 bits per pixel, creates the main window and the objects
// that need it, runs the main loop and, when the loop ends, takes the
// window-bound objects down. The managers stop through the exit list, in the
// reverse order of their registration; each table step registers its
// manager's shut-down right after starting it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct StartupStep {
  const char* name;            // as the report and the tests call it
  void (*start)();
  const char* shutdownName;    // the exit-list handler registered after it, or null
  void (*shutdown)();
  // The service slots the step fills, their interfaces' names apart by
  // spaces ("" for none); the seam test holds it to what the step installs.
  const char* fills;
};

// The managers, before the single-instance and display checks.
std::span<const StartupStep> ManagerStartupSteps();
// The objects made after the checks, up to the main loop.
std::span<const StartupStep> WindowStartupSteps();

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);

// Registers a handler on the exit list, noting its name when it runs.
void RegisterShutdown(const char* name, void (*handler)());
// The names of the exit-list handlers that ran, in the order they ran.
const std::vector<std::string>& ShutdownsRun();
void ClearShutdownsRun();

// Set when the program has begun to exit; the data cache and the music
// player test it.
extern bool g_ProgramExiting;

// The texts of the refusals.
extern const char* const kAnotherCopyText;
extern const char* const kAnotherInstanceMayText;
extern const char* const kAnotherInstanceText;
extern const char* const kPatchRunningText;
extern const char* const kColorModeText;
extern const char* const kColorModeCaption;
