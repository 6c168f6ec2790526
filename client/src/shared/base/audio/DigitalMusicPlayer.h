// The digital music: MPEG audio files played through looping rings of their
// own on the audio device, cross-faded over two seconds and kept filled by a
// refill thread.
//
// Three layers: the player (the track table read from "CONFIG.TXT", the set
// of streams, its lock and the thread), a stream (one playing file: a ring of
// 0x20000 bytes and its fade) and a source (what a stream reads 16-bit PCM
// from; the one kind is an MPEG file decoded as it is read, a frame at a
// time, never held whole).
//
// Locks: the player's lock guards the set, the current stream and every
// stream's state, fade start and target. The music manager holds the audio
// lock around its song changes and the player never takes that one, so the
// player's lock is always the inner one.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "audio/MpegAudioDecoder.h"
#include "platform/platform.h"
#include "platform/timer.h"

namespace plat {
class AudioBuffer;
struct PeriodicTimer;
}  // namespace plat

// Track number to its entries ("name" or "name,option"), in file order.
using MusicTrackTable = std::map<uint32_t, std::vector<std::string>>;

// The track list's grammar, over the file's bytes: lines of at most 511
// bytes (a longer one is taken in pieces), trailing bytes of signed value 32
// or less cut, empty lines and '#' lines skipped, tokens split at spaces
// only; the first token is the track number (as atoi reads it), every
// further one an entry of that track.
void ParseMusicTrackList(std::span<const uint8_t> text, MusicTrackTable* table);

class MusicSource {
 public:
  virtual ~MusicSource() = default;
  virtual bool Open(const std::string& path) = 0;
  // Bytes of PCM written (16-bit, interleaved stereo); 0 when nothing more
  // comes.
  virtual int32_t Read(uint8_t* buffer, int32_t count) = 0;
  virtual void Rewind() = 0;

  // Option 0 is the loop flag; other options are ignored.
  void SetOption(int32_t option, int32_t value) {
    if (option == 0) loop = value != 0;
  }

  int32_t sampleRate = -1;
  bool loop = false;
};

// The file is read with positioned reads rather than mapped: a mapping of a
// file that is cut short while it plays faults on the pages past its new end,
// and no test of the size before a read can close that window. A read of a
// shorter file just answers less, and the stream ends at the next frame.
class MpegFileSource : public MusicSource, private MpegStreamBytes {
 public:
  MpegFileSource() = default;
  ~MpegFileSource() override;
  bool Open(const std::string& path) override;
  int32_t Read(uint8_t* buffer, int32_t count) override;
  void Rewind() override;

  uint32_t SkipCount() const { return skipCount_; }
  uint32_t DataLength() const { return dataLength_; }
  const MpegAudioDecoder& Decoder() const { return decoder_; }

 private:
  uint32_t Fetch(uint32_t offset, uint8_t* out, uint32_t count) override;
  std::FILE* file_ = nullptr;
  bool cut_ = false;   // the file has become shorter while it played
  MpegAudioDecoder decoder_;
  uint32_t dataLength_ = 0;
  uint32_t skipCount_ = 0;
  std::vector<uint8_t> mono_;   // a mono file's samples before they are doubled
};

class DigitalMusicStream {
 public:
  static constexpr uint32_t kRingBytes = 0x20000;
  static constexpr uint32_t kFormatRate = 44100;
  enum State : int32_t { kSteady = 0, kFadingIn = 1, kFadingOut = 2 };

  // The ring is made silent and playing; `Valid` is false when the device
  // refused it (or there is none).
  explicit DigitalMusicStream(bool haveDevice);
  ~DigitalMusicStream();
  DigitalMusicStream(const DigitalMusicStream&) = delete;
  DigitalMusicStream& operator=(const DigitalMusicStream&) = delete;

  bool Valid() const { return buffer != nullptr; }
  // `folder` is the installation folder; the file lies in its
  // "MUSIC/DIGITAL".
  bool Open(const std::string& folder, const std::string& entry);
  // One pass of the refill thread (the player's lock held): true when the
  // stream has ended and must be removed.
  bool Refill(uint32_t now);

  State state = kSteady;
  int32_t writePosition = -1;
  plat::AudioBuffer* buffer = nullptr;
  uint32_t fadeStart = 0xFFFFFFFFu;
  std::unique_ptr<MusicSource> source;
  int32_t targetVolume = 0;

 private:
  // Fills the ring from the write position up to `end`; false when a
  // source that does not loop has run dry (or a looping one yields nothing
  // even from its start).
  bool FillTo(uint32_t end);
  // The source has ended: the rest of the ring is made silent and the stream
  // lives on until the audio already written has been played.
  void StartDrain(uint32_t play);
  std::vector<uint8_t> scratch_;
  bool draining_ = false;
  uint32_t drainLeft_ = 0;   // bytes written and not yet played
  uint32_t lastPlay_ = 0;
};

class DigitalMusicPlayer {
 public:
  static constexpr uint32_t kRefillPeriodMs = 15;
  static constexpr uint32_t kFeatureDigitalMusic = 0x08;
  static constexpr uint32_t kFadeHalfMs = 1000;   // fade steps of 2 ms

  // `folder`: the installation folder (empty: none known, every request
  // fails). `refillThread` false leaves the refills to `RefillPass` (tests).
  static bool Create(bool haveDevice, const std::string& folder, bool refillThread = true);
  static void Destroy();
  static DigitalMusicPlayer* Instance();

  DigitalMusicStream* PlayTrack(uint32_t track);
  DigitalMusicStream* PlayFile(const std::string& entry, bool skipFeatureTest);
  void FadeOutAll();
  bool IsPlaying();
  void SetVolume(int32_t volume);
  // One pass of the refill thread: every stream refilled, ended ones removed.
  void RefillPass();

  // Target level of music volume 0-255, in hundredths of a decibel.
  static int32_t TargetFor(int32_t volume) { return ((volume * 2500) >> 8) - 2500; }

  // For tests.
  const MusicTrackTable& Tracks() const { return tracks_; }
  uint64_t RefillPasses() const { return passes_.load(); }
  // The refill thread is asleep until a stream starts or changes, or the
  // device mixes (false without a thread).
  bool RefillsSleeping() const { return plat::PeriodicTimerPaused(thread_); }
  size_t StreamCount();
  DigitalMusicStream* Current();
  std::vector<DigitalMusicStream*> Streams();

  ~DigitalMusicPlayer();

 private:
  DigitalMusicPlayer(bool haveDevice, std::string folder);
  void LoadConfig();
  void Remove(DigitalMusicStream* stream);   // the lock held
  // A sleeping refill thread resumed for a change of the streams (the lock
  // held); with no stream it sleeps on until the next starts.
  void WakeRefills();

  bool haveDevice_;
  std::string folder_;
  // Read by the passes under the lock: the destruction takes it away there
  // before it stops the thread.
  plat::PeriodicTimer* thread_ = nullptr;
  std::mutex lock_;
  DigitalMusicStream* current_ = nullptr;
  int32_t volume_ = 0;
  std::vector<std::unique_ptr<DigitalMusicStream>> streams_;
  MusicTrackTable tracks_;
  std::atomic<uint64_t> passes_{0};
  uint64_t mixesAtLastPass_ = 0;   // the device's mix count when the last pass began
};
