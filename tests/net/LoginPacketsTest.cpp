// The login road's server packets: what they store, which windows they
// drive, and the texts they show.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/Metrics.h"
#include "app/ServerFeatures.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/LoginRoadTestSupport.h"
#include "net/NetTestSupport.h"
#include "net/ShardConnections.h"
#include "support/SpeechOutStandIn.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes a field of exactly n bytes: shorter text is filled up with zeros, longer text is cut, and
// text of n characters or more leaves no terminating zero.
void PutText(Bytes* p, const std::string& text, size_t n) {
  for (size_t i = 0; i < n; ++i) p->push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

// A variable-length packet with its length word filled in. Made at its
// full size and then filled: growing a three-byte vector by the body made
// gcc -O2 see a copy past its end that never happens.
Bytes Variable(uint8_t id, const Bytes& body) {
  // The length word counts the three header bytes too and goes high byte first: a five-byte body
  // gives 8.
  Bytes p(3 + body.size());
  p[0] = id;
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  std::copy(body.begin(), body.end(), p.begin() + 3);
  return p;
}

struct Server {
  uint16_t id;
  std::string name;
  int8_t timeZone;
  // In the order sent, so {127, 0, 0, 1} is 127.0.0.1.
  uint8_t address[4];
};

// The count is passed apart from the entries so that a test can send one that disagrees with them.
// An entry takes 40 bytes: id 2, name 32, a zero byte, time zone 1 and address 4.
Bytes ServerList(uint16_t count, const std::vector<Server>& servers) {
  Bytes body = {0x2A, uint8_t(count >> 8), uint8_t(count)};
  for (const Server& s : servers) {
    body.push_back(uint8_t(s.id >> 8));
    body.push_back(uint8_t(s.id));
    PutText(&body, s.name, 32);
    body.push_back(0);
    body.push_back(uint8_t(s.timeZone));
    body.insert(body.end(), s.address, s.address + 4);
  }
  return Variable(0xA8, body);
}

class LoginPackets : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::Init(plat::Backend::Headless);
    test::ResetNetworkState();
    ResetLoginValues();
    LoginRoadServicesSlot::Set(&road_);
    speech_.Install();
  }
  void TearDown() override {
    // road_ and speech_ belong to the fixture, so the globals that point to them are cleared
    // before it ends.
    LoginRoadServicesSlot::Set(nullptr);
    speech_.Remove();
    // Queues the sockets of the added connections; gGameSock is left out of the loop.
    for (auto& record : ShardConnections())
      if (record->socket != gGameSock) QueueSocketForDelete(record->socket);
    test::ResetNetworkState();
    ResetLoginValues();
    // The shard name is global and would otherwise show up in a later test's messages.
    g_App.shardName[0] = 0;
  }
  // Calls the handler directly on the bytes, so nothing that would run between the socket and the
  // handler takes part.
  static void Handle(void (*handler)(const PacketView&), const Bytes& p) { handler(PacketView(p.data(), p.size())); }

  test::RecordingRoad road_;
  std::vector<std::string> messages_;
  // Each line is kept as its text, then hue and font, as in "Brightwater is full. /0/3". messages_
  // is declared before this member because the callback writes to it and must not outlive it.
  test::SpeechOutStandIn speech_{[this](const char* text, int hue, int font) {
    messages_.push_back(std::string(text) + " /" + std::to_string(hue) + "/" + std::to_string(font));
  }};
};

TEST_F(LoginPackets, ServerListStoresEntriesAndPingsInHostOrder) {
  // 32 characters fill the name field completely, so the handler finds no terminating zero in it.
  std::string longName(32, 'n');
  Handle(HandleServerList, ServerList(2, {{7, longName, 10, {127, 0, 0, 1}}, {9, "Brightwater", -5, {10, 1, 2, 3}}}));
  // One entry more than the two servers sent; the combined list below likewise holds two entries
  // for one server.
  ASSERT_EQ(g_LoginValues.servers.size(), 3u);
  const ServerListEntry& first = g_LoginValues.servers[0];
  EXPECT_EQ(first.name, std::string(15, 'n')) << "a 32-character name shows its first 15";
  EXPECT_EQ(first.id, 7);
  EXPECT_EQ(first.address[0], 127) << "kept as it came, in network order";
  EXPECT_EQ(first.HostAddress(), 0x7F000001u);
  // The pinger gets host order: the bytes 10, 1, 2, 3 become 0x0A010203.
  EXPECT_EQ(road_.pingerAddresses, (std::vector<uint32_t>{0x7F000001u, 0x0A010203u}));
  // The first byte of the body is kept as the key for the next login.
  EXPECT_EQ(g_Config.nextLoginKey, 0x2A);
  EXPECT_TRUE(road_.Has("server list"));
  EXPECT_TRUE(road_.Has("event 1 2 0 0"));
}

