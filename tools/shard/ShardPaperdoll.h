// The demo's character windows: a double click on the player or on the
// companion answers with its clothes (0x2E) and its paperdoll (0x88); the
// skills request answers with the skill list (0x3A); a profile request with
// the character's profile (0xB8), whose edits the shard keeps; and saying
// "party" brings an invitation from the companion (0xBF 6 7), whose
// acceptance makes the two a party (0xBF 6 1), each with a system text.
#pragma once

#include <cstdint>

#include "tools/shard/ShardPackets.h"

namespace shard {

struct Script;
struct DemoWorld;

// Serials of the clothes the demo's paperdolls show.
constexpr uint32_t kDemoShirt = 0x40002200, kDemoPants = 0x40002201, kDemoHair = 0x40002202;
constexpr uint32_t kDemoRobe = 0x40002203, kDemoCompanionShirt = 0x40002204, kDemoCompanionHair = 0x40002205;
constexpr char kDemoPlayerTitle[] = "Aldric the Wanderer";
constexpr char kDemoCompanionTitle[] = "Brenna the Weaver";
// What the player reads (a system text) when the invitation comes and when
// the party is made: the party packets themselves show nothing.
constexpr char kDemoPartyInvitation[] = "Brenna invites you to her party. Say /accept to join or /decline to refuse.";
constexpr char kDemoPartyJoined[] = "You have joined Brenna's party.";

Packet BuildEquipItem(uint32_t serial, uint16_t graphic, uint8_t layer, uint32_t mobile, uint16_t hue);
Packet BuildPaperdoll(uint32_t serial, const std::string& title, uint8_t flags);
Packet BuildProfile(uint32_t serial, const std::string& title, const std::u16string& footer,
                    const std::u16string& body);
// 0x3A type 0: the player's 52 skills, ids from 1.
Packet BuildSkillList();

void AddPaperdollDemo(Script& script, const DemoWorld& world);

}  // namespace shard
