// The gump texts of the numbers the demo shows as tooltips: a window or a
// button whose tooltip comes from its art's number reads the gump text of
// that number, so every art the demo's windows and buttons draw gets a short
// text of what it is or what a click on it does. Other numbers keep their
// placeholder text, which names the number.
#pragma once

#include <cstdint>

namespace datakit {

// The localised string the loopback shard's demo layout names as its
// title's tooltip: a server's layout gives its tooltips as string numbers.
constexpr int32_t kKitShardWindowTooltip = 1070001;

// The English or German text of a gump number, or null when the kit names
// none for it.
const char* KitGumpTextOf(int32_t number, bool german);

}  // namespace datakit
