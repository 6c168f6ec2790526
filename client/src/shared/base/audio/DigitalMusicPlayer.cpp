// The digital music player. See DigitalMusicPlayer.h for the layers and the
// locks.
//
// A stream's ring always plays; the refill thread writes decoded audio from
// the stream's write position round to the play cursor every 15 ms, so about
// 0.74 s of music is always queued. A new stream fades in from 10 dB below
// its target over two seconds while the one it replaces fades out to silence
// in the same time; the thread removes a faded-out stream 2002 ms after its
// fade began, and a stream whose file ended (unless it loops). With no stream
// the thread sleeps until one starts; with streams that neither fade nor
// could have been played on since its last pass (no mix since then: the
// device stopped, or a null device that nobody advances) it sleeps until
// the device mixes again or a stream's state or volume changes.
#include "audio/DigitalMusicPlayer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

#include "app/ServerFeatures.h"
#include "platform/audio.h"
#include "platform/timer.h"

namespace {

constexpr size_t kLineBuffer = 512;
constexpr char kDigitalFolder[] = "MUSIC/DIGITAL/";
constexpr char kTrackListName[] = "MUSIC/DIGITAL/CONFIG.TXT";
constexpr int32_t kSilence = -10000;

std::unique_ptr<DigitalMusicPlayer> g_player;

// atoi as the C library reads a number: leading white space, a sign, digits;
// out-of-range values wrap instead of being undefined.
uint32_t LeadingNumber(const char* s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  uint32_t v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10u + uint32_t(*s++ - '0');
  return negative ? 0u - v : v;
}

void ParseLine(std::string line, MusicTrackTable* table) {
  // A NUL ends the line as the C string it was read into.
  line.resize(strnlen(line.c_str(), line.size()));
  while (!line.empty() && int8_t(line.back()) <= 32) line.pop_back();
  if (line.empty() || line[0] == '#') return;
  std::vector<std::string> tokens;
  for (size_t at = 0; at < line.size();) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    if (end > at) tokens.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (tokens.size() < 2) return;
  std::vector<std::string>& entries = (*table)[LeadingNumber(tokens[0].c_str())];
  entries.insert(entries.end(), tokens.begin() + 1, tokens.end());
}

}  // namespace

void ParseMusicTrackList(std::span<const uint8_t> text, MusicTrackTable* table) {
  // Pieces as a 512-byte line buffer takes them: up to and including a line
  // end, at most 511 bytes.
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && end - at < kLineBuffer - 1) {
      if (text[end++] == '\n') break;
    }
    ParseLine(std::string(reinterpret_cast<const char*>(text.data() + at), end - at), table);
    at = end;
  }
}

// ---------------------------------------------------------------------------

MpegFileSource::~MpegFileSource() {
  decoder_.Close();
  if (file_) std::fclose(file_);
}

bool MpegFileSource::Open(const std::string& path) {
  file_ = plat::OpenStream(path, "rb");
  if (!file_ || std::fseek(file_, 0, SEEK_END) != 0) return false;
  const long size = std::ftell(file_);
  if (size <= 0 || uint64_t(size) > 0xFFFFFFFFu) return false;
  // The audio begins at the first byte 0xFF: whatever tag stands before it
  // is passed over.
  std::rewind(file_);
  uint8_t chunk[4096];
  uint64_t at = 0;
  const uint8_t* first = nullptr;
  while (!first) {
    const size_t got = std::fread(chunk, 1, sizeof chunk, file_);
    if (got == 0) return false;
    first = static_cast<const uint8_t*>(std::memchr(chunk, 0xFF, got));
    if (!first) at += got;
  }
  skipCount_ = uint32_t(at + uint64_t(first - chunk));
  if (skipCount_ >= uint64_t(size)) return false;
  dataLength_ = uint32_t(size) - skipCount_;
  if (decoder_.Open(this, dataLength_) != 0) return false;
  sampleRate = int32_t(decoder_.SampleRate());
  return true;
}

uint32_t MpegFileSource::Fetch(uint32_t offset, uint8_t* out, uint32_t count) {
  uint32_t got = 0;
  if (file_ && std::fseek(file_, long(uint64_t(skipCount_) + offset), SEEK_SET) == 0)
    got = uint32_t(std::fread(out, 1, count, file_));
  // The decoder asks only for bytes the file had when it was opened: fewer
  // means it was cut short (or cannot be read any more), and what is left of
  // it is not played, not even by a rewind of a looping file.
  if (got < count) cut_ = true;
  return got;
}

