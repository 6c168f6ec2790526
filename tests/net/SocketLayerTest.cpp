/*
 * Checks the game socket's free functions, the network pass and its helpers against a local peer
 * and a recorder of events. The fixture tests drive PollSockets and read events.calls, where the
 * order of the strings shows which connection was served when, with the chat step last. They share
 * globals such as gGameSock, gSocketDeleteList and the connection records, so a test makes the
 * socket or record it needs before it polls. A socket queued for deletion stays on the list until
 * a later PollSockets or DestroyAllSockets. The plain tests after them cover traffic counts, error
 * texts and socket startup without the fixture.
 */
#include <sys/resource.h>

#include "net/NetServices.h"
#include "net/Network.h"
#include "net/NetTestSupport.h"

namespace {

using test::NetTest;

TEST_F(NetTest, FreeFunctionsAreHarmlessWithoutAGameSocket) {
  ASSERT_EQ(gGameSock, nullptr);
  EXPECT_FALSE(IsGameSockConnected());
  EXPECT_EQ(IsGameSockOpen(), 0);
  CloseGameSock();
  // The peer's real port is passed, so the 0 comes from the null gGameSock and not from a bad
  // address.
  EXPECT_EQ(ConnectGameSock(test::kLoopback, peer.port()), 0);
  SetGameSockUseRelayKey(1);
  SetGameSockGameMode(1);
  StartNetwork();
  EXPECT_FALSE(NetServicesSlot::Get().HasGameSocket());
  EXPECT_FALSE(NetServicesSlot::Get().SendPacket(ClientPacket{0x73, 0}));
  StopNetwork();
  EXPECT_TRUE(events.calls.empty());
}

// The second queueing of the same pointer must not add an entry, or the pass would delete one
// socket twice. The fresh socket is checked for being closed rather than for a new address,
// because an allocator may hand the freed address out again.
TEST_F(NetTest, TheDeleteListDropsTheGameSocketAndTheNextPassMakesAFreshOne) {
  CreateGameSock();
  CGameSock* first = gGameSock;
  ASSERT_NE(first, nullptr);
  QueueSocketForDelete(first);
  QueueSocketForDelete(first);   // once only
  EXPECT_EQ(gSocketDeleteList.size(), 1u);
  PollSockets();
  EXPECT_TRUE(gSocketDeleteList.empty());
  ASSERT_NE(gGameSock, nullptr);
  EXPECT_FALSE(gGameSock->IsOpen());
  // The chat socket's step closes every pass.
  EXPECT_EQ(events.calls, std::vector<std::string>{"chat"});
}

// The spare has no connection record and is not gGameSock, so the delete list is the one place
// from which DestroyAllSockets can reach it.
TEST_F(NetTest, ShutDownDeletesTheQueuedSocketsAndTheGameSocket) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  auto* spare = new CGameSock;
  QueueSocketForDelete(spare);
  DestroyAllSockets();
  EXPECT_EQ(gGameSock, nullptr);
  EXPECT_TRUE(gSocketDeleteList.empty());
  // The peer sees the connection end.
  EXPECT_TRUE(peer.Read(1).empty());
}

TEST_F(NetTest, ARelayMarkIsSetOnlyDuringANetworkPass) {
  EnsureGameSock();
  ShardConnection* record = AddShardConnection("", gGameSock);
  SetRelayTarget(0x01020304, 2593);
  EXPECT_EQ(record->relayPending, 0);
  events.onPacket = nullptr;
  // Setting gCurrentConnection by hand stands for being inside a pass. SetRelayTarget finds its
  // record through this pointer, so the same call a few lines up, with no current connection, left
  // relayPending at 0.
  gCurrentConnection = record;
  SetRelayTarget(0x01020304, 2593);
  gCurrentConnection = nullptr;
  EXPECT_EQ(record->relayPending, 1);
  EXPECT_EQ(record->relayAddress, 0x01020304u);
  EXPECT_EQ(record->relayPort, 2593);
}

