// The demo's sounds through the real start-up against the loopback shard:
// into the world by injected input, where the shard sets a looping ambient
// sound and plays a sound where the beast stands. The null device is
// advanced as the frames pass, so what the player would hear is measured.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/MainLoop.h"
#include "audio/SoundManager.h"
#include "gumps/MouseManager.h"
#include "platform/audio.h"
#include "tools/shard/ShardSounds.h"
#include "support/FilePutBack.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

class SoundRoad : public RoadFixture {};

struct Heard {
  bool ambient = false, beast = false;
  int loudest = 0;
  int worldFrames = 0;
};

void Listen(Heard* heard) {
  plat::AdvanceAudio(256);
  for (int16_t v : plat::TakeCapturedAudio()) heard->loudest = std::max(heard->loudest, std::abs(int(v)));
  const AmbientSlot& ambient = SoundManager::CurrentAmbient();
  if (ambient.number == shard::kDemoAmbientSound && ambient.channel >= 0 &&
      SoundManager::Channel(ambient.channel).soundNumber == shard::kDemoAmbientSound)
    heard->ambient = true;
  for (int32_t i = 0; i < SoundManager::kChannels; ++i)
    if (SoundManager::Channel(i).soundNumber == shard::kDemoBeastSound) heard->beast = true;
  if (++heard->worldFrames == 20) KeepShownFrame("sound-world");
}

TEST_F(SoundRoad, TheWorldPlaysItsAmbientSoundAndTheBeastsSound) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection, false, "", true));
  RoadPlayer player(shard_->loginPort(), "sound-");
  Heard heard;
  PlayUntil(&player, [&] { Listen(&heard); },
            [&] { return heard.ambient && heard.beast && heard.loudest > 0 && heard.worldFrames > 20; });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  EXPECT_TRUE(heard.ambient);
  EXPECT_TRUE(heard.beast);
  EXPECT_GT(heard.loudest, 0) << "the mix stayed silent";
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

// The player who switched the sound effects off (saved in ko.cfg) still
// hears the main menu's song: the effects' switch is not the music's. The
// demo's song 0 is digital music.
TEST_F(SoundRoad, WithTheEffectsSwitchedOffTheMainMenusSongIsHeard) {
  const std::string cfg = test::DemoInstallation() + "/ko.cfg";
  const test::FilePutBack putBack(cfg);
  const std::string saved = putBack.text();
  test::WriteText(cfg, saved + "Sound=off\nMusic=on\nMusicVol=255\n");
  int loudest = 0, frames = 0;
  bool effectsOff = false;
  // The refill thread decodes the song on the machine's clock, not the
  // frames': past 400 frames they go on until the song is heard or the
  // shard's patience has gone by (a fast build on a busy machine ran its
  // 400 frames before the first refill).
  const auto start = std::chrono::steady_clock::now();
  auto patienceGone = [&] {
    return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(test::kShardPatienceMs);
  };
  test::DriveFrames([&] {
    MouseManager::Update();
    plat::AdvanceAudio(256);
    for (int16_t v : plat::TakeCapturedAudio()) loudest = std::max(loudest, std::abs(int(v)));
    effectsOff = !SoundManager::Enabled();
    ++frames;
    if ((frames > 50 && loudest > 1000) || (frames >= 400 && patienceGone())) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_TRUE(effectsOff);
  EXPECT_GT(loudest, 1000) << "the song is heard";
}

}  // namespace
