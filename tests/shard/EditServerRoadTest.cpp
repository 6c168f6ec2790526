// An edit server rewrites the installed data while the player is in the
// world: the program a user runs logs in to the loopback shard in edit-server
// mode by injected input, the shard sends a land tile-data group and a new
// land art, and the bare tile of that land shows the new art. The
// installation is a copy of the demo's, since the updates write its files.
// The picture stays beside the test program (pictures/edit-server-*.bmp).
#include <chrono>
#include <filesystem>
#include <thread>

#include "ClientRoadPackets.h"
#include "LandDiamond.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "gumps/MouseManager.h"
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "support/TestSupport.h"
#include "support/FrameDriver.h"
#include "tools/datakit/WorldKit.h"
#include "world/TileData.h"

namespace {

using namespace test::road;

// A bare tile of flat grass beside the demo's player (nothing stands on it).
constexpr int32_t kTileX = 14, kTileY = 24;
constexpr uint16_t kNewLandColour = 0x7C00;   // RGB555 red
constexpr size_t kLandArtBytes = 2048;
constexpr size_t kLandGroupBytes = 4 + 32 * 26;
constexpr int kSettleFrames = 40;

// The group of a land id as the installed tile data holds it (little-endian
// fields), turned to the packet's big-endian order with the land's name
// changed.
Packet LandGroupPacket(const std::string& tileData, uint16_t land, const char* name) {
  std::vector<uint8_t> file;
  EXPECT_TRUE(plat::ReadWholeFile(tileData, &file));
  const uint32_t group = land / 32;
  const size_t at = size_t(group) * kLandGroupBytes;
  EXPECT_GE(file.size(), at + kLandGroupBytes);
  shard::PacketWriter w(0x41, true);
  w.U32(group);
  auto u32 = [&](size_t o) { return uint32_t(file[o] | file[o + 1] << 8 | file[o + 2] << 16 | uint32_t(file[o + 3]) << 24); };
  w.U32(u32(at));
  for (uint32_t i = 0; i < 32; ++i) {
    const size_t r = at + 4 + i * 26;
    w.U32(u32(r));
    w.U16(uint16_t(file[r + 4] | file[r + 5] << 8));
    if (group * 32 + i == land)
      w.Text(name, 20);
    else
      for (int c = 0; c < 20; ++c) w.U8(file[r + 6 + size_t(c)]);
  }
  return w.Finish();
}

Packet LandArtPacket(uint16_t land) {
  shard::PacketWriter w(0x42, true);
  w.U32(land).U32(0).U32(uint32_t(kLandArtBytes));
  for (size_t i = 0; i < kLandArtBytes / 2; ++i) w.U8(uint8_t(kNewLandColour)).U8(uint8_t(kNewLandColour >> 8));
  return w.Finish();
}

// The pixels of the upper half of the tile's land diamond in the frame that
// are not the colour; -1 when the diamond is not wholly in the frame.
int64_t PixelsNotOfColour(const plat::Frame& frame, int32_t x, int32_t y, uint16_t colour) {
  return CountLandDiamond(frame, x, y, [colour](uint16_t p, size_t) { return p != colour; });
}

class EditServerRoad : public RoadFixture {};

TEST_F(EditServerRoad, ATileDataGroupAndALandArtFromTheServerAreDrawn) {
  test::TempFolder install;
  std::filesystem::copy(test::DemoInstallation(), install.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  plat::RegistrySetString(kProductKey, "ExePath", install.path() + "/client.exe");

  const uint16_t land = datakit::KitLandAt(kTileX, kTileY).land;
  shard::ShardOptions options = DemoOptions(shard::RelayPath::NewConnection);
  options.editServer = true;
  // The updates come once the test has looked at the tile as the kit drew
  // it: the player says a word then (a fixed wait lost the race to a slow
  // login on a loaded machine).
  options.script.steps.push_back(shard::Expect(0xAD));
  options.script.steps.push_back(shard::Send(LandGroupPacket(install.file("tiledata.mul"), land, "edited grass")));
  options.script.steps.push_back(shard::Send(LandArtPacket(land)));
  StartShard(std::move(options));

  RoadPlayer player(shard_->loginPort(), "edit-server-");
  int drawnAt = 0;
  int64_t before = -2, after = -2;
  std::string name;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    if (player.screen() < RoadScreen::MainMenu) {
      // No login server: the edit server is the one to connect to.
      g_Config.editServerAddress = shard::kLoopbackAddress;
      g_Config.editServerPort = shard_->loginPort();
      SetEditServerConfigured(true);
    }
    const RoadScreen screen = player.Frame();
    if (screen == RoadScreen::World && before == -2 && player.framesOnScreen() > RoadPlayer::kLookFrames) {
      before = PixelsNotOfColour(plat::LastFrame(), kTileX, kTileY, kNewLandColour);
      Say(u"edit");
    }
    if (screen == RoadScreen::World && shard_->ScriptDone() && !drawnAt) drawnAt = player.frames();
    if (drawnAt && player.frames() == drawnAt + kSettleFrames) {
      after = PixelsNotOfColour(plat::LastFrame(), kTileX, kTileY, kNewLandColour);
      name = GetLandTileData(land).name;
      KeepShownFrame("edit-server-5-new-land");
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
    if (player.frames() > 30000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  EXPECT_GT(before, 0) << "the kit's grass is not red";
  EXPECT_EQ(after, 0) << "the new art is drawn on the tile";
  EXPECT_EQ(name, "edited grass");
  // The program's exit list saves into the copied installation: it runs
  // while the copy is still there (a road test before this one may have
  // left files in the demo installation that the copy took along).
  test::ResetEntryState();
}

}  // namespace
