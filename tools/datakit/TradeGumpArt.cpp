#include "tools/datakit/TradeGumpArt.h"

namespace datakit {

namespace {

struct ArtSize {
  int32_t first, last, width, height;
};

constexpr ArtSize kSizes[] = {
    {57, 57, 10, 6},          // the shop's row separator: left piece,
    {58, 58, 24, 6},          // middle,
    {59, 59, 10, 6},          // right
    {2150, 2150, 310, 200},   // the trade window
    {2151, 2154, 16, 16},     // its accept box: off, off pressed, on, on pressed
    {2160, 2160, 260, 250},   // the shop, buying
    {2161, 2161, 260, 230},   // the bill, buying
    {2162, 2162, 260, 250},   // the shop, selling
    {2163, 2163, 260, 230},   // the bill, selling
};

}  // namespace

bool TradeGumpArtSize(int32_t number, int32_t* width, int32_t* height) {
  for (const ArtSize& s : kSizes)
    if (number >= s.first && number <= s.last) {
      *width = s.width;
      *height = s.height;
      return true;
    }
  return false;
}

void AddTradeGumpArtNumbers(std::vector<int32_t>* numbers) {
  for (const ArtSize& s : kSizes)
    for (int32_t n = s.first; n <= s.last; ++n) numbers->push_back(n);
}

}  // namespace datakit
