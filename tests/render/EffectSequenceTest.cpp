// Effect sequences: recording instead of playing, replay in order with each
// effect and action waited for, repeats, the opening and closing faults,
// mobiles that left the world, and a long series repeated 255 times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioServices.h"
#include "gumps/GumpManager.h"
#include "gumps/SimpleGumps.h"
#include "render/AnimatingMobiles.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "world/Mobile.h"
#include "support/EffectServices.h"
#include "world/WorldObjectFixture.h"

namespace {

constexpr uint16_t kArt = 0x1F00;

// The audio managers' calls in order, every one of them.
struct CountingAudio : AudioServices {
  void PlaySoundAt(int32_t id, int32_t, int32_t, int32_t, float, int32_t, int32_t, int32_t) override {
    ++played;
    if (log) log->push_back("sound " + std::to_string(id));
  }
  long played = 0;
  std::vector<std::string>* log = nullptr;
};

class SequenceTest : public test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    test::InstallObjectServices(&effectServices);
    ActionListServicesSlot::Set(&movement);
    AudioServicesSlot::Set(&audio);
    audio.log = &log;
    CGumpManager::ResetForTests();
  }
  void TearDown() override {
    CMissileGump::DeleteAll();
    CSequence::Shutdown();
    AnimatingMobiles::Clear();
    while (CGumpManager::head) delete CGumpManager::head;
    CGumpManager::ResetForTests();
    AudioServicesSlot::Set(nullptr);
    ActionListServicesSlot::Set(nullptr);
    WorldTest::TearDown();
  }

  static EffectArgs FixedAt(int32_t duration, int32_t x = 5) {
    EffectArgs a;
    a.kind = kEffectFixedAt;
    a.graphic = kArt;
    a.from = {x, 5, 0};
    a.speed = 10;
    a.duration = uint8_t(duration);
    return a;
  }
  static int EffectCount() {
    int n = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next) n += g->IsMissile() ? 1 : 0;
    return n;
  }
  static int MessageBoxes(const char* text) {
    int n = 0;
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsWaitingGump() && static_cast<CWaitingGump*>(g)->text == text) ++n;
    return n;
  }
  // One frame: the actions, then the windows (the effects and the sequences
  // that go on).
  static void Frame() {
    AnimatingMobiles::UpdateAll();
    CGumpManager::Update();
  }
  // Frames until every sequence is gone; the number, or -1 past the limit.
  static int FramesToEnd(int limit = 2000) {
    for (int n = 1; n <= limit; ++n) {
      Frame();
      if (CSequence::LiveCount() == 0 && EffectCount() == 0) return n;
    }
    return -1;
  }
  void Note(const std::string& what) { log.push_back(what); }

  test::WithEffects<test::RecordingServices> effectServices;
  test::EffectActionListServices movement;
  CountingAudio audio;
  std::vector<std::string> log;
};

TEST_F(SequenceTest, RecordedEffectsPlayOneAfterAnotherThreeTimes) {
  CSequence::HandleSequencePacket(0);
  ASSERT_TRUE(CSequence::IsRecording());
  CreateGraphicalEffect(FixedAt(2, 5));
  CreateGraphicalEffect(FixedAt(3, 7));
  EXPECT_EQ(EffectCount(), 0);   // recorded, not played
  CSequence* s = CSequence::CurrentSequence();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->EventCount(), 2u);
  EXPECT_EQ(s->EventType(0), uint32_t(kSeqFixedAt));

  CSequence::HandleSequencePacket(3);
  EXPECT_FALSE(CSequence::IsRecording());
  EXPECT_EQ(EffectCount(), 1);
  // Each pass: 2 frames of the first, 3 of the second.
  EXPECT_EQ(FramesToEnd(), 3 * (2 + 3));
  EXPECT_FALSE(CSequence::IsLive(s));
}

TEST_F(SequenceTest, ASoundBetweenEffectsPlaysAsTheFirstEnds) {
  CSequence::HandleSequencePacket(0);
  CreateGraphicalEffect(FixedAt(2));
  ASSERT_TRUE(RecordSound(77, 1, 2, 3));
  CreateGraphicalEffect(FixedAt(2));
  CSequence::HandleSequencePacket(1);
  Frame();
  EXPECT_TRUE(log.empty());
  Frame();   // the first effect ends: the sound, and the second starts
  EXPECT_EQ(log, std::vector<std::string>{"sound 77"});
  EXPECT_EQ(EffectCount(), 1);
  EXPECT_EQ(FramesToEnd(), 2);
}

