// The shard against a client side: the login road on both relay paths,
// world entry and walk confirmations, the creation road's empty list, the
// end of the client's connection (also while the shard's thread is held),
// and the refusal and report of malformed client packets.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ClientRoadPackets.h"
#include "LoopbackClient.h"
#include "ShardFixture.h"
#include "support/TestSupport.h"
#include "src/ByteReader.h"

namespace {

using shard::Packet;
using test::kShardPatienceMs;
using test::LoopbackClient;
using namespace test::road;

// Holds the shard's thread at the first note that starts with `note` until
// released (at the latest when the stall goes), so that what the client
// does meanwhile waits unread, as when the machine did not run the shard.
class ShardStall {
 public:
  explicit ShardStall(std::string note) : note_(std::move(note)) {}
  ~ShardStall() { Release(); }
  // The shard's log.
  std::function<void(const std::string&)> Log() {
    return [this](const std::string& text) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (stalled_ || text.rfind(note_, 0) != 0) return;
      stalled_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    };
  }
  bool WaitStalled() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(kShardPatienceMs), [this] { return stalled_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::string note_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stalled_ = false, released_ = false;
};

const Packet kGoodbye = {0x01, 0xFF, 0xFF, 0xFF, 0xFF};

class ShardRoad : public test::ShardFixture {
 protected:
  // The client's own address, as the shard reads it on this machine.
  void SetUp() override { plat::SetLocalIPv4(kClientAddress); }
  void TearDown() override {
    ShardFixture::TearDown();
    plat::SetLocalIPv4(std::nullopt);
  }
  // Plays the client's side from the account login to the game login;
  // returns the relay packet. The client compares the relay address with
  // its own address, which is also its seed unless told otherwise.
  Packet LogInAndRelay(LoopbackClient& client, uint32_t seed, uint32_t ownAddress = 0) {
    if (!ownAddress) ownAddress = seed;
    Packet p, relay;
    EXPECT_TRUE(client.Connect(shard_->loginPort(), seed, false));
    EXPECT_TRUE(client.SendPacket(AccountLogin()));
    EXPECT_TRUE(client.Read(&p));
    EXPECT_EQ(p.at(0), 0xA8);
    EXPECT_TRUE(client.SendPacket({0xA0, 0, 0}));
    EXPECT_TRUE(client.Read(&relay));
    EXPECT_EQ(relay.at(0), 0x8C);
    ByteReader r(relay.data() + 1, relay.size() - 1);
    const uint32_t address = r.ReadU32BE();
    const uint16_t port = r.ReadU16BE();
    const uint32_t key = r.ReadU32BE();
    // The client's relay step: another address means a new connection
    // seeded with the key; its own address keeps the socket.
    if (address != ownAddress) {
      client.Close();
      EXPECT_TRUE(client.Connect(port, key, true));
    }
    client.Queue(GameLogin(key));
    client.SetGameMode(true);
    EXPECT_TRUE(client.Flush());
    return relay;
  }
  // A shard that answers an account login with a denial, its thread held
  // by `stall`.
  void StartDenyingShard(ShardStall& stall) {
    shard::ShardOptions o;
    o.script.steps = {shard::Expect(0x80), shard::Send(shard::BuildLoginDenied(3))};
    o.log = stall.Log();
    StartShard(std::move(o));
  }
};

struct RelayCase {
  const char* what;
  shard::RelayPath path;
  uint32_t clientAddress;
  uint32_t seed;             // the client's seed: its address, or a key of an earlier relay
  uint32_t injectedAddress;  // the shard told the client's address (0: the machine's)
  bool socketKept;
};

// A machine address that is not the client's, for the cases that tell the
// shard the client's address.
constexpr uint32_t kOtherMachineAddress = 0x0A0000FE;

const RelayCase kRelayCases[] = {
    {"new connection", shard::RelayPath::NewConnection, kClientAddress, kClientAddress, 0, false},
    {"the client's own address", shard::RelayPath::KeepSocket, kClientAddress, kClientAddress, 0, true},
    {"a client on the loopback address", shard::RelayPath::NewConnection, shard::kLoopbackAddress,
     shard::kLoopbackAddress, 0, true},
    // A second login of the same run is seeded with the last relay key: the
    // shard goes by the client's address all the same.
    {"a second login kept on its socket", shard::RelayPath::KeepSocket, kClientAddress, 0x2B5EED00, 0, true},
    {"a second login on a new connection", shard::RelayPath::NewConnection, kClientAddress, 0x2B5EED00, 0, false},
    {"a second login on the loopback address", shard::RelayPath::NewConnection, shard::kLoopbackAddress,
     0x2B5EED00, 0, true},
    {"the client's address told", shard::RelayPath::KeepSocket, kClientAddress, 0x2B5EED00, kClientAddress, true},
};

TEST_F(ShardRoad, LoginRoadOnBothRelayPathsReachesTheWorldAndWalks) {
  for (const RelayCase& c : kRelayCases) {
    SCOPED_TRACE(c.what);
    shard::ShardOptions options = DemoOptions(c.path);
    options.clientAddress = c.injectedAddress;
    plat::SetLocalIPv4(c.injectedAddress ? kOtherMachineAddress : c.clientAddress);
    StartShard(std::move(options));
    LoopbackClient client;
    const Packet relay = LogInAndRelay(client, c.seed, c.clientAddress);
    ByteReader r(relay.data() + 1, relay.size() - 1);
    EXPECT_EQ(r.ReadU32BE(), c.socketKept ? c.clientAddress : shard::kLoopbackAddress);
    EXPECT_EQ(r.ReadU16BE(), shard_->gamePort());
    EXPECT_EQ(r.ReadU32BE(), kRelayKey);

    Packet p;
    ASSERT_TRUE(client.Read(&p));
    ASSERT_EQ(p.at(0), 0xA9);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 4)), "Aldric");
    ASSERT_TRUE(client.SendPacket(PlayCharacter(0)));
    std::vector<uint8_t> ids;
    do {
      ASSERT_TRUE(client.Read(&p));
      ids.push_back(p[0]);
    } while (p[0] != 0x55);
    // The features (0xB9, the chat among them) come just before world entry.
    EXPECT_EQ(ids,
              (std::vector<uint8_t>{0x1B, 0x78, 0x78, 0x78, 0x1A, 0x1A, 0x1A, 0x1A, 0xBF, 0x4F, 0x5B, 0xBC, 0xB9, 0x55}));
    EXPECT_TRUE(shard_->WaitForScript(kShardPatienceMs));

    for (uint8_t seq = 1; seq <= 3; ++seq) {
      ASSERT_TRUE(client.SendPacket(Walk(seq == 2 ? 0x82 : 2, seq)));
      ASSERT_TRUE(client.ReadUntil(0x22, &p));
      EXPECT_EQ(p, (Packet{0x22, seq, 1}));
    }

    // The shard saw every packet as the client built it, the game login on
    // the connection the relay chose.
    ASSERT_TRUE(shard_->WaitForPacket(0x02, 3, kShardPatienceMs));
    const std::vector<shard::ReceivedPacket> got = shard_->Received();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[0].bytes, AccountLogin());
    EXPECT_EQ(got[2].bytes, GameLogin(kRelayKey));
    EXPECT_EQ(got[2].connection, c.socketKept ? 1 : 2);
    EXPECT_EQ(got[2].role, c.socketKept ? shard::ConnectionRole::Login : shard::ConnectionRole::Game);
    EXPECT_EQ(got[3].bytes, PlayCharacter(0));

    EXPECT_EQ(client.dropped(), 0u) << "the client's framer refused a packet of the shard's";
    EXPECT_FALSE(shard_->Finished()) << "leaving the login server is not the end";
    client.Close();
    EXPECT_TRUE(shard_->WaitUntilFinished(kShardPatienceMs));
    TearDown();
    shard_.reset();
    taken_ = 0;
  }
}

