// The game connection against a raw loopback peer: what reaches the wire,
// and what the client makes of what the peer sends.
#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/MainLoop.h"
#include "net/FramerTestSupport.h"
#include "net/NetServices.h"
#include "net/NetTestSupport.h"
#include "net/PacketCodec.h"

namespace {

using test::NetTest;

// The account login as its builder makes it: 62 bytes, varied content.
std::vector<uint8_t> AccountLogin() {
  std::vector<uint8_t> p(62);
  p[0] = 0x80;
  for (size_t i = 1; i < p.size(); ++i) p[i] = uint8_t(i * 7 + 3);
  return p;
}

void Queue(CClientSock* s, const std::vector<uint8_t>& packet) { s->QueuePacket(packet.data(), packet.size()); }

// A variable-length packet of n bytes whose body counts from `first`.
std::vector<uint8_t> Variable(uint8_t id, size_t n, uint32_t first) {
  std::vector<uint8_t> p(n);
  p[0] = id;
  p[1] = uint8_t(n >> 8);
  p[2] = uint8_t(n);
  for (size_t i = 3; i < n; ++i) p[i] = uint8_t(first + i);
  return p;
}

TEST_F(NetTest, TheSeedGoesFirstMostSignificantByteFirst) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  // Before any hand-over the seed is this machine's address.
  EXPECT_EQ(seedBytes, (std::vector<uint8_t>{0x0A, 0x0B, 0x0C, 0x0D}));
  EXPECT_EQ(gConnectSeed, kLocalAddress);
  EXPECT_EQ(gGameSock->ciphersOn(), 1);
  EXPECT_EQ(gGameSock->sentMeter.slots.size(), 1u);
  EXPECT_EQ(gGameSock->sentMeter.slots[0], 4u);
}

TEST_F(NetTest, AfterAHandOverEveryConnectionSendsItsKey) {
  gConnectSeed = 0xC0FFEE01;
  ASSERT_NE(ConnectGameSocket(), nullptr);
  EXPECT_EQ(seedBytes, (std::vector<uint8_t>{0xC0, 0xFF, 0xEE, 0x01}));
  EXPECT_EQ(gConnectSeed, 0xC0FFEE01u);
}

TEST_F(NetTest, TheAccountLoginArrivesLoginEnciphered) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  std::vector<uint8_t> login = AccountLogin();
  Queue(gGameSock, login);
  EXPECT_NE(std::vector<uint8_t>(gGameSock->sendBuffer(), gGameSock->sendBuffer() + 62), login);
  EXPECT_EQ(gGameSock->Flush(), 0);
  std::vector<uint8_t> wire = peer.Read(62);
  test::ServerLoginKey key(kLocalAddress);
  EXPECT_EQ(key.Decipher(wire), login);
  // The key stream runs on across packets.
  std::vector<uint8_t> ping = {0x73, 0x00};
  Queue(gGameSock, ping);
  gGameSock->Flush();
  EXPECT_EQ(key.Decipher(peer.Read(2)), ping);
  EXPECT_EQ(gGameSock->sentStatistics.byId[0x80].packets, 1u);
  EXPECT_EQ(gGameSock->sentTotals.bytes, 64u);
}

TEST_F(NetTest, AgainstAnEditServerNothingIsEncipheredAndNoSeedIsSent) {
  g_Config.editServerAddress = test::kLoopback;
  EnsureGameSock();
  ASSERT_EQ(ConnectGameSock(test::kLoopback, peer.port()), 1);
  ASSERT_TRUE(peer.Accept());
  EXPECT_EQ(gGameSock->ciphersOn(), 0);
  std::vector<uint8_t> login = AccountLogin();
  Queue(gGameSock, login);
  gGameSock->gameMode = 1;
  Queue(gGameSock, {0x73, 0x00});
  gGameSock->Flush();
  std::vector<uint8_t> expected = login;
  expected.insert(expected.end(), {0x73, 0x00});
  EXPECT_EQ(peer.Read(64), expected);
  EXPECT_TRUE(peer.ReadAvailable().empty());
}

TEST_F(NetTest, APacketQueuedInLoginModeAndFlushedInGameModePassesBothCiphers) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  std::vector<uint8_t> ping = {0x73, 0x00};
  Queue(gGameSock, ping);
  gGameSock->gameMode = 1;
  gGameSock->Flush();
  std::vector<uint8_t> wire = peer.Read(2);
  GameStreamCipher server;
  server.Init(GameKeyFromSeed(kLocalAddress, false));
  server.Crypt(wire.data(), wire.size());
  test::ServerLoginKey key(kLocalAddress);
  EXPECT_EQ(key.Decipher(wire), ping);
}

