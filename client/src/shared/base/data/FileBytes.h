// The bytes of a whole data file opened through FileManager, mapped where the
// system allows and read otherwise. A loader that walks a file once at the
// start then touches only the pages it reads, where a copy costs a fresh
// page of memory per 4 KB of file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

class KOFile;

class FileBytes {
 public:
  FileBytes() = default;
  ~FileBytes();
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  // The whole of an open file (at most `limit` bytes of it when read); the
  // file stays open for its caller to close.
  static FileBytes Of(KOFile* file, size_t limit = SIZE_MAX);
  // A copy of bytes given.
  static FileBytes Copy(const uint8_t* bytes, size_t size);

  const uint8_t* data() const { return map_.data ? map_.data : owned_.data(); }
  size_t size() const { return size_; }

 private:
  plat::MappedFile map_;
  std::vector<uint8_t> owned_;
  size_t size_ = 0;   // of the mapping up to the limit, or of the bytes read
};
