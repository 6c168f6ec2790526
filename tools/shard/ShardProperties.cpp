#include "tools/shard/ShardProperties.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <set>

#include "tools/datakit/PropertyHelpKit.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPropertyNames.h"
#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint16_t kSubPropertyRequest = 0x10, kSubMenuRequest = 0x13, kSubMenu = 0x14, kSubMenuChoice = 0x15;
constexpr uint32_t kNameLine = 1042971;   // "~1_NOTHING~"
constexpr uint32_t kValueLine = 1060658;  // "~1_val~: ~2_val~"
constexpr uint32_t kDurabilityLine = 1060639;
constexpr uint16_t kSystemHue = 0x0035;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct DemoObject {
  std::vector<PropertyLine> lines;
  bool mobile = false;
};

// The lists of the demo's objects: the ground items by what they are, the
// mobiles by name, the player's own body included. Every list holds a line
// besides the name, as a list of the name alone shows the player "No
// significant properties" under it.
std::map<uint32_t, DemoObject> DemoObjects(const DemoWorld& world) {
  std::map<uint32_t, DemoObject> out;
  for (const WorldItem& i : world.items) {
    DemoObject o;
    const bool container = i.serial == 0x40000300;
    o.lines.push_back({kNameLine, container ? u"a sturdy chest" : DemoItemName(i.graphic, i.amount)});
    o.lines.push_back({kValueLine, u"weight\t" + Wide(std::to_string(i.amount * 2)) + u" stones"});
    if (container) o.lines.push_back({kDurabilityLine, u"40\t50"});
    out[i.serial] = o;
  }
  static const char16_t* const kNames[][2] = {
      {u"Aldric", u"profession\tadventurer"}, {u"Brenna", u"companion\tfriendly"}, {u"a winged beast", u"temper\twild"}};
  for (size_t n = 0; n < world.mobiles.size(); ++n) {
    DemoObject o;
    o.mobile = true;
    const bool named = n < std::size(kNames);
    o.lines.push_back({kNameLine, named ? kNames[n][0] : u"someone"});
    o.lines.push_back({kValueLine, named ? kNames[n][1] : u"stranger\there"});
    out[world.mobiles[n].serial] = o;
  }
  return out;
}

}  // namespace

Packet BuildPropertyList(uint32_t serial, int32_t revision, const std::vector<PropertyLine>& lines) {
  PacketWriter w(0xD6, true);
  w.U16(1).U32(serial).U16(0).U32(uint32_t(revision));
  for (const PropertyLine& l : lines) {
    w.U32(l.number).U16(uint16_t(l.arguments.size() * 2));
    // The arguments travel little-endian, unlike the rest of the packet.
    for (char16_t c : l.arguments) w.U8(uint8_t(c)).U8(uint8_t(c >> 8));
  }
  w.U32(0);
  return w.Finish();
}

Packet BuildPropertyRevision(uint32_t serial, int32_t revision) {
  return PacketWriter(0xBF, true).U16(kSubPropertyRequest).U32(serial).U32(uint32_t(revision)).Finish();
}

Packet BuildOlderPropertyLabel(uint32_t serial, uint32_t number) {
  constexpr uint32_t kEndOfLines = 0xFFFFFFFF;
  return PacketWriter(0xBF, true).U16(kSubPropertyRequest).U32(serial).U32(number).U32(kEndOfLines).Finish();
}

Packet BuildContextMenu(uint32_t serial, const std::vector<MenuEntry>& entries) {
  PacketWriter w(0xBF, true);
  w.U16(kSubMenu).U16(1).U32(serial).U8(uint8_t(entries.size()));
  for (const MenuEntry& e : entries) {
    w.U16(e.tag).U16(e.textOffset).U16(e.flags);
    if (e.flags & 0x20) w.U16(e.colour);
  }
  return w.Finish();
}

const std::vector<MenuEntry>& DemoMenu() {
  static const std::vector<MenuEntry> menu = {
      {1, datakit::kMenuTalk},
      {2, datakit::kMenuBuy, 0x20, 0x7FE0},
      {3, datakit::kMenuTrain, 0x02},
      {4, datakit::kMenuSell, 0x01},
  };
  return menu;
}

std::string DemoMenuChoiceName(uint16_t tag) {
  static const char* const kNames[] = {"talk", "buy", "train", "sell"};
  return tag >= 1 && tag <= 4 ? kNames[tag - 1] : "nothing";
}

