#include "tools/datakit/StaticArtStyle.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/datakit/HouseKit.h"
#include "tools/datakit/KitPaint.h"
#include "tools/datakit/MobileAnimWriter.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/TileData.h"

namespace datakit {

namespace {

constexpr int32_t kTile = 44;

// An isometric block standing on its tile: the picture is 44 wide, the
// tile's diamond (44 by 44) at its bottom and the block `rise` pixels high.
// Each face takes its colour from a function of the face and the position.
enum Face { kTop, kLeft, kRight };
template <typename Colour>
KitPicture Block(int32_t rise, Colour colour) {
  KitPicture p = Blank(kTile, kTile + rise);
  const int32_t bottom = p.height - 1;
  for (int32_t x = 0; x < kTile; ++x) {
    const int32_t slope = std::abs(2 * x + 1 - kTile) / 2;   // 0 at the middle, 21 at the sides
    const int32_t low = bottom - slope, topLow = low - rise, topHigh = bottom - (kTile - 1) - rise + slope;
    for (int32_t y = topHigh; y <= low; ++y) {
      const Face face = y < topLow || rise == 0 ? kTop : x < kTile / 2 ? kLeft : kRight;
      const bool edge = y == topHigh || y == low || y == topLow;
      uint16_t c = colour(face, x, y - (face == kTop ? topHigh : topLow), slope);
      if (edge) c = Brighten(c, -6);
      Put(&p, x, y, c);
    }
  }
  return p;
}

uint16_t Stone(Face face, int32_t x, int32_t y, uint16_t base) {
  const int32_t shade = face == kTop ? 4 : face == kLeft ? 0 : -4;
  // Courses of stones 6 rows high, joints staggered every other course.
  const bool joint = face != kTop && (y % 6 == 0 || (x + (y / 6) * 5) % 10 == 0);
  return joint ? Brighten(base, -8) : Brighten(base, shade + int32_t(Hash(x, y, 1) % 3) - 1);
}

KitPicture Wall(int32_t rise, uint16_t base) {
  return Block(rise, [&](Face f, int32_t x, int32_t y, int32_t) { return Stone(f, x, y, base); });
}

KitPicture Floor(uint16_t base, int32_t rise, int32_t cobble) {
  return Block(rise, [&](Face f, int32_t x, int32_t y, int32_t) {
    if (f != kTop) return Brighten(base, f == kLeft ? -4 : -7);
    const bool joint = cobble && ((x + y * 2) % cobble == 0 || (x - y * 2 + 400) % cobble == 0);
    return joint ? Brighten(base, -7) : Brighten(base, int32_t(Hash(x / 2, y, 5) % 3) - 1);
  });
}

KitPicture Stairs() {
  return Block(20, [](Face f, int32_t, int32_t y, int32_t) {
    const uint16_t base = Rgb(17, 15, 12);
    if (f == kTop) return Brighten(base, 5);
    // Treads every 5 rows, lit on top.
    return y % 5 == 0 ? Brighten(base, 8) : Brighten(base, f == kLeft ? -1 : -4);
  });
}

KitPicture Roof() {
  return Block(10, [](Face f, int32_t x, int32_t y, int32_t) {
    const uint16_t slate = Rgb(8, 10, 14);
    const bool line = (x / 2 + y) % 4 == 0;
    return Brighten(slate, (f == kTop ? 4 : f == kLeft ? 0 : -3) + (line ? -4 : 0));
  });
}

void Ellipse(KitPicture* p, int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint16_t fill, uint16_t rim) {
  for (int32_t y = cy - ry; y <= cy + ry; ++y)
    for (int32_t x = cx - rx; x <= cx + rx; ++x) {
      const int64_t dx = x - cx, dy = y - cy, v = dx * dx * ry * ry + dy * dy * rx * rx, r = int64_t(rx) * rx * ry * ry;
      if (v <= r) Put(p, x, y, v * 10 > r * 8 ? rim : Brighten(fill, int32_t(Hash(x, y, 9) % 3) - 1));
    }
}
void Rect(KitPicture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t fill, uint16_t edge) {
  for (int32_t y = y0; y <= y1; ++y)
    for (int32_t x = x0; x <= x1; ++x) Put(p, x, y, x == x0 || x == x1 || y == y0 || y == y1 ? edge : fill);
}
void Line(KitPicture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t thick, uint16_t c) {
  const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
  for (int32_t i = 0; i <= steps; ++i)
    for (int32_t t = 0; t < thick; ++t) Put(p, x0 + (x1 - x0) * i / steps + t - thick / 2, y0 + (y1 - y0) * i / steps, c);
}

KitPicture Tree(bool bare, uint32_t salt) {
  // Taller than a wall: a trunk from the tile up, branches, and a crown.
  KitPicture p = Blank(66, 130);
  const uint16_t bark = Rgb(11, 7, 3);
  const int32_t lift = 30;
  Line(&p, 33, 129, 33, 45 + lift, 7, bark);
  Line(&p, 33, 60 + lift, 22, 42 + lift, 3, bark);
  Line(&p, 33, 55 + lift, 45, 38 + lift, 3, bark);
  if (bare) {
    Line(&p, 22, 42 + lift, 15, 28 + lift, 2, bark);
    Line(&p, 45, 38 + lift, 52, 25 + lift, 2, bark);
    Line(&p, 33, 45 + lift, 31, 20 + lift, 2, bark);
    return p;
  }
  // A crown of overlapping leaf clusters, darker underneath.
  const int32_t clusters[][3] = {{33, 30, 20}, {18, 40, 14}, {48, 40, 14}, {26, 20, 13}, {42, 18, 13}, {33, 46, 12}};
  for (const auto& c : clusters) {
    for (int32_t y = c[1] - c[2]; y <= c[1] + c[2]; ++y)
      for (int32_t x = c[0] - c[2]; x <= c[0] + c[2]; ++x) {
        const int32_t dx = x - c[0], dy = y - c[1];
        if (dx * dx + dy * dy > c[2] * c[2]) continue;
        const int32_t light = 14 - (dy + dx / 2) / 3 + int32_t(Hash(x, y, salt) % 5) - 2;
        Put(&p, x, y + lift, Solid(light / 4, light, light / 5));
      }
  }
  return p;
}

KitPicture Coins() {
  KitPicture p = Blank(22, 14);
  const int32_t at[][2] = {{6, 9}, {14, 10}, {10, 7}, {16, 6}, {8, 4}};
  for (const auto& a : at) Ellipse(&p, a[0], a[1], 4, 2, Rgb(30, 25, 6), Rgb(20, 14, 2));
  return p;
}

KitPicture Ingots() {
  KitPicture p = Blank(26, 16);
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t x = 2 + k * 7 - (k == 2 ? 10 : 0), y = k == 2 ? 3 : 8;
    for (int32_t r = 0; r < 5; ++r)
      for (int32_t c = 0; c < 12 - r / 2; ++c)
        Put(&p, x + c + r / 2, y + r, r == 0 ? Rgb(26, 26, 28) : c == 0 || r == 4 ? Rgb(9, 9, 10) : Rgb(18, 18, 20));
  }
  return p;
}

KitPicture Sack(int32_t w, int32_t h, bool straps) {
  KitPicture p = Blank(w, h);
  const uint16_t leather = Rgb(17, 10, 4);
  Ellipse(&p, w / 2, h / 2 + 2, w / 2 - 1, h / 2 - 3, leather, Brighten(leather, -7));
  Line(&p, w / 2 - 3, 2, w / 2 + 3, 2, 2, Brighten(leather, -5));   // the tied neck
  Rect(&p, w / 4, h / 3, w * 3 / 4, h / 2, Brighten(leather, 3), Brighten(leather, -7));   // the flap
  if (straps) {
    Line(&p, w / 3, h / 3, w / 3, h - 3, 1, Rgb(8, 5, 2));
    Line(&p, w * 2 / 3, h / 3, w * 2 / 3, h - 3, 1, Rgb(8, 5, 2));
  }
  return p;
}

KitPicture Chest() {
  KitPicture p = Blank(30, 24);
  const uint16_t wood = Rgb(16, 9, 3);
  Rect(&p, 2, 8, 27, 22, wood, Rgb(6, 3, 1));
  Ellipse(&p, 15, 8, 13, 5, Brighten(wood, 2), Rgb(6, 3, 1));
  for (int32_t x = 2; x <= 27; ++x) Put(&p, x, 12, Rgb(22, 19, 8));   // the iron band
  Rect(&p, 13, 11, 17, 15, Rgb(27, 23, 8), Rgb(12, 10, 2));           // the lock
  return p;
}

KitPicture Book() {
  KitPicture p = Blank(20, 16);
  Rect(&p, 2, 3, 17, 13, Rgb(17, 3, 3), Rgb(7, 1, 1));
  for (int32_t x = 4; x <= 16; ++x) Put(&p, x, 12, Rgb(28, 27, 23));   // the pages
  Line(&p, 9, 4, 9, 12, 1, Rgb(26, 22, 6));                               // the spine's gilt
  return p;
}

// The spellbook shut, in the open book's leather and gold: a brown cover
// with gilt corners and a gilt diamond, the spine darker on the left, the
// page edges showing below and to the right, and the red ribbon hanging out
// of the foot. Wider and taller than the almanac (red with a gilt spine
// line), so that the two never read as the same book.
KitPicture ShutSpellbook() {
  const uint16_t leather = Rgb(14, 6, 3), dark = Rgb(8, 3, 2), gold = Rgb(28, 22, 6), paper = Rgb(29, 27, 21);
  KitPicture p = Blank(24, 20);
  Rect(&p, 4, 4, 21, 16, paper, Brighten(paper, -8));                    // the page block under the cover
  Rect(&p, 2, 2, 19, 14, leather, dark);                                  // the cover
  Rect(&p, 3, 3, 4, 13, dark, dark);                                      // the spine
  for (int32_t y = 3; y <= 13; ++y)
    for (int32_t x = 5; x <= 18; ++x)
      if (Hash(x, y, 13) % 7 == 0) Put(&p, x, y, Brighten(leather, 1));    // the grain
  // The gilt corners: a corner pixel and one along each edge inwards.
  const int32_t corners[][4] = {{5, 3, 1, 1}, {18, 3, -1, 1}, {5, 13, 1, -1}, {18, 13, -1, -1}};
  for (const auto& c : corners) {
    Put(&p, c[0], c[1], gold);
    Put(&p, c[0] + c[2], c[1], gold);
    Put(&p, c[0], c[1] + c[3], gold);
  }
  for (int32_t dy = -3; dy <= 3; ++dy)                                     // the emblem
    for (int32_t dx = -3 + std::abs(dy); dx <= 3 - std::abs(dy); ++dx)
      Put(&p, 11 + dx, 8 + dy, std::abs(dx) + std::abs(dy) == 3 ? Brighten(gold, -8) : gold);
  Line(&p, 14, 15, 14, 19, 2, Rgb(26, 4, 6));                              // the ribbon
  return p;
}

KitPicture Candle(bool flameOnly) {
  KitPicture p = Blank(12, flameOnly ? 20 : 24);
  if (!flameOnly) Rect(&p, 4, 10, 7, 23, Rgb(29, 29, 26), Rgb(20, 20, 17));
  const int32_t base = flameOnly ? 19 : 9;
  for (int32_t y = 0; y <= base; ++y) {
    const int32_t half = std::max(0, (y * 4) / std::max(1, base) - (y > base - 2 ? 1 : 0));
    for (int32_t x = 6 - half; x <= 5 + half; ++x) Put(&p, x, y, y > base * 2 / 3 ? Rgb(31, 20, 4) : Rgb(31, 29, 12));
  }
  return p;
}

KitPicture Chair() {
  KitPicture p = Blank(26, 40);
  const uint16_t wood = Rgb(15, 9, 4);
  Rect(&p, 5, 2, 20, 20, Brighten(wood, 2), Rgb(6, 3, 1));   // the back
  Rect(&p, 3, 20, 22, 26, wood, Rgb(6, 3, 1));               // the seat
  for (int32_t x : {4, 21}) Line(&p, x, 27, x, 39, 2, Rgb(8, 5, 2));
  return p;
}

KitPicture Anvil() {
  KitPicture p = Blank(32, 22);
  const uint16_t iron = Rgb(7, 7, 8);
  Rect(&p, 2, 3, 29, 8, Brighten(iron, 3), Rgb(2, 2, 2));
  Rect(&p, 11, 8, 20, 16, iron, Rgb(2, 2, 2));
  Rect(&p, 6, 16, 25, 21, iron, Rgb(2, 2, 2));
  return p;
}

KitPicture Fountain() {
  KitPicture p = Floor(Rgb(18, 18, 19), 12, 0);
  Ellipse(&p, 22, p.height - 26, 16, 6, Rgb(8, 16, 28), Rgb(18, 18, 19));
  return p;
}

KitPicture Post(bool lamp) {
  KitPicture p = Blank(16, 76);
  Line(&p, 8, 75, 8, 12, 3, Rgb(6, 6, 7));
  if (lamp) {
    Rect(&p, 3, 2, 12, 12, Rgb(31, 28, 12), Rgb(4, 4, 5));
  }
  return p;
}

// The notice board of the town square: a wooden board framed on two posts,
// notes of parchment pinned to it, a little roof of planks over the top.
KitPicture NoticeBoard() {
  const uint16_t wood = Rgb(15, 9, 4), dark = Rgb(6, 3, 1), paper = Rgb(28, 26, 20);
  KitPicture p = Blank(40, 64);
  for (int32_t x : {6, 33}) Line(&p, x, 63, x, 8, 3, dark);               // the posts
  Rect(&p, 3, 12, 36, 42, Brighten(wood, 3), dark);                       // the board
  for (int32_t y = 13; y <= 41; ++y)                                      // its planks
    for (int32_t x = 4; x <= 35; ++x)
      if ((y - 12) % 6 == 0 || Hash(x, y, 17) % 9 == 0) Put(&p, x, y, wood);
  Line(&p, 1, 9, 38, 9, 1, dark);                                         // the roof
  Rect(&p, 2, 6, 37, 10, Rgb(11, 6, 3), dark);
  // The notes, each with its pin and a few lines of writing.
  const int32_t notes[][4] = {{7, 16, 16, 27}, {20, 15, 31, 24}, {12, 30, 22, 39}, {25, 28, 33, 38}};
  for (const auto& n : notes) {
    Rect(&p, n[0], n[1], n[2], n[3], paper, Brighten(paper, -7));
    for (int32_t y = n[1] + 3; y < n[3] - 1; y += 2) Line(&p, n[0] + 2, y, n[2] - 2, y, 1, Rgb(9, 8, 7));
    Put(&p, (n[0] + n[2]) / 2, n[1] + 1, Rgb(26, 4, 4));
  }
  return p;
}

KitPicture Moongate() {
  KitPicture p = Blank(44, 80);
  Ellipse(&p, 22, 40, 18, 36, Rgb(10, 16, 31), Rgb(22, 26, 31));
  return p;
}

KitPicture Cloth(uint16_t colour) {
  KitPicture p = Blank(22, 28);
  for (int32_t y = 2; y < 27; ++y) {
    const int32_t half = 4 + y / 4;
    for (int32_t x = 11 - half; x <= 10 + half; ++x) Put(&p, x, y, Brighten(colour, (x + y) % 5 == 0 ? -4 : 0));
  }
  return p;
}

KitPicture Axe() {
  KitPicture p = Blank(20, 32);
  Line(&p, 10, 31, 10, 4, 2, Rgb(14, 8, 3));
  Ellipse(&p, 15, 8, 4, 6, Rgb(22, 22, 24), Rgb(10, 10, 11));
  Ellipse(&p, 5, 8, 4, 6, Rgb(22, 22, 24), Rgb(10, 10, 11));
  return p;
}

KitPicture Crown() {
  KitPicture p = Blank(22, 14);
  Rect(&p, 2, 7, 19, 12, Rgb(30, 24, 5), Rgb(18, 12, 2));
  for (int32_t k = 0; k < 4; ++k) Line(&p, 3 + k * 5, 7, 3 + k * 5 + 2, 1, 2, Rgb(30, 24, 5));
  Put(&p, 10, 9, Rgb(28, 4, 4));
  return p;
}

KitPicture Wheel() {
  KitPicture p = Blank(60, 80);
  Ellipse(&p, 30, 40, 26, 34, Rgb(14, 8, 3), Rgb(8, 4, 1));
  Ellipse(&p, 30, 40, 20, 27, Rgb(8, 14, 26), Rgb(8, 4, 1));
  for (int32_t k = 0; k < 4; ++k) Line(&p, 30 - 20 + k * 13, 14, 30 + 20 - k * 13, 66, 2, Rgb(14, 8, 3));
  return p;
}

KitPicture Clock() {
  KitPicture p = Blank(22, 44);
  Rect(&p, 3, 2, 18, 43, Rgb(14, 8, 3), Rgb(6, 3, 1));
  Ellipse(&p, 10, 11, 6, 6, Rgb(29, 28, 24), Rgb(10, 8, 2));
  Line(&p, 10, 11, 10, 7, 1, Rgb(2, 2, 2));
  Line(&p, 10, 11, 13, 11, 1, Rgb(2, 2, 2));
  return p;
}

KitPicture Map() {
  KitPicture p = Blank(22, 16);
  Rect(&p, 2, 2, 19, 13, Rgb(28, 25, 17), Rgb(15, 10, 5));
  Line(&p, 5, 10, 16, 5, 1, Rgb(10, 14, 22));
  return p;
}

KitPicture Loaf() {
  KitPicture p = Blank(20, 12);
  Ellipse(&p, 10, 6, 8, 4, Rgb(25, 17, 7), Rgb(16, 9, 3));
  return p;
}

// The look of a tile-data name's first word.
bool ByName(const char* name, uint32_t salt, KitPicture* out) {
  auto is = [&](const char* word) { return strncmp(name, word, strlen(word)) == 0; };
  if (is("stone wall")) *out = Wall(80, Rgb(17, 16, 14));
  else if (is("cobblestones")) *out = Floor(Rgb(15, 14, 13), 1, 7);
  else if (is("slate roof")) *out = Roof();
  else if (is("wooden bridge")) *out = Floor(Rgb(17, 10, 4), 4, 0);
  else if (is("stairs")) *out = Stairs();
  else if (is("candle")) *out = Candle(false);
  else if (is("leaves")) *out = Tree(false, salt);
  else if (is("backpack")) *out = Sack(24, 26, true);
  else if (is("bag")) *out = Sack(20, 20, false);
  else if (is("coin")) *out = Coins();
  else if (is("anvil")) *out = Anvil();
  else if (is("loa")) *out = Loaf();
  else if (is("cloak")) *out = Cloth(Rgb(20, 20, 20));   // grey: the cloak takes its wearer's hue
  else if (is("map")) *out = Map();
  else if (is("ingot")) *out = Ingots();
  else if (is("fountain")) *out = Fountain();
  else if (is("enchanted battle axe")) *out = Axe();
  else if (is("flame")) *out = Candle(true);
  else if (is("Crown")) *out = Crown();
  else if (is("water wheel")) *out = Wheel();
  else if (is("clock")) *out = Clock();
  else if (is("lamp post")) *out = Post(true);
  else if (is("moongate")) *out = Moongate();
  else if (is("chest")) *out = Chest();
  else if (is("book")) *out = Book();
  else if (is("bulletin board")) *out = NoticeBoard();
  else if (is("foundation")) *out = Floor(Rgb(14, 12, 10), 28, 0);
  else if (is("door")) *out = Wall(80, Rgb(16, 10, 5));
  else if (is("floor marker")) *out = Floor(Rgb(12, 16, 24), 1, 0);
  else return false;
  return true;
}

KitPicture Urn() {
  // Greys, so that a hue colours it whole.
  KitPicture p = Blank(24, 36);
  Ellipse(&p, 12, 20, 10, 13, Rgb(20, 20, 20), Rgb(10, 10, 10));
  Rect(&p, 7, 2, 16, 8, Rgb(24, 24, 24), Rgb(10, 10, 10));
  Rect(&p, 6, 32, 17, 35, Rgb(14, 14, 14), Rgb(8, 8, 8));
  return p;
}

// A spire taller than the rows of cells below the window are deep: standing
// far below the window, it still reaches up into it.
KitPicture Spire() {
  constexpr int32_t kWidth = 30, kHeight = kKitSpireHeight;
  KitPicture p = Blank(kWidth, kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    const int32_t half = std::min(kWidth / 2, 2 + y / 12);
    for (int32_t x = kWidth / 2 - half; x < kWidth / 2 + half; ++x)
      Put(&p, x, y, Brighten(Rgb(16, 15, 13), (x < kWidth / 2 ? -3 : 2) + ((y / 16) % 2 ? -2 : 1)));
  }
  return p;
}

KitPicture Crystal() {
  KitPicture p = Blank(24, 56);
  for (int32_t y = 0; y < 56; ++y) {
    const int32_t half = y < 12 ? y : y > 48 ? 56 - y : 11;
    for (int32_t x = 12 - half; x < 12 + half; ++x) Put(&p, x, y, x < 12 ? Rgb(18, 26, 31) : Rgb(10, 18, 28));
  }
  return p;
}

}  // namespace

