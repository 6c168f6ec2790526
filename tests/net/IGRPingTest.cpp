// Internet-game-room pings: the message text, the settings-store values,
// the 0xCE packet's fields, and the ping thread on the virtual clock: start,
// heartbeats at the server's interval, a failed start that waits instead of
// retrying at once, a second 0xCE that ends the first thread, and the end
// message when the sessions are stopped.
#include "net/IGRPing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/KOCfg.h"
#include "app/ProductKey.h"
#include "net/AccountPackets.h"
#include "platform/platform.h"
#include "support/TestSupport.h"

namespace {

// Takes the text between the eight characters of "command=" and the first '&'. In a heartbeat the
// '&' is at index 20, which leaves the 12 letters of IGRHEARTBEAT.
std::vector<std::string> Commands() {
  std::vector<std::string> out;
  for (const plat::PingMessage& m : plat::RecordedPingMessages())
    out.push_back(m.message.substr(8, m.message.find('&') - 8));
  return out;
}

// Waits (real time) until `ready` holds or a second has passed.
template <class Ready>
bool Eventually(Ready ready) {
  for (int i = 0; i < 200; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One more look after the last sleep, so a condition met during it still counts.
  return ready();
}

// The newest message of a command (the threads' messages interleave).
plat::PingMessage Newest(const std::string& command) {
  // A copy, so that the backward walk stays on one snapshot.
  const std::vector<plat::PingMessage> all = plat::RecordedPingMessages();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->message.rfind("command=" + command + "&", 0) == 0) return *it;
  // With no match the result is an empty message, so the tests wait for the count before they call
  // this.
  return {};
}

size_t Count(const std::string& command) {
  size_t n = 0;
  for (const std::string& c : Commands()) n += c == command;
  return n;
}

// The interval is in seconds, while the virtual clock is moved in milliseconds: Record(30) beats
// after 30000.
IGRPingRecord Record(uint32_t interval) {
  IGRPingRecord r;
  r.account = "aldric";
  r.number = 7;
  r.interval = interval;
  r.igrId = "ROOM-0001";
  r.contextId = "ctx";
  // Above the largest signed 32-bit value, so the message text only comes out right if the number
  // is printed unsigned.
  r.serviceId = 4000000000u;
  r.first = "alpha";
  r.second = "beta";
  return r;
}

class IGRPingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetRegistryFile(folder_.file("registry"));
    plat::SetVirtualClock(50000, 1000000000);
    plat::ClearRecordedPingMessages();
    plat::SetPingHandler(nullptr);
    SetIGREnabled(false);
    SetIGRId("");
    CreateIGRSessionListMutex();
  }
  void TearDown() override {
    // The threads end first, because until then they may still call the ping handler and use the
    // settings that the next lines reset.
    StopAllIGRSessionsAndWait();
    plat::SetPingHandler(nullptr);
    SetIGREnabled(false);
    SetIGRId("");
    // The store must not go on pointing into folder_, which ends with this fixture.
    plat::SetRegistryFile(test::WorkFolder() + "/registry");
  }
  test::TempFolder folder_;
};

TEST(IGRPingMessage, FieldsInOrderAndCutTo2047Characters) {
  EXPECT_EQ(IGRPingMessage("IGRHEARTBEAT", Record(30)),
            "command=IGRHEARTBEAT&username=aldric&igrID=ROOM-0001&contextID=ctx&serviceID=4000000000");
  IGRPingRecord longName = Record(30);
  // A name longer than the whole message, so the cut falls inside it and the length is exactly the
  // limit.
  longName.account.assign(5000, 'a');
  EXPECT_EQ(IGRPingMessage("IGRSTARTGAME", longName).size(), kIGRMessageLimit);
}

// The two values count separately: the room id alone switches the mode on, but the read reports
// success only once the web address is there too.
TEST_F(IGRPingTest, TheSettingsStoreSwitchesTheModeOnAndATooLongValueIsNotTaken) {
  EXPECT_FALSE(ReadIGRRegistry());
  EXPECT_FALSE(IsIGREnabled());
  ASSERT_TRUE(plat::RegistrySetString(kProductKey, "noid", "ROOM-0001"));
  EXPECT_FALSE(ReadIGRRegistry()) << "no web address yet";
  EXPECT_TRUE(IsIGREnabled());
  EXPECT_STREQ(GetIGRId(), "ROOM-0001");
  // An address of 1024 characters is refused whole, not shortened: the stored one stays empty.
  ASSERT_TRUE(plat::RegistrySetString(kProductKey, "nourl", std::string(1024, 'u')));
  EXPECT_FALSE(ReadIGRRegistry());
  EXPECT_STREQ(GetIGRUrl(), "");
  ASSERT_TRUE(plat::RegistrySetString(kProductKey, "nourl", "http://room.example/"));
  EXPECT_TRUE(ReadIGRRegistry());
  EXPECT_STREQ(GetIGRUrl(), "http://room.example/");
}

