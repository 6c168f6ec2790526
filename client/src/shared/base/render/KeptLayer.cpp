/*
 * Builds a picture of the land and plain statics with a key for each pixel, then lets a frame copy
 * that picture and repair it around its movers. A build runs StartBuild, then StartItem,
 * TakeFirstDraw and TakeSecondDraw around the draws of an item, then FinishBuild, which gathers
 * the keys per square. Place must succeed before the queries and copies have any effect, because
 * they take window pixels and InLayer shifts these by the placement. In a frame CopyRows comes
 * first, and PutBackFront follows a mover that InFront did not clear. Once set, failed_ stays set
 * until the next StartBuild.
 */
#include "render/KeptLayer.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "render/DrawItem.h"
#include "render/LandTile.h"
#include "world/TileData.h"
#include "world/WorldObject.h"

namespace {

// The scratch's two fills: a pixel an item writes differs from at least
// one of them after its draw over it.
constexpr uint16_t kFillA = 0x1234, kFillB = 0x4321;

// An item whose links and announced changes move the counter: the kinds the
// layer may hold, and an item being destroyed, which answers as the base
// kind by then.
bool MayBeLayerKind(CDrawItem* item) {
  const std::type_info* kind = &typeid(*item);
  return kind == &typeid(CObj) || kind == &typeid(CLandTile) || kind == &typeid(CStretchedLandTile) ||
         kind == &typeid(CDrawItem);
}

using Lanes = uint16_t __attribute__((vector_size(2 * KeptLayer::kBlock)));

}  // namespace

bool KeptLayer::Holds(const CellItems::Entry& entry) {
  const CellItems::Kind kind = entry.KindOf();
  if (kind == CellItems::kLand) return true;
  if (kind != CellItems::kObject) return false;
  CDrawItem* item = entry.Item();
  // The exact class is compared, so classes derived from CObj are left to the movers, and the cast
  // below holds.
  if (&typeid(*item) != &typeid(CObj)) return false;
  return !(static_cast<CObj*>(item)->Look().tileFlags & kTileFlagFoliage);
}

void KeptLayer::NoteLink(CDrawItem* item) {
  if (MayBeLayerKind(item)) ++changes_;
}

void KeptLayer::NoteChanged(CDrawItem* item) {
  if (MayBeLayerKind(item)) ++changes_;
}

void KeptLayer::StartBuild(int32_t width, int32_t height, int32_t originX, int32_t originY) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  pitch_ = width_;
  originX_ = originX;
  originY_ = originY;
  // The window is empty until Place succeeds: InLayer then yields empty rectangles, and CopyRows
  // and PutBackFront write nothing.
  windowWidth_ = windowHeight_ = 0;
  // Rounded up: a width of 20 gives 3 squares, the last reaching past the layer's edge.
  blocksAcross_ = (width_ + kBlock - 1) / kBlock;
  blocksDown_ = (height_ + kBlock - 1) / kBlock;
  items_ = 0;
  written_ = 0;
  failed_ = false;
  const size_t size = size_t(pitch_) * size_t(height_);
  pixels_.assign(size, 0);
  keys_.assign(size, kNothing);
  scratch_.assign(size, kFillA);
}

// Items keep drawing in window coordinates: with the origin at (96, 96), a pixel drawn at (-96,
// -96) lands on the layer's first pixel.
void KeptLayer::Target(uint16_t* pixels) const {
  uint16_t* const corner = pixels + At(originX_, originY_);
  g_DrawingBase = corner;
  SetDrawTarget(corner, pitch_);
}

// A refused placement leaves the previous one in force. The later methods clip to the window only,
// so this test is what keeps their reads inside the layer.
bool KeptLayer::Place(int32_t x, int32_t y, int32_t width, int32_t height, int32_t bufferPitch) {
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > width_ || y + height > height_ ||
      bufferPitch < width)
    return false;
  placeX_ = x;
  placeY_ = y;
  windowWidth_ = width;
  windowHeight_ = height;
  bufferPitch_ = bufferPitch;
  return true;
}

// A rectangle off the window comes out empty or inverted, so callers test the result before use.
// With placeX_ at 96, a span from -10 to 20 becomes 96 to 116.
ScreenRect KeptLayer::InLayer(const ScreenRect& r) const {
  return ScreenRect{placeX_ + std::max(r.left, 0), placeY_ + std::max(r.top, 0),
                    placeX_ + std::min(r.right, windowWidth_), placeY_ + std::min(r.bottom, windowHeight_)};
}

