// What every fuzz target shares: a private folder per fuzzing process (its
// working folder, where the report log would go, and an installation folder
// the settings store names), the headless backend, and the exit hook that
// turns a fatal report into an exception the target catches, so that a file
// the program refuses with a fatal report is an answer, not a finding.
//
// Readers that take a file name rather than bytes are fed by writing the
// input into the installation folder under the name they look for.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "data/CDHDCache.h"
#include "data/FileManager.h"
#include "data/GameFiles.h"
#include "net/PacketCodec.h"
#include "render/DirtyRect.h"
#include "platform/platform.h"
#include "tools/datakit/DataKit.h"

namespace fuzz {

// Thrown by the exit hook in place of ending the process.
struct ExitCalled {
  int code;
};

struct Folders {
  std::string root, work, install;
};

inline Folders& folders() {
  static Folders f;
  return f;
}

// Once per process. The log is sent to /dev/null: a fuzzing run makes
// millions of reports and the log would fill the disk.
inline bool Start() {
  namespace fs = std::filesystem;
  Folders& f = folders();
  f.root = (fs::temp_directory_path() / ("ko-fuzz-" + std::to_string(getuid()) + "-" + std::to_string(getpid())))
               .string();
  f.work = f.root + "/work";
  f.install = f.root + "/install";
  fs::remove_all(f.root);
  fs::create_directories(f.work);
  fs::create_directories(f.install);
  fs::create_directories(f.root + "/run");
  fs::current_path(f.work);
  for (const char* log : {"KOReport0.log", "KOReport1.log", "KOErrata0.log", "KOErrata1.log"})
    fs::create_symlink("/dev/null", f.work + "/" + log);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    std::filesystem::remove_all(folders().root, ec);
  });
  plat::SetRuntimeFolder(f.root + "/run");
  plat::SetRegistryFile(f.root + "/registry");
  plat::Init(plat::Backend::Headless);
  // A packet that starts a worker (the game room's pings) must not leave
  // threads behind an input.
  plat::RefuseWorkerThreads(true);
  plat::SetExitHook([](int code, bool) { throw ExitCalled{code}; });
  plat::RegistrySetString(kProductKey, "ExePath", f.install + "/client.exe");
  KOReport::start();
  return true;
}

// Starts the process once; every target calls it first.
inline void Ready() {
  static bool started = Start();
  (void)started;
}

// Runs a target's own set-up once per process (one per call site), after
// the shared start.
template <class Init>
void Once(Init&& init) {
  static const bool done = (Ready(), init(), true);
  (void)done;
}

inline const std::string& InstallFolder() { return folders().install; }
inline std::string InstallFile(const std::string& name) { return folders().install + "/" + name; }

// Writes the input as a file of the installation folder.
inline void WriteInstallFile(const std::string& name, const uint8_t* data, size_t size) {
  plat::WriteWholeFile(InstallFile(name), data, size);
}

inline void RemoveInstallFile(const std::string& name) { plat::RemoveFile(InstallFile(name)); }

// Readers that find their files through the file manager's search paths.
inline void StartFileManager() {
  if (!FileManager::isStarted()) FileManager::startup();
}

// Runs one reading; a program exit ends it like a return. What the headless
// backend recorded on the way is dropped, so memory stays flat.
template <class Body>
void Run(Body&& body) {
  try {
    body();
  } catch (const ExitCalled&) {
  }
  plat::ClearRecordedBoxes();
}

// Splits the input: the first bytes steer the target (which table, which
// flags), the rest is the file.
struct Input {
  const uint8_t* data;
  size_t size;

  uint8_t TakeU8() {
    if (!size) return 0;
    uint8_t v = *data;
    ++data;
    --size;
    return v;
  }
  uint16_t TakeU16() { return uint16_t(TakeU8() | (TakeU8() << 8)); }
};

// Cuts server packets out of the input by the length table (a variable
// packet's length word as it stands, cut to the bytes left) and hands each
// to `handle` (packet, length) in order.
template <class Handle>
void ForEachPacket(const uint8_t* data, size_t size, Handle&& handle) {
  for (size_t at = 0; at < size;) {
    const size_t left = size - at;
    size_t length = PacketGetLength(data + at, left);
    if (length == 0 || length > left) length = left;
    handle(data + at, length);
    at += length;
  }
}

