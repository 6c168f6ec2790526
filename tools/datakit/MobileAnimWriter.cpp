#include "tools/datakit/MobileAnimWriter.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tools/datakit/ArtWriter.h"

namespace datakit {

namespace {

enum Pose { kMoving, kActing, kDying };

struct KitBody {
  int32_t body;
  int32_t base;
  int32_t actions;
  int32_t width, height;   // the standing figure's box
  std::vector<int32_t> moving;
  std::vector<int32_t> dying;
};

const KitBody kKitBodies[] = {
    {kKitPersonBody, kKitPersonBase, 35, 22, 58, {0, 1, 2, 3, 15, 23, 24}, {21, 22}},
    {kKitCloakAnim, kKitCloakBase, 35, 18, 40, {0, 1, 2, 3, 15, 23, 24}, {21, 22}},
    // Animals die in their actions 8 and 12 (the first, and the one a
    // death turned the other way plays).
    {kKitMountBody, kKitMountBase, 13, 30, 36, {0, 1}, {8, 12}},
    {kKitCreatureBody, kKitCreatureBase, 22, 62, 58, {0, 1, 19}, {2, 3}},
    // The demo's woman and its four-legged beast.
    {kKitWomanBody, kKitWomanBase, 35, 22, 58, {0, 1, 2, 3, 15, 23, 24}, {21, 22}},
    {kKitBeastBody, kKitBeastBase, 13, 40, 34, {0, 1}, {8, 12}},
};

bool Holds(const std::vector<int32_t>& set, int32_t v) {
  for (int32_t s : set)
    if (s == v) return true;
  return false;
}

Pose PoseOf(const KitBody& b, int32_t action) {
  if (Holds(b.moving, action)) return kMoving;
  if (Holds(b.dying, action)) return kDying;
  return kActing;
}

int32_t FramesOf(Pose pose) { return pose == kMoving ? 10 : 7; }

// The palette: entries 1-127 greys (a partial hue recolours them: skin,
// hair), 128-191 the body's main colour (clothes, hide) and 192-255 its
// second colour (leather, mane, horns), each a ramp from dark to light.
struct BodyColours {
  int32_t body;
  uint32_t main[3], second[3];
};
const BodyColours kBodyColours[] = {
    {kKitPersonBody, {8, 12, 26}, {21, 13, 6}},   // blue tunic, brown leather
    {kKitCloakAnim, {26, 5, 5}, {28, 24, 8}},     // red cloak, gold clasp
    {kKitMountBody, {22, 13, 6}, {8, 5, 3}},      // bay hide, dark mane
    {kKitCreatureBody, {22, 6, 4}, {29, 27, 21}}, // red hide, bone horns
    {kKitWomanBody, {20, 6, 16}, {16, 9, 4}},     // plum dress, brown boots
    {kKitBeastBody, {27, 23, 17}, {9, 7, 5}},     // fawn coat, dark mane
};

void BodyPalette(uint32_t seed, int32_t body, uint16_t (&palette)[256]) {
  Rng rng(uint64_t(seed) << 20 ^ uint64_t(body) * 0x9E3779B1u);
  BodyColours c{body, {8 + rng.Below(20), 8 + rng.Below(20), 8 + rng.Below(20)}, {20, 14, 8}};
  for (const BodyColours& k : kBodyColours)
    if (k.body == body) c = k;
  palette[0] = 0;
  for (int i = 1; i < 256; ++i) {
    const uint32_t level = i < 128 ? uint32_t(i) / 4 : uint32_t(i & 63) / 2;
    const uint32_t* tone = i < 192 ? c.main : c.second;
    palette[i] = i < 128 ? Rgb(level, level, level) : Rgb(tone[0] * level / 31, tone[1] * level / 31, tone[2] * level / 31 + 1);
  }
}

// Colour indexes by shade (0 dark .. 31 light).
uint8_t Grey(int32_t shade) { return uint8_t(std::clamp(shade, 1, 31) * 4 + 3); }
uint8_t Main(int32_t shade) { return uint8_t(128 + std::clamp(shade, 1, 31) * 2); }
uint8_t Second(int32_t shade) { return uint8_t(192 + std::clamp(shade, 1, 31) * 2); }

// A canvas over a frame's indexes; a lying figure is drawn upright and
// turned a quarter on its side.
struct Canvas {
  KitAnimFrame* f;
  bool lying;
  int32_t uprightWidth, uprightHeight;
  void Set(int32_t x, int32_t y, uint8_t index) {
    int32_t fx = x, fy = y;
    if (lying) {
      // Head to the left: upright row y becomes column y, column x a row.
      fx = y;
      fy = x * f->height / std::max(1, uprightWidth);
    }
    if (fx >= 0 && fy >= 0 && fx < f->width && fy < f->height) f->indexes[size_t(fy) * size_t(f->width) + size_t(fx)] = index;
  }
  void Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t index, uint8_t rim) {
    for (int32_t y = cy - ry; y <= cy + ry; ++y)
      for (int32_t x = cx - rx; x <= cx + rx; ++x) {
        const int64_t dx = x - cx, dy = y - cy;
        const int64_t v = dx * dx * ry * ry + dy * dy * rx * rx, r = int64_t(rx) * rx * ry * ry;
        if (v <= r) Set(x, y, v * 10 > r * 7 ? rim : index);
      }
  }
  // A limb: a thick line from (x0, y0) to (x1, y1).
  void Limb(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thickness, uint8_t index, uint8_t edge) {
    const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    for (int32_t i = 0; i <= steps; ++i) {
      const int32_t x = x0 + (x1 - x0) * i / steps, y = y0 + (y1 - y0) * i / steps;
      for (int32_t t = 0; t < thickness; ++t) Set(x + t - thickness / 2, y, t == 0 || t == thickness - 1 ? edge : index);
    }
  }
  void Rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t index, uint8_t edge) {
    for (int32_t y = y0; y <= y1; ++y)
      for (int32_t x = x0; x <= x1; ++x) Set(x, y, x == x0 || x == x1 || y == y1 ? edge : index);
  }
};