TEST_F(LoginPackets, ServerCountUsesItsLowByteAsASignedValue) {
  // 0x0100 is 0: the servers are down.
  Handle(HandleServerList, ServerList(0x0100, {}));
  EXPECT_TRUE(road_.Has("account status The Kestra Online servers are currently down.  Please try again in a few moments."));
  EXPECT_FALSE(road_.Has("server list"));

  // 0x80 is negative: an empty list, without the servers-down box.
  road_.calls.clear();
  // The low byte 0x80 is -128 as a signed value, so the entry that does follow in the packet must
  // not be read.
  Handle(HandleServerList, ServerList(0x0080, {{1, "Ignored", 0, {1, 2, 3, 4}}}));
  EXPECT_FALSE(road_.Has("account status The Kestra Online servers are currently down.  Please try again in a few moments."));
  EXPECT_TRUE(road_.Has("server list"));
  EXPECT_TRUE(road_.pingerAddresses.empty());
  for (const ServerListEntry& e : g_LoginValues.servers) EXPECT_FALSE(e.used);
}

TEST_F(LoginPackets, TimeZoneDistance) {
  // Hours are measured the short way round the 24-hour day: 10 and -10 are 20 apart one way and 4
  // the other.
  EXPECT_EQ(TimeZoneDistance(10, -10), 4);
  EXPECT_EQ(TimeZoneDistance(5, 3), 2);
  EXPECT_EQ(TimeZoneDistance(0, 0), 0);
}

// The local hours are the system's bias (minutes to add to local time to
// get UTC) over 60, cut toward 0, read once at start-up; the server list
// measures from them.
TEST_F(LoginPackets, ServerDistancesAreMeasuredFromTheLocalTimeZone) {
  struct Case {
    int32_t biasMinutes, hours;
    int8_t shard;
    uint8_t distance;
  };
  // The first case: a bias of -600 minutes is -10 hours, and a shard at 10 is then 4 hours away.
  // The last three show the cut toward 0: -150 minutes gives -2, and both 59 and -59 give 0.
  const Case cases[] = {{-600, -10, 10, 4}, {180, 3, 5, 2}, {-150, -2, -2, 0}, {59, 0, 0, 0}, {-59, 0, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.biasMinutes);
    plat::SetTimeZoneBiasMinutes(c.biasMinutes);
    StoreTimeZoneOffset();
    EXPECT_EQ(GetLocalTimeZoneHours(), c.hours);
    Handle(HandleServerList, ServerList(1, {{7, "Brightwater", c.shard, {1, 2, 3, 4}}}));
    EXPECT_EQ(g_LoginValues.servers[0].distance, c.distance);
  }
  // The hours are kept in a global, so going back to the default bias has to be followed by
  // storing them again, or later tests would measure from the last case.
  plat::SetTimeZoneBiasMinutes(std::nullopt);
  StoreTimeZoneOffset();
  EXPECT_EQ(GetLocalTimeZoneHours(), 0) << "local time is UTC under the virtual clock";
}

TEST_F(LoginPackets, TheServerListSendsTheMetricsReportWhenDue) {
  struct CountingMetrics : MetricsServices {
    int asked = 0;
    void SendMetricsIfDue() override { ++asked; }
  } metrics;
  // The slot holds the address of a local object and is cleared again before that object goes out
  // of scope.
  MetricsServicesSlot::Set(&metrics);
  Handle(HandleServerList, ServerList(1, {{7, "Brightwater", 0, {1, 2, 3, 4}}}));
  Handle(HandleServerList, ServerList(0, {}));
  MetricsServicesSlot::Set(nullptr);
  EXPECT_EQ(metrics.asked, 2) << "asked first by every server list, the empty one too";
}

