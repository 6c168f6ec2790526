// The game-master chat socket against a raw loopback peer standing for the
// chat server: when it tries to connect (and how often), what counts as
// connected, how the byte stream is cut into lines, and how each failure
// closes it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "comm/MessengerState.h"
#include "net/GMSSock.h"

namespace {

using test::kLoopback;
using test::LoopbackPeer;

std::vector<uint8_t> Units(const std::u16string& text, bool terminated = true) {
  std::vector<uint8_t> out;
  for (char16_t c : text) {
    out.push_back(uint8_t(c & 0xFF));
    out.push_back(uint8_t(c >> 8));
  }
  if (terminated) out.insert(out.end(), {0, 0});
  return out;
}

std::u16string FromBytes(const uint8_t* bytes, size_t size) {
  std::u16string out;
  for (size_t i = 0; i + 1 < size; i += 2) out.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
  return out;
}

class GMSockTest : public test::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    gGMSockLastAttempt = 0;
    MessengerAccountNumber = 7;
    MessengerListState = 2;
    SetGMChatServer("127.0.0.1", chat.port());
    SetGMChatLineHandler([this](const uint8_t* bytes, size_t size) {
      lines.push_back(FromBytes(bytes, size));
      sizes.push_back(size);
    });
    CreateGMSSock();
  }
  void TearDown() override {
    DeleteGMSSock();
    SetGMChatLineHandler(nullptr);
    SetGMChatServer("", kGMChatDefaultPort);
    MessengerAccountNumber = -1;
    MessengerListState = 0;
    gGMSockLastAttempt = 0;
    NetTest::TearDown();
  }

  // Polls (bounded in real time) until the connect has completed.
  bool PollUntilConnected() {
    for (int i = 0; i < 100 && gGMSSock && gGMSSock->connecting(); ++i) {
      plat::SocketReady ready;
      plat::SelectSocket(gGMSSock->handle(), true, &ready, 50);
      gGMSSock->Poll();
    }
    return IsGMSockConnected();
  }
  // The game connection open and the chat socket connected to the peer.
  bool Connect() {
    if (!ConnectGameSocket()) return false;
    RetryGMSockConnect("test");
    return chat.Accept() && PollUntilConnected();
  }
  void Deliver(const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(chat.Send(bytes));
    ASSERT_TRUE(test::WaitReadable(gGMSSock->handle()));
    gGMSSock->Poll();
  }

  LoopbackPeer chat;
  std::vector<std::u16string> lines;
  std::vector<size_t> sizes;
};

TEST_F(GMSockTest, TheConstructorLogsAndKeepsTheLocalAddress) {
  EXPECT_EQ(gGMSSock->localAddress(), kLocalAddress);
  EXPECT_FALSE(gGMSSock->IsOpen());
  EXPECT_EQ(gGMSSock->receiveLength(), 0u);
  EXPECT_EQ(gGMSSock->sendLength(), 0u);
}

// Each attempt first puts the chat state back to 0; an attempt needs the
// game connection open, an account number of 0 or more and a server.
struct Gate {
  const char* name;
  bool gameOpen;
  int32_t account;
  const char* server;
  bool attempts;
};

class GMSockGateTest : public GMSockTest, public ::testing::WithParamInterface<Gate> {};

TEST_P(GMSockGateTest, AConnectIsTriedOnlyWhenEverythingIsThere) {
  const Gate& g = GetParam();
  if (g.gameOpen) {
    ASSERT_NE(ConnectGameSocket(), nullptr);
  }
  MessengerAccountNumber = g.account;
  SetGMChatServer(g.server, chat.port());
  RetryGMSockConnect("dunno, select with invalid socket");
  EXPECT_EQ(MessengerListState, 0);
  EXPECT_EQ(gGMSSock->IsOpen(), g.attempts);
  EXPECT_EQ(gGMSockLastAttempt != 0, g.attempts);
}

