// The professions offered at character creation, read from "prof.txt": a
// tree of categories and professions, each with its button art, the numbers
// of its localised name and description and, for a profession, its starting
// stats and skills. The profession window loads the file once, the first
// time it opens, and keeps the list for the life of the program.
//
// The file is plain text in blocks:
//
//   Begin
//     Name      warrior
//     TrueName  "Warrior"
//     Desc      2
//     Stat      Str 45
//     Skill     Swordsmanship 50
//   End
//
// "Begin" and "End" are found anywhere in a line, so a key line whose text
// holds either word is taken as a block boundary: names and values must
// avoid those letter sequences. A block that does not close properly, or
// closes without having opened, is reported and skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kProfessionSkillCount = 52;
// A skill name the table does not know is kept as this index.
constexpr uint16_t kUnknownSkillIndex = 65535;

struct ProfessionSkill {
  uint16_t index = 0;
  uint16_t value = 0;
};

struct ProfessionRecord {
  static constexpr size_t kMaxName = 127;

  std::string name;       // internal name; children are found by it
  std::string trueName;   // the display name as quoted in the file (kept, not shown)
  int32_t number = 0;     // "Desc": the key of its texts and the value sent at creation
  int32_t nameTextNumber = 0;
  int32_t descriptionTextNumber = 0;
  int32_t buttonArt = 0;  // pressed: art + 1
  uint8_t category = 0;   // opens a list of children
  uint8_t topLevel = 0;   // listed on the first page
  uint16_t strength = 0, dexterity = 0, intelligence = 0;
  std::vector<ProfessionSkill> skills;   // file order; the first three are used
  std::vector<std::string> children;
  const ProfessionRecord* parent = nullptr;
};

// The table index of a skill name (ignoring case), -1 when none matches.
int SkillIndexFromName(const char* name);
// The file's name of a skill index, null outside the table.
const char* ProfessionSkillName(int index);

// Reads the blocks of a whole file's text into records, in the order of
// their "End" lines. `source` names the file in reports.
std::vector<ProfessionRecord> ParseProfessions(const char* text, size_t size, const char* source);

// The program-wide list: filled from "prof.txt" when empty, kept otherwise.
void LoadProfessions();
// Every record named in a children list gets its category as parent (the
// first record of that name, ignoring case).
void LinkProfessionParents();
const std::vector<ProfessionRecord>& Professions();
// The first record whose number is `number`, null when none.
const ProfessionRecord* FindProfessionByNumber(int32_t number);
// The first record whose name equals `name` ignoring case, null when none.
const ProfessionRecord* FindProfessionByName(const std::string& name);
// Forgets the list (tests).
void ResetProfessionsForTests();
