// The file manager keeps its state for the whole program. Records of the
// open-file table are never removed (closing only marks them), so a record's
// index stays valid and a name opened once is found again without searching.
#include "data/FileManager.h"

#include <strings.h>

#include <memory>
#include <unordered_set>

#include "app/KOReport.h"
#include "app/ProductKey.h"
#include "data/DataServices.h"
#include "data/PlayerFiles.h"
#include "platform/folders.h"
#include "platform/platform.h"

namespace {

// Placeholder that startup puts in the separator before the real one, so that its check there can
// tell a separator that was not set.
constexpr const char* kNotSet = "NOT SET!";

// All the state of the file manager, held in the single instance g below. startup fills it and
// shutdown empties most of it. It has no lock, so the calls that use it must not overlap between
// threads.
struct FileManagerState {
  // Set by startup before it adds search paths and cleared by shutdown. addSearchPath calls
  // EnsureStarted, which would start the manager again from inside startup if this flag did not
  // stop it.
  bool starting = false;
  bool started = false;
  char separator[16] = {};
  // Null until set, which getHDPath treats as fatal. Once set it ends with a separator, because
  // names are joined to it without one.
  std::unique_ptr<std::string> hdPath;
  // Null means not set yet; an empty string means that the installation names no CD folder, which
  // is allowed.
  std::unique_ptr<std::string> cdPath;
  // The player's own folder, when the installation cannot be written.
  std::unique_ptr<std::string> playerPath;
  SearchPathInfo searchPaths[FileManager::MAX_SEARCH_PATHS];
  int searchPathCount = 0;
  // Scratch buffer for the path being tried. exists returns a pointer to it, so a later exists,
  // open or openAbsolute can overwrite that result.
  char currentName[FileManager::MAX_FILENAME_LENGTH] = {};
  // KOFile::record_ is an index into this vector. References to its elements can become invalid
  // when addFile appends, but indexes do not.
  std::vector<OpenFileInfo> files;
  // Every handle given out and not yet closed; calls with any other pointer
  // are refused before it is used.
  std::unordered_set<KOFile*> live;
};

FileManagerState g;

// Shortens a path for the log. A path under the HD or CD folder loses that root, and the root
// itself becomes "."; any other path is cut to its last component, so the log does not carry the
// full folder names.
std::string Shown(const char* path) {
  if (!path) return "(null)";
  const std::string p = path;
  for (const std::unique_ptr<std::string>* root : {&g.hdPath, &g.cdPath})
    if (*root && !(*root)->empty() && p.compare(0, (*root)->size(), **root) == 0) {
      const std::string rest = p.substr((*root)->size());
      return rest.empty() ? "." : rest;
    }
  // The search starts one character before the end, so a trailing separator is not taken as the
  // cut: "C:\x\y\" has 7 characters, the search runs back from index 5, finds the separator at 4
  // and gives "y\".
  const size_t cut = p.find_last_of("\\/", p.size() > 1 ? p.size() - 2 : 0);
  return cut == std::string::npos ? p : p.substr(cut + 1);
}

// Ignoring case here lets "Hues.mul" and "hues.mul" share one record, so the second open reuses
// the path found by the first.
bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Gives 0 for a missing path or a folder, the same as for an empty file. Sizes are kept in 32
// signed bits, so a 3 GB file is reported as 2147483647 bytes rather than as a negative number.
int32_t FileSize(const std::string& path) {
  plat::FileInfo info;
  if (!plat::StatPath(path, &info) || info.isFolder) return 0;
  return info.size > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(info.size);
}

// Lets a public call made before startup work by starting the manager then, with a warning that
// names the caller. It does nothing while startup is still running.
void EnsureStarted(const char* caller) {
  if (g.started || g.starting) return;
  FileManager::startup();
  KOReport::warning("%s: had to startup FileManager. KO startup code needs to be re-designed!\n", caller);
}

// Looks up the pointer's value without dereferencing it, so a handle already closed and deleted
// can still be tested.
bool IsLive(KOFile* file) { return file && g.live.count(file) != 0; }

// The handle takes over the stream, and FileManager::close later closes the stream and deletes the
// handle. record_ is not set here: addFile or Reopen links the handle to its record.
KOFile* NewHandle(std::FILE* stream, const std::string& actualName) {
  KOFile* f = new KOFile;
  f->stream_ = stream;
  f->actualName_ = actualName;
  g.live.insert(f);
  return f;
}

// Sets the current name to path + file; false when it does not fit.
bool SetCurrentName(const std::string& path, const char* file) {
  // snprintf returns the length the full name needs, so a result equal to the buffer size already
  // means that the last character was lost to the terminator. On failure the buffer holds a cut
  // name, which must not be opened.
  int n = snprintf(g.currentName, sizeof g.currentName, "%s%s", path.c_str(), file);
  return n >= 0 && n < int(sizeof g.currentName);
}

// Finds the installation folder from the registry. The client cannot run without it, so a missing
// key, a missing value or a value without a folder is fatal.
void SetHDPath() {
  g.hdPath.reset();
  if (!plat::RegistryKeyExists(kProductKey))
    KOReport::fatal("%s %s\n", kNotInstalledText, kReinstallText);
  std::string exe;
  if (!plat::RegistryGetString(kProductKey, "ExePath", &exe))
    KOReport::fatal("%s %s\n", kNotInstalledText, kReinstallText);
  // The value names the program; its folder is kept with the separator.
  size_t cut = exe.find_last_of("\\/");
  // "C:\Games\client.exe" gives "C:\Games\". A value with no separator leaves hdPath null, which
  // the next line reports.
  if (cut != std::string::npos && cut + 1 > 0) g.hdPath = std::make_unique<std::string>(exe.substr(0, cut + 1));
  if (!g.hdPath) KOReport::fatal("FileManager::setHDPath: HDPath not set\n");
  KOReport::print("FileManager::setHDPath: HDPath set.\n");
}

// An installation the player cannot write (installed by another user, in
// a system folder) leaves what the client keeps for him (the desktop, the
// options, the macros) in his own data folder, one for each installation
// by its folder's name; it is searched before the installation, so that
// what he saved is what is read back. A writable installation keeps every
// file where it always was.
void SetPlayerPath() {
  g.playerPath.reset();
  // A copy, so that the trailing separators can be stripped for the folder test and the name below
  // while hdPath keeps its own. The loop stops at one character so that a root "/" is not emptied.
  std::string install = *g.hdPath;
  while (install.size() > 1 && (install.back() == '/' || install.back() == '\\')) install.pop_back();
  // playerPath stays null for a writable installation: startup then adds no player folder, and
  // PlayerFolder falls back to the installation.
  if (plat::FolderWritable(install)) return;
  const size_t cut = install.find_last_of("\\/");
  // "/opt/Game/" was stripped to "/opt/Game", so the name is "Game" and the player's folder
  // becomes "kestra/Game". An installation at "/" leaves an empty name, which is replaced by
  // "installation" below.
  const std::string name = cut == std::string::npos ? install : install.substr(cut + 1);
  // The log names the folders below the player's data folder only.
  const std::string own = "kestra/" + (name.empty() ? std::string("installation") : name);
  const std::string folder = plat::DataHome() + "/" + own;
  if (!plat::MakeFolders(folder)) {
    KOReport::warning("FileManager::setPlayerPath: the installation folder '%s' cannot be written, nor the folder '%s' "
                      "made in the player's data folder: what the player keeps cannot be saved.\n",
                      Shown(install.c_str()).c_str(), own.c_str());
    return;
  }
  // The final separator is required, since SetCurrentName appends file names directly to a search
  // path.
  g.playerPath = std::make_unique<std::string>(folder + "/");
  KOReport::print("FileManager::setPlayerPath: the installation folder cannot be written; the player's files go to '%s' "
                  "in his data folder\n",
                  own.c_str());
}

// Sets cdPath and, when a CD folder is configured, adds it to the search paths itself. Where
// startup calls this therefore decides the CD folder's place in the search order.
void SetCDPath() {
  // Created empty before the registry is read, because startup dereferences cdPath afterwards even
  // when no CD folder is configured.
  g.cdPath = std::make_unique<std::string>();
  std::string value;
  if (plat::RegistryKeyExists(kProductKey) && plat::RegistryGetString(kProductKey, "InstCDPath", &value)) {
    // The value is read with its terminator into a buffer of
    // MAX_CD_PATH_LENGTH bytes.
    if (value.size() + 1 >= size_t(FileManager::MAX_CD_PATH_LENGTH))
      KOReport::fatal("FileManager::setCDPath: temp >= MAX_CD_PATH_LENGTH.\n");
    *g.cdPath = value + "client\\";
  }
  // An installation without a CD folder is ordinary (the data lies in the
  // installation's own folder): a note, not an error.
  if (g.cdPath->empty()) {
    KOReport::message("FileManager::setCDPath: CDPath not set\n");
    return;
  }
  KOReport::print("FileManager::setCDPath: CDPath set.\n");
  FileManager::addSearchPath(g.cdPath->c_str());
}

// The reopen pass shared by open and openAbsolute: every record first given
// this name is opened again from the path it was found at.
KOFile* Reopen(const char* prefix, const char* name, const char* mode) {
  // When several records match, each is reopened and the handle of the last one is returned. Null
  // means that the name has no record, and the callers then search for the file.
  KOFile* result = nullptr;
  for (size_t i = 0; i < g.files.size(); ++i) {
    OpenFileInfo& rec = g.files[i];
    if (!SameName(rec.givenName, name)) continue;
    if (rec.open) {
      // The old stream belongs to whoever holds it; the record moves on to a
      // new one and that holder closes the old one in its own time.
      KOReport::warning("%s: file '%s' currently open. closing.\n", prefix, Shown(rec.actualName.c_str()).c_str());
      // Detaches the old handle from the record. Without this, closing the old handle later would
      // mark the record closed while the new stream is still in use.
      if (rec.handle) rec.handle->record_ = -1;
      rec.handle = nullptr;
      rec.open = 0;
    }
    // The recorded path is used without going through the search paths again, so a name stays
    // bound to the file it was first found as until shutdown clears the records.
    std::FILE* stream = plat::OpenStreamAsNamed(rec.actualName, mode);
    if (!stream)
      KOReport::fatal("%s: file '%s' was opened before, but cannot be opened again. check for illegal access mode.\n",
                      prefix, rec.givenName.c_str());
    KOFile* f = NewHandle(stream, rec.actualName);
    f->record_ = int32_t(i);
    rec.handle = f;
    rec.open = 1;
    rec.accessMode = mode;
    // Taken again because the file may have changed since its last opening; getOpenFileSize
    // returns this value. The read count, by contrast, carries on across openings.
    rec.size = FileSize(rec.actualName);
    rec.timesOpened++;
    KOReport::print("%s: file '%s' now open %d times.\n", prefix, rec.givenName.c_str(), rec.timesOpened);
    result = f;
  }
  KOReport::print("%s: finished searching list of opened files.\n", prefix);
  return result;
}

// Opens the current name; on success records it under the given name.
KOFile* OpenCurrent(const char* prefix, const char* name, const char* mode) {
  KOReport::print("%s: trying to open '%s' with mode '%s'.\n", prefix, Shown(g.currentName).c_str(), mode);
  // Names as given: the case-blind pass is the search's own, later.
  std::FILE* stream = plat::OpenStreamAsNamed(g.currentName, mode);
  if (!stream) return nullptr;
  KOFile* f = NewHandle(stream, g.currentName);
  // Records the name as the caller gave it, not the path, since Reopen compares given names. The
  // handle must already be live here, or addFile would not link it to the record.
  FileManager::addFile(name, g.currentName, mode, f);
  KOReport::print("%s: opened '%s' with mode '%s'.\n", prefix, Shown(g.currentName).c_str(), mode);
  return f;
}

}  // namespace

