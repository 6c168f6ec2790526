// The spellbook family's place in the client: the ability refresh of the
// world model redraws the ability book and the ability icons, the gump
// manager opens the ability book by its gump id, and the desktop saves and
// restores the spellbooks, the ability book and the three kinds of icon.
#pragma once

void InstallSpellbookWindows();
void RemoveSpellbookWindows();
