#include "audio/MusicServices.h"

#include "app/MainLoop.h"
#include "audio/MovieGump.h"
#include "audio/MusicManager.h"
#include "login/CreationText.h"
#include "login/CreditsRoll.h"
#include "LanguageSection.h"
#include "platform/midi.h"

namespace {

// The credits roll's songs: one at a time, each reported once when it ends.
class CreditsSongs : public CreditsMusic {
 public:
  void Stop() override {
    playing_ = false;
    StopMusic();
  }
  void PlaySong(int32_t song, bool force) override {
    playing_ = song >= 0 && PlayMusicSong(uint32_t(song), force) != 0;
  }
  bool SongEnded() override {
    if (!playing_ || MusicManager::IsPlaying()) return false;
    playing_ = false;
    return true;
  }

 private:
  bool playing_ = false;
};
CreditsSongs g_creditsSongs;

// The music steps with the world and answers the music switch and the end
// of each MIDI song.
class MusicManagerLoop : public MusicLoopServices {
 public:
  void MusicUpdate() override { MusicManager::Update(); }
  bool MusicEnabled() override { return MusicManager::Enabled(); }
  void SetMusicEnabled(bool on) override { MusicManager::SetEnabled(on); }
  void MusicNotices() override {
    for (int n = plat::TakeMidiEndNotices(); n > 0; --n) MusicManager::OnSongEnded();
  }
};
MusicManagerLoop g_musicLoop;

class StartLogoMovie : public LogoMovieServices {
 public:
  void OpenLogoMovie(int nextState) override { OpenStartupLogoMovie(nextState); }
};
StartLogoMovie g_logoMovie;

class MovieWindow : public MovieServices {
 public:
  bool MoviePlaying() override { return MovieOpen(); }
  void CloseMovie() override { ::CloseMovie(); }
};
MovieWindow g_movieWindow;

}  // namespace

void InstallCreditsMusic(bool on) { CreditsMusicSlot::Set(on ? &g_creditsSongs : nullptr); }

// The player and the first song wait with the audio device for the first
// frame; the manager itself exists from here, so that the start's movies
// silence the music and give it back afterwards as they would a playing one.
void StartMusicManager() {
  MusicManager::StartState();
  PutOffUntilFirstFrame([] { MusicManager::StartPlayer(); });
  InstallCreditsMusic(true);
  MusicLoopServicesSlot::Set(&g_musicLoop);
}

void StopMusicManager() {
  MusicLoopServicesSlot::Set(nullptr);
  InstallCreditsMusic(false);
  MusicManager::Shutdown();
}

int32_t PlayMusicSong(uint32_t song, bool force) {
  return MusicManager::Exists() ? MusicManager::PlaySong(song, force) : 0;
}

void StopMusic() {
  if (MusicManager::Exists()) MusicManager::Stop();
}

std::u16string IntroSubtitleForFrame(int32_t frame) {
  LanguageSection* section = UserLanguageSection("intro");
  UniString* text = section ? section->getStrForFrame(frame, nullptr) : nullptr;
  return text && text->c_str() ? std::u16string(text->c_str()) : std::u16string();
}

// A test that stands in for the logo movie keeps its own.
void StartMovies() {
  if (!LogoMovieServicesSlot::Installed()) LogoMovieServicesSlot::Set(&g_logoMovie);
  SetIntroSubtitles(IntroSubtitleForFrame);
  MovieServicesSlot::Set(&g_movieWindow);
}
