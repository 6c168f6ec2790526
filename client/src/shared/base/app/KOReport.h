// The program-wide report facility. Every subsystem formats its start-up
// notes, warnings, errors and fatal failures through it; each report is
// written, as formatted, to the log file "KOReport%d.log" (flushed at once),
// and a fatal report also shows a message box and ends the program.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

class KOReport {
 public:
  // Level masks of the report in progress. Bits 0x20 and 0x08 together show
  // a box; bit 0x01 clear or bit 0x20 set makes the report end the program.
  static constexpr uint8_t kFatalMask = 0x3F;
  static constexpr uint8_t kErrorMask = 0x1F;
  static constexpr uint8_t kWarningMask = 0x15;
  static constexpr uint8_t kMessageMask = 0x15;
  static constexpr uint8_t kPrintMask = 0x15;

  static constexpr int kBufferSize = 2048;   // at most 2047 characters, then 0

  static void start();
  static void stop();

  [[noreturn]] static void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void error(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void message(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

  // The common formatter; returns 1, or 0 when it had to give up.
  static int outputText(const char* caption, const char* format, va_list args);

  static int32_t getInstanceNumber();

  // The text of the last report, as formatted (at most 2047 characters).
  static const char* lastText();

  // Puts the facility back as it is when the program loads (closing any log
  // and releasing the instance object); for tests that start it again.
  static void resetForTests();
};

// Formats "%s(%d): %s\n" (at most 255 characters) for the debugger, the
// file named without its folders.
void DebugTrace(const char* file, int line, const char* text);
// The part of a path after its last '/' or '\\' (the whole when none).
const char* SourceFileName(const char* file);

// An 80x25 text screen kept in memory, two bytes a cell {character,
// attribute}. Only the clear writes to it through putchar.
class MonochromeMonitor {
 public:
  static constexpr int kWidth = 80;
  static constexpr int kHeight = 25;
  static constexpr uint32_t kSegment = 0xB0000;

  static void putchar(int c);
  // Once per process; later calls do nothing.
  static void clear();
  // 1 turns scrolling off, 2 on, 0 leaves it.
  static void mode(int m);

  static int cursorRow();
  static int cursorColumn();
  static const uint8_t* screen();   // 4000 bytes
  static uint32_t segment();
  static void resetForTests();
};
