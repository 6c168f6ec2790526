/*
 * Lists what a character-creation request should hold and reads the name back out of one.
 * CreationRequestChecks ties each expected value to a byte offset and width; it builds the list
 * and compares nothing itself. CreationName uses the same name offset and size, so the two agree
 * on where the name lies.
 */
#include "tools/shard/ShardCreation.h"

namespace shard {

namespace {

constexpr uint16_t kName = 10, kNameSize = 30, kProfession = 40 + 14, kGender = 70, kStats = 71, kSkills = 74,
                   kHues = 80, kServer = 90, kStartCity = 91, kSlot = 92, kShirt = 100, kPants = 102;
constexpr uint32_t kMarker = 0xEDEDEDED;

// One label per name piece: seven of four bytes, then one of two. A larger kNameSize needs more
// labels, since the loop indexes this table by piece.
constexpr const char* kNamePieces[] = {"name 1-4",   "name 5-8",   "name 9-12",  "name 13-16",
                                       "name 17-20", "name 21-24", "name 25-28", "name 29-30"};
constexpr const char* kSkillNames[] = {"skill 1", "skill 2", "skill 3"};
constexpr const char* kValueNames[] = {"skill 1 value", "skill 2 value", "skill 3 value"};

}  // namespace

std::string CreationName(const Packet& request) {
  if (request.size() < size_t(kName + kNameSize)) return {};
  std::string name;
  // A name filling all 30 bytes has no zero after it, so the size ends the loop too.
  for (uint16_t at = kName; at < kName + kNameSize && request[at]; ++at) name += char(request[at]);
  return name;
}

Packet BuildNotice(uint8_t code) { return Packet{0x53, code}; }

std::vector<FieldCheck> CreationRequestChecks(const NewCharacterFields& c) {
  std::vector<FieldCheck> out = {FieldEquals("marker", 1, 4, kMarker), FieldEquals("pattern", 5, 4, 0xFFFFFFFF)};
  for (uint16_t at = 0, piece = 0; at < kNameSize; at += 4, ++piece) {
    const uint8_t width = at + 4 <= kNameSize ? 4 : 2;
    uint32_t v = 0;
    // The first character goes in the highest byte and zeros fill the rest: "Bo" gives 0x426F0000,
    // then 0 for the later pieces. Characters past the thirtieth are ignored.
    for (uint8_t k = 0; k < width; ++k) v = v << 8 | (at + k < c.name.size() ? uint8_t(c.name[at + k]) : 0);
    out.push_back(FieldEquals(kNamePieces[piece], uint16_t(kName + at), width, v));
  }
  out.push_back(FieldEquals("profession", kProfession, 1, c.profession));
  out.push_back(FieldEquals("gender", kGender, 1, c.gender));
  out.push_back(FieldEquals("strength", kStats, 1, c.strength));
  out.push_back(FieldEquals("dexterity", kStats + 1, 1, c.dexterity));
  out.push_back(FieldEquals("intelligence", kStats + 2, 1, c.intelligence));
  for (uint16_t k = 0; k < 3; ++k) {
    // Each skill is followed by its value, so the pairs start at 74, 76 and 78.
    out.push_back(FieldEquals(kSkillNames[k], uint16_t(kSkills + 2 * k), 1, c.skills[k]));
    out.push_back(FieldEquals(kValueNames[k], uint16_t(kSkills + 2 * k + 1), 1, c.values[k]));
  }
  out.push_back(FieldEquals("skin hue", kHues, 2, c.skinHue));
  out.push_back(FieldEquals("hair", kHues + 2, 2, c.hairGraphic));
  out.push_back(FieldEquals("hair hue", kHues + 4, 2, c.hairHue));
  out.push_back(FieldEquals("facial hair", kHues + 6, 2, c.facialHairGraphic));
  out.push_back(FieldEquals("facial hair hue", kHues + 8, 2, c.facialHairHue));
  out.push_back(FieldEquals("server", kServer, 1, 0));
  out.push_back(FieldEquals("start city", kStartCity, 1, c.startCity));
  out.push_back(FieldEquals("slot", kSlot, 4, c.slot));
  out.push_back(FieldEquals("shirt hue", kShirt, 2, c.shirtHue));
  out.push_back(FieldEquals("pants hue", kPants, 2, c.pantsHue));
  return out;
}

}  // namespace shard
