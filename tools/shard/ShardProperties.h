// The shard's side of object properties and context menus: the demo's
// objects are announced with a property revision after world entry; a
// request for a list (0xBF 0x10) is answered with the object's list (0xD6),
// a request for a menu (0xBF 0x13) with its entries (0xBF 0x14), and the
// entry chosen (0xBF 0x15) is said back to the player as a system message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shard/ShardScript.h"

namespace shard {

// The character-list flags the demo offers with it: context menus and the
// expansion's object properties.
constexpr uint32_t kPropertiesDemoFlags = (1u << 3) | (1u << 5);
constexpr int32_t kDemoPropertyRevision = 1;

struct PropertyLine {
  uint32_t number;
  std::u16string arguments;   // tab-separated
};
// 0xD6 (version 1).
Packet BuildPropertyList(uint32_t serial, int32_t revision, const std::vector<PropertyLine>& lines);
// 0xBF 0x10: the revision of an object's list.
Packet BuildPropertyRevision(uint32_t serial, int32_t revision);
struct MenuEntry {
  uint16_t tag, textOffset, flags = 0, colour = 0;
};
// 0xBF 0x14 (the full form's layout).
Packet BuildContextMenu(uint32_t serial, const std::vector<MenuEntry>& entries);
// The demo's menu: talk, buy, train (shown in the full form only), and
// sell, greyed.
const std::vector<MenuEntry>& DemoMenu();
// What a chosen tag is called in the shard's answer.
std::string DemoMenuChoiceName(uint16_t tag);

// Without `announce` the revisions are not sent (lists and menus are still
// answered when asked for).
void AddPropertiesDemo(Script& script, const DemoWorld& world, bool announce = true);

}  // namespace shard
