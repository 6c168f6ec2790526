#include "tools/datakit/GumpArtStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/datakit/BackpackGumpArt.h"
#include "tools/datakit/DataKit.h"
#include "tools/datakit/GlyphRaster.h"
#include "tools/datakit/KitPaint.h"

namespace datakit {

namespace {

constexpr uint16_t kInk = Rgb(1, 1, 1);

// ---- themes --------------------------------------------------------------

struct Theme {
  uint16_t base;    // the panel's texture colour
  uint16_t trim;    // the border's colour
  int32_t grain;    // texture noise in channel steps
  bool streaks;     // parchment fibres
};
const Theme kStone{Rgb(7, 8, 10), Rgb(26, 20, 7), 2, false};
const Theme kParchment{Rgb(27, 24, 17), Rgb(15, 9, 4), 2, true};
// The small frame's field (the character list's slots, the name and
// account fields) is parchment smoothed: the names written on it are
// read, and fibres and grain break the thin strokes of their letters.
const Theme kSmoothParchment{Rgb(27, 24, 17), Rgb(15, 9, 4), 1, false};
const Theme kSlate{Rgb(11, 12, 14), Rgb(21, 22, 24), 2, false};
const Theme kCharcoal{Rgb(5, 5, 6), Rgb(17, 17, 19), 1, false};
const Theme kMarble{Rgb(3, 3, 4), Rgb(13, 13, 15), 1, false};
const Theme kWood{Rgb(13, 8, 4), Rgb(24, 18, 9), 2, true};

uint16_t Texture(const Theme& t, int32_t x, int32_t y, uint32_t salt) {
  const int32_t n = int32_t(Hash(x, y, salt) % uint32_t(2 * t.grain + 1)) - t.grain;
  int32_t fibre = 0;
  if (t.streaks) fibre = int32_t(Hash(0, y / 2, salt + 7) % 3) - 1 + (int32_t(Hash(x / 5, y, salt + 9) % 9) == 0 ? -1 : 0);
  return Brighten(t.base, n + fibre);
}

// A bevelled border `width` pixels wide at distance d from the outer edge,
// lit from the top left: an ink outline, a bright line, the trim with its
// grain, a dark line and a shadow towards the panel.
uint16_t Border(const Theme& t, int32_t d, int32_t width, bool litSide, int32_t x, int32_t y) {
  if (d == 0) return kInk;
  if (d == 1) return litSide ? Brighten(t.trim, 5) : Brighten(t.trim, -6);
  if (d == width - 2) return litSide ? Brighten(t.trim, -8) : Brighten(t.trim, 3);
  if (d == width - 1) return Brighten(t.base, -3);
  return Brighten(t.trim, int32_t(Hash(x, y, 77) % 3) - 1);
}

// A panel or a piece of one: `outer` says which sides are the panel's edges
// (left, top, right, bottom); corners where two edges meet are rounded.
void PaintPanel(KitPicture* p, const Theme& t, const bool outer[4], int32_t border, uint32_t salt) {
  constexpr int32_t kFar = 1 << 20;
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      const int32_t d[4] = {outer[0] ? x : kFar, outer[1] ? y : kFar, outer[2] ? p->width - 1 - x : kFar,
                            outer[3] ? p->height - 1 - y : kFar};
      int32_t side = 0;
      for (int32_t k = 1; k < 4; ++k)
        if (d[k] < d[side]) side = k;
      const int32_t near = d[side];
      // Rounded corners: the two distances' sum stays off the corner.
      const int32_t cornerA = std::min(d[0], d[2]), cornerB = std::min(d[1], d[3]);
      if (cornerA < kFar && cornerB < kFar && cornerA + cornerB < 2) continue;
      uint16_t c;
      if (near < border) c = Border(t, near, border, side < 2, x, y);
      else c = Texture(t, x, y, salt);
      Put(p, x, y, c);
    }
}

// ---- symbols and labels ----------------------------------------------------

enum class Symbol { kNone, kLeft, kRight, kUp, kDown, kCheck, kStar, kDot, kDiamond, kBar };

void FillTriangle(KitPicture* p, Symbol s, int32_t cx, int32_t cy, int32_t r, uint16_t colour) {
  for (int32_t dy = -r; dy <= r; ++dy)
    for (int32_t dx = -r; dx <= r; ++dx) {
      // Distance along the arrow's axis and across it.
      int32_t along = 0, across = 0;
      switch (s) {
        case Symbol::kRight: along = dx, across = dy; break;
        case Symbol::kLeft: along = -dx, across = dy; break;
        case Symbol::kDown: along = dy, across = dx; break;
        case Symbol::kUp: along = -dy, across = dx; break;
        default: return;
      }
      // The tip at along = r, the base at along = -r with half-width r.
      const int32_t half = (r - along) / 2;
      if (std::abs(across) > half) continue;
      const bool edge = std::abs(across) == half || along == -r;
      Put(p, cx + dx, cy + dy, edge ? Brighten(colour, -10) : colour);
    }
}

void DrawSymbol(KitPicture* p, Symbol s, uint16_t colour, int32_t radius = 0) {
  const int32_t cx = p->width / 2, cy = p->height / 2;
  const int32_t r = radius > 0 ? radius : std::max(2, std::min(p->width, p->height) / 2 - 4);
  switch (s) {
    case Symbol::kLeft:
    case Symbol::kRight:
    case Symbol::kUp:
    case Symbol::kDown: FillTriangle(p, s, cx, cy, r, colour); break;
    case Symbol::kCheck:
      for (int32_t k = 0; k <= r; ++k) {
        for (int32_t w = 0; w < 2; ++w) {
          Put(p, cx - r + k, cy + k / 2 + w, colour);   // the short stroke
          Put(p, cx - r / 2 + k + r / 2, cy + r / 2 - k + w, colour);   // the long stroke
        }
      }
      break;
    case Symbol::kStar:
    case Symbol::kDot:
    case Symbol::kDiamond:
      for (int32_t dy = -r; dy <= r; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) {
          const bool in = s == Symbol::kDot       ? dx * dx + dy * dy <= r * r
                          : s == Symbol::kDiamond ? std::abs(dx) + std::abs(dy) <= r
                                                  : (std::abs(dx) <= r / 3 || std::abs(dy) <= r / 3 || std::abs(dx) == std::abs(dy));
          if (in) Put(p, cx + dx, cy + dy, colour);
        }
      break;
    case Symbol::kBar:
      // A window laid down to its foot: a bar across the lower half.
      for (int32_t dy = 0; dy < 3; ++dy)
        for (int32_t dx = -r; dx <= r; ++dx) Put(p, cx + dx, cy + r / 2 + dy, colour);
      break;
    case Symbol::kNone: break;
  }
}

// ---- buttons -------------------------------------------------------------

struct ButtonLook {
  int32_t first, last;
  const char* label;
  Symbol symbol;
  uint16_t colour;
};
constexpr uint16_t kRed = Rgb(15, 4, 3), kGreen = Rgb(4, 13, 5), kBlue = Rgb(4, 7, 16), kBronze = Rgb(17, 11, 4);
constexpr uint16_t kGrey = Rgb(10, 10, 12);
// Buttons come in threes: up, then the lit (pointer over) and the pressed
// look, so each of the three shows the same label.
const ButtonLook kButtons[] = {
    {1144, 1146, "Cancel", Symbol::kNone, kRed},     {1147, 1149, "OK", Symbol::kNone, kGreen},
    {1150, 1152, "Cancel", Symbol::kNone, kRed},     {1153, 1155, "OK", Symbol::kNone, kGreen},
    {2071, 2073, "No", Symbol::kNone, kRed},         {2074, 2076, "Yes", Symbol::kNone, kGreen},
    {5507, 5509, "Credits", Symbol::kNone, kBronze}, {5510, 5512, "Intro", Symbol::kNone, kBronze},
    {5513, 5515, "Quit", Symbol::kNone, kRed},       {5516, 5518, "Options", Symbol::kNone, kBronze},
    {5519, 5521, "Account", Symbol::kNone, kBronze}, {5522, 5524, "Register", Symbol::kNone, kBronze},
    {5525, 5527, "Support", Symbol::kNone, kBronze}, {5530, 5532, "Delete", Symbol::kNone, kRed},
    {5533, 5535, "New", Symbol::kNone, kGreen},      {5537, 5539, "", Symbol::kLeft, kBronze},
    {5540, 5542, "", Symbol::kRight, kBronze},       {5608, 5610, "Select", Symbol::kNone, kBlue},
    {2363, 2365, "Zone", Symbol::kNone, kGrey},      {2366, 2368, "Order", Symbol::kNone, kGrey},
    {2369, 2371, "Ping", Symbol::kNone, kGrey},      {250, 251, "", Symbol::kUp, kGrey},
    {252, 253, "", Symbol::kDown, kGrey},            {9013, 9013, "Rating", Symbol::kNone, kBlue},
    {1805, 1807, "Female", Symbol::kNone, kBronze},  {1808, 1810, "Male", Symbol::kNone, kBronze},
    {5602, 5606, "", Symbol::kDown, kGrey},
    // The messenger's buttons, in words a player reads. The party window
    // draws some of the same arts (Send is its Tell, Delete its Kick, the
    // arrow its Leave, Addr its Add), so Send and Delete stay narrow
    // enough for its Tell and Kick columns 45 pixels apart; under the
    // party's Tell and Kick headings they say a message sent and a row
    // deleted. The reply and the web window's Back share one art: a left
    // arrow says both. The buttons are 44 pixels wide, which holds six
    // letters: the sender's card deleted says "Card" in the deleting red
    // (its faces with a mark are the labelled buttons' kit's), Forward and
    // Addresses their usual short forms.
    {4023, 4025, "OK", Symbol::kNone, kGreen},       {4020, 4022, "X", Symbol::kNone, kRed},
    {4002, 4004, "Card", Symbol::kNone, kRed},       {4008, 4010, "Addr", Symbol::kNone, kBlue},
    {4011, 4013, "New", Symbol::kNone, kGreen},      {4014, 4016, "", Symbol::kLeft, kBronze},
    {4017, 4019, "Delete", Symbol::kNone, kRed},     {4026, 4028, "Edit", Symbol::kNone, kBronze},
    {4029, 4031, "Send", Symbol::kNone, kGreen},     {4005, 4007, "Fwd", Symbol::kNone, kBronze},
    // The messenger windows' close and minimise buttons (up, pressed),
    // which the chat windows draw too.
    {2708, 2709, "X", Symbol::kNone, kGrey},         {2710, 2711, "", Symbol::kDown, kGrey},
    // The bill lines' amount arrows, more and fewer, which are the board's
    // thread toggles too (a thread opened and closed).
    {55, 55, "+", Symbol::kNone, kGrey},             {56, 56, "-", Symbol::kNone, kGrey},
    // The demo's other windows: the server layout's buttons, the text
    // menu's, the hue picker's and the amount window's OK, the board
    // message's Reply and Post, the tip window's Previous and Next.
    {4040, 4042, "OK", Symbol::kNone, kGreen},       {4049, 4051, "Cancel", Symbol::kNone, kRed},
    {4043, 4045, "Next", Symbol::kNone, kBronze},    {4046, 4048, "Back", Symbol::kNone, kBronze},
    {5042, 5043, "OK", Symbol::kNone, kGreen},       {5200, 5201, "Cancel", Symbol::kNone, kRed},
    {2311, 2313, "OK", Symbol::kNone, kGreen},       {2141, 2142, "OK", Symbol::kNone, kGreen},
    {2180, 2180, "Reply", Symbol::kNone, kBronze},   {2182, 2182, "Post", Symbol::kNone, kGreen},
    {2508, 2508, "", Symbol::kLeft, kGrey},          {2509, 2509, "", Symbol::kRight, kGrey},
    // The chat windows' and the messenger's close (a chat dialog's Cancel)
    // and minimise buttons, the chat dialog's OK.
    {2708, 2709, "X", Symbol::kNone, kRed},          {2710, 2711, "", Symbol::kBar, kGrey},
    {2714, 2715, "OK", Symbol::kNone, kGreen},
};

int32_t LabelWidth(const std::string& text, int32_t pixelSize) {
  int32_t width = 0;
  for (char ch : text) {
    RasterGlyph g;
    if (RasterGlyphOf(KitFace::kSansBold, pixelSize, char32_t(uint8_t(ch)), false, &g)) width += g.advance;
  }
  return width;
}

// The largest size from `largest` down to `smallest` at which every line
// fits `room`; 0 when none does.
int32_t FittingSize(const std::vector<std::string>& lines, int32_t largest, int32_t smallest, int32_t room) {
  for (int32_t size = largest; size >= smallest; --size) {
    bool fits = true;
    for (const std::string& line : lines) fits = fits && LabelWidth(line, size) <= room;
    if (fits) return size;
  }
  return 0;
}

// Lines centred one under the other on (cx, cy).
void DrawLines(KitPicture* p, const std::vector<std::string>& lines, int32_t size, uint16_t colour, int32_t cx,
               int32_t cy) {
  const int32_t step = size * 4 / 3, first = cy - step * (int32_t(lines.size()) - 1) / 2;
  for (size_t i = 0; i < lines.size(); ++i) KitDrawLabel(p, lines[i], size, true, colour, cx, first + step * int32_t(i));
}

void PaintButton(KitPicture* p, const ButtonLook& look, int32_t state) {
  // The lit look brightens a little only: more takes the contrast from the
  // light label of a small button.
  const uint16_t body = state == 1 ? Brighten(look.colour, 2) : state == 2 ? Brighten(look.colour, -2) : look.colour;
  const bool pressed = state == 2;
  for (int32_t y = 0; y < p->height; ++y)
    for (int32_t x = 0; x < p->width; ++x) {
      const int32_t dx = std::min(x, p->width - 1 - x), dy = std::min(y, p->height - 1 - y);
      if (dx + dy < 2) continue;
      uint16_t c = Brighten(body, 3 - 6 * y / std::max(1, p->height - 1));   // a soft vertical gradient
      if (dx == 0 || dy == 0) c = kInk;
      else if ((x == 1 || y == 1) && !(x == p->width - 2 || y == p->height - 2)) c = Brighten(body, pressed ? -5 : 9);
      else if (x == p->width - 2 || y == p->height - 2) c = Brighten(body, pressed ? 9 : -5);
      Put(p, x, y, c);
    }
  const int32_t shift = pressed ? 1 : 0;
  if (look.symbol != Symbol::kNone) {
    KitPicture sym = Blank(p->width, p->height);
    DrawSymbol(&sym, look.symbol, Rgb(31, 27, 12));
    for (int32_t y = 0; y + shift < p->height; ++y)
      for (int32_t x = 0; x + shift < p->width; ++x)
        if (sym.at(x, y)) Put(p, x + shift, y + shift, sym.at(x, y));
  }
  if (look.label[0]) {
    // Below 20 rows a 9-pixel label loses its letters' shapes: 10 still fits.
    // A label too wide for the button at its size is drawn smaller, or in two
    // lines at its space, as a label cut at the button's edges reads as
    // another word ("New cha").
    const int32_t size = p->height < 20 ? 10 : std::clamp(p->height - 9, 9, 13);
    const int32_t room = p->width - 6, cx = p->width / 2 + shift, cy = p->height / 2 + shift;
    const std::string label = look.label;
    const size_t space = label.find(' ');
    const std::vector<std::string> one{label};
    const int32_t fitting = FittingSize(one, size, 9, room);
    if (!fitting && space != std::string::npos && p->height >= 24) {
      const std::vector<std::string> two{label.substr(0, space), label.substr(space + 1)};
      DrawLines(p, two, std::max(FittingSize(two, std::min(size, (p->height - 4) * 3 / 8), 8, room), 8),
                Rgb(31, 30, 26), cx, cy);
    } else {
      KitDrawLabel(p, label, fitting ? fitting : size, true, Rgb(31, 30, 26), cx, cy);
    }
  }
}

// ---- the art table ---------------------------------------------------------

struct FrameLook {
  int32_t first;
  const Theme* theme;
};
// The context menu's frame is dark under its white entries.
const FrameLook kFrameLooks[] = {{2600, &kStone},     {2620, &kCharcoal}, {3000, &kSmoothParchment},
                                 {3500, &kParchment}, {3600, &kStone},    {5054, &kSlate},
                                 {5100, &kStone},     {9200, &kCharcoal}, {9270, &kMarble}};

int32_t BorderFor(int32_t width, int32_t height) { return std::clamp(std::min(width, height) / 4, 3, 9); }

void PaintWhole(KitPicture* p, const Theme& t, uint32_t salt) {
  const bool all[4] = {true, true, true, true};
  PaintPanel(p, t, all, BorderFor(p->width, p->height), salt);
}

}  // namespace

