// Sound output: always-looping ring buffers of 16-bit PCM mixed into one
// stereo output.
//
// A buffer is a ring the program writes into while it plays in a loop, with
// a play cursor (the next byte the mixer reads) and a write cursor a little
// ahead of it (the first byte that is safe to write). Volume and pan are
// attenuations in hundredths of a decibel (0 full, -10000 silence; a pan
// below 0 quietens the right side, above 0 the left); the frequency is the
// rate the ring is read at (0: the buffer's own rate).
//
// The mixer is our own: it resamples every playing buffer to the output rate
// and adds them. Two devices take its output: SDL audio (the SDL backend),
// pulled by SDL's audio thread, and the null device (the headless backend),
// which mixes only when the program advances it and keeps what it mixed, so
// tests can hear exactly what was played.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace plat {

enum class AudioDeviceKind { None, Null, Sdl };

// Opens the device of the current backend at `rate` frames a second, stereo,
// 16-bit. False (and no device) when the SDL backend finds no audio device;
// the null device always opens. Opening again closes the first.
bool OpenAudioDevice(uint32_t rate);
// Destroys every buffer that is left.
void CloseAudioDevice();
AudioDeviceKind CurrentAudioDevice();
uint32_t AudioOutputRate();
// The output as a whole: while stopped the device plays silence and no
// buffer's cursors move.
void SetAudioOutputPlaying(bool on);
bool AudioOutputPlaying();

struct AudioBufferDesc {
  uint32_t bytes = 0;       // the ring's size, a multiple of the block
  uint16_t channels = 1;    // 1 or 2
  uint32_t rate = 22050;    // the buffer's own rate
};

class AudioBuffer;

// Null without a device or for a description the mixer cannot take. The
// ring starts silent and stopped.
AudioBuffer* CreateAudioBuffer(const AudioBufferDesc& desc);
void DestroyAudioBuffer(AudioBuffer* buffer);

// A buffer always plays in a loop; stopping keeps its cursors.
void PlayAudioBuffer(AudioBuffer* buffer);
void StopAudioBuffer(AudioBuffer* buffer);
bool AudioBufferPlaying(const AudioBuffer* buffer);

struct AudioCursors {
  uint32_t play = 0;
  uint32_t write = 0;
};
AudioCursors AudioBufferCursors(const AudioBuffer* buffer);

// Copies bytes into the ring from `offset` on, wrapping at its end; bytes
// beyond one ring's length are not written. Silence writes zeros.
void WriteAudioBuffer(AudioBuffer* buffer, uint32_t offset, std::span<const uint8_t> bytes);
void WriteAudioSilence(AudioBuffer* buffer, uint32_t offset, uint32_t count);

// False for a value out of range (volume -10000..0, pan -10000..10000,
// frequency 0 or 100..200000); the old value stays.
bool SetAudioBufferVolume(AudioBuffer* buffer, int32_t hundredthsDb);
int32_t AudioBufferVolume(const AudioBuffer* buffer);
bool SetAudioBufferPan(AudioBuffer* buffer, int32_t hundredthsDb);
int32_t AudioBufferPan(const AudioBuffer* buffer);
bool SetAudioBufferFrequency(AudioBuffer* buffer, uint32_t hz);
// The rate the ring is read at now (its own rate when set to 0).
uint32_t AudioBufferFrequency(const AudioBuffer* buffer);

// A buffer whose sound is made as it plays: the mixer asks `render` for
// the stereo frames it is about to mix, at the output rate, in place of the
// ring (a synthesiser's voice). It is called under the mixer's lock, from
// whichever thread mixes; an empty function goes back to the ring.
using AudioRenderer = std::function<void(int16_t* stereo, uint32_t frames)>;
void SetAudioBufferRenderer(AudioBuffer* buffer, AudioRenderer render);

// The null device: mixes `frames` output frames now and moves the cursors.
// The mix is kept (the newest ten seconds) until taken, interleaved left,
// right.
void AdvanceAudio(uint32_t frames);
std::vector<int16_t> TakeCapturedAudio();

// The mixer itself, for the devices and the benchmarks: adds every playing
// buffer into `out` (interleaved stereo, `frames` frames).
void MixAudio(int16_t* out, uint32_t frames);

// How many mixes have moved the cursors so far: a writer that finds nothing
// to write sleeps until the count moves on, since before that no cursor
// can have moved (the null device mixes only when advanced).
uint64_t AudioMixCount();
// Calls `then` once, on the mixing thread right after the first mix that
// moves the cursors past the count `seen`, or at once on the calling thread
// when one has already. One call waits at a time: a later one replaces it,
// and an empty function calls it off (when this returns, the one called off
// is not running and will not run).
void CallAfterAudioMix(uint64_t seen, std::function<void()> then);

}  // namespace plat
