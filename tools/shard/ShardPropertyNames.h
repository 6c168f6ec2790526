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

struct DemoItem;

// "3 gold coins", "5 iron ingots", "a candle", ... by the kit's graphics.
std::u16string DemoItemName(uint16_t graphic, uint16_t amount);
// The list of an object the demo's world does not list at entry: its name
// and one line more. A pile the shard keeps (`kept`, null for none) is
// named with the amount it holds now.
std::vector<PropertyLine> DemoPropertiesOf(uint32_t serial, const DemoItem* kept = nullptr);
// The revision of a kept item's list: a pile's changes with its amount, so
// that a client holding the list of the old amount asks again.
int32_t DemoPropertyRevisionOf(const DemoItem& kept);

}  // namespace shard