TEST_F(NetTest, GameModeInputIsXoredWithTheDigestThenDecoded) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  gGameSock->gameMode = 1;
  // 0x73 0x00 in the server's code: 01110110 00, END 1101, two filler bits.
  std::vector<uint8_t> coded = {0x76, 0x34};
  // Split over two passes: the second byte ends the packet.
  const uint8_t* digest = gGameSock->inputCipher().digest();
  ASSERT_TRUE(peer.Send({uint8_t(coded[0] ^ digest[0])}));
  PollWhenReadable(gGameSock);
  EXPECT_TRUE(events.calls.empty());
  ASSERT_TRUE(peer.Send({uint8_t(coded[1] ^ digest[1])}));
  PollWhenReadable(gGameSock);
  EXPECT_EQ(events.packets, std::vector<std::vector<uint8_t>>{(std::vector<uint8_t>{0x73, 0x00})});
  EXPECT_EQ(gGameSock->inputCipher().counter(), 2u);
}

TEST_F(NetTest, AFailedConnectLeavesNoSocketAndReportsNothing) {
  uint16_t port;
  {
    test::LoopbackPeer gone;
    port = gone.port();
  }
  EnsureGameSock();
  EXPECT_EQ(ConnectGameSock(test::kLoopback, port), 0);
  EXPECT_FALSE(IsGameSockConnected());
  EXPECT_TRUE(events.calls.empty());
  // The report log says where it failed.
  const std::string logged = KOReport::lastText();
  EXPECT_NE(logged.find("no connection to 127.0.0.1:" + std::to_string(port)), std::string::npos) << logged;
}

TEST_F(NetTest, PausedPacketsWaitForTheResumeAndKeepTheirOrder) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  std::vector<uint8_t> in = {0x33, 0x01, 0x73, 0x00};
  for (auto p : {Variable(0xA8, 6, 0x10), Variable(0xA9, 5, 0x20)}) in.insert(in.end(), p.begin(), p.end());
  ASSERT_TRUE(peer.Send(in));
  PollWhenReadable(gGameSock);
  EXPECT_EQ(events.calls, std::vector<std::string>{"packet 33"});
  EXPECT_TRUE(gGameSock->paused());
  EXPECT_EQ(gGameSock->heldCount(), 3u);

  // A second pause is dropped; one resume releases all, before what follows.
  ASSERT_TRUE(peer.Send({0x33, 0x01, 0x33, 0x00, 0x22, 0x01, 0x02}));
  PollWhenReadable(gGameSock);
  std::vector<std::string> expected = {"packet 33", "packet 73", "packet A8", "packet A9", "packet 22"};
  EXPECT_EQ(events.calls, expected);
  EXPECT_FALSE(gGameSock->paused());
  EXPECT_EQ(events.packets[2], Variable(0xA8, 6, 0x10));
  EXPECT_EQ(events.packets[4], (std::vector<uint8_t>{0x22, 0x01, 0x02}));
}

TEST_F(NetTest, InGameModeTheResumeReleasesTheHeldPacketsBeforeLaterOnes) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  gGameSock->gameMode = 1;
  using framertest::Bytes;
  Bytes coded = framertest::EncodeAll({{0x33, 0x01}, {0x73, 0x00}, Variable(0xA8, 9, 0x40), {0x33, 0x00},
                                       {0x22, 0x07, 0x08}});
  // The server's XOR runs on over the whole stream.
  const uint8_t* digest = gGameSock->inputCipher().digest();
  for (size_t i = 0; i < coded.size(); ++i) coded[i] ^= digest[i % 16];
  // The pause and the held packets in one pass, the rest in the next.
  size_t split = framertest::EncodeAll({{0x33, 0x01}, {0x73, 0x00}, Variable(0xA8, 9, 0x40)}).size();
  ASSERT_TRUE(peer.Send(Bytes(coded.begin(), coded.begin() + split)));
  PollWhenReadable(gGameSock);
  EXPECT_EQ(events.calls, std::vector<std::string>{"packet 33"});
  ASSERT_TRUE(peer.Send(Bytes(coded.begin() + split, coded.end())));
  PollWhenReadable(gGameSock);
  std::vector<std::string> expected = {"packet 33", "packet 73", "packet A8", "packet 22"};
  EXPECT_EQ(events.calls, expected);
  EXPECT_EQ(events.packets[2], Variable(0xA8, 9, 0x40));
}

