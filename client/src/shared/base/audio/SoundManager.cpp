// The sound effects.
//
// Every channel's ring plays in a loop from the moment it is made; a sound is
// never handed to the device whole. Starting one writes as much of it as fits
// from the write cursor to the start of the half the device is playing; from
// then on each update refills the half of the ring the play cursor has just
// left, 32768 bytes at a time, straight from the data files' copy of the
// record. A channel is free again
// only once both halves hold nothing but silence, so the tail of a sound is
// always heard.
//
// Volumes pass through the master scaling M(v) = -2500 + f * (2500 + v), f
// the master volume over 255: at master 0 everything plays at -2500, the
// quietest level a sound here is given, never silence.
#include "audio/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "data/CDHDCache.h"
#include "data/DefTables.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

// Program-wide state, made at start-up and kept to the exit list.
struct SoundState {
  bool enabled = false;
  uint8_t master = 255;
  bool output = false;   // the device is open (the primary buffer exists)
  CStreamBuf channels[SoundManager::kChannels];
  AmbientSlot current{0, -1, SoundManager::kQuietest};
  AmbientSlot previous{0, -1, SoundManager::kSilence};
  SoundManager::RecordSource source;
};

SoundState g_sound;

constexpr AmbientSlot kEmptyPrevious{0, -1, SoundManager::kSilence};
constexpr float kMasterUnit = 0.003921569f;   // 1 / 255

bool IsAmbientNumber(int32_t n) { return n != 0 && n != 0xFFFF; }

struct AudioLockHold {
  AudioLockHold() { AudioLockAcquire(); }
  ~AudioLockHold() { AudioLockRelease(); }
  AudioLockHold(const AudioLockHold&) = delete;
  AudioLockHold& operator=(const AudioLockHold&) = delete;
};

// The device's failures are shown as the failure, the error's name and a
// detail, each after a blank; this device has one error, a value refused.
void ShowSoundError(const char* message) {
  std::string text = std::string(message) + " (DSERR_INVALIDPARAM) ";
  KOReport::error("%s\n", text.c_str());
  plat::MessageBox(text, "DirectSound Error", plat::BoxButtons::Ok);
}

bool LocateRecord(int32_t number, int32_t* offset, int32_t* length) {
  if (g_sound.source.locate) return g_sound.source.locate(number, offset, length);
  const uint8_t* rec = CDHDCache::GetRecord(kRowSoundIndex, number);
  if (!rec) return false;
  ByteReader r(rec, IndexRecord::kSize);
  IndexRecord record = IndexRecord::Read(r);
  *offset = record.offset;
  *length = record.length;
  return r.ok();
}

std::span<const uint8_t> RecordBytes(int32_t number) {
  if (g_sound.source.bytes) return g_sound.source.bytes(number);
  int32_t length = 0, extra = 0;
  const uint8_t* item = CDHDCache::GetCacheItem(kRowSoundIndex, kRowSound, number, &length, &extra);
  if (!item || length <= 0) return {};
  return {item, size_t(length)};
}

void ApplyMasterVolume() {
  const float factor = float(g_sound.master) * kMasterUnit;
  for (CStreamBuf& c : g_sound.channels) {
    if (!c.HasBuffer()) continue;
    c.volumeFactor = factor;
    plat::SetAudioBufferVolume(c.buffer, SoundManager::MasterScaled(c.CurrentVolume(), factor));
  }
}

// Stops the slot's channel when it has one and empties the slot.
void EmptyPrevious() {
  if (g_sound.previous.channel >= 0) g_sound.channels[g_sound.previous.channel].StopAndFree();
  g_sound.previous = kEmptyPrevious;
}

// The current ambient sound, played anew at `volume`.
void PlayCurrentAmbient(int32_t volume) {
  int32_t channel = SoundManager::PlaySound(g_sound.current.number, 0, volume, true, 0, false);
  g_sound.current.channel = channel;
  if (channel >= 0 && channel == g_sound.previous.channel) g_sound.previous = kEmptyPrevious;
}

int32_t ChooseChannel() {
  for (int32_t i = 0; i < SoundManager::kChannels; ++i)
    if (g_sound.channels[i].HasBuffer() && g_sound.channels[i].soundNumber == CStreamBuf::kFree) return i;
  int32_t chosen = -1;
  int32_t quietest = 0;
  for (int32_t i = 0; i < SoundManager::kChannels; ++i) {
    const CStreamBuf& c = g_sound.channels[i];
    if (!c.HasBuffer() || i == g_sound.current.channel) continue;
    const int32_t volume = c.CurrentVolume();
    // On equal volumes the later channel wins.
    if (chosen < 0 || volume <= quietest) {
      chosen = i;
      quietest = volume;
    }
  }
  return chosen;
}

