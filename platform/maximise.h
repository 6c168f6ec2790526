// The main window's maximised state: the window filling the desktop's work
// area, as the window system's own maximise button leaves it; restoring
// gives back its previous size. Headless, the state is only remembered.
#pragma once

namespace plat {

void SetWindowMaximised(bool on);
// The user may maximise or restore the window through its frame at any
// time: the window system is asked each time.
bool IsWindowMaximised();

}  // namespace plat