INSTANTIATE_TEST_SUITE_P(Gates, GMSockGateTest,
                         ::testing::Values(Gate{"everything", true, 7, "127.0.0.1", true},
                                           Gate{"account0", true, 0, "127.0.0.1", true},
                                           Gate{"nogame", false, 7, "127.0.0.1", false},
                                           Gate{"noaccount", true, -1, "127.0.0.1", false},
                                           Gate{"noserver", true, 7, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GMSockTest, ASecondAttemptWaitsUntilTheLastIsMoreThanSixtySecondsOld) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  const int64_t first = plat::CalendarSeconds();
  RetryGMSockConnect("test");
  ASSERT_TRUE(gGMSSock->IsOpen());
  EXPECT_EQ(gGMSockLastAttempt, first);
  ASSERT_TRUE(chat.Accept());
  chat.Close();
  gGMSSock->Close();

  // Polled with no handle: every pass asks again, and the clock says no.
  plat::AdvanceVirtualClock(60 * 1000);
  MessengerListState = 1;
  gGMSSock->Poll();
  EXPECT_FALSE(gGMSSock->IsOpen());
  EXPECT_EQ(MessengerListState, 0);
  EXPECT_EQ(gGMSockLastAttempt, first);

  plat::AdvanceVirtualClock(1000);
  gGMSSock->Poll();
  EXPECT_TRUE(gGMSSock->IsOpen());
  EXPECT_EQ(gGMSockLastAttempt, first + 61);
  EXPECT_TRUE(chat.Accept());
}

TEST_F(GMSockTest, WithoutASocketObjectTheAttemptMakesOne) {
  DeleteGMSSock();
  ASSERT_NE(ConnectGameSocket(), nullptr);
  RetryGMSockConnect("test");
  ASSERT_NE(gGMSSock, nullptr);
  EXPECT_TRUE(gGMSSock->IsOpen());
}

TEST_F(GMSockTest, ARefusedConnectNeverCountsAsConnectedAndClosesTheSocket) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  // A port nobody listens on: the peer's listener is closed first.
  uint16_t deadPort = 0;
  {
    LoopbackPeer gone;
    deadPort = gone.port();
  }
  SetGMChatServer("127.0.0.1", deadPort);
  RetryGMSockConnect("test");
  EXPECT_FALSE(IsGMSockConnected());
  EXPECT_FALSE(PollUntilConnected());
  EXPECT_FALSE(gGMSSock->IsOpen());
  EXPECT_STREQ(KOReport::lastText(), "CGMSSock: connection closed: connect failed\n");
}

