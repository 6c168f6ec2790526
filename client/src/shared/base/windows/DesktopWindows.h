// The desktop's windows joined to the rest of the client: the quest pointer
// behind packet 0xBA, the course map behind 0x90 and 0x56, the menu bar and
// radar for the window list, and the desktop's restore and reopening queue.
#pragma once

void InstallDesktopWindows();
void RemoveDesktopWindows();
