// An installation folder with digital music for the music tests: the track
// list and the short tones of ToneStreams.h as files, on the null device.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "ToneStreams.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "support/TestSupport.h"
#include "tools/datakit/MusicWriter.h"

namespace music_test {

constexpr uint32_t kOutputRate = 22050;

inline void WriteBytes(const std::string& path, std::span<const uint8_t> bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// "music/DIGITAL" with "tone.mp3" (1 kHz stereo, 44100 Hz), "mono.mp3"
// (500 Hz mono, 22050 Hz) and the track list given; with `midi`, the kit's
// MIDI songs in "music".
class MusicFolder {
 public:
  explicit MusicFolder(const std::string& trackList, bool midi = false) {
    if (midi) datakit::WriteMusic(temp.path());
    WriteBytes(Digital("tone.mp3"), tones::kStereo44);
    WriteBytes(Digital("mono.mp3"), tones::kMono22);
    test::WriteText(Digital("CONFIG.TXT"), trackList);
  }
  std::string Digital(const std::string& name) const { return temp.file("music/DIGITAL/" + name); }
  const std::string& path() const { return temp.path(); }
  test::TempFolder temp;
};

// The null device, open and playing, for one test.
class NullDevice {
 public:
  NullDevice() {
    plat::OpenAudioDevice(kOutputRate);
    plat::SetAudioOutputPlaying(true);
    plat::TakeCapturedAudio();
  }
  ~NullDevice() { plat::CloseAudioDevice(); }
};

// The left side of what the device played.
inline std::vector<int16_t> Left(const std::vector<int16_t>& mix) {
  std::vector<int16_t> left;
  for (size_t i = 0; i < mix.size(); i += 2) left.push_back(mix[i]);
  return left;
}

inline double Rms(std::span<const int16_t> s) {
  double sum = 0;
  for (int16_t v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

}  // namespace music_test