TEST_F(LoginPackets, AnAddedConnectionChoosesItsShardByName) {
  EnsureGameSock();
  // The main connection goes in first and takes index 0, so the added one is found at index 1
  // below.
  AddShardConnection("", gGameSock);
  CGameSock* added = new CGameSock;
  added->addedConnection = 1;
  added->gameMode = 1;   // the queue then holds the packet as built
  // The record's name is in lower case and the list has "Brightwater", so the match must ignore
  // case.
  gCurrentConnection = AddShardConnection("brightwater", added);
  Handle(HandleServerList, ServerList(2, {{7, "Dunhollow", 0, {1, 1, 1, 1}}, {9, "Brightwater", 0, {2, 2, 2, 2}}}));
  ASSERT_EQ(added->sendLength(), 3u);
  // The choice is 0xA0 and the id of the matching server, 9, high byte first.
  EXPECT_EQ(Bytes(added->sendBuffer(), added->sendBuffer() + 3), (Bytes{0xA0, 0, 9}));
  EXPECT_FALSE(road_.Has("server list"));

  // A shard that is not listed: the connection goes.
  ShardConnections()[1]->name = "Nowhere";
  gCurrentConnection = ShardConnections()[1].get();
  Handle(HandleServerList, ServerList(1, {{7, "Dunhollow", 0, {1, 1, 1, 1}}}));
  EXPECT_EQ(messages_.back(), "Nowhere is not in the server list! /33/3");
  // Only the main connection's record is left, and the current pointer must be cleared because the
  // record it named is gone.
  EXPECT_EQ(ShardConnections().size(), 1u);
  EXPECT_EQ(gCurrentConnection, nullptr);
}

TEST_F(LoginPackets, RelayStoresTheSeedAndMarksTheConnection) {
  EnsureGameSock();
  gCurrentConnection = AddShardConnection("", gGameSock);
  // After the id come four address bytes, the port (0x0A29 is 2601) and the four-byte seed, all
  // high byte first.
  Handle(HandleRelay, Bytes{0x8C, 127, 0, 0, 1, 0x0A, 0x29, 0x2B, 0x5E, 0xED, 0x01});
  EXPECT_EQ(gConnectSeed, 0x2B5EED01u);
  EXPECT_EQ(gCurrentConnection->relayPending, 1);
  EXPECT_EQ(gCurrentConnection->relayAddress, 0x7F000001u) << "host order for the connect";
  EXPECT_EQ(gCurrentConnection->relayPort, 2601);
}

Bytes CharacterList(const std::vector<std::string>& names, uint32_t flags) {
  Bytes body = {uint8_t(names.size())};
  // The packet has five slots of 60 bytes whatever the count says: a 30-byte name and a second
  // 30-byte field, left empty here.
  for (int slot = 0; slot < 5; ++slot) {
    PutText(&body, slot < int(names.size()) ? names[size_t(slot)] : "", 30);
    PutText(&body, "", 30);
  }
  // One start city with index 0, then its two 31-byte names, which the handler joins as "Harbour:
  // The Inn".
  body.push_back(1);
  body.push_back(0);
  PutText(&body, "Harbour", 31);
  PutText(&body, "The Inn", 31);
  // Sends the flags high byte first, by shifts of 24, 16, 8 and 0.
  for (int s = 24; s >= 0; s -= 8) body.push_back(uint8_t(flags >> s));
  return Variable(0xA9, body);
}

TEST_F(LoginPackets, CharacterListFillsTheGumpAndTheFlags) {
  // Fills the 30-byte field with no terminating zero, which is why the shown name has to stop at
  // 29.
  std::string longName(30, 'x');
  Handle(HandleCharacterList, CharacterList({"Aldric", "", longName}, 0x20));
  EXPECT_TRUE(road_.Has("add Aldric 0"));
  EXPECT_TRUE(road_.Has("add " + std::string(29, 'x') + " 2")) << "names are cut to 29 characters";
  EXPECT_TRUE(road_.Has("show character gump"));
  EXPECT_TRUE(CharListExpansionFeatures());
  ASSERT_GE(g_LoginValues.cities.size(), 1u);
  EXPECT_EQ(g_LoginValues.cities[0].text, "Harbour: The Inn");
  EXPECT_TRUE(road_.Has("event 6 2 0 0"));
  // The flags just stored are global and must not reach later tests.
  ResetServerFeatures();

  road_.calls.clear();
  Handle(HandleCharacterList, CharacterList({}, 0));
  EXPECT_TRUE(road_.Has("new character")) << "no characters: the creation road";
}

