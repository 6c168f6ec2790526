// The sound effects on the null device: which channel a sound takes, the
// volume and pan it is given, what is heard, and the ambient cross-fade
// counted in updates.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "app/KOCfg.h"
#include "audio/SoundManager.h"
#include "platform/audio.h"
#include "platform/platform.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

// Output frames of one update: the main loop services the channels far more
// often than a half ring (16384 frames) plays.
constexpr uint32_t kFramesPerUpdate = 1024;

// A record: the 40-byte header, then `count` samples, sample i being
// first + i (wrapping within 1..30000), so that order and gaps show.
std::vector<uint8_t> Record(uint32_t count, int16_t first) {
  std::vector<uint8_t> out(SoundRecord::kHeaderSize, 'h');
  for (uint32_t i = 0; i < count; ++i) {
    // Sample values are never 0, so a zero in the output can only be silence. With `first` 1,
    // sample 29999 is 30000 and sample 30000 is 1 again.
    const int16_t v = int16_t(1 + (first - 1 + int32_t(i)) % 30000);
    out.push_back(uint8_t(uint16_t(v) & 0xFF));
    out.push_back(uint8_t(uint16_t(v) >> 8));
  }
  return out;
}

// Gives the sound manager a table of made-up records and moves the output by hand. Volumes and
// pans are read back from the device's buffers, so the tests see what was really set and not what
// the manager believes.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = g_Config;
    g_Config.sound = 1;
    g_Config.soundVol = 255;
    g_Config.reverseSpeakers = 0;
    // Each record starts at a hundred times its number, so sound 2 runs from 200 to 799. The
    // numbers between 41 and 49 stay absent on purpose.
    for (int n = 1; n <= 40; ++n) records[n] = Record(600, int16_t(100 * n));
    records[50] = std::vector<uint8_t>(SoundRecord::kHeaderSize, 0);   // the header alone
    // An absent record is told by offset -1 and length 0 while the call itself still succeeds. The
    // second function answers it with an empty span.
    SoundManager::SetRecordSource({[this](int32_t n, int32_t* offset, int32_t* length) {
                                     auto it = records.find(n);
                                     *offset = it == records.end() ? -1 : 0;
                                     *length = it == records.end() ? 0 : int32_t(it->second.size());
                                     return true;
                                   },
                                   [this](int32_t n) -> std::span<const uint8_t> {
                                     auto it = records.find(n);
                                     if (it == records.end()) return {};
                                     return it->second;
                                   }});
    // The configuration and the record source are in place before this, and the output is opened
    // last.
    SoundManager::CSoundManager();
    SoundManager::InitDirectSound();
    ASSERT_TRUE(SoundManager::HasOutput());
  }
  void TearDown() override {
    // Shut down before the source is withdrawn, since its functions refer to this fixture and its
    // records.
    SoundManager::Shutdown();
    SoundManager::SetRecordSource({});
    g_Config = saved;
  }

  static int32_t VolumeOf(int32_t channel) { return plat::AudioBufferVolume(SoundManager::Channel(channel).buffer); }
  static int32_t PanOf(int32_t channel) { return plat::AudioBufferPan(SoundManager::Channel(channel).buffer); }

  // Plays `updates` updates' worth of output; the left side of the mix.
  static std::vector<int16_t> Run(int updates) {
    // The device plays first and the manager refills after, so each step is heard from what
    // earlier updates or the start of the sound wrote. A sound started before the call is already
    // audible in its first step.
    std::vector<int16_t> left;
    for (int i = 0; i < updates; ++i) {
      plat::AdvanceAudio(kFramesPerUpdate);
      SoundManager::Update();
      std::vector<int16_t> mix = plat::TakeCapturedAudio();
      for (size_t f = 0; f < mix.size(); f += 2) left.push_back(mix[f]);
    }
    return left;
  }

  ConfigState saved;
  // The manager gets spans into these vectors, so a test may replace a record only before its
  // sound is played.
  std::map<int32_t, std::vector<uint8_t>> records;
};

TEST_F(SoundManagerTest, EachSoundTakesTheLowestFreeChannelAndARepeatIsHeardOnce) {
  for (int32_t n = 1; n <= 8; ++n) EXPECT_EQ(SoundManager::PlaySound(n, 0, 0, false, 0, false), n - 1);
  EXPECT_EQ(SoundManager::PlaySound(3, 0, 0, false, 0, false), 2) << "already playing: its channel";
  // All 600 samples of two bytes have been handed over; the header is not counted.
  EXPECT_EQ(SoundManager::Channel(2).position, 1200u) << "not restarted";
  // Forced, it takes another channel: all are busy at 0, so the last.
  EXPECT_EQ(SoundManager::PlaySound(3, 0, 0, false, 0, true), 7);
}

