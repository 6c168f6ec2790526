// The music manager's place in the program: the start-up makes it after the
// audio device and hands it the server's songs, the music switch, the world
// step and the MIDI end notices; the exit list takes them back.
#pragma once

#include <cstdint>
#include <string>

void StartMusicManager();
void StopMusicManager();

// For the windows that drive their own songs (the credits, the character
// creation): starts a song (0-48), forced or not; non-zero on success. Safe
// before the music manager exists (nothing plays).
int32_t PlayMusicSong(uint32_t song, bool force);
// Stops whatever song plays.
void StopMusic();
// The credits roll's songs through the music manager (the start-up's part).
void InstallCreditsMusic(bool on);

// The movie windows' place: the intro's subtitles. (The start-up hands
// them the logo movie, the frame's question whether a movie plays and the
// closing of an open movie after the loop.)
void StartMovies();
// The intro's subtitle for a frame number: the text of the user language's
// "intro" section whose frame range holds it, or the empty text.
std::u16string IntroSubtitleForFrame(int32_t frame);