TEST_F(ShardRoad, EmptyCharacterListLeadsToCreationAndTheWorld) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection, true));
  LoopbackClient client;
  LogInAndRelay(client, kClientAddress);
  Packet p;
  ASSERT_TRUE(client.Read(&p));
  ASSERT_EQ(p.at(0), 0xA9);
  EXPECT_EQ(p[3], 0);
  ASSERT_TRUE(client.SendPacket(CreateCharacter()));
  ASSERT_TRUE(client.ReadUntil(0x1B, &p));
  ASSERT_TRUE(client.ReadUntil(0x55, &p));
  EXPECT_TRUE(shard_->WaitForScript(kShardPatienceMs));
}

TEST_F(ShardRoad, ScriptReportsAGameLoginWithAnotherKey) {
  StartShard(DemoOptions(shard::RelayPath::KeepSocket));
  LoopbackClient client;
  Packet p;
  ASSERT_TRUE(client.Connect(shard_->loginPort(), kClientAddress, false));
  ASSERT_TRUE(client.SendPacket(AccountLogin()));
  ASSERT_TRUE(client.ReadUntil(0xA8, &p));
  ASSERT_TRUE(client.SendPacket({0xA0, 0, 0}));
  ASSERT_TRUE(client.ReadUntil(0x8C, &p));
  client.Queue(GameLogin(0x11111111));
  client.SetGameMode(true);
  ASSERT_TRUE(client.Flush());
  ASSERT_TRUE(client.ReadUntil(0xA9, &p));
  const auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, shard::ReportKind::ScriptMismatch);
  EXPECT_NE(reports[0].text.find("relay key is 0x11111111"), std::string::npos) << reports[0].text;
}

