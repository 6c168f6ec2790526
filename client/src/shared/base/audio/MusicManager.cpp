// The music manager. Songs are numbers 0 to 48: 0-8 the opening and general
// songs (song 0 from MIDI is one of them at random), 38-40 the battle songs,
// 42 the death song, the others the songs of places the server chooses.
//
// "Playing" means the digital player has a stream that is not fading out, or
// the MIDI song is playing. While music plays a song is not replaced within
// 10 s of the last change unless forced, so that a server sending songs as
// the player walks across region borders does not restart the music at each
// step.
#include "audio/MusicManager.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/WinMain.h"
#include "audio/DigitalMusicPlayer.h"
#include "data/DataServices.h"
#include "platform/audio.h"
#include "platform/midi.h"
#include "platform/platform.h"
#include "world/WorldServices.h"

namespace {

// The MIDI files of the songs, in the installation's "music" folder.
const char* const kSongFiles[MusicManager::kHighestSong + 1] = {
    "Opening.mid",  "Roam1.mid",    "Roam2.mid",    "Roam3.mid",    "Roam4.mid",    "Roam5.mid",
    "Roam6.mid",    "Roam7.mid",    "Roam8.mid",    "Place09.mid",  "Place10.mid",  "Place11.mid",
    "Place12.mid",  "Place13.mid",  "Place14.mid",  "Place15.mid",  "Place16.mid",  "Place17.mid",
    "Place18.mid",  "Place19.mid",  "Place20.mid",  "Place21.mid",  "Place22.mid",  "Place23.mid",
    "Place24.mid",  "Place25.mid",  "Place26.mid",  "Place27.mid",  "Place28.mid",  "Place29.mid",
    "Place30.mid",  "Place31.mid",  "Place32.mid",  "Place33.mid",  "Place34.mid",  "Place35.mid",
    "Place36.mid",  "Place37.mid",  "Battle1.mid",  "Battle2.mid",  "Battle3.mid",  "Place41.mid",
    "Death.mid",    "Place43.mid",  "Place44.mid",  "Place45.mid",  "Place46.mid",  "Place47.mid",
    "Place48.mid",
};

// Program-wide, from the start-up to the exit list.
struct MusicState {
  bool exists = false;
  bool enabled = false;
  int32_t volume = 255;
  plat::MidiSong* midi = nullptr;
  uint16_t current = MusicManager::kNone;
  uint16_t next = 0;
  uint16_t server = MusicManager::kNone;
  uint32_t lastChange = 0;
  uint32_t savedMidiVolume = 0xFFFFFFFFu;
  bool synthMissingReported = false;
  bool volumeApplied = false;
  int32_t warCountdown = 0;
};

MusicState g_music;

struct AudioLockHold {
  AudioLockHold() { AudioLockAcquire(); }
  ~AudioLockHold() { AudioLockRelease(); }
  AudioLockHold(const AudioLockHold&) = delete;
  AudioLockHold& operator=(const AudioLockHold&) = delete;
};

bool DigitalPlaying() {
  DigitalMusicPlayer* p = DigitalMusicPlayer::Instance();
  return p && p->IsPlaying();
}

void FadeOutDigital() {
  if (DigitalMusicPlayer* p = DigitalMusicPlayer::Instance()) p->FadeOutAll();
}

void CloseMidi() {
  if (!g_music.midi) return;
  plat::CloseMidiSong(g_music.midi);
  g_music.midi = nullptr;
}

void ApplyVolume() {
  const uint32_t v = uint32_t(std::min(g_music.volume, 255));
  plat::SetMidiVolume((v << 16 | v) << 8);
  if (DigitalMusicPlayer* p = DigitalMusicPlayer::Instance()) p->SetVolume(int32_t(v));
}

void ReloadVolume() {
  g_music.volume = std::clamp(g_Config.musicVol, 0, 255);
  ApplyVolume();
}

// The first folder whose "music" holds the file, the installation before the
// CD; "" when neither does.
std::string FindMidiFile(const char* name) {
  const std::string relative = std::string("music/") + name;
  for (const std::string& path : {CApp::get_HDpath(relative.c_str()), CApp::get_CDpath(relative.c_str())}) {
    if (path.empty()) continue;
    if (std::optional<std::string> found = plat::ResolvePath(path)) return *found;
  }
  return {};
}

int32_t PlayMidiFile(const char* name) {
  if (!g_music.enabled) return 1;
  g_music.midi = plat::OpenMidiSong(FindMidiFile(name));
  if (!g_music.midi) {
    // The synthesiser loads with the first song; without it MIDI songs stay
    // silent, said once rather than at every song.
    std::optional<std::string> missing = plat::MidiLibraryMissing();
    if (missing && !g_music.synthMissingReported)
      KOReport::warning("MusicManager: no MIDI synthesiser (%s); MIDI songs stay silent\n", missing->c_str());
    g_music.synthMissingReported = missing.has_value();
    return 0;
  }
  if (!plat::MidiPortAvailable(g_music.midi) || !plat::PlayMidiSong(g_music.midi)) {
    CloseMidi();
    return 0;
  }
  return 1;
}

bool PlayerExists() { return WorldServicesSlot::Get().HasPlayer(); }
bool PlayerInWar() { return PlayerExists() && PlayerInWarMode(); }
bool IsBattleSong(uint16_t song) {
  return song >= MusicManager::kFirstBattleSong && song <= MusicManager::kLastBattleSong;
}

}  // namespace

