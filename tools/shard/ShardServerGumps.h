// The shard's server-described windows: words the player says open them (a
// layout window with every element kind, an item menu, a text menu, a
// number query, a dye request, a tip, a notice and a rename prompt), and
// the client's answers are read field by field and acknowledged with a
// system message that names what was chosen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardScript.h"

namespace shard {

constexpr uint32_t kDemoGumpSerial = 0x40002501;
constexpr uint32_t kDemoGumpId = 0x00002501;
constexpr uint32_t kDemoItemMenuSerial = 0x40002502;
constexpr uint32_t kDemoTextMenuSerial = 0x40002503;
constexpr uint16_t kDemoMenuId = 0x0025;
constexpr uint32_t kDemoQuerySerial = 0x40002504;
constexpr uint16_t kDemoQueryId = 7;
constexpr uint32_t kDemoDyeSerial = 0x40002505;
constexpr uint32_t kDemoPromptSerial = 0x40002506;
constexpr uint32_t kDemoPromptId = 9;

// The layout and lines of the demo's window.
std::string DemoGumpLayout();
std::vector<std::u16string> DemoGumpLines();

Packet BuildGenericGump(uint32_t serial, uint32_t gumpId, uint32_t x, uint32_t y, const std::string& layout,
                        const std::vector<std::u16string>& lines);
struct ItemMenuEntry {
  uint16_t graphic = 0, hue = 0;
  std::string name;
};
Packet BuildMenu(uint32_t serial, uint16_t menuId, const std::string& caption, const std::vector<ItemMenuEntry>& entries);
Packet BuildTextQuery(uint32_t serial, uint16_t queryId, const std::string& caption, uint8_t cancellable,
                      uint8_t style, uint32_t limit, const std::string& description);
Packet BuildHueRequest(uint32_t serial, uint16_t graphic, uint16_t second);
Packet BuildTip(uint8_t type, uint32_t number, const std::string& text);
Packet BuildPrompt(uint32_t serial, uint32_t id, const std::string& text);

// A layout window's answer read back: "" and the fields when its counts fit
// its length exactly, else what is wrong.
struct GumpReply {
  uint32_t serial = 0, gumpId = 0, button = 0;
  std::vector<uint32_t> switches;
  std::vector<std::pair<uint16_t, std::u16string>> entries;
};
std::string ReadGumpReply(const Packet& packet, GumpReply* out);
// The client's answers' own checks (for the shard's packet rules).
std::string CheckGumpReply(const Packet& packet);
std::string CheckTextEntryAnswer(const Packet& packet);
std::string CheckPromptAnswer(const Packet& packet);

// The words that open the windows and the answers' acknowledgements.
void AddServerGumpsDemo(Script& script, const DemoWorld& world);

}  // namespace shard
