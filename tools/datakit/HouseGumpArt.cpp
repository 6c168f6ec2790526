#include "tools/datakit/HouseGumpArt.h"

#include <string>

#include "tools/datakit/GumpArtStyle.h"
#include "tools/datakit/KitPaint.h"

namespace datakit {

namespace {

constexpr int32_t kLeftEnd = 22000, kMiddle = 22001, kFourFloorsEnd = 22002, kThreeFloorsEnd = 22009;
constexpr int32_t kSetBanner = 22003, kWallsBanner = 22004;
constexpr int32_t kWallsBannerWidth = 100;

// A button's three looks (normal, lit, pressed) from its first art, its
// size and its label.
struct ButtonRun {
  int32_t first, count, width, height;
  const char* label;
};
constexpr ButtonRun kButtons[] = {
    {22050, 3, 40, 20, "Back"},   {22053, 3, 20, 40, "<"},      {22056, 3, 20, 40, ">"},
    {22059, 4, 20, 20, "Alt"},    {22100, 3, 28, 28, "W"},      {22103, 3, 28, 28, "D"},
    {22106, 3, 28, 28, "F"},      {22109, 3, 28, 28, "S"},      {22112, 3, 28, 28, "T"},
    {22115, 3, 28, 28, "M"},      {22118, 3, 28, 26, "E"},      {22121, 3, 28, 26, "P"},
    {22124, 3, 28, 26, "A"},      {22153, 3, 20, 20, "?"},
    // The small floor buttons: floor 1, the middle floors, the top floor
    // (normal, then pressed four arts on).
    {22221, 8, 14, 14, ""},
    // The large floor buttons: top floor, current top floor, middle floors,
    // current middle floor, floor 1, current floor 1.
    {22250, 18, kKitHouseLargeFloorWidth, kKitHouseLargeFloorHeight, ""},
    // The floor-view buttons: top floor, middle floors, floor 1, each shown,
    // translucent and hidden.
    {22300, 27, 40, 20, ""},
};
constexpr int32_t kDoorMarks = 22400, kDoorMarkCount = 8;

const uint16_t kStone = Solid(9, 10, 12), kStoneLight = Solid(17, 18, 20), kStoneDark = Solid(4, 4, 5);
const uint16_t kGold = Solid(27, 21, 6), kLabel = Solid(30, 29, 24);

void Fill(KitPicture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t c) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) Put(p, x, y, c);
}

// Textured stone with a lit top edge and a dark bottom edge.
void Stone(KitPicture* p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t salt) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x) Put(p, x, y, Brighten(kStone, int32_t(Hash(x, y, salt) % 3)));
  Fill(p, x0, y0, x1, y0 + 2, kStoneLight);
  Fill(p, x0, y1 - 2, x1, y1, kStoneDark);
}

// The strip's pieces frame the cell area (x 121..517, y 36..155 of the
// window, 19..138 of the piece): solid above and below it, open over it.
KitPicture StripPiece(int32_t number) {
  const int32_t width = number == kLeftEnd ? kKitHouseLeftWidth : number == kMiddle ? 16 : kKitHouseRightWidth;
  KitPicture p = Blank(width, kKitHouseStripHeight);
  if (number == kMiddle) {
    Stone(&p, 0, 0, width, 19, uint32_t(number));
    Stone(&p, 0, 139, width, kKitHouseStripHeight, uint32_t(number));
    return p;
  }
  Stone(&p, 0, 0, width, kKitHouseStripHeight, uint32_t(number));
  if (number == kLeftEnd) {
    // The counters' well: the component count, colon and fixtures.
    Fill(&p, 36, 118, 110, 140, kStoneDark);
  } else {
    Fill(&p, 4, 118, 80, 140, kStoneDark);   // the cost
    KitDrawLabel(&p, number == kFourFloorsEnd ? "4 floors" : "3 floors", 9, false, kGold, width / 2, 8);
  }
  return p;
}

