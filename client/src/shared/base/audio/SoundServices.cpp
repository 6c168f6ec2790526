/*
 * Passes the program's sound requests on to static functions of SoundManager and MusicManager
 * through two adapter objects, one for playing and volume, one for the loop's step and the sound
 * switch. Callers reach the adapters through two service slots, which StartSoundManager fills and
 * StopSoundManager empties.
 */
#include "audio/SoundServices.h"

#include "audio/AudioServices.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"

namespace {

// Sounds go to the sound manager, songs to the music manager once it exists
// (the default keeps them before).
class SoundManagerAudio : public AudioServices {
 public:
  void SetAmbientSound(int32_t id) override { SoundManager::SetAmbientSound(id); }
  void SetSoundVolume(int32_t volume) override { SoundManager::SetVolume(volume); }
  void PlaySound(int32_t id, int32_t pan, int32_t volume, int32_t loop, int32_t pitch, int32_t force) override {
    SoundManager::PlaySound(id, pan, volume, loop != 0, pitch, force != 0);
  }
  void PlaySoundAt(int32_t id, int32_t x, int32_t y, int32_t, float volumeScale, int32_t loop, int32_t pitch,
                   int32_t force) override {
    SoundManager::PlaySoundAt(id, x, y, volumeScale, loop != 0, pitch, force != 0);
  }
  void PlaySoundIfEnabled(int32_t id, int32_t pan, int32_t volume) override {
    SoundManager::PlaySoundIfEnabled(id, pan, volume);
  }
  void PlayServerSong(int32_t song) override {
    // Until the music manager exists, the base class takes the song, so a request that comes early
    // is not handed to a manager that cannot play it.
    if (!MusicManager::Exists()) return AudioServices::PlayServerSong(song);
    MusicManager::PlayServerSong(uint32_t(song));
  }
};

SoundManagerAudio g_soundAudio;

// The sound steps with the loop and answers the sound switch.
class SoundManagerLoop : public SoundLoopServices {
 public:
  void SoundUpdate() override { SoundManager::Update(); }
  bool AmbientFading() override { return SoundManager::AmbientFading(); }
  bool SoundEnabled() override { return SoundManager::Enabled(); }
  void SetSoundEnabled(bool on) override { SoundManager::SetEnabled(on); }
};
SoundManagerLoop g_soundLoop;

}  // namespace

void StartSoundManager() {
  // The manager's state is set first, because requests can reach it as soon as the slots are
  // filled.
  SoundManager::CSoundManager();
  AudioServicesSlot::Set(&g_soundAudio);
  SoundLoopServicesSlot::Set(&g_soundLoop);
}

void StopSoundManager() {
  // Both slots are emptied before the shutdown, so that no request goes through these adapters to
  // a manager already shut down.
  SoundLoopServicesSlot::Set(nullptr);
  AudioServicesSlot::Set(nullptr);
  SoundManager::Shutdown();
}
