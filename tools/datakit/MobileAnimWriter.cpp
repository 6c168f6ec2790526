#include "tools/datakit/MobileAnimWriter.h"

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
    {kKitMountBody, kKitMountBase, 13, 30, 36, {0, 1}, {3, 4}},
    {kKitCreatureBody, kKitCreatureBase, 22, 62, 58, {0, 1, 19}, {2, 3}},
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

// The palette: entries 1-127 greys (a partial hue recolours them), 128-255
// the body's own colour ramp.
void BodyPalette(uint32_t seed, int32_t body, uint16_t (&palette)[256]) {
  Rng rng(uint64_t(seed) << 20 ^ uint64_t(body) * 0x9E3779B1u);
  const uint32_t r = 8 + rng.Below(20), g = 8 + rng.Below(20), b = 8 + rng.Below(20);
  palette[0] = 0;
  for (int i = 1; i < 256; ++i) {
    const uint32_t level = uint32_t(i & 127) / 4;
    palette[i] = i < 128 ? Rgb(level, level, level) : Rgb(r * level / 31, g * level / 31, b * level / 31 + 1);
  }
}

// Frame n of a pose seen from file direction q: a figure (an upright oval
// with a head; lying flat when dying) whose lower half swings with the frame
// and whose lit side shows the direction. Pixel (col, row) of the frame
// stands at anchor + (col - centre x, row - centre y - height).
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
  const int32_t head = lying ? 0 : f.height / 4;
  const int32_t swing = pose == kMoving ? (n % 5) - 2 : 0;
  for (int32_t y = 0; y < f.height; ++y)
    for (int32_t x = 0; x < f.width; ++x) {
      bool inside;
      if (y < head) {
        const int64_t hw = f.width / 2, dx = 2 * x + 1 - f.width, dy = 2 * y + 1 - head;
        inside = dx * dx * head * head + dy * dy * hw * hw <= hw * hw * head * head;
      } else {
        const int32_t h = f.height - head, yy = y - head;
        const int32_t shift = yy > h / 2 ? swing : 0;
        inside = InEllipse(x - shift, yy, f.width, h);
      }
      if (!inside) continue;
      // The side facing the direction is lit; the top is grey (hue-able).
      const bool lit = x * 5 / f.width == q;
      f.indexes[size_t(y) * size_t(f.width) + size_t(x)] =
          uint8_t(y < f.height / 3 ? 1 + (40 + x * 2 + n) % 127 : (lit ? 255 : 160 + (y * 3 + n) % 64));
    }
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
