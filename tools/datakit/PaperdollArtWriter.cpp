#include "tools/datakit/PaperdollArtWriter.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "tools/datakit/GumpArtStyle.h"
#include "tools/datakit/GumpArtWriter.h"
#include "tools/datakit/KitPaint.h"

namespace datakit {

// The backpack, cloak, axe and crown of the world kit, and the clothes and
// hair added for the paperdoll.
const KitWearable kKitWearables[] = {
    {0x0E75, 21, 0x3C, false},   {0x1515, 20, 0x1A5, false},  {0x1F00, 2, 0x13F, false},
    {0x2006, 6, 0x2A, false},    {kKitShirt, 5, kKitShirtAnimation, true}, {kKitPants, 4, kKitPantsAnimation, false},
    {kKitRobe, 22, kKitRobeAnimation, true}, {kKitHair, 11, kKitHairAnimation, false},
};
const size_t kKitWearableCount = sizeof kKitWearables / sizeof kKitWearables[0];

namespace {

constexpr int32_t kFigureW = 180, kFigureH = 250;
// The figure stands this far down its canvas, clear of the medallion.
constexpr int32_t kFigureDrop = 12;
constexpr int32_t kMaleFigure = 12, kFemaleFigure = 13;
constexpr int32_t kMaleBase = 50000, kFemaleBase = 60000;
constexpr int32_t kBackgroundW = 262, kBackgroundH = 300;
constexpr uint16_t kSkin = Rgb(27, 20, 15), kOutline = Rgb(8, 5, 3);

struct Labelled {
  int32_t first;
  const char* label;
  uint16_t colour;
  int32_t width, height;
};
constexpr uint16_t kBronze = Rgb(17, 11, 4), kRed = Rgb(15, 4, 3), kGreen = Rgb(4, 13, 5), kBlue = Rgb(4, 7, 16);
// Buttons in threes: up, pressed, lit.
constexpr Labelled kButtonRuns[] = {
    {2006, "Options", kBronze, 70, 22}, {2009, "Log Out", kRed, 70, 22},  {2012, "Journal", kBronze, 70, 22},
    {2015, "Skills", kBronze, 70, 22},  {2018, "Chat", kBronze, 70, 22},  {2021, "Peace", kGreen, 70, 22},
    {2024, "War", kRed, 70, 22},        {2027, "Status", kBlue, 70, 22},  {2031, "Help", kBronze, 70, 22},
};
// The party window's OK button (247-249) is the options window's Okay,
// which the options kit paints; its Tell, Kick, Leave and Add buttons and its
// loot toggle are the messenger's arts, which the art style labels.

struct Sized {
  int32_t number, width, height;
};
// The options window is 555 pixels and the party window 455 pixels wide
// plus the widths of arts 202 and 203 (rows rounded up to 8 pixels). The
// options window draws its 550-wide frame from x 50 and its scroll bar at
// x 565: with 42 each it is 640 wide, holds both and fits a 640-pixel
// screen, its 40-wide right-hand tabs (at its width less 57) standing over
// the frame's right edge, clear of the bar.
constexpr int32_t kSideArtWidth = 42;
// The other pieces: scroll icons, medallion, minimised faces, the skills
// window's marks (the up and down arrows that the lists' scroll buttons and
// the status window's locks show too), lock buttons and banner, the party toggle, the profile's
// bars and thumb.
constexpr Sized kPieces[] = {
    {2002, 18, 24}, {113, 32, 32},  {2030, 120, 24}, {2105, 120, 24}, {2086, 12, 12}, {2087, 12, 12},
    {2088, 16, 16}, {2100, 90, 20}, {2101, 16, 2},   {2102, 60, 14},  {2103, 12, 12}, {2104, 12, 12},
    {2435, 12, 12}, {2436, 12, 12}, {2437, 12, 12}, {2438, 12, 12}, {202, kSideArtWidth, 10},
    {203, kSideArtWidth, 10},  {31, 16, 16},   {92, 8, 6},      {93, 24, 6},     {94, 8, 6},      {95, 8, 6},     {96, 24, 6},
    {97, 8, 6},     {2516, 120, 24}, {10, kBackgroundW, kBackgroundH}, {11, kBackgroundW, kBackgroundH},
    {2000, kBackgroundW, kBackgroundH}, {2001, kBackgroundW, kBackgroundH},
    // The weapon abilities' book, at (156, 198) left of the buttons at x 185.
    {11060, 24, 28},
};
constexpr const char* kFaceLabels[][2] = {{"2030", "Paperdoll"}, {"2105", "Skills"}, {"2516", "Profile"}};

using Inside = std::function<bool(int32_t x, int32_t y)>;

bool Ellipse(int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t rx, int32_t ry) {
  const int64_t dx = x - cx, dy = y - cy;
  return dx * dx * ry * ry + dy * dy * rx * rx <= int64_t(rx) * rx * ry * ry;
}
bool Box(int32_t x, int32_t y, int32_t l, int32_t t, int32_t r, int32_t b) { return x >= l && x < r && y >= t && y < b; }

// The figure: head, neck, torso (narrower at the waist for the woman),
// arms and legs, standing in a 180 x 236 canvas.
bool FigureAt(int32_t x, int32_t y, bool female) {
  if (Ellipse(x, y, 90, 30, 15, 18) || Box(x, y, 84, 44, 96, 52)) return true;
  const int32_t waist = female && y > 86 && y < 124 ? 8 : 0;
  if (Box(x, y, 62 + waist, 50, 118 - waist, 130)) return true;
  if (Box(x, y, 46, 52, 62, 128) || Box(x, y, 118, 52, 134, 128)) return true;
  return Box(x, y, 66, 130, 88, 226) || Box(x, y, 92, 130, 114, 226);
}

Inside PieceShape(int32_t animation, bool female) {
  switch (animation) {
    case kKitShirtAnimation:
      return [female](int32_t x, int32_t y) {
        const int32_t waist = female && y > 86 ? 6 : 0;
        return Box(x, y, 60 + waist, 48, 120 - waist, 128) || Box(x, y, 44, 50, 136, 88);
      };
    case kKitPantsAnimation: return [](int32_t x, int32_t y) { return Box(x, y, 64, 122, 116, 222); };
    case kKitRobeAnimation:
      return [female](int32_t x, int32_t y) {
        const int32_t flare = female ? (y - 120) / 4 : 0;
        return Box(x, y, 58 - std::max(flare, 0), 46, 122 + std::max(flare, 0), 228) || Box(x, y, 44, 50, 136, 110);
      };
    case kKitHairAnimation:
      return [](int32_t x, int32_t y) { return Ellipse(x, y, 90, 22, 17, 12) && y < 26; };
    case 0x2A:
      return [](int32_t x, int32_t y) { return Box(x, y, 76, 2, 104, 14) && !(y < 8 && (x - 76) % 7 > 3); };
    case 0x1A5: return [](int32_t x, int32_t y) { return Box(x, y, 50, 46, 130, 204) && !Box(x, y, 62, 50, 118, 204); };
    case 0x13F:
      return [](int32_t x, int32_t y) { return Box(x, y, 138, 40, 142, 150) || Ellipse(x, y, 150, 52, 12, 14); };
    case 0x3C: return [](int32_t x, int32_t y) { return Box(x, y, 146, 84, 176, 124); };
    default: return [](int32_t, int32_t) { return false; };
  }
}

uint16_t PieceColour(int32_t animation) {
  switch (animation) {
    case kKitShirtAnimation: return Rgb(24, 24, 26);
    case kKitPantsAnimation: return Rgb(8, 10, 18);
    case kKitRobeAnimation: return Rgb(16, 4, 6);
    case kKitHairAnimation: return Rgb(12, 7, 3);
    case 0x2A: return Rgb(30, 25, 6);
    case 0x1A5: return Rgb(6, 14, 8);
    case 0x13F: return Rgb(20, 20, 22);
    case 0x3C: return Rgb(17, 11, 5);
    default: return Rgb(16, 16, 16);
  }
}

KitPicture Shape(int32_t number, const Inside& inside, uint16_t colour, bool drawn) {
  KitPicture p = Blank(kFigureW, kFigureH);
  const uint16_t flat = KitGumpColour(number), edge = KitGumpBorderColour(number);
  for (int32_t y = 0; y < p.height; ++y)
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t fy = y - kFigureDrop;
      if (!inside(x, fy)) continue;
      const bool border = !inside(x - 1, fy) || !inside(x + 1, fy) || !inside(x, fy - 1) || !inside(x, fy + 1);
      if (drawn)
        Put(&p, x, y, border ? kOutline : Brighten(colour, int32_t(Hash(x, y, uint32_t(number)) % 3) - 1));
      else
        Put(&p, x, y, border ? edge : flat);
    }
  return p;
}

const Labelled* ButtonRun(int32_t number) {
  for (const Labelled& b : kButtonRuns)
    if (number >= b.first && number <= b.first + 2) return &b;
  return nullptr;
}

const Sized* Piece(int32_t number) {
  for (const Sized& s : kPieces)
    if (s.number == number) return &s;
  return nullptr;
}

bool IsEquipmentArt(int32_t number) {
  for (size_t i = 0; i < kKitWearableCount; ++i) {
    if (number == kMaleBase + kKitWearables[i].animation) return true;
    if (kKitWearables[i].femaleArt && number == kFemaleBase + kKitWearables[i].animation) return true;
  }
  return false;
}

void PaintFlat(KitPicture* p, int32_t number) {
  const uint16_t body = KitGumpColour(number), border = KitGumpBorderColour(number);
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      const int32_t dx = std::min(x, p->width - 1 - x), dy = std::min(y, p->height - 1 - y);
      if (dx + dy < 2 && p->width > 4 && p->height > 4) continue;
      Put(p, x, y, dx == 0 || dy == 0 ? border : body);
    }
}

