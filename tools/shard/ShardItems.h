// The demo's items as a server keeps them: the player's backpack with a
// stack of coins among its contents, a chest on the ground, and the answers
// to using (0x06: a container opens with 0x24 and 0x3C), lifting (0x07) and
// dropping (0x08) them: accepted, or refused with 0x27.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "tools/shard/ShardPackets.h"

namespace shard {

struct Script;

// 0x24: the window of a container, by gump id.
Packet BuildOpenContainer(uint32_t serial, uint16_t gumpId);
// 0x25: one item put into a container at x, y.
struct ContainedItem {
  uint32_t serial;
  uint16_t graphic;
  uint16_t amount = 1;
  uint16_t x, y;
  uint32_t container;
  uint16_t hue = 0;
};
Packet BuildAddToContainer(const ContainedItem& item);
// 0x3C: a container's contents.
Packet BuildContainerContents(const std::vector<ContainedItem>& items);
// 0x27: a lift refused with its reason; 0x29: a drop accepted.
Packet BuildLiftRejected(uint8_t reason);
Packet BuildDropAccepted();
// 0x1D: an object deleted.
Packet BuildDeleteObject(uint32_t serial);

// Where each of the demo's items is, as the shard keeps it.
struct DemoItem {
  uint16_t graphic = 0;
  uint16_t amount = 1;
  uint32_t container = 0;   // 0: on the ground; a mobile's serial: worn
  uint16_t x = 0, y = 0;
  int8_t z = 0;
  uint16_t gumpId = 0;      // containers: their window
};
struct DemoItems {
  std::map<uint32_t, DemoItem> items;
  uint32_t held = 0;        // the item lifted, 0 for none
  uint32_t player = 0;
  uint32_t nextSerial = 0x40000400;
  // Whether a pile whose amount changed announces its list's new revision
  // (the demo's property revisions are on).
  bool announceRevisions = true;
};

// 0x25 for one of the demo's items in its container, as the shard keeps it.
Packet BuildAddDemoItem(uint32_t serial, const DemoItem& item);

// Serials and places of the demo's items.
constexpr uint32_t kDemoBackpack = 0x40000200, kDemoCoins = 0x40000201, kDemoIngots = 0x40000202,
                   kDemoCandle = 0x40000203, kDemoChest = 0x40000300, kDemoChestIngots = 0x40000301;
constexpr uint8_t kBackpackLayer = 21;
// The coins the player starts with.
constexpr uint16_t kDemoCoinsAmount = 50;

// The demo's items of a player standing at (x, y, z): its backpack
// (worn) and a chest beside it.
std::shared_ptr<DemoItems> BuildDemoItems(uint32_t player, uint16_t x, uint16_t y, int8_t z);
// The responders to 0x06, 0x07 and 0x08 on the demo's items.
void AddItemHandling(Script& s, std::shared_ptr<DemoItems> items);

}  // namespace shard