TEST_F(LoginPackets, CombinedListSkipsCitiesWithAnIndexOutsideTheList) {
  Bytes body = {1, 0x2A};
  PutText(&body, "Aldric", 30);
  PutText(&body, "", 30);
  for (int slot = 1; slot < 5; ++slot) PutText(&body, "", 60);
  body.push_back(1);                       // one server
  body.push_back(3);
  PutText(&body, "Brightwater", 16);
  body.push_back(3);                       // three cities
  // Index 200 lies outside a list of three. "Hill" comes after it in the packet, so the test also
  // shows that the bad entry's bytes are passed over and reading goes on behind them.
  const std::vector<std::pair<uint8_t, std::string>> cities = {{0, "Harbour"}, {200, "Beyond"}, {1, "Hill"}};
  for (const auto& [index, name] : cities) {
    body.push_back(index);
    PutText(&body, name, 31);
    PutText(&body, "Gate", 31);
  }
  Handle(HandleCombinedList, Variable(0x81, body));
  std::vector<std::string> texts;
  for (const StartCity& c : g_LoginValues.cities)
    if (!c.text.empty()) texts.push_back(c.text);
  // Sorted so that the comparison does not depend on which places the cities took in the list.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"Harbour: Gate", "Hill: Gate"}));
  ASSERT_EQ(g_LoginValues.servers.size(), 2u);
  EXPECT_EQ(g_LoginValues.servers[0].name, "Brightwater");
  EXPECT_TRUE(road_.Has("scroll choice"));
}

// The table also fixes which reasons close the connection. Reasons 4 and 200 have no text of their
// own here and share the general one.
TEST_F(LoginPackets, LoginDeniedShowsTheTextOfItsReason) {
  struct Case {
    uint8_t reason;
    const char* text;
    bool disconnect;
  };
  const Case cases[] = {
      {0, "Either the Account Name or Password you provided were incorrect.  If this is a new account your account may not be active yet.  Please try again shortly.", true},
      {1, "Someone is already using this account.", false},
      {3, "Your account credentials are invalid. Check your user ID and password and try again.", false},
      {5, "The IGR concurrency limit has been met.", false},
      {6, "The IGR time limit has been met.", false},
      {7, "A general IGR authentication failure has occured.", false},
      {4, "There is some problem communicating with Corvid. Please restart Kestra Online and try again.", true},
      {200, "There is some problem communicating with Corvid. Please restart Kestra Online and try again.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.reason));
    road_.calls.clear();
    // Set again for each case, so that the check for false shows that this call cleared it.
    gConnectionActive = true;
    Handle(HandleLoginDenied, Bytes{0x82, c.reason});
    EXPECT_TRUE(road_.Has(std::string("box ") + c.text + " owner 1" + (c.disconnect ? " disconnect" : "")));
    EXPECT_TRUE(road_.Has("focus account"));
    EXPECT_FALSE(gConnectionActive);
  }
  // Starts as true, so the false below shows that the function writes its answer for reason 2.
  bool disconnect = true;
  EXPECT_NE(std::string(LoginDeniedText(2, &disconnect)).find("Your account has been blocked. Please visit "), std::string::npos);
  EXPECT_FALSE(disconnect);

  road_.calls.clear();
  // Reason 254 goes back to the main menu and shows no box at all.
  Handle(HandleLoginDenied, Bytes{0x82, 254});
  EXPECT_TRUE(road_.Has("main menu"));
  for (const std::string& call : road_.calls) EXPECT_NE(call.rfind("box", 0), 0u) << call;
}

// Without the gump both packets leave no trace; with it, the same handlers show the box and
// rebuild the list.
TEST_F(LoginPackets, DeletionPacketsNeedTheCharacterGump) {
  Handle(HandleDeleteResult, Bytes{0x85, 3});
  Handle(HandleCharacterListAfterDelete, CharacterList({"Aldric"}, 0));
  EXPECT_TRUE(road_.calls.empty());

  road_.characterGump = true;
  Handle(HandleDeleteResult, Bytes{0x85, 2});
  EXPECT_TRUE(road_.Has("box That character is being played right now. owner 2"));
  EXPECT_STREQ(DeleteResultText(9), "Couldn't carry out your request.");
  Bytes list = CharacterList({"", "Brenna"}, 0);
  // The list after a deletion is read with the same layout as the 0xA9 list, so only the id byte
  // is changed.
  list[0] = 0x86;
  Handle(HandleCharacterListAfterDelete, list);
  // All five slots are emptied before the new names go in, the last one, 4, among them. Brenna
  // keeps slot 1 although slot 0 is empty.
  EXPECT_TRUE(road_.Has("remove 4"));
  EXPECT_TRUE(road_.Has("add Brenna 1"));
  EXPECT_STREQ(g_LoginValues.characters.names[0], "");
}

TEST_F(LoginPackets, FeatureFlags) {
  // The same two low bits end as 0x000A when they come alone, but stay 0x0003 when 0x8000 is set
  // with them; 0x0004 alone gives nothing.
  for (auto [flags, word] : {std::pair{0x0003, 0x000A}, {0x8003, 0x0003}, {0x0004, 0}}) {
    Handle(HandleFeatureFlags, Bytes{0xB9, uint8_t(flags >> 8), uint8_t(flags)});
    EXPECT_EQ(GetServerFeatures(), uint32_t(word)) << flags;
  }
  ResetServerFeatures();
}

TEST_F(LoginPackets, AFullShardIsNamedByTheShardChosen) {
  EnsureGameSock();
  gCurrentConnection = AddShardConnection("", gGameSock);
  snprintf(g_App.shardName, sizeof g_App.shardName, "%s", "Brightwater");
  // Address 0 and port 0 mean there is no server to go to, and the shard is reported as full.
  CApp::NetworkConnectionPass(0, 0);
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_.back(), "Brightwater is full. /0/3");

  CGameSock* added = new CGameSock;
  added->addedConnection = 1;
  // g_App.shardName still says Brightwater, so the second message shows that an added connection
  // is named by its own record.
  gCurrentConnection = AddShardConnection("Dunhollow", added);
  CApp::NetworkConnectionPass(0, 0);
  EXPECT_EQ(messages_.back(), "Dunhollow is full. /0/3");
}

