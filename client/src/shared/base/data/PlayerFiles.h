// Where the client writes what it keeps for the player (the desktop, the
// options, the macros, the character's files): the installation folder
// when he can write it, else a folder of his own below his XDG data folder,
// which the file search tries before the installation.
#pragma once

#include <string>

// The folder the player's files are written into: the installation folder,
// or his own data folder when the installation cannot be written.
std::string PlayerFolder();
// A path in that folder, joined as the installation's paths are.
std::string PlayerFilePath(const char* name);
// Where a file the player keeps is written: the file found on the search
// paths, when the player may write where it lies (no folder of his own is in
// use, or it is in that folder), else where FindFileForWrite would create it.
std::string FindFileToReplace(const std::string& name);
