// The in-game windows' answers to the application shell (war mode, the
// death screen) and to the drawing of the world (the world view's
// highlighted object), installed by the start-up with the window list.
#pragma once

void InstallWindowServices();
void RemoveWindowServices();