void KitDrawLabel(KitPicture* picture, const std::string& text, int32_t pixelSize, bool bold, uint16_t colour,
                  int32_t cx, int32_t cy) {
  const KitFace face = bold ? KitFace::kSansBold : KitFace::kSans;
  int32_t ascent = 0, descent = 0;
  if (!RasterMetrics(face, pixelSize, &ascent, &descent)) return;
  std::vector<RasterGlyph> glyphs;
  int32_t width = 0;
  for (char ch : text) {
    RasterGlyph g;
    if (!RasterGlyphOf(face, pixelSize, char32_t(uint8_t(ch)), false, &g)) continue;
    width += g.advance;
    glyphs.push_back(std::move(g));
  }
  // Capital letters centre best on their own height, about ascent * 3 / 4.
  const int32_t capHeight = ascent * 3 / 4;
  const int32_t baseline = cy + capHeight / 2;
  int32_t pen = cx - width / 2;
  for (int32_t pass = 0; pass < 2; ++pass) {
    int32_t x0 = pen;
    for (const RasterGlyph& g : glyphs) {
      for (int32_t y = 0; y < g.height; ++y)
        for (int32_t x = 0; x < g.width; ++x) {
          const uint8_t a = g.at(x, y);
          if (a < 40) continue;
          const int32_t px = x0 + g.left + x + (pass == 0 ? 1 : 0), py = baseline - g.top + y + (pass == 0 ? 1 : 0);
          if (px < 0 || py < 0 || px >= picture->width || py >= picture->height) continue;
          uint16_t& dst = picture->pixels[size_t(py) * size_t(picture->width) + size_t(px)];
          const uint16_t ink = pass == 0 ? kInk : colour;
          dst = dst ? Mix(dst, ink, std::min(256, a + 40)) : (a >= 128 ? ink : dst);
        }
      x0 += g.advance;
    }
  }
}

