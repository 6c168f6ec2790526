/*
 * Opens one of the shard's windows when the player says its word and reports the client's answer
 * as a system message. AddServerGumpsDemo registers both halves; they share no state beyond the
 * fixed serials and ids, so an answer is recognised by the number its window was sent with. The
 * Build functions write packets, the Read and Check functions test an answer's lengths, and the
 * responders for layout windows, queries and prompts run those tests before they use the text.
 */
#include "tools/shard/ShardServerGumps.h"

#include <cstdio>

#include "tools/datakit/GumpTextKit.h"
#include "tools/datakit/WorldKit.h"
#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

constexpr uint8_t kSystemType = 1;
constexpr uint8_t kTipType = 0, kNoticeType = 2;
constexpr uint8_t kStyleNumber = 2;
constexpr uint32_t kVirtueGumpId = 461;

Packet SystemText(const std::string& text) {
  return BuildAsciiSpeech(SpeechLine{0xFFFFFFFF, 0, kSystemType, 0, 3, "System"}, text);
}

Packet SystemWideText(const std::u16string& text) {
  return BuildUnicodeSpeech(SpeechLine{0xFFFFFFFF, 0, kSystemType, 0, 3, "System"}, "ENU", text);
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) out += u < 0x80 ? char(u) : '?';
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

// A text element names its line by an index into DemoGumpLines: the title ends in 0, the cropped
// text in 1, and the radio buttons' labels in 6 and 7. The check box (101), radio buttons (201,
// 202) and text entry (301) carry the ids that come back in the answer. The layout and the list of
// lines must therefore be changed together.
std::string DemoGumpLayout() {
  // Every element kind: a tiled band under a see-through checkerboard, a
  // title, pictures (one a virtue), tile pictures, a cropped text, an HTML
  // box, a check box, a group of radio buttons, a framed text entry, page
  // buttons (Next, Back) and the reply buttons (OK, and Cancel, which
  // answers button 0); page 2 holds a text of its own.
  return "{page 0}"
         "{resizepic 0 0 9200 380 300}"
         "{gumppictiled 12 12 356 22 3604}"
         "{checkertrans 12 12 356 22}"
         "{text 20 14 1152 0}"
         "{tooltip " + std::to_string(datakit::kKitShardWindowTooltip) + "}"
         "{page 1}"
         "{tilepic 20 44 3821}"
         "{tilepichue 70 44 7154 38}"
         "{gumppic 320 44 105 hue=2215 class=VirtueGumpItem}"
         "{croppedtext 120 48 150 18 52 1}"
         "{htmlgump 20 86 170 64 2 1 1}"
         "{checkbox 210 86 210 211 1 101}"
         "{text 232 84 0 3}"
         "{group 1}"
         "{radio 210 112 208 209 1 201}{text 232 110 0 6}"
         "{radio 210 136 208 209 0 202}{text 232 134 0 7}"
         "{group 0}"
         "{resizepic 20 166 5054 240 28}"
         "{textentry 26 170 226 20 0 301 4}"
         "{button 20 262 4043 4044 0 2 0}"
         "{page 2}"
         "{text 20 60 38 5}"
         "{button 20 262 4046 4047 0 1 0}"
         "{page 0}"
         "{button 290 262 4040 4041 1 0 1}"
         "{button 210 262 4049 4050 1 0 0}";
}

std::vector<std::u16string> DemoGumpLines() {
  return {u"A window the shard designed",
          u"A cropped line that is far too long for its box",
          u"<b>An HTML box</b><br>with a frame<br>and a scroll bar<br>over four lines",
          u"Keep the receipt",
          u"type here",
          u"This is page two",
          u"Sword",
          u"Bow"};
}

