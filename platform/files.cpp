// Files, folders and memory maps over POSIX. Names are resolved one part at a
// time, exactly first and then ignoring ASCII case, because the game's data
// files carry names whose case differs from the names the code asks for.
#include "platform/platform_local.h"
#include "platform/keptfiles.h"
#include "platform/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace plat {

namespace {

int g_lastFileError = 0;

// The name the system is given. A name holding a NUL would be cut at it and
// name another file (the one before the NUL), so it names nothing: every call
// on it fails as on a missing file.
std::string Slashes(const std::string& path) {
  if (path.find('\0') != std::string::npos) return {};
  std::string s = path;
  for (char& c : s)
    if (c == '\\') c = '/';
  return s;
}

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t n = strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
    if (x >= 'A' && x <= 'Z') x = char(x + 32);
    if (y >= 'A' && y <= 'Z') y = char(y + 32);
    if (x != y) return false;
  }
  return true;
}

// The folders SetReadOnlyFolder and SetFullFolder name, absolute and without
// a trailing '/'.
std::string g_readOnlyFolder, g_fullFolder;

std::string AbsoluteName(const std::string& path) {
  std::error_code ignored;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  std::string s = absolute.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

// Whether the name lies in the folder (an absolute name) or is the folder.
bool InFolder(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.empty()) return false;
  const std::string name = AbsoluteName(path);
  const size_t n = folder.size();
  return name.compare(0, n, folder) == 0 && (name.size() == n || name[n] == '/' || n == 1);
}

// The error the system gives, as it would give it.
bool Fails(int error) {
  errno = error;
  g_lastFileError = error;
  return true;
}

// Whether a change to the name is refused as on a read-only file system; it
// then sets the error the system would give.
bool WriteRefused(const std::string& path) { return InFolder(g_readOnlyFolder, path) && Fails(EROFS); }

// Whether bytes written into the file find no room, as on a full disk; it
// then sets the error the system would give.
bool NoRoom(const std::string& path) { return InFolder(g_fullFolder, path) && Fails(ENOSPC); }

bool ModeWrites(const char* mode) { return mode && strpbrk(mode, "wa+") != nullptr; }

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The entry of `folder` called `part`, exactly or else ignoring case.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& part) {
  std::string exact = folder.empty() ? part : (folder == "/" ? "/" + part : folder + "/" + part);
  if (Exists(exact)) return exact;
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(d)) {
    if (SameIgnoringCase(part, e->d_name)) {
      found = folder.empty() ? std::string(e->d_name)
                             : (folder == "/" ? "/" : folder + "/") + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

std::vector<std::string> Parts(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : path) {
    if (c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

// Resolves every part but (optionally) the last. Returns false when a part
// is missing; `out` then holds what was resolved plus the rest as given, and
// `lastMissing` (when asked) says whether the last part alone was missing.
bool ResolveParts(const std::string& path, bool keepLast, std::string* out, bool* lastMissing = nullptr) {
  if (lastMissing) *lastMissing = false;
  std::string p = Slashes(path);
  if (p.empty()) return false;
  if (Exists(p)) {
    *out = p;
    return true;
  }
  std::string folder = p[0] == '/' ? "/" : "";
  std::vector<std::string> parts = Parts(p);
  bool ok = true;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = i + 1 == parts.size();
    std::optional<std::string> next;
    if (ok && !(last && keepLast) && part != "." && part != "..") next = FindEntry(folder, part);
    if (!next) {
      if (!(last && keepLast) && part != "." && part != "..") {
        if (ok && last && lastMissing) *lastMissing = true;
        ok = false;
      }
      next = folder.empty() ? part : (folder == "/" ? "/" + part : folder + "/" + part);
    }
    folder = *next;
  }
  *out = folder;
  return ok;
}

}  // namespace

std::optional<std::string> ResolvePath(const std::string& path) {
  std::string out;
  if (!ResolveParts(path, false, &out)) return std::nullopt;
  return out;
}

// Every file opened by name comes here, and a start-up opens and looks for
// hundreds: a name resolved whole is not looked up again, and a name missing
// only in its last part already holds its folders resolved and that part as
// given, which is what a second walk keeping the last part would make.
std::string ResolveForCreate(const std::string& path) {
  std::string out;
  bool lastMissing = false;
  if (ResolveParts(path, false, &out, &lastMissing) || lastMissing || Exists(out)) return out;
  ResolveParts(path, true, &out);
  return out;
}

// Every open and map goes through the same resolution as ResolvePath, so a
// file found under another case is also opened under that case; a file still
// to be made keeps the last part of its name as given.
static std::string Located(const std::string& path) { return ResolveForCreate(path); }

std::string JoinPath(const std::string& folder, const std::string& name) {
  std::string f = Slashes(folder), n = Slashes(name);
  if (f.empty()) return n;
  if (!n.empty() && n[0] == '/') return n;
  if (f.back() != '/') f.push_back('/');
  return f + n;
}

bool StatPath(const std::string& path, FileInfo* info) {
  struct stat st;
  if (stat(Slashes(path).c_str(), &st) != 0) return false;
  info->size = uint64_t(st.st_size);
  info->isFolder = S_ISDIR(st.st_mode);
  info->modified = int64_t(st.st_mtime);
  info->readOnly = (st.st_mode & S_IWUSR) == 0;
  return true;
}

bool StatOwner(const std::string& path, FileOwner* owner) {
  struct stat st;
  if (stat(Slashes(path).c_str(), &st) != 0) return false;
  owner->user = uint32_t(st.st_uid);
  owner->groupWritable = (st.st_mode & S_IWGRP) != 0;
  owner->othersWritable = (st.st_mode & S_IWOTH) != 0;
  return true;
}

uint32_t CurrentUser() { return uint32_t(geteuid()); }

std::optional<std::string> CanonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(Slashes(path).c_str(), resolved)) return std::nullopt;
  return std::string(resolved);
}

