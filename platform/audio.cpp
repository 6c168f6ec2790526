// The mixer and the null device. One lock guards every buffer: the SDL audio
// thread mixes under it, and every call of the program that touches a ring
// or its settings takes it, so a write never tears against a mix.
#include "platform/audio.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/audio_local.h"
#include "platform/platform.h"

namespace plat {

class AudioBuffer {
 public:
  AudioBufferDesc desc;
  std::vector<uint8_t> ring;
  uint32_t frames = 0;          // ring frames
  uint32_t block = 2;           // bytes a frame
  uint64_t position = 0;        // frames, 16.16 fixed point
  bool playing = false;
  int32_t volume = 0, pan = 0;
  uint32_t frequency = 0;       // 0: desc.rate
  float gainLeft = 1.0f, gainRight = 1.0f;
  AudioRenderer render;
  std::vector<int16_t> rendered;
};

namespace {

constexpr int32_t kSilence = -10000;
// The write cursor leads the play cursor by 10 ms of the buffer's own rate:
// the part of the ring the mixer may already be reading.
constexpr uint32_t kWriteLeadMs = 10;
constexpr uint32_t kCapturedSeconds = 10;

struct Mixer {
  std::mutex lock;
  AudioDeviceKind device = AudioDeviceKind::None;
  uint32_t rate = 0;
  bool outputPlaying = false;
  std::vector<AudioBuffer*> buffers;
  std::deque<int16_t> captured;
  std::vector<float> scratch;
  uint64_t mixes = 0;                   // mixes that moved the cursors
  std::function<void()> afterMix;       // CallAfterAudioMix's waiting call
};

// Held around a mix and the call after it, so that calling that call off
// waits for it to end; always taken before the mixer's lock.
std::mutex& AfterMixLock() {
  static std::mutex lock;
  return lock;
}

Mixer& TheMixer() {
  static Mixer mixer;
  return mixer;
}

float GainOf(int32_t hundredthsDb) {
  if (hundredthsDb <= kSilence) return 0.0f;
  return float(std::pow(10.0, double(hundredthsDb) / 2000.0));
}

// Pan quietens the side away from it by its amount; volume both sides.
void UpdateGains(AudioBuffer* b) {
  b->gainLeft = GainOf(b->volume + std::min(0, -b->pan));
  b->gainRight = GainOf(b->volume + std::min(0, b->pan));
}

int16_t SampleAt(const AudioBuffer* b, uint32_t frame, uint32_t channel) {
  const uint8_t* p = b->ring.data() + size_t(frame) * b->block + channel * 2;
  return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

void MixRendered(AudioBuffer* b, float* acc, uint32_t frames) {
  b->rendered.assign(size_t(frames) * 2, 0);
  b->render(b->rendered.data(), frames);
  for (uint32_t i = 0; i < frames; ++i) {
    acc[2 * i] += float(b->rendered[2 * i]) * b->gainLeft;
    acc[2 * i + 1] += float(b->rendered[2 * i + 1]) * b->gainRight;
  }
}

void MixBuffer(AudioBuffer* b, float* acc, uint32_t frames, uint32_t outRate) {
  if (b->render) return MixRendered(b, acc, frames);
  const uint32_t rate = b->frequency ? b->frequency : b->desc.rate;
  const uint64_t step = (uint64_t(rate) << 16) / outRate;
  const uint64_t end = uint64_t(b->frames) << 16;
  const uint32_t right = b->desc.channels == 2 ? 1 : 0;
  // Read at the output's own rate (most sounds): whole frames, nothing to
  // interpolate.
  if (step == 0x10000 && (b->position & 0xFFFF) == 0) {
    uint32_t at = uint32_t(b->position >> 16);
    for (uint32_t i = 0; i < frames; ++i) {
      acc[2 * i] += float(SampleAt(b, at, 0)) * b->gainLeft;
      acc[2 * i + 1] += float(SampleAt(b, at, right)) * b->gainRight;
      if (++at == b->frames) at = 0;
    }
    b->position = uint64_t(at) << 16;
    return;
  }
  for (uint32_t i = 0; i < frames; ++i) {
    const uint32_t at = uint32_t(b->position >> 16);
    const uint32_t next = at + 1 == b->frames ? 0 : at + 1;
    const float frac = float(b->position & 0xFFFF) / 65536.0f;
    const float l0 = SampleAt(b, at, 0), l1 = SampleAt(b, next, 0);
    const float r0 = SampleAt(b, at, right), r1 = SampleAt(b, next, right);
    acc[2 * i] += (l0 + (l1 - l0) * frac) * b->gainLeft;
    acc[2 * i + 1] += (r0 + (r1 - r0) * frac) * b->gainRight;
    b->position += step;
    if (b->position >= end) b->position -= end;
  }
}

bool ValidDesc(const AudioBufferDesc& d) {
  if (d.channels != 1 && d.channels != 2) return false;
  if (d.rate < 100 || d.rate > 200000) return false;
  const uint32_t block = 2u * d.channels;
  return d.bytes >= block && d.bytes % block == 0 && d.bytes <= (64u << 20);
}

void CloseLocked(Mixer& m) {
  for (AudioBuffer* b : m.buffers) delete b;
  m.buffers.clear();
  m.captured.clear();
  m.device = AudioDeviceKind::None;
  m.rate = 0;
  m.outputPlaying = false;
}

}  // namespace

bool OpenAudioDevice(uint32_t rate) {
  CloseAudioDevice();
  if (rate < 100 || rate > 200000) return false;
  AudioDeviceKind kind = CurrentBackend() == Backend::Sdl ? AudioDeviceKind::Sdl : AudioDeviceKind::Null;
  {
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> hold(m.lock);
    m.rate = rate;
    m.device = kind;
  }
  if (kind == AudioDeviceKind::Sdl && !sdlaudio::Open(rate)) {
    std::lock_guard<std::mutex> hold(TheMixer().lock);
    CloseLocked(TheMixer());
    return false;
  }
  return true;
}

void CloseAudioDevice() {
  Mixer& m = TheMixer();
  AudioDeviceKind kind;
  {
    std::lock_guard<std::mutex> hold(m.lock);
    kind = m.device;
  }
  // The SDL thread is stopped before the buffers it reads go.
  if (kind == AudioDeviceKind::Sdl) sdlaudio::Close();
  std::lock_guard<std::mutex> hold(m.lock);
  CloseLocked(m);
}

AudioDeviceKind CurrentAudioDevice() {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  return TheMixer().device;
}

uint32_t AudioOutputRate() {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  return TheMixer().rate;
}

void SetAudioOutputPlaying(bool on) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (TheMixer().device != AudioDeviceKind::None) TheMixer().outputPlaying = on;
}

bool AudioOutputPlaying() {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  return TheMixer().outputPlaying;
}

AudioBuffer* CreateAudioBuffer(const AudioBufferDesc& desc) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  if (m.device == AudioDeviceKind::None || !ValidDesc(desc)) return nullptr;
  auto* b = new AudioBuffer;
  b->desc = desc;
  b->ring.assign(desc.bytes, 0);
  b->block = 2u * desc.channels;
  b->frames = desc.bytes / b->block;
  m.buffers.push_back(b);
  return b;
}

