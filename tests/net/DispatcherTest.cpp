// The packet dispatcher: the handler table, the filter of a secondary shard
// connection, the pause, and the connection error handler.
#include <gtest/gtest.h>

#include <algorithm>

#include "net/GameSock.h"
#include "net/NetTestSupport.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"

namespace {

std::vector<std::vector<uint8_t>> g_handled;

void Record(const PacketView& packet) { g_handled.emplace_back(packet.data(), packet.data() + packet.size()); }

// The application's side of the error handler, recorded.
struct AppSide : ConnectionEvents {
  std::vector<std::string> calls;
  bool active = true, inWorld = false, boxOpen = false;
  void ClearWorldForShardSwitch() override { calls.push_back("clear world"); }
  void ActivateShardConnection(ShardConnection& record) override { calls.push_back("activate " + record.name); }
  bool ConnectionActive() override { return active; }
  bool InWorld() override { return inWorld; }
  bool MessageBoxOpen() override { return boxOpen; }
  void CloseItemDrag() override { calls.push_back("close drag"); }
  void OpenMessageBox(const char* text) override {
    calls.push_back(std::string("box ") + text);
    boxOpen = true;
  }
  void DrawFrame() override { calls.push_back("frame"); }
};

class Dispatcher : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Init(plat::Backend::Headless);
    plat::SetVirtualClock(1000000, 1000000000);
    test::ResetNetworkState();
    ClearPacketHandlers();
    g_handled.clear();
    gErrorCountdown = 0;
    ConnectionEventsSlot::Set(&app_);
  }
  void TearDown() override {
    for (auto& record : ShardConnections())
      if (record->socket != gGameSock) QueueSocketForDelete(record->socket);
    test::ResetNetworkState();
    ClearPacketHandlers();
  }

  // The game socket as the first connection, a second one in game mode.
  void TwoConnections() {
    EnsureGameSock();
    AddShardConnection("", gGameSock);
    secondary_ = new CGameSock;
    secondary_->gameMode = 1;
    AddShardConnection("Second", secondary_);
  }

  AppSide app_;
  CGameSock* secondary_ = nullptr;
};

TEST_F(Dispatcher, TheTableAndTheFramingReadOneLengthTable) {
  RegisterPacketHandlers();
  for (int id = 0; id < 256; ++id) {
    if (!GetPacketHandler(uint8_t(id))) continue;
    SCOPED_TRACE(id);
    EXPECT_GE(id, kFirstHandledPacket);
    EXPECT_LE(id, kLastHandledPacket);
    EXPECT_TRUE(PacketHasRow(uint8_t(id))) << "a handled id has a length row";
  }
  for (uint8_t id : {0x00, 0x10, 0xD9, 0xFF}) EXPECT_FALSE(SetPacketHandler(id, Record)) << int(id);
  // The hardware report's row is 204 bytes; the bulletin board is variable
  // and its built packet's length word is its size.
  EXPECT_EQ(PacketTableLengthWord(0xD9), 204);
  const ClientPacket board = BuildBulletinBoardRequestPacket(3, 0x40000001, 7);
  EXPECT_TRUE(PacketIsVariable(0x71));
  EXPECT_EQ(PacketGetLength(board), board.size());
  EXPECT_EQ(board.size(), 12u);
}

TEST_F(Dispatcher, CallsTheOneHandlerOfTheIdAndIgnoresIdsWithout) {
  SetPacketHandler(0x1D, Record);
  EnsureGameSock();
  gGameSock->DispatchPacket(std::vector<uint8_t>{0x1D, 1, 2, 3, 4}.data(), 5);
  gGameSock->DispatchPacket(std::vector<uint8_t>{0x1E, 0, 0, 0}.data(), 4);   // no handler
  gGameSock->DispatchPacket(std::vector<uint8_t>{0x0B, 0}.data(), 2);         // below the table
  ASSERT_EQ(g_handled.size(), 1u);
  EXPECT_EQ(g_handled[0], (std::vector<uint8_t>{0x1D, 1, 2, 3, 4}));
  EXPECT_EQ(gGameSock->receivedTotals.packets, 3u) << "every packet of the game socket is counted";
}

