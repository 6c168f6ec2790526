/*
 * Builds the speech packets the shard sends and parses the 0xAD requests the client sends. The
 * builders share Header for their common leading fields and then add what differs. AddSpeechDemo
 * queues four greeting lines as script steps and registers two 0xAD responders, one echoing the
 * player's words and one answering "mutter". ReadSpeechRequest is the one parser behind the
 * responders and CheckSpeechRequest.
 */
#include "tools/shard/ShardSpeech.h"

#include "app/WideText.h"

namespace shard {

namespace {

constexpr uint8_t kKeywordBits = 0xC0;
constexpr uint16_t kDemoSpeechHue = 0x0035;
constexpr uint32_t kCoinsMessage = 1000001;

PacketWriter& Header(PacketWriter& w, const SpeechLine& line) {
  return w.U32(line.serial).U16(line.graphic).U8(line.type).U16(line.hue).U16(line.font);
}

}  // namespace

Packet BuildAsciiSpeech(const SpeechLine& line, const std::string& text) {
  PacketWriter w(0x1C, true);
  // The width is one more than the text, which leaves room for the closing NUL.
  Header(w, line).Text(line.name, 30).Text(text, text.size() + 1);
  return w.Finish();
}

Packet BuildUnicodeSpeech(const SpeechLine& line, const std::string& language, const std::u16string& text) {
  PacketWriter w(0xAE, true);
  Header(w, line).Text(language, 4).Text(line.name, 30);
  for (char16_t u : text) w.U16(u);
  w.U16(0);
  return w.Finish();
}

Packet BuildLocalisedMessage(const SpeechLine& line, uint32_t number, const std::u16string& arguments) {
  PacketWriter w(0xC1, true);
  Header(w, line).U32(number).Text(line.name, 30);
  // The arguments go low byte first, written by hand: u'A' (0x0041) becomes 41 00.
  for (char16_t u : arguments) w.U8(uint8_t(u & 0xFF)).U8(uint8_t(u >> 8));
  w.U8(0).U8(0);
  return w.Finish();
}

Packet BuildSystemText(const std::string& text) {
  return BuildAsciiSpeech(SpeechLine{0xFFFFFFFF, 0, 1, 0, 3, "System"}, text);
}

// On a failed read valid stays false and text stays empty, though type, hue, font and language may
// already be filled in.
SpokenLine ReadSpeechRequest(const Packet& p) {
  SpokenLine s;
  if (p.size() < 12 || p[0] != 0xAD) return s;
  const uint8_t type = p[3];
  s.type = uint8_t(type & ~kKeywordBits);
  s.hue = uint16_t((p[4] << 8) | p[5]);
  s.font = uint16_t((p[6] << 8) | p[7]);
  s.language.assign(reinterpret_cast<const char*>(&p[8]), 3);
  size_t at = 12;
  // Both bits must be set for the keyword form; 0xC1 is then type 1 with keywords.
  if ((type & kKeywordBits) == kKeywordBits) {
    // 12-bit values: the count and then the numbers.
    std::vector<uint16_t> values;
    size_t nibble = at * 2;
    auto next = [&](uint16_t* v) {
      // Tests the byte holding the last of the three nibbles, so a value is read whole or not at
      // all.
      if ((nibble + 2) / 2 >= p.size()) return false;
      uint16_t r = 0;
      for (int i = 0; i < 3; ++i, ++nibble) {
        const uint8_t byte = p[nibble / 2];
        // Even nibbles are the high half of a byte, odd ones the low half. Bytes 00 10 05 give the
        // count 0x001 and then the keyword 0x005.
        r = uint16_t((r << 4) | ((nibble % 2 == 0) ? (byte >> 4) : (byte & 0x0F)));
      }
      *v = r;
      return true;
    };
    uint16_t count = 0;
    if (!next(&count)) return s;
    for (uint16_t i = 0; i < count; ++i) {
      uint16_t v = 0;
      if (!next(&v)) return s;
      s.keywords.push_back(v);
    }
    // Rounds up to a whole byte: a count and two keywords take 9 nibbles, so from nibble 24 they
    // end at 33 and the text starts at byte 17.
    at = (nibble + 1) / 2;
    std::string utf8;
    while (at < p.size() && p[at]) utf8 += char(p[at++]);
    // UTF-8 never yields more UTF-16 units than it has bytes; the extra element is for the
    // terminator.
    std::vector<char16_t> wide(utf8.size() + 1);
    Utf8ToWide(wide.data(), utf8.c_str(), int(utf8.size()));
    s.text = wide.data();
  } else {
    s.text = PacketText16(p, at);
  }
  s.valid = true;
  return s;
}

std::string CheckSpeechRequest(const Packet& p) {
  const SpokenLine said = ReadSpeechRequest(p);
  if (!said.valid) return "the keyword block runs past the packet";
  // A valid request has at least 12 bytes, so the reads of p[3] and of the last two bytes stay
  // inside the packet.
  const bool keywords = (p[3] & kKeywordBits) == kKeywordBits;
  if (keywords) return p.back() == 0 ? std::string() : "the UTF-8 text has no terminator";
  if ((p.size() - 12) % 2 != 0) return "the UTF-16 text is cut in the middle of a unit";
  if (p[p.size() - 1] != 0 || p[p.size() - 2] != 0) return "the UTF-16 text has no terminator";
  return std::string();
}

void AddSpeechDemo(Script& script, const DemoWorld& world) {
  const Mobile& speaker = world.mobiles[1];
  SpeechLine mobile{speaker.serial, speaker.body, 0, kDemoSpeechHue, 3, "Brenna"};
  SpeechLine system{0xFFFFFFFF, 0, 1, 0, 3, "System"};
  SpeechLine notice{0xFFFFFFFF, 0, 0, 0, 3, "System"};
  script.steps.push_back(Send(BuildAsciiSpeech(mobile, "Hail, traveller!")));
  script.steps.push_back(Send(BuildUnicodeSpeech(mobile, "ENU", u"Fine weather for a walk.")));
  script.steps.push_back(Send(BuildLocalisedMessage(notice, kCoinsMessage, u"Brenna\t42")));
  script.steps.push_back(Send(BuildAsciiSpeech(system, "The loopback shard greets you.")));
  // What the player says comes back from the player, as the others hear it.
  const Mobile player = world.mobiles[0];
  AddResponder(script, 0xAD, [player](const Packet& request) {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid) return std::vector<Packet>{};
    SpeechLine echo{player.serial, player.body, said.type, said.hue, said.font, "Aldric"};
    return std::vector<Packet>{BuildUnicodeSpeech(echo, said.language, said.text)};
  });
  // "mutter": the mobile answers in 8-bit speech with no name given.
  AppendResponder(script, 0xAD, [mobile](const Packet& request) {
    // No test of valid is needed: an unreadable request has empty text, which cannot match.
    if (ReadSpeechRequest(request).text != u"mutter") return std::vector<Packet>{};
    SpeechLine nameless = mobile;
    nameless.name.clear();
    return std::vector<Packet>{BuildAsciiSpeech(nameless, kDemoMutter)};
  });
}

}  // namespace shard