// Fills `out` with the loop from `from` on, round and round; answers the
// offset in the data where the next fill goes on.
uint32_t FillWithLoop(std::span<const uint8_t> data, uint32_t loopStart, uint32_t loopEnd, uint32_t from,
                      std::span<uint8_t> out) {
  size_t at = 0;
  while (at < out.size()) {
    if (from >= loopEnd) from = loopStart;
    const size_t run = std::min<size_t>(out.size() - at, loopEnd - from);
    std::copy_n(data.begin() + from, run, out.begin() + at);
    at += run;
    from += uint32_t(run);
  }
  return from >= loopEnd ? loopStart : from;
}

}  // namespace

bool SoundRecord::Read(int32_t number, std::span<const uint8_t> record, SoundRecord* out) {
  if (record.size() <= size_t(kHeaderSize)) {
    KOReport::warning("sound %d: the record holds %zu bytes, no more than its %d-byte header\n", int(number),
                      record.size(), int(kHeaderSize));
    return false;
  }
  const size_t bytes = (record.size() - size_t(kHeaderSize)) & ~size_t(1);
  out->samples = record.subspan(size_t(kHeaderSize), bytes);
  return true;
}

// ---------------------------------------------------------------------------
// CStreamBuf

bool CStreamBuf::Create() {
  buffer = plat::CreateAudioBuffer({kRingBytes, 1, SoundRecord::kRate});
  if (!buffer) return false;
  plat::WriteAudioSilence(buffer, 0, kRingBytes);
  plat::PlayAudioBuffer(buffer);
  return true;
}

void CStreamBuf::Destroy() {
  plat::DestroyAudioBuffer(buffer);
  *this = CStreamBuf{};
}

std::span<const uint8_t> CStreamBuf::Samples() const {
  SoundRecord record;
  if (!SoundRecord::Read(soundNumber, RecordBytes(soundNumber), &record)) return {};
  if (record.samples.size() < dataLength) return {};
  return record.samples.first(dataLength);
}

int32_t CStreamBuf::CurrentVolume() const { return buffer ? plat::AudioBufferVolume(buffer) : SoundManager::kSilence; }

void CStreamBuf::SetScaledVolume(int32_t volume) {
  if (buffer) plat::SetAudioBufferVolume(buffer, SoundManager::MasterScaled(volume, volumeFactor));
}

void CStreamBuf::Release() {
  loop = false;
  soundNumber = kFree;
}

void CStreamBuf::StopAndFree() {
  if (buffer) plat::StopAudioBuffer(buffer);
  Release();
}

void CStreamBuf::Play(int32_t number, int32_t offset, int32_t length, int32_t pan, int32_t volume, bool loopIt,
                      uint32_t frequency) {
  if (number == kFree || number < 0 || !buffer) return;
  AudioLockHold hold;
  soundNumber = uint16_t(number);
  recordOffset = offset;
  recordLength = length;
  SoundRecord record;
  if (!SoundRecord::Read(number, RecordBytes(number), &record)) {
    Release();
    return;
  }
  position = 0;
  loopStart = 0;
  // What the index promises, no more than the record holds.
  dataLength = uint32_t(std::min<size_t>(size_t(std::max(length - SoundRecord::kHeaderSize, 0)) & ~size_t(1),
                                         record.samples.size()));
  loopEnd = dataLength;
  // A loop of nothing would never fill a half.
  loop = loopIt && loopEnd > loopStart;
  const std::span<const uint8_t> data = record.samples.first(dataLength);

  const char* failure = nullptr;
  if (!plat::SetAudioBufferPan(buffer, pan)) failure = "DirectSound SetPan failed.";
  else if (!plat::SetAudioBufferVolume(buffer, SoundManager::MasterScaled(volume, volumeFactor)))
    failure = "DirectSound SetVolume failed.";
  else if (!plat::SetAudioBufferFrequency(buffer, frequency))
    failure = "DirectSound SetFrequency failed.";
  if (failure) {
    Release();
    AudioLockRelease();
    ShowSoundError(failure);
    AudioLockAcquire();
    return;
  }

  startTime = plat::Ticks();
  const plat::AudioCursors cursors = plat::AudioBufferCursors(buffer);
  const uint32_t play = cursors.play, write = cursors.write;
  // The first write ends where the half the play cursor is in begins, not
  // at the play cursor: the next fill is that whole half, so the sound goes
  // on there without a byte lost. (Written up to the play cursor, the start
  // of that half would be filled twice and the bytes between lost.)
  const bool inFirstHalf = play < kHalfBytes;
  const uint32_t end = inFirstHalf ? 0 : kHalfBytes;
  const uint32_t region = (end + kRingBytes - write) % kRingBytes;
  std::vector<uint8_t> bytes(region, 0);
  if (data.size() >= region) {
    std::copy_n(data.begin(), region, bytes.begin());
    position = region;
  } else if (loop) {
    // Repeated to fill the region, also round the ring's end: written once,
    // a looping sound would fall silent until the next half.
    position = FillWithLoop(data, loopStart, loopEnd, loopStart, bytes);
  } else {
    std::copy(data.begin(), data.end(), bytes.begin());
    position = uint32_t(data.size());
  }
  plat::WriteAudioBuffer(buffer, write, bytes);

  if (inFirstHalf) {
    halfToFill = 1;
    secondHalfSilent = false;
  } else {
    halfToFill = 0;
    firstHalfSilent = false;
  }
  if (!plat::AudioBufferPlaying(buffer)) plat::PlayAudioBuffer(buffer);
}