TEST_F(IGRPingTest, StartThenHeartbeatsAtTheIntervalThenTheEndWhenStopped) {
  StartIGRPingThread(Record(30));
  EXPECT_TRUE(IsIGREnabled());
  ASSERT_TRUE(Eventually([] { return Count("IGRSTARTGAME") == 1; }));
  // The virtual clock stands still during this real wait, so a beat that appears was not timed by
  // the interval.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(Count("IGRHEARTBEAT"), 0u) << "not before the interval";
  plat::AdvanceVirtualClock(30000);
  ASSERT_TRUE(Eventually([] { return Count("IGRHEARTBEAT") == 1; }));
  // One millisecond short of the second interval; the single step below completes it, which pins
  // the beat to exactly 30000 ms after the one before.
  plat::AdvanceVirtualClock(29999);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(Count("IGRHEARTBEAT"), 1u);
  plat::AdvanceVirtualClock(1);
  ASSERT_TRUE(Eventually([] { return Count("IGRHEARTBEAT") == 2; }));
  StopAllIGRSessionsAndWait();
  // The stop call waits for the thread, so the end message is already recorded here.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"IGRSTARTGAME", "IGRHEARTBEAT", "IGRHEARTBEAT", "IGRENDGAME"}));
  EXPECT_EQ(IGRSessionCount(), 0);
  const plat::PingMessage first = plat::RecordedPingMessages().front();
  EXPECT_EQ(first.first, "alpha");
  EXPECT_EQ(first.number, 7u);
  EXPECT_EQ(first.second, "beta");
}

TEST_F(IGRPingTest, AFailedStartWaitsAnIntervalBeforeTryingAgain) {
  // The handler owns its count: the ping thread may still call it while the
  // fixture stops the sessions, after this body has returned.
  auto refusals = std::make_shared<std::atomic<int>>(2);
  // The count is compared before it drops: the calls see 2 and 1 and are refused, then 0 and
  // below, which are taken.
  plat::SetPingHandler([refusals](const plat::PingMessage&) { return (*refusals)-- <= 0; });
  StartIGRPingThread(Record(10));
  ASSERT_TRUE(Eventually([] { return Count("IGRSTARTGAME") == 1; }));
  // Real time passes but no virtual time, so a thread that retried without waiting would show a
  // second start here.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(Count("IGRSTARTGAME"), 1u) << "no retry at once";
  plat::AdvanceVirtualClock(10000);
  ASSERT_TRUE(Eventually([] { return Count("IGRSTARTGAME") == 2; }));
  plat::AdvanceVirtualClock(10000);
  ASSERT_TRUE(Eventually([] { return Count("IGRSTARTGAME") == 3; }));
  // The third start was taken: the beats follow from it.
  plat::AdvanceVirtualClock(10000);
  ASSERT_TRUE(Eventually([] { return Count("IGRHEARTBEAT") == 1; }));
}

TEST_F(IGRPingTest, ASecondStartPacketEndsTheFirstThreadAndStoresTheNewRoom) {
  // With no account name stored, the message must carry "default" as its user name.
  strncpy(g_Config.acctID, "", sizeof g_Config.acctID);
  // 0xCE: number, interval, room id (16), context (36), service, two texts.
  std::vector<uint8_t> p = {0xCE, 0, 0, 0, 0, 0, 9, 0, 0, 0, 60};
  const std::string room = "ROOM-0002", context = "context-for-the-room";
  // Fixed-width fields are filled up with zero bytes.
  for (size_t i = 0; i < 16; ++i) p.push_back(i < room.size() ? uint8_t(room[i]) : 0);
  for (size_t i = 0; i < 36; ++i) p.push_back(i < context.size() ? uint8_t(context[i]) : 0);
  for (uint8_t b : {0, 0, 0, 42}) p.push_back(b);
  for (char c : std::string("first")) p.push_back(uint8_t(c));
  p.push_back(0);
  for (char c : std::string("second")) p.push_back(uint8_t(c));
  p.push_back(0);
  // The length word, high byte first, can only be set once both texts are in: 11 + 16 + 36 + 4 + 6
  // + 7 gives 80 bytes.
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());

  StartIGRPingThread(Record(30));
  ASSERT_TRUE(Eventually([] { return Count("IGRSTARTGAME") == 1; }));
  HandleIGRPingStart(PacketView(p.data(), p.size()));
  // The old thread's end and the new one's start may be recorded in either order, so both are
  // awaited together and the newest start is looked up by command.
  ASSERT_TRUE(Eventually([] { return Count("IGRSTARTGAME") == 2 && Count("IGRENDGAME") == 1; }));
  EXPECT_EQ(IGRSessionCount(), 1);
  const plat::PingMessage second = Newest("IGRSTARTGAME");
  EXPECT_EQ(second.first, "first");
  EXPECT_EQ(second.second, "second");
  EXPECT_EQ(second.number, 9u);
  EXPECT_EQ(second.message,
            "command=IGRSTARTGAME&username=default&igrID=ROOM-0002&contextID=context-for-the-room&serviceID=42");
  std::string stored;
  ASSERT_TRUE(plat::RegistryGetString(kProductKey, "noid", &stored));
  EXPECT_EQ(stored, "ROOM-0002");
  EXPECT_STREQ(GetIGRId(), "ROOM-0002");
  // A cut packet reads what it holds; the rest is empty.
  const std::vector<uint8_t> cut = {0xCE, 0, 9, 0, 0, 0, 1, 0, 0};
  // The nine bytes end inside the interval, so the number is whole and every field after the
  // interval is missing.
  HandleIGRPingStart(PacketView(cut.data(), cut.size()));
  ASSERT_TRUE(Eventually([] { return Count("IGRSTARTGAME") == 3; }));
  EXPECT_EQ(Newest("IGRSTARTGAME").message, "command=IGRSTARTGAME&username=default&igrID=&contextID=&serviceID=0");
}

}  // namespace