int32_t MpegFileSource::Read(uint8_t* buffer, int32_t count) {
  if (cut_) return 0;
  if (uint32_t(decoder_.BitPosition()) / 8 > dataLength_) return 0;
  if (decoder_.Channels() != 1) return decoder_.MpegAudioRead(buffer, count);
  // The ring is stereo: a mono file's samples are given to both sides.
  mono_.resize(size_t(count / 4) * 2);
  const int32_t got = decoder_.MpegAudioRead(mono_.data(), int32_t(mono_.size()));
  for (int32_t i = 0; i + 1 < got; i += 2) {
    std::memcpy(buffer + 2 * i, mono_.data() + i, 2);
    std::memcpy(buffer + 2 * i + 2, mono_.data() + i, 2);
  }
  return (got / 2) * 4;
}

void MpegFileSource::Rewind() { decoder_.Rewind(); }

// ---------------------------------------------------------------------------

DigitalMusicStream::DigitalMusicStream(bool haveDevice) {
  if (!haveDevice) return;
  buffer = plat::CreateAudioBuffer(plat::AudioBufferDesc{kRingBytes, 2, kFormatRate});
  if (!buffer) return;
  plat::WriteAudioSilence(buffer, 0, kRingBytes);
  plat::PlayAudioBuffer(buffer);
}

DigitalMusicStream::~DigitalMusicStream() {
  if (buffer) {
    plat::StopAudioBuffer(buffer);
    plat::DestroyAudioBuffer(buffer);
  }
}

bool DigitalMusicStream::Open(const std::string& folder, const std::string& entry) {
  const size_t comma = entry.find(',');
  std::string name = entry.substr(0, comma);
  const std::string option = comma == std::string::npos ? std::string() : entry.substr(comma + 1);
  if (name.find('.') == std::string::npos) name += ".mp3";
  std::string path = plat::JoinPath(folder, std::string(kDigitalFolder) + name);
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || strcasecmp(path.c_str() + dot + 1, "mp3") != 0) return false;
  if (std::optional<std::string> found = plat::ResolvePath(path)) path = *found;
  auto mpeg = std::make_unique<MpegFileSource>();
  if (!mpeg->Open(path)) return false;
  source = std::move(mpeg);
  plat::SetAudioBufferFrequency(buffer, uint32_t(source->sampleRate));
  plat::SetAudioBufferVolume(buffer, state == kFadingIn ? kSilence : std::max(targetVolume, kSilence));
  if (option == "loop" || option == "lop") source->SetOption(0, 1);
  return true;
}

bool DigitalMusicStream::FillTo(uint32_t end) {
  bool rewound = false;
  while (uint32_t(writePosition) < end) {
    scratch_.resize(end - uint32_t(writePosition));
    const int32_t got = source->Read(scratch_.data(), int32_t(scratch_.size()));
    if (got <= 0) {
      // A read of nothing straight after a rewind means the file gives
      // nothing even from its start: looping it again would never end.
      if (!source->loop || rewound) return false;
      source->Rewind();
      rewound = true;
      continue;
    }
    rewound = false;
    const uint32_t count = std::min<uint32_t>(uint32_t(got), end - uint32_t(writePosition));
    plat::WriteAudioBuffer(buffer, uint32_t(writePosition), std::span<const uint8_t>(scratch_.data(), count));
    writePosition += int32_t(count);
  }
  return true;
}

void DigitalMusicStream::StartDrain(uint32_t play) {
  draining_ = true;
  lastPlay_ = play;
  const uint32_t end = uint32_t(writePosition) % kRingBytes;
  drainLeft_ = (end + kRingBytes - play) % kRingBytes;
  plat::WriteAudioSilence(buffer, end, (play + kRingBytes - end) % kRingBytes);
}