bool KeptLayer::StartItem(const ScreenRect& around, ScreenRect* r) {
  // Numbers start at 1, as key 0 means nothing wrote the pixel, and stop below kBlends. An item
  // outside the layer uses up a number too.
  if (++items_ > kMostItems) failed_ = true;
  *r = ScreenRect{std::max(around.left, 0), std::max(around.top, 0), std::min(around.right, width_),
                  std::min(around.bottom, height_)};
  // An empty room is no failure: AddItem skips the draws and still returns true.
  if (failed_ || r->right <= r->left || r->bottom <= r->top) return false;
  // A pixel an item before wrote outside its room would be taken for this
  // one's.
  for (int32_t y = r->top; y < r->bottom && !failed_; ++y) {
    const uint16_t* row = scratch_.data() + At(0, y);
    failed_ = std::any_of(row + r->left, row + r->right, [](uint16_t p) { return p != kFillA; });
  }
  return !failed_;
}

void KeptLayer::TakeFirstDraw(const ScreenRect& r) {
  const int32_t w = r.right - r.left;
  first_.resize(size_t(w) * size_t(r.bottom - r.top));
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint16_t* row = scratch_.data() + At(r.left, y);
    std::copy_n(row, w, first_.data() + size_t(y - r.top) * size_t(w));
    // The second draw must meet the other fill, or a blended pixel would give the same result
    // twice.
    std::fill_n(row, w, kFillB);
  }
}

void KeptLayer::TakeSecondDraw(const ScreenRect& r, bool blends) {
  const int32_t w = r.right - r.left;
  const Key number = Key(items_);
  for (int32_t y = r.top; y < r.bottom; ++y) {
    uint16_t* row = scratch_.data() + At(r.left, y);
    Key* keys = keys_.data() + At(r.left, y);
    const uint16_t* first = first_.data() + size_t(y - r.top) * size_t(w);
    for (int32_t x = 0; x < w; ++x) {
      const uint16_t a = first[x], b = row[x];
      // Back to the first fill, which StartItem and FinishBuild expect to find.
      row[x] = kFillA;
      // An item that plainly writes 0x1234 gives a = b = 0x1234: a matches its fill but b does
      // not, so the pixel still counts as written.
      if (a == kFillA && b == kFillB) continue;
      // The last writer's key stands: a plain write over a blended pixel replaces kBlends, since
      // nothing below shows through any more.
      keys[x] = blends || a != b ? kBlends : number;
      ++written_;
    }
  }
}

bool KeptLayer::FinishBuild() {
  // Finds stray writes that no later item's room covered, the last item's included.
  for (int32_t y = 0; y < height_ && !failed_; ++y) {
    const uint16_t* row = scratch_.data() + At(0, y);
    failed_ = std::any_of(row, row + width_, [](uint16_t p) { return p != kFillA; });
  }
  // The scratch pictures serve the build only: a window's worth of memory
  // each, given back while the layer is kept.
  std::vector<uint16_t>().swap(scratch_);
  std::vector<uint16_t>().swap(first_);
  blockMost_.assign(size_t(blocksAcross_) * size_t(blocksDown_), kNothing);
  blends_ = ScreenRect{};
  for (int32_t y = 0; y < height_; ++y)
    for (int32_t x = 0; x < width_; ++x) {
      Key& most = blockMost_[size_t(y / kBlock) * size_t(blocksAcross_) + size_t(x / kBlock)];
      most = std::max(most, keys_[At(x, y)]);
      if (keys_[At(x, y)] != kBlends) continue;
      // Pixel (13, 5) gives the square from (8, 0) to (16, 8), in layer pixels like the rectangles
      // from InLayer.
      const ScreenRect square{x / kBlock * kBlock, y / kBlock * kBlock, x / kBlock * kBlock + kBlock,
                              y / kBlock * kBlock + kBlock};
      if (blends_.right <= blends_.left)
        blends_ = square;
      else
        Widen(&blends_, square);
    }
  return !failed_;
}

// Answers by whole squares, because PutBackFront restores whole squares: a blended pixel just
// outside the rectangle counts too.
bool KeptLayer::MeetsBlend(const ScreenRect& window) const {
  const ScreenRect r = InLayer(window);
  const int32_t left = std::max(r.left, blends_.left), top = std::max(r.top, blends_.top);
  const int32_t right = std::min(r.right, blends_.right), bottom = std::min(r.bottom, blends_.bottom);
  if (right <= left || bottom <= top) return false;
  for (int32_t by = top / kBlock; by <= (bottom - 1) / kBlock; ++by)
    for (int32_t bx = left / kBlock; bx <= (right - 1) / kBlock; ++bx)
      if (blockMost_[size_t(by) * size_t(blocksAcross_) + size_t(bx)] == kBlends) return true;
  return false;
}