// Builds the state from nothing and fixes the search order: the player's folder if there is one,
// the HD folder, the CD folder if there is one, then the two tutorial folders. The first folder
// that yields a file wins, so the tutorial folders serve names the others lack.
void FileManager::startup() {
  KOReport::print("FileManager::startup: starting...\n");
  // A second call while running changes nothing, so the open-file records and the search paths
  // survive it.
  if (g.started) return;
  g.started = false;
  g.searchPathCount = 0;
  g.hdPath.reset();
  g.cdPath.reset();
  g.playerPath.reset();
  g.files.clear();
  g.starting = true;

  snprintf(g.separator, sizeof g.separator, "%s", kNotSet);
  snprintf(g.separator, sizeof g.separator, "%s", "\\");
  if (strcasecmp(g.separator, kNotSet) == 0) KOReport::fatal("FileManager::setPathSeparator: pathSeparator NOT SET!\n");

  // Must come first: SetPlayerPath and the lines after it dereference hdPath.
  SetHDPath();
  SetPlayerPath();
  if (g.playerPath) addSearchPath(g.playerPath->c_str());
  addSearchPath(g.hdPath->c_str());
  SetCDPath();
  addSearchPath((*g.hdPath + "tutorial" + g.separator).c_str());
  addSearchPath((*g.cdPath + "tutorial" + g.separator).c_str());

  KOReport::print("FileManager::startup: search paths are:\n");
  for (int i = 0; i < g.searchPathCount; ++i) KOReport::print(" %s\n", Shown(g.searchPaths[i].path).c_str());
  // Set last, once the paths are complete. Until then PlayerFolder ignores playerPath and answers
  // through the data services.
  g.started = true;
}

