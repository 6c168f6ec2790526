// The in-game windows' answers to the application shell (war mode, the
// death screen), installed by the start-up with the window list.
#pragma once

void InstallWindowServices();
void RemoveWindowServices();