TEST_F(ShardRoad, GameConnectionSeededWithoutTheRelayKeyIsReported) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  LoopbackClient login, game;
  Packet p;
  ASSERT_TRUE(login.Connect(shard_->loginPort(), kClientAddress, false));
  ASSERT_TRUE(login.SendPacket(AccountLogin()));
  ASSERT_TRUE(login.SendPacket({0xA0, 0, 0}));
  ASSERT_TRUE(login.ReadUntil(0x8C, &p));
  ASSERT_TRUE(game.Connect(shard_->gamePort(), 0x22222222, true));
  ASSERT_TRUE(shard_->WaitForReports(1, kShardPatienceMs));
  const auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, shard::ReportKind::Connection);
  EXPECT_NE(reports[0].text.find("0x22222222"), std::string::npos) << reports[0].text;
}

struct MalformedCase {
  const char* what;
  Packet bytes;         // as the client built them (login-enciphered on the wire)
  const char* report;   // a part of the report's text
  bool closes;          // framing is lost: the shard ends the connection
};

const MalformedCase kMalformedCases[] = {
    {"an id without a row", {0xE0, 1, 2, 3}, "unknown packet id", true},
    {"a variable length below 3", {0xBD, 0x00, 0x02, 0x41}, "variable length below 3", true},
    {"a length its layout does not allow", {0x98, 0, 9, 0, 0, 0, 1, 0, 0}, "at most 7", false},
    {"a walk direction out of range", {0x02, 0x09, 0x01, 0, 0, 0, 0}, "direction is 0x09", false},
    {"a status request without its marker", {0x34, 0, 0, 0, 0, 4, 0, 0, 0x10, 1}, "marker", false},
    {"a screen-size notice cut short", {0xBF, 0, 11, 0, 5, 0, 0, 2, 0x80, 0, 0}, "sub-command 0x0005", false},
};

