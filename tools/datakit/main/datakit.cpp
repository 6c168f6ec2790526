// datakit --out DIR [--seed N] [--small-world] [--register]
//
// Writes a demo installation into DIR. With --register the settings store
// is pointed at it (the installation path value), so the client finds it.
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "tools/datakit/DemoInstallation.h"

namespace {

int Usage() {
  fprintf(stderr, "usage: datakit --out DIR [--seed N] [--small-world] [--register]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  datakit::KitOptions options;
  bool registerPath = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--seed" && i + 1 < argc) {
      char* end = nullptr;
      unsigned long seed = strtoul(argv[++i], &end, 0);
      if (!end || *end) return Usage();
      options.seed = uint32_t(seed);
    } else if (a == "--small-world") {
      options.smallWorld = true;
    } else if (a == "--register") {
      registerPath = true;
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();

  std::string error;
  if (!datakit::WriteDemoInstallation(options, out, &error)) {
    fprintf(stderr, "datakit: %s\n", error.c_str());
    return 1;
  }
  if (registerPath) {
    std::string folder = out;
    if (!folder.empty() && folder[0] != '/') folder = plat::JoinPath(plat::CurrentFolder(), folder);
    // The value names the program; the client keeps its folder.
    if (!plat::RegistrySetString("SOFTWARE\\Corvid\\Kestra Online\\1.0", "ExePath", plat::JoinPath(folder, "client.exe"))) {
      fprintf(stderr, "datakit: cannot write the settings store '%s'\n", plat::RegistryFile().c_str());
      return 1;
    }
  }
  printf("datakit: wrote the installation into '%s' (seed %u%s)\n", out.c_str(), options.seed,
         options.smallWorld ? ", small world" : "");
  return 0;
}
