/*
 * Answers requests about two characters, the player and a companion: their clothes and paperdolls,
 * profiles, skill values and a party invitation. AddPaperdollDemo registers one responder per
 * packet id, and each turns a client packet into zero or more replies. One PaperdollState is
 * shared by the responders that need it, so what one request changes is seen by later ones. Skill
 * values are not kept there: they are computed from the skill's index.
 */
#include "tools/shard/ShardPaperdoll.h"

#include <algorithm>
#include <memory>

#include "tools/datakit/PaperdollArtWriter.h"
#include "tools/shard/ShardScript.h"
#include "tools/shard/ShardSpeech.h"

namespace shard {

namespace {

// May be set in the serial of a 0x06 request; Use clears it so that the rest compares equal to a
// plain serial.
constexpr uint32_t kPaperdollBit = 0x80000000u;
constexpr uint8_t kSkillsRequest = 5;
constexpr uint8_t kUseSkillCommand = 0x24, kOneSkillCapped = 0xDF;
constexpr uint16_t kPartySub = 6;
constexpr uint8_t kPartyList = 1, kPartyInvite = 7, kPartyAccept = 8;
constexpr uint16_t kShirtHue = 0x0026, kRobeHue = 0x0055;

// The dressed flags and `invited` only go from false to true, so the clothes and the invitation go
// out once for each state object.
struct PaperdollState {
  uint32_t player = 0, companion = 0;
  bool playerDressed = false, companionDressed = false;
  std::u16string body = u"A traveller from Brightwater who likes long walks on the loopback shard.";
  bool invited = false;
};

// The clothes are pushed before the paperdoll, and only on the first request for that character;
// later requests get the paperdoll alone. A serial that is neither character gets an empty reply.
std::vector<Packet> Use(PaperdollState& s, const Packet& p) {
  const uint32_t serial = PacketU32(p, 1) & ~kPaperdollBit;
  std::vector<Packet> out;
  if (serial == s.player) {
    if (!s.playerDressed) {
      out.push_back(BuildEquipItem(kDemoShirt, datakit::kKitShirt, 5, s.player, kShirtHue));
      out.push_back(BuildEquipItem(kDemoPants, datakit::kKitPants, 4, s.player, 0));
      out.push_back(BuildEquipItem(kDemoHair, datakit::kKitHair, 11, s.player, 0));
      s.playerDressed = true;
    }
    out.push_back(BuildPaperdoll(s.player, kDemoPlayerTitle, 0));
  } else if (serial == s.companion) {
    if (!s.companionDressed) {
      out.push_back(BuildEquipItem(kDemoCompanionShirt, datakit::kKitShirt, 5, s.companion, 0));
      out.push_back(BuildEquipItem(kDemoRobe, datakit::kKitRobe, 22, s.companion, kRobeHue));
      out.push_back(BuildEquipItem(kDemoCompanionHair, datakit::kKitHair, 11, s.companion, 0));
      s.companionDressed = true;
    }
    out.push_back(BuildPaperdoll(s.companion, kDemoCompanionTitle, 0));
  }
  return out;
}

// The kind is at byte 3 and the serial at bytes 4-7, hence the minimum of 8. Kind 1 stores a new
// body without a reply, for the player only; kind 0 asks for the profile.
std::vector<Packet> Profile(PaperdollState& s, const Packet& p) {
  if (p.size() < 8) return {};
  const uint8_t kind = p[3];
  const uint32_t serial = PacketU32(p, 4);
  if (kind == 1 && serial == s.player) {
    // u16 1, u16 n, n units: the new body is kept for the next request.
    const size_t n = p.size() >= 12 ? size_t(p[10] << 8 | p[11]) : 0;
    std::u16string body;
    // The bound tests the second byte of each unit, so a count larger than the text sent stops at
    // the packet's end. With 15 bytes, unit 0 (bytes 12-13) is read and unit 1 is not, as its
    // second byte would be at 15.
    for (size_t i = 0; i < n && 12 + 2 * i + 1 < p.size(); ++i)
      body += char16_t(p[12 + 2 * i] << 8 | p[13 + 2 * i]);
    s.body = body;
    return {};
  }
  if (kind != 0) return {};
  if (serial == s.player) return {BuildProfile(serial, kDemoPlayerTitle, u"Member of the loopback shard", s.body)};
  if (serial == s.companion) return {BuildProfile(serial, kDemoCompanionTitle, u"", u"Weaves cloaks by the well.")};
  return {};
}

Packet PartyPacket(uint8_t command, const Packet& data) {
  Packet payload(1 + data.size());
  payload[0] = command;
  std::copy(data.begin(), data.end(), payload.begin() + 1);
  return BuildGeneralInfo(kPartySub, payload);
}

// Most significant byte first, as PacketWriter writes numbers: 0x40002200 gives 40 00 22 00.
Packet Serial(uint32_t v) { return Packet{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

}  // namespace

Packet BuildEquipItem(uint32_t serial, uint16_t graphic, uint8_t layer, uint32_t mobile, uint16_t hue) {
  return PacketWriter(0x2E, false).U32(serial).U16(graphic).U8(0).U8(layer).U32(mobile).U16(hue).Finish();
}

Packet BuildPaperdoll(uint32_t serial, const std::string& title, uint8_t flags) {
  return PacketWriter(0x88, false).U32(serial).Text(title, 60).U8(flags).Finish();
}

Packet BuildProfile(uint32_t serial, const std::string& title, const std::u16string& footer,
                    const std::u16string& body) {
  PacketWriter w(0xB8, true);
  w.U32(serial);
  for (char c : title) w.U8(uint8_t(c));
  w.U8(0);
  // An empty footer still writes its 0 unit below; without it the body would be read as the
  // footer.
  for (char16_t c : footer) w.U16(c);
  w.U16(0);
  for (char16_t c : body) w.U16(c);
  w.U16(0);
  return w.Finish();
}

// The same values the whole list gives, for the skill at that index (the
// list numbers its skills from 1).
uint16_t SkillValueAt(uint16_t index) { return uint16_t(((index + 1) * 137) % 1000); }

Packet BuildSkillList() {
  PacketWriter w(0x3A, true);
  w.U8(0);
  for (uint16_t id = 1; id <= 52; ++id) {
    const uint16_t value = SkillValueAt(uint16_t(id - 1));
    // For id 1 the value is 137, sent again rounded down to 130, then 1 % 3 = 1. For id 8, 8 * 137
    // = 1096 wraps to 96, and 90 follows.
    w.U16(id).U16(value).U16(uint16_t(value - value % 10)).U8(uint8_t(id % 3));
  }
  // A zero id ends the list, which is why the ids above start at 1.
  w.U16(0);
  return w.Finish();
}

// A used skill gains a tenth: the server tells that one skill's change.
std::vector<Packet> UsedSkill(const Packet& p) {
  // 0x12: u16 length, u8 type, "skill 0" ended by a 0 byte.
  if (p.size() < 5 || p[3] != kUseSkillCommand) return {};
  int skill = 0;
  size_t at = 4;
  // Without a leading digit the loop would leave skill at 0 and the request would pass for skill
  // 0. The loop stops at the space in "24 0", giving 24, and its limit of 1000 keeps a long number
  // from overflowing.
  if (p[at] < '0' || p[at] > '9') return {};
  while (at < p.size() && p[at] >= '0' && p[at] <= '9' && skill < 1000) skill = skill * 10 + (p[at++] - '0');
  if (skill >= 52) return {};
  // Skill 24 has 25 * 137 = 3425, so 425, and is sent as 426. SkillValueAt stays below 1000, so
  // the sum never passes the maximum.
  const uint16_t value = uint16_t(std::min(SkillValueAt(uint16_t(skill)) + 1, 1000));
  PacketWriter w(0x3A, true);
  w.U8(kOneSkillCapped);
  // The index counts from 0 here but from 1 in the whole list; skill + 1 gives the same last byte
  // as the list's id % 3.
  w.U16(uint16_t(skill)).U16(value).U16(uint16_t(value - value % 10)).U8(uint8_t((skill + 1) % 3)).U16(1000);
  return {w.Finish()};
}

// The world must hold at least two mobiles: the first is the player, the second the companion. The
// lambdas hold the state by shared pointer, so it outlives this call.
void AddPaperdollDemo(Script& script, const DemoWorld& world) {
  auto state = std::make_shared<PaperdollState>();
  state->player = world.mobiles[0].serial;
  state->companion = world.mobiles[1].serial;
  AddResponder(script, 0x06, [state](const Packet& p) { return Use(*state, p); });
  AddResponder(script, 0xB8, [state](const Packet& p) { return Profile(*state, p); });
  AddResponder(script, 0x12, UsedSkill);
  // 0x34: u32 0xEDEDEDED, u8 type, u32 serial.
  AddResponder(script, 0x34, [state](const Packet& p) {
    if (p.size() < 10 || p[5] != kSkillsRequest) return std::vector<Packet>{};
    return std::vector<Packet>{BuildSkillList()};
  });
  // Saying "party" brings the companion's invitation.
  AddResponder(script, 0xAD, [state](const Packet& request) {
    const SpokenLine said = ReadSpeechRequest(request);
    if (!said.valid || said.text != u"party" || state->invited) return std::vector<Packet>{};
    state->invited = true;
    return std::vector<Packet>{PartyPacket(kPartyInvite, Serial(state->companion)),
                               BuildSystemText(kDemoPartyInvitation)};
  });
  // 0xBF 6 8: the invitation accepted; the companion leads.
  AddResponder(script, 0xBF, [state](const Packet& p) {
    if (p.size() < 10 || p[3] != 0 || p[4] != kPartySub || p[5] != kPartyAccept) return std::vector<Packet>{};
    // The braces make one byte of value 2, the member count, not two bytes. The companion's serial
    // comes first, as the leader.
    Packet list{2};
    for (uint8_t b : Serial(state->companion)) list.push_back(b);
    for (uint8_t b : Serial(state->player)) list.push_back(b);
    return std::vector<Packet>{PartyPacket(kPartyList, list), BuildSystemText(kDemoPartyJoined)};
  });
}

}  // namespace shard