// Writes `value` big-endian, as packets carry it, over bytes at..at+3 of a
// packet built from the input; a packet cut short before them is left alone.
inline void PutU32(std::vector<uint8_t>& packet, size_t at, uint32_t value) {
  if (packet.size() < at + 4) return;
  for (int i = 0; i < 4; ++i) packet[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// A packet of the id with the input as its payload: a variable-length one
// gets its length word, and the whole is cut to what a length can say.
inline std::vector<uint8_t> PacketFromInput(uint8_t id, const uint8_t* data, size_t size, bool variable,
                                            size_t most) {
  std::vector<uint8_t> packet = {id};
  if (variable) packet.insert(packet.end(), {0, 0});
  packet.insert(packet.end(), data, data + size);
  if (packet.size() > most) packet.resize(most);
  if (variable) {
    packet[1] = uint8_t(packet.size() >> 8);
    packet[2] = uint8_t(packet.size());
  }
  return packet;
}

}  // namespace fuzz

namespace fuzz {

// Writes the input under `name` in the installation folder, which the data
// readers then take as their one folder, and runs the reader.
template <class Body>
void ReadAsDataFile(const char* name, const uint8_t* data, size_t size, Body&& body) {
  gamefiles::SetDataFolder(InstallFolder());
  WriteInstallFile(name, data, size);
  Run(body);
}

}  // namespace fuzz

namespace fuzz {

// A 16-bit picture the drawing targets draw into, with a clip rectangle a
// little inside it so that both the clip and the picture's edges are met.
// Every pixel starts as a guard value; a drawer that writes outside the clip
// is a finding (CheckClip aborts, so libFuzzer keeps the input).
struct Canvas {
  static constexpr int32_t kWidth = 160;
  static constexpr int32_t kHeight = 120;
  static constexpr uint16_t kGuard = 0x5A5A;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(size_t(kWidth) * kHeight, kGuard);
  ScreenRect clip{2, 3, kWidth - 5, kHeight - 7};
  uint16_t* data() { return pixels.data(); }

  void Reset() { std::fill(pixels.begin(), pixels.end(), kGuard); }
  void CheckClip() const {
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        if (!in && pixels[size_t(y) * kWidth + size_t(x)] != kGuard) {
          fprintf(stderr, "drawn outside the clip at (%d, %d)\n", x, y);
          abort();
        }
      }
  }
};

}  // namespace fuzz

namespace fuzz {

// The data kit's installation (small world) in the installation folder, the
// file manager and the data-file table started over it; once per process.
// Readers of items in the numbered data files are fed through the patch
// file, which replaces any item with bytes of its own.
inline void StartKitInstallation() {
  static bool started = [] {
    datakit::KitOptions options;
    options.seed = 11;
    options.smallWorld = true;
    std::string error;
    if (!datakit::WriteInstallation(datakit::BuildInstallation(options), InstallFolder(), &error)) {
      fprintf(stderr, "cannot write the kit installation: %s\n", error.c_str());
      abort();
    }
    RemoveInstallFile("verdata.mul");
    StartFileManager();
    CDHDCache::startup();
    CDHDCache::Init();
    return true;
  }();
  (void)started;
}

// Puts bytes in place as "verdata.mul" and reads them. The file is written
// beside and renamed over, so the map of the previous one stays valid until
// the reader lets it go.
inline void LoadPatchFile(const uint8_t* data, size_t size) {
  const std::string next = InstallFile("verdata.next");
  plat::WriteWholeFile(next, data, size);
  plat::RenamePath(next, InstallFile("verdata.mul"));
  Run([] { LoadVersionFile(); });
}

// A patch file of one entry replacing item `block` of `row`. The item is put
// last, ending on a page boundary, so that a reader running past its end
// meets the end of the map and faults rather than reading the page's tail.
inline void PatchOneItem(int32_t row, int32_t block, int32_t extra, const uint8_t* data, size_t size) {
  constexpr size_t kPage = 4096;
  const size_t header = 4 + VerdataEntry::kSize;
  const size_t end = (header + size + kPage - 1) / kPage * kPage;
  ByteWriter w;
  w.U32LE(1);
  w.U32LE(uint32_t(row));
  w.U32LE(uint32_t(block));
  w.U32LE(uint32_t(end - size));
  w.U32LE(uint32_t(size));
  w.U32LE(uint32_t(extra));
  w.Zeros(end - size - header);
  w.Bytes(data, size);
  LoadPatchFile(reinterpret_cast<const uint8_t*>(w.bytes().data()), w.size());
}

}  // namespace fuzz
