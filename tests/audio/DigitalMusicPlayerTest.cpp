// The digital music player on the null device: the track list's grammar,
// which entries play and loop, the fades counted in refills on the virtual
// clock, the end of a file, looping without a gap, and ten minutes of music.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "MusicTestSupport.h"
#include "app/ServerFeatures.h"
#include "audio/DigitalMusicPlayer.h"

namespace {

using music_test::kOutputRate;

MusicTrackTable Parse(const std::string& text) {
  MusicTrackTable t;
  ParseMusicTrackList(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), &t);
  return t;
}

TEST(MusicTrackList, ReadsTracksAsTheGrammarSays) {
  const std::string longName(509, 'x');
  struct Case {
    std::string text;
    MusicTrackTable want;
    const char* what;
  };
  const Case cases[] = {
      {"12 a.mp3 b.mp3,loop\n", {{12, {"a.mp3", "b.mp3,loop"}}}, "two entries"},
      {"12\n", {}, "a number alone adds nothing"},
      {"# 5 x\n", {}, "a comment"},
      {"7\tx.mp3\n", {}, "a tab does not separate"},
      {"7x   y  z\r\n", {{7, {"y", "z"}}}, "runs of spaces, 7x read as 7, the line end cut"},
      {"abc q\n", {{0, {"q"}}}, "a word reads as track 0"},
      {"3 a\n\n3 b\n", {{3, {"a", "b"}}}, "a track met again grows"},
      {"4 a\xC3\xA9\n", {{4, {"a"}}}, "trailing bytes above 0x7F are cut"},
      {std::string("5 a\0b c\n", 8), {{5, {"a"}}}, "a NUL ends the line"},
      {"9 " + longName + "xxx tail\n", {{9, {longName}}, {0, {"tail"}}}, "a line of more than 511 bytes is cut"},
      {"  8 a\n", {{8, {"a"}}}, "leading spaces are passed over"},
      {"-1 n\n", {{0xFFFFFFFFu, {"n"}}}, "atoi's -1 as an unsigned number"},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.want) << c.what;
}

class DigitalMusicPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetServerFeatures(0);
    plat::SetVirtualClock(100000, 0);
  }
  void TearDown() override {
    DigitalMusicPlayer::Destroy();
    SetServerFeatures(0);
  }

  DigitalMusicPlayer* Make(const std::string& trackList) {
    folder = std::make_unique<music_test::MusicFolder>(trackList);
    EXPECT_TRUE(DigitalMusicPlayer::Create(true, folder->path(), false));
    return DigitalMusicPlayer::Instance();
  }

  // `ms` of time: the clock, the device, then one refill pass.
  static void Run(uint32_t ms) {
    plat::AdvanceVirtualClock(ms);
    plat::AdvanceAudio(kOutputRate * ms / 1000);
    DigitalMusicPlayer::Instance()->RefillPass();
  }

  // A looping mono track 0 on a player whose own thread refills.
  DigitalMusicPlayer* MakeThreaded() {
    folder = std::make_unique<music_test::MusicFolder>("0 mono.mp3,loop\n");
    EXPECT_TRUE(DigitalMusicPlayer::Create(true, folder->path(), true));
    return DigitalMusicPlayer::Instance();
  }
  // The thread runs at the lowest priority: on a busy machine its passes
  // may wait for seconds.
  static bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 10000 && !done(); ++i) usleep(1000);
    return done();
  }

  // Runs in steps of `stepMs` until no stream is left or `limitMs` have
  // passed; the time it took.
  static uint32_t RunUntilNoStream(uint32_t stepMs, uint32_t limitMs) {
    uint32_t elapsed = 0;
    while (DigitalMusicPlayer::Instance()->StreamCount() > 0 && elapsed < limitMs) {
      Run(stepMs);
      elapsed += stepMs;
    }
    return elapsed;
  }

  static int32_t Volume(DigitalMusicStream* s) { return plat::AudioBufferVolume(s->buffer); }

  music_test::NullDevice device;
  std::unique_ptr<music_test::MusicFolder> folder;
};

