// Logging out to the main menu on the headless desk, with two shard
// connections to loopback peers (an edit server's plain bytes, so that the
// goodbye can be read as sent): every connection told and closed, the
// flags, the caption and the character forgotten, the world's windows gone,
// a fresh main menu; and the disconnect box whose dismissal runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/SimpleGumps.h"
#include "login/LoginFlow.h"
#include "login/LoginRoadServices.h"
#include "login/Logout.h"
#include "login/MainMenuGump.h"
#include "net/ClientSock.h"
#include "net/ConfigFilePackets.h"
#include "net/NetServices.h"
#include "app/ServerConfigFiles.h"
#include "windows/PartyInfo.h"
#include "support/TestSupport.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "support/LoopbackPeer.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

struct RecordingLogout : LogoutServices {
  void HideQuestPointer() override { calls.push_back("quest pointer"); }
  void ResetGameMasterChat() override { calls.push_back("chat"); }
  void ClearPartyMembers() override { calls.push_back("party"); }
  std::vector<std::string> calls;
};

const std::vector<uint8_t> kGoodbye{0x01, 0xFF, 0xFF, 0xFF, 0xFF};

class LogoutTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    ResetLoginValues();
    InstallLoginFlow();
    LogoutServicesSlot::Set(&services);
    // An edit server's connections carry no seed and no cipher.
    g_Config.editServerAddress = test::kLoopback;
  }
  void TearDown() override {
    CloseMainMenu();
    RemoveLoginFlow();
    LogoutServicesSlot::Set(nullptr);
    DestroyAllSockets();
    ClearShardConnections();
    g_Config.editServerAddress = 0;
    gInWorld = 0;
    gWorldEntered = 0;
    gConnectionActive = false;
    g_LoginFlags = LoginFlags();
    ResetLoginValues();
    HarnessTest::TearDown();
  }
  // A connection to the peer, listed under the name.
  static CGameSock* Connect(test::LoopbackPeer& peer, const char* name) {
    auto* socket = new CGameSock;
    if (socket->Connect(test::kLoopback, peer.port()) != 1 || !peer.Accept()) {
      delete socket;
      return nullptr;
    }
    AddShardConnection(name, socket);
    return socket;
  }
  // The title an empty caption gives.
  static std::string EmptyCaption() {
    const std::string now = plat::WindowTitle();
    SetMainWindowCaption("");
    const std::string empty = plat::WindowTitle();
    plat::SetWindowTitle(now);
    return empty;
  }

  RecordingLogout services;
};

TEST_F(LogoutTest, EveryConnectionIsToldAndClosedTheCharacterForgottenAndAFreshMainMenuOpens) {
  test::LoopbackPeer loginPeer, gamePeer;
  DestroyAllSockets();
  CGameSock* login = Connect(loginPeer, "");
  CGameSock* game = Connect(gamePeer, "Loopback Shard");
  ASSERT_NE(login, nullptr);
  ASSERT_NE(game, nullptr);
  gGameSock = game;
  gInWorld = 1;
  gWorldEntered = 1;
  gConnectionActive = true;
  g_LoginFlags.shardActive = true;
  snprintf(g_App.shardName, sizeof g_App.shardName, "%s", "Loopback Shard");
  snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", "Aldric");
  snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", "tester");
  SetMainWindowCaption("Aldric (Loopback Shard)");
  const std::string emptyCaption = EmptyCaption();
  Add<PlainGump>(nullptr, "world window", 10, 10, 100, 100, 3);
  CMainMenuGump* oldMenu = OpenMainMenu();
  (void)oldMenu;

  LogoutToMainMenu();

  EXPECT_TRUE(ShardConnections().empty());
  EXPECT_EQ(gCurrentConnection, nullptr);
  ASSERT_NE(gGameSock, nullptr) << "a game socket object is kept";
  EXPECT_NE(gGameSock, game);
  EXPECT_FALSE(IsGameSockConnected());
  for (test::LoopbackPeer* peer : {&loginPeer, &gamePeer}) {
    EXPECT_EQ(peer->Read(kGoodbye.size()), kGoodbye);
    EXPECT_TRUE(peer->Read(1).empty()) << "closed after the goodbye";
  }
  EXPECT_EQ(gInWorld, 0);
  EXPECT_EQ(gWorldEntered, 0);
  EXPECT_FALSE(gConnectionActive);
  EXPECT_FALSE(g_LoginFlags.shardActive);
  EXPECT_TRUE(g_LoginFlags.returnToStart);
  EXPECT_EQ(plat::WindowTitle(), emptyCaption);
  EXPECT_STREQ(g_App.shardName, "");
  EXPECT_STREQ(g_Config.playerName, "");
  EXPECT_STREQ(g_Config.acctID, "tester") << "kept while the server keeps no files";
  EXPECT_EQ(services.calls, (std::vector<std::string>{"quest pointer", "chat", "party"}));
  // Only the fresh menu is left.
  ASSERT_NE(GetMainMenu(), nullptr);
  EXPECT_EQ(CGumpManager::head, GetMainMenu());
  EXPECT_EQ(CGumpManager::head->next, nullptr);
  desk.Frame();
  EXPECT_TRUE(KeepPicture("logout_main_menu", 640, 480, GumpHarness::Shown()));
}

// The menu's size comes back; the window stays where the user put it.
TEST_F(LogoutTest, TheWindowStaysWhereItWas) {
  SetClientAreaSize(120, 90, 800, 600);
  LogoutToMainMenu();
  int left = 0, top = 0, width = 0, height = 0;
  GetMainWindowPos(&left, &top);
  plat::GetWindowSize(&width, &height);
  EXPECT_EQ(left, 120);
  EXPECT_EQ(top, 90);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
}

