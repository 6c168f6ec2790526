// MIDI songs: a General MIDI synthesiser renders a song into a voice of the
// audio mixer, so it sounds on whichever device the mixer feeds (and the null
// device hears it only as far as a test advances it).
//
// The synthesiser needs a General MIDI sound bank; without one there is no
// MIDI port: a song still opens (its file is read) but cannot play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

struct MidiSong;   // opaque

// The sound bank used: the one set for the program, else the first of the
// known installed banks; nothing when none is found.
std::optional<std::string> MidiSoundBank();
// Tests point it elsewhere (an empty path: none at all); nothing goes back to
// the installed ones.
void SetMidiSoundBank(std::optional<std::string> path);

// Null when the file is missing or not a standard MIDI file, there is no
// audio device, or the synthesiser's library is missing (MidiLibraryMissing
// says so).
MidiSong* OpenMidiSong(const std::string& path);
// False without a sound bank (no MIDI port).
bool MidiPortAvailable(const MidiSong* song);
// Starts the song from its beginning; false when it cannot play.
bool PlayMidiSong(MidiSong* song);
bool MidiSongPlaying(const MidiSong* song);
void CloseMidiSong(MidiSong* song);
// The number of songs that reached their end since the last call: the end
// notices, taken on the main thread.
int TakeMidiEndNotices();

// The MIDI output's volume: the left level in the low 16 bits, the right in
// the high ones (0xFFFF full).
uint32_t MidiVolume();
void SetMidiVolume(uint32_t levels);
// Frees the synthesiser and its bank (the next song loads them again).
void ReleaseMidi();

// The synthesiser's library loads when the first song opens, not at
// start-up. Why it could not (the library or one of its functions missing);
// nothing while it loaded or was not needed yet.
std::optional<std::string> MidiLibraryMissing();
std::vector<std::string> MidiLibraryNames();
// Tests name another file (a missing one, to see the failure); the next song
// loads by it. Empty: the name the build found.
void SetMidiLibraryNames(std::vector<std::string> names);

}  // namespace plat