TEST_F(SoundManagerTest, WithEveryChannelBusyTheQuietestThatIsNotTheAmbientGives) {
  SoundManager::SetAmbientSound(20);   // channel 0, at -2500
  ASSERT_EQ(SoundManager::CurrentAmbient().channel, 0);
  // Entry i goes to channel i + 1, which puts the two at -2000 on channels 2 and 4.
  const int32_t volumes[] = {-500, -2000, -300, -2000, -100, -600, -1000};
  for (int32_t i = 0; i < 7; ++i) ASSERT_EQ(SoundManager::PlaySound(1 + i, 0, volumes[i], false, 0, false), i + 1);
  // Channel 0 is the quietest but carries the ambient sound; of the two at
  // -2000 the later wins.
  EXPECT_EQ(SoundManager::PlaySound(30, 0, 0, false, 0, false), 4);
  EXPECT_EQ(SoundManager::Channel(4).soundNumber, 30);
  EXPECT_EQ(SoundManager::CurrentAmbient().channel, 0);
}

TEST_F(SoundManagerTest, RefusesWhatCannotPlay) {
  struct Case {
    int32_t number;
    const char* why;
  };
  const Case cases[] = {{1237, "above the last"}, {-1, "negative"}, {45, "absent"}, {50, "the header alone"}};
  for (const Case& c : cases) EXPECT_EQ(SoundManager::PlaySound(c.number, 0, 0, false, 0, false), -1) << c.why;
  SoundManager::SetEnabled(false);
  // Record 1 exists and would play, so the switch alone is the reason for the refusal.
  EXPECT_EQ(SoundManager::PlaySound(1, 0, 0, false, 0, false), -1) << "sound off";
  EXPECT_EQ(SoundManager::PlaySoundIfEnabled(1, 0, 0), -1);
}

TEST_F(SoundManagerTest, MasterVolumeScalesEveryAttenuation) {
  struct Case {
    int32_t volume, master, expected;
  };
  // The expected values follow (volume + 2500) * master / 255 - 2500: -1000 at 128 gives 1500 *
  // 0.502 = 753, so -1747. The quiet end stays at -2500 whatever the master volume.
  const Case cases[] = {{0, 255, 0}, {0, 0, -2500}, {-2500, 255, -2500}, {-1000, 128, -1747}, {0, 128, -1245},
                        {-2200, 255, -2200}};
  for (const Case& c : cases)
    EXPECT_EQ(SoundManager::MasterScaled(c.volume, float(c.master) * 0.003921569f), c.expected)
        << c.volume << " at " << c.master;
  SoundManager::SetVolume(128);
  ASSERT_EQ(SoundManager::PlaySound(1, 0, 0, false, 0, false), 0);
  EXPECT_EQ(VolumeOf(0), -1245);
}

TEST_F(SoundManagerTest, ASoundAtAMapPositionFadesWithDistanceAndPansAcross) {
  // The player is handed to nobody here; creating it is enough for the manager to find it. It has
  // to live through the whole loop, as every position is heard relative to 100,100.
  auto player = std::make_unique<CPlayerMobile>(5, 400, 0);
  player->x = 100;
  player->y = 100;
  struct Case {
    int32_t x, y;
    bool reverse;
    int32_t volume, pan;
  };
  // The volume falls by 2500 over 18 tiles and stays at the bottom beyond that, so 9 tiles give
  // -1250. The pan goes on growing with the distance across the screen, (dx - dy) * 2500 / 36: 9
  // tiles give 625 and 30 give 2083.
  const Case cases[] = {
      {100, 100, false, 0, 0},       // at the player
      {109, 100, false, -1250, 625}, // east: right
      {100, 109, false, -1250, -625},
      {118, 100, false, -2500, 1250},
      {140, 140, false, -2500, 0},   // far, straight down the screen
      {130, 100, false, -2500, 2083},
      {109, 100, true, -1250, -625}, // speakers reversed
  };
  int32_t number = 1;
  for (const Case& c : cases) {
    g_Config.reverseSpeakers = c.reverse ? 1 : 0;
    // A new number for each case, because a sound that is already playing would give back its old
    // channel with the old volume and pan. The seven cases fit in the eight channels.
    const int32_t channel = SoundManager::PlaySoundAt(number++, c.x, c.y, 1.0f, false, 0, false);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(VolumeOf(channel), c.volume) << c.x << "," << c.y;
    EXPECT_EQ(PanOf(channel), c.pan) << c.x << "," << c.y;
  }
}

