// Reports and the log. The first start of the facility decides the client's
// instance number on this machine through a named object that stays open
// for the life of the process: the first client is 0, every later one 1.
// Reports made after the stop go to an errata file, opened once.
#include "app/KOReport.h"

#include <cstdarg>
#include <exception>

#include "app/MainWindow.h"
#include "platform/debug_sink.h"
#include "platform/folders.h"
#include "platform/platform.h"

namespace {

struct ReportState {
  bool started = false;
  bool stopped = false;
  bool errataOpened = false;
  FILE* log = nullptr;
  int32_t instance = 0;
  uint8_t level = 0;
  char buffer[KOReport::kBufferSize] = {};
  plat::NamedObject* instanceObject = nullptr;
};

ReportState g;

void Report(uint8_t mask, const char* caption, const char* format, va_list args) {
  g.level = mask;
  KOReport::outputText(caption, format, args);
}

// The folder the log goes into: KO_LOG_DIR when it is set (`make run` names
// its run folder there, the tests their working folder), else the state
// folder of the XDG base directories, where a program keeps the records of
// its runs; not the working folder, which is whatever folder the player
// started the client from.
std::string LogFolder() {
  const std::string named = plat::EnvironmentValue("KO_LOG_DIR");
  return named.empty() ? plat::StateHome() + "/kestra" : named;
}

void OpenLog(const char* pattern) {
  char name[64];
  snprintf(name, sizeof name, pattern, g.instance);
  const std::string folder = LogFolder();
  // A fresh account has no state folder yet.
  plat::MakeFolders(folder);
  const std::string path = plat::JoinPath(folder, name);
  g.log = fopen(path.c_str(), "w");
  // The line names the file as it always has; its folder is the one above.
  if (g.log)
    KOReport::message("KOReport: created file '%s' for writing.\n", name);
  else
    KOReport::warning("KOReport: cannot open file '%s' for writing.\n", path.c_str());
}

// Debug text (the platform's DebugOutput) goes into the log as it is, and
// only there.
void LogDebugText(const std::string& text) {
  if (!g.log) return;
  fputs(text.c_str(), g.log);
  fflush(g.log);
}

}  // namespace

void KOReport::start() {
  plat::SetDebugSink(LogDebugText);
  if (!g.started) {
    g.started = true;
    // The object is created by the first client on the machine and held by
    // every client until it ends. The number comes before the log: a later
    // client (even one about to be refused) must not empty the first one's.
    if (plat::NamedObject* o = plat::OpenNamedObject("KOReport::startup")) {
      g.instanceObject = o;
      g.instance++;
    } else {
      bool existed = false;
      g.instanceObject = plat::CreateNamedObject("KOReport::startup", &existed);
      if (!g.instanceObject)
        plat::MessageBox("Cannot CreateMutex.", "KOReport::startup:");
      else if (existed)
        g.instance++;
      else
        g.instance = 0;
    }
    OpenLog("KOReport%d.log");
    message("KOReport: starting up...\n");
  } else if (!g.stopped) {
    warning("KOReport::start: already started!\n");
  } else if (!g.errataOpened) {
    g.errataOpened = true;
    char name[64];
    snprintf(name, sizeof name, "KOErrata%d.log", g.instance);
    warning("KOReport::start: already started & stopped! look in file '%s' for further information.\n",
            name);
    OpenLog("KOErrata%d.log");
  }
  MonochromeMonitor::clear();
  message("KOReport: started.\n");
}

void KOReport::stop() {
  if (!g.started) {
    warning("KOReport::stop: not started!\n");
    return;
  }
  if (g.stopped) {
    warning("KOReport::stop: already stopped!\n");
    return;
  }
  message("KOReport: stopping...\n");
  if (g.log) fclose(g.log);
  g.log = nullptr;
  g.stopped = true;
}

