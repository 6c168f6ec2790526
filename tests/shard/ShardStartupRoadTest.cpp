// The login road of the program a user runs: the real start-up installs the
// dispatcher, the packet handlers and the application's connection steps;
// the test stands in only for the login windows (the choices a player
// makes) and drives the loop against the loopback shard, from the account
// login to world entry on both relay paths, then opens a second shard
// connection and switches to it.
#include <chrono>
#include <thread>

#include "app/EntryTestSupport.h"
#include "app/ServerConfigFiles.h"
#include "StartupRoadFixture.h"
#include "ClientRoadPackets.h"
#include "LandDiamond.h"
#include "comm/CommServices.h"
#include "net/AccountPackets.h"
#include "gumps/GumpManager.h"
#include "gumps/SimpleGumps.h"
#include "login/GumpLoginRoad.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/LoginRoadTestSupport.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "tools/datakit/ArtWriter.h"
#include "tools/datakit/WorldKit.h"
#include "world/MapManager.h"
#include "world/WorldLists.h"
#include "world/Mobile.h"
#include "render/DrawItem.h"
#include "render/DrawView.h"
#include "support/GumpHarness.h"

namespace {

using namespace test::road;

// The choices over the start-up's own boxes.
struct BoxedChoices : GumpLoginRoad {
  int rows = 0;
  void OpenServerList() override { ChooseFirstShard(); }
  void AddCharacter(const char*, int) override { ++rows; }
  int CharacterRows() override { return rows; }
  void ShowCharacterGump() override { PlayFirstCharacter(); }
};

// The land the client built around the player against the kit's map: of
// the 37 x 37 tiles around the centre that lie inside the kit's small map
// (the others read as unreadable land), how many match the kit's land id
// and height, and how many there are.
void ProbeLand(int32_t cx, int32_t cy, size_t* matching, size_t* inside) {
  *matching = *inside = 0;
  for (int32_t y = cy - MapManager::kLandRadius; y <= cy + MapManager::kLandRadius; ++y)
    for (int32_t x = cx - MapManager::kLandRadius; x <= cx + MapManager::kLandRadius; ++x) {
      if (x < 0 || y < 0 || !MapManager::GetLandTile(x, y)) continue;
      if (MapManager::GetLandId(x, y) == MapManager::kUnreadableLand) continue;
      ++*inside;
      const datakit::MapCell kit = datakit::KitLandAt(x, y);
      *matching += MapManager::GetLandId(x, y) == kit.land && MapManager::GetLandZ(x, y) == kit.z;
    }
}

// Tiles of flat grass with nothing standing on or beside them, around the
// demo's player at (18, 20): left and right on the player's row and below.
struct Tile {
  int32_t x, y;
};
constexpr Tile kBareTiles[] = {{14, 24}, {22, 16}, {17, 25}};

// How many pixels of the upper half of the tile's land diamond in the shown
// frame differ from the kit's art for the tile; -1 when the diamond is not
// wholly in the frame.
int64_t LandArtMismatches(const plat::Frame& frame, int32_t x, int32_t y) {
  const std::vector<uint16_t> art = datakit::KitLandPixels(datakit::KitOptions().seed, datakit::KitLandAt(x, y).land);
  return test::road::CountLandDiamond(frame, x, y, [&](uint16_t p, size_t i) { return p != art.at(i); });
}

size_t WaitingGumps() {
  size_t n = 0;
  for (CGump* g = CGumpManager::head; g; g = g->next) n += g->IsWaitingGump();
  return n;
}

size_t LitPixels(const plat::Frame& frame) {
  size_t lit = 0;
  for (uint16_t p : frame.pixels) lit += p != 0;
  return lit;
}

class StartupRoad : public StartupRoadTest {
 protected:
  void TearDown() override {
    StartupRoadTest::TearDown();
    ServerConfigFiles::SetUseServerCopy(false);
  }
};

TEST_F(StartupRoad, FromAccountLoginToTheWorldOnBothRelayPathsThenASecondShard) {
  for (shard::RelayPath path : {shard::RelayPath::NewConnection, shard::RelayPath::KeepSocket}) {
    const bool kept = path == shard::RelayPath::KeepSocket;
    SCOPED_TRACE(kept ? "socket kept" : "new connection");
    StartShard(test::road::DemoOptions(path));
    const shard::DemoWorld world = shard::BuildDemoWorld();

    std::unique_ptr<shard::Shard> second;
    std::vector<std::string> spoken;
    // The start-up's speech out, the lines spoken kept by the test.
    struct SpokenLines : SpeechOutServices {
      void SpeakText(const char* text, uint32_t, uint32_t) override { spoken->push_back(text); }
      void SpeakUnicode(const char16_t* text, uint32_t value, uint32_t type) override {
        inner->SpeakUnicode(text, value, type);
      }
      void SystemMessage(const char* text, int hue, int font) override { inner->SystemMessage(text, hue, font); }
      void CloseJournal() override { inner->CloseJournal(); }
      SpeechOutServices* inner = nullptr;
      std::vector<std::string>* spoken = nullptr;
    } lines;
    lines.spoken = &spoken;
    uint32_t playerSerial = 0;
    int32_t secondId = 0;
    bool switched = false, connected = false, switchedBack = false, savedKeys = false;
    std::vector<uint32_t> restoredKeys;
    size_t matching = 0, inside = 0, lit = 0;
    std::vector<int64_t> artMismatches;
    int enteredAt = 0;
    const int code = Run([&](int frame) {
      if (frame == 1) {
        // The player's choices stand in for the login windows the start-up
        // would have opened.
        LoginRoadServicesSlot::Set(&road_);
        // The character list's choice of the server's copies of the files.
        ServerConfigFiles::SetUseServerCopy(true);
        PointAtShard(shard_->loginPort());
        connected = CApp::ConnectToLoginServer() == 1;
        CApp::VerifyAccount(g_Config.acctID, g_Config.acctPassword, 0x2A);
        return connected;
      }
      if (frame > 15000) return false;
      if (!gInWorld) return true;
      if (!enteredAt) {
        enteredAt = frame;
        playerSerial = g_App.playerSerial;
      }
      if (frame == enteredAt + 40) {
        ProbeLand(MapManager::view.centreX, MapManager::view.centreY, &matching, &inside);
        const plat::Frame& shown = plat::LastFrame();
        for (const Tile& t : kBareTiles) artMismatches.push_back(LandArtMismatches(shown, t.x, t.y));
        lit = LitPixels(shown);
        gumptest::KeepPicture(kept ? "world-entry-kept-socket" : "world-entry-new-connection", shown.width,
                              shown.height, shown.pixels);
        if (kept) return false;
        // A second shard: a login server of its own, the same account.
        shard::ShardOptions more;
        shard::DemoOptions other;
        other.relayKey = 0x5EC0DD02;
        other.effects = false;
        more.script = shard::DemoScript(other);
        second = std::make_unique<shard::Shard>(std::move(more));
        std::string error;
        if (!second->Start(&error)) return false;
        g_ChosenServer = {shard::kLoopbackAddress, second->loginPort()};
        lines.inner = &SpeechOutServicesSlot::Get();
        SpeechOutServicesSlot::Set(&lines);
        CApp::ConnectToShardByName("Loopback Shard");
        return true;
      }
      if (frame < enteredAt + 40) return true;
      if (!second) return false;
      ShardConnection* record = FindShardConnectionByName("Loopback Shard");
      if (!record || !record->loggedIn) return true;
      secondId = record->id;
      // What the first shard's server handed the player goes with its
      // connection and comes back with it.
      CPlayerMobile* player = WorldLists::player;
      if (!player) return false;
      for (uint32_t k = 0; k < CPlayerMobile::kWalkKeySlots; ++k) player->walkKeys[k] = 0x51 + k;
      ShardConnection* first = ShardConnections().front().get();
      CApp::SwitchShard(secondId);
      switched = gGameSock == record->socket;
      uint32_t kept[CPlayerMobile::kWalkKeySlots];
      memcpy(kept, first->playerState, sizeof kept);
      savedKeys = kept[0] == 0x51 && kept[4] == 0x55;
      CApp::SwitchShard(first->id);
      switchedBack = gGameSock == first->socket;
      for (uint32_t k = 0; k < CPlayerMobile::kWalkKeySlots; ++k) restoredKeys.push_back(player->walkKeys[k]);
      return false;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(connected);
    EXPECT_EQ(road_.serverLists, 1);
    EXPECT_EQ(road_.characterLists, 1);
    EXPECT_TRUE(road_.Has("status Verifying Account... "));
    EXPECT_TRUE(road_.Has("status Entering Elandor..."));
    EXPECT_TRUE(road_.Has("close pre-game"));
    EXPECT_TRUE(road_.Has("world view"));
    EXPECT_EQ(playerSerial, world.player.serial);
    // The list's address reached the pinger in host order (the second
    // shard's list, on the new-connection path, adds its own).
    ASSERT_FALSE(road_.pingerAddresses.empty());
    EXPECT_EQ(road_.pingerAddresses[0], shard::kLoopbackAddress);

    // The world of the kit around the player: the view is centred on the
    // player's position and every land tile around it is the kit's.
    EXPECT_EQ(MapManager::view.centreX, world.player.x);
    EXPECT_EQ(MapManager::view.centreY, world.player.y);
    EXPECT_GT(inside, 500u);
    EXPECT_EQ(matching, inside);
    // The frame shown after world entry is the world around the player: no
    // black left, and bare land tiles show the kit's art where the view
    // puts them.
    EXPECT_EQ(lit, size_t(640 * 480));
    EXPECT_EQ(artMismatches, std::vector<int64_t>(std::size(kBareTiles), 0));

    // What the client sent, in order, on its way in.
    ASSERT_TRUE(shard_->WaitForScript(test::kShardPatienceMs));
    std::vector<uint8_t> ids;
    for (const shard::ReceivedPacket& p : shard_->Received()) ids.push_back(p.bytes[0]);
    const std::vector<uint8_t> road = {0x80, 0xA0, 0x91, 0x5D, 0x34, 0xBD, 0xBF, 0xBF, 0xBF};
    ASSERT_GE(ids.size(), road.size());
    EXPECT_EQ(std::vector<uint8_t>(ids.begin(), ids.begin() + long(road.size())), road);
    EXPECT_EQ(shard_->Received()[2].bytes, GameLogin(kRelayKey));
    // The play request's client-information block (after the id, the
    // marker and the name) carries the choice in its byte 9.
    const std::vector<uint8_t> play = shard_->Received()[3].bytes;
    ASSERT_GT(play.size(), 44u);
    EXPECT_EQ(play[1 + 4 + 30 + 9], 1);

    if (!kept) {
      ASSERT_TRUE(second);
      EXPECT_TRUE(switched) << "the second connection became the game connection";
      EXPECT_TRUE(switchedBack);
      EXPECT_TRUE(savedKeys) << "the first connection kept the walk keys when the client left it";
      EXPECT_EQ(restoredKeys, (std::vector<uint32_t>{0x51, 0x52, 0x53, 0x54, 0x55}));
      // Each shard is told where its player stands: the second where its
      // login placed it, the first where the player was when it was left.
      const std::string at = "=tp (" + std::to_string(world.player.x) + " " + std::to_string(world.player.y) +
                             " " + std::to_string(world.player.z) + ")";
      EXPECT_EQ(spoken, (std::vector<std::string>{at, at}));
      second->Stop();
      for (const shard::ShardReport& r : second->Reports()) ADD_FAILURE() << "second shard: " << r.text;
      if (&SpeechOutServicesSlot::Get() == &lines) SpeechOutServicesSlot::Set(nullptr);
    }

    // The next path on a fresh shard and program.
    Restart();
  }
}

// The boxes of the road are the start-up's own: the status box while the
// account is verified, then the refusal's text in a modal message box,
// drawn over the frame.
TEST_F(StartupRoad, ARefusalShowsItsTextInTheStartupsMessageBox) {
  shard::ShardOptions options;
  options.script = shard::LoginDeniedScript(1);
  StartShard(std::move(options));
  std::string status, shown;
  bool modal = false;
  size_t boxPixels = 0;
  int shownAt = 0;
  const int code = Run([&](int frame) {
    if (frame == 1) {
      if (!VerifyAccountOnShard()) return false;
      if (CGumpManager::loginWaitingGump) status = CGumpManager::loginWaitingGump->text;
      return true;
    }
    if (frame > 15000) return false;
    auto* box = static_cast<CWaitingGump*>(CGumpManager::openMessageBox);
    if (!box) return true;
    if (shown.empty()) {
      shown = box->text;
      modal = CGumpManager::modal == box;
      shownAt = frame;
    }
    // A few frames later the box is on the screen.
    if (frame < shownAt + 10) return true;
    const plat::Frame& f = plat::LastFrame();
    const ScreenRect r = box->ScreenRectangle();
    for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, f.height); ++y)
      for (int32_t x = std::max(r.left, 0); x < std::min(r.right, f.width); ++x)
        boxPixels += f.pixels[size_t(y) * size_t(f.width) + size_t(x)] != 0;
    gumptest::KeepPicture("login-refused", f.width, f.height, f.pixels);
    return false;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(status, "Verifying Account... ");
  EXPECT_EQ(shown, "Someone is already using this account.");
  EXPECT_TRUE(modal);
  EXPECT_GT(boxPixels, 1000u);
}

// Over the start-up's own boxes: the status box goes with the login
// confirmation, and a shard that goes away once the player is in the world
// leaves one "Connection lost" box, however many frames follow.
TEST_F(StartupRoad, TheStatusBoxGoesAtWorldEntryAndALostShardShowsOneBox) {
  StartShard(test::road::DemoOptions(shard::RelayPath::KeepSocket));
  BoxedChoices choices;
  size_t boxesInWorld = 99, boxesAfter = 0;
  std::string shown;
  int enteredAt = 0, lostAt = 0;
  const int code = Run([&](int frame) {
    if (frame == 1) {
      LoginRoadServicesSlot::Set(&choices);
      PointAtShard(shard_->loginPort());
      if (CApp::ConnectToLoginServer() != 1) return false;
      CApp::VerifyAccount(g_Config.acctID, g_Config.acctPassword, 0x2A);
      return true;
    }
    if (frame > 15000) return false;
    if (!gInWorld) return true;
    if (!enteredAt) {
      enteredAt = frame;
      boxesInWorld = WaitingGumps();
      shard_->Stop();
      return true;
    }
    if (!CGumpManager::openMessageBox) return true;
    if (!lostAt) {
      lostAt = frame;
      shown = static_cast<CWaitingGump*>(CGumpManager::openMessageBox)->text;
    }
    if (frame < lostAt + 40) return true;
    boxesAfter = WaitingGumps();
    return false;
  });
  LoginRoadServicesSlot::Set(nullptr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(boxesInWorld, 0u) << "the status box closed with the login confirmation";
  EXPECT_EQ(shown, "Connection lost");
  EXPECT_EQ(boxesAfter, 1u);
}

}  // namespace