// Prints the table of files before dropping it. Handles still open remain live and can be read and
// closed afterwards, but they no longer belong to a record.
void FileManager::shutdown() {
  KOReport::print("FileManager::shutdown: stopping...\n");
  if (!g.started) return;
  reportOpenFiles();
  g.hdPath.reset();
  g.cdPath.reset();
  g.starting = false;
  g.searchPathCount = 0;
  // Streams still open stay open for their holders; their records go.
  for (KOFile* f : g.live) f->record_ = -1;
  // Must follow the loop above: a handle that kept its old record_ would make read index a table
  // that is now empty.
  g.files.clear();
  g.started = false;
  KOReport::print("FileManager::shutdown: stopped.\n");
}

// The pointer refers to the manager's own string and becomes invalid at shutdown, so a caller that
// needs it longer must copy it.
const char* FileManager::getHDPath() {
  EnsureStarted("FileManager::getHDPath");
  if (!g.hdPath) KOReport::fatal("FileManager::getHDPath: HDPath is not set. maybe you have not called FileManager::startup?\n");
  return g.hdPath->c_str();
}

// Where the player's own files are written. shutdown does not clear playerPath, which is why
// started is tested as well.
std::string PlayerFolder() {
  if (g.started && g.playerPath) return *g.playerPath;
  return DataServicesSlot::Get().GetHDPath();
}