TEST_F(LogoutTest, DismissingABoxWithTheDisconnectFlagLogsOut) {
  test::LoopbackPeer peer;
  DestroyAllSockets();
  CGameSock* socket = Connect(peer, "");
  ASSERT_NE(socket, nullptr);
  gGameSock = socket;
  OpenMainMenu();
  GetMainMenu()->visible = 0;
  LoginRoadServicesSlot::Get().OpenMessageBox("The game server could not be reached.", MessageOwner::AccountGump, true);
  auto* box = CGumpManager::openMessageBox;
  const LiveRef<CGump> boxLive = box;
  ASSERT_NE(box, nullptr);
  // Its button, pressed with the mouse: the box goes from under the press.
  ASSERT_NE(box->firstChild, nullptr);
  desk.Frame();
  const ScreenRect button = box->firstChild->ScreenRectangle();
  desk.Click((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  EXPECT_EQ(boxLive.get(), nullptr);
  EXPECT_TRUE(ShardConnections().empty());
  EXPECT_EQ(peer.Read(kGoodbye.size()), kGoodbye);
  ASSERT_NE(GetMainMenu(), nullptr);
  EXPECT_TRUE(GetMainMenu()->visible);
  EXPECT_EQ(CGumpManager::head, GetMainMenu());

  // A box without the flag only goes.
  LoginRoadServicesSlot::Get().OpenMessageBox("Login denied.", MessageOwner::None, false);
  CMainMenuGump* menu = GetMainMenu();
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(GetMainMenu(), menu);
  EXPECT_EQ(CGumpManager::openMessageBox, nullptr);
}

struct SentPackets : NetServices {
  std::vector<ClientPacket> sent;
  bool SendPacket(const ClientPacket& p) override {
    sent.push_back(p);
    return true;
  }
  size_t Logouts() const {
    size_t n = 0;
    for (const ClientPacket& p : sent) n += p == ClientPacket{0xD1, 1};
    return n;
  }
};

// QuitGame ended the program: through the loop when a window exists, else
// at once.
bool Quit() {
  try {
    QuitGame(nullptr);
  } catch (const test::ExitCalled& e) {
    return e.code == 0;
  }
  return g_MainWindow.closing;
}

// With the server keeping the files, a quit in the game waits for the
// server's answer; a second quit, or one outside the game, ends at once;
// without the files nothing is asked.
TEST_F(LogoutTest, QuitAsksTheServerOnlyInTheGameWithServerKeptFiles) {
  SentPackets net;
  NetServicesSlot::Set(&net);
  StoredFilesLogout stored;
  LogoutServicesSlot::Set(&stored);
  struct Case {
    bool filesKept, connected;
    std::vector<bool> ends;   // one per quit in a row
    size_t logouts;
  } cases[] = {
      {true, false, {true}, 0},
      {true, true, {false, true}, 1},
      {false, true, {true}, 0},
  };
  for (const Case& c : cases) {
    test::LoopbackPeer peer;
    DestroyAllSockets();
    CGameSock* socket = c.connected ? Connect(peer, "Loopback Shard") : nullptr;
    if (c.connected) {
      ASSERT_NE(socket, nullptr);
    }
    gGameSock = socket;
    gInWorld = c.connected;
    net.sent.clear();
    ServerConfigFiles::Reset();
    ServerConfigFiles::SetEnabled(c.filesKept);
    for (bool ends : c.ends) {
      g_MainWindow.closing = false;
      EXPECT_EQ(Quit(), ends) << c.filesKept << c.connected;
      if (!ends) {
        EXPECT_TRUE(ServerConfigFiles::QuitPending());
      }
    }
    EXPECT_EQ(net.Logouts(), c.logouts);
    if (c.logouts) {
      EXPECT_FALSE(ServerConfigFiles::IsEnabled()) << "the second quit turns the files off";
    }
  }
  g_MainWindow.closing = false;
  ServerConfigFiles::Reset();
  NetServicesSlot::Set(nullptr);
}

// The logout reply finishes a logout to the main menu that the stored files
// held back.
TEST_F(LogoutTest, TheServersLogoutReplyCompletesALogoutHeldForTheFiles) {
  SentPackets net;
  NetServicesSlot::Set(&net);
  StoredFilesLogout stored;
  LogoutServicesSlot::Set(&stored);
  test::LoopbackPeer peer;
  DestroyAllSockets();
  gGameSock = Connect(peer, "Loopback Shard");
  ASSERT_NE(gGameSock, nullptr);
  gInWorld = 1;
  ServerConfigFiles::Reset();
  ServerConfigFiles::SetEnabled(true);
  g_PartyInfo.members[0].serial = 0x1234;
  LogoutToMainMenu();
  EXPECT_EQ(net.Logouts(), 1u);
  EXPECT_FALSE(ShardConnections().empty()) << "waiting for the server";
  const ClientPacket reply = {0xD1, 0};
  HandleLogoutReply(PacketView(reply));
  EXPECT_TRUE(ShardConnections().empty());
  EXPECT_FALSE(ServerConfigFiles::IsEnabled());
  EXPECT_NE(GetMainMenu(), nullptr);
  EXPECT_EQ(g_PartyInfo.Count(), 0);
  ServerConfigFiles::Reset();
  NetServicesSlot::Set(nullptr);
}

}  // namespace
}  // namespace gumptest
