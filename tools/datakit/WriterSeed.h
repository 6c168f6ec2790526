// What the tile, substitution, animation and region writers of the data kit
// share: a seeded number source that gives the same files for the same seed
// on every machine, and the call that puts a file in the output folder.
#pragma once

#include <cstdint>
#include <string>

namespace datakit {

class WriterSeed {
 public:
  explicit WriterSeed(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
  // 0 to 2^31 - 1.
  uint32_t Next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 1) & 0x7FFFFFFFu;
  }
  // 0 to n - 1 (0 when n is 0).
  uint32_t Below(uint32_t n) { return n ? (Next() >> 7) % n : 0; }
  bool Chance(uint32_t percent) { return Below(100) < percent; }

 private:
  uint32_t state_;
};

// Writes `bytes` as folder/name; reports and returns false on failure.
bool WriteKitFile(const std::string& folder, const std::string& name, const std::string& bytes);

}  // namespace datakit
