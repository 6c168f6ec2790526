#include "data/FileBytes.h"

#include <algorithm>
#include <utility>

#include "data/FileManager.h"
#include "platform/memory.h"

FileBytes::~FileBytes() { plat::UnmapFile(&map_); }

FileBytes::FileBytes(FileBytes&& other) noexcept
    : map_(std::exchange(other.map_, plat::MappedFile{})),
      owned_(std::move(other.owned_)),
      size_(std::exchange(other.size_, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    plat::UnmapFile(&map_);
    map_ = std::exchange(other.map_, plat::MappedFile{});
    owned_ = std::move(other.owned_);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

FileBytes FileBytes::Of(KOFile* file, size_t limit) {
  FileBytes out;
  if (!file) return out;
  if (plat::MapFileReadOnly(file->actualName(), &out.map_) && out.map_.data) {
    out.size_ = std::min(out.map_.size, limit);
    // The files read this way (the fonts, the hues) are read through at
    // start-up: their pages are mapped at once rather than a fault at a time.
    plat::BringInForReading(out.map_.data, out.size_);
    return out;
  }
  plat::UnmapFile(&out.map_);
  // The whole file in one read of its size: a read of more would end short
  // and be reported as a failure.
  out.owned_.resize(std::min(size_t(std::max(0, FileManager::getOpenFileSize(file))), limit));
  const size_t got = out.owned_.empty() ? 0 : FileManager::read(out.owned_.data(), 1, out.owned_.size(), file);
  out.owned_.resize(got);
  out.size_ = got;
  return out;
}

FileBytes FileBytes::Copy(const uint8_t* bytes, size_t size) {
  FileBytes out;
  out.owned_.assign(bytes, bytes + size);
  out.size_ = size;
  return out;
}