void MusicManager::CMusicManager(bool refillThread) {
  StartState();
  StartPlayer(refillThread);
}

void MusicManager::StartState() {
  KOReport::message("MusicManager::CMusicManager(): begin.\n");
  g_music = MusicState{};
  g_music.exists = true;
  g_music.enabled = g_Config.music != 0;
  g_music.volume = std::clamp(g_Config.musicVol, 0, 255);
  std::srand(unsigned(plat::CalendarSeconds()));
  g_music.savedMidiVolume = plat::MidiVolume();
}

void MusicManager::StartPlayer(bool refillThread) {
  if (!g_music.exists) return;
  const bool device = plat::CurrentAudioDevice() != plat::AudioDeviceKind::None;
  if (!DigitalMusicPlayer::Create(device, DataServicesSlot::Get().GetHDPath(), refillThread))
    KOReport::warning("MusicManager: the digital music player could not be made; MIDI only\n");
  // A stream keeps the level it started with until it has faded in: the
  // player knows the music volume before the first song, or that song would
  // fade in towards the lowest level and then jump to the right one.
  if (DigitalMusicPlayer* p = DigitalMusicPlayer::Instance()) p->SetVolume(g_music.volume);
  if (g_music.enabled) PlaySong(0, false);
}

void MusicManager::Shutdown() {
  if (!g_music.exists) return;
  DigitalMusicPlayer::Destroy();
  CloseMidi();
  plat::SetMidiVolume(g_music.savedMidiVolume);
  plat::ReleaseMidi();
  g_music.exists = false;
}

bool MusicManager::Exists() { return g_music.exists; }

bool MusicManager::IsPlaying() { return DigitalPlaying() || plat::MidiSongPlaying(g_music.midi); }

int32_t MusicManager::PlaySong(uint32_t song, bool force) {
  if (g_ProgramExiting) {
    KOReport::error(
        "MusicManager::PlaySong: 'shutdownSequenceStarted'. program would probably crash if we did not 'return "
        "FALSE'!");
    return 0;
  }
  if (IsPlaying() && !force && plat::Ticks() - g_music.lastChange < kChangeGuardMs) return 1;
  if (song > kHighestSong) return 0;
  if (!g_music.enabled || song == g_music.current) return 1;

  int32_t result = 0;
  {
    AudioLockHold hold;
    FadeOutDigital();
    CloseMidi();
    g_music.current = kNone;
    DigitalMusicPlayer* digital = DigitalMusicPlayer::Instance();
    if (digital && digital->PlayTrack(song)) {
      ReloadVolume();
      result = 1;
    } else {
      if (song == 0) song = uint32_t(plat::CalendarSeconds() % kGeneralSongs);
      result = PlayMidiFile(kSongFiles[song]);
    }
  }
  if (result) {
    if (!g_music.volumeApplied) {
      g_music.volumeApplied = true;
      ReloadVolume();
    }
    g_music.current = uint16_t(song);
    g_music.lastChange = plat::Ticks();
  }
  return result;
}

void MusicManager::PlayServerSong(uint32_t song) {
  g_music.server = uint16_t(song);
  PlaySong(song, false);
}

void MusicManager::Update() {
  if (--g_music.warCountdown <= 0) {
    g_music.warCountdown = kWarCheckSteps;
    if (g_music.enabled && PlayerExists()) {
      if (IsPlaying() && IsBattleSong(g_music.current)) {
        if (!PlayerInWar()) {
          if (g_music.server != kNone)
            PlaySong(g_music.server, false);
          else
            Stop();
        }
      } else if (PlayerInWar() && g_Config.combatMusic) {
        PlaySong(kFirstBattleSong + uint32_t(std::rand() % 3), true);
      }
    }
  }
  ApplyVolume();
}

void MusicManager::OnSongEnded() {
  // The song that ended is over: were it left current, a next song equal to
  // it would count as already playing and the music would stop for good.
  if (g_music.midi && !plat::MidiSongPlaying(g_music.midi)) {
    CloseMidi();
    g_music.current = kNone;
  }
  if (!PlaySong(g_music.next, false)) return;
  ++g_music.next;
  if (!PlayerExists()) {
    if (g_music.next > kHighestSong) g_music.next = 0;
  } else if (PlayerInWar() && g_Config.combatMusic) {
    if (g_music.next > kLastBattleSong) g_music.next = kFirstBattleSong;
  } else if (g_music.next >= kGeneralSongs) {
    g_music.next = 0;
  }
}

void MusicManager::Stop() {
  FadeOutDigital();
  CloseMidi();
  g_music.current = kNone;
}

void MusicManager::SetVolume(int32_t volume) {
  g_music.volume = std::clamp(volume, 0, 255);
  ApplyVolume();
}

void MusicManager::SetEnabled(bool on) {
  g_music.enabled = on;
  if (on) return;
  CloseMidi();
  FadeOutDigital();
}

bool MusicManager::Enabled() { return g_music.enabled; }
uint16_t MusicManager::GetCurrentSong() { return g_music.current; }
bool MusicManager::MidiOpen() { return g_music.midi != nullptr; }
uint16_t MusicManager::NextSong() { return g_music.next; }

const char* MusicManager::SongFileName(uint32_t song) { return song <= kHighestSong ? kSongFiles[song] : ""; }