void AddPropertiesDemo(Script& s, const DemoWorld& world, bool announce, std::shared_ptr<const DemoItems> items) {
  auto objects = std::make_shared<std::map<uint32_t, DemoObject>>(DemoObjects(world));
  // The revisions follow the objects into the world, after the other parts'
  // packets of world entry.
  for (const auto& [serial, object] : *objects)
    if (announce && serial != world.player.serial) s.steps.push_back(Send(BuildPropertyRevision(serial, kDemoPropertyRevision)));
  AddResponder(s, 0xBF, [objects, items](const Packet& p) -> std::vector<Packet> {
    // The sub-commands answered here all name an object.
    if (!PacketHas(p, 5, 4)) return {};
    const uint16_t sub = PacketU16(p, 3);
    const uint32_t serial = PacketU32(p, 5);
    auto it = objects->find(serial);
    // What the shard keeps in its table (the backpack's contents) is listed
    // as the table holds it now.
    if (items && sub == kSubPropertyRequest && it == objects->end())
      if (auto kept = items->items.find(serial); kept != items->items.end())
        return {BuildPropertyList(serial, DemoPropertyRevisionOf(kept->second), DemoPropertiesOf(serial, &kept->second))};
    // Whatever else the client asks about (what the other parts of the demo
    // bring in later) gets a list of its own.
    if (it == objects->end())
      return sub == kSubPropertyRequest ? std::vector<Packet>{BuildPropertyList(serial, kDemoPropertyRevision,
                                                                                DemoPropertiesOf(serial))}
                                        : std::vector<Packet>{};
    switch (sub) {
      case kSubPropertyRequest: return {BuildPropertyList(serial, kDemoPropertyRevision, it->second.lines)};
      case kSubMenuRequest:
        if (!it->second.mobile) return {};
        return {BuildContextMenu(serial, DemoMenu())};
      case kSubMenuChoice: {
        SpeechLine line;
        line.hue = kSystemHue;
        line.name = "System";
        return {BuildUnicodeSpeech(line, "ENU", u"You chose to " + Wide(DemoMenuChoiceName(PacketU16(p, 9))) + u".")};
      }
      default: return {};
    }
  });
}

std::vector<uint32_t> SerialsBroughtIn(const Packet& p) {
  constexpr size_t kContentsEntry = 19;
  std::vector<uint32_t> out;
  if (p.empty()) return out;
  switch (p[0]) {
    case 0x1A:
      if (PacketHas(p, 3, 4)) out.push_back(PacketU32(p, 3) & 0x7FFFFFFF);
      break;
    case 0x25:
    case 0x2E:
      if (PacketHas(p, 1, 4)) out.push_back(PacketU32(p, 1));
      break;
    case 0x3C:
      if (!PacketHas(p, 3, 2)) break;
      for (size_t n = 0, at = 5; n < PacketU16(p, 3) && PacketHas(p, at, 4); ++n, at += kContentsEntry)
        out.push_back(PacketU32(p, at));
      break;
    case 0x78: {
      if (!PacketHas(p, 3, 4)) break;
      out.push_back(PacketU32(p, 3));
      // The worn items follow the mobile's 19 bytes, up to a 0 serial.
      for (size_t at = 19; PacketHas(p, at, 7) && PacketU32(p, at) != 0;) {
        out.push_back(PacketU32(p, at));
        at += (PacketU16(p, at + 4) & 0x8000) ? 9 : 7;
      }
      break;
    }
    default: break;
  }
  return out;
}

void AnnounceLaterProperties(Script& s, size_t from, const DemoWorld& world) {
  const uint32_t player = world.player.serial;
  const auto revisionsOf = [player](const Packet& p, const std::set<uint32_t>& skipped) {
    std::vector<Packet> out;
    for (uint32_t serial : SerialsBroughtIn(p))
      if (serial != player && !skipped.count(serial)) out.push_back(BuildPropertyRevision(serial, kDemoPropertyRevision));
    return out;
  };
  std::set<uint32_t> announced;
  for (const WorldItem& i : world.items) announced.insert(i.serial);
  for (const Mobile& m : world.mobiles) announced.insert(m.serial);
  std::vector<ScriptStep> steps(s.steps.begin(), s.steps.begin() + ptrdiff_t(std::min(from, s.steps.size())));
  for (size_t n = steps.size(); n < s.steps.size(); ++n) {
    steps.push_back(s.steps[n]);
    if (s.steps[n].kind != StepKind::Send) continue;
    for (Packet& revision : revisionsOf(s.steps[n].packet, announced)) steps.push_back(Send(std::move(revision)));
  }
  s.steps = std::move(steps);
  for (auto& [id, responder] : s.responders)
    responder = [inner = std::move(responder), revisionsOf](const Packet& p) {
      std::vector<Packet> replies;
      for (Packet& reply : inner(p)) {
        // An object sent again is announced again: the client asks for
        // nothing it already holds at that revision.
        std::vector<Packet> revisions = revisionsOf(reply, {});
        replies.push_back(std::move(reply));
        for (Packet& r : revisions) replies.push_back(std::move(r));
      }
      return replies;
    };
}

}  // namespace shard