void CStreamBuf::FillHalf(uint32_t offset) {
  bool& silent = offset == 0 ? firstHalfSilent : secondHalfSilent;
  const std::span<const uint8_t> data = Samples();
  std::vector<uint8_t> half(kHalfBytes, 0);
  if (loop && position + kHalfBytes >= loopEnd) {
    position = FillWithLoop(data, loopStart, loopEnd, position, half);
    silent = false;
  } else if (position >= dataLength) {
    silent = true;
  } else {
    const uint32_t run = std::min(kHalfBytes, dataLength - position);
    std::copy_n(data.begin() + position, run, half.begin());
    position += run;
    silent = false;
  }
  plat::WriteAudioBuffer(buffer, offset, half);
}

void CStreamBuf::Update() {
  if (soundNumber == kFree || !buffer) return;
  AudioLockHold hold;
  if (Samples().size() != dataLength) return;
  if (!plat::AudioBufferPlaying(buffer)) plat::PlayAudioBuffer(buffer);
  const uint32_t play = plat::AudioBufferCursors(buffer).play;
  if (play < kHalfBytes && halfToFill == 0) {
    FillHalf(kHalfBytes);
    halfToFill = 1;
  } else if (play >= kHalfBytes && halfToFill == 1) {
    FillHalf(0);
    halfToFill = 0;
  }
  if (firstHalfSilent && secondHalfSilent) {
    Release();
    plat::SetAudioBufferFrequency(buffer, 0);
  }
}

// ---------------------------------------------------------------------------
// SoundManager

int32_t SoundManager::MasterScaled(int32_t volume, float factor) {
  return int32_t(std::trunc((1.0f - (1.0f - float(volume) * -0.0004f) * factor) * -2500.0f));
}

void SoundManager::CSoundManager() {
  KOReport::message("SoundManager::CSoundManager(): begin.\n");
  for (CStreamBuf& c : g_sound.channels) c.Destroy();
  g_sound.enabled = g_Config.sound != 0;
  g_sound.master = uint8_t(std::clamp<int32_t>(g_Config.soundVol, 0, 255));
  g_sound.current = AmbientSlot{0, -1, kQuietest};
  g_sound.previous = kEmptyPrevious;
  g_sound.output = false;
}

void SoundManager::InitDirectSound() {
  if (!plat::OpenAudioDevice(kOutputRate)) {
    KOReport::warning("SoundManager: no sound device (%s); sound stays off\n", plat::LastError().c_str());
    return;
  }
  g_sound.output = true;
  for (CStreamBuf& c : g_sound.channels)
    if (!c.Create()) plat::MessageBox("Failed to create sound buffer (DSERR_OUTOFMEMORY) ", "DirectSound Error");
  // The output carries the music and the movies' sound as well as the
  // effects, so it plays whatever the effects' switch says; switched off,
  // the effects are silenced channel by channel.
  plat::SetAudioOutputPlaying(true);
  if (g_sound.enabled) ApplyMasterVolume();
}

void SoundManager::Shutdown() {
  if (!g_sound.output) return;
  for (CStreamBuf& c : g_sound.channels) c.Destroy();
  plat::CloseAudioDevice();
  g_sound.output = false;
}

int32_t SoundManager::PlaySound(int32_t number, int32_t pan, int32_t volume, bool loop, int32_t pitch, bool force) {
  if (number >= 0 && number <= 0xFFFF)
    if (ArtTable* table = GetDefTable(kDefSound); table && table->contains(uint16_t(number)))
      number = table->resolve(uint16_t(number), 0);
  if (!g_sound.enabled || number < 0 || number > kHighestSound || !g_sound.output) return -1;
  if (!force)
    for (int32_t i = 0; i < kChannels; ++i)
      if (g_sound.channels[i].soundNumber == number) return i;
  const int32_t channel = ChooseChannel();
  if (channel < 0) return -1;
  int32_t offset = -1, length = 0;
  if (!LocateRecord(number, &offset, &length) || offset == -1 || length <= SoundRecord::kHeaderSize) return -1;
  uint32_t frequency = 0;
  if (pitch > 0) {
    const int32_t r = plat::Random() % pitch;
    const uint32_t d = uint32_t(std::trunc(float(r) * 0.01f * float(SoundRecord::kRate)));
    frequency = (plat::Random() & 1) ? SoundRecord::kRate + d : SoundRecord::kRate - d;
  }
  if (channel == g_sound.current.channel) g_sound.current.channel = -1;
  if (channel == g_sound.previous.channel) g_sound.previous.channel = -1;
  g_sound.channels[channel].Play(number, offset, length, pan, volume, loop, frequency);
  return channel;
}