void DestroyAudioBuffer(AudioBuffer* buffer) {
  if (!buffer) return;
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  auto it = std::find(m.buffers.begin(), m.buffers.end(), buffer);
  if (it == m.buffers.end()) return;   // already gone with its device
  m.buffers.erase(it);
  delete buffer;
}

void PlayAudioBuffer(AudioBuffer* buffer) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (buffer) buffer->playing = true;
}

void StopAudioBuffer(AudioBuffer* buffer) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (buffer) buffer->playing = false;
}

bool AudioBufferPlaying(const AudioBuffer* buffer) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  return buffer && buffer->playing;
}

AudioCursors AudioBufferCursors(const AudioBuffer* buffer) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (!buffer) return {};
  const uint32_t play = uint32_t(buffer->position >> 16) * buffer->block;
  uint32_t lead = buffer->desc.rate * kWriteLeadMs / 1000 * buffer->block;
  lead = std::min(lead, buffer->desc.bytes - buffer->block);
  return AudioCursors{play, (play + lead) % buffer->desc.bytes};
}

void WriteAudioBuffer(AudioBuffer* buffer, uint32_t offset, std::span<const uint8_t> bytes) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (!buffer) return;
  const size_t size = buffer->ring.size();
  size_t at = offset % size;
  const size_t count = std::min(bytes.size(), size);
  for (size_t done = 0; done < count;) {
    const size_t run = std::min(count - done, size - at);
    std::copy_n(bytes.data() + done, run, buffer->ring.data() + at);
    done += run;
    at = (at + run) % size;
  }
}