std::string EnvironmentValue(const char* name) {
  const char* v = getenv(name);
  return v ? v : "";
}

namespace {
std::string BaseFolder(const char* variable, const char* belowHome) {
  const std::string value = EnvironmentValue(variable);
  if (value.starts_with('/')) return value;
  const std::string home = EnvironmentValue("HOME");
  return (home.empty() ? std::string(".") : home) + "/" + belowHome;
}
}  // namespace

std::string StateHome() { return BaseFolder("XDG_STATE_HOME", ".local/state"); }
std::string DataHome() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

bool FolderWritable(const std::string& path) {
  const std::string p = Slashes(path);
  return !InFolder(g_readOnlyFolder, p) && access(p.c_str(), W_OK | X_OK) == 0;
}

bool MakeFolder(const std::string& path) {
  std::string p = Slashes(path);
  struct stat st;
  if (WriteRefused(p)) return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (mkdir(p.c_str(), 0755) == 0) return true;
  return errno == EEXIST && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeFolders(const std::string& path) {
  std::string p = Slashes(path);
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '/') {
      if (!MakeFolder(p.substr(0, i))) return false;
    }
  }
  return true;
}

bool RenamePath(const std::string& from, const std::string& to) {
  if (WriteRefused(Slashes(from)) || WriteRefused(Slashes(to))) return false;
  return rename(Slashes(from).c_str(), Slashes(to).c_str()) == 0;
}

bool RemoveFile(const std::string& path) {
  if (WriteRefused(Slashes(path))) return false;
  return unlink(Slashes(path).c_str()) == 0;
}

std::vector<std::string> ListFolder(const std::string& path) {
  std::vector<std::string> names;
  DIR* d = opendir(Slashes(path).c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  }
  closedir(d);
  return names;
}

std::string CurrentFolder() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

bool ChangeFolder(const std::string& path) { return chdir(Slashes(path).c_str()) == 0; }

