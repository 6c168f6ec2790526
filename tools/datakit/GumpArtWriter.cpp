#include "tools/datakit/GumpArtWriter.h"

#include <algorithm>

#include "src/ByteReader.h"
#include "tools/datakit/ButtonArtKit.h"
#include "tools/datakit/CreationWriter.h"
#include "tools/datakit/DesktopArtWriter.h"
#include "tools/datakit/EffectArtWriter.h"
#include "tools/datakit/GumpArtStyle.h"
#include "tools/datakit/HouseGumpArt.h"
#include "tools/datakit/OptionsKit.h"
#include "tools/datakit/StatusGumpArt.h"
#include "tools/datakit/PaperdollArtWriter.h"
#include "tools/datakit/SpellbookArtWriter.h"

namespace datakit {

namespace {

// The first art of each nine-piece frame (corners, edges, centre).
// 2620 is the context menu's frame.
constexpr int32_t kFrames[] = {2600, 2620, 3000, 3500, 3600, 5054, 5100, 9200, 9270};
// The message box's frame has broad corners: its text starts 44 pixels in
// from the box's corner and its inner panel sits 15 pixels inside that, so
// the corner pieces are 44 square; the other frames have 16-pixel corners.
constexpr int32_t kBroadFrame = 2600, kBroadCorner = 44;
// The small frame draws the one-line fields, 2 x the strip's thickness + 18
// high: its top and bottom rows are as thick as the strip, which leaves the
// fields an 18-pixel line to show their text and take their clicks.
constexpr int32_t kSmallFrame = 3000;
// The parchment frame's bottom edge is also the help window's search field,
// which stands left of its Search button over the three buttons it hides:
// 3 x (76 + 4) - 42 + 38 pixels wide for the kit's 76-pixel button art.
// Tiled along the frame's bottom, any width draws the same edge.
constexpr int32_t kSearchFieldPiece = 3507, kSearchFieldWidth = 236;
// Pictures of a fixed size, one or a run: the yes/no box and its buttons;
// the play confirmation's background, password field and buttons; the
// message box's buttons, busy (1150-1152) and OK (1153-1155); the runs of
// login-screen buttons (up, down and hover arts side by side) and the
// selection marks and sort buttons of the shard list, all one size so that
// buttons placed a row apart never overlap; the journal window's pieces.
// The login screens' buttons at x 14 (5516 to 5527) end before x 97, where
// the appearance page's style labels start.
struct SizedRun {
  int32_t first, last, width, height;
};
constexpr SizedRun kSized[] = {
    {2070, 2070, 180, 110}, {2071, 2076, 40, 20}, {1140, 1140, 300, 230}, {1141, 1143, 160, 20},
    {1144, 1149, 60, 22},   {1150, 1155, 60, 22}, {2363, 2371, 96, 20},   {5507, 5512, 96, 22},
    {5513, 5515, 76, 22},   {5516, 5527, 80, 22}, {5530, 5535, 100, 26},  {5537, 5542, 22, 22},
    {5608, 5610, 72, 22},
    // The shard list's marks (drawn 14 pixels apart), the scroll column's
    // arrows, thumb and trough (20 wide, the column's width), the check box.
    // The chat scroll bar is as wide as 256 while its windows set aside the
    // width of 252: the two stay equally wide.
    {2360, 2362, 12, 12},   {250, 253, 20, 20},   {254, 254, 20, 16},     {255, 257, 20, 16},
    {210, 211, 16, 16},
    // The chat windows' close and minimise buttons, as high as the arrows
    // of the top row they stand in, and the chat dialog's OK beside its
    // Cancel (the close button).
    {2708, 2711, 20, 20},   {2714, 2715, 28, 20},
    // The main menu's tile, frame and banner; the account window's seal; the
    // panel under the shard list's select button and name.
    {3604, 3604, 64, 64},   {5500, 5500, 640, 480}, {5536, 5536, 640, 32}, {1418, 1418, 68, 68},
    {1417, 1417, 400, 52},
    // Character creation: the profession bar's pieces, the city markers, the
    // female and male buttons, the map of the starting cities; the context
    // menu's "more" button.
    {213, 216, 30, 24},     {1209, 1210, 12, 12}, {1805, 1810, 70, 22},  {5528, 5528, 390, 385},
    {5602, 5606, 16, 16},
    // The journal: its scroll (top, two middles, bottom), arrows, crest,
    // rules, jump button, minimise button, resize grip and minimised form.
    {2080, 2083, 288, 48},  {2084, 2085, 16, 16}, {2090, 2090, 64, 20},   {2091, 2091, 200, 4},
    {2092, 2092, 16, 16},   {2093, 2093, 24, 10}, {2094, 2095, 24, 14},   {2096, 2096, 80, 30},
    // The skills window's wide scroll (top, two middles, bottom): the window
    // takes its width, and its scroll bar, 290 to 318 pixels in, lies on it.
    {8000, 8003, 352, 48},
    // Container windows big enough for their item areas (the backpack's
    // with room for its minimise button), the minimised backpack, and the
    // stack split window with its slider and OK button.
    {9, 9, 140, 210},       {60, 60, 230, 200},   {61, 61, 170, 140},     {62, 62, 180, 160},
    {80, 80, 60, 50},       {2117, 2118, 12, 16}, {2140, 2140, 240, 70},  {2141, 2142, 34, 20},
    // The server's windows: the item picker's strip, the text picker's tick
    // boxes and buttons, the hue picker with its OK button, the tip window's
    // titles, minimised forms, Previous and Next and its box; the demo's
    // layout buttons, radio buttons and the virtue pictures.
    {2320, 2320, 300, 130}, {5002, 5003, 16, 16}, {5042, 5043, 60, 22},   {5200, 5201, 60, 22},
    {2310, 2310, 270, 176}, {2311, 2313, 40, 22}, {2506, 2506, 120, 20},  {2514, 2514, 140, 20},
    {2507, 2507, 80, 30},   {2515, 2515, 80, 30}, {2508, 2509, 24, 20},   {2510, 2511, 16, 16},
    {208, 209, 16, 16},     {105, 112, 28, 28},
    // The book (open spread and its two page corners), the bulletin board
    // with its title-line pieces, thread toggles and list thumb, and the
    // message window's heading, buttons and rule.
    {2170, 2170, 400, 360}, {5401, 5401, 16, 16},
    {5411, 5411, 16, 16},   {55, 56, 14, 14},     {2088, 2088, 16, 16},   {2179, 2179, 100, 20},
    {2180, 2180, 60, 22},   {2182, 2182, 60, 22}, {2101, 2101, 20, 4},
    // Text fields (idle, being edited) that are also the short text buttons,
    // the longer text button and the field with a drop-down arrow. The menu
    // bar lines four short and three long buttons up after its 30-pixel
    // toggle within its 610 pixels; the options window's key field ends
    // before the label 69 pixels to its right.
    {2443, 2444, 64, 20},   {2445, 2445, 76, 20}, {2446, 2446, 96, 20},
    // The skill-group editor's name field (idle, focused) and its buttons
    // under their captions (up and pressed, twice).
    {5210, 5210, 160, 20},  {5213, 5213, 160, 20}, {5050, 5053, 40, 20},
    // The vendor shop's row separator (left, middle, right), the shop and
    // its bill (buying, then selling), the trade window and its accept box
    // (off, off pressed, on, on pressed).
    {57, 57, 10, 6},        {58, 58, 24, 6},      {59, 59, 10, 6},        {2160, 2160, 260, 250},
    {2161, 2161, 260, 230}, {2162, 2162, 260, 250}, {2163, 2163, 260, 230}, {2150, 2150, 310, 200},
    {2151, 2154, 16, 16},
    // The messenger: the minimised icon (mail waiting, none), the OK and
    // Cancel buttons small enough to stand side by side in a 150-wide box
    // within its broad corners, and the windows' other buttons, all one
    // width: the message list spaces its six bottom buttons as if they were
    // as wide as each other, and six of 44 leave a gap of 7 pixels between
    // its 44-pixel corners at its narrowest, 400. Send and Delete stay within
    // the 45 pixels between the party window's Tell and Kick columns, which
    // draw them too.
    {4000, 4001, 40, 40},   {4020, 4025, 24, 18}, {4002, 4019, 44, 20},   {4026, 4031, 44, 20},
    // The chat windows minimised (the mark of a message that came is drawn
    // over the whole picture), wide enough for their word.
    {2642, 2643, kKitChatIconWidth, kKitChatIconHeight},
    // The demo layout's OK, Next, Back and Cancel buttons,
    // and the item-properties icon, as tall as the options tabs that share
    // its numbers.
    {4040, 4051, 70, 24},   {225, 225, kKitPropsIconWidth, kKitPropsIconHeight},
    {227, 227, kKitPropsIconWidth, kKitPropsIconHeight}, {236, 236, kKitPropsIconWidth, kKitPropsIconHeight},
};
// Scroll backgrounds: top piece, three middle pieces, bottom piece.
constexpr int32_t kScrolls[] = {9380};
// An edit list's background with its ruled rows on either side (the 8-bit
// list rules with the next art, the Unicode list with the one before).
constexpr int32_t kEditListArt = 9390;
// The row marker of the edit lists: 16 rows high, so rows are 17 apart.
constexpr int32_t kRowMarkerArt = 5031;
// Single pictures the windows name: backgrounds, buttons, icons, gauges.
constexpr int32_t kSingles[] = {
    13,    69,    80,    82,    92,    202,   203,   210,   211,   214,   250,   251,   253,   254,   255,   216,   225,   227,   252,   256,   257,   300,
    1140,  1150,  1151,  1152,  1153,  1154,  1155,  1417,  1418,  1419,  2000,  2002,  2030,  2051,  2080,  2094,  2096,  2110,  2140,
    2150,  2170,  2320,  2360,  2361,  2507,  2516,  2700,  2701,  2703,  3604,
    // The chat windows' close (a dialog's Cancel), minimise and OK buttons.
    2708,  2709,  2710,  2711,  2714,  2715,
    1280,  1800,  1889,  1890,  1891,
    4000,  4200,  5009,  5020,  5021,  5031,  5109,  5110,  5401,  5411,  5500,  5538,  5545,  5546,  9013,  11060,
};
// Hidden by the kit's patch file.
constexpr int32_t kPatchedAway = 0;

struct Shape {
  int32_t width, height;
  bool cutCorners;
};

Shape ShapeOf(uint32_t seed, int32_t number) {
  if (int32_t w = 0, h = 0; StatusGumpArtSize(number, &w, &h)) return Shape{w, h, true};
  for (int32_t first : kFrames)
    if (number >= first && number <= first + 8) {
      const int32_t k = number - first, corner = first == kBroadFrame ? kBroadCorner : 16;
      const int32_t edge = first == kSmallFrame ? kKitStripThickness : corner;
      const int32_t w = number == kSearchFieldPiece ? kSearchFieldWidth : k % 3 == 1 ? 32 : corner;
      const int32_t h = k / 3 == 1 ? 32 : edge;
      return Shape{w, h, false};
    }
  for (const SizedRun& run : kSized)
    if (number >= run.first && number <= run.last) return Shape{run.width, run.height, true};
  for (int32_t first : kScrolls)
    if (number >= first && number <= first + 4)
      return Shape{number == first || number == first + 4 ? 120 : 110, number == first + 2 ? 10 : 16, false};
  if (number >= kEditListArt - 1 && number <= kEditListArt + 1) return Shape{170, 120, false};
  if (number == kRowMarkerArt) return Shape{8, 16, false};
  if (number == kPatchedAway) return Shape{4, 4, false};
  Rng rng(uint64_t(seed) << 24 ^ uint64_t(number) * 0x9E3779B1u);
  return Shape{16 + int32_t(rng.Below(100)), 12 + int32_t(rng.Below(80)), true};
}

std::vector<int32_t> AllNumbers() {
  std::vector<int32_t> numbers{kPatchedAway};
  for (int32_t first : kFrames)
    for (int32_t k = 0; k < 9; ++k) numbers.push_back(first + k);
  for (const SizedRun& run : kSized)
    for (int32_t n = run.first; n <= run.last; ++n) numbers.push_back(n);
  for (int32_t first : kScrolls)
    for (int32_t k = 0; k < 5; ++k) numbers.push_back(first + k);
  for (int32_t k = -1; k <= 1; ++k) numbers.push_back(kEditListArt + k);
  numbers.insert(numbers.end(), std::begin(kSingles), std::end(kSingles));
  AddEffectGumpArtNumbers(&numbers);
  AddCreationGumpArtNumbers(&numbers);
  AddStatusGumpArtNumbers(&numbers);
  AddPaperdollGumpArtNumbers(&numbers);
  AddDesktopGumpArtNumbers(&numbers);
  AddOptionsGumpArtNumbers(&numbers);
  AddSpellbookGumpArtNumbers(&numbers);
  AddHouseGumpArtNumbers(&numbers);
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

}  // namespace

std::string EncodeGumpArt(const KitPicture& picture) {
  std::vector<std::vector<std::pair<uint16_t, uint16_t>>> rows(size_t(picture.height));
  for (int32_t y = 0; y < picture.height; ++y)
    for (int32_t x = 0; x < picture.width;) {
      int32_t end = x;
      while (end < picture.width && picture.at(end, y) == picture.at(x, y) && end - x < 0xFFFF) ++end;
      rows[size_t(y)].push_back({picture.at(x, y), uint16_t(end - x)});
      x = end;
    }
  ByteWriter w;
  uint32_t at = uint32_t(picture.height);
  for (const auto& row : rows) {
    w.U32LE(at);
    at += uint32_t(row.size());
  }
  for (const auto& row : rows)
    for (const auto& [colour, length] : row) w.U32LE(uint32_t(colour) | uint32_t(length) << 16);
  return w.bytes();
}

const std::vector<int32_t>& KitGumpArtNumbers() {
  static const std::vector<int32_t> numbers = AllNumbers();
  return numbers;
}

uint16_t KitGumpColour(int32_t number) {
  // Each channel from its own bits of a multiplicative hash, kept between 6
  // and 30 so that the colour is never black and never the border.
  const uint32_t h = uint32_t(number) * 2654435761u;
  return Rgb(6 + (h >> 7) % 25, 6 + (h >> 15) % 25, 6 + (h >> 23) % 25);
}

uint16_t KitGumpBorderColour(int32_t number) { return uint16_t((KitGumpColour(number) >> 1) & 0x3DEF) | 0x0421; }

KitPicture KitGumpArtPicture(uint32_t seed, int32_t number, bool drawn) {
  if (IsKitOptionsGumpArt(number)) return KitOptionsGumpPicture(number);
  if (IsKitCreationGumpArt(number)) return KitCreationGumpPicture(number);
  if (IsKitPaperdollGumpArt(number)) return KitPaperdollGumpPicture(number, drawn);
  if (IsKitSpellbookGumpArt(number)) return KitSpellbookGumpPicture(number);
  if (IsKitHouseGumpArt(number)) return KitHouseGumpPicture(number);
  if (KitPicture labelled; drawn && KitLabelledButtonPicture(number, &labelled)) return labelled;
  if (!drawn || IsKitEffectGumpArt(number) || IsKitDesktopGumpArt(number)) return KitGumpPicture(seed, number);
  if (KitPicture fill; KitStatusFillPicture(number, &fill)) return fill;
  if (KitPicture target; KitTargetBarPicture(number, &target)) return target;
  if (KitPicture bar; KitOwnStatusBarPicture(number, &bar)) return bar;
  const Shape shape = ShapeOf(seed, number);
  return KitDrawnGumpPicture(number, shape.width, shape.height);
}

KitPicture KitGumpPicture(uint32_t seed, int32_t number) {
  if (IsKitOptionsGumpArt(number)) return KitOptionsGumpPicture(number);
  if (IsKitCreationGumpArt(number)) return KitCreationGumpPicture(number);
  if (IsKitEffectGumpArt(number)) return KitEffectGumpPicture(number);
  if (IsKitDesktopGumpArt(number)) return KitDesktopGumpPicture(number);
  if (IsKitSpellbookGumpArt(number)) return KitSpellbookGumpPicture(number);
  if (IsKitHouseGumpArt(number)) return KitHouseGumpPicture(number);
  const Shape shape = ShapeOf(seed, number);
  KitPicture p;
  p.width = shape.width;
  p.height = shape.height;
  p.pixels.assign(size_t(p.width) * size_t(p.height), 0);
  const uint16_t body = KitGumpColour(number), border = KitGumpBorderColour(number);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t dx = std::min(x, p.width - 1 - x), dy = std::min(y, p.height - 1 - y);
      // Cut corners stay transparent; the pieces of frames and bars lose
      // only their corner pixels.
      if (shape.cutCorners ? dx + dy < 3 : dx + dy == 0) continue;
      p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = (dx == 0 || dy == 0) ? border : body;
    }
  return p;
}

std::vector<KitItem> BuildGumpArtItems(uint32_t seed, bool drawn) {
  std::vector<KitItem> items;
  for (int32_t number : KitGumpArtNumbers()) {
    const KitPicture p = KitGumpArtPicture(seed, number, drawn);
    items.push_back(KitItem{number, p.width << 16 | p.height, EncodeGumpArt(p)});
  }
  return items;
}

}  // namespace datakit