void WriteAudioSilence(AudioBuffer* buffer, uint32_t offset, uint32_t count) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (!buffer) return;
  const size_t size = buffer->ring.size();
  size_t at = offset % size;
  const size_t total = std::min<size_t>(count, size);
  for (size_t done = 0; done < total;) {
    const size_t run = std::min(total - done, size - at);
    std::fill_n(buffer->ring.data() + at, run, uint8_t(0));
    done += run;
    at = (at + run) % size;
  }
}

bool SetAudioBufferVolume(AudioBuffer* buffer, int32_t hundredthsDb) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (!buffer || hundredthsDb < kSilence || hundredthsDb > 0) return false;
  buffer->volume = hundredthsDb;
  UpdateGains(buffer);
  return true;
}

int32_t AudioBufferVolume(const AudioBuffer* buffer) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  return buffer ? buffer->volume : kSilence;
}

bool SetAudioBufferPan(AudioBuffer* buffer, int32_t hundredthsDb) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (!buffer || hundredthsDb < kSilence || hundredthsDb > -kSilence) return false;
  buffer->pan = hundredthsDb;
  UpdateGains(buffer);
  return true;
}

int32_t AudioBufferPan(const AudioBuffer* buffer) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  return buffer ? buffer->pan : 0;
}

bool SetAudioBufferFrequency(AudioBuffer* buffer, uint32_t hz) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (!buffer || (hz != 0 && (hz < 100 || hz > 200000))) return false;
  buffer->frequency = hz;
  return true;
}

uint32_t AudioBufferFrequency(const AudioBuffer* buffer) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (!buffer) return 0;
  return buffer->frequency ? buffer->frequency : buffer->desc.rate;
}

void SetAudioBufferRenderer(AudioBuffer* buffer, AudioRenderer render) {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  if (buffer) buffer->render = std::move(render);
}

void MixAudio(int16_t* out, uint32_t frames) {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> calling(AfterMixLock());
  std::function<void()> then;
  {
    std::lock_guard<std::mutex> hold(m.lock);
    std::fill_n(out, size_t(frames) * 2, int16_t(0));
    if (!m.outputPlaying || m.rate == 0) return;
    m.scratch.assign(size_t(frames) * 2, 0.0f);
    for (AudioBuffer* b : m.buffers)
      if (b->playing) MixBuffer(b, m.scratch.data(), frames, m.rate);
    for (size_t i = 0; i < m.scratch.size(); ++i)
      out[i] = int16_t(std::lrintf(std::clamp(m.scratch[i], -32768.0f, 32767.0f)));
    ++m.mixes;
    then.swap(m.afterMix);
  }
  // Outside the mixer's lock: the call may well write to a ring.
  if (then) then();
}

uint64_t AudioMixCount() {
  std::lock_guard<std::mutex> hold(TheMixer().lock);
  return TheMixer().mixes;
}

void CallAfterAudioMix(uint64_t seen, std::function<void()> then) {
  Mixer& m = TheMixer();
  {
    std::lock_guard<std::mutex> calling(AfterMixLock());
    std::lock_guard<std::mutex> hold(m.lock);
    m.afterMix = nullptr;
    if (!then || m.mixes == seen) {
      m.afterMix = std::move(then);
      return;
    }
  }
  then();
}

void AdvanceAudio(uint32_t frames) {
  if (CurrentAudioDevice() != AudioDeviceKind::Null) return;
  std::vector<int16_t> mix(size_t(frames) * 2);
  MixAudio(mix.data(), frames);
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  m.captured.insert(m.captured.end(), mix.begin(), mix.end());
  const size_t keep = size_t(m.rate) * 2 * kCapturedSeconds;
  if (m.captured.size() > keep) m.captured.erase(m.captured.begin(), m.captured.end() - keep);
}

std::vector<int16_t> TakeCapturedAudio() {
  Mixer& m = TheMixer();
  std::lock_guard<std::mutex> hold(m.lock);
  std::vector<int16_t> out(m.captured.begin(), m.captured.end());
  m.captured.clear();
  return out;
}

}  // namespace plat
