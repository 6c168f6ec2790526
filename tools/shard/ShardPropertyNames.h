// What the demo's objects are called in their property lists: the items by
// their graphic, the objects the other parts of the demo bring in by their
// serial, so that every object a player can rest the pointer on reads as
// what it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shard/ShardProperties.h"

namespace shard {

// "3 gold coins", "5 iron ingots", "a candle", ... by the kit's graphics.
std::u16string DemoItemName(uint16_t graphic, uint16_t amount);
// The list of an object the demo's world does not list at entry: its name
// and one line more.
std::vector<PropertyLine> DemoPropertiesOf(uint32_t serial);

}  // namespace shard
