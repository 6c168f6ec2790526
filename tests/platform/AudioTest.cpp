// The mixer on the null device: cursors move only when the test advances
// the device, and the captured mix shows volume, pan and rate.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/platform.h"
#include "support/SdlEvents.h"

namespace {

// The device and the buffers share this rate, so one device frame uses up one buffer frame until a
// test changes the buffer's frequency.
constexpr uint32_t kRate = 22048;

// A mono ring holding one value everywhere.
std::vector<uint8_t> Constant(uint32_t bytes, int16_t value) {
  std::vector<uint8_t> out(bytes);
  // Samples are stored low byte first: 10000 is 0x2710, so the bytes are 0x10, 0x27. The bound
  // keeps each pair inside the vector, and an odd size leaves its last byte zero.
  for (uint32_t i = 0; i + 1 < bytes; i += 2) {
    out[i] = uint8_t(uint16_t(value) & 0xFF);
    out[i + 1] = uint8_t(uint16_t(value) >> 8);
  }
  return out;
}

// Each test starts with the output playing and one mono ring of 4096 bytes (2048 frames) that
// holds 10000 throughout but is not itself playing yet; a test that needs sound must start it.
class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::OpenAudioDevice(kRate));
    ASSERT_EQ(plat::CurrentAudioDevice(), plat::AudioDeviceKind::Null);
    plat::SetAudioOutputPlaying(true);
    buffer = plat::CreateAudioBuffer({4096, 1, kRate});
    ASSERT_NE(buffer, nullptr);
    plat::WriteAudioBuffer(buffer, 0, Constant(4096, 10000));
  }
  void TearDown() override { plat::CloseAudioDevice(); }

  // The last frame of a short mix.
  std::pair<int, int> MixedLevel() {
    // The first take throws away what earlier advances captured, so the mix read below holds this
    // advance's 64 frames.
    plat::TakeCapturedAudio();
    plat::AdvanceAudio(64);
    std::vector<int16_t> mix = plat::TakeCapturedAudio();
    return {mix[mix.size() - 2], mix.back()};
  }

  plat::AudioBuffer* buffer = nullptr;
};

TEST_F(AudioDeviceTest, CursorsMoveOnlyWhenAdvancedAndWhilePlaying) {
  EXPECT_EQ(plat::AudioBufferCursors(buffer).play, 0u);
  plat::AdvanceAudio(100);
  EXPECT_EQ(plat::AudioBufferCursors(buffer).play, 0u) << "a stopped buffer keeps its cursor";
  plat::PlayAudioBuffer(buffer);
  plat::AdvanceAudio(100);
  plat::AudioCursors c = plat::AudioBufferCursors(buffer);
  EXPECT_EQ(c.play, 200u);
  // 22048 / 100 is 220 frames, or 440 bytes of 16-bit mono, which puts the write cursor at 640.
  EXPECT_EQ(c.write, 200u + kRate / 100 * 2) << "the write cursor leads by 10 ms";
  plat::SetAudioOutputPlaying(false);
  plat::AdvanceAudio(100);
  EXPECT_EQ(plat::AudioBufferCursors(buffer).play, 200u) << "a stopped output moves nothing";
  plat::SetAudioOutputPlaying(true);
  ASSERT_TRUE(plat::SetAudioBufferFrequency(buffer, kRate * 2));
  plat::AdvanceAudio(1000);
  // At twice the rate 1000 device frames use 2000 buffer frames, 4000 bytes: 4200 wraps to 104.
  EXPECT_EQ(plat::AudioBufferCursors(buffer).play, (200u + 4000u) % 4096u) << "twice the rate, wrapped";
  // A frequency of 0 is accepted and brings back the rate the buffer was created with.
  ASSERT_TRUE(plat::SetAudioBufferFrequency(buffer, 0));
  EXPECT_EQ(plat::AudioBufferFrequency(buffer), kRate);
}