bool KitDrawnStatic(int32_t graphic, KitPicture* out) {
  // The world pictures' showcase: an urn that takes a hue, and a crystal
  // drawn see-through.
  if (graphic == 5) return *out = Urn(), true;
  if (graphic == 7) return *out = Crystal(), true;
  if (graphic == kKitSpire) return *out = Spire(), true;
  if (graphic == kKitSeasonTree) return *out = Tree(false, uint32_t(graphic)), true;
  if (graphic == kKitDesolateTree) return *out = Tree(true, uint32_t(graphic)), true;
  if (graphic == kKitChair) return *out = Chair(), true;
  if (graphic == kKitSpellbook) return *out = ShutSpellbook(), true;
  for (size_t i = 0; i < kKitItemTileCount; ++i)
    if (kKitItemTiles[i].graphic == graphic) return ByName(kKitItemTiles[i].name, uint32_t(graphic), out);
  if (graphic >= 0 && graphic <= 0xFFFF)
    if (const KitItemTile* house = FindKitHouseTile(uint16_t(graphic)))
      return ByName(house->name, uint32_t(graphic), out);
  // A stackable item's next two graphics show its piles.
  for (size_t i = 0; i < kKitItemTileCount; ++i) {
    const KitItemTile& t = kKitItemTiles[i];
    if ((t.flags & kTileFlagStackable) && graphic > t.graphic && graphic <= t.graphic + 2)
      return ByName(t.name, uint32_t(graphic), out);
  }
  return false;
}

}  // namespace datakit
