// The game queue's server list: read from "servers.txt" in the installation
// folder, or fetched over TCP from the queue server (a loopback peer on a
// thread of its own, the queue host resolved to it) into "servers.tmp";
// every listed shard gets a connection; each failure's message.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/ProductKey.h"
#include "data/DataServices.h"
#include "gumps/GumpTestSupport.h"
#include "login/GameQueue.h"
#include "login/LoginRoadServices.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "support/LoopbackPeer.h"
#include "support/SpeechOutStandIn.h"

namespace gumptest {
namespace {

// Only the fixture's resolver knows this name, so no test depends on a real name lookup.
constexpr const char* kQueueHost = "queue.kestra.test";

// Counts the closings of the status: a fetched list closes it once, a failed fetch leaves it at 0.
struct RecordingRoad : LoginRoadServices {
  void CloseStatus() override { ++closed; }
  int closed = 0;
};

// The defaulted comparison lets whole message lists be compared, so an extra message fails a test
// just as a missing one does.
struct Message {
  std::string text;
  int hue, font;
  bool operator==(const Message&) const = default;
};

class GameQueueTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    LoginRoadServicesSlot::Set(&road);
    speech.Install();
    // Every host asked for is noted, which lets a test prove that no lookup took place. An empty
    // address list is how an unknown host is reported.
    plat::SetHostResolver([this](const std::string& host) {
      resolved.push_back(host);
      return host == kQueueHost ? std::vector<uint32_t>{test::kLoopback} : std::vector<uint32_t>{};
    });
    // The shards' connections go to a peer on this machine too.
    g_Config.editServerAddress = test::kLoopback;
    g_Config.editServerPort = shardPeer.port();
    snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", "tester");
    // A list left by an earlier run would change the road taken: with servers.txt present the
    // queue server is not asked at all.
    plat::RemoveFile(CApp::get_HDpath("servers.txt"));
    plat::RemoveFile(CApp::get_HDpath("servers.tmp"));
  }
  // The resolver and the speech hook both capture this fixture, so they are taken out before it is
  // destroyed. The sockets go before the records of the connections.
  void TearDown() override {
    plat::RemoveFile(CApp::get_HDpath("servers.txt"));
    plat::RemoveFile(CApp::get_HDpath("servers.tmp"));
    DestroyAllSockets();
    ClearShardConnections();
    g_Config.editServerAddress = 0;
    g_Config.editServerPort = 0;
    g_Config.acctID[0] = 0;
    plat::SetHostResolver(nullptr);
    speech.Remove();
    LoginRoadServicesSlot::Set(nullptr);
    HarnessTest::TearDown();
  }
  static std::vector<std::string> ConnectionNames() {
    std::vector<std::string> names;
    for (auto& record : ShardConnections()) names.push_back(record->name);
    return names;
  }
  // The port is the one the loopback peer listens on, so it has to be read from the peer and
  // cannot be a constant.
  GameQueueAddress Queue() const {
    GameQueueAddress queue;
    queue.host = kQueueHost;
    queue.user = "ops";
    queue.port = queuePeer.port();
    return queue;
  }
  // A failed ASSERT here leaves only this helper. The test itself runs on and fails at its own
  // checks.
  static void WriteList(const std::string& text) {
    ASSERT_TRUE(plat::WriteWholeFile(CApp::get_HDpath("servers.txt"), text.data(), text.size()));
  }

  RecordingRoad road;
  std::vector<Message> messages;
  // Declared after messages, which the callback appends to, so it is destroyed before them.
  test::SpeechOutStandIn speech{
      [this](const char* text, int hue, int font) { messages.push_back({text, hue, font}); }};
  std::vector<std::string> resolved;
  test::LoopbackPeer queuePeer, shardPeer;
};

TEST_F(GameQueueTest, TheLinesNameTheShardsWithoutCommentsBlanksOrTrailingControls) {
  // The name is longer than a line may be: it is cut at kServerListLineMax, and the rest must not
  // turn up as another name.
  const std::string longName(400, 'x');
  EXPECT_EQ(ParseServerListLines("# queue\n\nAlpha  \r\nBeta\t\n   \n#Gamma\nDelta\n" + longName),
            (std::vector<std::string>{"Alpha", "Beta", "Delta", std::string(kServerListLineMax, 'x')}));
  EXPECT_TRUE(ParseServerListLines("").empty());
  // A NUL ends a name; a line that begins with one names nothing.
  EXPECT_EQ(ParseServerListLines(std::string("\0\0\xf2\nEast\0erly\n", 14)), std::vector<std::string>{"East"});
  EXPECT_EQ(GameQueueRequest("ops", "tester"), "GET /~ops/login.pl?acctname=tester\r\n\r\n");
}