// How a file direction shows: 0 faces the viewer, 2 faces left, 4 faces
// away; 1 and 3 lie between.
struct Facing {
  int32_t side;    // -2 (profile, left) .. 0 (front or back)
  bool front, back;
};
Facing FacingOf(int32_t q) {
  static const int32_t kSide[5] = {0, -1, -2, -1, 0};
  return Facing{kSide[q], q <= 1, q >= 3};
}

// The stride of a walking frame: -3..3, one full step over the ten frames.
int32_t Stride(Pose pose, int32_t n) {
  static const int32_t kStride[10] = {0, 2, 3, 2, 0, 0, -2, -3, -2, 0};
  return pose == kMoving ? kStride[n % 10] : 0;
}

void PaintPerson(Canvas& c, const Facing& face, Pose pose, int32_t n, int32_t w, int32_t h, bool longHair) {
  const int32_t cx = w / 2, stride = Stride(pose, n);
  const int32_t headR = h / 11, headY = headR + 1;
  const int32_t shoulderY = headY + headR + 2, hipY = h * 6 / 11, footY = h - 2;
  const int32_t halfWidth = face.side == -2 ? w / 5 : w / 3;
  // Legs: in profile they swing forward and back, seen from the front one
  // lifts while the other carries.
  const int32_t swingX = face.side == 0 ? 0 : stride, lift = face.side == 0 ? std::abs(stride) : 0;
  c.Limb(cx - 2 - swingX, hipY, cx - 2 + swingX, footY - (stride > 0 ? lift : 0), 4, Second(12), Second(6));
  c.Limb(cx + 2 + swingX, hipY, cx + 2 - swingX, footY - (stride < 0 ? lift : 0), 4, Second(14), Second(6));
  c.Rect(cx - 4 + face.side - swingX, footY - 1, cx - 1 - swingX, footY + 1, Second(4), Second(2));
  c.Rect(cx + 1 + face.side + swingX, footY - 1, cx + 4 + swingX, footY + 1, Second(4), Second(2));
  // Torso: a tunic, wider at the shoulders, with a belt.
  for (int32_t y = shoulderY; y <= hipY + 2; ++y) {
    const int32_t half = halfWidth - (y - shoulderY) / 6;
    for (int32_t x = cx - half; x <= cx + half; ++x)
      c.Set(x, y, x == cx - half || x == cx + half ? Main(8) : Main(x < cx ? 20 : 15));
  }
  for (int32_t x = cx - halfWidth + 1; x < cx + halfWidth; ++x) c.Set(x, hipY - 1, Second(6));
  // Arms swing against the legs; acting raises the near arm in a swing.
  const int32_t armY1 = hipY + 2;
  if (pose == kActing) {
    const int32_t raise = (n % 7) * 3;
    c.Limb(cx - halfWidth, shoulderY + 1, cx - halfWidth - 4 + n % 3, shoulderY - 6 + raise, 3, Grey(24), Grey(14));
  } else {
    c.Limb(cx - halfWidth, shoulderY + 1, cx - halfWidth - stride / 2, armY1, 3, Main(17), Grey(14));
  }
  c.Limb(cx + halfWidth, shoulderY + 1, cx + halfWidth + stride / 2, armY1, 3, Main(13), Grey(14));
  // Head: skin (grey, so the skin hue reaches it), hair behind (down to the
  // shoulders for the woman), and a face looking the way the figure faces.
  if (longHair)
    for (int32_t y = headY - headR; y <= shoulderY + 3; ++y)
      for (int32_t x = cx - headR - 1; x <= cx + headR + 1; ++x) c.Set(x + face.side, y, Grey(6 + (x + y) % 3));
  c.Ellipse(cx + face.side, headY, headR, headR + 1, Grey(face.back ? 8 : 25), Grey(face.back ? 5 : 18));
  if (!face.back) {
    for (int32_t x = cx - headR; x <= cx + headR; ++x) c.Set(x + face.side, headY - headR, Grey(7));
    if (face.side == 0) {
      c.Set(cx - 2, headY - 1, Grey(2));
      c.Set(cx + 2, headY - 1, Grey(2));
      c.Set(cx, headY + 2, Grey(15));
    } else {
      c.Set(cx + face.side - headR + 2, headY - 1, Grey(2));
      c.Set(cx + face.side - headR - 1, headY + 1, Grey(22));   // the nose
    }
  }
}

