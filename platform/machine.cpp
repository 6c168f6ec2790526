// Processes and survey sources (see machine.h). The real process calls are
// made only under the SDL backend; the headless backend answers from its
// table of pretend processes and records what it was asked.
#include "platform/machine.h"

#include <dirent.h>
#include <time.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "platform/platform_local.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define KO_HAS_TSC 1
#endif

namespace plat {

namespace sdl {
std::optional<GraphicsRenderer> QueryRenderer();
bool AnswerRendererSurvey();
}

namespace {

// A terminated process keeps its row and only gets the flag, so it can still be found by its
// number afterwards.
struct PretendProcess {
  HeadlessProcess desc;
  bool terminated = false;
};

// The lock guards every field, and systemRoot serves both backends. It is not recursive:
// ReadSystemFile takes it, so it must not be called with the lock held.
struct ProcessTable {
  std::mutex lock;
  std::vector<PretendProcess> processes;
  std::vector<ProcessAction> actions;
  std::string systemRoot;
};

ProcessTable& Table() {
  static ProcessTable table;
  return table;
}

bool Real() { return CurrentBackend() == Backend::Sdl; }

// Call with the table's lock held. With an end at tick 0xFFFFFFF0 and the clock at 0x10, the
// distance is 32, so the process has ended although the clock's number is smaller.
bool PretendRunning(const PretendProcess& p) {
  if (p.terminated && p.desc.endsWhenTerminated) return false;
  // A wrapping tick counter: the end has come when the distance is below half
  // the range.
  if (p.desc.endsAtTick && int32_t(Ticks() - *p.desc.endsAtTick) >= 0) return false;
  return true;
}

// The pointer leads into the vector, which may move its rows when one is added, so use it only
// while holding the lock. Of several rows with the same number the first one counts.
PretendProcess* FindPretend(uint32_t id) {
  for (PretendProcess& p : Table().processes)
    if (p.desc.id == id) return &p;
  return nullptr;
}

// The first NUL-ended argument of /proc/<id>/cmdline, else the executable's
// link, else the short name.
std::string RealExecutable(const std::string& folder) {
  // Arguments are separated by NULs, so "/opt/a\0-x\0" gives "/opt/a". The text is empty for
  // kernel threads and for ended processes not yet collected, which leads to the fallbacks below.
  std::string text = ReadSystemFile(folder + "/cmdline", 4096);
  const size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  if (!text.empty()) return text;
  char link[4096];
  // readlink writes no closing NUL, so the length must come from its result. It fails where the
  // caller may not inspect the process, and then the short name serves.
  const ssize_t n = readlink((folder + "/exe").c_str(), link, sizeof link - 1);
  if (n > 0) return std::string(link, size_t(n));
  text = ReadSystemFile(folder + "/comm", 256);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

bool ListProcesses(std::vector<ProcessEntry>* out) {
  out->clear();
  if (!Real()) {
    std::lock_guard<std::mutex> hold(Table().lock);
    Table().actions.push_back(ProcessAction{ProcessAction::Kind::List, 0, {}, {}, {}});
    for (const PretendProcess& p : Table().processes)
      if (PretendRunning(p)) out->push_back(ProcessEntry{p.desc.id, p.desc.executable});
    return true;
  }
  DIR* d = opendir("/proc");
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    // Ten digits are enough for 4294967295, the largest number an entry can hold; larger ten-digit
    // values are dropped after the conversion.
    if (name.empty() || name.size() > 10) continue;
    bool digits = true;
    for (char c : name) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits) continue;
    const unsigned long id = std::stoul(name);
    if (id > UINT32_MAX) continue;
    // A process may end between the folder listing and this read; its entry then stays in the list
    // with an empty name.
    out->push_back(ProcessEntry{uint32_t(id), RealExecutable("/proc/" + name)});
  }
  closedir(d);
  return true;
}

bool CanControlProcess(uint32_t id) {
  if (!Real()) {
    std::lock_guard<std::mutex> hold(Table().lock);
    const PretendProcess* p = FindPretend(id);
    return p && p->desc.controllable;
  }
  // Signal 0 delivers nothing and only checks that the process exists and may be signalled. The
  // range matters: kill takes 0 as the caller's own process group and negative numbers as groups,
  // and 4294967295 would turn into -1, every process within reach.
  return id != 0 && id <= uint32_t(INT32_MAX) && kill(pid_t(id), 0) == 0;
}

bool ProcessRunning(uint32_t id) {
  if (!Real()) {
    std::lock_guard<std::mutex> hold(Table().lock);
    const PretendProcess* p = FindPretend(id);
    return p && PretendRunning(*p);
  }
  // The state is the first letter after the name's closing parenthesis.
  const std::string stat = ReadSystemFile("/proc/" + std::to_string(id) + "/stat", 1024);
  // The name may itself contain parentheses, so the search runs from the end: in "12 (a) b) S 1"
  // the last one is followed by a space and the state S. A missing file gives an empty text and
  // counts as not running.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return false;
  const char state = stat[close + 2];
  return state != 'Z' && state != 'X' && state != 'x';
}

bool TerminateProcess(uint32_t id) {
  if (!Real()) {
    std::lock_guard<std::mutex> hold(Table().lock);
    // Recorded before the checks, so a refused request shows up in the list too.
    Table().actions.push_back(ProcessAction{ProcessAction::Kind::Terminate, id, {}, {}, {}});
    PretendProcess* p = FindPretend(id);
    if (!p || !p->desc.controllable) return false;
    p->terminated = true;
    return true;
  }
  // SIGKILL cannot be caught or ignored, but success only means it was sent; ProcessRunning tells
  // when the process is gone.
  return id != 0 && id <= uint32_t(INT32_MAX) && kill(pid_t(id), SIGKILL) == 0;
}

bool ReplaceProcess(const std::string& program, const std::vector<std::string>& args) {
  if (!Real()) {
    std::lock_guard<std::mutex> hold(Table().lock);
    Table().actions.push_back(ProcessAction{ProcessAction::Kind::Replace, 0, program, args, CurrentFolder()});
    State().lastError = "headless: " + program + " was not started";
    return false;
  }
  // The pointers borrow the text of program and args, which outlive the call. By convention the
  // program comes first, and execv needs the null at the end.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  State().lastError = "execv " + program + ": " + strerror(errno);
  return false;
}

void AddHeadlessProcess(const HeadlessProcess& process) {
  std::lock_guard<std::mutex> hold(Table().lock);
  Table().processes.push_back(PretendProcess{process, false});
}

// Recorded actions stay; they have a clearing function of their own.
void ClearHeadlessProcesses() {
  std::lock_guard<std::mutex> hold(Table().lock);
  Table().processes.clear();
}

std::vector<ProcessAction> RecordedProcessActions() {
  std::lock_guard<std::mutex> hold(Table().lock);
  return Table().actions;
}

void ClearRecordedProcessActions() {
  std::lock_guard<std::mutex> hold(Table().lock);
  Table().actions.clear();
}

std::string KernelRelease() {
  utsname u;
  if (uname(&u) != 0) return {};
  return u.release;
}

void SetSystemFileRoot(const std::string& folder) {
  std::lock_guard<std::mutex> hold(Table().lock);
  Table().systemRoot = folder;
}

std::string ReadSystemFile(const std::string& path, size_t limit) {
  std::string root;
  {
    // The folder is copied so that the lock is not held while the file is read. It is put before
    // the path as it stands, with no separator added.
    std::lock_guard<std::mutex> hold(Table().lock);
    root = Table().systemRoot;
  }
  // The files under /proc report a size of 0: read until the end instead.
  std::ifstream in(root + path, std::ios::binary);
  if (!in) return {};
  // Room for the whole limit is made first and then cut to what arrived; a longer file is cut off
  // without notice.
  std::string text(limit, '\0');
  in.read(text.data(), std::streamsize(limit));
  text.resize(size_t(in.gcount()));
  return text;
}

uint32_t ProcessorCount() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 on failure, which becomes 1 here, so callers may divide by the count.
  return n > 0 ? uint32_t(n) : 1;
}