TEST_F(NetTest, AHandlerThatClosesTheConnectionStopsItsFraming) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  events.onPacket = [](CGameSock& socket, const uint8_t*, uint32_t) { socket.Close(); };
  ASSERT_TRUE(peer.Send({0x73, 0x00, 0x73, 0x00}));
  PollWhenReadable(gGameSock);
  EXPECT_EQ(events.calls, std::vector<std::string>{"packet 73"});
  EXPECT_FALSE(gGameSock->IsOpen());
  EXPECT_EQ(gGameSock->gameMode, 0);
}

TEST_F(NetTest, TheServersCloseIsReportedAfterItsLastPacketsAreHandled) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  ASSERT_TRUE(peer.Send({0x73, 0x00, 0x22, 0x05, 0x06}));
  peer.Close();
  PollWhenReadable(gGameSock);
  // Both packets, then the close; a pass that saw only data would not close.
  std::vector<std::string> expected = {"packet 73", "packet 22", "error Exiting due to closed connection."};
  EXPECT_EQ(events.calls, expected);
  EXPECT_FALSE(gGameSock->IsOpen());
  EXPECT_STREQ(KOReport::lastText(), "CGameSock::OnError: connection lost: Exiting due to closed connection.\n");
}

TEST_F(NetTest, ALoginServerThatClosesAfterTheHandOverIsNotAnError) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  ShardConnection* record = AddShardConnection("", gGameSock);
  // The hand-over's handler marks the relay during the pass.
  events.onPacket = [](CGameSock&, const uint8_t* packet, uint32_t) {
    if (packet[0] == 0x8C) SetRelayTarget(0x7F000001, 2594);
  };
  std::vector<uint8_t> handOver = {0x8C, 127, 0, 0, 1, 0x0A, 0x22, 0xDE, 0xAD, 0xBE, 0xEF};
  ASSERT_TRUE(peer.Send(handOver));
  peer.Close();
  ASSERT_TRUE(test::WaitReadable(gGameSock->handle()));
  PollSockets();
  EXPECT_EQ(events.calls, (std::vector<std::string>{"packet 8C", "chat"}));
  EXPECT_TRUE(gGameSock->IsOpen());
  EXPECT_EQ(record->relayPending, 1);
  // The next pass serves the relay first.
  PollSockets();
  EXPECT_EQ(events.calls[2], "relay 7F000001:2594");
}

TEST_F(NetTest, AResetConnectionLogsItsErrorTextAndIsReported) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  size_t before = plat::RecordedDebugOutput().size();
  peer.Reset();
  PollWhenReadable(gGameSock);
  EXPECT_EQ(events.calls, std::vector<std::string>{"error Exiting due to closed connection."});
  EXPECT_FALSE(gGameSock->IsOpen());
  ASSERT_EQ(plat::RecordedDebugOutput().size(), before + 1);
  EXPECT_NE(plat::RecordedDebugOutput()[before].find("reset by the remote side"), std::string::npos);
}

TEST_F(NetTest, ASendThatWouldBlockKeepsItsBytesAndTheConnection) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  gGameSock->gameMode = 1;
  // Queue and flush while the peer reads nothing, until the socket is full.
  std::vector<uint8_t> plain;
  uint32_t counter = 0;
  int remaining = 0;
  for (int round = 0; round < 2000 && !remaining; ++round) {
    while (gGameSock->sendLength() + 1000 <= CClientSock::kSendBufferSize) {
      std::vector<uint8_t> p = Variable(0xBF, 1000, counter++);
      plain.insert(plain.end(), p.begin(), p.end());
      Queue(gGameSock, p);
    }
    size_t before = gGameSock->sendLength();
    remaining = gGameSock->Flush();
    if (remaining && gGameSock->sendLength() < before) remaining = 0;   // it took some: go on
  }
  ASSERT_NE(remaining, 0) << "the socket never filled";
  EXPECT_TRUE(gGameSock->IsOpen());
  EXPECT_TRUE(events.calls.empty());
  EXPECT_GT(gGameSock->sendLength(), 0u);
  EXPECT_EQ(gGameSock->encipheredCount(), gGameSock->sendLength());

  // The peer reads while the client flushes: every byte arrives once, each
  // enciphered exactly once.
  std::vector<uint8_t> wire;
  while (wire.size() < plain.size()) {
    std::vector<uint8_t> got = peer.ReadAvailable();
    if (got.empty()) got = peer.Read(1);
    ASSERT_FALSE(got.empty());
    wire.insert(wire.end(), got.begin(), got.end());
    if (gGameSock->sendLength()) gGameSock->Flush();
  }
  EXPECT_EQ(gGameSock->sendLength(), 0u);
  GameStreamCipher server;
  server.Init(GameKeyFromSeed(kLocalAddress, false));
  server.Crypt(wire.data(), wire.size());
  EXPECT_TRUE(wire == plain);
}