KitPicture Banner(int32_t number) {
  KitPicture p = Blank(number == kSetBanner ? 200 : kWallsBannerWidth, number == kSetBanner ? 20 : 14);
  Fill(&p, 0, 0, p.width, p.height, Solid(14, 9, 4));
  Fill(&p, 0, 0, p.width, 1, kGold);
  Fill(&p, 0, p.height - 1, p.width, p.height, kGold);
  // The window puts the alternate-pieces toggle over the banner's left
  // part: the title stands to its right.
  if (number == kWallsBanner)
    KitDrawLabel(&p, "walls", 9, false, kLabel, (kKitWallsBannerToggleRight + p.width) / 2, p.height / 2);
  return p;
}

std::string FloorLabel(int32_t number) {
  if (number >= 22300) {
    const int32_t k = number - 22300, set = k / 9, look = (k % 9) / 3;
    const char* floors[] = {"top", "mid", "1st"};
    const char* looks[] = {"all", "half", "none"};
    if (set == 2) {   // floor 1's set lists hidden before translucent
      const char* floorOne[] = {"all", "none", "half"};
      return std::string(floors[set]) + " " + floorOne[look];
    }
    return std::string(floors[set]) + " " + looks[look];
  }
  if (number >= 22250) {
    const int32_t k = number - 22250, set = k / 6;
    const char* floors[] = {"Top", "Mid", "1"};
    return std::string(floors[set]) + ((k % 6) >= 3 ? "*" : "");
  }
  const int32_t k = number - 22221;
  const char* small[] = {"1", "m", "m", "t"};
  return small[k % 4];
}

}  // namespace

bool IsKitHouseGumpArt(int32_t number) {
  if (number == kLeftEnd || number == kMiddle || number == kFourFloorsEnd || number == kThreeFloorsEnd ||
      number == kSetBanner || number == kWallsBanner)
    return true;
  for (const ButtonRun& run : kButtons)
    if (number >= run.first && number < run.first + run.count) return true;
  return number >= kDoorMarks && number < kDoorMarks + kDoorMarkCount;
}

void AddHouseGumpArtNumbers(std::vector<int32_t>* numbers) {
  for (int32_t n : {kLeftEnd, kMiddle, kFourFloorsEnd, kThreeFloorsEnd, kSetBanner, kWallsBanner})
    numbers->push_back(n);
  for (const ButtonRun& run : kButtons)
    for (int32_t k = 0; k < run.count; ++k) numbers->push_back(run.first + k);
  for (int32_t k = 0; k < kDoorMarkCount; ++k) numbers->push_back(kDoorMarks + k);
}

KitPicture KitHouseGumpPicture(int32_t number) {
  if (number == kLeftEnd || number == kMiddle || number == kFourFloorsEnd || number == kThreeFloorsEnd)
    return StripPiece(number);
  if (number == kSetBanner || number == kWallsBanner) return Banner(number);
  if (number >= kDoorMarks && number < kDoorMarks + kDoorMarkCount) {
    KitPicture p = Blank(20, 20);
    Fill(&p, 2, 2, 18, 18, Solid(16, 10, 4));
    Fill(&p, 6, 4, 14, 18, Solid(6, 3, 1));
    return p;
  }
  for (const ButtonRun& run : kButtons) {
    if (number < run.first || number >= run.first + run.count) continue;
    KitPicture p = Blank(run.width, run.height);
    const bool floorArt = number >= 22221;
    const std::string label = floorArt ? FloorLabel(number) : run.label;
    // Normal, lit, pressed; the runs of floor arts have no lit look.
    const int32_t state = floorArt ? 0 : (number - run.first) % 3;
    const bool current = floorArt && number >= 22250 && number < 22300 && (number - 22250) % 6 >= 3;
    const bool pressed = floorArt && ((number >= 22225 && number <= 22228) || (number >= 22250 && (number - 22250) % 3 == 2));
    KitPaintButton(&p, label.c_str(), current ? kGold : Solid(6, 9, 16), pressed ? 2 : state);
    return p;
  }
  return Blank(4, 4);
}

}  // namespace datakit
