// The whole login road of the program a user runs, against the loopback
// shard: credentials typed in the account window, the shard list, the
// hand-over, the character selection window, the play request (with and
// without a character password) and world entry. Each screen is kept as a
// picture; the configuration the road writes is read back.
#include <chrono>
#include <cstring>
#include <thread>

#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/ServerConfigFiles.h"
#include "app/ServerFeatures.h"
#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "RoadState.h"
#include "ShardFixture.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/SimpleGumps.h"
#include "gumps/ToggleControl.h"
#include "login/AcctLoginGump.h"
#include "login/LoginFlow.h"
#include "login/LoginGump.h"
#include "login/LoginState.h"
#include "login/MainMenuGump.h"
#include "login/ServerListGump.h"
#include "net/ClientSock.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "support/GumpHarness.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

class LoginRoadEndToEnd : public RoadFixture {
 protected:
  // The login list holds this test's shard alone.
  void ListOnlyTheShard() const {
    g_LoginServers = LoginServerList();
    g_LoginServers.entries[0] = {shard::kLoopbackAddress, shard_->loginPort(), ""};
    g_LoginServers.count = 1;
  }
  // The account window's fields emptied, then the credentials typed as a
  // user does: the password field has the focus, Tab goes to the account.
  static void TypeCredentials() {
    GetAccountLoginGump()->accountField->SetText("");
    GetAccountLoginGump()->passwordField->SetText("");
    plat::InjectText(u"secret");
    PressKey(plat::kKeyTab);
    plat::InjectText(u"tester");
  }
  // The program's window closed once the road is done, or has taken too
  // long.
  static void CloseWhen(bool done, int frames) {
    if (!done && frames <= 20000) return;
    plat::Event e;
    e.type = plat::EventType::Close;
    plat::InjectEvent(e);
  }
  // The ids of the packets the shard received, in order.
  std::vector<uint8_t> ReceivedIds() const {
    std::vector<uint8_t> ids;
    for (const shard::ReceivedPacket& p : shard_->Received()) ids.push_back(p.bytes.empty() ? 0 : p.bytes[0]);
    return ids;
  }
  static CGump* FindWindow(const std::string& name) {
    for (CGump* w = CGumpManager::head; w; w = w->next)
      if (name == w->className) return w;
    return nullptr;
  }
  void PlayThrough(const std::string& password);
  // True once the condition has held for a few frames running, so that
  // the frame shown holds the window.
  static bool Settled(bool condition, int* frames) {
    *frames = condition ? *frames + 1 : 0;
    if (*frames < 4) return false;
    *frames = 0;
    return true;
  }
  static std::string Directive(int32_t id) {
    char value[128] = {};
    return getKOCfgDirective(id, value, sizeof value) ? value : "<absent>";
  }
};

