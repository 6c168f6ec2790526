// The picture comparison with a reference BMP: sizes, the black wildcard,
// the widening of 555 and 565 pixels, and files that lie about their size.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/BitmapCompare.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds small 24-bit BMP files in memory and checks which of them the comparison accepts for a
// 16-bit picture. A fixture supplies the picture and derives the matching reference from the same
// pixels, so a test starts from a file that should match and changes one thing: width, height, a
// colour bit, an offset or the length. The last test sends the same bytes through a file on disk.
void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A 24-bit BMP of `width` x `height` whose pixel (column j, picture row i)
// is colour(i, j) as B, G, R; rows bottom-up, each width x 3 bytes.
template <class Colour>
Bytes Bmp(uint32_t width, uint32_t height, Colour colour) {
  // The header takes 54 bytes, 14 for the file and 40 for the picture. No row padding is added, so
  // rows have the four-byte alignment of a BMP only when the width is a multiple of four.
  Bytes b(54 + size_t(width) * height * 3, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 2, uint32_t(b.size()));
  PutU32(b, 10, 54);
  PutU32(b, 14, 40);
  PutU32(b, 18, width);
  PutU32(b, 22, height);
  b[26] = 1;
  b[28] = 24;
  for (uint32_t i = 0; i < height; ++i)
    for (uint32_t j = 0; j < width; ++j) {
      const std::array<uint8_t, 3> bgr = colour(int32_t(i), int32_t(j));
      // The bottom row is stored first: with 32 x 3 pixels, picture row 0 starts at 54 + 2 * 32 *
      // 3 = 246 and row 2 at 54.
      const size_t at = 54 + (size_t(height - 1 - i) * width + j) * 3;
      b[at] = bgr[0];
      b[at + 1] = bgr[1];
      b[at + 2] = bgr[2];
    }
  return b;
}

// A 30 x 3 picture of 555 pixels, each a colour of its own.
struct Fixture {
  static constexpr int32_t kW = 30, kH = 3;
  std::vector<uint16_t> pixels;
  bool use565 = false;
  Fixture() {
    // Two pixels could be equal only if their rows were at least five apart, so with three rows
    // all values differ. They run from 1 to 160, so none is black.
    for (int32_t i = 0; i < kH; ++i)
      for (int32_t j = 0; j < kW; ++j) pixels.push_back(uint16_t((i * 7 + j * 5 + 1) & 0x7FFF));
  }
  // The result points into this fixture's pixels and must not outlive it.
  Picture16 picture() const { return Picture16{pixels.data(), kW, kH, kW, use565}; }
  // The reference written from the picture, `width` pixels wide.
  Bytes Reference(uint32_t width) const {
    return Bmp(width, kH, [this](int32_t i, int32_t j) {
      if (j >= kW) return std::array<uint8_t, 3>{0x11, 0x22, 0x33};   // the padding columns are not read
      const uint16_t p = pixels[size_t(i * kW + j)];
      if (use565)
        return std::array<uint8_t, 3>{uint8_t((p & 31) << 3), uint8_t(((p >> 5) & 63) << 2),
                                      uint8_t(((p >> 11) & 31) << 3)};
      return std::array<uint8_t, 3>{uint8_t((p & 31) << 3), uint8_t(((p >> 5) & 31) << 3),
                                    uint8_t(((p >> 10) & 31) << 3)};
    });
  }
};

auto Black = [](int32_t, int32_t) { return std::array<uint8_t, 3>{0, 0, 0}; };