int KOReport::outputText(const char* caption, const char* format, va_list args) {
  if (!caption && !format) return 1;
  try {
    uint8_t level = g.level;   // a nested report below must not change ours
    g.buffer[0] = 0;
    if (format) vsnprintf(g.buffer, kBufferSize, format, args);   // 2047 characters at most
    g.buffer[kBufferSize - 1] = 0;
    if ((g.started && g.stopped && !g.errataOpened) || !g.started) {
      std::string text = g.buffer;   // the nested reports reuse the buffer
      start();
      warning("KOReport::outputText: had to call 'start'\n");
      snprintf(g.buffer, kBufferSize, "%s", text.c_str());
      g.level = level;
    }
    if (g.log) {
      fputs(caption ? caption : "", g.log);
      fputs(g.buffer, g.log);
      fflush(g.log);
    }
    // The log names the report's kind for whoever reads it; the player's
    // box is titled with the program it comes from.
    if ((level & 0x20) && (level & 0x08)) plat::MessageBox(g.buffer, kProductTitle, plat::BoxButtons::Ok);
  } catch (const std::exception&) {
    return 0;
  }
  return 1;
}

void KOReport::fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(kFatalMask, "KOReport::fatal: ", format, args);
  va_end(args);
  // A fatal failure ends the program as a failure.
  plat::Exit(1);
}

void KOReport::error(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(kErrorMask, "KOReport::error: ", format, args);
  va_end(args);
}

void KOReport::warning(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(kWarningMask, "KOReport::warning: ", format, args);
  va_end(args);
}

void KOReport::message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(kMessageMask, "KOReport::message: ", format, args);
  va_end(args);
}

void KOReport::print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Report(kPrintMask, "", format, args);
  va_end(args);
}

int32_t KOReport::getInstanceNumber() { return g.instance; }

const char* KOReport::lastText() { return g.buffer; }

void KOReport::resetForTests() {
  if (g.log) fclose(g.log);
  plat::CloseNamedObject(g.instanceObject);
  g.started = g.stopped = g.errataOpened = false;
  g.log = nullptr;
  g.instance = 0;
  g.level = 0;
  g.buffer[0] = 0;
  g.instanceObject = nullptr;
}

// The source file's name alone: the folder the compiler was given names the
// machine the program was built on, which the player's log has no use for.
const char* SourceFileName(const char* file) {
  if (!file) return "";
  const char* name = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  return name;
}

void DebugTrace(const char* file, int line, const char* text) {
  char buf[256];
  snprintf(buf, sizeof buf, "%s(%d): %s\n", SourceFileName(file), line, text ? text : "");
  plat::DebugOutput(buf);
}

// ---------------------------------------------------------------------------

namespace {
struct Monitor {
  uint8_t cells[MonochromeMonitor::kWidth * MonochromeMonitor::kHeight * 2] = {};
  int row = 0, column = 0;
  bool initialised = false;
  bool scroll = false;
  uint32_t segment = 0;
};
Monitor m;
}  // namespace

void MonochromeMonitor::putchar(int c) {
  if (c == '\n') {
    m.column = 0;
    m.row++;
  } else {
    if (m.row * 160 + m.column * 2 >= kWidth * kHeight * 2) {
      KOReport::error("MonochromeMonitor::putchar: offset >= SCREEN_WIDTH * SCREEN_HEIGHT * 2\n");
      m.row = 0;
      m.column = 0;
    }
    int at = m.row * 160 + m.column * 2;
    m.cells[at] = uint8_t(c);
    m.cells[at + 1] = 7;
    if (++m.column > kWidth - 1) {
      m.column = 0;
      m.row++;
    }
  }
  if (m.row >= kHeight) {
    if (m.scroll) {
      memmove(m.cells, m.cells + 160, 160 * (kHeight - 1));
      memset(m.cells + 160 * (kHeight - 1), 0, 160);
      m.row = kHeight - 1;
    } else {
      m.row = 0;
    }
  }
}

void MonochromeMonitor::clear() {
  if (m.initialised) return;
  m.initialised = true;
  m.segment = kSegment;
  for (int i = 0; i < kWidth * kHeight; ++i) putchar(' ');
  m.row = 0;
  m.column = 0;
}

void MonochromeMonitor::mode(int mode) {
  if (mode == 1) m.scroll = false;
  else if (mode == 2) m.scroll = true;
}

int MonochromeMonitor::cursorRow() { return m.row; }
int MonochromeMonitor::cursorColumn() { return m.column; }
const uint8_t* MonochromeMonitor::screen() { return m.cells; }
uint32_t MonochromeMonitor::segment() { return m.segment; }
void MonochromeMonitor::resetForTests() { m = Monitor{}; }
