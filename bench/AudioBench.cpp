// The sound output's costs. "MixEightChannels" mixes one second of eight
// playing channels (mono, 22048 Hz) into the stereo output, timed in windows
// interleaved with a memcpy of the channels' samples: "vs_memcpy" is the
// ratio of the medians. "DecodeTone" reads a whole MPEG-1 Layer III stream
// through our decoder, interleaved with the library decoding the same bytes
// directly: "vs_library" is ours over the library's.
#include <benchmark/benchmark.h>

#include <mpg123.h>

#include <vector>

#include "audio/MpegAudioDecoder.h"
#include "bench/BenchSupport.h"
#include "platform/audio.h"
#include "tests/audio/ToneStreams.h"

namespace {

constexpr uint32_t kRate = 22048;
constexpr int kChannels = 8;

void MixEightChannels(benchmark::State& state) {
  plat::OpenAudioDevice(kRate);
  plat::SetAudioOutputPlaying(true);
  std::vector<uint8_t> ring(65536);
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = uint8_t(i * 7);
  for (int c = 0; c < kChannels; ++c) {
    plat::AudioBuffer* b = plat::CreateAudioBuffer({65536, 1, kRate});
    plat::WriteAudioBuffer(b, 0, ring);
    plat::SetAudioBufferVolume(b, -100 * c);
    plat::SetAudioBufferPan(b, 300 * c - 1000);
    plat::PlayAudioBuffer(b);
  }
  std::vector<int16_t> out(size_t(kRate) * 2);
  const size_t samples = size_t(kRate) * kChannels * 2;
  bench::MemcpyReference copy(samples);
  bench::Interleaved run(state, [&] { plat::MixAudio(out.data(), kRate); }, std::ref(copy));
  state.counters["vs_memcpy"] = run.Ratio();
  plat::CloseAudioDevice();
}
BENCHMARK(MixEightChannels)->Unit(benchmark::kMicrosecond);

void DecodeTone(benchmark::State& state) {
  const uint8_t* bytes = tones::kStereo44;
  const size_t size = sizeof tones::kStereo44;
  std::vector<uint8_t> pcm(1 << 20);
  auto ours = [&] {
    MpegAudioDecoder d;
    d.Open(bytes, uint32_t(size));
    benchmark::DoNotOptimize(d.MpegAudioRead(pcm.data(), int32_t(pcm.size())));
  };
  auto library = [&] {
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_open_feed(h);
    mpg123_feed(h, bytes, size);
    size_t total = 0;
    for (;;) {
      size_t done = 0;
      const int result = mpg123_read(h, pcm.data() + total, pcm.size() - total, &done);
      total += done;
      if (result != MPG123_OK && result != MPG123_NEW_FORMAT) break;
    }
    benchmark::DoNotOptimize(total);
    mpg123_delete(h);
  };
  bench::Interleaved run(state, ours, library);
  state.counters["vs_library"] = run.Ratio();
}
BENCHMARK(DecodeTone)->Unit(benchmark::kMicrosecond);

}  // namespace