double ProcessCpuMilliseconds() {
  timespec t{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0;
  // 2 s and 500,000,000 ns give 2500 ms.
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

uint64_t ProcessPageFaults() {
  rusage use{};
  if (getrusage(RUSAGE_SELF, &use) != 0) return 0;
  return uint64_t(use.ru_minflt) + uint64_t(use.ru_majflt);
}

// Blocks the calling thread for at least the given time.
uint32_t MeasureProcessorClockMHz(uint32_t ms) {
#ifdef KO_HAS_TSC
  using Clock = std::chrono::steady_clock;
  std::this_thread::yield();
  const Clock::time_point t0 = Clock::now();
  const uint64_t c0 = __rdtsc();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  const uint64_t c1 = __rdtsc();
  // The time is measured rather than taken from ms, since a sleep may overrun. Ticks per
  // microsecond are MHz: 60,000,000 ticks in 20,000 microseconds give 3000. The check below keeps
  // a zero time from dividing.
  const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count();
  if (us <= 0) return 0;
  return uint32_t((c1 - c0) / uint64_t(us));
#else
  (void)ms;
  return 0;
#endif
}

std::optional<GraphicsRenderer> QueryGraphicsRenderer() {
  if (!Real()) return std::nullopt;
  return sdl::QueryRenderer();
}

// Unlike the query above, this does not look at the backend.
bool AnswerRendererSurvey() { return sdl::AnswerRendererSurvey(); }

}  // namespace plat
