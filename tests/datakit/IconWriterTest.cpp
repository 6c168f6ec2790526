// The program's icon as the kit draws and encodes it: every size a desktop
// asks for (and the limits) decodes back, chunk by chunk, to the picture
// drawn, transparent at the corners and opaque where the tile and the sun
// are.
#include <zlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "tools/datakit/IconWriter.h"

namespace {

// Big-endian, as PNG stores its numbers: the bytes 0, 0, 1, 0 give 256. The caller makes sure that
// four bytes lie at `at`.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The PNG's chunks checked (length, CRC), its header read and its picture
// inflated and unfiltered (filter 0 on every row, as written).
struct Decoded {
  uint32_t width = 0, height = 0;
  uint8_t depth = 0, colour = 0;
  std::vector<uint8_t> rgba;
  bool ended = false;
};

Decoded Decode(const std::vector<uint8_t>& png) {
  Decoded d;
  const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(png.size() >= 8 && std::equal(signature, signature + 8, png.begin()));
  std::vector<uint8_t> packed;
  // Twelve bytes frame a chunk's data: four each for length, type and CRC. The loop ends once not
  // even an empty chunk would fit.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = U32(png, at);
    // Tested before type, CRC or data are touched, since a wrong length would send those reads
    // past the vector.
    if (at + 12 + length > png.size()) {
      ADD_FAILURE() << "chunk past the end at " << at;
      return d;
    }
    const std::string type(png.begin() + ptrdiff_t(at + 4), png.begin() + ptrdiff_t(at + 8));
    // The CRC covers the type and the data but not the length field, hence the start at `at + 4`
    // and the four extra bytes.
    EXPECT_EQ(U32(png, at + 8 + length), uint32_t(crc32(0, png.data() + at + 4, uInt(length + 4)))) << type;
    const uint8_t* data = png.data() + at + 8;
    if (type == "IHDR") {
      d.width = U32(png, at + 8);
      d.height = U32(png, at + 12);
      d.depth = data[8];
      d.colour = data[9];
    } else if (type == "IDAT") {
      // Several IDAT chunks carry one continuous zlib stream, so they are joined before inflating.
      packed.insert(packed.end(), data, data + length);
    } else if (type == "IEND") {
      // True only if IEND closes exactly at the last byte; anything trailing leaves it false.
      d.ended = at + 12 + length == png.size();
    }
    at += 12 + length;
  }
  const size_t stride = size_t(d.width) * 4;
  // Each row has a filter byte before its pixels: at 16 x 16 the stride is 64, a row 65 bytes and
  // the whole 1040.
  std::vector<uint8_t> rows((stride + 1) * d.height);
  uLongf size = uLongf(rows.size());
  // `size` goes in as the room available and comes back as the bytes written. Too long a picture
  // fails here, too short a one at the next check.
  EXPECT_EQ(uncompress(rows.data(), &size, packed.data(), uLong(packed.size())), Z_OK);
  EXPECT_EQ(size, rows.size());
  for (uint32_t y = 0; y < d.height; ++y) {
    EXPECT_EQ(rows[y * (stride + 1)], 0) << "row " << y;
    d.rgba.insert(d.rgba.end(), rows.begin() + ptrdiff_t(y * (stride + 1) + 1),
                  rows.begin() + ptrdiff_t((y + 1) * (stride + 1)));
  }
  return d;
}

TEST(IconWriter, EverySizeDecodesToThePictureDrawn) {
  for (int size : {1, 16, 24, 32, 48, 64, 128, 256, datakit::kMaxIconSize}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> drawn = datakit::DrawIcon(size);
    ASSERT_EQ(drawn.size(), size_t(size) * size_t(size) * 4);
    const Decoded d = Decode(datakit::EncodePng(drawn, size, size));
    EXPECT_EQ(d.width, uint32_t(size));
    EXPECT_EQ(d.height, uint32_t(size));
    EXPECT_EQ(d.depth, 8);
    EXPECT_EQ(d.colour, 6);
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.rgba, drawn);
    // At size 1 all the points sampled below fall on pixel (0, 0), which cannot be both
    // transparent and opaque.
    if (size < 16) continue;
    const auto alpha = [&](int x, int y) { return drawn[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(size - 1, size - 1), 0);
    // Points scale with the size by integer division: at 16 the tile is sampled at (8, 9) and the
    // sun at (8, 3).
    EXPECT_EQ(alpha(size / 2, size * 62 / 100), 255) << "the tile";
    EXPECT_EQ(alpha(size / 2, size * 24 / 100), 255) << "the sun";
  }
}

TEST(IconWriter, SizesOutOfRangeAreRefusedAndNothingIsWritten) {
  test::TempFolder folder;
  for (int size : {0, -1, datakit::kMaxIconSize + 1}) {
    std::string error;
    EXPECT_FALSE(datakit::WriteIcon(folder.file("icon.png"), size, &error)) << size;
    EXPECT_NE(error.find("is not within 1.."), std::string::npos) << error;
    EXPECT_EQ(test::ReadText(folder.file("icon.png")), "");
  }
  std::string error;
  // The limit itself is accepted, so the range includes its upper end.
  EXPECT_TRUE(datakit::WriteIcon(folder.file("icon.png"), datakit::kMaxIconSize, &error)) << error;
  // Size 16 is in range, so this failure comes from the folder that does not exist.
  EXPECT_FALSE(datakit::WriteIcon(folder.file("missing/icon.png"), 16, &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