// The layout's length counts its closing zero ("{page 0}" is written as 9), while a line's length
// counts its 16-bit units and has no terminator. The lengths and the number of lines go out as 16
// bits and have to fit.
Packet BuildGenericGump(uint32_t serial, uint32_t gumpId, uint32_t x, uint32_t y, const std::string& layout,
                        const std::vector<std::u16string>& lines) {
  PacketWriter w(0xB0, true);
  w.U32(serial).U32(gumpId).U32(x).U32(y).U16(uint16_t(layout.size() + 1)).Text(layout, layout.size() + 1);
  w.U16(uint16_t(lines.size()));
  for (const std::u16string& line : lines) {
    w.U16(uint16_t(line.size()));
    for (char16_t u : line) w.U16(u);
  }
  return w.Finish();
}

// Lengths and the entry count are single bytes, so the caption, a name and the list may each reach
// 255 at most. The texts have no terminator; the length alone ends them.
Packet BuildMenu(uint32_t serial, uint16_t menuId, const std::string& caption, const std::vector<ItemMenuEntry>& entries) {
  PacketWriter w(0x7C, true);
  w.U32(serial).U16(menuId).U8(uint8_t(caption.size())).Text(caption, caption.size()).U8(uint8_t(entries.size()));
  for (const ItemMenuEntry& e : entries) w.U16(e.graphic).U16(e.hue).U8(uint8_t(e.name.size())).Text(e.name, e.name.size());
  return w.Finish();
}

// Both lengths include the terminator: "How many arrows?" has 16 characters and goes out as 17.
Packet BuildTextQuery(uint32_t serial, uint16_t queryId, const std::string& caption, uint8_t cancellable,
                      uint8_t style, uint32_t limit, const std::string& description) {
  PacketWriter w(0xAB, true);
  w.U32(serial).U16(queryId).U16(uint16_t(caption.size() + 1)).Text(caption, caption.size() + 1);
  w.U8(cancellable).U8(style).U32(limit);
  w.U16(uint16_t(description.size() + 1)).Text(description, description.size() + 1);
  return w.Finish();
}

Packet BuildHueRequest(uint32_t serial, uint16_t graphic, uint16_t second) {
  PacketWriter w(0x95, false);
  w.U32(serial).U16(graphic).U16(second);
  return w.Finish();
}

Packet BuildTip(uint8_t type, uint32_t number, const std::string& text) {
  PacketWriter w(0xA6, true);
  w.U8(type).U32(number).U16(uint16_t(text.size())).Text(text, text.size());
  return w.Finish();
}

Packet BuildPrompt(uint32_t serial, uint32_t id, const std::string& text) {
  PacketWriter w(0x9A, true);
  w.U32(serial).U32(id).U32(0).Text(text, text.size() + 1);
  return w.Finish();
}

// Fields are stored as they are read and lists are appended to, so `out` has to start fresh and
// its contents count only when the result is empty. `at` walks the packet; a length is compared
// with the bytes left before anything behind it is read.
std::string ReadGumpReply(const Packet& p, GumpReply* out) {
  if (p.size() < 23 || p[0] != 0xB1) return "shorter than its header and two counts";
  out->serial = PacketField(p, 3, 4);
  out->gumpId = PacketField(p, 7, 4);
  out->button = PacketField(p, 11, 4);
  // The special answer of a virtue picture carries only the header.
  size_t at = 15;
  const uint32_t switches = PacketField(p, at, 4);
  at += 4;
  // Dividing the bytes left avoids the overflow that switches * 4 would have with a huge count. In
  // a 31-byte packet 12 bytes remain here, so a count of 4 is refused.
  if (switches > (p.size() - at) / 4) return "more switches than the packet holds";
  for (uint32_t i = 0; i < switches; ++i, at += 4) out->switches.push_back(PacketField(p, at, 4));
  if (at + 4 > p.size()) return "the entry count is missing";
  const uint32_t entries = PacketField(p, at, 4);
  at += 4;
  for (uint32_t i = 0; i < entries; ++i) {
    if (at + 4 > p.size()) return "an entry runs past the packet";
    const uint16_t id = uint16_t(PacketField(p, at, 2));
    const uint16_t length = uint16_t(PacketField(p, at + 2, 2));
    at += 4;
    if (length > 239) return "an entry is longer than 239 units";
    if (at + size_t(length) * 2 > p.size()) return "an entry's text runs past the packet";
    std::u16string text;
    for (uint16_t k = 0; k < length; ++k, at += 2) text += char16_t(PacketField(p, at, 2));
    out->entries.push_back({id, text});
  }
  if (at != p.size()) return "bytes after the last entry";
  return std::string();
}

