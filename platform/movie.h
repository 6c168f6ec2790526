// Movies: a video file decoded frame by frame and scaled into 16-bit pixels
// (5-5-5 or 5-6-5), and its sound track decoded into 16-bit stereo samples.
// The decoder is FFmpeg's, which reads the file by its contents, whatever
// its name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct Movie;   // opaque

// Null when the file is missing, unreadable or holds no video stream, or
// the decoder's libraries are missing (MovieLibraryMissing says so).
Movie* OpenMovie(const std::string& path);
void CloseMovie(Movie* movie);
// The frames of the movie (counted when it was opened) and their rate.
int32_t MovieFrameCount(const Movie* movie);
double MovieFrameRate(const Movie* movie);
// Decodes the next frame; false at the end or when it cannot be decoded.
bool DecodeNextMovieFrame(Movie* movie);
// Copies the last decoded frame, scaled to width x height, into `dest`
// (`pitch` pixels a row); nothing before the first frame.
void CopyMovieFrame(Movie* movie, uint16_t* dest, int32_t pitch, int32_t width, int32_t height, bool use565);

// The sound track's rate in frames a second; 0 for a movie without one (or
// whose sound cannot be decoded), which plays silent.
uint32_t MovieSoundRate(const Movie* movie);
// Decodes the sound on from where the last read ended into `stereo`
// (interleaved left, right), at most `frames` frames; fewer only at its end.
uint32_t ReadMovieSound(Movie* movie, int16_t* stereo, uint32_t frames);

// The decoder's libraries load when the first movie opens, not at start-up.
// Why they could not (a library or one of its functions missing); nothing
// while they loaded or were not needed yet.
std::optional<std::string> MovieLibraryMissing();
// Lets the decoder's libraries go (the start-up's movies have played and
// the libraries would sit in memory for the rest of the session); the next
// movie loads them again. Refused, false, while a movie is open: it reads
// through them.
bool ReleaseMovieLibrary();
// Whether the libraries are loaded now.
bool MovieLibraryLoaded();
// The libraries' file names: format, codec, scaler, utilities.
std::vector<std::string> MovieLibraryNames();
// Tests name other files (a missing one, to see the failure); the next movie
// loads by them. Empty: the names the build found.
void SetMovieLibraryNames(std::vector<std::string> names);

}  // namespace plat