TEST(BitmapCompare, TheWidthIsThePicturesRoundedUpToFourAndBlackMatchesAnything) {
  for (bool use565 : {false, true}) {
    SCOPED_TRACE(use565 ? "565" : "555");
    Fixture f;
    f.use565 = use565;
    EXPECT_TRUE(PictureMatchesBmp(f.picture(), f.Reference(32)));
    EXPECT_FALSE(PictureMatchesBmp(f.picture(), f.Reference(30))) << "the picture's own width";
    // 36 is a multiple of four as well, but not the next one after 30.
    EXPECT_FALSE(PictureMatchesBmp(f.picture(), f.Reference(36)));
    EXPECT_TRUE(PictureMatchesBmp(f.picture(), Bmp(32, 3, Black)));
    // Black would match any pixel, which leaves the height as the only cause of a refusal.
    EXPECT_FALSE(PictureMatchesBmp(f.picture(), Bmp(32, 4, Black))) << "another height";
    Bytes changed = f.Reference(32);
    // Byte 63 is the blue of column 3 in the bottom row. That pixel is 2 * 7 + 3 * 5 + 1 = 30, so
    // its blue goes from 240 to 248, one step of a five-bit channel.
    changed[54 + 3 * 3] ^= 0x08;
    EXPECT_FALSE(PictureMatchesBmp(f.picture(), changed));
  }
}

TEST(BitmapCompare, APixelWidensWithItsLowBitsZero) {
  // Five bits widen to 31 << 3 = 248 and six to 63 << 2 = 252. Read as 555, the 565 red gives 30
  // in the red field, hence 240 and no match with 248.
  const uint16_t red555 = 31 << 10, red565 = 31 << 11;
  const struct {
    uint16_t pixel;
    bool use565;
    std::array<uint8_t, 3> bgr;
    bool matches;
  } cases[] = {
      {red555, false, {0, 0, 248}, true},
      {red555, false, {0, 0, 255}, false},
      {red565, true, {0, 0, 248}, true},
      {red565, false, {0, 0, 248}, false},
      {uint16_t(63 << 5), true, {0, 252, 0}, true},
      {uint16_t(31 << 5), false, {0, 248, 0}, true},
  };
  for (const auto& c : cases) {
    // Four pixels wide, so rounding up leaves the width alone.
    std::vector<uint16_t> pixels(4, c.pixel);
    const Bytes bmp = Bmp(4, 1, [&](int32_t, int32_t) { return c.bgr; });
    EXPECT_EQ(PictureMatchesBmp(Picture16{pixels.data(), 4, 1, 4, c.use565}, bmp), c.matches) << c.pixel;
  }
}

// Offsets and sizes come from the file: whatever would read outside it
// answers false.
TEST(BitmapCompare, AFileThatLiesAboutItsSizeDoesNotMatch) {
  Fixture f;
  const Bytes good = f.Reference(32);
  // The lost byte belongs to padding column 31 of the top row; the file is refused even though
  // that colour is not compared.
  Bytes cut(good.begin(), good.end() - 1);
  EXPECT_FALSE(PictureMatchesBmp(f.picture(), cut));
  Bytes far = good;
  // Added in 32 bits, this offset plus the 288 pixel bytes would wrap to 272 and seem to lie
  // inside the 342-byte file.
  PutU32(far, 10, 0xFFFFFFF0u);
  EXPECT_FALSE(PictureMatchesBmp(f.picture(), far));
  Bytes shifted = good;
  // One byte too far: 55 + 288 = 343.
  PutU32(shifted, 10, 55);
  EXPECT_FALSE(PictureMatchesBmp(f.picture(), shifted));
  EXPECT_FALSE(PictureMatchesBmp(f.picture(), Bytes(good.begin(), good.begin() + 20)));
  EXPECT_FALSE(PictureMatchesBmp(f.picture(), {}));
}

TEST(BitmapCompare, TheFileIsReadFromItsPathAndAMissingOneDoesNotMatch) {
  Fixture f;
  const std::string path = (std::filesystem::temp_directory_path() / "bitmap-compare-test.bmp").string();
  const Bytes good = f.Reference(32);
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(good.data(), 1, good.size(), out);
  // Closing flushes the bytes, which must be on disk before the comparison opens the path.
  std::fclose(out);
  EXPECT_TRUE(PictureMatchesBmpFile(f.picture(), path.c_str()));
  std::filesystem::remove(path);
  EXPECT_FALSE(PictureMatchesBmpFile(f.picture(), path.c_str()));
  EXPECT_FALSE(PictureMatchesBmpFile(f.picture(), nullptr));
}

}  // namespace