// The 15-byte form is let through first, since ReadGumpReply would turn it down as shorter than
// 23.
std::string CheckGumpReply(const Packet& p) {
  // A virtue picture's double click answers with the header alone.
  if (p.size() == 15 && PacketField(p, 7, 4) == kVirtueGumpId) return std::string();
  GumpReply reply;
  return ReadGumpReply(p, &reply);
}

std::string CheckTextEntryAnswer(const Packet& p) {
  if (p.size() < 12) return "shorter than its fields";
  if (p[9] > 1) return "the answer is neither OK nor Cancel";
  const size_t length = PacketField(p, 10, 2);
  // The length counts the terminator and so is at least 1: the answer "50" has length 3 in a
  // packet of 15 bytes.
  if (length == 0 || 12 + length != p.size()) return "the text's length does not fit the packet";
  if (p.back() != 0) return "the text has no terminator";
  return std::string();
}

// The text starts at byte 15, so 16 bytes leave room for at least its terminator; the closing zero
// is asked of 0x9A alone.
std::string CheckPromptAnswer(const Packet& p) {
  if (p.size() < 16) return "shorter than its fields";
  if (p[0] == 0x9A && p.back() != 0) return "the answer has no terminator";
  return std::string();
}

// A responder here returns an empty list for what is not its own, so that AddResponder passes the
// packet on to the part added earlier. The tip request is the exception: it has no serial to tell
// it apart and is answered each time.
void AddServerGumpsDemo(Script& script, const DemoWorld&) {
  AddResponder(script, 0xAD, [](const Packet& request) {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid) return std::vector<Packet>{};
    // The whole line has to be the word, in either case: "GUMP" opens the window, "open gump" does
    // not.
    const std::string word = Lower(Narrow(said.text));
    if (word == "gump") return std::vector<Packet>{BuildGenericGump(kDemoGumpSerial, kDemoGumpId, 40, 30,
                                                                     DemoGumpLayout(), DemoGumpLines())};
    if (word == "menu")
      return std::vector<Packet>{BuildMenu(kDemoItemMenuSerial, kDemoMenuId, "Pick an item",
                                           {{datakit::kKitCoins, 0, "Gold"},
                                            {datakit::kKitIngots, 38, ""},
                                            {datakit::kKitChest, 0, "A chest"}})};
    if (word == "choose")
      return std::vector<Packet>{
          BuildMenu(kDemoTextMenuSerial, kDemoMenuId, "Choose a reward", {{0, 0, "A sword"}, {0, 0, "A shield"},
                                                                          {0, 0, "A potion"}})};
    if (word == "query")
      return std::vector<Packet>{
          BuildTextQuery(kDemoQuerySerial, kDemoQueryId, "How many arrows?", 1, kStyleNumber, 100, "Up to 100")};
    if (word == "dye") return std::vector<Packet>{BuildHueRequest(kDemoDyeSerial, datakit::kKitCoins, 0)};
    if (word == "tip")
      return std::vector<Packet>{BuildTip(kTipType, 1,
                                          "Welcome to the loopback shard.\rSay gump, menu, choose, query, dye, "
                                          "tip, notice or rename to see the server's windows.")};
    if (word == "notice")
      return std::vector<Packet>{BuildTip(kNoticeType, 2, "The shard restarts at dawn.\rSave your work.")};
    if (word == "rename") return std::vector<Packet>{BuildPrompt(kDemoPromptSerial, kDemoPromptId, "Name your pet")};
    return std::vector<Packet>{};
  });

  AddResponder(script, 0xB1, [](const Packet& p) {
    // Tested before ReadGumpReply, which refuses a packet this short. The field that otherwise
    // holds the button names the virtue.
    if (p.size() == 15 && PacketField(p, 7, 4) == kVirtueGumpId)
      return std::vector<Packet>{SystemText("Virtue " + std::to_string(PacketField(p, 11, 4)) + " chosen")};
    GumpReply reply;
    if (!ReadGumpReply(p, &reply).empty() || reply.serial != kDemoGumpSerial) return std::vector<Packet>{};
    // In Unicode: the entries come back as the player typed them.
    std::string head = "Gump answer: button " + std::to_string(reply.button) + ", switches";
    for (uint32_t s : reply.switches) head += " " + std::to_string(s);
    // `head` is ASCII, so widening it letter by letter is exact; the entries keep their own units.
    // Button 1 with switches 101 and 201 and the entry unchanged reads: Gump answer: button 1,
    // switches 101 201, entry 301 'type here'.
    std::u16string text(head.begin(), head.end());
    for (const auto& [id, entry] : reply.entries) {
      const std::string label = ", entry " + std::to_string(id) + " '";
      text += std::u16string(label.begin(), label.end()) + entry + u"'";
    }
    return std::vector<Packet>{SystemWideText(text)};
  });
  AddResponder(script, 0x7D, [](const Packet& p) {
    const uint32_t serial = PacketField(p, 1, 4);
    if (serial != kDemoItemMenuSerial && serial != kDemoTextMenuSerial) return std::vector<Packet>{};
    char text[96];
    snprintf(text, sizeof text, "Menu answer: entry %u, graphic 0x%04X, hue %u", PacketField(p, 7, 2), PacketField(p, 9, 2),
             PacketField(p, 11, 2));
    return std::vector<Packet>{SystemText(text)};
  });
  AddResponder(script, 0xAC, [](const Packet& p) {
    if (PacketField(p, 3, 4) != kDemoQuerySerial || !CheckTextEntryAnswer(p).empty()) return std::vector<Packet>{};
    // CheckTextEntryAnswer has made sure that the packet ends in a zero, so the string cannot run
    // past it.
    const std::string answer(reinterpret_cast<const char*>(&p[12]));
    return std::vector<Packet>{SystemText(p[9] ? "Query answer: " + answer : "Query cancelled")};
  });
  AddResponder(script, 0x95, [](const Packet& p) {
    if (PacketField(p, 1, 4) != kDemoDyeSerial) return std::vector<Packet>{};
    return std::vector<Packet>{SystemText("Dyed with hue " + std::to_string(PacketField(p, 7, 2)))};
  });
  AddResponder(script, 0xA7, [](const Packet& p) {
    // Adding uint32_t(-1) subtracts one by wrapping, and the mask below keeps 16 bits: on from 1
    // is 2, back from 0 is 65535, and on from 65535 is 0.
    const uint32_t next = PacketField(p, 1, 2) + (p[3] ? 1 : uint32_t(-1));
    return std::vector<Packet>{BuildTip(kTipType, next & 0xFFFF, "Tip number " + std::to_string(next & 0xFFFF))};
  });
  AddResponder(script, 0x9A, [](const Packet& p) {
    if (PacketField(p, 3, 4) != kDemoPromptSerial || !CheckPromptAnswer(p).empty()) return std::vector<Packet>{};
    // The check above guarantees at least 16 bytes and a closing zero, so byte 15 exists and the
    // name ends inside the packet; an empty answer gives an empty name.
    const std::string name(reinterpret_cast<const char*>(&p[15]));
    return std::vector<Packet>{SystemText("Your pet is now called " + name)};
  });
}

}  // namespace shard