TEST_F(AudioDeviceTest, VolumeAndPanAttenuateEachSide) {
  plat::PlayAudioBuffer(buffer);
  struct Case {
    int32_t volume, pan;
    int left, right;
  };
  // Volume and pan count hundredths of a decibel, and their losses add on the side the pan turns
  // from: with -600 and 600 the left loses 12 dB (2512) and the right 6 dB (5012).
  const Case cases[] = {
      {0, 0, 10000, 10000},
      {-2000, 0, 1000, 1000},       // -20 dB is a tenth
      {0, 2000, 1000, 10000},       // panned right: the left side drops
      {0, -2000, 10000, 1000},
      {-600, 600, 2512, 5012},
      {-10000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(plat::SetAudioBufferVolume(buffer, c.volume));
    ASSERT_TRUE(plat::SetAudioBufferPan(buffer, c.pan));
    auto [left, right] = MixedLevel();
    EXPECT_NEAR(left, c.left, 2) << c.volume << " " << c.pan;
    EXPECT_NEAR(right, c.right, 2) << c.volume << " " << c.pan;
  }
}

TEST_F(AudioDeviceTest, RefusesValuesOutOfRangeAndKeepsTheOld) {
  // A value other than full volume is set first, so that the check below can tell a kept value
  // from a reset one.
  ASSERT_TRUE(plat::SetAudioBufferVolume(buffer, -300));
  EXPECT_FALSE(plat::SetAudioBufferVolume(buffer, 1));
  EXPECT_FALSE(plat::SetAudioBufferVolume(buffer, -10001));
  EXPECT_EQ(plat::AudioBufferVolume(buffer), -300);
  EXPECT_FALSE(plat::SetAudioBufferPan(buffer, 10001));
  EXPECT_FALSE(plat::SetAudioBufferFrequency(buffer, 99));
  EXPECT_EQ(plat::CreateAudioBuffer({4095, 1, kRate}), nullptr) << "not a whole number of frames";
  EXPECT_EQ(plat::CreateAudioBuffer({4096, 3, kRate}), nullptr);
}

TEST_F(AudioDeviceTest, BuffersAddAndClipAtTheTop) {
  plat::AudioBuffer* second = plat::CreateAudioBuffer({4096, 1, kRate});
  plat::WriteAudioBuffer(second, 0, Constant(4096, 30000));
  plat::PlayAudioBuffer(buffer);
  plat::PlayAudioBuffer(second);
  // 10000 + 30000 passes the 16-bit top and must stop at 32767 instead of wrapping to a negative
  // sample.
  EXPECT_EQ(MixedLevel(), std::make_pair(32767, 32767));
  plat::DestroyAudioBuffer(second);
  EXPECT_EQ(MixedLevel(), std::make_pair(10000, 10000));
}

TEST_F(AudioDeviceTest, WritesWrapAtTheEndOfTheRing) {
  plat::WriteAudioSilence(buffer, 0, 4096);
  // Four bytes from 4094: the last frame and the first.
  plat::WriteAudioBuffer(buffer, 4094, Constant(4, 5000));
  plat::PlayAudioBuffer(buffer);
  plat::AdvanceAudio(2048);
  std::vector<int16_t> mix = plat::TakeCapturedAudio();
  // 2048 frames play the ring exactly once. The mix is stereo, so buffer frame n has its left
  // sample at 2n: frame 2047 is at 4094.
  ASSERT_EQ(mix.size(), 4096u);
  EXPECT_EQ(mix[0], 5000);
  EXPECT_EQ(mix[2], 0);
  EXPECT_EQ(mix[4094], 5000);
}

// SDL's silent audio driver pulls the mix on its own thread in real time;
// the client ends without ever touching the device again.
TEST(SdlAudio, TheDeviceThreadMovesTheCursorsAndClosesWithTheBackend) {
  // The driver is chosen through the environment, so this has to come before SDL starts.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!test::StartSdlWithoutDisplay()) {
    unsetenv("SDL_AUDIODRIVER");
    GTEST_SKIP() << "no SDL video: " << plat::LastError();
  }
  ASSERT_TRUE(plat::OpenAudioDevice(kRate)) << plat::LastError();
  EXPECT_EQ(plat::CurrentAudioDevice(), plat::AudioDeviceKind::Sdl);
  plat::SetAudioOutputPlaying(true);
  plat::AudioBuffer* buffer = plat::CreateAudioBuffer({65536, 1, kRate});
  ASSERT_NE(buffer, nullptr);
  plat::PlayAudioBuffer(buffer);
  // Polls for at most 200 x 10 ms and stops as soon as the cursor has moved. The ring lasts about
  // 1.5 s, so the cursor does not soon come round to 0 again.
  for (int i = 0; i < 200 && plat::AudioBufferCursors(buffer).play == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(plat::AudioBufferCursors(buffer).play, 0u);
  // The test does not close the audio device itself; stopping the backend has to do it.
  test::StopSdlWithoutDisplay();
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(plat::CurrentAudioDevice(), plat::AudioDeviceKind::None);
  plat::DestroyAudioBuffer(buffer);   // already gone with its device: nothing
}

}  // namespace
