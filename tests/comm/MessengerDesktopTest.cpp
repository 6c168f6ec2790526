// The messenger's windows in the desktop file: the open web and list windows
// write their records, and a loaded record that says open opens its window
// once in that world session when the game-master chat connection comes up,
// at the load when it is up already, else when the connect completes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/EntryLinks.h"
#include "comm/HTMLGump.h"
#include "comm/MailWindows.h"
#include "comm/MessengerConnection.h"
#include "comm/MessengerDesktop.h"
#include "comm/MessengerState.h"
#include "gumps/GumpManager.h"
#include "gumps/MenubarClearance.h"
#include "net/GMSSock.h"
#include "support/LoopbackPeer.h"
#include "MessengerDesk.h"
#include "support/InGameAnswer.h"

namespace {

class MessengerDesktop : public messengertest::MessengerDesk {
 protected:
  void SetUp() override {
    MessengerDesk::SetUp();
    savedOwner = MessengerDesktopRecordsSlot::Installed() ? &MessengerDesktopRecordsSlot::Get() : nullptr;
    DeleteGMSSock();
    InstallMessengerDesktop();
    game.Install();
  }
  void TearDown() override {
    CloseMessengerWindow(MessengerListWindow);
    CloseMessengerWindow(MessengerWebWindow);
    ForgetMessengerDesktopReopen();
    DeleteGMSSock();
    SetGMChatConnectedHandler(nullptr);
    MessengerDesktopRecordsSlot::Set(savedOwner);
    game.Remove();
    MessengerAccountNumber = -1;
    MessengerDesk::TearDown();
  }

  // A new connection to a fresh peer, polled until its connect completed.
  bool Connect() {
    peers.push_back(std::make_unique<test::LoopbackPeer>());
    DeleteGMSSock();
    CreateGMSSock();
    if (!gGMSSock->Connect(test::kLoopback, peers.back()->port()) || !peers.back()->Accept()) return false;
    for (int i = 0; i < 100 && gGMSSock->connecting(); ++i) {
      plat::SocketReady ready;
      plat::SelectSocket(gGMSSock->handle(), true, &ready, 50);
      gGMSSock->Poll();
    }
    return IsGMSockConnected();
  }
  // A desktop of the player (serial 0) with the records given.
  void Load(const std::vector<DesktopRecord>& records) {
    const std::vector<uint8_t> file = WriteDesktopFile(0, records);
    CGumpManager::LoadDesktop(file.data(), file.size(), "desktop.kos");
  }
  size_t Sent(const std::string& line) const { return size_t(std::count(comm.sent.begin(), comm.sent.end(), line)); }