TEST_F(DigitalMusicPlayerTest, EntriesPlayLoopOrAreRefused) {
  DigitalMusicPlayer* p = Make(
      "0 tone\n1 tone.mp3,LOOP\n2 tone.mp3,lop\n3 x.wav\n4 missing.mp3\n5 tone,loop\n6 tagged\n7 bare\n8 empty\n");
  std::vector<uint8_t> tagged = {'I', 'D', '3', 4, 0, 0, 0};
  tagged.insert(tagged.end(), std::begin(tones::kStereo44), std::end(tones::kStereo44));
  music_test::WriteBytes(folder->Digital("tagged.mp3"), tagged);
  music_test::WriteBytes(folder->Digital("bare.mp3"), std::vector<uint8_t>(500, 0x12));
  music_test::WriteBytes(folder->Digital("empty.mp3"), std::vector<uint8_t>{});
  music_test::WriteBytes(folder->Digital("x.wav"), tones::kStereo44);

  EXPECT_EQ(p->PlayTrack(1), nullptr) << "tracks other than 0 need the feature bit";
  SetServerFeatures(DigitalMusicPlayer::kFeatureDigitalMusic);
  struct Case {
    uint32_t track;
    bool plays, loops;
  };
  for (Case c : {Case{0, true, false}, Case{1, true, false}, Case{2, true, true}, Case{3, false, false},
                 Case{4, false, false}, Case{5, true, true}, Case{6, true, false}, Case{7, false, false},
                 Case{8, false, false}, Case{99, false, false}}) {
    DigitalMusicStream* s = p->PlayTrack(c.track);
    EXPECT_EQ(s != nullptr, c.plays) << c.track;
    if (!s) continue;
    EXPECT_EQ(s->source->loop, c.loops) << c.track;
    EXPECT_EQ(s->source->sampleRate, 44100) << c.track;
    EXPECT_EQ(plat::AudioBufferFrequency(s->buffer), 44100u) << c.track;
    EXPECT_EQ(Volume(s), -10000) << "a stream fading in starts silent";
  }
  auto* tag = static_cast<MpegFileSource*>(p->Current()->source.get());
  EXPECT_EQ(tag->SkipCount(), 7u);
  EXPECT_EQ(tag->DataLength(), sizeof tones::kStereo44);
}

TEST_F(DigitalMusicPlayerTest, NoFolderNoDeviceOrNoListPlaysNothing) {
  music_test::MusicFolder f("0 tone\n");
  ASSERT_TRUE(DigitalMusicPlayer::Create(true, "", false));
  EXPECT_EQ(DigitalMusicPlayer::Instance()->PlayTrack(0), nullptr);
  ASSERT_TRUE(DigitalMusicPlayer::Create(false, f.path(), false));
  EXPECT_EQ(DigitalMusicPlayer::Instance()->PlayTrack(0), nullptr);
  std::filesystem::remove(f.Digital("CONFIG.TXT"));
  ASSERT_TRUE(DigitalMusicPlayer::Create(true, f.path(), false));
  EXPECT_TRUE(DigitalMusicPlayer::Instance()->Tracks().empty());
}

TEST_F(DigitalMusicPlayerTest, FadesInCrossFadesAndIsRemovedAfterItsFadeOut) {
  DigitalMusicPlayer* p = Make("0 tone.mp3,loop\n1 mono,loop\n");
  SetServerFeatures(DigitalMusicPlayer::kFeatureDigitalMusic);
  p->SetVolume(128);
  DigitalMusicStream* a = p->PlayTrack(0);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->targetVolume, -1250);
  Run(0);
  EXPECT_EQ(Volume(a), -2250) << "10 dB under the target";
  Run(1000);
  EXPECT_EQ(Volume(a), -1750);
  Run(1002);
  EXPECT_EQ(a->state, DigitalMusicStream::kSteady);
  EXPECT_EQ(Volume(a), -1250);

  p->SetVolume(0);
  EXPECT_EQ(a->targetVolume, -2500) << "a steady stream takes the new level";
  DigitalMusicStream* b = p->PlayTrack(1);
  ASSERT_TRUE(b);
  EXPECT_EQ(a->state, DigitalMusicStream::kFadingOut);
  EXPECT_EQ(p->Current(), b);
  Run(0);
  EXPECT_EQ(Volume(a), -2500);
  EXPECT_EQ(Volume(b), -3500);
  Run(1000);
  EXPECT_EQ(Volume(a), -7500);
  Run(500);
  EXPECT_EQ(Volume(a), -10000) << "silent after 1500 ms at music volume 0";
  Run(500);
  EXPECT_EQ(p->StreamCount(), 2u) << "e = 1000 keeps it";
  Run(2);
  EXPECT_EQ(p->StreamCount(), 1u) << "removed 2002 ms after its fade began";
  EXPECT_TRUE(p->IsPlaying());
}