void KitPaintButton(KitPicture* picture, const char* label, uint16_t colour, int32_t state) {
  PaintButton(picture, ButtonLook{0, 0, label, Symbol::kNone, colour}, state);
}

uint16_t KitChosenTabColour() { return kBronze; }

void KitPaintTab(KitPicture* picture, const std::string& word, uint16_t colour, int32_t centreY) {
  // Where the tabs' words may be broken (before the letter at `at`); a word
  // not listed (one syllable) is never broken: it stands on one line, at a
  // smaller size when it has to.
  struct Break {
    const char* word;
    size_t at;
  };
  static constexpr Break kBreaks[] = {{"Display", 3}, {"Interface", 5}, {"Macros", 2},
                                      {"Combat", 3},  {"Filters", 3}};
  constexpr int32_t kLargest = 12, kSmallest = 9, kLeast = 7, kMargin = 5;
  PaintButton(picture, ButtonLook{0, 0, "", Symbol::kNone, colour}, 0);
  const int32_t room = picture->width - kMargin, cx = picture->width / 2;
  const int32_t cy = centreY < 0 ? picture->height / 2 : centreY;
  const uint16_t letters = Rgb(31, 30, 26);
  if (const int32_t size = FittingSize({word}, kLargest, kSmallest, room)) {
    KitDrawLabel(picture, word, size, true, letters, cx, cy);
    return;
  }
  for (const Break& b : kBreaks)
    if (word == b.word) {
      const std::vector<std::string> halves{word.substr(0, b.at) + "-", word.substr(b.at)};
      DrawLines(picture, halves, std::max(FittingSize(halves, kLargest, kLeast, room), kLeast), letters, cx, cy);
      return;
    }
  KitDrawLabel(picture, word, std::max(FittingSize({word}, kSmallest, kLeast, room), kLeast), true, letters, cx, cy);
}

