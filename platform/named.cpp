// Named single-instance objects as lock files. Every holder keeps a shared
// lock on "<name>.lock"; an exclusive attempt that fails therefore means some
// other holder exists. A guard file serialises the test-and-join so that two
// processes starting together cannot both believe they are first.
#include "platform/platform_local.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

struct NamedObject {
  int fd = -1;
};

namespace {

// Never destroyed: a report made while the program's statics are being
// destroyed (a font's destructor at exit) still opens the report's named
// object through it.
std::string& RuntimeFolderSetting() {
  static std::string& folder = *new std::string;
  return folder;
}

// Lock-file names keep letters, digits and a few marks; anything else (the
// names hold ':' and spaces) becomes '_'.
std::string FileNameFor(const std::string& name) {
  std::string s;
  for (char c : name) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '-' || c == '.';
    s.push_back(keep ? c : '_');
  }
  return RuntimeFolder() + "/" + s + ".lock";
}

struct Guard {
  int fd = -1;
  explicit Guard(const std::string& path) {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) flock(fd, LOCK_EX);
  }
  ~Guard() {
    if (fd >= 0) close(fd);
  }
};

// Opens the lock file and reports whether another holder has it. The caller
// holds the guard.
int OpenAndTest(const std::string& path, bool* held) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
    *held = false;
    flock(fd, LOCK_UN);
  } else {
    *held = true;
  }
  return fd;
}

}  // namespace

void SetRuntimeFolder(const std::string& folder) { RuntimeFolderSetting() = folder; }

std::string RuntimeFolder() {
  if (!RuntimeFolderSetting().empty()) return RuntimeFolderSetting();
  if (const char* v = getenv("KO_RUNTIME_DIR"); v && *v) return v;
  if (const char* v = getenv("XDG_RUNTIME_DIR"); v && *v) return std::string(v) + "/kestra";
  return "/tmp/kestra-" + std::to_string(getuid());
}

NamedObject* CreateNamedObject(const std::string& name, bool* alreadyExisted) {
  *alreadyExisted = false;
  std::string path = FileNameFor(name);
  if (!MakeFolders(RuntimeFolder())) return nullptr;
  Guard guard(path + ".guard");
  if (guard.fd < 0) return nullptr;
  bool held = false;
  int fd = OpenAndTest(path, &held);
  if (fd < 0) return nullptr;
  flock(fd, LOCK_SH);
  *alreadyExisted = held;
  return new NamedObject{fd};
}

NamedObject* OpenNamedObject(const std::string& name) {
  std::string path = FileNameFor(name);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return nullptr;
  Guard guard(path + ".guard");
  if (guard.fd < 0) return nullptr;
  bool held = false;
  int fd = OpenAndTest(path, &held);
  if (fd < 0) return nullptr;
  if (!held) {
    close(fd);
    return nullptr;
  }
  flock(fd, LOCK_SH);
  return new NamedObject{fd};
}

void CloseNamedObject(NamedObject* object) {
  if (!object) return;
  if (object->fd >= 0) close(object->fd);
  delete object;
}

}  // namespace plat