TEST_F(DigitalMusicPlayerTest, FadingOutStartsFromTheTargetAndStartsAgainWhenRepeated) {
  DigitalMusicPlayer* p = Make("0 tone.mp3,loop\n");
  p->SetVolume(255);
  DigitalMusicStream* a = p->PlayTrack(0);
  Run(0);
  Run(400);
  EXPECT_EQ(Volume(a), -10 - 800);
  p->FadeOutAll();
  EXPECT_FALSE(p->IsPlaying()) << "not playing while only fading out";
  EXPECT_EQ(p->Current(), nullptr);
  Run(0);
  EXPECT_EQ(Volume(a), -10) << "a stream fading in jumps to its target to fade out";
  Run(1000);
  EXPECT_EQ(Volume(a), -5010);
  p->FadeOutAll();
  Run(0);
  EXPECT_EQ(Volume(a), -10);
  Run(2002);
  EXPECT_EQ(p->StreamCount(), 0u);
}

TEST_F(DigitalMusicPlayerTest, AFileThatDoesNotLoopIsHeardToItsEndAndThenRemoved) {
  DigitalMusicPlayer* p = Make("0 tone.mp3\n");
  p->SetVolume(255);
  ASSERT_TRUE(p->PlayTrack(0));
  Run(0);
  Run(2100);   // fully faded in
  std::vector<int16_t> left = music_test::Left(plat::TakeCapturedAudio());
  const uint32_t elapsed = 2100 + RunUntilNoStream(10, 5000 - 2100);
  EXPECT_EQ(p->StreamCount(), 0u);
  EXPECT_FALSE(p->IsPlaying());
  // The tone lasts 0.3 s less the decoder delay (1105 samples at 44100 Hz):
  // all of it written before the first refill; what sounded was all of it.
  size_t loud = 0;
  for (int16_t v : left)
    if (std::abs(v) > 2000) ++loud;
  EXPECT_GT(loud, 0u);
  EXPECT_LT(elapsed, 2500u);
}

// A file cut short while it plays (another program rewrites it) ends its
// track early: what was already decoded is heard, then the stream goes. The
// file is long enough that its reading is well behind the cut when it
// happens.
TEST_F(DigitalMusicPlayerTest, AFileCutShortWhileItPlaysEndsItsTrack) {
  struct Case {
    const char* entry;
    uintmax_t keep;   // bytes left in the file
  };
  for (Case c : {Case{"long.mp3", 0}, Case{"long.mp3", sizeof tones::kStereo44}, Case{"long.mp3,loop", 0},
                 Case{"long.mp3,loop", 100}}) {
    SCOPED_TRACE(std::string(c.entry) + " cut to " + std::to_string(c.keep));
    DigitalMusicPlayer* p = Make(std::string("0 ") + c.entry + "\n");
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 30; ++i) bytes.insert(bytes.end(), std::begin(tones::kStereo44), std::end(tones::kStereo44));
    music_test::WriteBytes(folder->Digital("long.mp3"), bytes);
    p->SetVolume(255);
    ASSERT_TRUE(p->PlayTrack(0));
    for (int i = 0; i < 50; ++i) Run(20);
    ASSERT_EQ(p->StreamCount(), 1u) << "nine seconds of music play on after one";
    std::filesystem::resize_file(folder->Digital("long.mp3"), c.keep);
    RunUntilNoStream(20, 3000);
    EXPECT_EQ(p->StreamCount(), 0u);
    EXPECT_FALSE(p->IsPlaying());
    DigitalMusicPlayer::Destroy();
  }
}

// What a looping file sounds like is its decoding, once with the decoder
// delay dropped and then again and again from a rewind that keeps the
// decoder's state: the device's output is a stretch of that sequence, sample
// for sample, at the stream's level.
TEST_F(DigitalMusicPlayerTest, ALoopingFileGoesOnWithoutAGap) {
  DigitalMusicPlayer* p = Make("0 mono.mp3,loop\n");
  p->SetVolume(255);
  ASSERT_TRUE(p->PlayTrack(0));
  Run(0);
  for (int i = 0; i < 210; ++i) Run(10);   // faded in; the refills keep up with the device
  plat::TakeCapturedAudio();
  for (int i = 0; i < 300; ++i) Run(10);   // ten times the file's length
  const std::vector<int16_t> mix = plat::TakeCapturedAudio();
  const std::vector<int16_t> left = music_test::Left(mix);
  ASSERT_EQ(left.size(), size_t(kOutputRate / 100) * 300);
  for (size_t i = 0; i < mix.size(); i += 2) ASSERT_EQ(mix[i], mix[i + 1]) << "a mono file sounds on both sides";
  EXPECT_EQ(p->StreamCount(), 1u);

  MpegAudioDecoder d;
  ASSERT_EQ(d.Open(tones::kMono22, sizeof tones::kMono22), 0);
  std::vector<int16_t> expected;
  std::vector<uint8_t> chunk(4096);
  for (int pass = 0; pass < 30; ++pass) {
    for (int32_t got; (got = d.MpegAudioRead(chunk.data(), int32_t(chunk.size()))) > 0;) {
      for (int32_t i = 0; i + 1 < got; i += 2) expected.push_back(int16_t(chunk[size_t(i)] | chunk[size_t(i) + 1] << 8));
      if (got < int32_t(chunk.size())) break;
    }
    d.Rewind();
  }
  const double gain = std::pow(10.0, -10 / 2000.0);
  auto matchesAt = [&](size_t k, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (std::abs(left[i] - expected[k + i] * gain) > 2.5) return false;
    return true;
  };
  size_t k = 0;
  while (k + left.size() < expected.size() && !matchesAt(k, 400)) ++k;
  ASSERT_LT(k + left.size(), expected.size()) << "the output is no stretch of the file's decoding";
  EXPECT_TRUE(matchesAt(k, left.size()));
}

