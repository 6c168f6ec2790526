// The settings-store key under which the installation keeps its paths and
// the internet game room's values.
#pragma once

inline constexpr const char* kProductKey = "SOFTWARE\\Corvid\\Kestra Online\\1.0";