// A game server that accepts the hand-over's connection and resets it
// before the seed goes out: the failed send runs the error handler, which
// removes the connection's record; the hand-over must not go on with it.
TEST_F(LoginPackets, AHandOverWhoseServerResetsBeforeTheSeedLeavesNoRecordBehind) {
  for (const bool added : {false, true}) {
    SCOPED_TRACE(added ? "added connection" : "main connection");
    // Declared inside the loop, so each case gets a peer of its own.
    test::LoopbackPeer peer;
    plat::SetLocalIPv4(0x0A000001);
    EnsureGameSock();
    CGameSock* socket = gGameSock;
    if (added) {
      socket = new CGameSock;
      socket->addedConnection = 1;
    }
    gCurrentConnection = AddShardConnection(added ? "Dunhollow" : "", socket);
    int connects = 0;
    // Runs as soon as the connection stands. The peer accepts and resets it, and the wait lets the
    // reset arrive at the client's socket, so that the seed's send meets a dead connection.
    // Without the wait the send could still succeed.
    plat::SetConnectedHook([&](plat::SocketHandle s) {
      // A second connect is only counted, so that the check below can report it.
      if (++connects > 1 || !peer.Accept()) return;
      peer.Reset();
      test::WaitReadable(s);
    });
    CApp::NetworkConnectionPass(test::kLoopback, peer.port());
    // The hook refers to connects and peer, which are local, so it is taken out before they go.
    plat::SetConnectedHook(nullptr);

    EXPECT_EQ(connects, 1);
    EXPECT_TRUE(ShardConnections().empty());
    EXPECT_EQ(gCurrentConnection, nullptr);
    // The message for a successful hand-over must not appear once the record is gone.
    EXPECT_TRUE(std::none_of(messages_.begin(), messages_.end(),
                             [](const std::string& m) { return m.rfind("Logging into", 0) == 0; }));
    // The second case starts again from EnsureGameSock and needs the state of the first one
    // cleared.
    test::ResetNetworkState();
  }
}

}  // namespace
