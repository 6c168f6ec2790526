/*
 * Draws the desktop's gump arts by number and builds the two desktop data files.
 * `AddDesktopGumpArtNumbers` lists the numbers, `IsKitDesktopGumpArt` recognises them and
 * `KitDesktopGumpPicture` draws the picture for one, so a new art has to be added to all three.
 * The pictures are computed pixel by pixel from distances and a hash of the position, without
 * stored images. `WriteDesktopFiles` builds the radar colours and the course map in memory before
 * it writes either.
 */
#include "tools/datakit/DesktopArtWriter.h"

#include <cmath>

#include "platform/platform.h"
#include "src/ByteReader.h"
#include "tools/datakit/KitPaint.h"

namespace datakit {

namespace {

constexpr int32_t kRadarFirst = 5010, kRadarSecond = 5011;
constexpr int32_t kArrowFirst = 4500, kArrowCount = 8, kArrowSide = 28;
constexpr int32_t kEditOff = 5016, kEditOn = 5017, kClear = 5018, kPin = 5020, kOrnament = 5021;
constexpr int32_t kCourseFrame = 5170;
constexpr int32_t kHorizontalStrip = 2700, kVerticalStrip = 2701;

const uint16_t kBronze = Solid(20, 14, 6);
const uint16_t kDarkBronze = Solid(10, 7, 3);
const uint16_t kParchment = Solid(28, 26, 20);
const uint16_t kInk = Solid(6, 4, 2);
const uint16_t kRed = Solid(28, 4, 4);

// Pixels outside the picture are dropped, so a shape may reach past the edge. Rows are stored one
// after another from the top.
void Put(KitPicture& p, int32_t x, int32_t y, uint16_t c) {
  if (x >= 0 && y >= 0 && x < p.width && y < p.height) p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = c;
}

// A diamond of marker colour inside a bronze rim: the radar's background.
KitPicture RadarBackground(int32_t side) {
  KitPicture p = Blank(side, side);
  const int32_t h = side / 2;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      // Distance counted in steps along x and y, whose equal values form a diamond. For side 160,
      // `h` is 80: the marker colour fills distances up to 77 and the rim takes 78 to 80. The
      // corners beyond stay as `Blank` left them.
      const int32_t d = std::abs(x - h) + std::abs(y - h);
      if (d <= h - 3) Put(p, x, y, kKitRadarMarker);
      else if (d <= h) Put(p, x, y, (Hash(x, y, 7) & 3) ? kBronze : kDarkBronze);
    }
  return p;
}

// An arrow pointing d x 45 degrees clockwise from straight up.
KitPicture Arrow(int32_t d) {
  KitPicture p = Blank(kArrowSide, kArrowSide);
  const double a = d * 3.14159265358979 / 4;
  // The cosine is negated because y grows downwards. With `d` = 2 the direction is (1, 0), which
  // points right.
  const double ux = std::sin(a), uy = -std::cos(a);
  const double c = (kArrowSide - 1) / 2.0;
  for (int32_t y = 0; y < kArrowSide; ++y)
    for (int32_t x = 0; x < kArrowSide; ++x) {
      const double rx = x - c, ry = y - c;
      // The pixel's place in the arrow's own axes: how far towards the tip, and how far to either
      // side of the middle line.
      const double along = rx * ux + ry * uy, across = std::abs(-rx * uy + ry * ux);
      // The head narrows to its tip: the half width is 8 at `along` = 3 and reaches 0 at 13.
      const bool head = along > 2 && along < 13 && across < (13 - along) * 0.8;
      const bool shaft = along >= -12 && along <= 2 && across < 2.5;
      if (head || shaft) Put(p, x, y, across > 1.5 && head ? kDarkBronze : kRed);
    }
  return p;
}

KitPicture Filled(int32_t w, int32_t h, uint16_t body, uint16_t rim) {
  KitPicture p = Blank(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) Put(p, x, y, (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? rim : body);
  return p;
}

KitPicture Pin() {
  KitPicture p = Blank(9, 9);
  for (int32_t y = 0; y < 9; ++y)
    for (int32_t x = 0; x < 9; ++x) {
      // A squared distance, compared with squared radii: 16 is radius 4 for the whole head, 4 is
      // radius 2 for its bright middle.
      const int32_t d = (x - 4) * (x - 4) + (y - 4) * (y - 4);
      if (d <= 16) Put(p, x, y, d <= 4 ? Solid(31, 24, 8) : kRed);
    }
  return p;
}

KitPicture Ornament() {
  KitPicture p = Blank(24, 24);
  for (int32_t y = 0; y < 24; ++y)
    for (int32_t x = 0; x < 24; ++x) {
      const int32_t dx = std::abs(x - 12), dy = std::abs(y - 12);
      // A cross with arms three pixels thick, and over it the outline of a diamond eight steps
      // from the centre.
      if ((dx <= 1 && dy <= 11) || (dy <= 1 && dx <= 11) || dx + dy == 8) Put(p, x, y, kDarkBronze);
    }
  return p;
}

}  // namespace

// Has to accept exactly the numbers that `AddDesktopGumpArtNumbers` lists. 5019 lies between the
// buttons and the pin and belongs to neither.
bool IsKitDesktopGumpArt(int32_t number) {
  return number == kRadarFirst || number == kRadarSecond ||
         (number >= kArrowFirst && number < kArrowFirst + kArrowCount) || (number >= kEditOff && number <= kClear) ||
         number == kPin || number == kOrnament || (number >= kCourseFrame && number <= kCourseFrame + 8) ||
         number == kHorizontalStrip || number == kVerticalStrip;
}

void AddDesktopGumpArtNumbers(std::vector<int32_t>* numbers) {
  for (int32_t n : {kRadarFirst, kRadarSecond, kEditOff, kEditOn, kClear, kPin, kOrnament, kHorizontalStrip,
                    kVerticalStrip})
    numbers->push_back(n);
  for (int32_t k = 0; k < kArrowCount; ++k) numbers->push_back(kArrowFirst + k);
  for (int32_t k = 0; k < 9; ++k) numbers->push_back(kCourseFrame + k);
}

// Expects a number that `IsKitDesktopGumpArt` accepts. Any other falls through to the course frame
// and is drawn as one of its pieces.
KitPicture KitDesktopGumpPicture(int32_t number) {
  if (number == kRadarFirst) return RadarBackground(kKitRadarSmallSide);
  if (number == kRadarSecond) return RadarBackground(kKitRadarLargeSide);
  if (number >= kArrowFirst && number < kArrowFirst + kArrowCount) return Arrow(number - kArrowFirst);
  if (number == kEditOff) return Filled(40, 18, Solid(12, 12, 14), kInk);
  if (number == kEditOn) return Filled(40, 18, Solid(8, 24, 8), kInk);
  if (number == kClear) return Filled(40, 18, Solid(24, 8, 8), kInk);
  if (number == kPin) return Pin();
  if (number == kOrnament) return Ornament();
  if (number == kHorizontalStrip) return Filled(32, kKitStripThickness, kBronze, kDarkBronze);
  if (number == kVerticalStrip) return Filled(kKitStripThickness, 32, kBronze, kDarkBronze);
  // The course frame: corners and edges 12 pixels, a parchment centre.
  const int32_t k = number - kCourseFrame;
  // The nine pieces are numbered in rows of three, and the middle column and middle row are 32
  // long. Piece 1 (5171) is the 32 by 12 top edge, piece 3 (5173) the 12 by 32 left edge and piece
  // 4 the 32 by 32 centre.
  const int32_t w = k % 3 == 1 ? 32 : 12, h = k / 3 == 1 ? 32 : 12;
  return Filled(w, h, k == 4 ? kParchment : kBronze, k == 4 ? kParchment : kDarkBronze);
}

std::string BuildRadarColours(uint32_t seed) {
  ByteWriter w;
  for (uint32_t i = 0; i < 65536; ++i) {
    // One hash gives all three channels from different shifts. The sums stay within 5 bits: the
    // largest is 23, the green of land.
    const uint32_t h = Hash(int32_t(i), int32_t(seed), 11);
    // Land: greens and browns by id; statics: greys and woods.
    const uint16_t c = i < 0x4000 ? Solid(6 + int32_t(h % 8), 12 + int32_t((h >> 3) % 12), 4 + int32_t((h >> 7) % 6))
                                  : Solid(14 + int32_t(h % 8), 12 + int32_t((h >> 3) % 6), 8 + int32_t((h >> 7) % 6));
    w.U16LE(c);
  }
  return w.bytes();
}

std::string BuildCourseMapFile() {
  // Marks along a few roads and around settlements, drawn in a bitmap and
  // then encoded as runs of at most 127.
  const int32_t W = int32_t(kKitCourseFileWidth), H = int32_t(kKitCourseFileHeight);
  std::vector<uint8_t> marked(size_t(W) * size_t(H), 0);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) {
      const bool road = std::abs(x - y) < 2 || std::abs(y - 200) < 2 || std::abs(x - 3 * y / 2 + 40) < 2;
      const int32_t cx = x - 60, cy = y - 60;
      // A disc of radius 20 around (60, 60) with about a third of its pixels left out, so it looks
      // like scattered buildings.
      const bool town = cx * cx + cy * cy < 400 && (Hash(x, y, 3) % 3) != 0;
      if (road || town) marked[size_t(y) * size_t(W) + size_t(x)] = 1;
    }
  ByteWriter w;
  w.U32LE(kKitCourseFileWidth);
  w.U32LE(kKitCourseFileHeight);
  size_t at = 0;
  while (at < marked.size()) {
    const uint8_t kind = marked[at];
    // The bitmap is read as one sequence, so a run may go on across the end of a row. `n` is at
    // least 1, since the first pixel matches its own kind, and the outer loop therefore moves on
    // each time.
    size_t n = 0;
    while (at + n < marked.size() && marked[at + n] == kind && n < 127) ++n;
    // The high bit holds the kind, which leaves seven bits for the length. A gap of 300 pixels
    // becomes 127, 127 and 46 (0x7F, 0x7F, 0x2E), and three marked pixels become 0x83.
    w.U8(uint8_t(n | (kind ? 0x80 : 0)));
    at += n;
  }
  return w.bytes();
}

bool WriteDesktopFiles(const std::string& folder, uint32_t seed) {
  const std::string colours = BuildRadarColours(seed);
  const std::string course = BuildCourseMapFile();
  // If the first file fails, the second is not written.
  return plat::WriteWholeFile(plat::JoinPath(folder, "radarcol.mul"), colours.data(), colours.size()) &&
         plat::WriteWholeFile(plat::JoinPath(folder, "mvizarep.rle"), course.data(), course.size());
}

}  // namespace datakit