// The first record has an open socket and a pending relay, the second a socket that was never
// opened and a pending close. The relay is served and its mark cleared, then the second record's
// poll fails, and the chat step comes last.
TEST_F(NetTest, ThePassServesCloseAndRelayPerConnectionThenTheChatSocket) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  ShardConnection* login = AddShardConnection("", gGameSock);
  login->relayPending = 1;
  login->relayAddress = 0x7F000001;
  login->relayPort = 2593;
  auto* second = new CGameSock;
  ShardConnection* other = AddShardConnection("Second", second);
  other->pendingClose = true;
  // The error handler removes the failed record, as the dispatcher's does.
  events.onError = [](CGameSock& socket, const char*) {
    // The record is looked up while it still exists. The socket is queued rather than deleted,
    // since its own poll is still running when the handler is called.
    ShardConnection* record = FindShardConnection(&socket);
    socket.Close();
    QueueSocketForDelete(&socket);
    RemoveShardConnection(record);
  };
  PollSockets();
  EXPECT_EQ(login->relayPending, 0);
  // The closed connection's poll reports the closed socket, which removes it.
  std::vector<std::string> expected = {"relay 7F000001:2593", "error dunno, select with invalid socket", "chat"};
  EXPECT_EQ(events.calls, expected);
  EXPECT_EQ(ShardConnections().size(), 1u);
  EXPECT_EQ(gCurrentConnection, nullptr);
  // The socket was queued during the walk and is still listed after it, so the list is emptied
  // before the connections are polled. The next pass deletes it.
  EXPECT_EQ(gSocketDeleteList.size(), 1u);
  PollSockets();
  EXPECT_TRUE(gSocketDeleteList.empty());
}

// Removing a record changes the list being walked, so the pass ends there instead of stepping on
// from a removed entry. The closed game socket made here has no record and therefore adds no error
// of its own.
TEST_F(NetTest, TheWalkStopsWhenTheCurrentRecordIsRemoved) {
  EnsureGameSock();
  AddShardConnection("first", new CGameSock);
  AddShardConnection("second", new CGameSock);
  events.onError = [](CGameSock& socket, const char*) {
    QueueSocketForDelete(&socket);
    RemoveShardConnection(FindShardConnection(&socket));
  };
  PollSockets();
  // Only the first was polled (and removed); the second waits for a pass.
  EXPECT_EQ(events.calls, (std::vector<std::string>{"error dunno, select with invalid socket", "chat"}));
  ASSERT_EQ(ShardConnections().size(), 1u);
  EXPECT_EQ(ShardConnections()[0]->name, "second");
  PollSockets();
  EXPECT_TRUE(ShardConnections().empty());
}

// While the window is closing, neither Poll nor Flush on a closed socket reports anything. The
// last Poll repeats the call with the flag cleared, which proves that the flag alone kept the
// error back.
TEST_F(NetTest, NoErrorIsReportedForAClosedSocketWhileShuttingDown) {
  EnsureGameSock();
  g_MainWindow.closing = true;
  gGameSock->Poll();
  EXPECT_EQ(gGameSock->Flush(), 0);
  EXPECT_TRUE(events.calls.empty());
  g_MainWindow.closing = false;
  gGameSock->Poll();
  EXPECT_EQ(events.calls, std::vector<std::string>{"error dunno, select with invalid socket"});
}

TEST_F(NetTest, TheWaitWatchesOpenConnectionsAndWritesOnlyWithBytesToSend) {
  EnsureGameSock();
  EXPECT_TRUE(SocketsToWatch().empty());
  ASSERT_NE(ConnectGameSocket(), nullptr);
  // The socket is now reachable both as gGameSock and through a record, and must still yield a
  // single entry.
  AddShardConnection("", gGameSock);   // listed once
  auto watched = SocketsToWatch();
  ASSERT_EQ(watched.size(), 1u);
  EXPECT_EQ(watched[0].socket, gGameSock->handle());
  EXPECT_FALSE(watched[0].write);
  // The temporary vector lives until the end of this statement, so its bytes are valid during the
  // call and not after it.
  gGameSock->QueuePacket(std::vector<uint8_t>{0x73, 0}.data(), 2);
  EXPECT_TRUE(SocketsToWatch()[0].write);
}

// The clock starts at second 100. The two adds there share a slot, 10 + 5 = 15, and the add at
// second 104 is preceded by zeros for 101 to 103.
TEST(RateMeter, KeepsOneSlotPerSecondOverTheLastMinute) {
  plat::Init(plat::Backend::Headless);
  plat::SetVirtualClock(100000, 1000000000);
  RateMeter meter;
  meter.Add(0);   // nothing
  EXPECT_TRUE(meter.slots.empty());
  meter.Add(10);
  meter.Add(5);
  ASSERT_EQ(meter.slots.size(), 1u);
  EXPECT_EQ(meter.slots[0], 15u);
  // Idle for three seconds: three zero slots before the new one.
  plat::AdvanceVirtualClock(4000);
  meter.Add(7);
  EXPECT_EQ(meter.slots, (std::deque<uint32_t>{15, 0, 0, 0, 7}));
  // The slot numbers form a half-open range: nextSlot is one past the newest, so the difference
  // equals the number of slots.
  EXPECT_EQ(meter.nextSlot - meter.oldestSlot, 5u);
  // Only the last minute is kept.
  plat::AdvanceVirtualClock(58000);
  meter.Add(1);
  // Seconds 100 to 162 would need 63 slots, so the three oldest are dropped, the 15 among them.
  EXPECT_EQ(meter.slots.size(), 60u);
  EXPECT_EQ(meter.slots.back(), 1u);
  // Idle for a minute or more: it starts again empty.
  plat::AdvanceVirtualClock(61000);
  meter.Add(3);
  EXPECT_EQ(meter.slots, (std::deque<uint32_t>{3}));
}