TEST_F(DigitalMusicPlayerTest, TenMinutesOfMusicKeepOneStreamAndSound) {
  DigitalMusicPlayer* p = Make("0 mono.mp3,loop\n");
  p->SetVolume(200);
  ASSERT_TRUE(p->PlayTrack(0));
  Run(0);
  for (int i = 0; i < 10 * 60 * 10; ++i) {
    Run(100);
    if (i % 600 == 599) {
      const std::vector<int16_t> left = music_test::Left(plat::TakeCapturedAudio());
      ASSERT_GT(music_test::Rms(std::span(left).last(2205)), 2000) << "minute " << i / 600;
      ASSERT_EQ(p->StreamCount(), 1u);
    }
  }
  EXPECT_TRUE(p->IsPlaying());
}

// The refill thread: started with the player, it keeps the ring filled on its
// own and stops with it.
TEST_F(DigitalMusicPlayerTest, TheRefillThreadFillsTheRing) {
  ASSERT_TRUE(MakeThreaded());
  DigitalMusicStream* s = DigitalMusicPlayer::Instance()->PlayTrack(0);
  ASSERT_TRUE(s);
  for (int i = 0; i < 400 && plat::AudioBufferVolume(s->buffer) == -10000; ++i) plat::Sleep(0), usleep(5000);
  EXPECT_GT(plat::AudioBufferVolume(s->buffer), -10000) << "the thread refilled and set the fade's level";
  DigitalMusicPlayer::Destroy();
}

// The refill thread sleeps while it has nothing to do: without a stream, and
// with steady streams on a device that has not mixed since its last pass
// (the null device here, which nobody advances). A stream that starts, a
// new level or a mix wakes it at once.
TEST_F(DigitalMusicPlayerTest, TheRefillThreadSleepsUntilThereIsSomethingToRefill) {
  DigitalMusicPlayer* p = MakeThreaded();
  ASSERT_TRUE(p);
  auto passesOver = [&](uint32_t ms) {
    const uint64_t before = p->RefillPasses();
    usleep(ms * 1000);
    return p->RefillPasses() - before;
  };
  EXPECT_TRUE(p->RefillsSleeping()) << "nothing plays";
  EXPECT_EQ(passesOver(60), 0u);

  DigitalMusicStream* s = p->PlayTrack(0);
  ASSERT_TRUE(s);
  EXPECT_FALSE(p->RefillsSleeping()) << "a stream that starts wakes the thread at once";
  // A fade steps with the clock: the thread keeps its period until the
  // fade is over, then sleeps, as the device does not mix.
  ASSERT_TRUE(WaitFor([&] { return p->RefillPasses() > 0; }));
  plat::AdvanceVirtualClock(2 * DigitalMusicPlayer::kFadeHalfMs + 10);
  ASSERT_TRUE(WaitFor([&] { return p->RefillsSleeping(); }));
  EXPECT_EQ(s->state, DigitalMusicStream::kSteady);
  EXPECT_EQ(passesOver(60), 0u) << "no mix, nothing to write, no wake-up";

  // The same level set every frame wakes nothing; a new one does.
  p->SetVolume(0);
  EXPECT_TRUE(p->RefillsSleeping());
  p->SetVolume(128);
  ASSERT_TRUE(WaitFor([&] { return plat::AudioBufferVolume(s->buffer) == DigitalMusicPlayer::TargetFor(128); }));
  ASSERT_TRUE(WaitFor([&] { return p->RefillsSleeping(); }));

  // Played on by the device, the ring is refilled from the play cursor on.
  const uint32_t play = plat::AudioBufferCursors(s->buffer).play;
  const uint64_t passes = p->RefillPasses();
  plat::AdvanceAudio(kOutputRate / 10);
  ASSERT_TRUE(WaitFor([&] { return p->RefillPasses() > passes; })) << "a mix wakes the thread";
  ASSERT_TRUE(WaitFor([&] { return p->RefillsSleeping(); }));
  EXPECT_NE(plat::AudioBufferCursors(s->buffer).play, play);
  EXPECT_EQ(uint32_t(s->writePosition), plat::AudioBufferCursors(s->buffer).play);

  // A fade-out steps to its end and the thread sleeps with no stream left.
  p->FadeOutAll();
  EXPECT_FALSE(p->RefillsSleeping());
  plat::AdvanceVirtualClock(2 * DigitalMusicPlayer::kFadeHalfMs + 10);
  ASSERT_TRUE(WaitFor([&] { return p->StreamCount() == 0; }));
  ASSERT_TRUE(WaitFor([&] { return p->RefillsSleeping(); }));
  DigitalMusicPlayer::Destroy();
}

