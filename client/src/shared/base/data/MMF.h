// Memory-mapped files. `CMMF` maps a whole existing file read-only (every
// game data file, the patch file, the Unicode fonts, the light files);
// `CMMF_Wr` makes or opens a file of a fixed size and maps it read-write (the
// block cache file). Readers use the view in place; nothing is copied.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

class CMMF {
 public:
  explicit CMMF(const char* path);
  ~CMMF();
  CMMF(const CMMF&) = delete;
  CMMF& operator=(const CMMF&) = delete;

  void setName(const char* name);
  // Maps the file; null when it cannot be opened or mapped (an empty file
  // cannot be mapped). With showErrors the failure is shown in a box.
  const uint8_t* Open(bool showErrors);
  // Copies length bytes from offset into the view. A range outside the file
  // copies nothing and returns 0.
  int32_t read(int32_t offset, int32_t length, void* destination) const;
  // Unmaps; the name stays, so the file can be opened again.
  void close();

  const uint8_t* view() const { return map_.data; }
  // The file size taken at the last Open (0 when it could not be opened).
  size_t size() const { return size_; }
  const std::string& name() const { return name_; }

 private:
  plat::MappedFile map_;
  size_t size_ = 0;
  std::string name_;
};

class CMMF_Wr {
 public:
  CMMF_Wr(const char* path, int32_t size);
  // Flushes and unmaps.
  ~CMMF_Wr();
  CMMF_Wr(const CMMF_Wr&) = delete;
  CMMF_Wr& operator=(const CMMF_Wr&) = delete;

  void setName(const char* name);
  // Makes or opens the file, grows it to the size and maps it; null on failure.
  uint8_t* Open();

  uint8_t* view() const { return map_.data; }
  size_t size() const { return size_; }
  const std::string& name() const { return name_; }

 private:
  plat::MappedFile map_;
  size_t size_ = 0;
  std::string name_;
};
