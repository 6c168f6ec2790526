/*
 * Puts a writer's finished bytes on disk in one call and logs a failure with the full path.
 */
#include "tools/datakit/WriterSeed.h"

#include "app/KOReport.h"
#include "platform/platform.h"

namespace datakit {

bool WriteKitFile(const std::string& folder, const std::string& name, const std::string& bytes) {
  std::string path = plat::JoinPath(folder, name);
  // The size is passed with the data, so zero bytes inside binary contents do not cut it short.
  if (plat::WriteWholeFile(path, bytes.data(), bytes.size())) return true;
  KOReport::error("datakit: cannot write '%s'.\n", path.c_str());
  return false;
}

}  // namespace datakit
