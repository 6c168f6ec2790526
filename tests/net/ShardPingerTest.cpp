#include "net/ShardPinger.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "support/LoopbackPeer.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;   // 127.0.0.1, host order

// An echo as a shard sends it back: the ping's index and its send ticks.
void SendEcho(uint16_t port, int8_t index, uint32_t sentTicks) {
  const ShardPinger::Datagram datagram = ShardPinger::PingDatagram(index, sentTicks);
  plat::SocketHandle s = plat::OpenUdpSocket();
  ASSERT_GT(plat::SendDatagram(s, datagram.data(), datagram.size(), kLoopback, port), 0);
  plat::CloseSocket(s);
}

int g_callbacks = 0;
void CountCallback(int32_t) { ++g_callbacks; }

class ShardPingerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetVirtualClock(100000, 1000000000);
    port_ = test::FreeUdpPort();
    SetShardPingPort(port_);
    SetShardPingerThreaded(false);
    CreateShardPinger();
    pinger_ = GetShardPinger();
    g_callbacks = 0;
  }
  void TearDown() override {
    DestroyShardPinger();
    SetShardPingerThreaded(true);
    SetShardPingPort(ShardPinger::kPingPort);
  }
  // Passes until the entry has as many replies (loopback datagrams arrive
  // at once, but the wait is bounded all the same).
  void PassUntilReplies(int32_t index, uint32_t replies) {
    for (int k = 0; k < 2000 && pinger_->GetEntry(index)->replies < replies; ++k) {
      pinger_->Pass();
      if (pinger_->GetEntry(index)->replies < replies) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  uint16_t port_ = 0;
  ShardPinger* pinger_ = nullptr;
};

// A pinger bound to any address hears its own pings sent to 127.0.0.1: the
// datagram went to the loopback address in host order on the ping port. An
// address in the wrong order (1.0.0.127) would never come back.
TEST_F(ShardPingerTest, PingsGoToTheEntrysAddressAndPortAndComeBack) {
  ASSERT_EQ(pinger_->AddEntry(kLoopback), 1);
  ShardPingEntry* entry = pinger_->GetEntry(0);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->address, kLoopback);
  EXPECT_EQ(entry->port, port_);

  // The first ping waits 5 seconds after the entry was added.
  pinger_->Pass();
  EXPECT_EQ(entry->pingsSent, 0u);
  plat::AdvanceVirtualClock(ShardPinger::kPingInterval + 1);
  PassUntilReplies(0, 1);
  EXPECT_EQ(entry->pingsSent, 1u);
  EXPECT_EQ(entry->replies, 1u);
  EXPECT_EQ(entry->shortest, 0u);
  EXPECT_EQ(entry->average, 0u);

  // The next ping only after another 5 seconds.
  plat::AdvanceVirtualClock(ShardPinger::kPingInterval);
  pinger_->Pass();
  EXPECT_EQ(entry->pingsSent, 1u);
  plat::AdvanceVirtualClock(1);
  PassUntilReplies(0, 2);
  EXPECT_EQ(entry->pingsSent, 2u);
  EXPECT_EQ(entry->replies, 2u);
}

TEST_F(ShardPingerTest, EchoesGiveShortestLongestAndAverage) {
  pinger_->AddEntry(0x0A000001);
  pinger_->Pass();   // opens the socket
  ShardPingEntry* entry = pinger_->GetEntry(0);
  struct Case {
    uint32_t rtt, shortest, longest, average;
  } cases[] = {{40, 40, 40, 40}, {60, 40, 60, 50}, {1500, 40, 1500, 533}};
  uint32_t replies = 0;
  for (const Case& c : cases) {
    SendEcho(port_, 0, plat::Ticks() - c.rtt);
    PassUntilReplies(0, ++replies);
    EXPECT_EQ(entry->shortest, c.shortest) << c.rtt;
    EXPECT_EQ(entry->longest, c.longest) << c.rtt;
    EXPECT_EQ(entry->average, c.average) << c.rtt;
  }
}

