// The spells of the three schools by number (1-64, 101-116, 201-210): their
// circles, costs, icons and strings; the requests to cast a spell and to
// open a spellbook; and the spell lists of spellbook items.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"

constexpr int32_t kSpellTableSize = 90;

struct SpellInfo {
  std::string name;
  std::string reagents;   // reagent names separated by newlines
  std::string words;
};

namespace SpellTable {
// Builds the table: the 90 spells in ascending order.
void startup();
void shutdown();
}  // namespace SpellTable

// The spell table's answer to the window procedure: the spellbook key's
// request.
class SpellbookServices {
 public:
  virtual ~SpellbookServices() = default;
  // RequestOpenSpellbook.
  virtual void RequestOpenSpellbook(int book) { (void)book; }
};
using SpellbookServicesSlot = ServiceSlot<SpellbookServices>;

// The start-up's step: the table, and the spellbook key's request from the
// start (the window procedure lets it through only in the game).
void StartSpellTable();
void StopSpellTable();

int32_t GetSpellCount();
int32_t GetSpellIdByIndex(int32_t n);   // 0 outside the table
// "Bad Spell" for a number not in the table.
const char* GetSpellName(int32_t id);
const char* GetSpellReagents(int32_t id);
const char* GetSpellWords(int32_t id);
// The world content of a spell (names, reagents, words); false when the
// number is not in the table.
bool SetSpellStrings(int32_t id, const SpellInfo& info);
int32_t GetSpellCircle(int32_t id);
int32_t GetSpellManaCost(int32_t id);
int32_t GetSpellTithingCost(int32_t id);
int32_t GetSpellMinSkill(int32_t id);
int32_t GetSpellIconGump(int32_t id);
int32_t GetSpellClilocId(int32_t id);
// The spellbook's tooltip over a spell's icon: the spell's description.
int32_t GetSpellTooltipCliloc(int32_t id);
int32_t GetSpellbookIndexSections(int32_t bookType);
// The same values under the names the spell windows use: the words spoken,
// the spell icon's tooltip (the spell's name) and the index pages of a
// school's book.
inline const char* GetSpellPowerWords(int32_t id) { return GetSpellWords(id); }
inline int32_t GetSpellIconTooltip(int32_t id) { return GetSpellClilocId(id); }
inline int32_t GetSpellbookIndexPages(int32_t school) { return GetSpellbookIndexSections(school); }

// The new spellbook protocol: the server's character-list flag 0x20, or an
// edit server.
void SetNewSpellbookProtocol(bool on);
bool NewSpellbookProtocol();

// The text command 0x43 with "1", "2" or "3"; other book types send
// nothing.
void RequestOpenSpellbook(int32_t bookType);
// Casts the spell from the book (serial 0: without one); with `remember`
// the spell becomes the last spell.
void SendCastSpellRequest(int32_t id, uint32_t bookSerial, bool remember);
extern int32_t g_LastSpell;
// Uses a skill (0-51) as the skill icon and the macros do: the text command
// 0x24 "<skill> 0"; the skill becomes the last skill used. Numbers outside
// the skill list send nothing.
void UseSkill(int32_t skill);
extern int32_t g_LastSkillUsed;

// The spellbook-content record (0xBF sub-command 0x1B), from after the
// sub-command: uint16 (unused), uint32 book serial, uint16 graphic (unused),
// uint16 first spell number, then 8 bytes of bits. Returns the bytes used,
// 0 when the record is short (nothing changes then).
constexpr size_t kSpellbookContentBytes = 18;
size_t HandleSpellbookContent(const uint8_t* data, size_t size);
