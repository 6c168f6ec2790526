// The network as the real start-up installs it: the game socket exists when
// the loop starts, the application's packets go out on it, the loop's network
// pass reads what the server sends, and the shut-down deletes it.
#include "app/EntryTestSupport.h"
#include "net/GameSock.h"
#include "net/NetServices.h"
#include "net/PacketDispatch.h"
#include "net/ShardConnections.h"
#include "support/LoopbackPeer.h"
#include "support/FrameDriver.h"

namespace {

using test::EntryTest;

// What reached the dispatcher's table, as a handler sees it.
struct Recorder {
  std::vector<std::vector<uint8_t>> packets;
};
Recorder* g_recorder = nullptr;
void RecordPacket(const PacketView& packet) {
  g_recorder->packets.emplace_back(packet.data(), packet.data() + packet.size());
}

void InjectClose() {
  plat::Event e;
  e.type = plat::EventType::Close;
  plat::InjectEvent(e);
}

TEST_F(EntryTest, TheLoopCarriesTheGameConnection) {
  test::LoopbackPeer peer;
  Recorder recorder;
  g_recorder = &recorder;
  plat::SetLocalIPv4(0x7F000001);
  gConnectSeed = 0;

  bool socketsInstalled = false, socketBeforeLoop = false, sendAccepted = false;
  std::vector<uint8_t> wire;
  int frame = 0;
  test::DriveFrames([&] {
    ++frame;
    if (frame == 1) {
      socketsInstalled = SocketServicesSlot::Installed();
      socketBeforeLoop = gGameSock != nullptr && NetServicesSlot::Get().HasGameSocket();
      // What the login step will do: connect the game socket as the first
      // shard connection, then send through the application's seam.
      if (!ConnectGameSock(test::kLoopback, peer.port()) || !peer.Accept()) return InjectClose();
      // The start-up installed the dispatcher; the ping reply has no
      // handler of its own yet, so the test lends it one.
      SetPacketHandler(0x73, RecordPacket);
      AddShardConnection("", gGameSock);
      sendAccepted = NetServicesSlot::Get().SendPacket(BuildDoubleClickPacket(0x01020304));
      return;
    }
    if (frame == 2) {
      // The pass between the frames flushed the packet behind the seed.
      wire = peer.Read(4 + 5);
      peer.Send({0x73, 0x00});
      return;
    }
    if (!recorder.packets.empty() || frame > 100) InjectClose();
  });

  int code = WinMain(nullptr, nullptr, "", 1);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(socketsInstalled);
  EXPECT_TRUE(socketBeforeLoop);
  EXPECT_TRUE(sendAccepted);
  ASSERT_EQ(wire.size(), 9u);
  EXPECT_EQ(std::vector<uint8_t>(wire.begin(), wire.begin() + 4), (std::vector<uint8_t>{0x7F, 0, 0, 1}));
  ASSERT_EQ(recorder.packets.size(), 1u);
  EXPECT_EQ(recorder.packets[0], (std::vector<uint8_t>{0x73, 0x00}));
  // The shut-down deleted the socket; the peer sees the connection end.
  EXPECT_EQ(gGameSock, nullptr);
  EXPECT_TRUE(peer.Read(1).empty());

  g_recorder = nullptr;
  ClearShardConnections();
  plat::SetLocalIPv4(std::nullopt);
}

}  // namespace
