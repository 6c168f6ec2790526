// Random bytes through the decoders of animation frames, skip/draw art and
// the rotated and triangle drawers: nothing is written outside the clip
// and (under the sanitizers) nothing is read outside the bytes. Fixed seeds
// and bounded rounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "app/Presentation.h"
#include "render/AnimFrame.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/LandRaster.h"
#include "render/RotatedSprite.h"
#include "render/SkipDraw.h"

namespace {

// Feeds generated, partly damaged data to the render decoders and checks a guard-filled 64 x 48
// target after drawing. The fixture swaps the global screen state and drawing base for its own and
// puts them back afterwards. A round builds bytes, calls Reset, draws at positions that may lie
// partly or wholly off the clip, and then expects WrittenOutsideClip to be 0. Reset must come
// before the drawing, since it both repaints the guard and points the globals at the buffer.
constexpr int32_t kWidth = 64, kHeight = 48;
constexpr uint16_t kGuard = 0x5A5A;
// The clip inside the target; everything outside it must keep the guard.
constexpr ScreenRect kClip{8, 6, 56, 42};

class DecoderFuzzTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_Screen;
    savedBase_ = g_DrawingBase;
    g_Screen.gameAreaWidth = kWidth;
    DrawView::offsetX = DrawView::offsetY = 0;
  }
  void TearDown() override {
    g_Screen = saved_;
    g_DrawingBase = savedBase_;
    // The target vector dies with the fixture, so the draw target must not keep pointing into it.
    SetDrawTarget(nullptr, 0);
  }

  void Reset() {
    target.assign(size_t(kWidth) * kHeight, kGuard);
    g_DrawingBase = target.data();
    SetDrawTarget(target.data(), kWidth);
  }
  // Right and bottom are exclusive: column 56 and row 42 already count as outside. Only pixels
  // inside the buffer are seen here; a write past its end is left to the sanitizers.
  int32_t WrittenOutsideClip() const {
    int32_t n = 0;
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool in = x >= kClip.left && x < kClip.right && y >= kClip.top && y < kClip.bottom;
        if (!in && target[size_t(y) * kWidth + size_t(x)] != kGuard) ++n;
      }
    return n;
  }
  // Bytes that are mostly random, with small counts and offsets now and then
  // so that the decoders get past their first checks.
  std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t size) {
    std::vector<uint8_t> b(size);
    // About a quarter of the bytes are drawn from 0 to 7, the rest from the full range.
    for (uint8_t& v : b) v = uint8_t(rng() % 4 == 0 ? rng() % 8 : rng());
    return b;
  }

  std::vector<uint16_t> target;

 private:
  ScreenState saved_;
  uint16_t* savedBase_ = nullptr;
};

TEST_F(DecoderFuzzTest, AnimationGroups) {
  std::mt19937 rng(20240611);
  for (int round = 0; round < 300; ++round) {
    // A palette, a frame table, then frames of plausible runs whose counts,
    // rows and columns are now and then wild, cut off at a random length.
    std::vector<uint8_t> bytes = RandomBytes(rng, 512);
    const uint32_t count = 1 + rng() % 3;
    auto u32 = [&bytes](uint32_t v) {
      for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(v >> (8 * k)));
    };
    u32(count);
    std::vector<size_t> slots;
    // The offsets are not known yet, so zeros hold their places. Indices are kept rather than
    // pointers because later push_back calls may move the buffer.
    for (uint32_t i = 0; i < count; ++i) slots.push_back(bytes.size()), u32(0);
    for (size_t slot : slots) {
      const uint32_t at = uint32_t(bytes.size());
      // Patches in the frame's offset from the start of the buffer, low byte first. With one frame
      // it is 512 + 4 + 4 = 520.
      for (int k = 0; k < 4; ++k) bytes[slot + size_t(k)] = uint8_t(at >> (8 * k));
      for (int k = 0; k < 8; ++k) bytes.push_back(uint8_t(rng()));
      const int runs = int(rng() % 12);
      for (int r = 0; r < runs; ++r) {
        const uint32_t n = rng() % 8 == 0 ? rng() % 0x1000 : rng() % 20;
        // Negative values wrap into ten bits: row -30 becomes 0x3E2.
        const uint32_t row = uint32_t(int32_t(rng() % 60) - 30) & 0x3FF, column = uint32_t(int32_t(rng() % 80) - 40) & 0x3FF;
        // Column takes the top ten bits, row the next ten and the count the low twelve: column 5,
        // row 3, count 7 gives 0x01403007.
        u32(rng() % 16 == 0 ? uint32_t(rng()) : column << 22 | row << 12 | n);
        // At most 64 bytes follow, so a count of up to 4095 can claim far more than its run holds.
        for (uint32_t k = 0; k < n && k < 64; ++k) bytes.push_back(uint8_t(rng()));
      }
      if (rng() % 2) u32(kAnimFrameEnd);
    }
    bytes.resize(bytes.size() - rng() % std::min<size_t>(bytes.size(), 40));
    AnimGroup group;
    if (!group.Read(bytes.data(), bytes.size())) continue;
    // Starts one below the first index and ends one past the last, to try both bad neighbours.
    for (int32_t f = -1; f <= group.frameCount; ++f) {
      AnimFrame frame;
      if (!group.Frame(f, &frame)) continue;
      Reset();
      const int32_t x = int32_t(rng() % 120) - 30, y = int32_t(rng() % 100) - 25;
      DrawAnimFrame(rng() & 1, rng() % 0x10000, x, y, kClip, group.palette, frame);
      DrawAnimFrameShadow(rng() & 1, x, y, kClip, frame);
      HitTestAnimFrame(x + 1, y + 1, rng() & 1, x, y, frame);
      ASSERT_EQ(WrittenOutsideClip(), 0) << "round " << round;
    }
  }
}