// A source whose reads wait at a gate the test opens: the refill thread is
// held inside a pass while the test does something else.
struct ReadGate {
  std::mutex lock;
  std::condition_variable changed;
  bool reading = false, open = false;
};

class GatedSource : public MusicSource {
 public:
  explicit GatedSource(std::shared_ptr<ReadGate> gate) : gate_(std::move(gate)) { loop = true; }
  bool Open(const std::string&) override { return true; }
  int32_t Read(uint8_t* buffer, int32_t count) override {
    std::unique_lock<std::mutex> hold(gate_->lock);
    gate_->reading = true;
    gate_->changed.notify_all();
    gate_->changed.wait(hold, [this] { return gate_->open; });
    std::memset(buffer, 0, size_t(count));
    return count;
  }
  void Rewind() override {}

 private:
  std::shared_ptr<ReadGate> gate_;
};

// The player destroyed while its thread is inside a pass that ends by asking
// for a wake after the next mix (steady streams, no mix since the last pass):
// the wake must not outlive the timer it resumes, or the next mix touches
// freed memory (and on the real device the audio thread can hang the exit).
TEST_F(DigitalMusicPlayerTest, DestroyedDuringARefillPassTheNextMixWakesNothing) {
  DigitalMusicPlayer* p = MakeThreaded();
  ASSERT_TRUE(p);
  DigitalMusicStream* s = p->PlayTrack(0);
  ASSERT_TRUE(s);
  ASSERT_TRUE(WaitFor([&] { return p->RefillPasses() > 0; }));
  plat::AdvanceVirtualClock(2 * DigitalMusicPlayer::kFadeHalfMs + 10);
  ASSERT_TRUE(WaitFor([&] { return p->RefillsSleeping(); }));
  // The pass that put the thread to sleep ends just after it did.
  usleep(50000);

  // The sleeping thread touches no stream: the next pass reads through the
  // gate, from a write position it must find anew (so it reads without a mix).
  auto gate = std::make_shared<ReadGate>();
  s->source = std::make_unique<GatedSource>(gate);
  s->writePosition = -1;
  p->SetVolume(128);
  {
    std::unique_lock<std::mutex> hold(gate->lock);
    ASSERT_TRUE(gate->changed.wait_for(hold, std::chrono::seconds(10), [&] { return gate->reading; }));
  }

  // Each step must end within a bounded wait: a step stuck on a freed timer
  // would stay stuck, and so would every later use of the device, so the
  // program stops there.
  auto within = [](const char* what, std::function<void()> step) {
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> done = ended->get_future();
    std::thread([ended, step] {
      step();
      ended->set_value();
    }).detach();
    if (done.wait_for(std::chrono::seconds(10)) == std::future_status::ready) return;
    ADD_FAILURE() << what << " hangs";
    std::fflush(nullptr);
    std::_Exit(1);
  };
  std::thread release([gate] {
    // Long enough for the destruction to get as far as it can while the
    // pass is held.
    usleep(200000);
    {
      std::lock_guard<std::mutex> hold(gate->lock);
      gate->open = true;
    }
    gate->changed.notify_all();
  });
  within("the destruction", [] { DigitalMusicPlayer::Destroy(); });
  release.join();
  EXPECT_EQ(DigitalMusicPlayer::Instance(), nullptr);
  within("the next mixes", [] {
    plat::AdvanceAudio(kOutputRate / 10);
    plat::AdvanceAudio(kOutputRate / 10);
  });
}

}  // namespace
