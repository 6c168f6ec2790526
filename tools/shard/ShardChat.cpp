/*
 * Plays a small conference chat for one client: builds the shard's chat packets, reads and checks
 * the client's, and keeps the name and the conference list in a ChatState shared by two
 * responders. 0xB5 settles the name, asking for it when needed, and then Open sends the whole
 * opening sequence. 0xB3 carries a one-letter action, which is answered at once by Join, Create or
 * a single line. Brenna's private answers take another way, through the script's delayed packets.
 */
#include "tools/shard/ShardChat.h"

#include <memory>
#include <vector>

namespace shard {

namespace {

constexpr uint16_t kAskName = 1003, kOpen = 1005, kAddConference = 1000, kUser = 1006, kClearUsers = 1008,
                   kJoined = 1009;
constexpr uint16_t kMessage = 37, kOwnMessage = 38, kPrivate = 39;
constexpr uint16_t kSystemType = 5;
// The private message's code: the first command menu item's word.
constexpr char16_t kPrivateCode = u'e';
constexpr uint32_t kFirstAnswerMs = 2000, kSecondAnswerMs = 4000;
constexpr size_t kNameUnits = 30;
constexpr uint16_t kChatFeature = 0x0002;

struct Conference {
  std::u16string name;
  std::u16string password;
};

struct ChatState {
  bool askedName = false;
  std::u16string name;
  std::vector<Conference> conferences;
  bool left = false;
};

// Each char becomes one 16-bit unit unchanged, which is right for plain ASCII text only.
std::u16string Wide(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

bool NamesBrenna(const std::u16string& text) {
  std::u16string lower;
  // Only A to Z are folded, enough to find "BRENNA" or "Brenna" anywhere in the text, even inside
  // a longer word.
  for (char16_t c : text) lower += c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
  return lower.find(u"brenna") != std::u16string::npos;
}

std::vector<Packet> Open(ChatState& chat) {
  const std::u16string& me = chat.name;
  std::vector<Packet> out = {BuildChatCommand(kOpen, me, u"")};
  for (const Conference& c : chat.conferences)
    out.push_back(BuildChatCommand(kAddConference, c.name, c.password.empty() ? u"0" : u"1"));
  // The user list is cleared before the conference is named, so that the
  // conference line names it.
  out.push_back(BuildChatCommand(kClearUsers, u"", u""));
  out.push_back(BuildChatCommand(kJoined, u"General", u""));
  out.push_back(BuildChatCommand(kUser, u"1Brenna", u""));
  // The text is a digit followed directly by the name. Message lines put the same digit before the
  // speaker, as "1Brenna" does both here and in the greeting.
  out.push_back(BuildChatCommand(kUser, u"0" + me, u""));
  out.push_back(BuildChatCommand(kUser, u"2Visitor", u""));
  out.push_back(BuildChatCommand(kMessage, u"1Brenna", u"Welcome to the chat, " + me + u"!"));
  out.push_back(BuildChatText(kSystemType, u"The loopback shard keeps two conferences today."));
  return out;
}

// '"Traders" gold': the quoted name and what follows it after one space.
std::vector<Packet> Join(ChatState& chat, const std::u16string& argument) {
  // For '"Traders" gold' the closing quote is at 8, so the name is the 7 units from 1 and the
  // password starts at 10, past the space. Without an opening quote the whole argument is the
  // name; without a closing one, all that follows the first quote is.
  std::u16string name = argument, password;
  if (!argument.empty() && argument[0] == u'"') {
    const size_t close = argument.find(u'"', 1);
    name = argument.substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1);
    if (close != std::u16string::npos && close + 1 < argument.size())
      password = argument.substr(close + (argument[close + 1] == u' ' ? 2 : 1));
  }
  for (const Conference& c : chat.conferences) {
    if (c.name != name) continue;
    // The comparison is exact both ways: a conference without a password refuses a join that
    // brings one.
    if (c.password != password)
      return {BuildChatText(kSystemType, u"The password of " + name + u" is not that one.")};
    return {BuildChatCommand(kJoined, name, u""), BuildChatText(kSystemType, u"You are talking in " + name + u".")};
  }
  return {BuildChatText(kSystemType, u"There is no conference " + name + u".")};
}

// 'name{password}'.
std::vector<Packet> Create(ChatState& chat, const std::u16string& argument) {
  std::u16string name = argument, password;
  const size_t brace = argument.find(u'{');
  // For "Guild{red}" the brace is at 5 and the size 10, so the password is the 3 units from 6. If
  // the last unit is not a closing brace, the whole argument stays the name and there is no
  // password.
  if (brace != std::u16string::npos && argument.back() == u'}') {
    name = argument.substr(0, brace);
    password = argument.substr(brace + 1, argument.size() - brace - 2);
  }
  chat.conferences.push_back({name, password});
  return {BuildChatCommand(kAddConference, name, password.empty() ? u"0" : u"1"), BuildChatCommand(kJoined, name, u"")};
}

}  // namespace

Packet BuildChatFeatures() {
  // The top bit says the rest is the feature word itself.
  PacketWriter w(0xB9, false);
  // The word sent is 0x8002.
  w.U16(0x8000 | kChatFeature);
  return w.Finish();
}

Packet BuildChatCommand(uint16_t sub, const std::u16string& one, const std::u16string& two) {
  PacketWriter w(0xB2, true);
  w.U16(sub).Text("ENU", 4);
  for (char16_t u : one) w.U16(u);
  // Each text ends with its own 0 unit, so an empty one still takes two bytes and the reader can
  // tell the first from the second.
  w.U16(0);
  for (char16_t u : two) w.U16(u);
  w.U16(0);
  return w.Finish();
}

Packet BuildChatText(uint16_t type, const std::u16string& text) {
  PacketWriter w(0xB3, true);
  // The language code comes before the type here, whereas 0xB2 puts its sub-command first.
  w.Text("ENU", 4).U16(type);
  for (char16_t u : text) w.U16(u);
  w.U16(0);
  return w.Finish();
}

std::u16string ReadChatOpenName(const Packet& p) { return PacketText16(p, 2, kNameUnits); }

ChatAction ReadChatAction(const Packet& p) {
  ChatAction a;
  // The 11 bytes are id, length, four of language, the code at 7 and at least the argument's 0
  // unit at 9.
  if (p.size() < 11 || p[0] != 0xB3) return a;
  a.code = char16_t(PacketU16(p, 7));
  a.argument = PacketText16(p, 9);
  a.valid = true;
  return a;
}

std::string CheckChatOpen(const Packet& p) {
  bool ended = false;
  // The name is a fixed field of 30 units from byte 2. A name that fills all 30 has no 0 unit and
  // still passes.
  for (size_t i = 0; i < kNameUnits; ++i) {
    const uint16_t u = PacketU16(p, 2 + 2 * i);
    if (ended && u) return "the name field holds units after the name's end";
    if (!u) ended = true;
  }
  return std::string();
}

std::string CheckChatAction(const Packet& p) {
  const char16_t code = char16_t(PacketU16(p, 7));
  const bool known = (code >= u'a' && code <= u'z') || code == u'A' || code == u'X';
  if (!known) return "the action code " + std::to_string(code) + " is none of the chat's";
  if ((p.size() - 9) % 2 != 0) return "the argument is not whole units";
  // The loop stops short of the last unit, which the next test wants to be 0. For "hi" in a
  // 15-byte packet it looks at 9 and 11 and leaves 13.
  for (size_t at = 9; at + 2 < p.size(); at += 2)
    if (PacketU16(p, at) == 0) return "the argument's 0 unit is not at the packet's end";
  if (PacketU16(p, p.size() - 2) != 0) return "the argument does not end with a 0 unit";
  return std::string();
}

void AddChatDemo(Script& script) {
  auto chat = std::make_shared<ChatState>();
  chat->conferences = {{u"General", u""}, {u"Traders", Wide(kChatTradersPassword)}};
  // The pointer is copied into the 0xB3 responder now, so script.later must be set before this
  // call.
  std::shared_ptr<LaterPackets> later = script.later;
  AddResponder(script, 0xB5, [chat](const Packet& p) {
    const std::u16string name = ReadChatOpenName(p);
    if (!name.empty()) chat->name = name;
    // A request without a name is asked for one the first time, and again as long as none is
    // known. Once asked, an empty request opens the chat under the name kept from before.
    if (chat->name.empty() || (name.empty() && !chat->askedName)) {
      chat->askedName = true;
      return std::vector<Packet>{BuildChatCommand(kAskName, u"", u"")};
    }
    chat->left = false;
    return Open(*chat);
  });
  AddResponder(script, 0xB3, [chat, later](const Packet& p) {
    const ChatAction a = ReadChatAction(p);
    if (!a.valid) return std::vector<Packet>{};
    // A line or a private message naming Brenna: she answers privately,
    // twice, a little later.
    if ((a.code == u'a' || a.code == kPrivateCode) && NamesBrenna(a.argument)) {
      // These are queued, not returned, so they come after the line's own echo. The texts are
      // built now, with the name the player has at this moment.
      later->Add(kFirstAnswerMs, BuildChatCommand(kPrivate, u"1Brenna", u"You called? I am weaving."));
      later->Add(kSecondAnswerMs, BuildChatCommand(kPrivate, u"1Brenna", u"Come by the well, " + chat->name + u"."));
    }
    switch (a.code) {
      case u'a': return std::vector<Packet>{BuildChatCommand(kOwnMessage, u"0" + chat->name, a.argument)};
      // The sender gets no echo of a private message; only one naming Brenna has any effect,
      // through the answers queued above.
      case kPrivateCode: return std::vector<Packet>{};
      case u'b': return Join(*chat, a.argument);
      case u'c': return Create(*chat, a.argument);
      case u'X': chat->left = true; return std::vector<Packet>{};
      default: return std::vector<Packet>{BuildChatText(kSystemType, Wide("The demo's chat does not do that."))};
    }
  });
}

}  // namespace shard