TEST_F(Dispatcher, ASecondaryConnectionDeliversOnlyItsTwelveIds) {
  TwoConnections();
  SetPacketHandler(0x1D, Record);
  SetPacketHandler(0x73, Record);
  const std::vector<uint8_t> passed = {0x0E, 0x1B, 0x33, 0x35, 0x73, 0x8C, 0xA9, 0xBD, 0xBE, 0xBF, 0xC3, 0xCB};
  for (int id = 0; id < 256; ++id) EXPECT_EQ(PassesSecondaryFilter(uint8_t(id)), std::count(passed.begin(), passed.end(), id) == 1);

  // 0x1D is dropped uncounted; 0x0E and 0x35 pass and are then ignored;
  // 0x73 reaches its handler. The record becomes the current one.
  for (std::vector<uint8_t> p : {std::vector<uint8_t>{0x1D, 0, 0, 0, 1}, {0x0E, 0}, {0x35, 0}, {0x73, 0}})
    secondary_->DispatchPacket(p.data(), p.size());
  ASSERT_EQ(g_handled.size(), 1u);
  EXPECT_EQ(g_handled[0][0], 0x73);
  EXPECT_EQ(secondary_->receivedTotals.packets, 3u);
  EXPECT_EQ(secondary_->receivedStatistics.byId[0x1D].packets, 0u);
  ASSERT_NE(gCurrentConnection, nullptr);
  EXPECT_EQ(gCurrentConnection->name, "Second");

  // In login mode the secondary connection is still on its login road.
  secondary_->gameMode = 0;
  secondary_->DispatchPacket(std::vector<uint8_t>{0x1D, 0, 0, 0, 1}.data(), 5);
  EXPECT_EQ(g_handled.size(), 2u);
}

TEST_F(Dispatcher, PauseWithNothingHeldAndResumeWithNothingHeld) {
  EnsureGameSock();
  gGameSock->DispatchPacket(std::vector<uint8_t>{0x33, 0}.data(), 2);
  EXPECT_FALSE(gGameSock->paused()) << "0x33 00 with nothing held does nothing";
  // A closed socket is not paused either: it holds nothing.
  gGameSock->DispatchPacket(std::vector<uint8_t>{0x33, 1}.data(), 2);
  EXPECT_FALSE(gGameSock->paused());
}

TEST_F(Dispatcher, ASecondaryFailureRemovesOnlyThatConnection) {
  TwoConnections();
  CGameSock* game = gGameSock;
  gCurrentConnection = FindShardConnection(secondary_);
  secondary_->OnError("recv");
  ASSERT_EQ(ShardConnections().size(), 1u);
  EXPECT_EQ(ShardConnections()[0]->socket, game);
  EXPECT_EQ(gGameSock, game);
  EXPECT_EQ(gCurrentConnection, nullptr);
  EXPECT_TRUE(app_.calls.empty());
  EXPECT_EQ(gSocketDeleteList.size(), 1u);
}

TEST_F(Dispatcher, AGameSocketFailureSwitchesToAnotherConnection) {
  TwoConnections();
  gCurrentConnection = FindShardConnection(gGameSock);
  gGameSock->OnError("send");
  ASSERT_EQ(ShardConnections().size(), 1u);
  EXPECT_EQ(ShardConnections()[0]->name, "Second");
  EXPECT_EQ(app_.calls, (std::vector<std::string>{"clear world", "activate Second"})) << "no Connection lost box";
}

TEST_F(Dispatcher, TheLastConnectionLostShowsOneBoxAndClosesEveryThirteenthCall) {
  EnsureGameSock();
  AddShardConnection("", gGameSock);
  gCurrentConnection = ShardConnections()[0].get();
  const uint32_t before = plat::Ticks();
  gGameSock->OnError("recv");
  EXPECT_TRUE(ShardConnections().empty());
  EXPECT_EQ(app_.calls, (std::vector<std::string>{"close drag", "box Connection lost", "frame"}));
  EXPECT_EQ(gErrorCountdown, 13);
  EXPECT_EQ(plat::Ticks() - before, CGameSock::kErrorShowMs);

  // Later failures (no connection is current) show no second box; the game
  // socket is closed again on every 13th call.
  app_.calls.clear();
  for (int i = 0; i < 12; ++i) gGameSock->OnError("recv");
  EXPECT_EQ(std::count(app_.calls.begin(), app_.calls.end(), "box Connection lost"), 0);
  EXPECT_EQ(gErrorCountdown, 1);
  gGameSock->OnError("recv");
  EXPECT_EQ(gErrorCountdown, 13);
}

TEST_F(Dispatcher, NoSessionNoBox) {
  app_.active = false;
  EnsureGameSock();
  gGameSock->OnError("connect");
  EXPECT_TRUE(app_.calls.empty());
}

}  // namespace
