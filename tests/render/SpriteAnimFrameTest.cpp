// Animation frames: the group layout, drawing plain, flipped, clipped, hued
// and darkening, shadows and hit tests, on a hand-written group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Presentation.h"
#include "render/AnimFrame.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "support/HueTestTable.h"
#include "tools/datakit/ArtWriter.h"

namespace {

struct Bytes {
  std::vector<uint8_t> b;
  Bytes& u16(uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
    return *this;
  }
  Bytes& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
  // A run header from the layout: column in bits 22-31, row in 12-21, count
  // in 0-11; then its palette indexes.
  Bytes& run(int32_t x, int32_t y, const std::vector<uint8_t>& indexes) {
    u32(uint32_t(x & 0x3FF) << 22 | uint32_t(y & 0x3FF) << 12 | uint32_t(indexes.size()));
    b.insert(b.end(), indexes.begin(), indexes.end());
    return *this;
  }
};

constexpr uint16_t W = 0x7FFF, R = 0x7C00, G = 0x4210, K = 0x0000;

// Palette: 1 white, 2 red, 3 grey 16, 4 black. One frame:
//   row -2: columns -2..0 = 1 2 3
//   row -1: column 0 = 2
//   row  0: columns -1..0 = 4 1
std::vector<uint8_t> Group() {
  Bytes g;
  for (int i = 0; i < 256; ++i) g.u16(i == 1 ? W : i == 2 ? R : i == 3 ? G : K);
  g.u32(3);                    // three frames announced
  const uint32_t frame = 512 + 4 + 12;
  g.u32(frame).u32(0).u32(1u << 30);   // a frame, none, one outside the group
  g.u16(2).u16(0xFFFF).u16(3).u16(3);  // centre x 2, centre y -1, 3 x 3
  g.run(-2, -2, {1, 2, 3}).run(0, -1, {2}).run(-1, 0, {4, 1}).u32(0x7FFF7FFF);
  return g.b;
}

class SpriteFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_Screen;
    savedBase_ = g_DrawingBase;
    g_Screen.gameAreaWidth = 8;
    buffer.assign(8 * 6, 0x5555);
    g_DrawingBase = buffer.data();
    DrawView::offsetX = DrawView::offsetY = 0;
    test::LoadTestHues();
    bytes = Group();
    ASSERT_TRUE(group.Read(bytes.data(), bytes.size()));
    ASSERT_TRUE(group.Frame(0, &frame));
  }
  void TearDown() override {
    g_Screen = saved_;
    g_DrawingBase = savedBase_;
    HueManager::ResetForTests();
  }
  void Fill(uint16_t v) { buffer.assign(buffer.size(), v); }
  uint16_t at(int x, int y) const { return buffer[size_t(y) * 8 + size_t(x)]; }
  // The rows 1 to 3 of columns 2 to 5, where the frame lands at anchor (4, 3).
  std::vector<uint16_t> Window() const {
    std::vector<uint16_t> out;
    for (int y = 1; y <= 3; ++y)
      for (int x = 2; x <= 5; ++x) out.push_back(at(x, y));
    return out;
  }

  std::vector<uint16_t> buffer;
  std::vector<uint8_t> bytes;
  AnimGroup group;
  AnimFrame frame;
  const ScreenRect all{0, 0, 8, 6};

 private:
  ScreenState saved_;
  uint16_t* savedBase_ = nullptr;
};

TEST_F(SpriteFrameTest, GroupLayout) {
  EXPECT_EQ(group.frameCount, 3);
  EXPECT_EQ(group.palette[2], R);
  EXPECT_EQ(frame.centreX, 2);
  EXPECT_EQ(frame.centreY, -1);
  EXPECT_EQ(frame.width, 3);
  AnimFrame other;
  EXPECT_FALSE(group.Frame(1, &other));   // offset 0: no frame
  EXPECT_FALSE(group.Frame(2, &other));   // outside the group
  EXPECT_FALSE(group.Frame(3, &other));
  EXPECT_FALSE(group.Frame(-1, &other));
  // A count beyond the bytes is cut to the offsets that fit.
  std::vector<uint8_t> big = bytes;
  big[512] = big[513] = big[514] = 0xFF;
  AnimGroup g;
  ASSERT_TRUE(g.Read(big.data(), big.size()));
  EXPECT_LE(size_t(g.frameCount), (big.size() - 516) / 4);
  EXPECT_FALSE(g.Read(bytes.data(), 515));
}

