// Writes the start-up movies into "music": "hvlogo.bik" and "crvlogo.bik"
// (two seconds each) and "intro.bik" (eight seconds, long enough for the
// subtitles that begin at its frame 127). They are uncompressed 4:2:0 video
// in the plain YUV4MPEG container, small in size, which the movie decoder
// reads by its contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// A moving picture: a background of `hue` (0-255 around the colour wheel)
// crossed by a bright bar, frame by frame.
std::vector<uint8_t> BuildMovie(int32_t width, int32_t height, int32_t frames, int32_t fps, uint8_t hue);
bool WriteMovies(const std::string& folder);

}  // namespace datakit