TEST_F(DecoderFuzzTest, SkipDrawImagesPlainAndRotated) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    // Header, row offsets and runs mostly as laid out, now and then wild,
    // cut off at a random length.
    const uint16_t width = uint16_t(1 + rng() % 40), height = uint16_t(1 + rng() % 30);
    std::vector<uint16_t> rows;
    std::vector<uint16_t> offsets;
    for (uint16_t r = 0; r < height; ++r) {
      // Offsets count 16-bit words from the end of the offset table, not bytes from the start of
      // the image.
      offsets.push_back(rng() % 16 == 0 ? uint16_t(rng()) : uint16_t(rows.size()));
      const int runs = int(rng() % 4);
      for (int k = 0; k < runs; ++k) {
        const uint16_t n = rng() % 8 == 0 ? uint16_t(rng()) : uint16_t(rng() % 12);
        rows.push_back(uint16_t(rng() % 10));
        rows.push_back(n);
        for (uint16_t i = 0; i < n && i < 16; ++i) rows.push_back(uint16_t(rng()));
      }
      // A pair of zeros closes the row.
      rows.push_back(0);
      rows.push_back(0);
    }
    std::vector<uint16_t> words = {0, 0, width, height};
    words.insert(words.end(), offsets.begin(), offsets.end());
    words.insert(words.end(), rows.begin(), rows.end());
    std::vector<uint8_t> bytes;
    for (uint16_t w : words) bytes.push_back(uint8_t(w)), bytes.push_back(uint8_t(w >> 8));
    // The smallest image is 14 bytes (one row, no runs); the min then limits the cut to 13, so at
    // least one byte is left.
    bytes.resize(bytes.size() - rng() % std::min<size_t>(bytes.size(), 30));
    const SkipImage image(bytes.data(), bytes.size());
    // The answer is not used to skip the round: the drawers below get the image even if it is
    // refused.
    IsValidSkipDrawImage(bytes.data(), bytes.size());
    const int32_t x = int32_t(rng() % 100) - 30, y = int32_t(rng() % 80) - 25;
    Reset();
    DrawSkipImageClipped(SpanCopy, image, kClip, x, y);
    DrawRotated(image, kClip, x, y, int32_t(rng()));
    ScreenRect box{0, 0, image.width, image.height};
    RotateRectBounds(int32_t(rng()), &box);
    // The box was turned by a different random value, so it need not fit the image as drawn here.
    DrawRotatedInBox(image, box, x, y, int32_t(rng()), kClip);
    for (int32_t py = -1; py <= image.height; ++py) GetSkipImagePixel(image, int32_t(rng() % 50) - 5, py);
    ASSERT_EQ(WrittenOutsideClip(), 0) << "round " << round;
  }
}

TEST_F(DecoderFuzzTest, TexturedTriangles) {
  std::mt19937 rng(99);
  std::vector<uint8_t> texels = RandomBytes(rng, 2 * 128 * 128);
  for (int round = 0; round < 400; ++round) {
    const LandTexture texture{texels.data(), int32_t(rng() & 1)};
    TriangleVertex v[3];
    int32_t light[3];
    for (int i = 0; i < 3; ++i) {
      // Corners range over x -40 to 99 and y -40 to 79, past all four sides of the target; the
      // third value stays within 1 to 4.
      v[i] = TriangleVertex{int32_t(rng() % 140) - 40, int32_t(rng() % 120) - 40, int32_t(1 + rng() % 4)};
      light[i] = int32_t(rng() % 40) - 4;
    }
    Reset();
    DrawTexturedTriangle(target.data(), kWidth, texture, v[0], v[1], v[2], light[0], light[1], light[2], kClip);
    // Draws over the first triangle without a Reset, so the one check below covers both drawers.
    DrawTexturedTriangleGrey(target.data(), kWidth, texture, v[0], v[1], v[2], light[0], light[1], light[2], kClip);
    ASSERT_EQ(WrittenOutsideClip(), 0) << "round " << round;
  }
}

}  // namespace