// Returns an empty string, not null, when no CD folder is configured.
const char* FileManager::getCDPath() {
  EnsureStarted("FileManager::getCDPath");
  if (!g.cdPath) KOReport::fatal("FileManager::getCDPath: CDPath is not set. maybe you have not called FileManager::startup?\n");
  return g.cdPath->c_str();
}

// Appends a folder at the end of the search order. The path should end with a separator, since
// names are joined to it directly. Null is ignored, and duplicates are not filtered out.
void FileManager::addSearchPath(const char* path) {
  EnsureStarted("FileManager::addSearchPath");
  if (!path) return;
  // The comparison is >= because the terminator needs a byte too.
  if (strlen(path) >= size_t(SearchPathInfo::MAX_PATH_LENGTH))
    KOReport::fatal(
        "FileManager::addSearchPath: strlen(new_path) >= SearchPathInfo::MAX_PATH_LENGTH. KO startup code needs to "
        "be re-designed so we can allocate memory here!\n");
  // A full table ends the program; where the end is caught (a test, a
  // fuzzer), later calls must still not write past the table.
  constexpr const char* kFull =
      "FileManager::addSearchPath: numSearchPaths >= MAX_SEARCH_PATHS. KO startup code needs to be re-designed so "
      "we can allocate memory here!\n";
  if (g.searchPathCount >= MAX_SEARCH_PATHS) {
    KOReport::fatal(kFull);
    return;
  }
  snprintf(g.searchPaths[g.searchPathCount].path, SearchPathInfo::MAX_PATH_LENGTH, "%s", path);
  g.searchPathCount++;
  // Filling the last slot is already fatal, so the usable number of paths is one less than
  // MAX_SEARCH_PATHS: with a table of 8, the eighth path would be stored and then reported.
  if (g.searchPathCount >= MAX_SEARCH_PATHS) KOReport::fatal(kFull);
  KOReport::print("FileManager::addSearchPath: search paths are:\n");
  for (int i = 0; i < g.searchPathCount; ++i) KOReport::print(" %s\n", Shown(g.searchPaths[i].path).c_str());
}

// Null for an index out of range; otherwise a pointer into the table itself, not a copy.
const char* FileManager::getSearchPath(int n) {
  if (n < 0 || n >= g.searchPathCount) return nullptr;
  return g.searchPaths[n].path;
}

int FileManager::getSearchPathCount() { return g.searchPathCount; }

