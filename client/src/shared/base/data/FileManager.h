// The layer through which every subsystem opens the files it names: an
// ordered list of search paths (installation folder, CD data folder, their
// "tutorial" folders, folders the configuration adds) and a table of every
// file ever opened, so that a file can be reopened under its first name and
// its use reported at shut-down.
//
// Files are handed out as `KOFile` handles that wrap a C runtime stream.
// Reopening a name whose stream is still open gives a new stream and leaves
// the old handle working for whoever still holds it: a stream is only ever
// closed by the holder of its handle.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A stream from FileManager. Use it only through FileManager's calls (or
// `stream()` for text reading); close it with FileManager::close.
class KOFile {
 public:
  std::FILE* stream() const { return stream_; }
  const std::string& actualName() const { return actualName_; }

  // Kept by FileManager only.
  std::FILE* stream_ = nullptr;
  std::string actualName_;
  int32_t record_ = -1;   // its table record while it is that record's stream
};

struct SearchPathInfo {
  static constexpr int MAX_PATH_LENGTH = 512;
  static constexpr int MAX_ACCESS_MODE_LENGTH = 8;
  char path[MAX_PATH_LENGTH] = {};
};

struct OpenFileInfo {
  static constexpr int MAX_NAME_LENGTH = 1024;
  std::string givenName;    // at most 1023 characters
  std::string actualName;   // at most 1023 characters
  std::string accessMode;   // at most 7 characters
  KOFile* handle = nullptr;
  uint8_t open = 0;
  int32_t timesOpened = 0;
  int32_t size = 0;         // from stat at the last (re)open, 0 when that failed
  int32_t reads = 0;
};

class FileManager {
 public:
  static constexpr int MAX_SEARCH_PATHS = 10;
  static constexpr int MAX_OPEN_FILES = 1000;
  static constexpr int MAX_FILENAME_LENGTH = 4096;
  static constexpr int MAX_CD_PATH_LENGTH = 1024;

  static void startup();
  static void shutdown();

  static const char* getHDPath();
  static const char* getCDPath();

  static void addSearchPath(const char* path);
  static const char* getSearchPath(int n);
  static int getSearchPathCount();

  // The combined name (in one shared buffer, overwritten by the next exists,
  // open or openAbsolute) when the file exists, else null.
  static const char* exists(const char* path, const char* file);

  static KOFile* open(const char* name, const char* mode);
  static KOFile* openAbsolute(const char* name, const char* mode);
  static int seek(KOFile* file, long offset, int whence);
  static size_t read(void* buffer, size_t itemSize, size_t count, KOFile* file);
  static size_t write(const void* buffer, size_t itemSize, size_t count, KOFile* file);
  static void close(KOFile* file);

  // Reads a whole file found on the search paths. Returns the bytes loaded,
  // 0 when the file is missing or empty.
  static int32_t load(const char* name, std::vector<uint8_t>* out);
  // The same into the caller's buffer of `capacity` bytes; a larger file is
  // refused (0) rather than written past the buffer.
  static int32_t load(const char* name, uint8_t* buffer, size_t capacity);

  // The size of an open file, as its record took it at the open; a handle
  // that no record holds is fatal.
  static int32_t getOpenFileSize(KOFile* file);

  static void reportOpenFiles();
  static void addFile(const char* givenName, const char* actualName, const char* mode, KOFile* file);

  // For tests and reports.
  static const std::vector<OpenFileInfo>& openFiles();
  static bool isStarted();
  static const char* pathSeparator();
  // A path as a log line shows it: inside the installation (or the CD
  // folder) relative to it, anywhere else by its last part alone, so that a
  // player's log names no folder of the machine it ran on.
  static std::string shownName(const char* path);
};
