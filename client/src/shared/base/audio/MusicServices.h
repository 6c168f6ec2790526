// The music manager's place in the program: the start-up makes it after the
// audio device and hands it the server's songs, the music switch, the world
// step and the MIDI end notices; the exit list takes them back.
#pragma once

#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"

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

// The movie windows' place: the intro's subtitles; from here on they answer
// the logo movie, the frame's question whether a movie plays and the closing
// of an open movie after the loop (the slots below).
void StartMovies();
// The intro's subtitle for a frame number: the text of the user language's
// "intro" section whose frame range holds it, or the empty text.
std::u16string IntroSubtitleForFrame(int32_t frame);

// The music manager, from its start to its shut-down.
class MusicLoopServices {
 public:
  virtual ~MusicLoopServices() = default;
  // MusicManager::Update, in the world step.
  virtual void MusicUpdate() {}
  virtual bool MusicEnabled() { return false; }
  // MusicManager::SetEnabled.
  virtual void SetMusicEnabled(bool on) { (void)on; }
  // The end notices of MIDI songs, each passed to MusicManager::OnSongEnded.
  virtual void MusicNotices() {}
};
using MusicLoopServicesSlot = ServiceSlot<MusicLoopServices>;

// The logo movie gump (CMovieGump "hvlogo.bik") with the state that follows
// it (1: the intro movie, 4: the main menu).
class LogoMovieServices {
 public:
  virtual ~LogoMovieServices() = default;
  virtual void OpenLogoMovie(int nextState) { (void)nextState; }
};
using LogoMovieServicesSlot = ServiceSlot<LogoMovieServices>;

// The movie windows.
class MovieServices {
 public:
  virtual ~MovieServices() = default;
  virtual bool MoviePlaying() { return false; }
  // CloseMovie, after the loop.
  virtual void CloseMovie() {}
};
using MovieServicesSlot = ServiceSlot<MovieServices>;
