// Weather: the particle counts the packets ask for, their motion and
// restarts, fading, the messages, thunder and lightning, the filter, and
// particles destroyed by the window manager giving back their slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "audio/AudioServices.h"
#include "gumps/GumpManager.h"
#include "render/Effects.h"
#include "render/Weather.h"
#include "support/SpeechOutStandIn.h"

namespace {

// Fixture for the weather tests: each starts from an empty window list, a 640 x 480 window and a
// started weather manager. Packets go straight into HandleWeatherPacket and frames are single
// Update calls, so a test decides exactly how many frames pass.
class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CGumpManager::ResetForTests();
    SetGameWindowSize(640, 480);
    WeatherManager::startup();
    ClearRecordedAudioRequests();
    // The filter test sets this to 1 and TearDown leaves it so; without the reset here a later
    // test's packets would be ignored.
    g_Config.filterWeather = 0;
    speech.Install();
  }
  void TearDown() override {
    speech.Remove();
    WeatherManager::shutdown();
    CMissileGump::DeleteAll();
    while (CGumpManager::head) delete CGumpManager::head;
    CGumpManager::ResetForTests();
    ClearRecordedAudioRequests();
  }

  // Counts the filled slots themselves, so that tests can hold the result against the manager's
  // own ParticleCount.
  static int Live() {
    int n = 0;
    for (int i = 0; i < kWeatherSlots; ++i) n += WeatherManager::Particle(i) ? 1 : 0;
    return n;
  }
  static std::vector<int32_t> SoundIds() {
    std::vector<int32_t> ids;
    for (const AudioRequest& r : RecordedAudioRequests()) ids.push_back(r.id);
    return ids;
  }

  // Declared before speech, whose callback writes here: members are destroyed in reverse order, so
  // the list outlives the callback.
  std::vector<std::string> messages;
  test::SpeechOutStandIn speech{[this](const char* text, int, int) { messages.push_back(text); }};
};

TEST_F(WeatherTest, RainStartsWith23ParticlesAndSettlesOneAFrame) {
  WeatherManager::HandleWeatherPacket(0, 5, 20);
  EXPECT_EQ(messages, std::vector<std::string>{"It begins to rain."});
  EXPECT_EQ(WeatherManager::State(), kWeatherRain);
  EXPECT_EQ(WeatherManager::ParticleCount(), 23);
  EXPECT_EQ(Live(), 23);
  // One particle goes with each update: 22 after the first, 5 after the eighteenth.
  for (int i = 1; i <= 18; ++i) {
    WeatherManager::Update();
    EXPECT_EQ(WeatherManager::ParticleCount(), 23 - i);
  }
  // The nineteenth update finds the wanted 5 reached and removes nothing more.
  WeatherManager::Update();
  EXPECT_EQ(WeatherManager::ParticleCount(), 5);
  EXPECT_EQ(Live(), 5);
}

// Drops made while windows are open, and after more windows opened, all
// stand behind every window: the weather is never drawn over a window.
TEST_F(WeatherTest, EveryDropStandsBehindEveryWindow) {
  auto* first = new CGump;
  CGumpManager::AddGump(first, nullptr);
  WeatherManager::HandleWeatherPacket(0, 20, 20);
  auto* second = new CGump;
  CGumpManager::AddGump(second, nullptr);
  WeatherManager::HandleWeatherPacket(0, 60, 20);
  // Without drops in the list the order check below would pass while proving nothing.
  ASSERT_GT(WeatherManager::ParticleCount(), 20);
  bool dropSeen = false;
  int windows = 0;
  // The list runs from the front window to the back one, so once a drop has been met no ordinary
  // window may follow.
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (WeatherManager::IsParticle(g)) {
      dropSeen = true;
      continue;
    }
    ++windows;
    EXPECT_FALSE(dropSeen) << "a drop stands in front of window " << windows;
  }
  EXPECT_EQ(windows, 2);
}

TEST_F(WeatherTest, CountsAboveSeventyAreSeventy) {
  WeatherManager::HandleWeatherPacket(1, 200, 0);
  EXPECT_EQ(messages, std::vector<std::string>{"A fierce storm approaches."});
  // The packet asks for 200; both the wanted count and the particles made stop at 70.
  EXPECT_EQ(WeatherManager::WantedCount(), 70);
  EXPECT_EQ(WeatherManager::ParticleCount(), 70);
  EXPECT_EQ(SoundIds(), std::vector<int32_t>{40});   // the distant thunder
  // A change of count while raining: particles follow at once.
  WeatherManager::HandleWeatherPacket(0, 30, 0);
  EXPECT_EQ(WeatherManager::ParticleCount(), 30);
  EXPECT_EQ(WeatherManager::Intensity(), 30);
}

