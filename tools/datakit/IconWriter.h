// The program's icon, drawn by the kit at any size a desktop asks for and
// written as a PNG file (the format desktops read their icons in).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

inline constexpr int kMaxIconSize = 1024;

// The icon at `size` pixels square, as rows of RGBA bytes (non-premultiplied,
// transparent outside the picture).
std::vector<uint8_t> DrawIcon(int size);
// The RGBA picture as a PNG file's bytes: 8-bit RGBA, no interlace.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgba, int width, int height);
// Draws and writes the icon; false (with the reason) when the size is out of
// 1..kMaxIconSize or the file cannot be written.
bool WriteIcon(const std::string& path, int size, std::string* error);

}  // namespace datakit
