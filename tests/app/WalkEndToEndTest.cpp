// The whole program on the demo installation: a player placed in the kit's
// town walks east while the navigation key is held, through the window
// procedure, the world step and a server that answers every request on the
// network pass.
#include "app/EntryTestSupport.h"
#include "login/MainMenuGump.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "render/DrawView.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldServices.h"
#include "support/LogoMovieStandIn.h"
#include "support/FrameDriver.h"

namespace {

using test::EntryTest;

struct AnsweringServer : NetServices {
  bool SendPacket(const ClientPacket& packet) override {
    sent.push_back(packet);
    if (packet.size() == 7 && packet[0] == 0x02) pending.push_back(packet[2]);
    return true;
  }
  void Answer() {
    for (uint8_t sequence : pending) HandleWalkAck(sequence);
    pending.clear();
  }
  std::vector<ClientPacket> sent;
  std::vector<uint8_t> pending;
};

void Inject(plat::EventType type, uint16_t key, bool repeat) {
  plat::Event e;
  e.type = type;
  e.key = key;
  e.repeat = repeat;
  plat::InjectEvent(e);
}

// The start-up's sockets, with the network pass answered by the server.
struct ServerSockets : SocketServices {
  void PollSockets() override { server->Answer(); }
  std::vector<plat::SocketWatch> SocketsToWatch() override { return inner->SocketsToWatch(); }
  bool KeepAliveWanted() override { return inner->KeepAliveWanted(); }
  void SendKeepAlivePacket() override { inner->SendKeepAlivePacket(); }
  void DestroySockets() override { inner->DestroySockets(); }
  SocketServices* inner = nullptr;
  AnsweringServer* server = nullptr;
};

TEST_F(EntryTest, ThePlayerWalksEastWhileTheKeyIsHeld) {
  AnsweringServer server;
  ServerSockets sockets;
  struct Seen {
    int32_t startX = 0, endX = -1, centreX = -1, queued = -1, viewMoved = 0;
  } seen;
  int32_t viewX = 0;
  int frame = 0;
  // No start-up movies: the chain would open the main menu again once the
  // test has closed it.
  test::LogoMovieStandIn noMovies;
  test::DriveFrames([&] {
    ++frame;
    if (frame == 1) {
      // The way into the world closes the main menu of the start-up, whose
      // focused field would take the keys.
      CloseMainMenu();
      // The server stands in for the game connection the start-up installed.
      NetServicesSlot::Set(&server);
      sockets.inner = &SocketServicesSlot::Get();
      sockets.server = &server;
      SocketServicesSlot::Set(&sockets);
      ASSERT_TRUE(WorldServicesSlot::Get().CreatePlayerObject(0x77));
      CPlayerMobile* player = WorldLists::player;
      player->direction = 2;
      player->PlaceAt(14, 20, 0);
      MapManager::SetCenter(14, 20, 0, 0);
      ResetWalk(-1, -1, -1, -1);
      // The walk keys walk only in the world, where the speech line lets
      // the navigation keys through.
      gInWorld = 1;
      seen.startX = player->x;
      viewX = DrawView::offsetX;
    } else if (frame == 2) {
      Inject(plat::EventType::KeyDown, plat::kKeyPageDown, false);
    } else if (frame < 30) {
      Inject(plat::EventType::KeyDown, plat::kKeyPageDown, true);
    } else if (frame == 30) {
      Inject(plat::EventType::KeyUp, plat::kKeyPageDown, false);
    } else if (frame == 60) {
      CPlayerMobile* player = WorldLists::player;
      seen.endX = player->x;
      seen.centreX = MapManager::view.centreX;
      seen.queued = g_Walk.count;
      seen.viewMoved = DrawView::offsetX - viewX;
      delete player;
      // Out of the world again, so that the close ends the program.
      gInWorld = 0;
      Inject(plat::EventType::Close, 0, false);
    }
  });

  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  if (&SocketServicesSlot::Get() == &sockets) SocketServicesSlot::Set(sockets.inner);
  NetServicesSlot::Set(nullptr);
  g_Walk = WalkState{};
  gInWorld = 0;

  EXPECT_GE(frame, 60);
  EXPECT_GT(seen.endX, seen.startX + 2);
  EXPECT_EQ(seen.centreX, seen.endX);
  EXPECT_EQ(seen.queued, 0);
  EXPECT_EQ(seen.viewMoved, (seen.endX - seen.startX) * 22);
  // Every step went out as a walk east, numbered from 0.
  int sequence = 0;
  for (const ClientPacket& p : server.sent) {
    ASSERT_EQ(p.size(), 7u);
    EXPECT_EQ(p[0], 0x02);
    EXPECT_EQ(p[1], 0x02);
    EXPECT_EQ(p[2], sequence++);
  }
  EXPECT_EQ(sequence, seen.endX - seen.startX);
  EXPECT_GE(plat::LastFrame().presents, 1u);
}

}  // namespace