void PaintCloak(Canvas& c, const Facing& face, Pose pose, int32_t n, int32_t w, int32_t h) {
  // The cloak hangs from the shoulders to the calves; it shows its full back
  // when the wearer faces away, a strip at the shoulders from the front.
  const int32_t cx = w / 2, top = h / 8, bottom = h - 2 - (pose == kMoving ? std::abs(Stride(pose, n)) / 2 : 0);
  const int32_t width = face.back ? w / 2 - 1 : face.side != 0 ? w / 3 : w / 2;
  for (int32_t y = top; y <= (face.front ? top + 4 : bottom); ++y) {
    const int32_t half = width * (2 + (y - top) * 2 / std::max(1, bottom - top)) / 3;
    const int32_t off = face.side != 0 ? -face.side * 2 : 0;
    for (int32_t x = cx - half + off; x <= cx + half + off; ++x)
      c.Set(x, y, x == cx - half + off || x == cx + half + off ? Main(9) : Main(x < cx ? 22 : 17));
  }
  c.Ellipse(cx, top, 2, 1, Second(26), Second(18));   // the clasp
}

void PaintMount(Canvas& c, const Facing& face, Pose pose, int32_t n, int32_t w, int32_t h, bool beast) {
  // A horse: barrel body, four legs, neck and head towards its facing.
  const int32_t cx = w / 2, stride = Stride(pose, n);
  const int32_t bodyY = h / 2, legTop = bodyY + 3, foot = h - 1;
  // The beast shows a broader chest and a round head with ears from the front.
  const int32_t length = face.side == 0 ? (beast ? w / 3 : w / 5) : w * 2 / 5;
  const int32_t dir = face.side == 0 ? 0 : -1;   // head to the left in profile
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t lx = face.side == 0 ? cx - 4 + (k % 2) * 8 : cx - length + 2 + k * (2 * length - 4) / 3;
    const int32_t s = (k % 2 ? stride : -stride) / 2;
    c.Limb(lx, legTop, lx + s, foot - 1, 3, Main(12 + k), Main(6));
    c.Set(lx + s, foot, Second(3));
  }
  c.Ellipse(cx, bodyY, length, h / 6, Main(20), Main(11));
  const int32_t neckX = face.side == 0 ? cx : cx + dir * (length - 1);
  const int32_t headY = face.back ? bodyY - h / 5 : bodyY - h / 3;
  c.Limb(neckX, bodyY - 2, neckX + dir * 4, headY + 2, 5, Main(18), Main(9));
  c.Ellipse(neckX + dir * 6, headY, face.side == 0 && !beast ? 3 : 5, face.side == 0 && beast ? 5 : 3, Main(21), Main(10));
  if (beast)
    for (int32_t ear = -1; ear <= 1; ear += 2)
      c.Limb(neckX + dir * 6 + ear * 3, headY - 4, neckX + dir * 6 + ear * 4, headY - 7, 2, Main(16), Main(8));
  c.Limb(neckX - dir, bodyY - 3, neckX + dir * 3, headY, 2, Second(6), Second(4));   // the mane
  if (face.side != 0) c.Limb(cx + length, bodyY - 1, cx + length + 3, bodyY + h / 5, 2, Second(5), Second(3));   // tail
}