TEST_F(GameQueueTest, AListInTheInstallationIsReadWithoutAskingTheQueue) {
  ASSERT_FALSE(DataServicesSlot::Get().GetHDPath().empty()) << "the list lies in the installation folder";
  WriteList("# the shards\r\nAlpha\r\n\r\nBeta \r\n");
  // The result counts the names, not the lines: the comment and the blank line are left out of the
  // four.
  EXPECT_EQ(FetchServerList(Queue()), 2);
  EXPECT_EQ(ConnectionNames(), (std::vector<std::string>{"Alpha", "Beta"}));
  EXPECT_TRUE(resolved.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(road.closed, 1);
}

TEST_F(GameQueueTest, WithoutAListTheQueueServerIsAskedAndItsAnswerKept) {
  // More than one read's worth, so that the answer comes in pieces.
  const std::string answer = "#" + std::string(600, '-') + "\nGamma\r\nDelta\n";
  std::string request;
  // FetchServerList does not return until it has its answer, so the peer must run on another
  // thread. The join before the checks makes request safe to read here.
  std::thread server([&] {
    if (!queuePeer.Accept()) return;
    // Reads exactly the request's length, since no more will come. The answer carries no length of
    // its own, so the close marks its end.
    std::vector<uint8_t> got = queuePeer.Read(GameQueueRequest("ops", "tester").size());
    request.assign(got.begin(), got.end());
    queuePeer.Send(std::vector<uint8_t>(answer.begin(), answer.end()));
    queuePeer.Close();
  });
  const int32_t count = FetchServerList(Queue());
  server.join();
  EXPECT_EQ(request, "GET /~ops/login.pl?acctname=tester\r\n\r\n");
  EXPECT_EQ(resolved, std::vector<std::string>{kQueueHost});
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ConnectionNames(), (std::vector<std::string>{"Gamma", "Delta"}));
  std::vector<uint8_t> kept;
  // servers.tmp keeps the answer byte for byte, with its comment and carriage returns. Lines are
  // cleaned only when the file is parsed.
  ASSERT_TRUE(plat::ReadWholeFile(CApp::get_HDpath("servers.tmp"), &kept));
  EXPECT_EQ(std::string(kept.begin(), kept.end()), answer);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(road.closed, 1);
}

TEST_F(GameQueueTest, EachFailureTellsItsMessageAndConnectsNowhere) {
  struct Case {
    const char* what;
    std::string host;
    bool blockTheFile;     // a folder where servers.tmp would be made
    bool removeTheFile;    // the fetched file is gone before it is read
    std::string message;
  };
  const Case cases[] = {
      {"no file", kQueueHost, true, false, "Unable to create servers.tmp!"},
      {"unknown host", "nowhere.kestra.test", false, false, "Unable to resolve host nowhere.kestra.test"},
      {"file gone", kQueueHost, false, true, "Unable to open servers.tmp!"},
  };
  for (const Case& c : cases) {
    messages.clear();
    const std::string tmp = CApp::get_HDpath("servers.tmp");
    if (c.blockTheFile) {
      // A folder of that name makes creating the file fail. No peer thread runs in this case, so
      // the fetch has to give up before it waits for an answer.
      ASSERT_TRUE(plat::MakeFolder(tmp));
    }
    GameQueueAddress queue = Queue();
    queue.host = c.host;
    std::thread server;
    if (c.removeTheFile) {
      // The file is removed after the request has arrived and before the close, while the fetch is
      // still waiting for data. When the connection ends, there is nothing left to open.
      server = std::thread([&] {
        if (!queuePeer.Accept()) return;
        queuePeer.Read(GameQueueRequest("ops", "tester").size());
        plat::RemoveFile(tmp);
        queuePeer.Close();
      });
    }
    // The checks before the join are EXPECTs on purpose of safety: leaving the loop with a running
    // std::thread would end the whole program, and the thread also uses tmp and queuePeer.
    EXPECT_EQ(FetchServerList(queue), 0) << c.what;
    if (server.joinable()) server.join();
    EXPECT_EQ(messages, (std::vector<Message>{{c.message, 33, 3}})) << c.what;
    EXPECT_TRUE(ShardConnections().empty()) << c.what;
    EXPECT_EQ(road.closed, 0) << c.what;
    // The folder must go, or the next cases would fail at creating the file and give the first
    // case's message.
    if (c.blockTheFile) std::filesystem::remove(tmp);
  }
}

TEST_F(GameQueueTest, TheQueueHostAndUserAreSettingsWithDefaults) {
  const char* key = kProductKey;
  // Values already stored on this machine would hide the defaults.
  plat::RegistryDelete(key, "GameQueueHost");
  plat::RegistryDelete(key, "GameQueueUser");
  GameQueueAddress queue = GameQueueSettings();
  EXPECT_EQ(queue.host, "localhost");
  EXPECT_EQ(queue.user, "kestra");
  EXPECT_EQ(queue.port, 80);
  plat::RegistrySetString(key, "GameQueueHost", kQueueHost);
  plat::RegistrySetString(key, "GameQueueUser", "ops");
  // The settings are read again at each call, so the new values show without a restart.
  queue = GameQueueSettings();
  EXPECT_EQ(queue.host, kQueueHost);
  EXPECT_EQ(queue.user, "ops");
  // Removed again so that later tests see the defaults.
  plat::RegistryDelete(key, "GameQueueHost");
  plat::RegistryDelete(key, "GameQueueUser");
}

}  // namespace
}  // namespace gumptest