TEST_F(NetTest, APacketThatDoesNotFitIsDroppedWithALogLineButCounted) {
  EnsureGameSock();
  std::vector<uint8_t> big = Variable(0xBF, 40000, 0);
  Queue(gGameSock, big);
  Queue(gGameSock, big);
  EXPECT_EQ(gGameSock->sendLength(), 40000u);
  EXPECT_NE(std::string(KOReport::lastText()).find("dropped"), std::string::npos) << KOReport::lastText();
  EXPECT_EQ(gGameSock->sentStatistics.byId[0xBF].packets, 2u);
  // The key stream did not move for the dropped packet.
  LoginKeyWords before = gGameSock->loginKeyWords();
  Queue(gGameSock, big);
  EXPECT_EQ(gGameSock->loginKeyWords().k1, before.k1);
  // A packet whose header promises more bytes than it has is refused.
  Queue(gGameSock, {0xBF, 0x00, 0x09, 0x01});
  EXPECT_EQ(gGameSock->sendLength(), 40000u);
}

TEST_F(NetTest, FlushAllOnABlockingSocketSendsEverything) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  ASSERT_TRUE(gGameSock->SetBlocking());
  std::vector<uint8_t> logout = {0x01, 0xFF, 0xFF, 0xFF, 0xFF};
  Queue(gGameSock, logout);
  gGameSock->FlushAll();
  EXPECT_EQ(gGameSock->sendLength(), 0u);
  test::ServerLoginKey key(kLocalAddress);
  EXPECT_EQ(key.Decipher(peer.Read(5)), logout);
  ASSERT_TRUE(gGameSock->SetNonBlocking());
}

// The keep-alive through the frame, with the network's own answers.
class KeepAliveTest : public NetTest {
 protected:
  struct NetworkKeepAlive : SocketServices {
    bool KeepAliveWanted() override { return ::KeepAliveWanted(); }
    void SendKeepAlivePacket() override { QueueKeepAlive(); }
  } sockets;

  void SetUp() override {
    NetTest::SetUp();
    ResetEntryServices();
    SocketServicesSlot::Set(&sockets);
    g_LastKeepAliveSeconds = 0;
    g_FrameSchedule = FrameSchedule{};
  }
  void TearDown() override {
    ResetEntryServices();
    NetTest::TearDown();
  }
  // Frames over `seconds` of the virtual clock, one world step per second.
  void RunFrames(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      plat::AdvanceVirtualClock(1000);
      CApp::FrameTick(0);
    }
  }
};

TEST_F(KeepAliveTest, NeverAtTheLoginScreensThen61SecondsAfterGameModeBegins) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  RunFrames(600);
  EXPECT_EQ(gGameSock->sendLength(), 0u);
  gGameSock->gameMode = 1;
  RunFrames(60);
  EXPECT_EQ(gGameSock->sendLength(), 0u);
  RunFrames(1);
  ASSERT_EQ(gGameSock->sendLength(), 2u);
  EXPECT_EQ(gGameSock->sendBuffer()[0], 0x73);
  EXPECT_EQ(gGameSock->sendBuffer()[1], 0x00);
  gGameSock->Flush();
  std::vector<uint8_t> wire = peer.Read(2);
  GameStreamCipher server;
  server.Init(GameKeyFromSeed(kLocalAddress, false));
  server.Crypt(wire.data(), wire.size());
  EXPECT_EQ(wire, (std::vector<uint8_t>{0x73, 0x00}));
  RunFrames(60);
  EXPECT_EQ(gGameSock->sendLength(), 0u);
  RunFrames(1);
  EXPECT_EQ(gGameSock->sendLength(), 2u);
}

TEST_F(KeepAliveTest, WorldEntryAloneAlsoStartsIt) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  RunFrames(100);
  gWorldEntered = 1;
  RunFrames(60);
  EXPECT_EQ(gGameSock->sendLength(), 0u);
  RunFrames(1);
  EXPECT_EQ(gGameSock->sendLength(), 2u);
}

// Choosing a login server starts a new road: the world entered before no
// longer keeps the connection alive, and the game socket leaves game mode.
TEST_F(KeepAliveTest, ChoosingALoginServerEndsIt) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  gWorldEntered = 1;
  gGameSock->gameMode = 1;
  g_Config.editServerAddress = 0x7F000001;
  ChooseServer(0);
  EXPECT_EQ(gWorldEntered, 0);
  EXPECT_EQ(gGameSock->gameMode, 0);
  RunFrames(200);
  EXPECT_EQ(gGameSock->sendLength(), 0u);
}

}  // namespace
