// A file that the tests which follow share (the demo installation's
// configuration and macros), put back as it was when this was made however
// the test ends: its bytes written again, or the file removed when it was
// not there.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace test {

class FilePutBack {
 public:
  explicit FilePutBack(std::string path) : path_(std::move(path)), existed_(plat::ReadWholeFile(path_, &bytes_)) {}
  ~FilePutBack() {
    if (existed_)
      plat::WriteWholeFile(path_, bytes_.data(), bytes_.size());
    else
      plat::RemoveFile(path_);
  }
  FilePutBack(const FilePutBack&) = delete;
  FilePutBack& operator=(const FilePutBack&) = delete;

  bool existed() const { return existed_; }
  // What the file held when this was made.
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
  bool existed_ = false;
};

}  // namespace test
