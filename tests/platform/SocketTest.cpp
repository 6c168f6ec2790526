/*
 * Runs the platform socket calls against real connections on the loopback address and checks their
 * results, error numbers and readiness. Most tests build a connected pair: the client end is
 * driven through the calls under test, the other end through a helper peer that sends, reads,
 * closes or resets. What one end does reaches the other through the system, so a test waits for
 * readability before it expects data or an end of stream. The last tests tie sockets to the event
 * wait, on the virtual clock and on the real one.
 */
#include <cerrno>
#include <csignal>
#include <functional>
#include <pthread.h>
#include <string>
#include <thread>

#include "support/LoopbackPeer.h"
#include "support/TestSupport.h"

namespace {

using test::kLoopback;
using test::LoopbackPeer;

// A client connected to a fresh peer.
struct Pair {
  // Declared before the client because members are built in this order: the peer's port must exist
  // when the constructor body connects to it.
  LoopbackPeer peer;
  plat::SocketHandle client = plat::OpenTcpSocket();
  bool connected = false;
  // Connecting before accepting works on one thread because the system completes the handshake for
  // a listening socket by itself. If the connect fails, Accept is skipped and connected stays
  // false, which the tests check first.
  Pair() { connected = plat::ConnectSocket(client, kLoopback, peer.port()) && peer.Accept(); }
  // A test that closes the client itself must set it to kNoSocket, or this would close the old
  // handle a second time, and the system may have given its number to another socket by then.
  ~Pair() { plat::CloseSocket(client); }
};

TEST(Sockets, StreamCarriesBytesBothWaysAndReportsThePeersClose) {
  Pair p;
  ASSERT_TRUE(p.connected);
  const uint8_t hello[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(plat::SendOnSocket(p.client, hello, sizeof hello), 5);
  EXPECT_EQ(p.peer.Read(5), std::vector<uint8_t>(hello, hello + 5));

  ASSERT_TRUE(p.peer.Send({9, 8, 7}));
  ASSERT_TRUE(test::WaitReadable(p.client));
  uint8_t buffer[16];
  // A stream receive returns what has arrived without waiting to fill the buffer: 3 bytes here,
  // with room for 16.
  EXPECT_EQ(plat::ReceiveOnSocket(p.client, buffer, sizeof buffer), 3);
  EXPECT_EQ(buffer[0], 9);

  // Non-blocking with nothing waiting: would block, nothing lost.
  ASSERT_TRUE(plat::SetSocketNonBlocking(p.client, true));
  EXPECT_EQ(plat::ReceiveOnSocket(p.client, buffer, sizeof buffer), -1);
  EXPECT_EQ(plat::SocketLastError(), plat::kSockWouldBlock);

  p.peer.Close();
  ASSERT_TRUE(test::WaitReadable(p.client));
  // 0 is the orderly end of the stream, distinct from the -1 above for a connection that is open
  // but has nothing waiting.
  EXPECT_EQ(plat::ReceiveOnSocket(p.client, buffer, sizeof buffer), 0);
}

TEST(Sockets, TrafficCountsWhatCanChangeTheProgramAndNotAnEmptyQueue) {
  Pair p;
  ASSERT_TRUE(p.connected);
  uint8_t buffer[16];
  // Returns how far the traffic count moved during one call, so what earlier calls added does not
  // matter.
  auto counted = [](const std::function<void()>& call) {
    const uint64_t before = plat::SocketTraffic();
    call();
    return plat::SocketTraffic() - before;
  };
  ASSERT_TRUE(plat::SetSocketNonBlocking(p.client, true));
  EXPECT_EQ(counted([&] { EXPECT_EQ(plat::ReceiveOnSocket(p.client, buffer, sizeof buffer), -1); }), 0u);
  EXPECT_EQ(counted([&] { EXPECT_EQ(plat::SendOnSocket(p.client, buffer, 1), 1); }), 0u);
  // Takes the byte off the peer's queue before the peer closes: closing a TCP socket with unread
  // data can send a reset, and the receive below would then fail instead of returning 0.
  EXPECT_EQ(p.peer.Read(1).size(), 1u);
  ASSERT_TRUE(p.peer.Send({9}));
  ASSERT_TRUE(test::WaitReadable(p.client));
  EXPECT_EQ(counted([&] { EXPECT_EQ(plat::ReceiveOnSocket(p.client, buffer, sizeof buffer), 1); }), 1u);
  p.peer.Close();
  ASSERT_TRUE(test::WaitReadable(p.client));
  // The end of the stream counts like data, since the program learns something new from it.
  EXPECT_EQ(counted([&] { EXPECT_EQ(plat::ReceiveOnSocket(p.client, buffer, sizeof buffer), 0); }), 1u);
  const plat::SocketHandle other = plat::OpenTcpSocket();
  EXPECT_EQ(counted([&] { plat::CloseSocket(other); }), 1u);
}

TEST(Sockets, SendingToAGonePeerFailsWithoutASignal) {
  Pair p;
  ASSERT_TRUE(p.connected);
  p.peer.Reset();
  // The process would die here if a send could raise SIGPIPE.
  uint8_t byte = 0;
  int result = 0;
  // A send can still succeed until the client's side has taken in the reset, so the loop tries up
  // to 100 times and stops at the first failure.
  for (int i = 0; i < 100 && result >= 0; ++i) result = plat::SendOnSocket(p.client, &byte, 1);
  EXPECT_EQ(result, -1);
  int error = plat::SocketLastError();
  // Which of the two comes depends on timing: a pending reset is reported once as such, and sends
  // after that find the connection shut down.
  EXPECT_TRUE(error == plat::kSockConnectionReset || error == plat::kSockShutDown) << error;
}

TEST(Sockets, ConnectToAClosedPortIsRefused) {
  uint16_t port;
  {
    // Lives just long enough to be given a port by the system; once the scope ends, nothing
    // listens there.
    LoopbackPeer gone;
    port = gone.port();
  }
  plat::SocketHandle s = plat::OpenTcpSocket();
  EXPECT_FALSE(plat::ConnectSocket(s, kLoopback, port));
  EXPECT_EQ(plat::SocketLastError(), plat::kSockConnectionRefused);
  plat::CloseSocket(s);
}

TEST(Sockets, PeerResetShowsAsReadableAndTheReceiveSaysReset) {
  Pair p;
  ASSERT_TRUE(p.connected);
  p.peer.Reset();
  plat::SocketReady ready;
  ASSERT_EQ(plat::SelectSocket(p.client, false, &ready, test::kPeerWaitMs), 1);
  EXPECT_TRUE(ready.read);
  // The reset is reported through read readiness, not the error flag; the receive that follows
  // picks up the actual error.
  EXPECT_FALSE(ready.error);
  uint8_t buffer[4];
  EXPECT_EQ(plat::ReceiveOnSocket(p.client, buffer, sizeof buffer), -1);
  EXPECT_EQ(plat::SocketLastError(), plat::kSockConnectionReset);
}

// A program the client starts (a browser, say) takes none of its
// connections along: closed by the client, a connection ends for its peer
// at once, while that program still runs.
TEST(Sockets, AConnectionClosedEndsForItsPeerWhileAProgramStartedMeanwhileRuns) {
  Pair p;
  ASSERT_TRUE(p.connected);
  // The program outlives the peer's wait by far; the close itself reaches
  // the peer within the system, with nobody to wait for.
  constexpr uint32_t kProgramLifeMs = 3000, kPeerPatienceMs = 1000;
  ASSERT_EQ(plat::StartProgram("sleep", {std::to_string(kProgramLifeMs / 1000)}), plat::StartResult::Started)
      << plat::LastError();
  plat::CloseSocket(p.client);
  // Keeps the destructor of Pair from closing the same handle again.
  p.client = plat::kNoSocket;
  plat::SocketHandle peer = p.peer.connection();
  plat::SocketReady ready;
  // Had the started program inherited the client's descriptor, the connection would stay open for
  // its 3000 ms, and this 1000 ms wait would run out and return 0.
  ASSERT_EQ(plat::SelectSocket(peer, false, &ready, kPeerPatienceMs), 1) << "the peer hears nothing of the close";
  uint8_t byte = 0;
  EXPECT_EQ(plat::ReceiveOnSocket(peer, &byte, 1), 0);
}

// Bytes the peer sent that the client never read are no reason to reset
// the connection: a reset would also throw away what the client had just
// written and the system still held back (a goodbye before the close).
TEST(Sockets, AConnectionClosedWithBytesUnreadEndsCleanlyAfterWhatItSent) {
  Pair p;
  ASSERT_TRUE(p.connected);
  ASSERT_TRUE(p.peer.Send({1, 2, 3}));
  // Makes sure the three bytes are in the client's queue before it closes; otherwise the close
  // might find nothing unread.
  ASSERT_TRUE(test::WaitReadable(p.client));
  const uint8_t goodbye[] = {0x01, 0xFF, 0xFF, 0xFF, 0xFF};
  ASSERT_EQ(plat::SendOnSocket(p.client, goodbye, sizeof goodbye), 5);
  plat::CloseSocket(p.client);
  p.client = plat::kNoSocket;
  EXPECT_EQ(p.peer.Read(5), std::vector<uint8_t>(goodbye, goodbye + 5));
  const plat::SocketHandle peer = p.peer.connection();
  ASSERT_TRUE(test::WaitReadable(peer));
  uint8_t byte = 0;
  EXPECT_EQ(plat::ReceiveOnSocket(peer, &byte, 1), 0) << "the connection was reset";
}

TEST(Sockets, SelectSeesReadWriteAndRefusesNoHandle) {
  Pair p;
  ASSERT_TRUE(p.connected);
  plat::SocketReady ready;
  EXPECT_EQ(plat::SelectSocket(p.client, false, &ready, 0), 0);
  // A fresh connection has room in its send buffer, so it is writable even with a time-out of 0,
  // which merely polls.
  EXPECT_EQ(plat::SelectSocket(p.client, true, &ready, 0), 1);
  EXPECT_TRUE(ready.write);
  EXPECT_FALSE(ready.read);
  EXPECT_EQ(plat::SelectSocket(plat::kNoSocket, false, &ready, 0), -1);
}

TEST(Sockets, AWaitOnSeveralSocketsEndsWhenOneIsReady) {
  Pair a, b;
  ASSERT_TRUE(a.connected && b.connected);
  plat::SocketWatch both[] = {{a.client, false}, {b.client, false}};
  EXPECT_FALSE(plat::WaitForSockets(both, 0));
  ASSERT_TRUE(b.peer.Send({1}));
  EXPECT_TRUE(plat::WaitForSockets(both, test::kPeerWaitMs));
  plat::SocketWatch closed[] = {{plat::kNoSocket, false}};
  EXPECT_FALSE(plat::WaitForSockets(closed, 0));
}

TEST(Sockets, NonBlockingSendThatWouldBlockSendsNothing) {
  Pair p;
  ASSERT_TRUE(p.connected);
  ASSERT_TRUE(plat::SetSocketNonBlocking(p.client, true));
  std::vector<uint8_t> chunk(65536, 0x5A);
  size_t total = 0;
  int n = 0;
  // The peer reads nothing, so the system's buffers fill.
  for (int i = 0; i < 4096 && n >= 0; ++i) {
    // A non-blocking send may take part of the chunk, so the total adds what was returned, not
    // 65536 per round. The 4096 rounds bound the loop at 256 MiB if the buffers never filled.
    n = plat::SendOnSocket(p.client, chunk.data(), chunk.size());
    if (n > 0) total += size_t(n);
  }
  ASSERT_EQ(n, -1);
  EXPECT_EQ(plat::SocketLastError(), plat::kSockWouldBlock);
  // Everything counted as sent arrives, and nothing more.
  ASSERT_TRUE(plat::SetSocketNonBlocking(p.peer.connection(), false));
  EXPECT_EQ(p.peer.Read(total).size(), total);
  EXPECT_TRUE(p.peer.ReadAvailable().empty());
}

TEST(Sockets, DatagramsCarryTheirSender) {
  plat::SocketHandle a = plat::OpenUdpSocket();
  plat::SocketHandle b = plat::OpenUdpSocket();
  // Port 0 lets the system choose a free port, which SocketLocalPort then reports.
  ASSERT_TRUE(plat::BindSocket(a, kLoopback, 0));
  ASSERT_TRUE(plat::BindSocket(b, kLoopback, 0));
  const uint8_t ping[40] = {0x11, 0x22};
  EXPECT_EQ(plat::SendDatagram(a, ping, sizeof ping, kLoopback, plat::SocketLocalPort(b)), 40);
  ASSERT_TRUE(test::WaitReadable(b));
  uint8_t in[64];
  uint32_t from = 0;
  uint16_t fromPort = 0;
  EXPECT_EQ(plat::ReceiveDatagram(b, in, sizeof in, &from, &fromPort), 40);
  EXPECT_EQ(from, kLoopback);
  EXPECT_EQ(fromPort, plat::SocketLocalPort(a));
  EXPECT_EQ(in[1], 0x22);
  plat::CloseSocket(a);
  plat::CloseSocket(b);
}

TEST(Sockets, SystemErrorsTakeTheClassicNumbers) {
  struct Case {
    int system;
    int expected;
  } cases[] = {
      {0, plat::kSockNoError},
      {EAGAIN, plat::kSockWouldBlock},
      {EWOULDBLOCK, plat::kSockWouldBlock},
      {EINTR, plat::kSockInterrupted},
      {ECONNRESET, plat::kSockConnectionReset},
      {ECONNREFUSED, plat::kSockConnectionRefused},
      {EPIPE, plat::kSockShutDown},
      {ENOTCONN, plat::kSockNotConnected},
      {EBADF, plat::kSockNotSocket},
      {ETIMEDOUT, plat::kSockTimedOut},
      {EHOSTUNREACH, plat::kSockHostUnreachable},
      {ENETUNREACH, plat::kSockNetworkUnreachable},
      {EADDRINUSE, plat::kSockAddressInUse},
      {EMFILE, plat::kSockTooManyOpen},
      {ENOENT, ENOENT},   // no counterpart: passed through, never a listed number
  };
  for (const Case& c : cases) EXPECT_EQ(plat::SocketErrorFromSystem(c.system), c.expected) << c.system;
}

TEST(Sockets, TheLocalAddressCanBePutInPlace) {
  plat::SetLocalIPv4(0x0A010203);
  EXPECT_EQ(plat::LocalIPv4(), 0x0A010203u);
  plat::SetLocalIPv4(std::nullopt);
  EXPECT_NE(plat::LocalIPv4(), 0x0A010203u);
}

// The handler has to exist, though it does nothing: by default SIGUSR1 ends the process, and an
// ignored signal would not interrupt the receive.
void IgnoreSignal(int) {}

TEST(Sockets, ABlockingReceiveCarriesOnAfterASignal) {
  Pair p;
  ASSERT_TRUE(p.connected);
  // A handler without restart makes the system call return EINTR.
  struct sigaction action {}, previous{};
  action.sa_handler = IgnoreSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGUSR1, &action, &previous);
  // Taken here because inside the lambda pthread_self would name the helper thread, and the signal
  // must hit the thread blocked in the receive.
  pthread_t self = pthread_self();
  std::thread helper([&] {
    // The first pause gives the receive time to block; the second puts the byte well after the
    // signal. A receive that gave up on EINTR would return -1 instead of 1.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pthread_kill(self, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    p.peer.Send({42});
  });
  uint8_t byte = 0;
  int n = plat::ReceiveOnSocket(p.client, &byte, 1);
  // The helper must be finished before the old handler returns, or a late signal could meet the
  // default action.
  helper.join();
  sigaction(SIGUSR1, &previous, nullptr);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(byte, 42);
}

TEST(Sockets, TheEventWaitEndsAtOnceForAReadySocketUnderTheVirtualClock) {
  plat::Init(plat::Backend::Headless);
  plat::SetVirtualClock(1000, 1000000000);
  Pair p;
  ASSERT_TRUE(p.connected);
  plat::SocketWatch watch{p.client, false};
  plat::Event e;
  // Nothing to read: the whole time-out passes.
  EXPECT_FALSE(plat::WaitEvent(&e, 50, {&watch, 1}));
  EXPECT_EQ(plat::Ticks(), 1050u);
  ASSERT_TRUE(p.peer.Send({1}));
  ASSERT_TRUE(test::WaitReadable(p.client));
  // False means that no event came, even though the socket ended the wait. The clock tells the
  // cases apart: it went from 1000 to 1050 for the full time-out and stays at 1050 here.
  EXPECT_FALSE(plat::WaitEvent(&e, 50, {&watch, 1}));
  EXPECT_EQ(plat::Ticks(), 1050u);
  // Write readiness counts only when asked for.
  uint8_t byte;
  // Empties the queue so that read readiness cannot be what ends the next wait.
  ASSERT_EQ(plat::ReceiveOnSocket(p.client, &byte, 1), 1);
  plat::SocketWatch writer{p.client, true};
  EXPECT_FALSE(plat::WaitEvent(&e, 50, {&writer, 1}));
  EXPECT_EQ(plat::Ticks(), 1050u);
  // An event still comes first.
  plat::PostQuit(3);
  EXPECT_TRUE(plat::WaitEvent(&e, 50, {&watch, 1}));
  EXPECT_EQ(e.type, plat::EventType::Quit);
}

TEST(Sockets, OnTheRealClockTheWaitEndsWhenDataArrives) {
  plat::Init(plat::Backend::Headless);
  plat::UseVirtualClock(false);
  Pair p;
  ASSERT_TRUE(p.connected);
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    p.peer.Send({1});
  });
  plat::SocketWatch watch{p.client, false};
  plat::Event e;
  // Without the socket this would wait the whole ten seconds.
  EXPECT_FALSE(plat::WaitEvent(&e, 10000, {&watch, 1}));
  sender.join();
  plat::SocketReady ready;
  // The wait returns false for a time-out as well, so this poll confirms that the byte had
  // arrived.
  EXPECT_EQ(plat::SelectSocket(p.client, false, &ready, 0), 1);
  // Puts the virtual clock back, as the setting outlives this test.
  plat::UseVirtualClock(true);
}

}  // namespace