std::string ProgramFolder() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return CurrentFolder();
  std::string exe(buf, size_t(n));
  size_t slash = exe.rfind('/');
  return slash == std::string::npos ? CurrentFolder() : exe.substr(0, slash);
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes) {
  FILE* f = fopen(Located(path).c_str(), "rb");
  if (!f) return false;
  bytes->clear();
  // Read straight into the vector, sized once from the file's size; a file
  // that grows meanwhile is read on to its end in steps.
  struct stat st {};
  size_t have = fstat(fileno(f), &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
  bytes->resize(have);
  size_t got = have ? fread(bytes->data(), 1, have, f) : 0;
  // A short read is the end (or a failure, which ferror tells).
  while (got == bytes->size()) {
    bytes->resize(got + 65536);
    got += fread(bytes->data() + got, 1, 65536, f);
  }
  bytes->resize(got);
  bool ok = !ferror(f);
  fclose(f);
  return ok;
}

bool WriteWholeFile(const std::string& path, const void* data, size_t size) {
  const std::string name = Located(path);
  if (WriteRefused(name)) return false;
  FILE* f = fopen(name.c_str(), "wb");
  if (!f) {
    g_lastFileError = errno;
    return false;
  }
  bool ok = size == 0 || (!NoRoom(name) && fwrite(data, 1, size, f) == size);
  int error = errno;
  // What stayed in the stream's buffer meets a full disk only here.
  if (fclose(f) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) g_lastFileError = error;
  return ok;
}

namespace {

// Where a name leads: the name itself, or the file at the end of its chain
// of symbolic links (a relative link is read from its own folder). Empty
// for a chain that loops.
std::string FollowLinks(const std::string& path) {
  constexpr int kMaxLinks = 40;   // as the system's own limit
  std::string at = path;
  for (int i = 0; i <= kMaxLinks; ++i) {
    struct stat st;
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char buf[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf) return at;
    std::string target(buf, size_t(n));
    const size_t slash = at.rfind('/');
    if (target[0] != '/' && slash != std::string::npos) target = at.substr(0, slash + 1) + target;
    at = target;
  }
  errno = ELOOP;
  return {};
}

bool WriteAll(int fd, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

bool ReplaceWholeFile(const std::string& path, const void* data, size_t size, NewFileAccess access) {
  const std::string name = Located(path);
  if (name.empty()) return false;
  // Replacing the link itself would cut it off from its file, which would
  // keep the old contents.
  const std::string target = FollowLinks(name);
  if (target.empty()) {
    g_lastFileError = errno;
    return false;
  }
  struct stat old {};
  const bool exists = stat(target.c_str(), &old) == 0;
  // A file the user made read-only stays as it is.
  if (exists && (!S_ISREG(old.st_mode) || (old.st_mode & S_IWUSR) == 0)) {
    g_lastFileError = S_ISDIR(old.st_mode) ? EISDIR : EACCES;
    return false;
  }
  // Beside the file, so that the renaming stays on one file system.
  const std::string temp = target + ".tmp";
  if (WriteRefused(temp)) return false;
  // Private until it holds what it should, then given the old file's bits:
  // a stored password must not be readable by others for a moment.
  const bool ownerOnly = exists || access == NewFileAccess::OwnerOnly;
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, ownerOnly ? 0600 : 0666);
  if (fd < 0) {
    g_lastFileError = errno;
    return false;
  }
  // A file left by an earlier failed try keeps its own bits unless set.
  bool ok = !ownerOnly || fchmod(fd, exists ? (old.st_mode & 07777) : 0600) == 0;
  ok = ok && (size == 0 || !NoRoom(temp)) && WriteAll(fd, data, size) && fsync(fd) == 0;
  int error = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && rename(temp.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    g_lastFileError = error;
    unlink(temp.c_str());
    return false;
  }
  return true;
}

void SetReadOnlyFolder(const std::string& folder) {
  g_readOnlyFolder = folder.empty() ? std::string() : AbsoluteName(Slashes(folder));
}

void SetFullFolder(const std::string& folder) {
  g_fullFolder = folder.empty() ? std::string() : AbsoluteName(Slashes(folder));
}

std::FILE* OpenStream(const std::string& path, const char* mode) {
  const std::string name = Located(path);
  if (ModeWrites(mode) && WriteRefused(name)) return nullptr;
  std::FILE* f = fopen(name.c_str(), mode);
  if (!f) g_lastFileError = errno;
  return f;
}

std::FILE* OpenStreamAsNamed(const std::string& path, const char* mode) {
  const std::string name = Slashes(path);
  if (ModeWrites(mode) && WriteRefused(name)) return nullptr;
  std::FILE* f = fopen(name.c_str(), mode);
  if (!f) g_lastFileError = errno;
  return f;
}

int LastFileError() { return g_lastFileError; }

// ---------------------------------------------------------------------------
// Maps

bool MapFileReadOnly(const std::string& path, MappedFile* out) {
  *out = MappedFile{};
  int fd = open(Located(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    g_lastFileError = errno;
    return false;
  }
  struct stat st;
  // The mode is only looked at once fstat has filled it in.
  int statError = fstat(fd, &st) != 0 ? errno : 0;
  if (statError != 0 || !S_ISREG(st.st_mode)) {
    g_lastFileError = statError != 0 ? statError : EISDIR;
    close(fd);
    return false;
  }
  out->size = size_t(st.st_size);
  out->handle = fd;
  if (out->size == 0) return true;   // an empty file maps to no bytes
  void* p = mmap(nullptr, out->size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) {
    g_lastFileError = errno;
    close(fd);
    *out = MappedFile{};
    return false;
  }
  out->data = static_cast<uint8_t*>(p);
  return true;
}

bool MapFileReadWrite(const std::string& path, size_t size, MappedFile* out) {
  *out = MappedFile{};
  if (size == 0) {
    g_lastFileError = EINVAL;
    return false;
  }
  const std::string name = Located(path);
  if (WriteRefused(name)) return false;
  int fd = open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    g_lastFileError = errno;
    return false;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || (uint64_t(st.st_size) < size && ftruncate(fd, off_t(size)) != 0)) {
    g_lastFileError = errno;
    close(fd);
    return false;
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    g_lastFileError = errno;
    close(fd);
    return false;
  }
  out->data = static_cast<uint8_t*>(p);
  out->size = size;
  out->writable = true;
  out->handle = fd;
  return true;
}

bool FlushMappedFile(MappedFile* map) {
  if (!map->data || !map->writable) return map->data != nullptr || map->size == 0;
  return msync(map->data, map->size, MS_SYNC) == 0;
}

void UnmapFile(MappedFile* map) {
  if (map->data) {
    if (map->writable) msync(map->data, map->size, MS_SYNC);
    munmap(map->data, map->size);
  }
  if (map->handle >= 0) close(map->handle);
  *map = MappedFile{};
}

}  // namespace plat
