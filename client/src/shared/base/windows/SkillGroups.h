// The player's grouping of the 52 skills into at most 12 named groups, shown
// by the skills window as collapsible sections. It belongs to the player's
// machine: one program-wide store, saved per character in "skillgrp.mul".
//
// The file is little-endian records without a header: the group count, the
// names of groups 1 .. count-1 (17 bytes each, 8-bit), then 52 group
// indexes. An older wide form starts with -1 and holds 17 UTF-16 units per
// name; it is read, never written. Group 0 is always "Miscellaneous" and is
// not stored.
//
// The file is the user's and may be damaged: a count outside 1..12 refuses
// the whole file (the store keeps what it held), every name gets its
// terminator, and an index naming no group puts its skill in group 0. A
// file that cannot be written is reported and the groups stay in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kMaxSkillGroups = 12;
constexpr int32_t kGroupedSkills = 52;
constexpr size_t kGroupNameBytes = 17;
constexpr char kDefaultGroupName[] = "Miscellaneous";
constexpr char kSkillGroupFile[] = "skillgrp.mul";

struct SkillGroupStore {
  int32_t count = 1;
  char names[kMaxSkillGroups][kGroupNameBytes] = {"Miscellaneous"};
  int32_t group[kGroupedSkills] = {};
};
extern SkillGroupStore g_SkillGroups;

// Why a file was refused, for the report and the tests.
enum class SkillGroupRead { kOk, kShort, kBadCount };

// Reads the bytes of a file into the store. A refused file leaves the store
// as it was; a short file keeps the earlier values of what it did not hold.
SkillGroupRead ReadSkillGroups(const uint8_t* bytes, size_t size, SkillGroupStore* store);
// The 8-bit form of the store.
std::vector<uint8_t> WriteSkillGroups(const SkillGroupStore& store);

// Resets the store to the one default group, then reads the character's
// file (or the plain one). 0 when no file could be read, else 1.
int32_t LoadSkillGroups();
// Writes the store to the character's file (or the plain one); false, with
// a report, when neither could be written.
bool SaveSkillGroups();

// Group operations of the skills window; each keeps every index naming an
// existing group. False when refused (the thirteenth group, group 0).
bool AddSkillGroup(const char* name);
bool DeleteSkillGroup(int32_t group);
void RenameSkillGroup(int32_t group, const std::string& name);