void KitPaintPanel(KitPicture* picture, bool parchment, uint32_t salt) {
  PaintWhole(picture, parchment ? kParchment : kStone, salt);
}

KitPicture KitDrawnGumpPicture(int32_t number, int32_t width, int32_t height) {
  KitPicture p = Blank(width, height);
  const uint32_t salt = uint32_t(number);
  for (const FrameLook& f : kFrameLooks)
    if (number >= f.first && number <= f.first + 8) {
      const int32_t k = number - f.first, col = k % 3, row = k / 3;
      const bool outer[4] = {col == 0, row == 0, col == 2, row == 2};
      // The message box's broad corners get a broad border; the pieces of a
      // frame share one texture.
      // The small parchment frame is the character list's slots, whose
      // names stand at their top edge: its border stays thin.
      PaintPanel(&p, *f.theme, outer, f.first == 2600 ? 10 : f.first == 3000 ? 2 : 5, uint32_t(f.first));
      return p;
    }
  for (const ButtonLook& b : kButtons)
    if (number >= b.first && number <= b.last) {
      PaintButton(&p, b, number - b.first);
      return p;
    }
  switch (number) {
    case kKitBackpackGump:
      return KitBackpackGumpPicture(width, height);
    case 210:
    case 211:
    case 2510:
    case 2511: {   // the check boxes (the tip window's too), empty and ticked
      const Theme box{Rgb(26, 25, 22), Rgb(8, 8, 9), 0, false};
      const bool all[4] = {true, true, true, true};
      PaintPanel(&p, box, all, 2, salt);
      if (number == 211 || number == 2511) DrawSymbol(&p, Symbol::kCheck, Rgb(3, 14, 3));
      return p;
    }
    case 254: {   // the scroll thumb: a raised grip
      const ButtonLook grip{254, 254, "", Symbol::kNone, Rgb(16, 16, 18)};
      PaintButton(&p, grip, 0);
      for (int32_t y = p.height / 2 - 2; y <= p.height / 2 + 2; y += 2)
        for (int32_t x = 5; x < p.width - 5; ++x) Put(&p, x, y, Rgb(6, 6, 7));
      return p;
    }
    case 255:
    case 256:
    case 257: {   // the scroll column: a sunken trough
      for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x)
          Put(&p, x, y, x == 0 || x == p.width - 1 ? kInk : x == 1 ? Rgb(2, 2, 3) : Brighten(Rgb(5, 5, 6), int32_t(Hash(x, y, 3) % 2)));
      if (number == 257) for (int32_t x = 0; x < p.width; ++x) Put(&p, x, 0, kInk);
      if (number == 255) for (int32_t x = 0; x < p.width; ++x) Put(&p, x, p.height - 1, kInk);
      return p;
    }
    case 2360:
    case 2361:
    case 2362: {   // the list's marks
      const Symbol marks[] = {Symbol::kStar, Symbol::kDiamond, Symbol::kDot};
      const uint16_t colours[] = {Rgb(31, 26, 6), Rgb(8, 24, 31), Rgb(8, 30, 8)};
      DrawSymbol(&p, marks[number - 2360], colours[number - 2360]);
      return p;
    }
    case 1141:
    case 1142:
    case 1143: {   // the play confirmation's password field: a writing line
      // The window writes its "Password" label where the field lies, so the
      // field is open above its line and the label shows through it.
      const uint16_t line = number == 1142 ? Rgb(24, 6, 4) : Rgb(12, 8, 4);
      for (int32_t x = 0; x < p.width; ++x) {
        Put(&p, x, p.height - 2, line);
        Put(&p, x, p.height - 1, kInk);
      }
      for (int32_t y = p.height - 6; y < p.height - 2; ++y) {
        Put(&p, 0, y, kInk);
        Put(&p, 1, y, line);
        Put(&p, p.width - 2, y, line);
        Put(&p, p.width - 1, y, kInk);
      }
      return p;
    }
    case 2443:
    case 2444:
    case 2446:
    case 5210:
    case 5213: {   // text fields: sunken, light inside, as the text written on them is dark
      const Theme field{number == 2444 || number == 5213 ? Rgb(30, 28, 22) : Rgb(26, 23, 16), Rgb(14, 13, 10), 0, false};
      const bool all[4] = {true, true, true, true};
      PaintPanel(&p, field, all, 2, salt);
      return p;
    }
    case 2445:   // the narrow text button: a light face for a dark label
      KitPaintButton(&p, "", Rgb(26, 22, 13), 0);
      return p;
    case 5050:
    case 5051:
    case 5052:
    case 5053:   // the group editor's buttons, up and pressed
      KitPaintButton(&p, "", number < 5052 ? Rgb(4, 13, 5) : Rgb(17, 11, 4), number % 2 == 0 ? 0 : 2);
      return p;
    case 1209:
    case 1210:   // a city on the map, and the chosen one
      DrawSymbol(&p, Symbol::kDiamond, number == 1210 ? Rgb(31, 24, 4) : Rgb(28, 4, 4));
      return p;
    case 5528: {   // the map of the starting cities: parchment with a coast
      PaintWhole(&p, kParchment, salt);
      for (int32_t y = 12; y < p.height - 12; ++y) {
        const int32_t coast = p.width / 2 + int32_t(std::lround(40 * std::sin(y / 23.0)));
        for (int32_t x = coast; x < p.width - 12; ++x) Put(&p, x, y, Brighten(Rgb(12, 17, 25), int32_t(Hash(x, y, 4) % 2)));
      }
      return p;
    }
    case 5031: {   // the row marker
      FillTriangle(&p, Symbol::kRight, p.width / 2, p.height / 2, std::min(p.width, p.height) / 2 - 1, Rgb(31, 26, 8));
      return p;
    }
    case 3604:   // the main menu's floor tile
      for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
          const bool joint = x % 32 == 0 || y % 32 == 0;
          Put(&p, x, y, joint ? Rgb(2, 2, 3) : Brighten(Rgb(6, 6, 8), int32_t(Hash(x / 2, y / 2, 11) % 3) - 1));
        }
      return p;
    case 5500: {   // the main menu's frame: a broad border round the screen
      const bool all[4] = {true, true, true, true};
      PaintPanel(&p, kStone, all, 12, salt);
      for (int32_t y = 12; y < p.height - 12; ++y)
        for (int32_t x = 12; x < p.width - 12; ++x) Put(&p, x, y, 0);
      return p;
    }
    case 5536: {   // the main menu's banner
      const bool all[4] = {true, true, true, true};
      PaintPanel(&p, kWood, all, 4, salt);
      return p;
    }
    case 1418: {   // the emblem over the account window: a round seal
      const int32_t r = std::min(p.width, p.height) / 2 - 1;
      for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
          const int32_t dx = x - p.width / 2, dy = y - p.height / 2, d2 = dx * dx + dy * dy;
          if (d2 > r * r) continue;
          const bool ring = d2 > (r - 4) * (r - 4);
          Put(&p, x, y, ring ? Rgb(27, 21, 7) : Brighten(Rgb(14, 3, 3), int32_t(Hash(x, y, 5) % 3) - 1));
        }
      DrawSymbol(&p, Symbol::kStar, Rgb(30, 26, 10), r / 2);
      return p;
    }
    case 9380:
    case 9381:
    case 9382:
    case 9383:
    case 9384: {   // a parchment scroll: rolled top and bottom, sheet between
      const bool rolled = number == 9380 || number == 9384;
      const bool outer[4] = {true, number == 9380, true, number == 9384};
      PaintPanel(&p, rolled ? kWood : kParchment, outer, rolled ? 4 : 2, 9380);
      return p;
    }
    case 2080:
    case 2081:
    case 2082:
    case 2083: {   // the text windows' scroll: top, two middles and bottom, stacked as one sheet
      const bool outer[4] = {true, number == 2080, true, number == 2083};
      PaintPanel(&p, kSlate, outer, BorderFor(p.width, p.height), 2080);
      return p;
    }
    case 9389:
    case 9390:
    case 9391:
      PaintWhole(&p, kParchment, salt);
      for (int32_t y = 20; y < p.height - 6; y += 17)
        for (int32_t x = 6; x < p.width - 6; ++x) Put(&p, x, y, Rgb(19, 16, 11));
      return p;
    case 2160:
    case 2161:
    case 2162:
    case 2163:   // the shop and its bill, whose rows are dark brown
      PaintWhole(&p, kParchment, salt);
      return p;
    case 1140:   // the query box and the play confirmation, whose fields take light letters (font 1, hue 902)
    case 2070:   // the yes/no box writes its question in light letters
      PaintWhole(&p, kStone, salt);
      return p;
    case 1417:
      PaintWhole(&p, kSlate, salt);
      return p;
    default: break;
  }
  // Any other picture: a bevelled panel.
  PaintWhole(&p, kSlate, salt);
  return p;
}

}  // namespace datakit