TEST_F(ShardPingerTest, ASlowFirstEchoLeavesTheShortestAtItsStart) {
  pinger_->AddEntry(0x0A000001);
  pinger_->Pass();
  SendEcho(port_, 0, plat::Ticks() - 1200);
  PassUntilReplies(0, 1);
  EXPECT_EQ(pinger_->GetEntry(0)->shortest, 1000u);
  EXPECT_EQ(pinger_->GetEntry(0)->longest, 1200u);
}

TEST_F(ShardPingerTest, EchoesNamingNoEntryAreIgnored) {
  pinger_->AddEntry(0x0A000001);
  pinger_->Pass();
  SendEcho(port_, 5, plat::Ticks() - 40);
  SendEcho(port_, -3, plat::Ticks() - 40);
  SendEcho(port_, 0, plat::Ticks() - 70);   // the marker that the others were read
  PassUntilReplies(0, 1);
  EXPECT_EQ(pinger_->GetEntry(0)->replies, 1u);
  EXPECT_EQ(pinger_->GetEntry(0)->average, 70u);
  EXPECT_EQ(pinger_->GetEntry(1), nullptr);
  EXPECT_EQ(pinger_->GetEntry(-1), nullptr);
}

TEST_F(ShardPingerTest, TheCallbackRunsEveryFiveSecondsWithoutEchoesAndSoonerWithThem) {
  pinger_->AddEntry(0x0A000001);
  pinger_->SetCallback(CountCallback);
  pinger_->Pass();
  plat::AdvanceVirtualClock(ShardPinger::kCallbackIdle);
  pinger_->Pass();
  EXPECT_EQ(g_callbacks, 0);
  plat::AdvanceVirtualClock(1);
  pinger_->Pass();
  EXPECT_EQ(g_callbacks, 1);

  // An echo 400 ms later is too soon; one at 500 ms calls back.
  plat::AdvanceVirtualClock(400);
  SendEcho(port_, 0, plat::Ticks() - 10);
  PassUntilReplies(0, 1);
  EXPECT_EQ(g_callbacks, 1);
  plat::AdvanceVirtualClock(100);
  SendEcho(port_, 0, plat::Ticks() - 10);
  PassUntilReplies(0, 2);
  EXPECT_EQ(g_callbacks, 2);

  pinger_->ClearCallback();
  plat::AdvanceVirtualClock(ShardPinger::kCallbackIdle + 1);
  pinger_->Pass();
  EXPECT_EQ(g_callbacks, 2);
}

TEST_F(ShardPingerTest, A129thEntryIsRefused) {
  for (int32_t k = 1; k <= ShardPinger::kMaxEntries; ++k) ASSERT_EQ(pinger_->AddEntry(uint32_t(k)), k);
  EXPECT_EQ(pinger_->AddEntry(0x0A000001), -1);
  EXPECT_EQ(pinger_->EntryCount(), ShardPinger::kMaxEntries);
  EXPECT_EQ(pinger_->GetEntry(ShardPinger::kMaxEntries), nullptr);
}

TEST_F(ShardPingerTest, ANewPingerReplacesTheOldAndDestroyingLeavesNone) {
  pinger_->AddEntry(kLoopback);
  CreateShardPinger();
  ASSERT_NE(GetShardPinger(), nullptr);
  EXPECT_EQ(GetShardPinger()->EntryCount(), 0);
  DestroyShardPinger();
  EXPECT_EQ(GetShardPinger(), nullptr);
  DestroyShardPinger();
}

