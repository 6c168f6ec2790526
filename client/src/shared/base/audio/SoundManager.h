// The sound effects: eight channels, each a ring that loops for ever on the
// audio device and into which a sound's samples are streamed half a ring at
// a time, plus one looping ambient sound that cross-fades when it changes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace plat {
class AudioBuffer;
}

// A sound record as the data files hold it: a 40-byte header, then 16-bit
// signed mono samples at 22048 Hz.
struct SoundRecord {
  static constexpr int32_t kHeaderSize = 40;
  static constexpr uint32_t kRate = 22048;
  std::span<const uint8_t> samples;   // whole samples only

  // False (with a report naming the sound) for a record of the header or
  // less; an odd trailing byte is dropped.
  static bool Read(int32_t number, std::span<const uint8_t> record, SoundRecord* out);
};

// One channel.
class CStreamBuf {
 public:
  static constexpr uint32_t kRingBytes = 65536;
  static constexpr uint32_t kHalfBytes = kRingBytes / 2;
  static constexpr uint16_t kFree = 0xFFFF;

  // Makes the channel's ring and starts it (silent, looping); false when the
  // device refuses it, and the channel then stays without one.
  bool Create();
  void Destroy();
  bool HasBuffer() const { return buffer != nullptr; }

  // Starts a sound on the channel (under the audio lock).
  void Play(int32_t number, int32_t recordOffset, int32_t recordLength, int32_t pan, int32_t volume, bool loop,
            uint32_t frequency);
  // Fills the half the play cursor has left, and frees the channel once both
  // halves hold only silence after the sound's end (under the audio lock).
  void Update();
  // Stops the ring and frees the channel (the end of an ambient fade-out).
  void StopAndFree();
  // The volume M(v) with this channel's factor.
  void SetScaledVolume(int32_t volume);
  int32_t CurrentVolume() const;

  plat::AudioBuffer* buffer = nullptr;
  uint32_t startTime = 0;
  int32_t halfToFill = 1;   // 1 the first half, 0 the second
  uint32_t reserved = 0;
  uint32_t position = 0;
  uint32_t dataLength = 0;
  bool loop = false;
  uint32_t loopStart = 0, loopEnd = 0;
  uint16_t soundNumber = kFree;
  int32_t recordOffset = -1, recordLength = 0;
  bool firstHalfSilent = true, secondHalfSilent = true;
  float volumeFactor = 1.0f;

 private:
  void FillHalf(uint32_t offset);
  std::span<const uint8_t> Samples() const;
  void Release();
};

// One of the two ambient slots.
struct AmbientSlot {
  uint16_t number = 0;    // 0 or 0xFFFF: none
  int32_t channel = -1;
  int32_t volume = -10000;
  bool operator==(const AmbientSlot&) const = default;
};

class SoundManager {
 public:
  static constexpr int32_t kChannels = 8;
  static constexpr int32_t kHighestSound = 1236;
  static constexpr uint32_t kOutputRate = 22048;
  static constexpr int32_t kQuietest = -2500;
  static constexpr int32_t kSilence = -10000;
  static constexpr int32_t kAmbientTop = -2200;
  static constexpr int32_t kFadeStep = 20;

  // The start-up: enabled and the master volume from the options, empty
  // ambient slots and channels.
  static void CSoundManager();
  // Opens the audio device and makes the channels; without a device every
  // play request is refused.
  static void InitDirectSound();
  static void Shutdown();

  static int32_t PlaySound(int32_t number, int32_t pan, int32_t volume, bool loop, int32_t pitch, bool force);
  static int32_t PlaySoundAt(int32_t number, int32_t x, int32_t y, float scale, bool loop, int32_t pitch,
                             bool force);
  static int32_t PlaySoundIfEnabled(int32_t number, int32_t pan, int32_t volume);
  static void SetAmbientSound(int32_t number);
  static void SetVolume(int32_t master);
  static void SetEnabled(bool on);
  static bool Enabled();
  static void Update();

  // M(v): the attenuation a channel is given for a requested one.
  static int32_t MasterScaled(int32_t volume, float factor);

  // What the manager reads a sound's record through: the record's place and
  // bytes, or false. The default reads the data files; tests give their own.
  struct RecordSource {
    std::function<bool(int32_t number, int32_t* offset, int32_t* length)> locate;
    std::function<std::span<const uint8_t>(int32_t number)> bytes;
  };
  static void SetRecordSource(const RecordSource& source);   // empty: the data files

  // For tests.
  static CStreamBuf& Channel(int32_t index);
  static const AmbientSlot& CurrentAmbient();
  static const AmbientSlot& PreviousAmbient();
  static bool HasOutput();
  // Whether an ambient sound still fades in or out (a step at each update).
  static bool AmbientFading();
};
