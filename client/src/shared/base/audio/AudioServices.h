// What the packet handlers, the effect sequences, the weather and a step ask
// of the sound and music managers. Until the audio subsystem installs its own, the
// default keeps every request in a short record (the newest 256), so that
// the requests of a run can be seen and tested before anything plays them.
#pragma once

#include <cstdint>
#include <vector>

#include "app/ServiceSlot.h"

// One request to the audio managers, as the default records it.
struct AudioRequest {
  enum class Kind { kAmbient, kSound, kSoundAt, kServerSong };
  Kind kind = Kind::kSound;
  int32_t id = 0;
  int32_t x = 0, y = 0, z = 0;   // kSoundAt: the map position
  float volumeScale = 1.0f;
  bool operator==(const AudioRequest&) const = default;
};

class AudioServices {
 public:
  virtual ~AudioServices() = default;
  // SoundManager::SetAmbientSound: the id becomes the looping ambient sound.
  virtual void SetAmbientSound(int32_t id);
  // SoundManager::PlaySound (id, pan, volume, loop, pitch, force).
  virtual void PlaySound(int32_t id, int32_t pan, int32_t volume, int32_t loop, int32_t pitch, int32_t force);
  // SoundManager::PlaySoundAt (id, map position, volume scale, loop, pitch,
  // force).
  virtual void PlaySoundAt(int32_t id, int32_t x, int32_t y, int32_t z, float volumeScale, int32_t loop,
                           int32_t pitch, int32_t force);
  // SoundManager::PlaySoundIfEnabled (id, pan, volume): a step's sound (a
  // fall), which the default does not keep.
  virtual void PlaySoundIfEnabled(int32_t id, int32_t pan, int32_t volume) {
    (void)id;
    (void)pan;
    (void)volume;
  }
  // MusicManager::PlayServerSong.
  virtual void PlayServerSong(int32_t song);
  // SoundManager::SetVolume (0-255, from SoundVol), at world entry.
  virtual void SetSoundVolume(int32_t volume) { (void)volume; }
};

using AudioServicesSlot = ServiceSlot<AudioServices>;
inline AudioServices& Audio() { return AudioServicesSlot::Get(); }

// The default's record, oldest first, and its emptying.
const std::vector<AudioRequest>& RecordedAudioRequests();
void ClearRecordedAudioRequests();