// The drawn looks of the pieces that are more than a plain panel.
void PaintPiece(KitPicture* p, int32_t number) {
  switch (number) {
    case 10: case 11: case 2000: case 2001:
      KitPaintPanel(p, true, uint32_t(number));
      return;
    case 2002: {
      // The paperdoll draws this scroll twice, 14 pixels apart (the profile
      // and the party manifest), and takes a click on each in its first 14
      // columns: a rolled scroll that narrow, with a gap after it, stands as
      // two scrolls side by side, where a full-width sheet made one block of
      // both. The rolls reach a pixel further out than the sheet.
      constexpr int32_t kScrollWidth = 13, kRoll = 4;
      for (int32_t y = 0; y < p->height; ++y)
        for (int32_t x = 0; x < kScrollWidth; ++x) {
          const bool roll = y < kRoll || y >= p->height - kRoll;
          if (!roll && (x == 0 || x == kScrollWidth - 1)) continue;
          const bool edge = x <= 1 || x >= kScrollWidth - 2 || y == 0 || y == p->height - 1 || y == kRoll ||
                            y == p->height - kRoll - 1;
          uint16_t c = roll ? Rgb(22, 16, 8) : Rgb(29, 27, 20);
          if (edge) c = kOutline;
          else if (!roll && x >= 3 && x <= kScrollWidth - 4 && (y - kRoll) % 4 == 2) c = Rgb(16, 13, 8);
          Put(p, x, y, c);
        }
      return;
    }
    case 11060: {
      // A closed book: a leather cover in a gold frame, the pages' edge on
      // its right, and a gold blade across it for the weapon's moves.
      constexpr uint16_t kCover = Rgb(14, 4, 3), kGilt = Rgb(28, 22, 6), kPages = Rgb(29, 28, 22);
      for (int32_t y = 0; y < p->height; ++y)
        for (int32_t x = 0; x < p->width; ++x) {
          const bool outline = x == 0 || y == 0 || x == p->width - 1 || y == p->height - 1;
          const bool pages = x >= p->width - 4 && y >= 2 && y < p->height - 2;
          const bool gilt = x == 2 || y == 2 || x == p->width - 6 || y == p->height - 3;
          Put(p, x, y, outline ? kOutline : pages ? kPages : gilt ? kGilt : kCover);
        }
      for (int32_t k = 0; k < 14; ++k) {
        Put(p, 5 + (k + 1) / 2, 21 - k, kGilt);
        Put(p, 6 + (k + 1) / 2, 21 - k, kGilt);
      }
      return;
    }
    case 113:
      for (int32_t y = 0; y < p->height; ++y)
        for (int32_t x = 0; x < p->width; ++x)
          if (Ellipse(x, y, 16, 16, 15, 15)) Put(p, x, y, Ellipse(x, y, 16, 16, 12, 12) ? Rgb(28, 22, 6) : kOutline);
      return;
    case 2086: case 2087: case 2435: case 2436: case 2437: case 2438: case 2103: case 2104: case 2088:
    case 31: {
      KitPaintButton(p, "", kBronze, 0);
      const char* marks = number == 2086 ? "-" : number == 2087 ? "+" : number == 2435 || number == 2436 ? "^"
                          : number == 2437 || number == 2438 ? "v" : "";
      if (marks[0]) KitDrawLabel(p, marks, 10, true, Rgb(31, 30, 26), p->width / 2, p->height / 2);
      return;
    }
    default:
      KitPaintPanel(p, false, uint32_t(number));
  }
}

}  // namespace

