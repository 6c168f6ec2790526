// The launcher hand-off. The launcher keeps the installation up to date but
// cannot replace its own files while it runs, so it leaves a directive file
// behind and starts the client; the client, before anything else, stops the
// launcher, carries out the directives (files moved into place, patch
// numbers recorded in "verinfo"), starts the launcher again and ends.
//
// The directives are all checked before any file is touched: a name that
// leaves the installation folder refuses the whole file, and a move that
// fails half way puts back every file moved before it. Either way the
// client then starts normally.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr const char* kPatchDirectiveFile = "patpat.def";
// Larger files, and empty ones, are refused.
constexpr size_t kPatchDirectiveMaxSize = 1048575;
// The longest word of a directive line.
constexpr size_t kPatchWordMax = 255;
// The launcher's full path in the settings store, under the product key.
constexpr const char* kLauncherPathValue = "StartExePath";
constexpr size_t kLauncherPathMax = 260;
// The launcher holds this object while it runs; the client waits for it to
// go once the process has been stopped.
constexpr const char* kLauncherObject = "KoStarterApp";

// The launcher is given this many one-second ticks to end by itself (the
// last tick ends the wait without a test), then it is terminated and tested
// this many times, 100 ms apart.
constexpr int kLauncherWaitTicks = 15;
constexpr uint32_t kLauncherTickMs = 1000;
constexpr int kLauncherEndTests = 99;
constexpr uint32_t kLauncherEndTestMs = 100;
constexpr uint32_t kLauncherObjectWaitMs = 5000;

struct PatchDirective {
  enum class Kind : uint8_t { MoveAndReplace, ChangePatchNumber } kind = Kind::MoveAndReplace;
  // MoveAndReplace: the file replaced and the file that replaces it.
  // ChangePatchNumber: the edition tag and its new number.
  std::string first, second;
  int32_t number = 0;
};

// The directives of the file's text: lines cut at CR and LF, empty lines
// skipped, the first word compared ignoring case; other words are ignored.
// A directive without its words, with a word longer than kPatchWordMax or a
// number that is not a 32-bit decimal integer is reported and skipped.
std::vector<PatchDirective> ParsePatchDirectives(std::string_view text);

// Whether a directive's file name stays inside the installation (the
// working folder): relative, no drive, no "..".
bool NameInsideInstallation(std::string_view name);

// True when the directive file can be opened for reading.
bool IsLauncherPatchPending();
// The whole hand-off; true when the client should end (the directives were
// carried out and the launcher started again, or starting it failed after
// that), false when it should start normally.
bool ApplyLauncherPatch();
// Stops the launcher; true when no launcher process is left.
bool ShutdownLauncher();
// Sets the patch number of every "verinfo" record with this tag (compared
// with case) and writes the file back when any matched.
void SetVerinfoPatchNumber(const std::string& tag, int32_t number);

// Calls `callback` (process id, 16-bit task handle, executable name) for
// every running process until it returns false; false when the list
// cannot be made.
using ProcessCallback = std::function<bool(uint32_t id, uint16_t task, const std::string& name)>;
bool EnumerateProcesses(const ProcessCallback& callback);
// The walk's callback for one file name: compares the part of the name after
// its last separator ignoring case and, on a match, stores the id and stops.
struct ProcessNameMatch {
  std::string wanted;
  uint32_t id = 0;
  bool found = false;
};
bool MatchProcessName(uint32_t id, uint16_t task, const std::string& name, ProcessNameMatch* match);
