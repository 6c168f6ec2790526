// The settings-store key under which the installation keeps its paths and
// the internet game room's values.
#pragma once

inline constexpr const char* kProductKey = "SOFTWARE\\Corvid\\Kestra Online\\1.0";
// The edition's key, where an installation of the edition alone keeps them.
inline constexpr const char* kEditionKey = "SOFTWARE\\Corvid\\Kestra Online Velmora\\1.0";
