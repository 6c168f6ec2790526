/*
 * Keeps the demo's items in one map by serial and answers the client's use, lift and drop requests
 * from it. A lift only marks the item as held and leaves its record in place, so a failed drop can
 * put it back; the drop then rewrites the record or merges it into a pile. The three responders
 * share the same DemoItems, so a lift must come before its drop.
 */
#include "tools/shard/ShardItems.h"

#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardPropertyNames.h"
#include "tools/shard/ShardScript.h"

namespace shard {

namespace {

constexpr uint32_t kGround = 0xFFFFFFFFu;
// A coordinate with this value means that the client chose no spot in the container.
constexpr uint16_t kAnywhere = 0xFFFF;
constexpr uint8_t kCannotLift = 0, kAlreadyHolding = 4;
// A drop anywhere in a container lands here.
constexpr uint16_t kDefaultX = 60, kDefaultY = 70;

ContainedItem Contained(uint32_t serial, const DemoItem& item) {
  return ContainedItem{serial, item.graphic, item.amount, item.x, item.y, item.container, 0};
}

Packet OnGround(uint32_t serial, const DemoItem& item) {
  WorldItem w{};
  w.serial = serial;
  w.graphic = item.graphic;
  w.amount = item.amount;
  w.x = item.x;
  w.y = item.y;
  w.z = item.z;
  return BuildWorldItem(w);
}

// A container and everything inside it, outermost last: nothing may go
// into itself.
bool Inside(const DemoItems& d, uint32_t serial, uint32_t container) {
  // Climbs from container to container until one is not an item, such as the ground (0) or the
  // player. The bound of 64 steps ends the walk even if the records form a ring.
  for (int guard = 0; container && guard < 64; ++guard) {
    if (container == serial) return true;
    auto it = d.items.find(container);
    container = it == d.items.end() ? 0 : it->second.container;
  }
  return false;
}

std::vector<Packet> Use(DemoItems& d, const Packet& p) {
  const uint32_t serial = PacketU32(p, 1);
  // A use of the player opens the paperdoll (ShardPaperdoll.cpp).
  auto it = d.items.find(serial);
  // A nonzero gump id is what makes an item a container; other items get no answer here.
  if (it == d.items.end() || !it->second.gumpId) return {};
  std::vector<ContainedItem> contents;
  // The held item still names its old container, so it is skipped or it would show both there and
  // in the hand.
  for (const auto& [s, item] : d.items)
    if (item.container == serial && s != d.held) contents.push_back(Contained(s, item));
  std::vector<Packet> out{BuildOpenContainer(serial, it->second.gumpId)};
  if (!contents.empty()) out.push_back(BuildContainerContents(contents));
  return out;
}

std::vector<Packet> Lift(DemoItems& d, const Packet& p) {
  const uint32_t serial = PacketU32(p, 1);
  const uint16_t amount = PacketU16(p, 5);
  if (d.held) return {BuildLiftRejected(kAlreadyHolding)};
  auto it = d.items.find(serial);
  // The demo's containers stay where they are.
  if (it == d.items.end() || it->second.gumpId) return {BuildLiftRejected(kCannotLift)};
  d.held = serial;
  std::vector<Packet> out;
  // Part of a stack: the rest stays where it was under a serial of its own.
  if (amount > 0 && amount < it->second.amount) {
    // The lifted part keeps the old serial and the rest gets a new one: taking 10 of 50 coins
    // leaves 10 in hand and a new pile of 40 in the old place. An amount of 0, or one that covers
    // the pile, lifts it whole.
    DemoItem rest = it->second;
    rest.amount = uint16_t(it->second.amount - amount);
    it->second.amount = amount;
    const uint32_t restSerial = d.nextSerial++;
    d.items[restSerial] = rest;
    out.push_back(rest.container ? BuildAddToContainer(Contained(restSerial, rest)) : OnGround(restSerial, rest));
    // The part in hand is a smaller pile: its list names the new amount.
    if (d.announceRevisions) out.push_back(BuildPropertyRevision(serial, DemoPropertyRevisionOf(it->second)));
  }
  return out;
}

std::vector<Packet> Drop(DemoItems& d, const Packet& p) {
  const uint32_t serial = PacketU32(p, 1);
  const uint16_t x = PacketU16(p, 5), y = PacketU16(p, 7);
  // The request holds the serial at 1, x at 5, y at 7, z at 9 as a signed byte, and the target at
  // 10.
  const int8_t z = int8_t(p.size() > 9 ? p[9] : 0);
  const uint32_t target = PacketU32(p, 10);
  auto it = d.items.find(serial);
  if (it == d.items.end() || d.held != serial) return {BuildLiftRejected(kCannotLift)};
  DemoItem& item = it->second;
  // Cleared before the target is looked at, so the hand is empty after each outcome below,
  // refusals included.
  d.held = 0;
  if (target == kGround) {
    item.container = 0;
    item.x = x;
    item.y = y;
    item.z = z;
    return {OnGround(serial, item), BuildDropAccepted()};
  }
  auto into = d.items.find(target);
  // Must come before the merge: an item dropped on itself counts as inside itself, and merging it
  // would erase the very pile it was added to.
  if (into == d.items.end() || Inside(d, serial, target)) {
    // Back where it was.
    return {item.container ? BuildAddToContainer(Contained(serial, item)) : OnGround(serial, item),
            BuildDropAccepted()};
  }
  // Onto a pile of the same kind: the two become one.
  if (!into->second.gumpId && into->second.graphic == item.graphic) {
    into->second.amount = uint16_t(into->second.amount + item.amount);
    const DemoItem pile = into->second;
    const uint32_t pileSerial = target;
    // From here on item refers to an erased entry, so the packets below use the copy in pile and
    // the serial from the request.
    d.items.erase(it);
    std::vector<Packet> out{BuildDeleteObject(serial),
                            pile.container ? BuildAddToContainer(Contained(pileSerial, pile)) : OnGround(pileSerial, pile)};
    if (d.announceRevisions) out.push_back(BuildPropertyRevision(pileSerial, DemoPropertyRevisionOf(pile)));
    out.push_back(BuildDropAccepted());
    return out;
  }
  // The item's record has not been changed, so it remains where it was before the lift.
  if (!into->second.gumpId) return {BuildLiftRejected(kCannotLift)};
  item.container = target;
  // Each axis falls back on its own, so x may be the client's while y is the default.
  item.x = x == kAnywhere ? kDefaultX : x;
  item.y = y == kAnywhere ? kDefaultY : y;
  return {BuildAddToContainer(Contained(serial, item)), BuildDropAccepted()};
}

}  // namespace

Packet BuildOpenContainer(uint32_t serial, uint16_t gumpId) {
  return PacketWriter(0x24, false).U32(serial).U16(gumpId).Finish();
}

Packet BuildAddToContainer(const ContainedItem& i) {
  return PacketWriter(0x25, false)
      .U32(i.serial)
      .U16(i.graphic)
      .U8(0)
      .U16(i.amount)
      .U16(i.x)
      .U16(i.y)
      .U32(i.container)
      .U16(i.hue)
      .Finish();
}

// Unlike the other packets built here, this one varies in length, and the item count goes ahead of
// the entries.
Packet BuildContainerContents(const std::vector<ContainedItem>& items) {
  PacketWriter w(0x3C, true);
  w.U16(uint16_t(items.size()));
  for (const ContainedItem& i : items)
    w.U32(i.serial).U16(i.graphic).U8(0).U16(i.amount).U16(i.x).U16(i.y).U32(i.container).U16(i.hue);
  return w.Finish();
}

Packet BuildAddDemoItem(uint32_t serial, const DemoItem& item) { return BuildAddToContainer(Contained(serial, item)); }

Packet BuildLiftRejected(uint8_t reason) { return PacketWriter(0x27, false).U8(reason).Finish(); }
Packet BuildDropAccepted() { return PacketWriter(0x29, false).Finish(); }
Packet BuildDeleteObject(uint32_t serial) { return PacketWriter(0x1D, false).U32(serial).Finish(); }

std::shared_ptr<DemoItems> BuildDemoItems(uint32_t player, uint16_t x, uint16_t y, int8_t z) {
  auto d = std::make_shared<DemoItems>();
  d->player = player;
  // The last value is the gump id, set only for the backpack and the chest, which makes them the
  // two items that open and cannot be lifted. The backpack's container is the player, which has no
  // record here, so Inside stops there.
  d->items[kDemoBackpack] = DemoItem{datakit::kKitBackpack, 1, player, 0, 0, 0, 60};
  d->items[kDemoCoins] = DemoItem{datakit::kKitCoins, kDemoCoinsAmount, kDemoBackpack, 60, 80, 0, 0};
  d->items[kDemoIngots] = DemoItem{datakit::kKitIngots, 4, kDemoBackpack, 110, 90, 0, 0};
  d->items[kDemoCandle] = DemoItem{datakit::kKitCandle, 1, kDemoBackpack, 150, 110, 0, 0};
  d->items[kDemoChest] = DemoItem{datakit::kKitChest, 1, 0, uint16_t(x + 1), uint16_t(y + 1), z, 62};
  d->items[kDemoChestIngots] = DemoItem{datakit::kKitIngots, 2, kDemoChest, 50, 60, 0, 0};
  return d;
}

void AddItemHandling(Script& s, std::shared_ptr<DemoItems> items) {
  AddResponder(s, 0x06, [items](const Packet& p) { return Use(*items, p); });
  AddResponder(s, 0x07, [items](const Packet& p) { return Lift(*items, p); });
  AddResponder(s, 0x08, [items](const Packet& p) { return Drop(*items, p); });
}

}  // namespace shard
