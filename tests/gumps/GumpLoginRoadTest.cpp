// The login road over the gump manager: one status box at a time, the
// program's message box, modal and remembered until it closes, and world
// entry's closing of the windows.
#include <gtest/gtest.h>

#include "gumps/GumpTestSupport.h"
#include "gumps/SimpleGumps.h"
#include "login/GumpLoginRoad.h"
#include "platform/platform.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

using LoginRoad = HarnessTest;

// Drives the login road against the live window list and checks what it leaves in the gump
// manager. Status boxes and message boxes are both waiting windows: a status box is found through
// loginWaitingGump and never becomes modal, while a message box is held in both modal and
// openMessageBox. The count walks the top-level list from head, so it shows a leftover box even
// after those pointers have moved on or been cleared.
size_t WaitingGumps() {
  size_t n = 0;
  for (CGump* g = CGumpManager::head; g; g = g->next) n += g->IsWaitingGump();
  return n;
}

TEST_F(LoginRoad, ANewStatusBoxReplacesTheOldOne) {
  GumpLoginRoad road;
  road.ShowStatus("Connecting... ");
  // The live reference turns null when its window is deleted, so the old box can be tested after
  // its replacement; a raw pointer would dangle there.
  const LiveRef<CWaitingGump> first = CGumpManager::loginWaitingGump;
  ASSERT_NE(first.get(), nullptr);
  EXPECT_EQ(first->text, "Connecting... ");
  EXPECT_NE(CGumpManager::modal, first.get()) << "the road goes on behind a status box";

  road.ShowStatus("Verifying Account... ");
  EXPECT_EQ(first.get(), nullptr) << "the first status box closed";
  ASSERT_NE(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_EQ(CGumpManager::loginWaitingGump->text, "Verifying Account... ");
  EXPECT_EQ(WaitingGumps(), 1u);
  desk.Frame();
  EXPECT_NE(desk.Dump().find("text=\"Verifying Account... \""), std::string::npos) << desk.Dump();

  road.CloseStatus();
  EXPECT_EQ(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_EQ(WaitingGumps(), 0u);
  road.CloseStatus();   // nothing left to close
  road.ShowStatusOnAccountGump("The Kestra Online servers are currently down.  Please try again in a few moments.");
  EXPECT_EQ(WaitingGumps(), 1u);
}

TEST_F(LoginRoad, AMessageBoxIsModalAndOpenUntilDismissed) {
  GumpLoginRoad road;
  EXPECT_FALSE(road.MessageBoxOpen());
  road.OpenMessageBox("Connection lost", MessageOwner::None, false);
  EXPECT_TRUE(road.MessageBoxOpen());
  ASSERT_NE(CGumpManager::modal, nullptr);
  EXPECT_EQ(CGumpManager::modal, CGumpManager::openMessageBox);
  EXPECT_EQ(static_cast<CWaitingGump*>(CGumpManager::modal)->text, "Connection lost");
  desk.Key(plat::kKeyEnter);
  EXPECT_FALSE(road.MessageBoxOpen());
  EXPECT_EQ(CGumpManager::modal, nullptr);

  // With the disconnect flag the button leads back to the main menu.
  static int logouts;
  // Being static, the counter is reachable from a lambda without captures, but keeps its value if
  // the test is repeated in one process, hence the reset.
  logouts = 0;
  g_LogoutToMainMenu = [] { ++logouts; };
  road.OpenMessageBox("Someone is already using this account.", MessageOwner::AccountGump, true);
  EXPECT_TRUE(static_cast<CWaitingGump*>(CGumpManager::openMessageBox)->disconnect);
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(logouts, 1);
  // The hook is global and outlives the test, so it is cleared here.
  g_LogoutToMainMenu = nullptr;
}

TEST_F(LoginRoad, WorldEntryClosesEveryWindowButTheWorldsAndLoadsNoDesktop) {
  GumpLoginRoad road;
  road.ShowStatus("Entering Elandor...");
  road.OpenMessageBox("Connection lost", MessageOwner::None, false);
  // Added last, the map window stands at the head with both boxes behind it. Head and tail both
  // naming it afterwards prove that it alone is left.
  auto* kept = Add<KindGump>(nullptr, std::vector<std::string>{"IsMapGump"}, 0, 0, 640, 480, 1, &log);
  EXPECT_FALSE(road.CloseWorldGumpsAndLoadDesktop());
  EXPECT_EQ(WaitingGumps(), 0u);
  EXPECT_FALSE(road.MessageBoxOpen());
  EXPECT_EQ(CGumpManager::head, kept);
  EXPECT_EQ(CGumpManager::tail, kept);
}

}  // namespace
}  // namespace gumptest
