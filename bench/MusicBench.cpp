// The digital music's cost. "RefillOneSecond" plays one second of a looping
// MPEG file through the player: the null device advanced and the stream's
// ring refilled every 15 ms as the refill thread does, timed in windows
// interleaved with a memcpy of the second's samples: "vs_memcpy" is the ratio
// of the medians.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "audio/DigitalMusicPlayer.h"
#include "bench/BenchSupport.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "tests/audio/ToneStreams.h"

namespace {

constexpr uint32_t kRate = 22048;

void RefillOneSecond(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ko-music-bench";
  std::filesystem::create_directories(folder / "music/DIGITAL");
  std::ofstream(folder / "music/DIGITAL/CONFIG.TXT") << "0 tone,loop\n";
  std::ofstream(folder / "music/DIGITAL/tone.mp3", std::ios::binary)
      .write(reinterpret_cast<const char*>(tones::kStereo44), sizeof tones::kStereo44);
  plat::OpenAudioDevice(kRate);
  plat::SetAudioOutputPlaying(true);
  DigitalMusicPlayer::Create(true, folder.string(), false);
  DigitalMusicPlayer* player = DigitalMusicPlayer::Instance();
  player->SetVolume(255);
  player->PlayTrack(0);
  bench::MemcpyReference copy(size_t(44100) * 4);
  bench::Interleaved run(
      state,
      [&] {
        for (int step = 0; step < 1000 / 15; ++step) {
          plat::AdvanceAudio(kRate * 15 / 1000);
          player->RefillPass();
        }
        plat::TakeCapturedAudio();
      },
      std::ref(copy));
  state.counters["vs_memcpy"] = run.Ratio();
  DigitalMusicPlayer::Destroy();
  plat::CloseAudioDevice();
  std::filesystem::remove_all(folder);
}
BENCHMARK(RefillOneSecond)->Unit(benchmark::kMicrosecond);

}  // namespace
