#include "app/LauncherPatch.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <new>
#include <optional>

#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "app/Verinfo.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A decimal number at the start of the word, as "%ld" reads it; false
// when there is none or it does not fit 32 bits.
bool LeadingNumber(std::string_view word, int32_t* out) {
  const char* begin = word.data();
  if (!word.empty() && word[0] == '+') ++begin;
  const auto [end, ec] = std::from_chars(begin, word.data() + word.size(), *out);
  return ec == std::errc() && end != begin;
}

// A word of a directive within its limit. A longer word is never cut: the
// cut name would be another file's.
bool WordFits(std::string_view word) { return word.size() <= kPatchWordMax; }

std::optional<std::string> LauncherPath() {
  std::string path;
  if (!plat::RegistryGetString(kProductKey, kLauncherPathValue, &path) || path.size() > kLauncherPathMax)
    return std::nullopt;
  return path;
}

// The file name after the last separator of either kind.
std::string FileNamePart(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::optional<uint32_t> FindLauncher(const std::string& fileName) {
  ProcessNameMatch match{fileName};
  EnumerateProcesses([&](uint32_t id, uint16_t task, const std::string& name) {
    return MatchProcessName(id, task, name, &match);
  });
  if (!match.found) return std::nullopt;
  return match.id;
}

// The directive file, open from the first look until the hand-off ends;
// closing it deletes it, whatever happened in between.
class DirectiveFile {
 public:
  DirectiveFile() : stream_(plat::OpenStream(kPatchDirectiveFile, "rb")) {}
  ~DirectiveFile() { Close(); }
  DirectiveFile(const DirectiveFile&) = delete;
  DirectiveFile& operator=(const DirectiveFile&) = delete;
  std::FILE* stream() const { return stream_; }
  void Close() {
    if (!stream_) return;
    std::fclose(stream_);
    stream_ = nullptr;
    if (auto path = plat::ResolvePath(kPatchDirectiveFile)) plat::RemoveFile(*path);
  }

 private:
  std::FILE* stream_;
};

// A file moved aside and the file moved in its place, so that both can be
// put back.
struct DoneMove {
  std::string target, backup, source;
};

// A free name beside the target for keeping it until every move is done.
std::string BackupName(const std::string& target) {
  for (int n = 0;; ++n) {
    std::string name = target + ".patch-old" + (n ? std::to_string(n) : std::string());
    plat::FileInfo info;
    if (!plat::StatPath(name, &info)) return name;
  }
}

void PutBack(std::vector<DoneMove>& done) {
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    if (!it->source.empty()) plat::RenamePath(it->target, it->source);
    plat::RenamePath(it->backup, it->target);
  }
  done.clear();
}

// Every move of the list, or none: a move that fails puts back the moves
// before it. A target that does not exist moves nothing, as before.
bool MoveAll(const std::vector<PatchDirective>& directives) {
  std::vector<DoneMove> done;
  for (const PatchDirective& d : directives) {
    if (d.kind != PatchDirective::Kind::MoveAndReplace) continue;
    // Only a file is replaced: a missing target, or a folder, moves nothing.
    const std::optional<std::string> target = plat::ResolvePath(d.first);
    plat::FileInfo info;
    if (!target || !plat::StatPath(*target, &info) || info.isFolder) {
      KOReport::message("patpat.def: %s is not a file; it is not replaced.\n", d.first.c_str());
      continue;
    }
    DoneMove move{*target, BackupName(*target), {}};
    if (!plat::RenamePath(move.target, move.backup)) {
      KOReport::error("patpat.def: %s could not be replaced; no file was changed.\n", d.first.c_str());
      PutBack(done);
      return false;
    }
    const std::optional<std::string> source = plat::ResolvePath(d.second);
    if (!source || !plat::RenamePath(*source, move.target)) {
      plat::RenamePath(move.backup, move.target);
      KOReport::error("patpat.def: %s could not be moved to %s; no file was changed.\n", d.second.c_str(),
                      d.first.c_str());
      PutBack(done);
      return false;
    }
    move.source = *source;
    done.push_back(move);
  }
  for (const DoneMove& m : done) plat::RemoveFile(m.backup);
  return true;
}

}  // namespace

std::vector<PatchDirective> ParsePatchDirectives(std::string_view text) {
  std::vector<PatchDirective> directives;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::vector<std::string_view> words = SplitWords(text.substr(at, end - at));
    at = end + 1;
    if (words.empty()) continue;
    if (SameIgnoringCase(words[0], "moveandreplacefile")) {
      if (words.size() < 3 || !WordFits(words[1]) || !WordFits(words[2])) {
        KOReport::error("Malformed moveandreplacefile directive encountered.\n");
        continue;
      }
      directives.push_back({PatchDirective::Kind::MoveAndReplace, std::string(words[1]), std::string(words[2]), 0});
    } else if (SameIgnoringCase(words[0], "changepatchnumber")) {
      int32_t number = 0;
      if (words.size() < 3 || !WordFits(words[1]) || !LeadingNumber(words[2], &number)) {
        KOReport::error("Malformed changepatchnumber directive encountered.\n");
        continue;
      }
      directives.push_back({PatchDirective::Kind::ChangePatchNumber, std::string(words[1]), {}, number});
    }
  }
  return directives;
}

