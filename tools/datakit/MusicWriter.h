// Writes the music of an installation: a short standard MIDI file for every
// song the music manager names ("music/<name>"), the digital music's track
// list "music/DIGITAL/CONFIG.TXT" and its MPEG audio file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

// Format 0, one track, 96 ticks a quarter note at 120 beats a minute: eight
// eighth notes (two seconds) of an instrument and a scale chosen by the song
// number, so that each song sounds apart.
std::vector<uint8_t> BuildMidiSong(uint32_t song);
// The demo's track list: song 0 (the main menu's) is the looping digital
// phrase; every other song is left to MIDI.
std::string DemoMusicTrackList();
bool WriteMusic(const std::string& folder);

}  // namespace datakit
