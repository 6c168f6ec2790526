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

namespace plat {

struct MidiSong;   // opaque

// The sound bank used: the one set for the program, else the first of the
// known installed banks; nothing when none is found.
std::optional<std::string> MidiSoundBank();
// Tests point it elsewhere (an empty path: none at all); nothing goes back to
// the installed ones.
void SetMidiSoundBank(std::optional<std::string> path);

// Null when the file is missing or not a standard MIDI file, or there is no
// audio device.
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

}  // namespace plat
