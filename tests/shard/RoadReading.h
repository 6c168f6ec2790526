// Reading the screen as a person does: a part of the frame last shown is
// cut out, scaled up, kept as a picture beside the test program
// (pictures/read-*.bmp) and handed to the OCR program `tesseract`, run as a
// child process, whose words come back. Without the program a road says so
// and skips its reading checks (CI installs it).
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "gumps/Gump.h"
#include "platform/platform.h"
#include "support/GumpHarness.h"
#include "tools/datakit/WorldPicture.h"

namespace test::road {

inline bool CanRead() {
  static const bool found = std::system("tesseract --version >/dev/null 2>&1") == 0;
  return found;
}

// The words of a picture, lower case, spaces between them; "" when nothing
// reads there. `dithered` evens out a dithered background (a tooltip's)
// first. What the program was given stays beside the test program as
// pictures/read-<name>.bmp.
inline std::string ReadPicture(const datakit::WorldPicture& source, const std::string& name, bool dithered = false) {
  constexpr int32_t kScale = 6, kMargin = 6;
  if (source.width <= 0 || source.height <= 0) return "";
  // Scaled up with a margin of the picture's corner colour around it: the
  // program reads small letters poorly and letters at the edge not at all.
  datakit::WorldPicture p;
  p.width = (source.width + 2 * kMargin) * kScale;
  p.height = (source.height + 2 * kMargin) * kScale;
  p.pixels.assign(size_t(p.width) * size_t(p.height), source.pixels[0]);
  // Over a dither each pixel is the mean of the 2 x 2 block it starts,
  // an even shade the program reads letters over.
  const int32_t block = dithered ? 2 : 1;
  auto at = [&source](int32_t x, int32_t y) {
    return source.pixels[size_t(std::min(y, source.height - 1)) * size_t(source.width) +
                         size_t(std::min(x, source.width - 1))];
  };
  for (int32_t y = 0; y < source.height; ++y)
    for (int32_t x = 0; x < source.width; ++x) {
      int32_t sum[3] = {};
      for (int32_t k = 0; k < block * block; ++k) {
        const uint16_t q = at(x + k % block, y + k / block);
        sum[0] += (q >> 10) & 31;
        sum[1] += (q >> 5) & 31;
        sum[2] += q & 31;
      }
      const int32_t n = block * block;
      const uint16_t c = uint16_t((sum[0] / n) << 10 | (sum[1] / n) << 5 | (sum[2] / n));
      for (int32_t dy = 0; dy < kScale; ++dy)
        for (int32_t dx = 0; dx < kScale; ++dx)
          p.pixels[size_t((y + kMargin) * kScale + dy) * size_t(p.width) + size_t((x + kMargin) * kScale + dx)] = c;
    }
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path folder = ec ? std::filesystem::temp_directory_path() : exe.parent_path() / "pictures";
  std::filesystem::create_directories(folder, ec);
  const std::string path = (folder / ("read-" + name + ".bmp")).string();
  if (!datakit::WriteBmp(path, p)) return "";
  // A single block of text (page segmentation 6).
  FILE* child = popen(("tesseract '" + path + "' - --psm 6 2>/dev/null").c_str(), "r");
  if (!child) return "";
  std::string out;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, child)) out.append(buffer, n);
  pclose(child);
  std::string words;
  for (char c : out) {
    const char l = char(std::tolower(uint8_t(c)));
    if (std::isalnum(uint8_t(l)) || l == '?' || l == '(' || l == ')' || l == ':') words += l;
    else if (!words.empty() && words.back() != ' ') words += ' ';
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

// The words in a rectangle of the last frame, as ReadPicture reads them.
inline std::string ReadScreen(const ScreenRect& r, const std::string& name, bool dithered = false) {
  const plat::Frame& f = plat::LastFrame();
  const int32_t left = std::max(0, r.left), top = std::max(0, r.top);
  const int32_t right = std::min(f.width, r.right), bottom = std::min(f.height, r.bottom);
  if (right <= left || bottom <= top) return "";
  // Over a dither, one pixel more to the right and below where the frame
  // has it, for the blocks at the rectangle's edge.
  const int32_t extra = dithered ? 1 : 0;
  datakit::WorldPicture cut;
  cut.width = std::min(f.width, right + extra) - left;
  cut.height = std::min(f.height, bottom + extra) - top;
  for (int32_t y = top; y < top + cut.height; ++y)
    for (int32_t x = left; x < left + cut.width; ++x) cut.pixels.push_back(f.pixels[size_t(y) * size_t(f.width) + size_t(x)]);
  return ReadPicture(cut, name, dithered);
}

// A window's rectangle on the screen, or a part of it given in the
// window's own coordinates.
inline ScreenRect PartOf(CGump* g, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  int32_t l = left, t = top, r = right, b = bottom;
  g->GumpToScreenCoords(&l, &t);
  g->GumpToScreenCoords(&r, &b);
  return ScreenRect{l, t, r, b};
}

// A button's face inside its bevel and the pressed look's shift, which the
// OCR program would take for letters.
inline ScreenRect FaceOf(CGump* button) {
  const ScreenRect r = button->ScreenRectangle();
  return ScreenRect{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
}

// What a part of the screen should say, and what it said.
struct Reading {
  std::string name, expected, read;
};

// Each part read says what it should.
inline void ExpectReadings(const std::vector<Reading>& readings) {
  for (const Reading& r : readings)
    EXPECT_NE(r.read.find(r.expected), std::string::npos)
        << r.name << ": read \"" << r.read << "\" where \"" << r.expected << "\" should stand";
}

}  // namespace test::road