TEST_F(SoundManagerTest, ASoundIsHeardWholeOnceAndItsChannelFreedAfterTwoSilentHalves) {
  records[9] = Record(50000, 1);   // longer than the ring: streamed in halves
  // Wherever the ring's play cursor stands when the sound starts (updates of
  // 1024 frames, 2048 bytes: 20 leave it in the second half, 40 in the
  // first, past the ring's end), every sample is heard once, in order.
  for (int before : {0, 7, 20, 40}) {
    SCOPED_TRACE(before);
    Run(before);
    const int32_t channel = SoundManager::PlaySound(9, 0, 0, false, 0, false);
    ASSERT_GE(channel, 0);
    std::vector<int16_t> heard;
    int updates = 0;
    // The channel loses its number when it is freed. The 50000 samples take about 49 updates and
    // the silent halves some 32 more, so 400 is reached only if the channel is never given back.
    while (SoundManager::Channel(channel).soundNumber == 9 && updates < 400) {
      std::vector<int16_t> left = Run(1);
      heard.insert(heard.end(), left.begin(), left.end());
      ++updates;
    }
    ASSERT_LT(updates, 400) << "the channel was never freed";
    auto first = std::find_if(heard.begin(), heard.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, heard.end());
    // Ends at the first zero after the start, so even a single missing sample in the middle would
    // shorten the run below 50000.
    std::vector<int16_t> played(first, std::find(first, heard.end(), int16_t(0)));
    ASSERT_EQ(played.size(), 50000u) << "every sample once, without a gap";
    for (size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], int16_t(1 + i % 30000)) << i;
    EXPECT_EQ(std::count_if(first + 50000, heard.end(), [](int16_t v) { return v != 0; }), 0) << "nothing after";
    EXPECT_EQ(plat::AudioBufferFrequency(SoundManager::Channel(channel).buffer), SoundRecord::kRate);
  }
}

TEST_F(SoundManagerTest, ALoopingSoundPlaysWithoutGapsUntilItsChannelIsTaken) {
  for (int before : {0, 7, 20}) {
    SCOPED_TRACE(before);
    Run(before);
    // Channel 0 is expected on every pass, which holds only because the end of the loop frees it.
    ASSERT_EQ(SoundManager::PlaySound(2, 0, 0, true, 0, false), 0);
    std::vector<int16_t> left = Run(100);   // more than three rings
    auto first = std::find_if(left.begin(), left.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, left.end());
    const size_t from = size_t(first - left.begin());
    // The record is repeated without a seam: 799, its last sample, is followed directly by 200.
    for (size_t i = from; i < left.size(); ++i) ASSERT_EQ(left[i], int16_t(200 + (i - from) % 600)) << i;
    EXPECT_EQ(SoundManager::Channel(0).soundNumber, 2);
    // A looping sound never frees its channel, so the test does it. The ring is then cleared, so
    // that the first sound found in the next pass is the new one and not a remainder.
    SoundManager::Channel(0).StopAndFree();
    plat::WriteAudioSilence(SoundManager::Channel(0).buffer, 0, CStreamBuf::kRingBytes);
  }
}

TEST_F(SoundManagerTest, APitchedSoundPlaysWithinItsPercentage) {
  // A fixed seed makes the chosen pitches the same on every run. Ten percent of 22048 is 2204.8,
  // hence the limit of 2205.
  plat::SeedRandom(7);
  for (int32_t n = 1; n <= 8; ++n) {
    const int32_t channel = SoundManager::PlaySound(n, 0, 0, false, 10, true);
    const int32_t frequency = int32_t(plat::AudioBufferFrequency(SoundManager::Channel(channel).buffer));
    EXPECT_LE(std::abs(frequency - 22048), 2205) << n;
  }
}