bool NameInsideInstallation(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string_view::npos) return false;
  size_t at = 0;
  while (at <= name.size()) {
    size_t end = name.find_first_of("\\/", at);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(at, end - at) == "..") return false;
    at = end + 1;
  }
  return true;
}

bool IsLauncherPatchPending() {
  std::FILE* f = plat::OpenStream(kPatchDirectiveFile, "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

bool ApplyLauncherPatch() {
  DirectiveFile file;
  if (!file.stream()) {
    KOReport::message("Couldn't find patpat.def\n");
    return false;
  }
  // Reported as an error, not a fatal report: the client starts normally
  // without the launcher's update.
  if (!ShutdownLauncher()) {
    KOReport::error("Launcher failed to shutdown.\n");
    return false;
  }
  if (std::fseek(file.stream(), 0, SEEK_END) != 0) {
    KOReport::error("Could not read patpat.def in its entirety.\n");
    return false;
  }
  const long size = std::ftell(file.stream());
  if (size <= 0 || size_t(size) > kPatchDirectiveMaxSize) {
    KOReport::error("patpat.def was outside the allowable size limits.\n");
    return false;
  }
  std::string text;
  try {
    text.resize(size_t(size) + 1);
  } catch (const std::bad_alloc&) {
    KOReport::error("Failed to allocate buffer for patpat.def\n");
    return false;
  }
  std::rewind(file.stream());
  const size_t got = std::fread(text.data(), 1, size_t(size), file.stream());
  file.Close();
  if (got != size_t(size)) {
    KOReport::error("Could not read patpat.def in its entirety.\n");
    return false;
  }
  text.resize(got);

  const std::vector<PatchDirective> directives = ParsePatchDirectives(text);
  for (const PatchDirective& d : directives) {
    const bool inside = d.kind == PatchDirective::Kind::ChangePatchNumber ||
                        (NameInsideInstallation(d.first) && NameInsideInstallation(d.second));
    if (!inside) {
      KOReport::error("patpat.def names a file outside the installation (%s %s); no file was changed.\n",
                      d.first.c_str(), d.second.c_str());
      return false;
    }
  }
  if (!MoveAll(directives)) return false;
  for (const PatchDirective& d : directives)
    if (d.kind == PatchDirective::Kind::ChangePatchNumber) SetVerinfoPatchNumber(d.first, d.number);

  if (const std::optional<std::string> path = LauncherPath()) {
    const size_t cut = path->find_last_of("\\/");
    if (cut != std::string::npos) plat::ChangeFolder(path->substr(0, cut + 1));
    // Returns only when the launcher could not be started.
    plat::ReplaceProcess(*path, {});
  }
  return true;
}

bool ShutdownLauncher() {
  const std::optional<std::string> path = LauncherPath();
  if (!path) {
    KOReport::message("getKOPath(\"StartExePath\") failed.\n");
    return false;
  }
  const std::string fileName = FileNamePart(*path);
  const std::optional<uint32_t> id = FindLauncher(fileName);
  if (!id) return true;
  if (!plat::CanControlProcess(*id)) {
    KOReport::message("OpenProcess() failed.\n");
    return false;
  }
  // The launcher usually ends by itself once the client runs.
  bool ended = false;
  for (int tick = 1; tick <= kLauncherWaitTicks && !ended; ++tick) {
    plat::Sleep(kLauncherTickMs);
    if (tick == kLauncherWaitTicks) break;
    ended = !plat::ProcessRunning(*id);
  }
  if (!ended) {
    plat::TerminateProcess(*id);
    for (int test = 0; test < kLauncherEndTests; ++test) {
      if (!plat::ProcessRunning(*id)) break;
      plat::Sleep(kLauncherEndTestMs);
    }
  }
  plat::Sleep(0);
  // The launcher's object outlives its process briefly while the system
  // takes the process down.
  if (plat::NamedObject* object = plat::OpenNamedObject(kLauncherObject)) {
    plat::CloseNamedObject(object);
    plat::Sleep(kLauncherObjectWaitMs);
  }
  return !FindLauncher(fileName);
}

void SetVerinfoPatchNumber(const std::string& tag, int32_t number) {
  std::vector<VerinfoRecord> records;
  if (!ReadVerinfo(kVerinfoFile, &records)) {
    KOReport::error("Could not read version info file.\n");
    return;
  }
  bool matched = false;
  for (VerinfoRecord& r : records) {
    if (r.tag != tag || r.tag == "0") continue;
    r.number = std::to_string(number);
    matched = true;
  }
  if (matched && !WriteVerinfo(kVerinfoFile, records)) KOReport::error("Could not write versioninfo file.\n");
}

bool EnumerateProcesses(const ProcessCallback& callback) {
  std::vector<plat::ProcessEntry> processes;
  if (!plat::ListProcesses(&processes)) return false;
  // Linux has no 16-bit tasks: the task handle is always 0.
  for (const plat::ProcessEntry& p : processes)
    if (!callback(p.id, 0, p.executable)) break;
  return true;
}

bool MatchProcessName(uint32_t id, uint16_t, const std::string& name, ProcessNameMatch* match) {
  if (!SameIgnoringCase(FileNamePart(name), match->wanted)) return true;
  match->id = id;
  match->found = true;
  return false;
}