// Looks in the one folder given, not along the search paths, and opens nothing. The result points
// to the shared name buffer, so copy it before calling the manager again. A folder of that name
// counts as found too.
const char* FileManager::exists(const char* path, const char* file) {
  EnsureStarted("FileManager::exists");
  KOReport::print("FileManager::exists: searching for file '%s' in path '%s'.\n", file ? file : "(null)",
                  Shown(path).c_str());
  if (!path) KOReport::fatal("FileManager::exists: path==NULL.\n");
  if (!file) return nullptr;
  if (strlen(path) + strlen(file) + 4 > size_t(MAX_FILENAME_LENGTH - 1))
    KOReport::fatal(
        "FileManager::exists: strlen(path) + strlen(file) + 4 >= MAX_FILENAME_LENGTH. KO startup code needs to be "
        "re-designed so we can allocate memory here!\n");
  SetCurrentName(path, file);
  KOReport::print("FileManager::exists: currentFileName = '%s'.\n", Shown(g.currentName).c_str());
  plat::FileInfo info;
  if (plat::StatPath(g.currentName, &info)) {
    KOReport::print("FileManager::exists: found '%s'.\n", Shown(g.currentName).c_str());
    return g.currentName;
  }
  // Reached when the exact name is absent: the path is resolved without regard to case, and the
  // name as it really stands on disk replaces the one tried.
  if (std::optional<std::string> found = plat::ResolvePath(g.currentName)) {
    if (SetCurrentName(*found, "")) {
      KOReport::print("FileManager::exists: 'fuzzy' found '%s'.\n", Shown(g.currentName).c_str());
      return g.currentName;
    }
  }
  return nullptr;
}

// Tries three steps in order: reopening a recorded name, the exact name in each search path, then
// the name without regard to case. The caller must close the returned handle; null means that all
// three failed.
KOFile* FileManager::open(const char* name, const char* mode) {
  KOReport::print("FileManager::open: begin. filename='%s'\n", name ? name : "(null)");
  EnsureStarted("FileManager::open");
  if (!name || !mode) return nullptr;
  KOFile* f = Reopen("FileManager::open", name, mode);
  if (!f) {
    KOReport::print("FileManager::open: looking for file with name 'as-is' on all search paths.\n");
    for (int i = 0; i < g.searchPathCount && !f; ++i) {
      // A folder whose joined path does not fit is skipped, because the cut name could match a
      // different file.
      if (!SetCurrentName(g.searchPaths[i].path, name)) continue;
      f = OpenCurrent("FileManager::open", name, mode);
    }
  }
  if (!f) {
    KOReport::warning("FileManager::open: failed to open '%s' with given mode '%s' on any of paths in searchPaths.\n",
                      name, mode);
    KOReport::warning("FileManager::open ('fuzzy find'): looking for '%s' on searchPaths, but ignoring case.\n", name);
    // Runs after the exact pass has gone through all the folders, so an exact match in a later
    // folder beats a match differing in case in an earlier one.
    for (int i = 0; i < g.searchPathCount && !f; ++i) {
      std::optional<std::string> found = plat::ResolvePath(plat::JoinPath(g.searchPaths[i].path, name));
      if (!found) continue;
      plat::FileInfo info;
      // Folders are rejected, and the resolved path must be copied into the current name because
      // OpenCurrent takes its path from there. If that opening fails, the loop goes on to the next
      // folder.
      if (!plat::StatPath(*found, &info) || info.isFolder || !SetCurrentName(*found, "")) continue;
      f = OpenCurrent("FileManager::open", name, mode);
    }
    if (!f) {
      KOReport::warning(
          "FileManager::open: failed to open '%s' with given mode '%s' on any of paths in searchPaths, even by "
          "ignoring case.\n",
          name, mode);
      return nullptr;
    }
  }
  // A fresh stream stands at its start already.
  KOReport::print("FileManager::open: seeking to start of file.\n");
  return f;
}

// Opens the path as given, without the search paths or the case-blind pass. It shares the record
// table with open, so a path opened before goes through Reopen here too.
KOFile* FileManager::openAbsolute(const char* name, const char* mode) {
  KOReport::print("FileManager::openAbsolute: begin. filename='%s'\n", Shown(name).c_str());
  EnsureStarted("FileManager::openAbsolute");
  if (!name || !mode) return nullptr;
  KOFile* f = Reopen("FileManager::openAbsolute", name, mode);
  if (!f) {
    KOReport::print("FileManager::openAbsolute: looking for file with name 'as-is'.\n");
    if (SetCurrentName(name, "")) f = OpenCurrent("FileManager::openAbsolute", name, mode);
    if (!f) {
      KOReport::warning("FileManager::openAbsolute: failed to open '%s'.\n", Shown(name).c_str());
      return nullptr;
    }
  }
  KOReport::print("FileManager::openAbsolute: seeking to start of file.\n");
  return f;
}