  MessengerDesktopRecords* savedOwner = nullptr;
  std::vector<std::unique_ptr<test::LoopbackPeer>> peers;
  test::InGameAnswer game;
};

const DesktopRecord kListOpen = MakeDesktopRecord(DSK_MESSENGER_LIST, {50, 60, 420, 380, 1, 1});
const DesktopRecord kWebOpen = MakeDesktopRecord(DSK_MESSENGER_WEB, {30, 40, 500, 300, 0, 1});

TEST_F(MessengerDesktop, OpenRecordsWaitForTheConnectThenOpenTheirWindowsOnceAtTheirPlaces) {
  Load({kWebOpen, kListOpen});
  EXPECT_EQ(MessengerListWindow, nullptr);
  EXPECT_EQ(MessengerWebWindow, nullptr);
  EXPECT_TRUE(MessengerWindowWaitsForConnection(DSK_MESSENGER_LIST));
  EXPECT_TRUE(MessengerWindowWaitsForConnection(DSK_MESSENGER_WEB));

  ASSERT_TRUE(Connect());
  ASSERT_NE(MessengerListWindow, nullptr);
  ASSERT_NE(MessengerWebWindow, nullptr);
  EXPECT_EQ(MessengerListWindow->altSize, 1) << "saved minimised";
  EXPECT_EQ(MessengerListWindow->normalX, 50);
  EXPECT_EQ(MessengerListWindow->normalY, 60);
  EXPECT_EQ(MessengerListWindow->width, 420);
  EXPECT_EQ(MessengerWebWindow->x, 30);
  EXPECT_EQ(MessengerWebWindow->y, 40);
  EXPECT_EQ(Sent("9 "), 1u) << "the list asks for the messages";
  EXPECT_FALSE(MessengerWindowWaitsForConnection(DSK_MESSENGER_LIST));
  EXPECT_FALSE(MessengerWindowWaitsForConnection(DSK_MESSENGER_WEB));

  // Closed by the player, they stay closed when the connection comes again.
  CloseMessengerWindow(MessengerListWindow);
  CloseMessengerWindow(MessengerWebWindow);
  ASSERT_TRUE(Connect());
  EXPECT_EQ(MessengerListWindow, nullptr);
  EXPECT_EQ(MessengerWebWindow, nullptr);
  EXPECT_EQ(Sent("9 "), 1u);
}

// A session without the server: a save made while the records wait writes
// them back as they were read, and once a window has opened it writes its
// own record, once.
TEST_F(MessengerDesktop, RecordsWaitingForTheConnectionAreWrittenBackAsReadBySaves) {
  Load({kWebOpen, kListOpen});
  auto written = [](uint8_t tag) {
    std::vector<std::vector<int64_t>> out;
    for (const DesktopRecord& r : CGumpManager::DesktopRecords())
      if (r.tag == tag) out.emplace_back(r.v, r.v + 6);
    return out;
  };
  using Fields = std::vector<std::vector<int64_t>>;
  EXPECT_EQ(written(DSK_MESSENGER_LIST), (Fields{{50, 60, 420, 380, 1, 1}}));
  EXPECT_EQ(written(DSK_MESSENGER_WEB), (Fields{{30, 40, 500, 300, 0, 1}}));
  // Written again by the next save as well: the record still waits.
  EXPECT_EQ(written(DSK_MESSENGER_LIST).size(), 1u);

  ASSERT_TRUE(Connect());
  ASSERT_NE(MessengerListWindow, nullptr);
  EXPECT_EQ(written(DSK_MESSENGER_LIST).size(), 1u) << "the open window's own record";
  CloseMessengerWindow(MessengerListWindow);
  EXPECT_TRUE(written(DSK_MESSENGER_LIST).empty()) << "closed by the player";
}

// A place saved in the desktop file is where the window opens, even in the
// band of the shown menu bar, where a window opening afresh goes lower.
TEST_F(MessengerDesktop, SavedPlacesUnderTheMenuBarAreKeptAsSaved) {
  desk.Frame();
  ASSERT_GT(MenubarBottom(), 10) << "the menu bar is shown";
  Load({MakeDesktopRecord(DSK_MESSENGER_WEB, {30, 10, 500, 300, 0, 1}),
        MakeDesktopRecord(DSK_MESSENGER_LIST, {50, 4, 420, 380, 0, 1})});
  ASSERT_TRUE(Connect());
  ASSERT_NE(MessengerWebWindow, nullptr);
  ASSERT_NE(MessengerListWindow, nullptr);
  EXPECT_EQ(MessengerWebWindow->y, 10);
  EXPECT_EQ(MessengerWebWindow->x, 30);
  EXPECT_EQ(MessengerListWindow->y, 4);
  EXPECT_EQ(MessengerListWindow->x, 50);
}

TEST_F(MessengerDesktop, TheOpenFlagAndTheConnectionAtLoadDecideWhenTheListOpens) {
  const struct {
    int open;
    bool connectedAtLoad;
    bool openAtLoad, openAfterConnect;
  } cases[] = {
      {1, true, true, true},
      {1, false, false, true},
      {0, false, false, false},
      {0, true, false, false},
      {7, false, false, true},  // any word but 0 says open
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "open " << c.open << ", connected at load " << c.connectedAtLoad);
    if (c.connectedAtLoad) {
      ASSERT_TRUE(Connect());
    }
    Load({MakeDesktopRecord(DSK_MESSENGER_LIST, {50, 60, 420, 380, 0, c.open})});
    EXPECT_EQ(MessengerListWindow != nullptr, c.openAtLoad);
    if (!c.connectedAtLoad) {
      ASSERT_TRUE(Connect());
    }
    EXPECT_EQ(MessengerListWindow != nullptr, c.openAfterConnect);
    CloseMessengerWindow(MessengerListWindow);
    DeleteGMSSock();
  }
}

TEST_F(MessengerDesktop, ALogoutOrAConnectOutsideTheWorldOpensNothing) {
  Load({kListOpen});
  game.inGame = false;
  ASSERT_TRUE(Connect());
  EXPECT_EQ(MessengerListWindow, nullptr) << "not in the world";
  EXPECT_TRUE(MessengerWindowWaitsForConnection(DSK_MESSENGER_LIST));
  game.inGame = true;
  ResetGMChatConnection();
  EXPECT_FALSE(MessengerWindowWaitsForConnection(DSK_MESSENGER_LIST)) << "the session is over";
  ASSERT_TRUE(Connect());
  EXPECT_EQ(MessengerListWindow, nullptr);
}

TEST_F(MessengerDesktop, OpenWindowsWriteTheirPlaceSizeMinimisedAndOpenRecords) {
  auto recordsOf = [](uint8_t tag) {
    std::vector<DesktopRecord> out;
    for (const DesktopRecord& r : CGumpManager::DesktopRecords())
      if (r.tag == tag) out.push_back(r);
    return out;
  };
  EXPECT_TRUE(recordsOf(DSK_MESSENGER_LIST).empty()) << "closed windows write none";
  EXPECT_TRUE(recordsOf(DSK_MESSENGER_WEB).empty());
  ASSERT_TRUE(Connect());
  Load({kWebOpen, kListOpen});
  ASSERT_NE(MessengerListWindow, nullptr);
  MessengerWebWindow->MoveTo(70, 80, true, nullptr, false);
  const std::vector<DesktopRecord> list = recordsOf(DSK_MESSENGER_LIST), web = recordsOf(DSK_MESSENGER_WEB);
  ASSERT_EQ(list.size(), 1u);
  ASSERT_EQ(web.size(), 1u);
  const std::vector<int64_t> listValues(list[0].v, list[0].v + 6), webValues(web[0].v, web[0].v + 6);
  EXPECT_EQ(listValues, (std::vector<int64_t>{50, 60, 420, 380, 1, 1})) << "a minimised window its normal place";
  EXPECT_EQ(webValues, (std::vector<int64_t>{70, 80, 500, 300, 0, 1}));
  EXPECT_EQ(Desktop().messengerWeb.x, 70) << "the place opens the window again";
}

}  // namespace
