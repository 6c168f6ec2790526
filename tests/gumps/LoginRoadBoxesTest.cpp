// The login road's boxes in the gump manager: one status box at a time,
// and the program's message box, modal and remembered until it closes.
#include <gtest/gtest.h>

#include "gumps/GumpTestSupport.h"
#include "gumps/SimpleGumps.h"
#include "login/LoginRoadBoxes.h"
#include "platform/platform.h"

namespace gumptest {
namespace {

using LoginBoxes = HarnessTest;

// Walks the manager's list from head through next, adding one for each gump that answers
// IsWaitingGump.
size_t WaitingGumps() {
  size_t n = 0;
  for (CGump* g = CGumpManager::head; g; g = g->next) n += g->IsWaitingGump();
  return n;
}

TEST_F(LoginBoxes, ANewStatusBoxReplacesTheOldOne) {
  LoginRoadBoxes boxes;
  boxes.ShowStatus("Connecting... ");
  CWaitingGump* first = CGumpManager::loginWaitingGump;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text, "Connecting... ");
  EXPECT_NE(CGumpManager::modal, first) << "the road goes on behind a status box";

  boxes.ShowStatus("Verifying Account... ");
  // The old pointer is only handed to the liveness check here, not dereferenced, since its box may
  // already be deleted.
  EXPECT_FALSE(IsLiveGump(first));
  ASSERT_NE(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_EQ(CGumpManager::loginWaitingGump->text, "Verifying Account... ");
  // The slot names one box at most, so the list is counted too: an old box still linked would make
  // this 2.
  EXPECT_EQ(WaitingGumps(), 1u);
  desk.Frame();
  EXPECT_NE(desk.Dump().find("text=\"Verifying Account... \""), std::string::npos) << desk.Dump();

  boxes.CloseStatus();
  EXPECT_EQ(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_EQ(WaitingGumps(), 0u);
  boxes.CloseStatus();   // nothing left to close
  // The count starts from 0 after the close above, so the 1 below is this call's own box.
  boxes.ShowStatusOnAccountGump("The Kestra Online servers are currently down.  Please try again in a few moments.");
  EXPECT_EQ(WaitingGumps(), 1u);
}

TEST_F(LoginBoxes, AMessageBoxIsModalAndOpenUntilDismissed) {
  LoginRoadBoxes boxes;
  EXPECT_FALSE(boxes.MessageBoxOpen());
  boxes.OpenMessageBox("Connection lost", MessageOwner::None, false);
  EXPECT_TRUE(boxes.MessageBoxOpen());
  ASSERT_NE(CGumpManager::modal, nullptr);
  // Both names must lead to the same gump, since the box blocks input through one and is
  // remembered through the other.
  EXPECT_EQ(CGumpManager::modal, CGumpManager::openMessageBox);
  EXPECT_EQ(static_cast<CWaitingGump*>(CGumpManager::modal)->text, "Connection lost");
  desk.Key(plat::kKeyEnter);
  EXPECT_FALSE(boxes.MessageBoxOpen());
  EXPECT_EQ(CGumpManager::modal, nullptr);

  // With the disconnect flag the button leads back to the main menu.
  static int logouts;
  // The counter is static so the lambda can reach it without a capture; it keeps its value if the
  // test repeats in one process, hence the reset.
  logouts = 0;
  g_LogoutToMainMenu = [] { ++logouts; };
  boxes.OpenMessageBox("Someone is already using this account.", MessageOwner::AccountGump, true);
  EXPECT_TRUE(static_cast<CWaitingGump*>(CGumpManager::openMessageBox)->disconnect);
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(logouts, 1);
  // The hook is global and would outlast this test.
  g_LogoutToMainMenu = nullptr;
}

}  // namespace
}  // namespace gumptest