// Typed credentials, the shard list, the hand-over, the character list,
// play and the world; with a character password the play confirmation asks
// for it first.
void LoginRoadEndToEnd::PlayThrough(const std::string& password) {
  {
    StartShard(DemoOptions(shard::RelayPath::KeepSocket, false, password));
    int phase = 0, frames = 0, worldAt = 0, typedAt = 0;
    std::string storedPassword, readBack, rememberedAtList;
    bool selectionShown = false, confirmation = false;
    int clientLogin = 0, seen = 0;
    test::DriveFrames([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++frames;
      // The start-up's movies come first, each taking the keys while it
      // is up (the kit has none, so each goes at its first frame): the
      // credentials are typed once the password field has the focus.
      const bool moviesUp = FindWindow("CMovieGump") || FindWindow("CIntroMovieGump");
      if (phase == 0 && GetAccountLoginGump() && !moviesUp &&
          CGumpManager::focus == GetAccountLoginGump()->passwordField) {
        ListOnlyTheShard();
        g_Config.nextLoginKey = 0x2A;
        clientLogin = g_Config.clientLogin;
        // The window offers no remember toggle of its own: one is put in
        // place, ticked, so that the password is stored, as the
        // configuration file asked.
        g_Config.rememberAcctPW = 1;
        g_LoginDoNotRemember = false;
        CAcctLoginGump* account = GetAccountLoginGump();
        auto* toggle = new CToggleControlGump(0, 0, 0, 210, 211, 0, 902, "", 1, 0, 0);
        CGumpManager::AddGump(toggle, account);
        account->rememberToggle = toggle;
        // The fields start empty, whatever an earlier run remembered.
        TypeCredentials();
        phase = 1;
        typedAt = frames;
      } else if (phase == 1 && frames == typedAt + 3) {
        KeepShownFrame(password.empty() ? "login-1-account" : "login-1-account-again");
        PressKey(plat::kKeyEnter);
        phase = 2;
      } else if (phase == 2 && Settled(GetServerListGump() != nullptr, &seen)) {
        storedPassword = Directive(kCfgAcctPassword);
        char raw[64] = {};
        std::strncpy(raw, storedPassword.c_str(), sizeof raw - 1);
        const std::string typed = g_Config.acctPassword;
        g_Config.acctPassword[0] = 0;
        applyConfigDirective(kCfgAcctPassword, raw, false);
        readBack = g_Config.acctPassword;
        std::strncpy(g_Config.acctPassword, typed.c_str(), sizeof g_Config.acctPassword - 1);
        rememberedAtList = Directive(kCfgRememberAcctPW);
        KeepShownFrame("login-2-shard-list");
        PressKey(plat::kKeyEnter);
        phase = 3;
      } else if (phase == 3 && Settled(GetLoginGump() && GetLoginGump()->visible, &seen)) {
        selectionShown = true;
        KeepShownFrame("login-3-character-selection");
        ClickAt(CLoginGump::kNextX + 5, CLoginGump::kArrowY + 5);
        phase = password.empty() ? 5 : 4;
      } else if (phase == 4 && FindWindow("PlayChar gump") && !confirmation) {
        confirmation = true;
        plat::InjectText(u"sesame");
      } else if (phase == 4 && Settled(confirmation, &seen)) {
        KeepShownFrame("login-4-play-confirmation");
        PressKey(plat::kKeyEnter);
        phase = 5;
      } else if (phase == 5 && gInWorld) {
        if (!worldAt) worldAt = frames;
        if (frames == worldAt + 20) {
          KeepShownFrame(password.empty() ? "login-5-world" : "login-5-world-password");
          phase = 6;
        }
      }
      CloseWhen(phase == 6, frames);
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
    EXPECT_EQ(phase, 6);
    EXPECT_TRUE(selectionShown);
    EXPECT_EQ(confirmation, !password.empty());
    EXPECT_EQ(CharacterPassword(), password);

    const std::vector<uint8_t> ids = ReceivedIds();
    ASSERT_GE(ids.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(ids.begin(), ids.begin() + 4), (std::vector<uint8_t>{0x80, 0xA0, 0x91, 0x5D}));

    // What the road wrote: the password scrambled once, so that it reads
    // back as typed; the account, the shard, the character, the counter.
    EXPECT_NE(storedPassword, "secret");
    EXPECT_NE(storedPassword, "<absent>");
    EXPECT_EQ(readBack, "secret");
    EXPECT_EQ(rememberedAtList, "yes");
    EXPECT_EQ(Directive(kCfgGlobalQueue), "off");
    EXPECT_EQ(Directive(kCfgAcctID), "tester");
    EXPECT_EQ(Directive(kCfgNextLoginKey), "42");
    EXPECT_EQ(Directive(kCfgLastServerID), "0");
    EXPECT_EQ(Directive(kCfgPlayerName), "Aldric");
    EXPECT_EQ(Directive(kCfgDefaultChar), "0");
    EXPECT_EQ(Directive(kCfgClientLogin), std::to_string(clientLogin + 1));
  }
}

TEST_F(LoginRoadEndToEnd, TypedCredentialsLeadThroughTheShardListAndTheHandOverIntoTheWorld) { PlayThrough(""); }

TEST_F(LoginRoadEndToEnd, ACharacterPasswordIsAskedBeforePlaying) { PlayThrough("sesame"); }

// An edit server: the client connects to it straight, sends no seed and
// enciphers nothing; after the game login the server's packets come
// Huffman-coded without the mask. The shard plays the same road in that
// mode and reports any byte that does not fit it. Enter in the character
// selection window plays.
TEST_F(LoginRoadEndToEnd, AnEditServerIsLoggedIntoWithoutSeedOrCiphers) {
  shard::ShardOptions options = DemoOptions(shard::RelayPath::NewConnection);
  options.editServer = true;
  StartShard(std::move(options));
  int phase = 0, frames = 0, seen = 0, worldAt = 0;
  bool plain = false, gameMode = false;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++frames;
    if (phase == 0 && GetAccountLoginGump()) {
      // No login server: the edit server is the one to connect to.
      g_LoginServers = LoginServerList();
      g_Config.editServerAddress = shard::kLoopbackAddress;
      g_Config.editServerPort = shard_->loginPort();
      SetEditServerConfigured(true);
      TypeCredentials();
      PressKey(plat::kKeyEnter);
      phase = 1;
    } else if (phase == 1 && Settled(GetServerListGump() != nullptr, &seen)) {
      KeepShownFrame("login-edit-server-1-shard-list");
      PressKey(plat::kKeyEnter);
      phase = 2;
    } else if (phase == 2 && Settled(GetLoginGump() && GetLoginGump()->visible, &seen)) {
      KeepShownFrame("login-edit-server-2-character-selection");
      PressKey(plat::kKeyEnter);
      phase = 3;
    } else if (phase == 3 && gInWorld) {
      if (!worldAt) {
        worldAt = frames;
        plain = gGameSock && gGameSock->ciphersOn() == 0;
        gameMode = gGameSock && gGameSock->gameMode != 0;
      }
      if (frames == worldAt + 20) {
        KeepShownFrame("login-edit-server-3-world");
        phase = 4;
      }
    }
    CloseWhen(phase == 4, frames);
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_EQ(phase, 4);
  EXPECT_TRUE(plain);
  EXPECT_TRUE(gameMode);
  const std::vector<uint8_t> ids = ReceivedIds();
  std::vector<int> connections;
  for (const shard::ReceivedPacket& p : shard_->Received()) connections.push_back(p.connection);
  ASSERT_GE(ids.size(), 4u);
  EXPECT_EQ(std::vector<uint8_t>(ids.begin(), ids.begin() + 4), (std::vector<uint8_t>{0x80, 0xA0, 0x91, 0x5D}));
  // The game login and what follows go to the game port's connection.
  EXPECT_EQ(connections[1], 1);
  EXPECT_EQ(connections[2], 2);
  EXPECT_STREQ(g_Config.playerName, "Aldric");
}

// A game server that cannot be reached: three tries, then the message that
// logs out to the main menu when dismissed.
TEST_F(LoginRoadEndToEnd, AnUnreachableGameServerEndsInItsMessage) {
  shard::ShardOptions options;
  options.script.name = "unreachable";
  // Port 1 on the loopback address: nothing listens there.
  options.script.steps = {
      shard::Expect(0x80),
      shard::Send(shard::BuildServerList(0x2A, {{0, "Loopback Shard", 0, 0, shard::kLoopbackAddress}})),
      shard::Expect(0xA0),
      shard::Send(shard::BuildRelay(shard::kLoopbackAddress, 1, kRelayKey)),
  };
  StartShard(std::move(options));
  int phase = 0, frames = 0;
  std::string message, title;
  bool disconnect = false, loggedOut = false;
  int seen = 0;
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ++frames;
    if (phase == 0 && GetAccountLoginGump()) {
      ListOnlyTheShard();
      TypeCredentials();
      PressKey(plat::kKeyEnter);
      phase = 1;
    } else if (phase == 1 && GetServerListGump()) {
      PressKey(plat::kKeyEnter);
      phase = 2;
    } else if (phase == 2 && CGumpManager::openMessageBox) {
      auto* box = static_cast<CWaitingGump*>(CGumpManager::openMessageBox);
      message = box->text;
      disconnect = box->disconnect;
      phase = 3;
    } else if (phase == 3) {
      KeepShownFrame("login-relay-failed");
      PressKey(plat::kKeyEnter);
      phase = 4;
    } else if (phase == 4 && Settled(!CGumpManager::openMessageBox, &seen)) {
      // Dismissed: logged out to a fresh main menu.
      loggedOut = GetMainMenu() && GetMainMenu()->visible && CGumpManager::head == GetMainMenu() &&
                  ShardConnections().empty() && !IsGameSockConnected();
      title = plat::WindowTitle();
      KeepShownFrame("login-relay-failed-logged-out");
      phase = 5;
    }
    CloseWhen(phase == 5, frames);
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_EQ(message,
            "The client could not attach to the game server. It must have been taken down, please wait a few minutes "
            "and try again.");
  EXPECT_TRUE(disconnect);
  EXPECT_FALSE(gConnectionActive);
  EXPECT_FALSE(g_LoginFlags.shardActive);
  EXPECT_EQ(phase, 5);
  EXPECT_TRUE(loggedOut);
  SetMainWindowCaption("");
  EXPECT_EQ(title, plat::WindowTitle()) << "the caption is emptied";
}

}  // namespace
