// The launcher's directive file "patpat.def": its lines parsed, then the
// whole hand-off run on it in a folder of its own that stands for the
// installation (set up afresh for every input), with the launcher's path
// pointing there. No directive may move a file out of that folder.
#include "app/LauncherPatch.h"
#include "app/ProductKey.h"
#include "platform/machine.h"
#include "support/FuzzSupport.h"

namespace {

std::string PatchFolder() { return fuzz::folders().work + "/patch"; }

void LayOutInstallation() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::remove_all(PatchFolder(), ec);
  fs::create_directories(PatchFolder() + "/sub", ec);
  const std::pair<const char*, const char*> files[] = {
      {"art.mul", "old"}, {"art.new", "new"}, {"sub/hues.mul", "hues"},
      {"verinfo", "Launcher 2.1\nWin32_KO_Gold 7\n0 a b 1 2 3 4 5\n"},
  };
  for (const auto& [name, text] : files) plat::WriteWholeFile(PatchFolder() + "/" + name, text, strlen(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once([] { plat::RegistrySetString(kProductKey, kLauncherPathValue, PatchFolder() + "/KoStarter.exe"); });
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ParsePatchDirectives(text);
  LayOutInstallation();
  plat::ChangeFolder(PatchFolder());
  plat::WriteWholeFile(PatchFolder() + "/patpat.def", data, size);
  fuzz::Run([] { ApplyLauncherPatch(); });
  plat::ChangeFolder(fuzz::folders().work);
  // Nothing escaped the installation: the folder beside it stays empty.
  if (!plat::ListFolder(fuzz::folders().install).empty()) std::abort();
  plat::ClearRecordedProcessActions();
  return 0;
}
