// Maps are made through the platform layer. A failure to open the file and a
// failure to map it are told apart because the user sees different texts.
#include "data/MMF.h"

#include <cerrno>

#include "app/KOReport.h"
#include "data/DataSettings.h"
#include "data/FileManager.h"

namespace {

// The format must take the name as %s and then the error as %d; a message over 1199 characters is
// cut short.
void ShowMapError(const char* format, const std::string& name, int error) {
  char text[1200];
  snprintf(text, sizeof text, format, name.c_str(), error);
  plat::MessageBox(text, "MMF Error", plat::BoxButtons::Ok, plat::BoxIcon::Error);
}

}  // namespace

CMMF::CMMF(const char* path) {
  setName(path);
  KOReport::message("CMMF::CMMF: begin. file '%s'\n", FileManager::shownName(name_.c_str()).c_str());
}

CMMF::~CMMF() { close(); }

void CMMF::setName(const char* name) {
  if (!name) KOReport::fatal("CMMF::setName: new_name == NULL\n");
  name_ = name;
}

// Unmaps before anything else, so a pointer from an earlier Open is dead even when this call
// fails.
const uint8_t* CMMF::Open(bool showErrors) {
  close();
  if (name_.empty()) return nullptr;
  size_ = 0;
  std::FILE* probe = plat::OpenStream(name_, "rb");
  if (!probe) {
    int error = plat::LastFileError();
    // Tested before showErrors, so running out of memory is handled even for callers that asked
    // for no box.
    if (error == ENOMEM) DataOutOfMemoryExit();
    if (showErrors) ShowMapError("Failed to open mmf %s: Error %d.", name_, error);
    return nullptr;
  }
  // This size remains only if the mapping below fails; a successful one replaces it with the
  // mapped size. An ftell failure (-1) counts as 0.
  if (fseek(probe, 0, SEEK_END) == 0) {
    long end = ftell(probe);
    size_ = end > 0 ? size_t(end) : 0;
  }
  fclose(probe);

  if (!plat::MapFileReadOnly(name_, &map_)) {
    int error = plat::LastFileError();
    if (error == ENOMEM) DataOutOfMemoryExit();
    if (showErrors) ShowMapError("Failed to create mapping for mmf %s: Error %d.", name_, error);
    return nullptr;
  }
  if (!map_.data) {
    // An empty file: there is nothing to map.
    plat::UnmapFile(&map_);
    // The mapping call itself succeeded here, so there is no system error to report and EINVAL is
    // given instead.
    if (showErrors) ShowMapError("Failed to create mapping for mmf %s: Error %d.", name_, EINVAL);
    return nullptr;
  }
  size_ = map_.size;
  return map_.data;
}

int32_t CMMF::read(int32_t offset, int32_t length, void* destination) const {
  // The offset is checked first so that the subtraction cannot wrap. With a 100-byte file, offset
  // 90 and length 10 pass, while length 11 copies nothing.
  if (!map_.data || offset < 0 || length < 0 || size_t(offset) > map_.size || size_t(length) > map_.size - size_t(offset))
    return 0;
  memcpy(destination, map_.data + offset, size_t(length));
  return length;
}

void CMMF::close() {
  if (map_.data || map_.handle >= 0) plat::UnmapFile(&map_);
}

CMMF_Wr::CMMF_Wr(const char* path, int32_t size) {
  setName(path);
  size_ = size > 0 ? size_t(size) : 0;
  KOReport::message("CMMF_Wr::CMMF_Wr(const char *theName, int theSize): begin.\n");
}

CMMF_Wr::~CMMF_Wr() {
  // Flushing has to come before unmapping, while the view still exists.
  if (map_.data) plat::FlushMappedFile(&map_);
  if (map_.data || map_.handle >= 0) plat::UnmapFile(&map_);
}

void CMMF_Wr::setName(const char* name) {
  if (!name) KOReport::fatal("CMMF::setName: new_name == NULL\n");
  name_ = name;
}

uint8_t* CMMF_Wr::Open() {
  // Unlike CMMF::Open, a repeated call keeps the current view, even after setName.
  if (map_.data) return map_.data;
  // "ab" makes the file when it is missing and keeps it when it is there.
  std::FILE* probe = plat::OpenStream(name_, "ab");
  if (!probe) {
    int error = plat::LastFileError();
    if (error == ENOMEM) DataOutOfMemoryExit();
    ShowMapError("Failed to open mmf_wr %s: Error %d.", name_, error);
    return nullptr;
  }
  fclose(probe);
  if (!plat::MapFileReadWrite(name_, size_, &map_)) {
    int error = plat::LastFileError();
    if (error == ENOMEM) DataOutOfMemoryExit();
    char text[1200];
    snprintf(text, sizeof text, "Failed to create mapping for mmf_wr %s: Error %d.", name_.c_str(), error);
    // A mapping failure goes to the report only, whereas a failed open above shows a box.
    KOReport::error("CMMF_Wr::Open: %s", text);
    return nullptr;
  }
  return map_.data;
}
