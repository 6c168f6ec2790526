// The data kit's desktop pieces: the radar's two backgrounds (a diamond in
// the marker colour where the map shows), the quest pointer's eight arrows,
// the course map's pin, ornament, buttons and frame, the menu bar's toggle
// arts, the game-area strips; and the two data files the desktop reads,
// "radarcol.mul" (a colour for every land tile and static) and a small
// "mvizarep.rle" (a run-length picture of marked places over the world).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/ArtWriter.h"

namespace datakit {

// The marker colour of a 555 display: the radar shows the map where its
// background art has exactly this colour.
constexpr uint16_t kKitRadarMarker = 0x0421;
constexpr int32_t kKitRadarLargeSide = 240, kKitRadarSmallSide = 160;
// The game-area strip's thickness (the height of art 2700): windows size
// their one-line fields by it, so the small frame's top and bottom match it.
constexpr int32_t kKitStripThickness = 6;
// The marked picture's size and the rectangle of the world it marks.
constexpr uint32_t kKitCourseFileWidth = 512, kKitCourseFileHeight = 410;

bool IsKitDesktopGumpArt(int32_t number);
void AddDesktopGumpArtNumbers(std::vector<int32_t>* numbers);
KitPicture KitDesktopGumpPicture(int32_t number);

// 65,536 little-endian colours: land tiles by id, statics at 0x4000 + g.
std::string BuildRadarColours(uint32_t seed);
// u32 width, u32 height, then runs: a byte with the high bit set marks that
// many pixels, one without skips them.
std::string BuildCourseMapFile();

bool WriteDesktopFiles(const std::string& folder, uint32_t seed);

}  // namespace datakit