// Between passes the worker sleeps until the first of: an entry's next ping,
// the quiet callback, a bind tried again; with neither entries nor a
// callback, until it is woken.
TEST_F(ShardPingerTest, TheWorkerSleepsUntilTheNextPingOrCallbackIsDue) {
  pinger_->Pass();   // opens the socket
  EXPECT_EQ(pinger_->TimeUntilDue(plat::Ticks()), plat::kWaitWithoutLimit) << "nothing to ping, no callback";
  plat::AdvanceVirtualClock(1000);
  pinger_->AddEntry(kLoopback);
  EXPECT_EQ(pinger_->TimeUntilDue(plat::Ticks()), ShardPinger::kPingInterval + 1);
  plat::AdvanceVirtualClock(2000);
  EXPECT_EQ(pinger_->TimeUntilDue(plat::Ticks()), ShardPinger::kPingInterval + 1 - 2000);
  // The callback's five seconds count from the pinger's creation.
  pinger_->SetCallback(CountCallback);
  EXPECT_EQ(pinger_->TimeUntilDue(plat::Ticks()), ShardPinger::kCallbackIdle + 1 - 3000);
  plat::AdvanceVirtualClock(ShardPinger::kCallbackIdle + 1 - 3000);
  pinger_->Pass();
  EXPECT_EQ(g_callbacks, 1);
  EXPECT_EQ(pinger_->TimeUntilDue(plat::Ticks()), 1000u) << "the ping, due before the next callback";
  plat::AdvanceVirtualClock(1000);
  pinger_->Pass();
  EXPECT_EQ(pinger_->GetEntry(0)->pingsSent, 1u);
  // The next callback is due first, unless the ping's own echo (the pinger
  // hears itself) came in that pass and called it: then both are due alike.
  const uint32_t due = pinger_->TimeUntilDue(plat::Ticks());
  EXPECT_TRUE(due == ShardPinger::kCallbackIdle + 1 - 1000 || (g_callbacks == 2 && due == ShardPinger::kPingInterval + 1))
      << due;
}

// The worker's wait ends at once when the pinger is woken: a new entry or
// callback, or its end.
TEST(ShardPingerWaker, AWakeEndsTheWorkersWaitAtOnce) {
  plat::Waker* waker = plat::CreateWaker();
  ASSERT_NE(waker, nullptr);
  plat::Wake(waker);
  plat::Wake(waker);
  EXPECT_EQ(plat::WaitForSocketOrWake(plat::kNoSocket, waker, plat::kWaitWithoutLimit), plat::WakeReason::Woken)
      << "a wake given before the wait is kept";
  EXPECT_EQ(plat::WaitForSocketOrWake(plat::kNoSocket, waker, 0), plat::WakeReason::TimedOut)
      << "two wakes before a wait count as one";

  const uint16_t port = test::FreeUdpPort();
  plat::SocketHandle s = plat::OpenUdpSocket();
  ASSERT_TRUE(plat::BindSocket(s, 0, port));
  std::thread waking([waker] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    plat::Wake(waker);
  });
  EXPECT_EQ(plat::WaitForSocketOrWake(s, waker, plat::kWaitWithoutLimit), plat::WakeReason::Woken);
  waking.join();
  SendEcho(port, 0, 0);
  EXPECT_EQ(plat::WaitForSocketOrWake(s, waker, plat::kWaitWithoutLimit), plat::WakeReason::SocketReady);
  plat::CloseSocket(s);
  plat::DestroyWaker(waker);
}

// The worker thread runs the passes by itself.
TEST(ShardPingerWorker, PingsAndHearsItsEchoesOnItsOwnThread) {
  plat::SetVirtualClock(100000, 1000000000);
  SetShardPingPort(test::FreeUdpPort());
  CreateShardPinger();
  GetShardPinger()->AddEntry(kLoopback);
  plat::AdvanceVirtualClock(ShardPinger::kPingInterval + 1);
  ShardPingEntry* entry = GetShardPinger()->GetEntry(0);
  for (int k = 0; k < 5000 && entry->replies == 0; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(entry->pingsSent, 1u);
  EXPECT_EQ(entry->replies, 1u);
  DestroyShardPinger();
  SetShardPingPort(ShardPinger::kPingPort);
}

}  // namespace