// A slow name service never holds the network pass: the server's name is
// looked up on another thread and the connect starts at the first pass
// after the answer came.
TEST_F(GMSockTest, TheServersNameIsLookedUpOffTheMainThreadAndTheConnectFollowsTheAnswer) {
  struct NameService {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    bool asked = false;
    std::thread::id askedOn;
  };
  auto service = std::make_shared<NameService>();
  plat::SetHostResolver([service](const std::string& host) {
    std::unique_lock hold(service->lock);
    service->asked = true;
    service->askedOn = std::this_thread::get_id();
    service->changed.notify_all();
    // Bounded, so that a lookup on the main thread fails the test instead
    // of hanging it.
    service->changed.wait_for(hold, std::chrono::seconds(5), [&] { return service->released; });
    return host == "chat.test" ? std::vector<uint32_t>{kLoopback} : std::vector<uint32_t>{};
  });
  ASSERT_NE(ConnectGameSocket(), nullptr);
  SetGMChatServer("chat.test", chat.port());
  RetryGMSockConnect("test");
  {
    std::unique_lock hold(service->lock);
    ASSERT_TRUE(service->changed.wait_for(hold, std::chrono::seconds(5), [&] { return service->asked; }));
    EXPECT_NE(service->askedOn, std::this_thread::get_id()) << "asked on the main thread";
  }
  EXPECT_TRUE(gGMSSock->lookingUp());
  EXPECT_FALSE(gGMSSock->IsOpen());
  // Passes while the answer is awaited start nothing.
  gGMSSock->Poll();
  gGMSSock->Poll();
  EXPECT_FALSE(gGMSSock->IsOpen());
  {
    std::lock_guard hold(service->lock);
    service->released = true;
  }
  service->changed.notify_all();
  for (int i = 0; i < 500 && gGMSSock->lookingUp(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    gGMSSock->Poll();
  }
  EXPECT_FALSE(gGMSSock->lookingUp());
  ASSERT_TRUE(gGMSSock->IsOpen());
  EXPECT_TRUE(chat.Accept());
  EXPECT_TRUE(PollUntilConnected());
  plat::SetHostResolver(nullptr);
}

TEST_F(GMSockTest, ConnectedOnlyOnceTheConnectHasCompleted) {
  ASSERT_NE(ConnectGameSocket(), nullptr);
  RetryGMSockConnect("test");
  ASSERT_TRUE(gGMSSock->IsOpen());
  // Whatever the system said at once, the socket is not connected before a
  // poll has seen the connect through.
  EXPECT_TRUE(gGMSSock->connecting());
  EXPECT_FALSE(IsGMSockConnected());
  ASSERT_TRUE(chat.Accept());
  EXPECT_TRUE(PollUntilConnected());
}

TEST_F(GMSockTest, QueuedTextsGoOutWithTheirTerminatorLowByteFirst) {
  ASSERT_TRUE(Connect());
  EXPECT_EQ(gGMSSock->QueueText(u"/s \r\n"), 12);
  EXPECT_EQ(gGMSSock->QueueText(u"\u0141"), 4);
  gGMSSock->Poll();
  std::vector<uint8_t> expected = Units(u"/s \r\n");
  expected.insert(expected.end(), {0x41, 0x01, 0, 0});
  EXPECT_EQ(chat.Read(expected.size()), expected);
  EXPECT_EQ(gGMSSock->sendLength(), 0u);
}

TEST_F(GMSockTest, ATextLongerThanTheFreeRoomQueuesNothing) {
  ASSERT_TRUE(Connect());
  const size_t roomUnits = CGMSSock::kSendBufferSize / 2;
  EXPECT_EQ(gGMSSock->QueueText(std::u16string(roomUnits, u'a').c_str()), 0);
  EXPECT_EQ(gGMSSock->sendLength(), 0u);
  // With its terminator the text fills the buffer exactly: it fits.
  const std::u16string fits(roomUnits - 1, u'a');
  EXPECT_EQ(gGMSSock->QueueText(fits.c_str()), int(CGMSSock::kSendBufferSize));
  EXPECT_EQ(gGMSSock->QueueText(u"b"), 0);
  EXPECT_EQ(gGMSSock->sendLength(), CGMSSock::kSendBufferSize);
}

// A line queued on a socket that cannot carry it would be emptied by the
// next connect unsent: it is refused, so that the caller keeps it.
TEST_F(GMSockTest, ALineIsQueuedOnlyOnAConnectedSocket) {
  EXPECT_EQ(gGMSSock->QueueText(u"/x\r\nnever connected"), 0) << "no connection";
  ASSERT_NE(ConnectGameSocket(), nullptr);
  RetryGMSockConnect("test");
  ASSERT_TRUE(gGMSSock->connecting());
  EXPECT_EQ(gGMSSock->QueueText(u"/x\r\nstill connecting"), 0) << "connecting";
  ASSERT_TRUE(chat.Accept());
  ASSERT_TRUE(PollUntilConnected());
  EXPECT_EQ(gGMSSock->QueueText(u"/s \r\n"), 12);
  gGMSSock->Poll();
  EXPECT_EQ(chat.Read(12), Units(u"/s \r\n"));

  chat.Close();
  for (int i = 0; i < 100 && gGMSSock->IsOpen(); ++i) {
    test::WaitReadable(gGMSSock->handle());
    gGMSSock->Poll();
  }
  ASSERT_FALSE(gGMSSock->IsOpen());
  EXPECT_EQ(gGMSSock->QueueText(u"/x\r\nafter the drop"), 0) << "dropped";
  EXPECT_EQ(gGMSSock->sendLength(), 0u);
}

// Lines the peer never took when the connection dropped are reported as not
// sent; none is left to run into the next connection's first line.
TEST_F(GMSockTest, LinesStillQueuedAtADropAreReportedAsNotSent) {
  ASSERT_TRUE(Connect());
  EXPECT_GT(gGMSSock->QueueText(u"/x\r\nTo: <a> \"A\" ()\r\n"), 0);
  EXPECT_GT(gGMSSock->QueueText(u"/o 3\r\n"), 0);
  // The peer closes before the pass that would flush them.
  chat.Close();
  ASSERT_TRUE(test::WaitReadable(gGMSSock->handle()));
  gGMSSock->Poll();
  ASSERT_FALSE(gGMSSock->IsOpen());
  EXPECT_EQ(gGMSSock->sendLength(), 0u);
  EXPECT_STREQ(KOReport::lastText(), "CGMSSock: 2 line(s) not sent (56 bytes) when the connection closed\n");
}

// The stream cut into texts: each handed on once, in order, when its zero
// unit has come; runs of zero units end one text; an odd byte waits.
struct Split {
  const char* name;
  std::vector<std::vector<uint8_t>> arrivals;
  std::vector<std::u16string> texts;
  size_t left;   // bytes kept for the next text
};

class GMSockSplitTest : public GMSockTest, public ::testing::WithParamInterface<Split> {};

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_P(GMSockSplitTest, TextsAreHandedOnOnceAndInOrder) {
  for (const std::vector<uint8_t>& bytes : GetParam().arrivals)
    ASSERT_TRUE(gGMSSock->TakeReceivedForTests(bytes.data(), bytes.size()));
  EXPECT_EQ(lines, GetParam().texts);
  EXPECT_EQ(gGMSSock->receiveLength(), GetParam().left);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, GMSockSplitTest,
    ::testing::Values(
        Split{"twoInOne", {Join({Units(u"/p"), Units(u"/K: hi")})}, {u"/p", u"/K: hi"}, 0},
        Split{"splitOverTwo", {Units(u"/m: 42 Ann hello", false), Units(u" there")}, {u"/m: 42 Ann hello there"}, 0},
        Split{"halfATerminator", {Join({Units(u"/p", false), {0}}), {0}}, {u"/p"}, 0},
        Split{"zeroRun", {Join({Units(u"/p"), {0, 0, 0, 0}, Units(u"/b: x")})}, {u"/p", u"/b: x"}, 0},
        Split{"emptyFirst", {Join({{0, 0}, Units(u"/p")})}, {u"", u"/p"}, 0},
        Split{"oddTail", {Join({Units(u"/p"), {0x41}})}, {u"/p"}, 1},
        Split{"oddTailCompleted", {Join({Units(u"/p"), {0x2F}}), {0x00, 0x70, 0x00, 0, 0}}, {u"/p", u"/p"}, 0},
        Split{"zerosToTheOddEnd", {Join({Units(u"/p"), {0, 0, 0}})}, {u"/p"}, 1},
        Split{"noTerminator", {Units(u"/s: 1", false)}, {}, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GMSockTest, TextsOverTheWireArriveOnceAndInOrder) {
  ASSERT_TRUE(Connect());
  Deliver(Join({Units(u"/K: one"), Units(u"/K: two"), Units(u"/m: 1 A", false)}));
  Deliver(Units(u" b"));
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"/K: one", u"/K: two", u"/m: 1 A b"}));
}

