#include "tools/datakit/StatusGumpArt.h"

#include "tools/datakit/GumpArtStyle.h"
#include "tools/datakit/KitPaint.h"

namespace datakit {

namespace {

struct ArtSize {
  int32_t first, last, width, height;
};

// The health bar under a mobile: the client fills it from x 0 to at most 34
// pixels, so the bar is a well from x 1 to 33 inside a one-pixel rim; what is
// not filled shows the dark well, which says how much health is gone.
constexpr int32_t kTargetBar = 4200, kTargetFill = 4201, kTargetFillMost = 34, kTargetBarWidth = kTargetFillMost + 1;

constexpr ArtSize kSizes[] = {
    {40, 41, 109, 11},        // a party member's value bar and fill
    {2051, 2052, 150, 56},    // the player's bar, another mobile's
    {2053, 2054, 109, 11},    // value bar and fill
    {2055, 2055, 150, 56},    // the player's bar in war mode
    {2056, 2057, 109, 11},    // poisoned and frozen fills
    {2110, 2110, 290, 215},   // the fighting-style window
    {2111, 2116, 44, 22},     // its mode buttons
    {2119, 2130, 46, 22},     // its close, apply, default and OK buttons
    {2131, 2131, 80, 30},     // its minimised face
    {4200, 4201, kTargetBarWidth, 8},   // the target bar and its fill
    {10860, 10860, 420, 180}, // the full status window
};

// The fills and their colours (the hued ones grey, so that a hue shows).
struct Fill {
  int32_t number;
  uint16_t colour;
};
constexpr Fill kFills[] = {{41, Rgb(24, 24, 24)}, {2054, Rgb(4, 10, 28)}, {2056, Rgb(4, 24, 4)},
                           {2057, Rgb(28, 24, 4)}};

// The player's bar shows hits, mana and stamina from x 34 at these rows
// (each bar 11 high); the 34 columns left of them hold the bars' names.
constexpr int32_t kOwnBar = 2051, kOwnWarBar = 2055;
constexpr int32_t kValueBarsX = 34, kValueBarHeight = 11;
constexpr int32_t kValueBarRows[3] = {12, 25, 38};
constexpr const char* kValueBarNames[3] = {"Hits", "Mana", "Stam"};

}  // namespace

bool StatusGumpArtSize(int32_t number, int32_t* width, int32_t* height) {
  for (const ArtSize& s : kSizes)
    if (number >= s.first && number <= s.last) {
      *width = s.width;
      *height = s.height;
      return true;
    }
  return false;
}

void AddStatusGumpArtNumbers(std::vector<int32_t>* numbers) {
  for (const ArtSize& s : kSizes)
    for (int32_t n = s.first; n <= s.last; ++n) numbers->push_back(n);
}

bool KitStatusFillPicture(int32_t number, KitPicture* out) {
  for (const Fill& f : kFills) {
    if (f.number != number) continue;
    int32_t w = 0, h = 0;
    StatusGumpArtSize(number, &w, &h);
    *out = Blank(w, h);
    for (uint16_t& px : out->pixels) px = f.colour;
    return true;
  }
  return false;
}

bool KitTargetBarPicture(int32_t number, KitPicture* out) {
  if (number != kTargetBar && number != kTargetFill) return false;
  int32_t w = 0, h = 0;
  StatusGumpArtSize(number, &w, &h);
  *out = Blank(w, h);
  // Both are hued (the rim by the mobile's notoriety, the fill by health or
  // poison), and a hue follows the red channel: the rim is light, the well
  // dark, the fill light grey; the fill's rim stays transparent.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      if (number == kTargetBar) Put(out, x, y, rim ? Rgb(28, 28, 28) : Rgb(5, 5, 5));
      else if (!rim) Put(out, x, y, Rgb(24, 24, 24));
    }
  return true;
}

bool KitOwnStatusBarPicture(int32_t number, KitPicture* out) {
  if (number != kOwnBar && number != kOwnWarBar) return false;
  int32_t w = 0, h = 0;
  StatusGumpArtSize(number, &w, &h);
  *out = KitDrawnGumpPicture(number, w, h);
  for (int32_t i = 0; i < 3; ++i)
    KitDrawLabel(out, kValueBarNames[i], 9, true, Rgb(31, 30, 26), kValueBarsX / 2 + 1,
                 kValueBarRows[i] + kValueBarHeight / 2);
  return true;
}

}  // namespace datakit
