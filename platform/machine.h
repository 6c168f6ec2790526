// The machine beside the game: the other programs running on it (the
// launcher that hands over to the client and is started again after), and
// what the hardware survey reads of the computer itself.
//
// Processes: with the SDL backend they are the system's own (/proc, signals,
// exec). The headless backend never looks at or touches a real process: it
// keeps a table of pretend processes that tests fill, and records every
// termination and program replacement asked of it, so a test can watch the
// hand-off on the virtual clock.
//
// Survey sources are read from the system under both backends (they only
// read), except the screen and the graphics renderer, which belong to the
// window backend.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// ---------------------------------------------------------------------------
// Processes

struct ProcessEntry {
  uint32_t id = 0;
  // The program's path as it was started (its first argument), else the
  // executable's path, else the short name the system keeps.
  std::string executable;
};

// Every running process, in the system's order; false when the list cannot
// be made.
bool ListProcesses(std::vector<ProcessEntry>* out);
// Whether the calling program may control the process (end it, wait for it).
bool CanControlProcess(uint32_t id);
// Whether the process still runs; a process that has ended but was not yet
// collected by its parent counts as ended.
bool ProcessRunning(uint32_t id);
// Ends the process at once; true when the request was delivered.
bool TerminateProcess(uint32_t id);
// Runs `program` with `args` in place of this process. Returns only when
// that could not be done (false).
bool ReplaceProcess(const std::string& program, const std::vector<std::string>& args);

// Headless: the pretend processes. One that is terminated ends when
// `endsWhenTerminated`; one with `endsAtTick` ends by itself once the
// program's clock reaches that tick.
struct HeadlessProcess {
  uint32_t id = 0;
  std::string executable;
  bool endsWhenTerminated = true;
  std::optional<uint32_t> endsAtTick;
  bool controllable = true;
};
void AddHeadlessProcess(const HeadlessProcess& process);
void ClearHeadlessProcesses();

// What the headless backend was asked to do, oldest first.
struct ProcessAction {
  enum class Kind : uint8_t { List, Terminate, Replace } kind = Kind::List;
  uint32_t id = 0;                 // Terminate
  std::string program;             // Replace
  std::vector<std::string> args;   // Replace
  std::string folder;              // Replace: the working folder then
};
std::vector<ProcessAction> RecordedProcessActions();
void ClearRecordedProcessActions();

// ---------------------------------------------------------------------------
// Survey sources. Each is empty or zero when its source is missing.

// The kernel's release text ("6.1.0-18-amd64"), from uname.
std::string KernelRelease();
// The text of a system file such as /proc/cpuinfo, at most `limit` bytes;
// empty when it cannot be read. Tests point the folder elsewhere.
std::string ReadSystemFile(const std::string& path, size_t limit);
void SetSystemFileRoot(const std::string& folder);
// Processors the system has on line (at least 1).
uint32_t ProcessorCount();
// The processor time every thread of this process has taken so far, in ms.
double ProcessCpuMilliseconds();
// The pages this process has had the system bring in so far (minor and
// major faults): on a virtual machine each costs more than the work that
// fills the page, so the count follows the start-up's cost.
uint64_t ProcessPageFaults();
// The processor's time-stamp counter measured against the real clock over
// `ms` milliseconds, in MHz; 0 where the processor has no such counter.
uint32_t MeasureProcessorClockMHz(uint32_t ms);

// The graphics renderer: its name and version where a GL context can be
// made (SDL backend), nothing otherwise.
struct GraphicsRenderer {
  std::string name;
  int major = 0, minor = 0;
};
std::optional<GraphicsRenderer> QueryGraphicsRenderer();
// Called first by a program that answers the renderer's question in a copy
// of itself (so that no GL driver stays in the program): true in that copy,
// which has then written its answer and ends at once.
bool AnswerRendererSurvey();

}  // namespace plat