// Appends a record for a file just opened and links its handle to it. It does not look for an
// existing record of the same name; open and openAbsolute come here after Reopen has found none.
void FileManager::addFile(const char* givenName, const char* actualName, const char* mode, KOFile* file) {
  if (strlen(givenName) > size_t(OpenFileInfo::MAX_NAME_LENGTH - 1))
    KOReport::fatal(
        "FileManager::addFile: strlen(given_filename) > SearchPathInfo::MAX_PATH_LENGTH. KO startup code needs to be "
        "re-designed so we can allocate memory here!\n");
  if (strlen(actualName) > size_t(OpenFileInfo::MAX_NAME_LENGTH - 1))
    KOReport::fatal(
        "FileManager::addFile: strlen(actual_filename) > SearchPathInfo::MAX_PATH_LENGTH. KO startup code needs to "
        "be re-designed so we can allocate memory here!\n");
  if (strlen(mode) > size_t(SearchPathInfo::MAX_ACCESS_MODE_LENGTH - 1))
    KOReport::fatal(
        "FileManager::addFile: strlen(access_mode) > SearchPathInfo::MAX_ACCESS_MODE_LENGTH. KO startup code needs "
        "to be re-designed so we can allocate memory here!\n");
  OpenFileInfo rec;
  rec.givenName = givenName;
  rec.actualName = actualName;
  rec.accessMode = mode;
  rec.handle = file;
  rec.size = FileSize(actualName);
  rec.open = 1;
  rec.timesOpened = 1;
  rec.reads = 0;
  // The size before push_back is the index the new record will get: with 12 records present, the
  // new one is number 12. Moving this after the push would link the handle one place too far.
  if (file && IsLive(file)) file->record_ = int32_t(g.files.size());
  g.files.push_back(rec);
  KOReport::print("FileManager::addOpenFile: file '%s' added to list. size is %d.\n", Shown(actualName).c_str(), rec.size);
  // Closed files count as well, since their records stay. The limit is therefore on the names
  // recorded during the run, not on the files open at one time.
  if (int(g.files.size()) >= MAX_OPEN_FILES)
    KOReport::fatal(
        "FileManager::addOpenFile: numOpenFiles >= MAX_OPEN_FILES. KO startup code needs to be re-designed so we can "
        "allocate memory here!\n");
}

// Returns fseek's result, 0 on success. An unknown handle is fatal here, whereas read and write
// return 0 for one.
int FileManager::seek(KOFile* file, long offset, int whence) {
  if (!IsLive(file)) KOReport::fatal("FileManager::seek: trying to seek into unopened or unknown file!\n");
  return fseek(file->stream_, offset, whence);
}

// Returns the number of whole items read, not bytes. Asking for 100 one-byte items with 60 left
// returns 60 and logs a warning, so callers that know the size should ask for exactly that.
size_t FileManager::read(void* buffer, size_t itemSize, size_t count, KOFile* file) {
  if (!IsLive(file)) {
    KOReport::warning("FileManager::read: trying to read from unopened or unknown file!\n");
    return 0;
  }
  // A handle detached by Reopen or shutdown has record_ -1 and is read without being counted.
  if (file->record_ >= 0) g.files[size_t(file->record_)].reads++;
  size_t got = fread(buffer, itemSize, count, file->stream_);
  if (got != count) KOReport::warning("FileManager::read: items_read(%d) != count(%d)\n", int(got), int(count));
  return got;
}

size_t FileManager::write(const void* buffer, size_t itemSize, size_t count, KOFile* file) {
  if (!IsLive(file)) return 0;
  return fwrite(buffer, itemSize, count, file->stream_);
}

