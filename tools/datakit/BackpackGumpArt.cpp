#include "tools/datakit/BackpackGumpArt.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tools/datakit/KitPaint.h"

namespace datakit {

namespace {

const uint16_t kLeather = Solid(17, 10, 4);
const uint16_t kFlapLeather = Solid(20, 12, 5);
const uint16_t kStrap = Solid(11, 6, 2);
const uint16_t kThread = Solid(25, 20, 12);
const uint16_t kBrass = Solid(27, 21, 7);
const uint16_t kEdge = Solid(4, 2, 1);

// How far (x, y) lies inside a rectangle whose corners are rounded with
// radius r: 0 on its outline, negative outside.
int32_t DepthIn(const KitRect& r, int32_t radius, int32_t x, int32_t y) {
  const int32_t dx = std::min(x - r.x0, r.x1 - x), dy = std::min(y - r.y0, r.y1 - y);
  if (dx < 0 || dy < 0) return -1;
  if (dx >= radius || dy >= radius) return std::min(dx, dy);
  // In a corner square: the distance from the arc, inwards.
  const int32_t ox = radius - dx, oy = radius - dy;
  return radius - int32_t(std::lround(std::sqrt(double(ox * ox + oy * oy))));
}

// The pack's body: leather darkening towards its edges, as a rounded pack
// does, with a seam stitched round it.
void PaintBody(KitPicture* p) {
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      const int32_t dx = std::min(x, p->width - 1 - x), dy = std::min(y, p->height - 1 - y), d = std::min(dx, dy);
      // The panel's outline: the three outermost pixels of each corner stay open.
      if (dx + dy < 2) continue;
      uint16_t c = Brighten(kLeather, -std::max(0, 14 - d) / 3 + int32_t(Hash(x, y, 60) % 3) - 1);
      if (d == 0) c = kEdge;
      else if (d == 1) c = Brighten(kLeather, -8);
      else if (d == 5 && (x + y) % 6 < 3) c = kThread;
      Put(p, x, y, c);
    }
}

// A strap from top to bottom between x0 and x1, its edges stitched.
void PaintStrap(KitPicture* p, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) {
      uint16_t c = Brighten(kStrap, int32_t(Hash(x, y, 61) % 2));
      if (x == x0 || x == x1) c = kEdge;
      else if ((x == x0 + 2 || x == x1 - 2) && y % 4 < 2) c = Brighten(kThread, -6);
      Put(p, x, y, c);
    }
}

// A buckle's frame, `thick` pixels of brass lit from the top left, with its
// prong down the middle from the top bar.
void PaintBuckle(KitPicture* p, const KitRect& r, int32_t thick) {
  for (int32_t y = r.y0; y <= r.y1; ++y)
    for (int32_t x = r.x0; x <= r.x1; ++x) {
      const int32_t d = std::min({x - r.x0, r.x1 - x, y - r.y0, r.y1 - y});
      if (d >= thick) continue;
      const bool lit = x - r.x0 < r.x1 - x && y - r.y0 < r.y1 - y;
      Put(p, x, y, d == 0 ? Brighten(kBrass, -12) : Brighten(kBrass, lit ? 2 : -4));
    }
  const int32_t mid = (r.x0 + r.x1) / 2;
  for (int32_t y = r.y0 + thick; y <= (r.y0 + r.y1) / 2 + 2; ++y) {
    Put(p, mid, y, kBrass);
    Put(p, mid + 1, y, Brighten(kBrass, -8));
  }
}

// The flap, folded back over the top of the pack and showing its inside,
// with the front strap lying along it, its holes punched.
void PaintFlap(KitPicture* p) {
  const KitRect flap{48, 4, 182, kKitBackpackOpening.y0 + 4};
  for (int32_t y = flap.y0; y <= flap.y1; ++y)
    for (int32_t x = flap.x0; x <= flap.x1; ++x) {
      const int32_t depth = DepthIn(flap, 16, x, y);
      if (depth < 0) continue;
      uint16_t c = Brighten(kFlapLeather, -std::max(0, 6 - depth) / 2 + int32_t(Hash(x, y, 62) % 3) - 1);
      if (depth == 0) c = kEdge;
      else if (depth == 4 && (x + y) % 6 < 3) c = kThread;
      Put(p, x, y, c);
    }
  const int32_t mid = (flap.x0 + flap.x1) / 2;
  PaintStrap(p, mid - 7, mid + 7, 0, flap.y1);
  for (int32_t hole = 12; hole <= 36; hole += 8)
    for (int32_t y = hole; y < hole + 3; ++y)
      for (int32_t x = mid - 1; x <= mid + 1; ++x) Put(p, x, y, kEdge);
}

// The opening: a rolled lip round the dark inside where the items lie, the
// inside deepest at the far (upper) side.
void PaintOpening(KitPicture* p) {
  const KitRect& r = kKitBackpackOpening;
  constexpr int32_t kLip = 5;
  for (int32_t y = r.y0; y <= r.y1; ++y)
    for (int32_t x = r.x0; x <= r.x1; ++x) {
      const int32_t depth = DepthIn(r, 14, x, y);
      if (depth < 0) continue;
      uint16_t c;
      if (depth == 0) c = kEdge;
      else if (depth < kLip) c = Brighten(kFlapLeather, depth == 1 ? 4 : depth == kLip - 1 ? -6 : 1);
      else {
        // In quarter steps, dithered, so that the shading runs without bands.
        const int32_t quarters = 8 + 20 * (y - r.y0) / (r.y1 - r.y0) - std::max(0, 8 - (depth - kLip)) * 4 / 3;
        const int32_t light = quarters / 4 + (int32_t(Hash(x, y, 63) % 4) < quarters % 4 ? 1 : 0);
        c = Solid(light + 3, light + 1, light / 2);
      }
      Put(p, x, y, c);
    }
}

}  // namespace

KitPicture KitBackpackGumpPicture(int32_t width, int32_t height) {
  KitPicture p = Blank(width, height);
  PaintBody(&p);
  // The side straps, each with its buckle half way down.
  for (int32_t x0 : {10, width - 26}) {
    PaintStrap(&p, x0, x0 + 15, 2, height - 3);
    PaintBuckle(&p, KitRect{x0 - 2, height / 2 - 9, x0 + 17, height / 2 + 7}, 3);
  }
  PaintFlap(&p);
  PaintOpening(&p);
  // The front strap from the lip down to the pack's foot, buckled where the
  // window minimises.
  const KitRect& b = kKitBackpackBuckle;
  PaintStrap(&p, b.x0 + 4, b.x1 - 4, b.y0, height - 3);
  PaintBuckle(&p, b, 3);
  return p;
}

}  // namespace datakit