void KeptLayer::CopyRows(uint16_t* buffer, int32_t top, int32_t bottom) const {
  top = std::max(top, 0);
  bottom = std::min(bottom, windowHeight_);
  if (top >= bottom) return;
  // Only with equal row lengths and no column offset do the rows lie end to end in both pictures,
  // so that one copy serves.
  if (placeX_ == 0 && windowWidth_ == pitch_ && bufferPitch_ == pitch_) {
    std::memcpy(buffer + size_t(top) * size_t(bufferPitch_), pixels_.data() + At(0, placeY_ + top),
                size_t(bottom - top) * size_t(pitch_) * 2);
    return;
  }
  for (int32_t y = top; y < bottom; ++y)
    std::copy_n(pixels_.data() + At(placeX_, placeY_ + y), windowWidth_, buffer + size_t(y) * size_t(bufferPitch_));
}

// A larger key elsewhere in a touched square also gives false, which costs only a needless
// PutBackFront.
bool KeptLayer::InFront(const ScreenRect& window, Key s) const {
  const ScreenRect r = InLayer(window);
  const int32_t left = r.left, top = r.top, right = r.right, bottom = r.bottom;
  if (right <= left || bottom <= top) return true;
  // From the bottom up: what is drawn after a mover stands in front of its
  // lower rows first (a person's feet behind the statics of the tiles before
  // it), so that a mover that is not in front is told so after few squares.
  for (int32_t by = (bottom - 1) / kBlock; by >= top / kBlock; --by) {
    const Key* most = blockMost_.data() + size_t(by) * size_t(blocksAcross_);
    for (int32_t bx = left / kBlock; bx <= (right - 1) / kBlock; ++bx)
      if (most[bx] > s) return false;
  }
  return true;
}

// Pixels beside the rectangle are restored too. With movers drawn in ascending s, a key above s
// also beats the earlier movers there.
void KeptLayer::PutBackFront(uint16_t* buffer, const ScreenRect& window, Key s) const {
  const ScreenRect r = InLayer(window);
  const int32_t left = r.left, top = r.top, right = r.right, bottom = r.bottom;
  if (right <= left || bottom <= top) return;
  // The squares are cut to the window placed: the layer holds more.
  const int32_t windowRight = placeX_ + windowWidth_, windowBottom = placeY_ + windowHeight_;
  const Lanes front = Lanes{} + s;
  for (int32_t by = top / kBlock; by <= (bottom - 1) / kBlock; ++by) {
    const int32_t y0 = std::max(by * kBlock, placeY_), y1 = std::min(by * kBlock + kBlock, windowBottom);
    for (int32_t bx = left / kBlock; bx <= (right - 1) / kBlock; ++bx) {
      if (blockMost_[size_t(by) * size_t(blocksAcross_) + size_t(bx)] <= s) continue;
      const int32_t x0 = std::max(bx * kBlock, placeX_), x1 = std::min(bx * kBlock + kBlock, windowRight);
      for (int32_t y = y0; y < y1; ++y) {
        const size_t at = At(x0, y);
        uint16_t* const to = buffer + size_t(y - placeY_) * size_t(bufferPitch_) + size_t(x0 - placeX_);
        // A square cut by the window's edge goes pixel by pixel, since a full vector would write
        // past the window's row. With placeX_ at 5, the first square has 3 pixels.
        if (x1 - x0 < kBlock) {
          for (int32_t x = 0; x < x1 - x0; ++x)
            if (keys_[at + size_t(x)] > s) to[x] = pixels_[at + size_t(x)];
          continue;
        }
        // A square's row at once: where the key is larger, the layer's pixel.
        Lanes keys, under, from;
        // Copied through memcpy because x0 and the buffer's rows need not be aligned for a vector.
        std::memcpy(&keys, keys_.data() + at, sizeof keys);
        std::memcpy(&under, to, sizeof under);
        std::memcpy(&from, pixels_.data() + at, sizeof from);
        // The comparison sets all bits of a lane where it holds and none elsewhere, so it serves
        // as the mask below.
        const Lanes later = Lanes(keys > front);
        under = (from & later) | (under & ~later);
        std::memcpy(to, &under, sizeof under);
      }
    }
  }
}