TEST_F(SpriteFrameTest, PlainFlippedAndClipped) {
  const uint16_t _ = 0x5555;
  DrawAnimFrame(false, 0, 4, 3, all, group.palette, frame);
  EXPECT_EQ(Window(), (std::vector<uint16_t>{W, R, G, _,    //
                                             _, _, R, _,    // row -1 is one row above the anchor
                                             _, K, W, _}));
  Fill(0x5555);
  DrawAnimFrame(true, 0, 4, 3, all, group.palette, frame);
  EXPECT_EQ(Window(), (std::vector<uint16_t>{_, G, R, W,    //
                                             _, R, _, _,    //
                                             _, W, K, _}));
  // The view offset is subtracted from the anchor.
  Fill(0x5555);
  DrawView::offsetX = 1;
  DrawView::offsetY = 1;
  DrawAnimFrame(false, 0, 5, 4, all, group.palette, frame);
  EXPECT_EQ(at(2, 1), W);
  DrawView::offsetX = DrawView::offsetY = 0;
  // Clipped: row 1 above the clip is skipped, column 2 left of it too; the
  // row at the clip's bottom ends the frame.
  Fill(0x5555);
  DrawAnimFrame(false, 0, 4, 3, ScreenRect{3, 1, 8, 3}, group.palette, frame);
  EXPECT_EQ(Window(), (std::vector<uint16_t>{_, R, G, _,    //
                                             _, _, R, _,    //
                                             _, _, _, _}));
}

TEST_F(SpriteFrameTest, HueModes) {
  const uint16_t w = 0x101F, g = 0x1010;   // ramp of hue 5 at red 31 and 16
  const uint16_t dark16 = 0x6318, dark0 = 0x2108;   // white under grey 16 and under black
  struct Case {
    const char* name;
    uint32_t flags;
    uint16_t under;
    std::vector<uint16_t> expected;
  } cases[] = {
      {"full hue", 5, 0x5555, {w, w, g, 0x5555, 0x5555, 0x5555, w, 0x5555, 0x5555, 0x1000, w, 0x5555}},
      {"partial hue", 0x8005, 0x5555, {w, R, g, 0x5555, 0x5555, 0x5555, R, 0x5555, 0x5555, 0x1000, w, 0x5555}},
      {"darkening", 0x4005, W, {W, W, dark16, W, W, W, W, W, W, dark0, W, W}},
      {"darkening under grey", 0xC005, W, {W, R, dark16, W, W, W, R, W, W, dark0, W, W}},
      {"flag without hue", 0x4000, 0x5555, {W, R, G, 0x5555, 0x5555, 0x5555, R, 0x5555, 0x5555, K, W, 0x5555}},
      {"hue outside the table", 3001, 0x5555, {W, R, G, 0x5555, 0x5555, 0x5555, R, 0x5555, 0x5555, K, W, 0x5555}},
      {"hue in the flag bits only", 0xC000 | 0x3FFF, 0x5555,
       {W, R, G, 0x5555, 0x5555, 0x5555, R, 0x5555, 0x5555, K, W, 0x5555}},
  };
  for (const Case& c : cases) {
    Fill(c.under);
    DrawAnimFrame(false, c.flags, 4, 3, all, group.palette, frame);
    EXPECT_EQ(Window(), c.expected) << c.name;
  }
}

