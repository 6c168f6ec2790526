#include "tools/datakit/MovieWriter.h"

#include <cmath>

#include "platform/platform.h"

namespace datakit {

std::vector<uint8_t> BuildMovie(int32_t width, int32_t height, int32_t frames, int32_t fps, uint8_t hue) {
  const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
                             std::to_string(fps) + ":1 Ip A1:1 C420jpeg\n";
  std::vector<uint8_t> out(header.begin(), header.end());
  const double angle = hue / 256.0 * 2 * M_PI;
  const uint8_t u = uint8_t(128 + 60 * std::cos(angle)), v = uint8_t(128 + 60 * std::sin(angle));
  for (int32_t f = 0; f < frames; ++f) {
    static const char kFrame[] = "FRAME\n";
    out.insert(out.end(), kFrame, kFrame + 6);
    // The bar sweeps across the picture once a second.
    const int32_t bar = (f % fps) * width / fps;
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        const bool lit = x >= bar && x < bar + width / 8;
        out.push_back(uint8_t(lit ? 235 : 60 + 80 * y / height));
      }
    for (int32_t plane = 0; plane < 2; ++plane)
      out.insert(out.end(), size_t((width / 2) * (height / 2)), plane == 0 ? u : v);
  }
  return out;
}

bool WriteMovies(const std::string& folder) {
  struct Movie {
    const char* name;
    int32_t width, height, frames, fps;
    uint8_t hue;
  };
  const Movie movies[] = {
      {"hvlogo.bik", 80, 60, 20, 10, 20},
      {"crvlogo.bik", 80, 60, 20, 10, 150},
      {"intro.bik", 80, 40, 160, 20, 90},
  };
  const std::string music = plat::JoinPath(folder, "music");
  if (!plat::MakeFolders(music)) return false;
  for (const Movie& m : movies) {
    const std::vector<uint8_t> bytes = BuildMovie(m.width, m.height, m.frames, m.fps, m.hue);
    if (!plat::WriteWholeFile(plat::JoinPath(music, m.name), bytes.data(), bytes.size())) return false;
  }
  return true;
}

}  // namespace datakit
