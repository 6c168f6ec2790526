// The spellbook family's place in the client: the ability refresh of the
// world model redraws the ability book and the ability icons, the gump
// manager opens the ability book by its gump id, and the desktop saves and
// restores the spellbooks, the ability book and the three kinds of icon.
#pragma once

#include "app/ServiceSlot.h"
#include "gumps/DesktopFile.h"

class CGump;

// What the window list asks of the spellbook family: the ability book by
// its gump id, and the desktop records of the spellbooks, the ability book
// and the spell, skill and ability icons.
class SpellbookWindowServices : public DesktopRecordOwner {
 public:
  // Gump 11010: the combat ability book at (-1, -1); it links itself.
  virtual CGump* OpenAbilityBook() { return nullptr; }
};
using SpellbookWindowServicesSlot = ServiceSlot<SpellbookWindowServices>;

void InstallSpellbookWindows();
void RemoveSpellbookWindows();
