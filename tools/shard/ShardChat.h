// The demo's conference chat. The client's first request without a name is
// asked for one; with a name the chat opens on the conference "General",
// with "Traders" (password "gold") beside it, Brenna (who keeps the chat),
// the player and a muted visitor in the user list, and Brenna's greeting.
// A plain line comes back under the player's own name; a line or a private
// message naming Brenna brings two private answers from her, two and four
// seconds later. Joining
// ('b' with the quoted name, then the password for "Traders") and creating
// ('c' name, "{password}" after it) conferences work; leaving ('X') is noted.
#pragma once

#include <string>

#include "tools/shard/ShardScript.h"

namespace shard {

constexpr const char* kChatTradersPassword = "gold";

// 0xB9: the features the shard grants, the chat among them.
Packet BuildChatFeatures();
// 0xB2: the sub-command, the language code and the two texts.
Packet BuildChatCommand(uint16_t sub, const std::u16string& one, const std::u16string& two);
// 0xB3: a chat text of a message type.
Packet BuildChatText(uint16_t type, const std::u16string& text);

// What the client's chat packets carry: 0xB5's name; 0xB3's code and
// argument.
std::u16string ReadChatOpenName(const Packet& p);
struct ChatAction {
  bool valid = false;
  char16_t code = 0;
  std::u16string argument;
};
ChatAction ReadChatAction(const Packet& p);

// The malformed checks: 0xB5's name field (zeros after the name's end),
// 0xB3's code (a command word's letter, 'a', 'c' or 'X') and its argument,
// which ends with its 0 unit at the packet's end.
std::string CheckChatOpen(const Packet& p);
std::string CheckChatAction(const Packet& p);

void AddChatDemo(Script& script);

}  // namespace shard
