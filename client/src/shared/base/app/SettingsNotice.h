// The player's notice that the settings cannot be saved.
#pragma once

// A save of the user's settings (options, macros) failed whole; the log
// names the file. The player is told once a run, in the world: at once, or
// on the first world step there (a save at login fails before the world).
void ReportSettingsNotSaved();
void ShowSettingsNotSavedNotice();
