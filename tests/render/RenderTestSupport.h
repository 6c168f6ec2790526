// Shared set-up of the redraw tests: a back buffer of a chosen size, the
// dirty list and the draw table empty, and draw items that paint a pattern
// of their world position, so that a picture depends on nothing but the
// scene and the view.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "app/EntryLinks.h"
#include "app/Presentation.h"
#include "render/CellItems.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"

namespace rendertest {

// A solid box in world-screen pixels around its tile, in its own colour
// mixed with the world position of each pixel.
class BoxItem : public CDrawItem {
 public:
  BoxItem(int16_t tileX, int16_t tileY, int16_t tileZ, int32_t w, int32_t h, uint16_t colour)
      : width(w), height(h), colour(colour) {
    x = tileX;
    y = tileY;
    z = tileZ;
  }
  void ComputeRect() override {
    if (fixedRect) {
      left = fixedRect->left, top = fixedRect->top, right = fixedRect->right, bottom = fixedRect->bottom;
      return;
    }
    left = (x - y + DrawView::viewColumn) * kTileStepPixels - width / 2;
    top = (x + y) * kTileStepPixels - z * kZUnitPixels - height;
    right = left + width;
    bottom = top + height;
  }
  void DrawClip(const ScreenRect* clip) override {
    ++draws;
    uint16_t* base = DrawTargetBase();
    const int32_t pitch = DrawTargetPitch();
    const int32_t x0 = std::max(left - DrawView::offsetX, clip->left);
    const int32_t x1 = std::min(right - DrawView::offsetX, clip->right);
    const int32_t y0 = std::max(top - DrawView::offsetY, clip->top);
    const int32_t y1 = std::min(bottom - DrawView::offsetY, clip->bottom);
    for (int32_t sy = y0; sy < y1; ++sy)
      for (int32_t sx = x0; sx < x1; ++sx) base[int64_t(sy) * pitch + sx] = Pixel(sx, sy);
  }
  uint16_t Pixel(int32_t sx, int32_t sy) const {
    const int32_t wx = sx + DrawView::offsetX, wy = sy + DrawView::offsetY;
    return uint16_t(((colour + wx * 7 + wy * 13) & 0x7FFF) | 1);
  }

  int32_t width, height;
  uint16_t colour;
  int draws = 0;
  // A rectangle of its own instead of the one around its tile.
  std::optional<ScreenRect> fixedRect;
};

// Every cell's list of rectangles (CellItems) holds the cell's items in
// their list order, each with its rectangle of now and the kind it answers
// as.
inline void ExpectCellListsMirrorTheTable() {
  for (int32_t row = 0; row < kDrawTableSize; ++row)
    for (int32_t column = 0; column < kDrawTableSize; ++column) {
      const std::vector<CellItems::Entry>& entries = CellItems::Of(row, column);
      size_t i = 0;
      for (CDrawItem* item = DrawMapThingie::table[row][column]; item; item = item->nextDraw, ++i) {
        ASSERT_LT(i, entries.size()) << "cell " << column << "," << row;
        ASSERT_EQ(entries[i].Item(), item) << "cell " << column << "," << row << " item " << i;
        const ScreenRect r = entries[i].Rect();
        ASSERT_TRUE(r == item->Rect()) << "cell " << column << "," << row << " item " << i;
        const CellItems::Kind kind = entries[i].KindOf();
        ASSERT_EQ(kind == CellItems::kLand || kind == CellItems::kLiveLand, item->IsLand());
        ASSERT_EQ(kind == CellItems::kMobile, !item->IsLand() && item->IsMobile());
      }
      ASSERT_EQ(i, entries.size()) << "cell " << column << "," << row;
    }
}

class RedrawTest : public ::testing::Test {
 public:
  static std::vector<ScreenRect> Rects() {
    std::vector<ScreenRect> out;
    for (int32_t i = 0; i < DrawManager::DirtyRectCount(); ++i) out.push_back(DrawManager::DirtyRectAt(i));
    return out;
  }

  // The game window as the ring holds it, row by row.
  static std::vector<uint16_t> Picture() {
    std::vector<uint16_t> out;
    const uint16_t* buffer = BackBufferPixels();
    for (int32_t y = 0; y < GetGameWindowHeight(); ++y)
      for (int32_t x = 0; x < GetGameWindowWidth(); ++x) out.push_back(buffer[DrawManager::RingIndex(x, y)]);
    return out;
  }

 protected:
  void UseBackBuffer(int width, int height) {
    g_Screen.gameAreaWidth = width;
    g_Screen.gameAreaHeight = height;
    CreateBackBuffer();
    DrawManager::ResetForTests();
  }
  void SetUp() override {
    saved_ = g_Screen;
    SetGameWindowSize(640, 480);
    SetDirtyRectSink(nullptr);
    GraphicManager::ResetForTests();
    DrawMapThingie::Clear();
    DrawView::offsetX = DrawView::offsetY = DrawView::viewColumn = 0;
    UseBackBuffer(640, 480);
  }
  void TearDown() override {
    for (CDrawItem* item : items_) delete item;
    items_.clear();
    DrawMapThingie::Clear();
    DrawManager::ResetForTests();
    GraphicManager::ResetForTests();
    DrawView::offsetX = DrawView::offsetY = 0;
    DeleteBackBufferBitmap();
    g_Screen = saved_;
    SetGameWindowSize(640, 480);
  }

  BoxItem* Add(int16_t tileX, int16_t tileY, int16_t tileZ, int32_t w, int32_t h, uint16_t colour) {
    auto* item = new BoxItem(tileX, tileY, tileZ, w, h, colour);
    items_.push_back(item);
    item->AddToDrawList();
    return item;
  }

  std::vector<CDrawItem*> items_;

 private:
  ScreenState saved_;
};

}  // namespace rendertest