TEST_F(SequenceTest, OpeningAndClosingOutOfTurnShowTheirBoxes) {
  CSequence::HandleSequencePacket(5);   // not recording
  EXPECT_EQ(MessageBoxes("not sequencing!"), 1);
  EXPECT_EQ(CSequence::LiveCount(), 0u);

  CSequence::HandleSequencePacket(0);
  CSequence* first = CSequence::CurrentSequence();
  CreateGraphicalEffect(FixedAt(1));
  CSequence::HandleSequencePacket(0);   // again: kept recording into the first
  EXPECT_EQ(MessageBoxes("already sequencing!"), 1);
  EXPECT_EQ(CSequence::CurrentSequence(), first);
  CreateGraphicalEffect(FixedAt(1));
  EXPECT_EQ(first->EventCount(), 2u);
  EXPECT_EQ(CSequence::LiveCount(), 1u);

  CSequence::HandleSequencePacket(1);
  EXPECT_EQ(FramesToEnd(), 2);

  // An empty recording is deleted as it closes.
  CSequence::HandleSequencePacket(0);
  CSequence::HandleSequencePacket(4);
  EXPECT_EQ(CSequence::LiveCount(), 0u);
}

TEST_F(SequenceTest, EventsOfAMobileThatLeftTheWorldAreSkipped) {
  auto* m = new CMobile(0x33, 400, 0);
  m->PlaceAt(20, 20, 0);
  CSequence::HandleSequencePacket(0);
  EffectArgs on = FixedAt(4);
  on.kind = kEffectFixedOn;
  on.source = m;
  CreateGraphicalEffectEx(on);
  ASSERT_TRUE(RecordSound(9, 0, 0, 0));
  CreateGraphicalEffect(FixedAt(2));
  CSequence* s = CSequence::CurrentSequence();
  EXPECT_EQ(s->EventType(0), uint32_t(kSeqFixedOn + kSeqHuedBase));
  m->Release();
  CSequence::HandleSequencePacket(1);
  // The mobile's effect is skipped; the sound and the next effect play at once.
  EXPECT_EQ(log, std::vector<std::string>{"sound 9"});
  EXPECT_EQ(EffectCount(), 1);
  EXPECT_EQ(FramesToEnd(), 2);
}

TEST_F(SequenceTest, AReplayedActionIsWaitedForAndAMobileDeletedMidActionGoesOn) {
  auto* m = new CMobile(0x44, 400, 0);
  m->PlaceAt(20, 20, 0);
  CSequence::HandleSequencePacket(0);
  m->StartAction(9, 3, 0, 1, 0, 0);
  EXPECT_FALSE(m->actionPlaying);   // recorded instead
  ASSERT_TRUE(RecordSound(5, 0, 0, 0));
  CSequence::HandleSequencePacket(2);
  EXPECT_TRUE(m->actionPlaying);
  EXPECT_EQ(m->actionId, 9);
  EXPECT_TRUE(log.empty());
  // Three frames of two steps each, then the sound.
  for (int i = 0; i < 6 && log.empty(); ++i) Frame();
  EXPECT_EQ(log, std::vector<std::string>{"sound 5"});
  EXPECT_TRUE(m->actionPlaying);   // the second pass started it again
  // The mobile leaves in the middle of its action: the sequence goes on
  // without it and ends.
  m->Release();
  EXPECT_EQ(FramesToEnd(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"sound 5", "sound 5"}));
}

TEST_F(SequenceTest, ALongSeriesRepeated255TimesRunsAsALoop) {
  audio.log = nullptr;
  constexpr int kEvents = 4000;
  CSequence::HandleSequencePacket(0);
  for (int i = 0; i < kEvents; ++i) ASSERT_TRUE(RecordSound(i % 1000, 0, 0, 0));
  CreateGraphicalEffect(FixedAt(1));
  for (int i = 0; i < kEvents; ++i) ASSERT_TRUE(RecordSound(i % 1000, 0, 0, 0));
  CSequence::HandleSequencePacket(255);
  // Every pass plays its sounds at once and waits one frame for the effect.
  EXPECT_EQ(FramesToEnd(1000), 255);
  EXPECT_EQ(audio.played, 255L * 2 * kEvents);
  EXPECT_EQ(CSequence::LiveCount(), 0u);
}

}  // namespace