bool DigitalMusicStream::Refill(uint32_t now) {
  if (!source) return false;
  const plat::AudioCursors cursors = plat::AudioBufferCursors(buffer);
  if (writePosition == -1) writePosition = int32_t(cursors.write);
  if (draining_) {
    const uint32_t played = (cursors.play + kRingBytes - lastPlay_) % kRingBytes;
    lastPlay_ = cursors.play;
    if (played >= drainLeft_) return true;
    drainLeft_ -= played;
  } else {
    bool more = true;
    if (uint32_t(writePosition) > cursors.play) {
      more = FillTo(kRingBytes);
      if (more) writePosition = 0;
    }
    if (more && uint32_t(writePosition) < cursors.play) more = FillTo(cursors.play);
    if (!more) {
      // The end of a file that does not loop: what is in the ring is still
      // heard before the stream goes.
      StartDrain(cursors.play);
      if (drainLeft_ == 0) return true;
    }
  }

  if (state == kFadingIn && fadeStart == 0xFFFFFFFFu) fadeStart = now;
  const uint32_t e = (now - fadeStart) >> 1;
  int32_t volume = targetVolume;
  if (state == kFadingOut) {
    if (e > DigitalMusicPlayer::kFadeHalfMs) return true;
    volume = targetVolume - 10 * int32_t(e);
  } else if (state == kFadingIn) {
    if (e > DigitalMusicPlayer::kFadeHalfMs)
      state = kSteady;
    else
      volume = targetVolume + int32_t(e) - int32_t(DigitalMusicPlayer::kFadeHalfMs);
  }
  plat::SetAudioBufferVolume(buffer, std::max(volume, kSilence));
  return false;
}

// ---------------------------------------------------------------------------

DigitalMusicPlayer::DigitalMusicPlayer(bool haveDevice, std::string folder)
    : haveDevice_(haveDevice), folder_(std::move(folder)) {
  LoadConfig();
}

DigitalMusicPlayer::~DigitalMusicPlayer() {
  // A pass in progress may still ask for a wake after the next mix, which
  // would then resume a timer freed below. The thread is taken from the
  // player under the lock, so every pass from here on finds none and asks
  // for nothing; only then is the wake already asked for called off, and
  // the thread stopped before the streams it refills go.
  plat::PeriodicTimer* thread = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    thread = std::exchange(thread_, nullptr);
  }
  if (thread) {
    plat::CallAfterAudioMix(0, {});
    plat::StopPeriodicTimer(thread);
  }
  std::lock_guard<std::mutex> hold(lock_);
  streams_.clear();
  current_ = nullptr;
  tracks_.clear();
}

bool DigitalMusicPlayer::Create(bool haveDevice, const std::string& folder, bool refillThread) {
  Destroy();
  auto player = std::unique_ptr<DigitalMusicPlayer>(new DigitalMusicPlayer(haveDevice, folder));
  if (refillThread) {
    DigitalMusicPlayer* p = player.get();
    // Started asleep: nothing plays yet.
    player->thread_ = plat::StartPeriodicTimer(kRefillPeriodMs, [p] { p->RefillPass(); }, true);
    if (!player->thread_) return false;
  }
  g_player = std::move(player);
  return true;
}

void DigitalMusicPlayer::Destroy() { g_player.reset(); }

DigitalMusicPlayer* DigitalMusicPlayer::Instance() { return g_player.get(); }

void DigitalMusicPlayer::LoadConfig() {
  if (folder_.empty()) return;
  std::optional<std::string> path = plat::ResolvePath(plat::JoinPath(folder_, kTrackListName));
  std::vector<uint8_t> text;
  if (!path || !plat::ReadWholeFile(*path, &text)) return;
  ParseMusicTrackList(text, &tracks_);
}

DigitalMusicStream* DigitalMusicPlayer::PlayTrack(uint32_t track) {
  auto it = tracks_.find(track);
  if (it == tracks_.end()) return nullptr;
  const std::string& entry = it->second[size_t(std::rand()) % it->second.size()];
  return PlayFile(entry, track == 0);
}