bool IsKitPaperdollGumpArt(int32_t number) {
  return number == kMaleFigure || number == kFemaleFigure || IsEquipmentArt(number) || ButtonRun(number) ||
         Piece(number);
}

void AddPaperdollGumpArtNumbers(std::vector<int32_t>* numbers) {
  numbers->push_back(kMaleFigure);
  numbers->push_back(kFemaleFigure);
  for (size_t i = 0; i < kKitWearableCount; ++i) {
    numbers->push_back(kMaleBase + kKitWearables[i].animation);
    if (kKitWearables[i].femaleArt) numbers->push_back(kFemaleBase + kKitWearables[i].animation);
  }
  for (const Labelled& b : kButtonRuns)
    for (int32_t k = 0; k < 3; ++k) numbers->push_back(b.first + k);
  for (const Sized& s : kPieces) numbers->push_back(s.number);
}

KitPicture KitPaperdollGumpPicture(int32_t number, bool drawn) {
  if (number == kMaleFigure || number == kFemaleFigure) {
    const bool female = number == kFemaleFigure;
    return Shape(number, [female](int32_t x, int32_t y) { return FigureAt(x, y, female); }, kSkin, drawn);
  }
  if (IsEquipmentArt(number)) {
    const bool female = number >= kFemaleBase;
    const int32_t animation = number - (female ? kFemaleBase : kMaleBase);
    return Shape(number, PieceShape(animation, female), PieceColour(animation), drawn);
  }
  if (const Labelled* b = ButtonRun(number)) {
    KitPicture p = Blank(b->width, b->height);
    if (!drawn) {
      PaintFlat(&p, number);
      return p;
    }
    // Up, pressed, lit.
    const int32_t k = number - b->first;
    KitPaintButton(&p, b->label, b->colour, k == 0 ? 0 : k == 1 ? 2 : 1);
    return p;
  }
  const Sized* s = Piece(number);
  KitPicture p = Blank(s ? s->width : 8, s ? s->height : 8);
  if (!drawn) {
    PaintFlat(&p, number);
    return p;
  }
  PaintPiece(&p, number);
  for (const auto& face : kFaceLabels)
    if (std::to_string(number) == face[0]) KitDrawLabel(&p, face[1], 12, true, Rgb(31, 30, 26), p.width / 2, p.height / 2);
  return p;
}

}  // namespace datakit