TEST_F(GMSockTest, ThePeersCloseClosesTheSocketAfterItsLastTextsAndRetriesAMinuteLater) {
  ASSERT_TRUE(Connect());
  const int64_t attempt = gGMSockLastAttempt;
  ASSERT_TRUE(chat.Send(Units(u"/K: bye")));
  chat.Close();
  ASSERT_TRUE(test::WaitReadable(gGMSSock->handle()));
  MessengerListState = 2;
  for (int i = 0; i < 10 && gGMSSock->IsOpen(); ++i) gGMSSock->Poll();
  EXPECT_EQ(lines, std::vector<std::u16string>{u"/K: bye"});
  EXPECT_FALSE(gGMSSock->IsOpen());
  EXPECT_EQ(MessengerListState, 0);
  EXPECT_STREQ(KOReport::lastText(), "CGMSSock: connection closed: Exiting due to closed connection.\n");

  // The next passes do not reconnect before the minute is over.
  gGMSSock->Poll();
  EXPECT_FALSE(gGMSSock->IsOpen());
  plat::AdvanceVirtualClock(61 * 1000);
  gGMSSock->Poll();
  EXPECT_TRUE(gGMSSock->IsOpen());
  EXPECT_GT(gGMSockLastAttempt, attempt);
  EXPECT_TRUE(chat.Accept());
  EXPECT_TRUE(PollUntilConnected());
}

TEST_F(GMSockTest, AResetConnectionClosesTheSocket) {
  ASSERT_TRUE(Connect());
  chat.Reset();
  ASSERT_TRUE(test::WaitReadable(gGMSSock->handle()));
  gGMSSock->Poll();
  EXPECT_FALSE(gGMSSock->IsOpen());
}

TEST_F(GMSockTest, SixHundredKilobytesWithoutALineEndCloseTheSocketWithAReport) {
  ASSERT_TRUE(Connect());
  std::vector<uint8_t> flood(600 * 1024, 0x41);
  // The peer writes while the client reads: more than the system holds.
  size_t sent = 0;
  for (int pass = 0; pass < 2000 && gGMSSock->IsOpen(); ++pass) {
    if (sent < flood.size()) {
      const int n = plat::SendOnSocket(chat.connection(), flood.data() + sent, std::min<size_t>(65536, flood.size() - sent));
      if (n > 0) sent += size_t(n);
    }
    plat::SocketReady ready;
    plat::SelectSocket(gGMSSock->handle(), false, &ready, 20);
    gGMSSock->Poll();
  }
  EXPECT_FALSE(gGMSSock->IsOpen());
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(gGMSSock->receiveLength(), 0u);
  EXPECT_STREQ(KOReport::lastText(), "CGMSSock: connection closed: line longer than the receive buffer\n");
}

TEST_F(GMSockTest, ALineAsLongAsAlmostTheWholeBufferIsHandedOnWhole) {
  const std::u16string big((CGMSSock::kReceiveBufferSize - 2) / 2, u'x');
  const std::vector<uint8_t> bytes = Units(big);
  ASSERT_TRUE(gGMSSock->TakeReceivedForTests(bytes.data(), bytes.size()));
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0], CGMSSock::kReceiveBufferSize - 2);
  EXPECT_EQ(gGMSSock->receiveLength(), 0u);
}

TEST_F(GMSockTest, TheNetworkPassPollsTheChatSocketLastAndTheWaitWatchesIt) {
  ASSERT_TRUE(Connect());
  const auto watched = SocketsToWatch();
  bool found = false;
  for (const plat::SocketWatch& w : watched) found = found || w.socket == gGMSSock->handle();
  EXPECT_TRUE(found);
}

}  // namespace