TEST_F(SoundManagerTest, TheAmbientSoundFadesInAndItsPredecessorStopsOnTheFifteenthUpdate) {
  SoundManager::SetAmbientSound(20);
  const int32_t a = SoundManager::CurrentAmbient().channel;
  ASSERT_GE(a, 0);
  EXPECT_EQ(VolumeOf(a), -2500);
  // The fade-in climbs by 20 an update from -2500: 14 updates give -2220 and the 15th reaches
  // -2200, where it stays.
  Run(14);
  EXPECT_EQ(VolumeOf(a), -2220);
  Run(1);
  EXPECT_EQ(VolumeOf(a), -2200);
  Run(5);
  EXPECT_EQ(VolumeOf(a), -2200) << "held at -2200";

  SoundManager::SetAmbientSound(21);
  const int32_t b = SoundManager::CurrentAmbient().channel;
  ASSERT_NE(b, a);
  // The replaced sound keeps its channel and its volume and moves to the second slot. From there
  // it falls by 20 an update: -2480 after 14, and at -2500 on the 15th it is stopped.
  EXPECT_EQ(SoundManager::PreviousAmbient(), (AmbientSlot{20, a, -2200}));
  Run(14);
  EXPECT_EQ(SoundManager::Channel(a).soundNumber, 20) << "still fading after 14";
  EXPECT_EQ(VolumeOf(a), -2480);
  Run(1);
  EXPECT_EQ(SoundManager::Channel(a).soundNumber, CStreamBuf::kFree) << "stopped on the 15th";
  EXPECT_FALSE(plat::AudioBufferPlaying(SoundManager::Channel(a).buffer));
  // This is how an empty slot for the fading sound looks; channel -1 means none.
  EXPECT_EQ(SoundManager::PreviousAmbient(), (AmbientSlot{0, -1, -10000}));
  EXPECT_EQ(VolumeOf(b), -2200);
  Run(10);
  EXPECT_EQ(SoundManager::Channel(a).soundNumber, CStreamBuf::kFree) << "the streaming leaves it free";
}

TEST_F(SoundManagerTest, ChangingBackBeforeTheFadeOutEndsSwapsTheTwo) {
  SoundManager::SetAmbientSound(20);
  Run(15);
  const int32_t a = SoundManager::CurrentAmbient().channel;
  SoundManager::SetAmbientSound(21);
  const int32_t b = SoundManager::CurrentAmbient().channel;
  // Five steps of 20 in opposite directions, from -2200 down and from -2500 up. The swap must keep
  // both channels and volumes as they are, so that neither sound restarts or jumps.
  Run(5);   // 20 at -2300, 21 at -2400
  SoundManager::SetAmbientSound(20);
  EXPECT_EQ(SoundManager::CurrentAmbient(), (AmbientSlot{20, a, -2300}));
  EXPECT_EQ(SoundManager::PreviousAmbient(), (AmbientSlot{21, b, -2400}));
  Run(1);
  EXPECT_EQ(VolumeOf(a), -2280);
  EXPECT_EQ(VolumeOf(b), -2420);
}

TEST_F(SoundManagerTest, AThirdChangeDuringAFadeStopsTheOldestSound) {
  SoundManager::SetAmbientSound(20);
  const int32_t a = SoundManager::CurrentAmbient().channel;
  // No update runs between the changes, so the first fade has not moved when the third sound
  // arrives.
  SoundManager::SetAmbientSound(21);
  SoundManager::SetAmbientSound(22);
  for (int32_t i = 0; i < SoundManager::kChannels; ++i)
    EXPECT_NE(SoundManager::Channel(i).soundNumber, 20) << "the oldest sound goes";
  // The oldest sound is stopped before the newest looks for a channel, so the lowest free one is
  // the channel just given up.
  EXPECT_EQ(SoundManager::Channel(a).soundNumber, 22) << "its channel was free for the newest";
  EXPECT_EQ(SoundManager::PreviousAmbient().number, 21);
  EXPECT_EQ(SoundManager::CurrentAmbient().number, 22);
  // Number 0 asks for no ambient sound. The current slot is then empty at -2500, the level a
  // fade-in starts from, and not at the -10000 of an empty previous slot.
  SoundManager::SetAmbientSound(0);
  EXPECT_EQ(SoundManager::CurrentAmbient(), (AmbientSlot{0, -1, -2500}));
}

TEST_F(SoundManagerTest, SwitchingSoundOffAndOnResumesTheAmbientWithANewFadeIn) {
  SoundManager::SetAmbientSound(20);
  const int32_t a = SoundManager::CurrentAmbient().channel;
  Run(15);
  SoundManager::SetEnabled(false);
  EXPECT_FALSE(plat::AudioBufferPlaying(SoundManager::Channel(a).buffer));
  EXPECT_TRUE(plat::AudioOutputPlaying()) << "the output goes on for the music";
  // Switching off keeps the ambient's number and channel but puts its volume back to the bottom,
  // so that it cannot return at full level.
  EXPECT_EQ(SoundManager::CurrentAmbient().volume, -2500);
  Run(3);
  EXPECT_FALSE(plat::AudioBufferPlaying(SoundManager::Channel(a).buffer)) << "no update while off";
  SoundManager::SetEnabled(true);
  // One update after switching on, the same channel plays again one step up the fade: -2500 + 20 =
  // -2480.
  Run(1);
  EXPECT_TRUE(plat::AudioBufferPlaying(SoundManager::Channel(a).buffer));
  EXPECT_EQ(SoundManager::CurrentAmbient().channel, a);
  EXPECT_EQ(VolumeOf(a), -2480);
}

}  // namespace