// A firstTick of 0 means that nothing was counted yet. It is set by the first Add at 5000 and not
// moved by the one at 5010. The totals and the per-id counts are separate objects: 62 + 2 = 64
// bytes in one, 2 * 62 = 124 in the other.
TEST(Statistics, CountPacketsAndBytesFromTheFirstPacket) {
  plat::Init(plat::Backend::Headless);
  plat::SetVirtualClock(5000, 1000000000);
  TrafficTotals totals;
  PacketStatistics stats;
  EXPECT_EQ(totals.firstTick, 0u);
  totals.Add(62);
  plat::AdvanceVirtualClock(10);
  totals.Add(2);
  stats.Add(0x80, 62);
  stats.Add(0x80, 62);
  EXPECT_EQ(totals.firstTick, 5000u);
  EXPECT_EQ(totals.packets, 2u);
  EXPECT_EQ(totals.bytes, 64u);
  EXPECT_EQ(stats.byId[0x80].packets, 2u);
  EXPECT_EQ(stats.byId[0x80].bytes, 124u);
}

TEST(ErrorTexts, ListedNumbersHaveTheirTextOthersAreUnknown) {
  EXPECT_STREQ(SocketErrorText(10035), "The socket is marked as nonblocking and no connections are present to be accepted.");
  EXPECT_STREQ(SocketErrorText(10061), "The attempt to connect was forcefully rejected.");
  EXPECT_STREQ(SocketErrorText(10093), "A successful WSAStartup must occur before using this function.");
  // 10009 is a genuine Winsock number, WSAEBADF, but the table has no text for it, so it falls
  // back like 0 does.
  EXPECT_STREQ(SocketErrorText(10009), "UNKNOWN ERROR.");
  EXPECT_STREQ(SocketErrorText(0), "UNKNOWN ERROR.");
  // Every number the platform gives has its text.
  for (int code : {plat::kSockInterrupted, plat::kSockWouldBlock, plat::kSockConnectionReset,
                   plat::kSockConnectionAborted, plat::kSockShutDown, plat::kSockTimedOut,
                   plat::kSockHostUnreachable, plat::kSockNotSocket})
    EXPECT_STRNE(SocketErrorText(code), "UNKNOWN ERROR.") << code;
}

TEST(ErrorTexts, TheTextGoesToTheDebuggerWithFileAndLine) {
  plat::Init(plat::Backend::Headless);
  // Output from earlier tests may already be recorded, so the checks count from here.
  size_t before = plat::RecordedDebugOutput().size();
  WinsockErrorText(10057);
  WinsockErrorText(4);
  ASSERT_EQ(plat::RecordedDebugOutput().size(), before + 2);
  const std::string& line = plat::RecordedDebugOutput()[before];
  // The path before the file name and the line number after it depend on the build, so the text is
  // searched in pieces and not compared whole.
  EXPECT_NE(line.find("SocketErrors.cpp("), std::string::npos) << line;
  EXPECT_NE(line.find("): The socket is not connected.\n"), std::string::npos) << line;
  EXPECT_NE(plat::RecordedDebugOutput()[before + 1].find("UNKNOWN ERROR."), std::string::npos);
}

TEST(NetInfo, WithoutSocketsTheUserIsToldOnceAndTheProgramGoesOn) {
  // The limit is lowered in a child process because the hard limit goes to 0 too, and an ordinary
  // process can't raise that again. The child's exit status tells which check failed: 2 for a
  // start that succeeded, 3 for the number of boxes, 4 for the text, 5 for the caption or buttons.
  int status = test::RunInChild([] {
    plat::Init(plat::Backend::Headless);
    rlimit none{0, 0};
    setrlimit(RLIMIT_NOFILE, &none);
    CNetInfo info;
    if (info.started()) return 2;
    const auto& boxes = plat::RecordedBoxes();
    if (boxes.size() != 1) return 3;
    if (boxes[0].text != "\r\nCNetInfo::CNetInfo()  WSAStartup failed.") return 4;
    if (boxes[0].caption != "SockLib Error" || boxes[0].buttons != plat::BoxButtons::Ok) return 5;
    return 0;
  });
  EXPECT_EQ(status, 0);
  plat::Init(plat::Backend::Headless);
  // The parent clears its own recorded boxes, so that the empty list at the end speaks for this
  // CNetInfo.
  plat::ClearRecordedBoxes();
  CNetInfo info;
  EXPECT_TRUE(info.started());
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

}  // namespace