TEST_F(ShardRoad, MalformedClientPacketsAreRefusedAndReportedWithTheirBytes) {
  for (const MalformedCase& c : kMalformedCases) {
    SCOPED_TRACE(c.what);
    shard::ShardOptions o;
    o.script.name = "account";
    o.script.steps = {shard::Expect(0x02), shard::Expect(0x80)};
    o.script.responders[0x02] = [](const Packet& walk) { return std::vector<Packet>{shard::BuildWalkConfirm(walk[2], 0)}; };
    StartShard(std::move(o));
    LoopbackClient client;
    ASSERT_TRUE(client.Connect(shard_->loginPort(), kClientAddress, false));
    ASSERT_TRUE(client.SendPacket(c.bytes));
    ASSERT_TRUE(shard_->WaitForReports(1, kShardPatienceMs));
    const auto reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, shard::ReportKind::Malformed);
    EXPECT_NE(reports[0].text.find(c.report), std::string::npos) << reports[0].text;
    EXPECT_EQ(reports[0].bytes, Packet(c.bytes.begin(), c.bytes.begin() + long(reports[0].bytes.size())));
    EXPECT_GE(reports[0].bytes.size(), std::min<size_t>(c.bytes.size(), 3));
    if (c.closes) {
      EXPECT_TRUE(client.WaitClosed());
    } else {
      // Refused: neither recorded nor played to the script, and the
      // connection goes on.
      ASSERT_TRUE(client.SendPacket(Walk(1, 7)));
      ASSERT_TRUE(client.SendPacket(AccountLogin()));
      EXPECT_TRUE(shard_->WaitForScript(kShardPatienceMs));
      const auto got = shard_->Received();
      ASSERT_EQ(got.size(), 2u);
      EXPECT_EQ(got[0].bytes, Walk(1, 7));
    }
    TearDown();
    shard_.reset();
    taken_ = 0;
  }
}

TEST_F(ShardRoad, MalformedWalkInGameModeGetsNoConfirmation) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  LoopbackClient client;
  LogInAndRelay(client, kClientAddress);
  Packet p;
  ASSERT_TRUE(client.ReadUntil(0xA9, &p));
  ASSERT_TRUE(client.SendPacket(PlayCharacter(0)));
  ASSERT_TRUE(client.ReadUntil(0x55, &p));
  ASSERT_TRUE(client.SendPacket(Walk(0x0C, 1)));
  ASSERT_TRUE(client.SendPacket(Walk(3, 2)));
  ASSERT_TRUE(client.ReadUntil(0x22, &p));
  EXPECT_EQ(p, (Packet{0x22, 2, 1}));
  const auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].bytes, Walk(0x0C, 1));
}

TEST_F(ShardRoad, ConnectionEndingInsideAPacketIsReported) {
  shard::ShardOptions o;
  o.script.steps = {shard::Expect(0x80)};
  StartShard(std::move(o));
  LoopbackClient client;
  ASSERT_TRUE(client.Connect(shard_->loginPort(), kClientAddress, false));
  Packet cut = AccountLogin();
  cut.resize(20);
  ASSERT_TRUE(client.SendPacket(cut));
  client.Close();
  ASSERT_TRUE(shard_->WaitUntilFinished(kShardPatienceMs));
  const auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].bytes, cut);
}

TEST_F(ShardRoad, ScriptWaitsThenSends) {
  shard::ShardOptions o;
  o.script.steps = {shard::Expect(0x80), shard::Wait(20), shard::Send(shard::BuildLoginDenied(3))};
  StartShard(std::move(o));
  LoopbackClient client;
  ASSERT_TRUE(client.Connect(shard_->loginPort(), kClientAddress, false));
  ASSERT_TRUE(client.SendPacket(AccountLogin()));
  Packet p;
  ASSERT_TRUE(client.Read(&p));
  EXPECT_EQ(p, (Packet{0x82, 3}));
  EXPECT_TRUE(shard_->WaitForScript(kShardPatienceMs));
}

TEST_F(ShardRoad, WritesTheLoginFileKeepingItsOtherLines) {
  test::TempFolder folder;
  const std::string path = folder.file("login.cfg");
  test::WriteText(path, "LoginServerFile=login.cfg\nLoginServer=10.1.2.3,2593\n  loginserver = 1.2.3.4,7\nX=1");
  shard::ShardOptions o;
  o.loginCfgPath = path;
  StartShard(std::move(o));
  EXPECT_EQ(test::ReadText(path),
            "LoginServerFile=login.cfg\nX=1\nLoginServer=127.0.0.1," + std::to_string(shard_->loginPort()) + "\n");
}

