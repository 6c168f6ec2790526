// The kit's pictures for the vendor shop, its bill and the trade window:
// their sizes, so that the rows, arrows, totals, signature line, offer
// views and accept boxes the windows place at fixed points fall inside.
#pragma once

#include <cstdint>
#include <vector>

namespace datakit {

// The size of one of these arts; false for any other number.
bool TradeGumpArtSize(int32_t number, int32_t* width, int32_t* height);
void AddTradeGumpArtNumbers(std::vector<int32_t>* numbers);

}  // namespace datakit
