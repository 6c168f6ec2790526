// Writes the launcher's directive file "patpat.def" as the launcher leaves it
// for the client: one directive a line, "moveandreplacefile <replaced>
// <replacement>" or "changepatchnumber <edition tag> <number>", lines ended
// with CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PatchDirectiveFile {
  static constexpr const char* kFileName = "patpat.def";
  struct Move {
    std::string replaced, replacement;
  };
  struct PatchNumber {
    std::string tag;
    int32_t number = 0;
  };
  std::vector<Move> moves;
  std::vector<PatchNumber> patchNumbers;
};

std::string BuildPatchDirectiveFile(const PatchDirectiveFile& file);
// Writes it as `folder`/patpat.def; false when the file cannot be written.
bool WritePatchDirectiveFile(const std::string& folder, const PatchDirectiveFile& file);
