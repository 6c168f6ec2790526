// The settings-store key under which the installation keeps its paths and
// the internet game room's values.
#pragma once

inline constexpr const char* kProductKey = "SOFTWARE\\Corvid\\Kestra Online\\1.0";
// The edition's key, where an installation of the edition alone keeps them.
inline constexpr const char* kEditionKey = "SOFTWARE\\Corvid\\Kestra Online Velmora\\1.0";

// What a player is told when the key or its program's path is missing. This
// program comes with no setup program and no disc: its installation is a
// data folder, as the data kit writes and registers it.
inline constexpr const char* kNotInstalledText =
    "Kestra Online does not appear to be installed correctly on your system.";
inline constexpr const char* kReinstallText =
    "Please reinstall its data folder, or write one with the data kit (datakit --out <folder> --register) and "
    "start the game again.";
