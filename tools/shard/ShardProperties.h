// The shard's side of object properties and context menus: the demo's
// objects are announced with a property revision after world entry, and
// every object sent later right after it; a
// request for a list (0xBF 0x10) is answered with the object's list (0xD6),
// a request for a menu (0xBF 0x13) with its entries (0xBF 0x14), and the
// entry chosen (0xBF 0x15) is said back to the player as a system message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/shard/ShardScript.h"

namespace shard {

// The character-list flags the demo offers with it: context menus and the
// expansion's object properties.
constexpr uint32_t kExpansionPropertiesFlag = 1u << 5;
constexpr uint32_t kPropertiesDemoFlags = (1u << 3) | kExpansionPropertiesFlag;
constexpr int32_t kDemoPropertyRevision = 1;

struct PropertyLine {
  uint32_t number;
  std::u16string arguments;   // tab-separated
};
// 0xD6 (version 1).
Packet BuildPropertyList(uint32_t serial, int32_t revision, const std::vector<PropertyLine>& lines);
// 0xBF 0x10: the revision of an object's list.
Packet BuildPropertyRevision(uint32_t serial, int32_t revision);
// 0xBF 0x10 in the older form, to a client without the expansion's
// properties: an object's label naming `number`, without lines.
Packet BuildOlderPropertyLabel(uint32_t serial, uint32_t number);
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
// The lists of the items the shard keeps (`items`: the backpack, the
// chest and what they hold) follow the table, a pile's name its amount.
struct DemoItems;
void AddPropertiesDemo(Script& script, const DemoWorld& world, bool announce = true,
                       std::shared_ptr<const DemoItems> items = nullptr);
// The serials a packet brings into the client's world: a ground item
// (0x1A), a mobile and what it wears (0x78), an item put in a container
// (0x25) or worn (0x2E), a container's contents (0x3C).
std::vector<uint32_t> SerialsBroughtIn(const Packet& packet);
// Every object the script sends from step `from` on, and every object its
// responders send, is followed by its property revision, as a server
// announces each object it shows, so the client asks for its list: the
// almanac, the board and its posts, the merchant's goods. Called once the
// demo's parts have all added their steps and responders; the player's own
// serial, and the world's objects that AddPropertiesDemo announces, are left
// out of the steps.
void AnnounceLaterProperties(Script& script, size_t from, const DemoWorld& world);

}  // namespace shard