TEST_F(ShardRoad, ListensOnTheGivenPortsOfTheLoopbackAddressOnly) {
  shard::ShardOptions o;
  StartShard(std::move(o));
  const uint16_t login = shard_->loginPort(), game = shard_->gamePort();
  EXPECT_NE(login, 0);
  EXPECT_NE(game, 0);
  EXPECT_NE(login, game);
  shard_->Stop();
  shard::ShardOptions again;
  again.loginPort = login;
  again.gamePort = game;
  shard::Shard second(std::move(again));
  std::string error;
  ASSERT_TRUE(second.Start(&error)) << error;
  EXPECT_EQ(second.loginPort(), login);
  EXPECT_EQ(second.gamePort(), game);
}

// A responder that reads a field past the packet it answers is the shard's
// fault: the shard reports it, names the field and the packet, and answers
// nothing, where it would have answered from made-up zeros.
TEST_F(ShardRoad, AResponderThatReadsPastItsPacketIsReported) {
  shard::ShardOptions options = DemoOptions(shard::RelayPath::NewConnection);
  shard::AddResponder(options.script, 0x73,
                      [](const Packet& p) { return std::vector<Packet>{Packet{0x73, uint8_t(shard::PacketU32(p, 1))}}; });
  StartShard(std::move(options));
  LoopbackClient client;
  ASSERT_TRUE(client.Connect(shard_->loginPort(), kClientAddress, false));
  ASSERT_TRUE(client.SendPacket({0x73, 0x01}));
  std::vector<shard::ShardReport> reports;
  for (uint32_t waited = 0; reports.empty() && waited < kShardPatienceMs; waited += 10) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    reports = TakeReports();
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, shard::ReportKind::Responder);
  EXPECT_EQ(reports[0].text, "a responder read 4 bytes at offset 1 of packet 0x73, which has 2 bytes");
  EXPECT_EQ(reports[0].bytes, (Packet{0x73, 0x01}));
  Packet p;
  EXPECT_FALSE(client.Read(&p, 200)) << "nothing answered";
}

// A client that says goodbye and vanishes (a reset) while the shard's thread
// is held: the shard's next send to it fails, and the goodbye it sent before
// is still read.
TEST_F(ShardRoad, AGoodbyeSentBeforeTheClientVanishedIsReadAfterASendFails) {
  ShardStall stall("shard: connection 1 sent 0x80");
  StartDenyingShard(stall);
  LoopbackClient client;
  ASSERT_TRUE(client.Connect(shard_->loginPort(), kClientAddress, false));
  ASSERT_TRUE(client.SendPacket(AccountLogin()));
  ASSERT_TRUE(stall.WaitStalled());
  ASSERT_TRUE(client.SendPacket(kGoodbye));
  client.CloseWithReset();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stall.Release();
  ASSERT_TRUE(shard_->WaitUntilFinished(kShardPatienceMs));
  EXPECT_EQ(shard_->CountReceived(0x01), 1u);
}

// A client that says goodbye, closes and logs in again while the shard's
// thread is held: the old road is read to its close and ended before the
// new login is accepted, so the new login is served from the script's start.
TEST_F(ShardRoad, ARoadClosedWhileTheShardWasHeldEndsBeforeTheNextLogin) {
  ShardStall stall("shard: connection 1 sent 0x73");
  StartDenyingShard(stall);
  LoopbackClient first, second;
  Packet p;
  ASSERT_TRUE(first.Connect(shard_->loginPort(), kClientAddress, false));
  ASSERT_TRUE(first.SendPacket(AccountLogin()));
  ASSERT_TRUE(first.Read(&p));
  ASSERT_TRUE(first.SendPacket({0x73, 0x01}));
  ASSERT_TRUE(stall.WaitStalled());
  ASSERT_TRUE(first.SendPacket(kGoodbye));
  first.Close();
  ASSERT_TRUE(second.Connect(shard_->loginPort(), kClientAddress, false));
  ASSERT_TRUE(second.SendPacket(AccountLogin()));
  // What the two connections sent has arrived before the shard looks again.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stall.Release();
  ASSERT_TRUE(second.Read(&p)) << "the second login was answered";
  EXPECT_EQ(p, (Packet{0x82, 3}));
  EXPECT_EQ(shard_->CountReceived(0x01), 1u);
  EXPECT_EQ(shard_->CountReceived(0x80), 2u);
}

}  // namespace