DigitalMusicStream* DigitalMusicPlayer::PlayFile(const std::string& entry, bool skipFeatureTest) {
  if (!skipFeatureTest && !HasFeatureFlags(kFeatureDigitalMusic)) return nullptr;
  if (folder_.empty()) return nullptr;
  auto stream = std::make_unique<DigitalMusicStream>(haveDevice_);
  if (!stream->Valid()) return nullptr;
  stream->targetVolume = TargetFor(volume_);
  stream->fadeStart = 0xFFFFFFFFu;
  stream->state = DigitalMusicStream::kFadingIn;
  if (!stream->Open(folder_, entry)) return nullptr;
  std::lock_guard<std::mutex> hold(lock_);
  if (current_) {
    current_->state = DigitalMusicStream::kFadingOut;
    current_->fadeStart = plat::Ticks();
  }
  current_ = stream.get();
  streams_.push_back(std::move(stream));
  WakeRefills();
  return current_;
}

void DigitalMusicPlayer::FadeOutAll() {
  std::lock_guard<std::mutex> hold(lock_);
  const uint32_t now = plat::Ticks();
  for (auto& s : streams_) {
    s->state = DigitalMusicStream::kFadingOut;
    s->fadeStart = now;
  }
  current_ = nullptr;
  WakeRefills();
}

bool DigitalMusicPlayer::IsPlaying() {
  std::lock_guard<std::mutex> hold(lock_);
  return std::any_of(streams_.begin(), streams_.end(),
                     [](const auto& s) { return s->state != DigitalMusicStream::kFadingOut; });
}

void DigitalMusicPlayer::SetVolume(int32_t volume) {
  std::lock_guard<std::mutex> hold(lock_);
  bool changed = false;
  for (auto& s : streams_)
    if (s->buffer && s->state == DigitalMusicStream::kSteady && s->targetVolume != TargetFor(volume)) {
      s->targetVolume = TargetFor(volume);
      changed = true;
    }
  volume_ = volume;
  // The new level is set by the next pass, which a sleeping thread would
  // put off until the device mixes. The music's manager sets the volume
  // every frame: the same level wakes nothing.
  if (changed) WakeRefills();
}

void DigitalMusicPlayer::Remove(DigitalMusicStream* stream) {
  if (stream == current_) current_ = nullptr;
  std::erase_if(streams_, [stream](const auto& s) { return s.get() == stream; });
}

void DigitalMusicPlayer::RefillPass() {
  // Read before any cursor: a mix after this point is seen by the wait below.
  const uint64_t mixes = plat::AudioMixCount();
  std::lock_guard<std::mutex> hold(lock_);
  ++passes_;
  const uint32_t now = plat::Ticks();
  // A removal changes the set: the walk starts again from its first stream.
  for (size_t i = 0; i < streams_.size();) {
    if (streams_[i]->Refill(now)) {
      Remove(streams_[i].get());
      i = 0;
    } else {
      ++i;
    }
  }
  const bool mixedSinceLastPass = mixes != mixesAtLastPass_;
  mixesAtLastPass_ = mixes;
  // With no stream left the thread sleeps until the next one starts, rather
  // than waking every period to find nothing to refill.
  if (streams_.empty()) {
    plat::PausePeriodicTimer(thread_, true);
    return;
  }
  // Nothing was played since the last pass saw the cursors, so this one
  // wrote nothing, and a steady volume has nothing to step: the thread sleeps
  // until the next mix (a fade steps with time, so it keeps the period).
  const bool fading = std::any_of(streams_.begin(), streams_.end(),
                                  [](const auto& s) { return s->state != DigitalMusicStream::kSteady; });
  if (!thread_ || mixedSinceLastPass || fading) return;
  plat::PausePeriodicTimer(thread_, true);
  plat::PeriodicTimer* thread = thread_;
  plat::CallAfterAudioMix(mixes, [thread] { plat::PausePeriodicTimer(thread, false); });
}

void DigitalMusicPlayer::WakeRefills() {
  // A wake still waiting for a mix may stay: it resumes a running thread,
  // or one that went to sleep again, for one pass.
  if (!thread_ || streams_.empty()) return;
  plat::PausePeriodicTimer(thread_, false);
}

size_t DigitalMusicPlayer::StreamCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return streams_.size();
}

DigitalMusicStream* DigitalMusicPlayer::Current() {
  std::lock_guard<std::mutex> hold(lock_);
  return current_;
}

std::vector<DigitalMusicStream*> DigitalMusicPlayer::Streams() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<DigitalMusicStream*> out;
  for (auto& s : streams_) out.push_back(s.get());
  return out;
}
