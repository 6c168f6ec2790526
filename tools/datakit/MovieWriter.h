// Writes the start-up movies into "music": "hvlogo.bik" and "crvlogo.bik"
// (two seconds each) and "intro.bik" (eight seconds, long enough for the
// subtitles that begin at its frame 127). Each is uncompressed 4:2:0 video
// with a sound track of 16-bit stereo PCM, interleaved frame by frame in the
// plain AVI container: small, and read by the movie decoder by its contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// The movies' sound rate, in frames a second.
constexpr uint32_t kMovieSoundRate = 22050;

// A moving picture: a background of `hue` (0-255 around the colour wheel)
// crossed by a bright bar, frame by frame; its sound a tone of `toneHz` at
// half scale on both sides.
std::vector<uint8_t> BuildMovie(int32_t width, int32_t height, int32_t frames, int32_t fps, uint8_t hue,
                                uint32_t toneHz);
bool WriteMovies(const std::string& folder);

}  // namespace datakit