TEST_F(SpriteFrameTest, ShadowsHalveEvenRowsSheared) {
  const uint16_t h = 0x3DEF, _ = W;
  Fill(W);
  DrawAnimFrameShadow(false, 4, 3, all, frame);
  // Row -2 becomes shadow row -1, moved one column right; row -1 is odd and
  // casts nothing; row 0 stays.
  EXPECT_EQ(Window(), (std::vector<uint16_t>{_, _, _, _,    //
                                             _, h, h, h,    //
                                             _, h, h, _}));
  Fill(W);
  DrawAnimFrameShadow(true, 4, 3, all, frame);
  EXPECT_EQ(Window(), (std::vector<uint16_t>{_, _, _, _,    //
                                             _, _, h, h,    //
                                             _, h, h, _}));
  EXPECT_EQ(at(6, 2), h);
}

TEST_F(SpriteFrameTest, HitTestsMirrorWhenFlipped) {
  struct Case {
    int32_t px, py;
    bool flip, hit;
  } cases[] = {
      {2, 1, false, true},  {5, 1, false, false}, {4, 2, false, true}, {3, 2, false, false},
      {3, 3, false, true},  {5, 3, false, false}, {4, 4, false, false}, {1, 1, false, false},
      {5, 1, true, true},   {2, 1, true, false},  {3, 2, true, true},  {4, 2, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(HitTestAnimFrame(c.px, c.py, c.flip, 4, 3, frame), c.hit) << c.px << "," << c.py << " flip " << c.flip;
}

TEST_F(SpriteFrameTest, RunsAreCutAtTheBytes) {
  // A run announcing 10 pixels with 2 left, and no end marker.
  Bytes g;
  for (int i = 0; i < 256; ++i) g.u16(uint16_t(i));
  g.u32(1).u32(520).u16(0).u16(0).u16(2).u16(1);
  g.u32(uint32_t(0) << 22 | 10).b.push_back(7);
  g.b.push_back(9);
  std::vector<uint8_t> exact = g.b;
  AnimGroup cut;
  ASSERT_TRUE(cut.Read(exact.data(), exact.size()));
  AnimFrame f;
  ASSERT_TRUE(cut.Frame(0, &f));
  Fill(0x5555);
  DrawAnimFrame(false, 0, 1, 2, all, cut.palette, f);
  EXPECT_EQ(at(1, 2), 7);
  EXPECT_EQ(at(2, 2), 9);
  EXPECT_EQ(at(3, 2), 0x5555);
  DrawAnimFrameShadow(true, 1, 2, all, f);
  EXPECT_TRUE(HitTestAnimFrame(2, 2, false, 1, 2, f));
  EXPECT_FALSE(HitTestAnimFrame(3, 2, false, 1, 2, f));
}

TEST_F(SpriteFrameTest, KitGroupsDrawTheirPictures) {
  const std::string item = datakit::BuildAnimItem(5, 6, 3);
  AnimGroup g;
  ASSERT_TRUE(g.Read(reinterpret_cast<const uint8_t*>(item.data()), item.size()));
  uint16_t palette[256];
  datakit::KitAnimPalette(5, 6 << 16 | 3, palette);
  const std::vector<datakit::KitAnimFrame> frames = datakit::KitAnimFrames(5, 6 << 16 | 3);
  ASSERT_EQ(g.frameCount, int32_t(frames.size()));
  for (size_t n = 0; n < frames.size(); ++n) {
    AnimFrame f;
    ASSERT_TRUE(g.Frame(int32_t(n), &f));
    const datakit::KitAnimFrame& k = frames[n];
    EXPECT_EQ(f.width, k.width);
    // Pixel (col, row) stands at anchor + (col - centre x, row - centre y - height).
    for (int32_t row = 0; row < k.height; ++row)
      for (int32_t col = 0; col < k.width; ++col)
        ASSERT_EQ(HitTestAnimFrame(col - k.centreX, row - k.centreY - k.height, false, 0, 0, f),
                  k.indexes[size_t(row) * size_t(k.width) + size_t(col)] != 0)
            << n << ": " << col << "," << row;
  }
}

}  // namespace