// Ends the handle's life: the pointer must not be used afterwards. Null is ignored, and an unknown
// handle is reported and left untouched.
void FileManager::close(KOFile* file) {
  if (!file) return;
  if (!IsLive(file)) {
    KOReport::warning("FileManager::close: trying to close unopened or unknown file!\n");
    return;
  }
  KOReport::print("FileManager::close: closing file '%s'.\n", Shown(file->actualName_.c_str()).c_str());
  // A detached handle skips this step, so the record now used by a newer handle stays marked open;
  // its own stream is still closed below.
  if (file->record_ >= 0 && size_t(file->record_) < g.files.size()) {
    OpenFileInfo& rec = g.files[size_t(file->record_)];
    rec.open = 0;
    rec.handle = nullptr;
  }
  fclose(file->stream_);
  g.live.erase(file);
  delete file;
}

namespace {

// Opens the file and takes its recorded size; null when it cannot be opened.
KOFile* OpenForLoad(const char* name, int32_t* size) {
  KOFile* f = FileManager::open(name, "rb");
  if (!f) return nullptr;
  *size = FileManager::getOpenFileSize(f);
  return f;
}

// Common end of both load functions: closes the file if it was opened and reports a result of 0,
// whether the file was missing, empty or too large for the buffer.
int32_t FinishLoad(const char* name, KOFile* f, int32_t loaded) {
  if (f) FileManager::close(f);
  if (loaded != 0) return loaded;
  KOReport::warning("FileManager::load: failed to load '%s'.\n", name);
  return 0;
}

}  // namespace

// Gives the size noted when the file was opened, so bytes written since are not included. A handle
// that Reopen has detached is no longer in any record and ends in the fatal report.
int32_t FileManager::getOpenFileSize(KOFile* file) {
  // The size of the last record holding the handle.
  bool found = false;
  int32_t size = 0;
  for (const OpenFileInfo& rec : g.files)
    if (rec.handle == file) {
      size = rec.size;
      found = true;
    }
  if (!found) KOReport::fatal("FileManager::getOpenFileSize: file not found.\n");
  return size;
}

// Loads a whole file and returns its length in bytes. When the file is missing or empty it returns
// 0 and leaves the vector as it was, so test the result rather than the vector.
int32_t FileManager::load(const char* name, std::vector<uint8_t>* out) {
  int32_t size = 0, loaded = 0;
  KOFile* f = OpenForLoad(name, &size);
  if (f && size >= 1) {
    KOReport::print("FileManager::load: file '%s'. allocating %d bytes of memory\n", name, size);
    out->assign(size_t(size), 0);
    loaded = int32_t(read(out->data(), 1, size_t(size), f));
    // A shorter read than the recorded size is fatal, so callers do not go on with a partly filled
    // buffer.
    if (loaded != size) KOReport::fatal("FileManager::load: file '%s'. loaded(%d) != len(%d)\n", name, loaded, size);
  }
  return FinishLoad(name, f, loaded);
}

// As above, but into the caller's buffer. A file that does not fit is refused whole: 1000 bytes
// for a buffer of 512 gives a warning and 0, with nothing written.
int32_t FileManager::load(const char* name, uint8_t* buffer, size_t capacity) {
  int32_t size = 0, loaded = 0;
  KOFile* f = OpenForLoad(name, &size);
  if (f && size >= 1) {
    if (!buffer || size_t(size) > capacity) {
      KOReport::warning("FileManager::load: file '%s' is %d bytes, the buffer holds %d.\n", name, size,
                        int(buffer ? capacity : 0));
    } else {
      loaded = int32_t(read(buffer, 1, size_t(size), f));
      if (loaded != size) KOReport::fatal("FileManager::load: file '%s'. loaded(%d) != len(%d)\n", name, loaded, size);
    }
  }
  return FinishLoad(name, f, loaded);
}

// Lists closed files too, with their opening and read counts, because their records remain in the
// table.
void FileManager::reportOpenFiles() {
  KOReport::print("FileManager::reportOpenFiles:\n");
  KOReport::print(" open timesOpened         size numreads            givenName actualName\n");
  for (const OpenFileInfo& rec : g.files)
    KOReport::print(rec.open ? "  yes %11d %12d %8d %20s %s\n" : "   no %11d %12d %8d %20s %s\n", rec.timesOpened,
                    rec.size, rec.reads, rec.givenName.c_str(), Shown(rec.actualName.c_str()).c_str());
}

// A reference to the live table, not a snapshot: opening a new file can move its elements, and
// shutdown empties it.
const std::vector<OpenFileInfo>& FileManager::openFiles() { return g.files; }
bool FileManager::isStarted() { return g.started; }
std::string FileManager::shownName(const char* path) { return Shown(path); }

const char* FileManager::pathSeparator() { return g.separator; }