void PaintCreature(Canvas& c, const Facing& face, Pose pose, int32_t n, int32_t w, int32_t h) {
  // A large horned beast with wings, standing on two legs.
  const int32_t cx = w / 2, stride = Stride(pose, n);
  const int32_t flap = pose == kMoving ? (n % 5) - 2 : pose == kActing ? n % 3 : 0;
  for (int32_t side = -1; side <= 1; side += 2)   // the wings behind the body
    for (int32_t y = h / 8; y < h / 2; ++y) {
      const int32_t span = (y - h / 8) * (w / 2 - 2) / std::max(1, h / 2 - h / 8);
      for (int32_t x = 0; x < span; ++x) c.Set(cx + side * (6 + x), y + flap + x / 4, x == span - 1 ? Main(5) : Main(9 + x % 3));
    }
  c.Limb(cx - 6, h * 5 / 8, cx - 6 + stride, h - 2, 7, Main(14), Main(7));
  c.Limb(cx + 6, h * 5 / 8, cx + 6 - stride, h - 2, 7, Main(16), Main(7));
  c.Ellipse(cx, h / 2, w / 6, h / 5, Main(21), Main(10));
  const int32_t headX = cx + face.side * 3, headY = h / 5;
  c.Ellipse(headX, headY, 7, 6, Main(23), Main(11));
  c.Limb(headX - 5, headY - 4, headX - 9, headY - 11, 2, Second(25), Second(14));
  c.Limb(headX + 5, headY - 4, headX + 9, headY - 11, 2, Second(25), Second(14));
  if (!face.back) {
    c.Set(headX - 2 + face.side, headY - 1, Second(31));
    c.Set(headX + 2 + face.side, headY - 1, Second(31));
  }
  const int32_t clawY = pose == kActing ? h / 3 - n % 4 * 2 : h / 2 + 4;
  c.Limb(cx - w / 6, h / 3, cx - w / 6 - 4, clawY, 4, Main(18), Main(8));
  c.Limb(cx + w / 6, h / 3, cx + w / 6 + 4, clawY, 4, Main(18), Main(8));
}

// Frame n of a pose seen from file direction q. Pixel (col, row) of the
// frame stands at anchor + (col - centre x, row - centre y - height); the
// figure's feet are on the frame's bottom row.
KitAnimFrame PoseFrame(const KitBody& b, Pose pose, int32_t q, int32_t n) {
  KitAnimFrame f;
  const bool lying = pose == kDying;
  f.width = lying ? b.height + n : b.width + (pose == kActing ? n % 3 * 2 : 0);
  f.height = lying ? b.width / 2 + 4 - n / 2 : b.height;
  f.centreX = f.width / 2;
  // A large creature stands over the tiles below its own: its image reaches
  // a third of its height under the anchor.
  f.centreY = b.body == kKitCreatureBody ? -(f.height / 3) : 0;
  f.indexes.assign(size_t(f.width) * size_t(f.height), 0);
  Canvas c{&f, lying, b.width, b.height};
  const Facing face = FacingOf(std::clamp(q, 0, 4));
  const int32_t w = lying ? b.width : f.width, h = b.height;
  if (b.body == kKitPersonBody || b.body == kKitWomanBody) PaintPerson(c, face, pose, n, w, h, b.body == kKitWomanBody);
  else if (b.body == kKitCloakAnim) PaintCloak(c, face, pose, n, w, h);
  else if (b.body == kKitMountBody || b.body == kKitBeastBody) PaintMount(c, face, pose, n, w, h, b.body == kKitBeastBody);
  else PaintCreature(c, face, pose, n, w, h);
  return f;
}

std::string PoseGroup(uint32_t seed, const KitBody& b, Pose pose, int32_t q) {
  uint16_t palette[256];
  BodyPalette(seed, b.body, palette);
  std::vector<KitAnimFrame> frames;
  for (int32_t n = 0; n < FramesOf(pose); ++n) frames.push_back(PoseFrame(b, pose, q, n));
  return EncodeAnimGroup(palette, frames);
}

}  // namespace

bool KitActionLies(int32_t body, int32_t action) {
  for (const KitBody& b : kKitBodies)
    if (b.body == body) return PoseOf(b, action) == kDying;
  return false;
}

int32_t KitMobileFrameCount(int32_t body, int32_t action) {
  for (const KitBody& b : kKitBodies)
    if (b.body == body) return FramesOf(PoseOf(b, action));
  return 0;
}

std::vector<KitItem> KitMobileAnimItems(uint32_t seed, std::vector<KitAlias>* aliases) {
  std::vector<KitItem> items;
  for (const KitBody& b : kKitBodies) {
    std::map<std::pair<int, int>, int32_t> made;   // pose and direction: the group that holds it
    for (int32_t action = 0; action < b.actions; ++action)
      for (int32_t q = 0; q < 5; ++q) {
        const Pose pose = PoseOf(b, action);
        const int32_t group = b.base + 5 * action + q;
        auto [at, fresh] = made.emplace(std::make_pair(int(pose), q), group);
        if (fresh)
          items.push_back(KitItem{group, 0, PoseGroup(seed, b, pose, q)});
        else if (aliases)
          aliases->push_back(KitAlias{group, at->second});
      }
  }
  return items;
}

}  // namespace datakit
