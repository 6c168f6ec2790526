// The spells' world content, which the client does not hold itself: each
// spell's name comes from the localised strings (the number that
// GetSpellClilocId gives), its spoken words and reagents from the data table
// "spells.dat" of the installation, one spell per line:
//   <spell number> TAB <words> TAB <reagent>[,<reagent>...]
// A line may end after the words (a spell without reagents). Lines that do
// not fit, or name a number outside the spell table, are reported and
// skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kSpellDataFileName = "spells.dat";
// The longest words or reagent list a line may give.
constexpr size_t kMaxSpellText = 255;

struct SpellDataLine {
  int32_t id = 0;
  std::string words;
  std::string reagents;   // separated by newlines, as the table holds them
};

// The lines of the table's text that fit, in file order; `fileName` names
// the file in the reports.
std::vector<SpellDataLine> ReadSpellData(const uint8_t* text, size_t size, const char* fileName);

// The start-up's step after the localised strings: every spell of the table
// takes its name, words and reagents. A missing "spells.dat" is reported and
// leaves words and reagents empty.
void LoadSpellStrings();