TEST_F(WeatherTest, AStormBrewingOnlyThunders) {
  WeatherManager::HandleWeatherPacket(3, 10, 0);
  EXPECT_EQ(messages, std::vector<std::string>{"A storm is brewing."});
  EXPECT_EQ(WeatherManager::State(), kWeatherNone);
  EXPECT_EQ(WeatherManager::ParticleCount(), 0);
  EXPECT_EQ(SoundIds(), std::vector<int32_t>{40});
  // While raining it strikes: a lightning window and sound 41.
  WeatherManager::HandleWeatherPacket(1, 10, 0);
  // Forgets the sounds so far, so that the next check sees the strike's alone.
  ClearRecordedAudioRequests();
  WeatherManager::HandleWeatherPacket(3, 10, 0);
  EXPECT_EQ(SoundIds(), std::vector<int32_t>{41});
  // The cast below is reached only for windows that say they are missiles.
  bool lightning = false;
  for (CGump* g = CGumpManager::head; g; g = g->next)
    lightning = lightning || (g->IsMissile() && static_cast<CMissileGump*>(g)->IsLightning());
  EXPECT_TRUE(lightning);
}

TEST_F(WeatherTest, TheFilterIgnoresEveryPacket) {
  g_Config.filterWeather = 1;
  for (uint8_t type : {0, 1, 2, 3, 254, 255}) WeatherManager::HandleWeatherPacket(type, 40, 10);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(WeatherManager::State(), kWeatherNone);
  EXPECT_EQ(WeatherManager::ParticleCount(), 0);
  // Every packet above carried 10 as its temperature; 72 still standing shows that none was taken
  // over.
  EXPECT_EQ(WeatherManager::Temperature(), 72);
}

TEST_F(WeatherTest, IntensityTenFadesOutAfterFiveSteps) {
  WeatherManager::HandleWeatherPacket(1, 10, 0);
  // 5 * 361 is 1805 updates; the loop runs 1804, which leaves the intensity at 2, and the single
  // update after it ends the rain.
  for (int i = 0; i < 5 * 361 - 1; ++i) WeatherManager::Update();
  EXPECT_EQ(WeatherManager::State(), kWeatherRain);
  EXPECT_EQ(WeatherManager::Intensity(), 2);
  WeatherManager::Update();
  EXPECT_EQ(WeatherManager::State(), kWeatherNone);
  WeatherManager::Update();   // state none: every particle goes
  EXPECT_EQ(WeatherManager::ParticleCount(), 0);
  EXPECT_EQ(Live(), 0);
}

TEST_F(WeatherTest, RainFallsDownAndLeftAndRestartsInTheArea) {
  WeatherManager::HandleWeatherPacket(1, 1, 0);
  CWeatherParticleGump* p = nullptr;
  // Stops at the first filled slot, whichever it is.
  for (int i = 0; i < kWeatherSlots && !p; ++i) p = WeatherManager::Particle(i);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->IsInGameArea());
  EXPECT_EQ(p->width, kParticleSize);
  // A drop's own place is not known beforehand, so it is set by hand: one update moves it 16 left
  // and 16 down, from (300, 100) to (284, 116). A life of 5 keeps it from restarting during that
  // update.
  p->x = 300;
  p->y = 100;
  p->life = 5;
  WeatherManager::Update();
  EXPECT_EQ(p->x, 284);
  EXPECT_EQ(p->y, 116);
  // Out of the area: a new place inside and a new life of 10 to 19.
  p->x = 5;
  // A step of 16 from x = 5 would end at -11, left of the area, so the drop restarts; its new
  // place is checked by range only.
  WeatherManager::Update();
  EXPECT_GE(p->x, 0);
  EXPECT_LT(p->x, GetGameWindowWidth());
  EXPECT_GE(p->y, 0);
  EXPECT_LT(p->y, GetGameWindowHeight());
  EXPECT_GE(p->life, 10);
  EXPECT_LT(p->life, 20);
}

TEST_F(WeatherTest, ParticlesClosedByTheWindowManagerGiveBackTheirSlots) {
  WeatherManager::HandleWeatherPacket(1, 12, 0);
  ASSERT_EQ(WeatherManager::ParticleCount(), 12);
  while (CGumpManager::head) delete CGumpManager::head;
  // The windows were deleted through the list, not by the weather manager. Count and slots must
  // both follow, or the manager would go on using deleted particles.
  EXPECT_EQ(WeatherManager::ParticleCount(), 0);
  EXPECT_EQ(Live(), 0);
  WeatherManager::Update();   // makes one again toward the wanted 12
  EXPECT_EQ(WeatherManager::ParticleCount(), 1);
  // Type 255 ends the weather within the call, with no update needed to clear the particle.
  WeatherManager::HandleWeatherPacket(255, 0, 0);
  EXPECT_EQ(WeatherManager::State(), kWeatherNone);
  EXPECT_EQ(WeatherManager::ParticleCount(), 0);
  // For type 254 the second value is the season, not a count, and the temperature may be negative.
  WeatherManager::HandleWeatherPacket(254, 3, -5);
  EXPECT_EQ(WeatherManager::Season(), 3);
  EXPECT_EQ(WeatherManager::Temperature(), -5);
}

TEST_F(WeatherTest, ThePlayerPlacedAnewEndsTheWeather) {
  WeatherManager::HandleWeatherPacket(0, 40, 0);
  WeatherManager::ShiftParticles(10, -4);
  // Ends the state together with the drops, without waiting for an update as the faded rain does.
  WeatherManager::DeleteParticles();
  EXPECT_EQ(WeatherManager::State(), kWeatherNone);
  EXPECT_EQ(Live(), 0);
}

}  // namespace
