/*
 * Turns file moves and patch numbers into directive text, the moves first and then the numbers,
 * each in list order, and writes it in one call; two empty lists give an empty text, still passed
 * on.
 */
#include "tools/datakit/PatchDirectiveWriter.h"

#include "platform/platform.h"

std::string BuildPatchDirectiveFile(const PatchDirectiveFile& file) {
  std::string text;
  for (const PatchDirectiveFile::Move& m : file.moves)
    text += "moveandreplacefile " + m.replaced + " " + m.replacement + "\r\n";
  for (const PatchDirectiveFile::PatchNumber& p : file.patchNumbers)
    text += "changepatchnumber " + p.tag + " " + std::to_string(p.number) + "\r\n";
  return text;
}

bool WritePatchDirectiveFile(const std::string& folder, const PatchDirectiveFile& file) {
  const std::string text = BuildPatchDirectiveFile(file);
  return plat::WriteWholeFile(plat::JoinPath(folder, PatchDirectiveFile::kFileName), text.data(), text.size());
}