int32_t SoundManager::PlaySoundAt(int32_t number, int32_t x, int32_t y, float scale, bool loop, int32_t pitch,
                                  bool force) {
  // Without a player there is no listener to place the sound for.
  const CPlayerMobile* player = WorldLists::player;
  if (!player) return -1;
  const MapPoint listener{player->x, player->y, 0};
  const MapPoint source{int16_t(x), int16_t(y), 0};
  const float distance = float(MapManager::GetDistance(listener, source));
  const int32_t volume = int32_t(std::trunc(scale * std::min(distance / 18.0f, 1.0f) * -2500.0f));
  const float across = float((x - player->x) - (y - player->y)) * 0.5f / 18.0f;
  int32_t pan = int32_t(std::trunc(std::clamp(across, -1.0f, 1.0f) * 2500.0f));
  if (g_Config.reverseSpeakers) pan = -pan;
  return PlaySound(number, pan, volume, loop, pitch, force);
}

int32_t SoundManager::PlaySoundIfEnabled(int32_t number, int32_t pan, int32_t volume) {
  if (!g_sound.enabled) return -1;
  return PlaySound(number, pan, volume, false, 0, false);
}

void SoundManager::SetAmbientSound(int32_t number) {
  const uint16_t n = uint16_t(number);
  AmbientSlot& current = g_sound.current;
  AmbientSlot& previous = g_sound.previous;
  if (n == current.number) return;
  if (n == previous.number && IsAmbientNumber(n) && previous.channel >= 0) {
    std::swap(current, previous);
    return;
  }
  // A sound still fading out when the slot is taken again would be left
  // playing with nothing to fade or stop it: it stops now.
  if (previous.channel >= 0 && previous.channel != current.channel) EmptyPrevious();
  previous = current;
  current = AmbientSlot{n, -1, kQuietest};
  if (IsAmbientNumber(n)) PlayCurrentAmbient(kQuietest);
}

void SoundManager::SetVolume(int32_t master) {
  g_sound.master = uint8_t(std::clamp<int32_t>(master, 0, 255));
  if (!g_sound.output) return;
  ApplyMasterVolume();
}

void SoundManager::SetEnabled(bool on) {
  if (on) {
    g_sound.enabled = true;
    if (g_sound.output) ApplyMasterVolume();
    if (IsAmbientNumber(g_sound.current.number) && g_sound.current.channel < 0)
      PlayCurrentAmbient(g_sound.current.volume);
    return;
  }
  g_sound.enabled = false;
  EmptyPrevious();
  g_sound.current.volume = kQuietest;
  // Only the effects' own channels stop: the output goes on for the music.
  for (CStreamBuf& c : g_sound.channels)
    if (c.HasBuffer()) plat::StopAudioBuffer(c.buffer);
}

bool SoundManager::Enabled() { return g_sound.enabled; }

void SoundManager::Update() {
  if (!g_sound.enabled || !g_sound.output) return;
  for (CStreamBuf& c : g_sound.channels) c.Update();
  AmbientSlot& previous = g_sound.previous;
  if (previous.channel >= 0) {
    previous.volume -= kFadeStep;
    if (previous.volume > kQuietest) {
      g_sound.channels[previous.channel].SetScaledVolume(previous.volume);
    } else {
      EmptyPrevious();
    }
  }
  AmbientSlot& current = g_sound.current;
  if (current.channel >= 0) {
    current.volume = std::min(current.volume + kFadeStep, kAmbientTop);
    g_sound.channels[current.channel].SetScaledVolume(current.volume);
  }
}

void SoundManager::SetRecordSource(const RecordSource& source) { g_sound.source = source; }
CStreamBuf& SoundManager::Channel(int32_t index) { return g_sound.channels[index]; }
const AmbientSlot& SoundManager::CurrentAmbient() { return g_sound.current; }
const AmbientSlot& SoundManager::PreviousAmbient() { return g_sound.previous; }
bool SoundManager::HasOutput() { return g_sound.output; }
bool SoundManager::AmbientFading() {
  if (!g_sound.enabled || !g_sound.output) return false;
  return g_sound.previous.channel >= 0 || (g_sound.current.channel >= 0 && g_sound.current.volume < kAmbientTop);
}
