// Draw methods against art that changed after the item was linked: the
// rectangle is kept from the insertion, so the unclipped blit must never be
// chosen for art larger than that rectangle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataTestSupport.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "world/WorldObjectFixture.h"

namespace {

using datatest::Fixture;

// A sent static image of width x height pixels of one colour.
std::string SolidImage(uint16_t width, uint16_t height, uint16_t colour) {
  Fixture runs;
  std::vector<uint16_t> offsets;
  for (uint16_t row = 0; row < height; ++row) {
    offsets.push_back(uint16_t(runs.bytes.size() / 2));
    runs.u16(0).u16(width);
    for (uint16_t i = 0; i < width; ++i) runs.u16(colour);
    runs.u16(0).u16(0);
  }
  Fixture f;
  f.i32(int32_t(runs.bytes.size())).u16(width).u16(height);
  for (uint16_t o : offsets) f.u16(o);
  return f.raw(runs.bytes).bytes;
}

void SendArt(int32_t id, const std::string& bytes) {
  UpdateArt(reinterpret_cast<const uint8_t*>(bytes.data()), id, int32_t(bytes.size()), 0);
}

class StaleArtDrawTest : public datatest::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    FreeTileData();
    AllocateTileData();
    DrawMapThingie::Clear();
    DrawView::offsetX = DrawView::offsetY = 0;
    DrawView::viewColumn = 64;
    SetDirtyRectSink(&sink);
    test::InstallObjectServices(&services);
  }
  void TearDown() override {
    while (CObj* o = WorldLists::world.head) o->Release();
    DrawMapThingie::Clear();
    SetDrawTarget(nullptr, 0);
    SetDirtyRectSink(nullptr);
    test::InstallObjectServices(nullptr);
    FreeTileData();
    DrawView::offsetX = DrawView::offsetY = 0;
    DataFixture::TearDown();
  }

  test::RecordingSink sink;
  test::RecordingServices services;
};

TEST_F(StaleArtDrawTest, ArtGrownSinceInsertionStaysInsideTheClip) {
  ASSERT_TRUE(Start());
  // A coin of amount 10 draws the art of graphic + 2; the server replaces
  // that art, which relinks only objects of that graphic, not the coin.
  constexpr uint16_t kCoin = 3821;
  SendArt(0x4000 + kCoin + 2, SolidImage(4, 4, 0x1234));
  CObj* coin = NewStaticObj(kCoin);
  coin->amount = 10;
  coin->PlaceAt(0, 0, 0);
  ASSERT_EQ(coin->right - coin->left, 4);
  ASSERT_EQ(coin->bottom - coin->top, 4);
  SendArt(0x4000 + kCoin + 2, SolidImage(40, 40, 0x4321));
  ASSERT_EQ(coin->right - coin->left, 4);   // the rectangle of the insertion

  // The coin's rectangle at (10, 10) of a 100 x 100 target, the clip exactly
  // that rectangle: what the redraw hands a dirty rectangle of the coin.
  DrawView::offsetX = coin->left - 10;
  DrawView::offsetY = coin->top - 10;
  constexpr int32_t kSize = 100;
  constexpr uint16_t kFill = 0x5555;
  std::vector<uint16_t> target(size_t(kSize) * kSize, kFill);
  SetDrawTarget(target.data(), kSize);
  const ScreenRect clip{10, 10, 14, 14};
  coin->DrawClip(&clip);

  int32_t outside = 0, inside = 0;
  for (int32_t y = 0; y < kSize; ++y)
    for (int32_t x = 0; x < kSize; ++x) {
      const bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      const uint16_t p = target[size_t(y) * kSize + size_t(x)];
      if (in && p == 0x4321) ++inside;
      if (!in && p != kFill) ++outside;
    }
  EXPECT_EQ(inside, 16);
  EXPECT_EQ(outside, 0);
}

}  // namespace
