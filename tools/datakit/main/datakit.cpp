// datakit --out DIR [--seed N] [--small-world] [--register]
// datakit --out DIR --picture OUT.bmp --at X,Y [--season N] [--size WxH]
// datakit --icon OUT.png --icon-size N
//
// Writes a demo installation into DIR. With --register the settings store
// is pointed at it (the installation path value), so the client finds it.
// With --picture the kit's world around tile (X, Y) is drawn into the back
// buffer (640 x 480 unless --size says 800x600) and written as a bitmap;
// the settings store used for that is a file of its own in DIR. With --icon
// the program's icon is drawn N pixels square into a PNG file (the build
// makes the installed icons so).
#include <cstdlib>
#include <string>

#include "app/ProductKey.h"
#include "platform/platform.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/IconWriter.h"
#include "tools/datakit/WorldPicture.h"

namespace {

int Usage() {
  fprintf(stderr,
          "usage: datakit --out DIR [--seed N] [--small-world] [--register]\n"
          "       datakit --out DIR --picture OUT.bmp --at X,Y [--season N] [--size WxH]\n"
          "       datakit --icon OUT.png --icon-size N\n");
  return 2;
}

struct PictureRequest {
  std::string path;
  int x = -1, y = -1;
  int season = 1;
  int width = 640, height = 480;
};

int DrawPicture(const std::string& folder, const PictureRequest& request) {
  std::string absolute = folder;
  if (!absolute.empty() && absolute[0] != '/') absolute = plat::JoinPath(plat::CurrentFolder(), absolute);
  plat::SetRuntimeFolder(absolute);
  plat::SetRegistryFile(plat::JoinPath(absolute, "registry"));
  plat::Init(plat::Backend::Headless);
  plat::RegistrySetString(kProductKey, "ExePath", plat::JoinPath(absolute, "client.exe"));
  std::string error;
  if (!datakit::StartWorldPictures(&error)) {
    fprintf(stderr, "datakit: %s\n", error.c_str());
    return 1;
  }
  const datakit::WorldScene scene{"picture", request.x, request.y, 0, request.season, true};
  const datakit::WorldPicture picture = datakit::DrawWorldPicture(scene, request.width, request.height);
  const bool written = datakit::WriteBmp(request.path, picture);
  datakit::StopWorldPictures();
  if (!written) {
    fprintf(stderr, "datakit: cannot write '%s'\n", request.path.c_str());
    return 1;
  }
  printf("datakit: drew the world around %d,%d into '%s' (checksum 0x%08x)\n", request.x, request.y,
         request.path.c_str(), picture.Checksum());
  return 0;
}

int DrawIcon(int argc, char** argv) {
  char* end = nullptr;
  const long size = argc == 5 && std::string(argv[3]) == "--icon-size" ? strtol(argv[4], &end, 10) : 0;
  if (!end || *end || size <= 0) return Usage();
  std::string error;
  if (!datakit::WriteIcon(argv[2], int(size), &error)) {
    fprintf(stderr, "datakit: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--icon") return DrawIcon(argc, argv);
  std::string out;
  datakit::KitOptions options;
  options.movies = true;
  bool registerPath = false;
  PictureRequest picture;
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
    } else if (a == "--picture" && i + 1 < argc) {
      picture.path = argv[++i];
    } else if (a == "--at" && i + 1 < argc) {
      if (sscanf(argv[++i], "%d,%d", &picture.x, &picture.y) != 2) return Usage();
    } else if (a == "--season" && i + 1 < argc) {
      picture.season = atoi(argv[++i]);
    } else if (a == "--size" && i + 1 < argc) {
      if (sscanf(argv[++i], "%dx%d", &picture.width, &picture.height) != 2) return Usage();
      if (!((picture.width == 640 && picture.height == 480) || (picture.width == 800 && picture.height == 600)))
        return Usage();
    } else {
      return Usage();
    }
  }
  if (out.empty()) return Usage();
  if (!picture.path.empty() && (picture.x < 0 || picture.y < 0)) return Usage();

  std::string error;
  if (!datakit::WriteDemoInstallation(options, out, &error)) {
    fprintf(stderr, "datakit: %s\n", error.c_str());
    return 1;
  }
  if (registerPath) {
    std::string folder = out;
    if (!folder.empty() && folder[0] != '/') folder = plat::JoinPath(plat::CurrentFolder(), folder);
    // The value names the program; the client keeps its folder.
    if (!plat::RegistrySetString(kProductKey, "ExePath", plat::JoinPath(folder, "client.exe"))) {
      fprintf(stderr, "datakit: cannot write the settings store '%s'\n", plat::RegistryFile().c_str());
      return 1;
    }
  }
  if (!picture.path.empty()) return DrawPicture(out, picture);
  printf("datakit: wrote the installation into '%s' (seed %u%s)\n", out.c_str(), options.seed,
         options.smallWorld ? ", small world" : "");
  return 0;
}
