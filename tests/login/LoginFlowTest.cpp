// The character selection window and the login flow's steps on the
// headless desk, with the login packets handed to their handlers as the
// dispatcher would: the rows and their slots, the one-slot limit, removing a
// row, selecting, playing with and without a character password, deleting
// (0x83, then 0x85 or 0x86), a new character at the creation windows' door,
// Escape and the back arrow, and the creation request's city and slot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/ServerFeatures.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/InputControl.h"
#include "gumps/SimpleGumps.h"
#include "login/AcctLoginGump.h"
#include "login/ConfirmGumps.h"
#include "login/LoginFlow.h"
#include "login/LoginGump.h"
#include "login/MainMenuGump.h"
#include "net/AccountPackets.h"
#include "net/LoginPackets.h"
#include "net/NetServices.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "tools/shard/ShardPackets.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

// Counts the openings in place of showing windows, so a test can tell whether the creation road
// was entered and how often.
struct RecordingCreation : CharacterCreationWindows {
  void OpenProfessionWindow() override { ++opened; }
  int opened = 0;
};

class LoginFlowTest : public HarnessTest {
 protected:
  // The login values and flags are global and outlive a test, so they are reset here as well as at
  // the end. defaultChar is 0 because the tests count on row 0 being selected first.
  void SetUp() override {
    HarnessTest::SetUp();
    ResetLoginValues();
    SetCharacterListFlags(0);
    g_Config.defaultChar = 0;
    InstallLoginFlow();
    NetServicesSlot::Set(&net);
    CharacterCreationWindowsSlot::Set(&creation);
  }
  // A test may already have closed the window, and deleting null does nothing. The windows go
  // first, while the flow and the services they may call are still installed.
  void TearDown() override {
    delete GetLoginGump();
    CloseMainMenu();
    RemoveLoginFlow();
    NetServicesSlot::Set(nullptr);
    CharacterCreationWindowsSlot::Set(nullptr);
    SetCharacterListFlags(0);
    ResetLoginValues();
    HarnessTest::TearDown();
  }
  // 0xA9 as the game server sends it, through its handler.
  static void ReceiveList(const std::vector<shard::CharacterSlot>& slots, uint32_t flags = 0,
                          size_t cities = 2) {
    // The cities' own indices start at 10, apart from their positions in the table, so a mix-up of
    // the two shows: position 1 has index 11.
    std::vector<shard::StartCity> table;
    for (size_t c = 0; c < cities; ++c) table.push_back({uint8_t(10 + c), "City" + std::to_string(c), "Inn"});
    const shard::Packet p = shard::BuildCharacterList(slots, table, flags);
    // The view only refers to the bytes of p, which end with this call, so the handler has to copy
    // what it wants to keep.
    HandleCharacterList(PacketView(p.data(), p.size()));
  }
  // Reads only the rows in use. The others exist too, but hidden and without a name.
  static std::vector<std::string> RowTexts(CLoginGump* g) {
    std::vector<std::string> out;
    for (int32_t r = 0; r < g->rowCount; ++r) out.push_back(g->rows[r]->Text());
    return out;
  }
  // The open message box's text, "" when none is open.
  static std::string BoxText() {
    // The cast is unchecked: it relies on the open message box being a CWaitingGump.
    auto* box = static_cast<CWaitingGump*>(CGumpManager::openMessageBox);
    return box ? box->text : std::string();
  }
  // Walks the manager's list from its head and returns the first window of that class name, or
  // null. Callers cast the result, so the name must belong to the type they cast to.
  static CGump* FindWindow(const std::string& name) {
    for (CGump* w = CGumpManager::head; w; w = w->next)
      if (name == w->className) return w;
    return nullptr;
  }
  // The ids of the packets sent.
  std::vector<uint8_t> SentIds() const {
    // The first byte of a packet is its id, which is enough where only the kind and order of the
    // packets matter.
    std::vector<uint8_t> out;
    for (const ClientPacket& p : net.sent) out.push_back(p[0]);
    return out;
  }

  CapturingNet net;
  RecordingCreation creation;
};

TEST_F(LoginFlowTest, TheListFillsTheRowsWithTheirSlotsAndShowsTheWindow) {
  // Empty slots take no row: the names close up to rows 0 to 2 while rowSlots keeps the places on
  // the server, so Brenna stands in row 1 with slot 2.
  ReceiveList({{"Aldric", ""}, {"", ""}, {"Brenna", ""}, {"Cael", ""}, {"", ""}});
  CLoginGump* g = GetLoginGump();
  ASSERT_NE(g, nullptr);
  EXPECT_TRUE(g->visible);
  EXPECT_STREQ(g->className, "Login gump");
  EXPECT_EQ(RowTexts(g), (std::vector<std::string>{"Aldric", "Brenna", "Cael"}));
  EXPECT_EQ(g->rowSlots[0], 0);
  EXPECT_EQ(g->rowSlots[1], 2);
  EXPECT_EQ(g->rowSlots[2], 3);
  // -1 marks a row without a character.
  EXPECT_EQ(g->rowSlots[3], -1);
  // Goes through all rows, not just the filled ones, because the unused ones must be hidden and
  // carry the other tooltip.
  for (int32_t r = 0; r < CLoginGump::kRows; ++r) {
    EXPECT_EQ(g->rows[r]->visible, r < 3 ? 1 : 0) << r;
    EXPECT_EQ(g->rows[r]->y, CLoginGump::kRowY[r]);
    EXPECT_EQ(g->rows[r]->readOnly, 1);
    EXPECT_EQ(g->rows[r]->tooltipNumber, r < 3 ? CLoginGump::kFilledRowTooltip : CLoginGump::kEmptyRowTooltip);
  }
  EXPECT_EQ(g->rows[3]->leftMargin, CLoginGump::kFourthRowLeftMargin);
  EXPECT_EQ(g->rows[0]->leftMargin, CLoginGump::kRowLeftMargin);
  EXPECT_EQ(g->rows[0]->alternate, 1) << "DefaultChar's row starts selected";
  EXPECT_TRUE(g->newButton->visible);
  EXPECT_EQ(g->nextArrow->x, CLoginGump::kNextX);
  EXPECT_EQ(g->backArrow->x, CLoginGump::kBackX);
  EXPECT_EQ(g->serverCopyToggle, nullptr) << "no toggle while the server's copies are not offered";
  desk.Frame();
  EXPECT_TRUE(KeepPicture("character_selection", 640, 480, GumpHarness::Shown()));
}

TEST_F(LoginFlowTest, RowLimitsAndRemovingARow) {
  struct Case {
    uint32_t flags;
    std::vector<std::string> names;
    std::vector<std::string> rows;
    bool newShown;
  };
  // The one-character limit counts names, not slots: slot 0 is empty, so Brenna in slot 1 is kept
  // and Cael is dropped. The new button goes when the limit is reached, here at one and at five
  // names, and stays at two.
  const Case cases[] = {
      {kCharListOneCharacter, {"", "Brenna", "Cael"}, {"Brenna"}, false},
      {0, {"A1", "B2", "C3", "D4", "E5"}, {"A1", "B2", "C3", "D4", "E5"}, false},
      {0, {"A1", "B2"}, {"A1", "B2"}, true},
  };
  for (const Case& c : cases) {
    // The list always has five slots, and those without a name in the case stay empty.
    std::vector<shard::CharacterSlot> slots(5);
    for (size_t i = 0; i < c.names.size(); ++i) slots[i].name = c.names[i];
    // From the second case on a window already exists, so this also checks that no rows of the
    // earlier list remain.
    ReceiveList(slots, c.flags);
    CLoginGump* g = GetLoginGump();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(RowTexts(g), c.rows);
    EXPECT_EQ(bool(g->newButton->visible), c.newShown);
  }
  SetCharacterListFlags(0);
  ReceiveList({{"Aldric", ""}, {"Brenna", ""}, {"", ""}, {"Cael", ""}, {"", ""}});
  CLoginGump* g = GetLoginGump();
  g->AddCharacter("", 4);   // an empty name adds nothing
  EXPECT_EQ(g->rowCount, 3);
  // The argument is a slot, not a row. Brenna in slot 1 goes, Cael moves up to row 1 and brings
  // slot 3 along, and the last used row is cleared.
  g->RemoveCharacter(1);
  EXPECT_EQ(RowTexts(g), (std::vector<std::string>{"Aldric", "Cael"}));
  EXPECT_EQ(g->rowSlots[1], 3);
  EXPECT_EQ(g->rowSlots[2], -1);
  EXPECT_EQ(g->rows[2]->visible, 0);
  EXPECT_STREQ(g->rows[2]->Text(), "");
  g->RemoveCharacter(4);    // no row holds it
  EXPECT_EQ(g->rowCount, 2);
}

TEST_F(LoginFlowTest, PressingARowSelectsItAndPlayingItSendsThePlayRequest) {
  ReceiveList({{"Aldric", ""}, {"", ""}, {"", ""}, {"Cael", ""}, {"", ""}});
  CLoginGump* g = GetLoginGump();
  desk.Frame();
  // The rectangle is taken after a frame, and the click goes to its middle so that it does not
  // hang on the row's exact size.
  const ScreenRect r = g->rows[1]->ScreenRectangle();
  desk.Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_EQ(g->selectedRow, 1);
  EXPECT_EQ(g->rows[1]->alternate, 1);
  EXPECT_EQ(g->rows[0]->alternate, 0);
  // Taken as unsigned so that adding one cannot overflow a signed value.
  const uint32_t before = uint32_t(g_Config.clientLogin);
  CLoginGump::Play(g);
  EXPECT_STREQ(g_Config.playerName, "Cael");
  // Row 1 is played but slot 3 is chosen: the server knows characters by slot, so the row has to
  // go through rowSlots.
  EXPECT_EQ(g_LoginFlags.currentSlot, 3);
  EXPECT_EQ(uint32_t(g_Config.clientLogin), before + 1);
  EXPECT_FALSE(g->visible);
  ASSERT_NE(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_EQ(CGumpManager::loginWaitingGump->text, "Entering Elandor...");
  EXPECT_TRUE(CharacterPassword().empty());
  // Giving up the wait brings the window back.
  EXPECT_EQ(CGumpManager::loginWaitingGump->owner, g);
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_TRUE(g->visible);
}

TEST_F(LoginFlowTest, VerifyingTheAccountBelongsToTheAccountWindow) {
  // The account window comes with the main menu, so the menu has to be opened before it can be
  // asked for.
  OpenMainMenu();
  CAcctLoginGump* account = GetAccountLoginGump();
  ASSERT_NE(account, nullptr);
  // Hidden by hand, as it would be during a login, so that its return at the end proves something.
  account->visible = 0;
  CApp::VerifyAccount("tester", "secret", 0x2A);
  ASSERT_NE(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_EQ(CGumpManager::loginWaitingGump->text, "Verifying Account... ");
  EXPECT_EQ(CGumpManager::loginWaitingGump->owner, account);
  desk.Key(plat::kKeyEnter);
  EXPECT_TRUE(account->visible);
}

TEST_F(LoginFlowTest, APasswordProtectedCharacterAsksForItsPasswordFirst) {
  // A password text in the list marks the character as protected. Its row is already selected,
  // being the default one.
  ReceiveList({{"Aldric", "pw"}, {"", ""}, {"", ""}, {"", ""}, {"", ""}});
  CLoginGump* g = GetLoginGump();
  g_Config.playerName[0] = 0;
  g->OnChildEnter();   // Enter in the window plays the selected row
  auto* confirm = static_cast<CPlayCharGump*>(FindWindow("PlayChar gump"));
  // The confirmation deletes itself when answered, which would leave a plain pointer dangling. The
  // live reference turns null instead and can be checked.
  const LiveRef<CGump> confirmLive = confirm;
  ASSERT_NE(confirm, nullptr);
  EXPECT_FALSE(g->visible);
  EXPECT_STREQ(g_Config.playerName, "") << "nothing is chosen before the password";
  // The typed word differs from the list's "pw" and is still taken: the client does not compare
  // it, it only keeps it in CharacterPassword.
  desk.Type(u"sesame");
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(confirmLive.get(), nullptr);
  EXPECT_EQ(CharacterPassword(), "sesame");
  EXPECT_STREQ(g_Config.playerName, "Aldric");
  EXPECT_EQ(g_LoginFlags.currentSlot, 0);
  ASSERT_NE(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_EQ(CGumpManager::loginWaitingGump->text, "Entering Elandor...");
}

TEST_F(LoginFlowTest, EnterAndEscapeTypedInTheWindowReachItThroughTheKeyboardFocus) {
  ReceiveList({{"Aldric", ""}, {"Brenna", ""}, {"", ""}, {"", ""}, {"", ""}});
  CLoginGump* g = GetLoginGump();
  EXPECT_EQ(CGumpManager::focus, g) << "shown with the focus: its rows take no keys";
  // Row 2 has no character, so Enter leads to the message box and not to a login.
  g->SelectRow(2);
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(BoxText(), "No character to login with.");
  desk.Key(plat::kKeyEnter);   // the box's
  EXPECT_TRUE(g->visible);
  EXPECT_EQ(CGumpManager::focus, g) << "the box gives the focus back";
  g->SelectRow(1);
  desk.Key(plat::kKeyEnter);
  EXPECT_STREQ(g_Config.playerName, "Brenna");
  EXPECT_FALSE(g->visible);
  ASSERT_NE(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_EQ(CGumpManager::loginWaitingGump->text, "Entering Elandor...");

  // Hidden, it holds no keys of its own.
  delete CGumpManager::loginWaitingGump;
  // The wait was deleted directly, not answered, so the window is still hidden. With the focus
  // forced on it, Enter does arrive and must be ignored because of the hidden state alone.
  CGumpManager::SetFocus(g);
  const int32_t logins = g_Config.clientLogin;
  desk.Key(plat::kKeyEnter);
  EXPECT_EQ(g_Config.clientLogin, logins);

  // Shown again, the window takes its keys. Escape then deletes it, so g must not be used after
  // the next key.
  g->visible = 1;
  desk.Key(plat::kKeyEscape);
  EXPECT_EQ(SentIds(), std::vector<uint8_t>{0x01});
  EXPECT_EQ(GetLoginGump(), nullptr);
  EXPECT_NE(GetMainMenu(), nullptr);
}

TEST_F(LoginFlowTest, EmptyRowsGiveTheirMessages) {
  ReceiveList({{"Aldric", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}});
  CLoginGump* g = GetLoginGump();
  g->SelectRow(2);
  CLoginGump::Play(g);
  EXPECT_EQ(BoxText(), "No character to login with.");
  // The window is hidden while the box is open, and the box as its owner's deputy brings it back
  // when dismissed.
  EXPECT_FALSE(g->visible);
  desk.Key(plat::kKeyEnter);
  EXPECT_TRUE(g->visible) << "dismissing the box brings the window back";
  CLoginGump::DeleteCharacter(g);
  EXPECT_EQ(BoxText(), "No character to delete.");
  // Both refusals are decided on the client, so no packet goes out.
  EXPECT_TRUE(net.sent.empty());
}

TEST_F(LoginFlowTest, DeleteAsksSendsTheRequestAndTheServersAnswersRebuildOrRefuse) {
  ReceiveList({{"Aldric", ""}, {"Brenna", ""}, {"", ""}, {"", ""}, {"", ""}});
  CLoginGump* g = GetLoginGump();
  g->SelectRow(1);
  CLoginGump::DeleteCharacter(g);
  auto* confirm = static_cast<CDeleteCharGump*>(FindWindow("DeleteChar gump"));
  const LiveRef<CGump> confirmLive = confirm;
  ASSERT_NE(confirm, nullptr);
  EXPECT_TRUE(net.sent.empty()) << "nothing goes before the confirmation";
  // Enter in the confirmation sends the request and deletes the confirmation, so only the live
  // reference may be asked about it afterwards.
  confirm->OnChildEnter();
  EXPECT_EQ(confirmLive.get(), nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
  // The packet names slot 1 and has an empty password, as Brenna is not protected.
  EXPECT_EQ(net.sent[0], BuildDeleteCharacterPacket(1, ""));
  EXPECT_FALSE(g->visible);
  ASSERT_NE(CGumpManager::loginWaitingGump, nullptr);
  EXPECT_EQ(CGumpManager::loginWaitingGump->text, "Deleting character... ");
  // All children of the wait are hidden, so it offers nothing to press until the server has
  // answered.
  for (CGump* c = CGumpManager::loginWaitingGump->firstChild; c; c = c->next) EXPECT_FALSE(c->visible);

  // Refused: the reason's box, owned by the selection window.
  const uint8_t refusal[] = {0x85, 2};
  // The second byte is the reason, and 2 selects the text about a character in play. The refusal
  // also replaces the wait with the reason's box.
  HandleDeleteResult(PacketView(refusal, sizeof refusal));
  EXPECT_EQ(BoxText(), "That character is being played right now.");
  desk.Key(plat::kKeyEnter);
  EXPECT_TRUE(g->visible);

  // Deleted: the list after the deletion rebuilds the rows.
  std::vector<shard::CharacterSlot> slots(5);
  slots[0].name = "Aldric";
  // Starts from an ordinary character list without cities and turns it into the answer to a
  // deletion: the id becomes 0x86 and the tail is cut off.
  shard::Packet after = shard::BuildCharacterList(slots, {}, 0);
  after[0] = 0x86;
  after.resize(304);
  // The length field must match the cut packet, high byte first: 304 is 0x0130, so the bytes are
  // 0x01 and 0x30.
  after[1] = uint8_t(after.size() >> 8);
  after[2] = uint8_t(after.size());
  HandleCharacterListAfterDelete(PacketView(after.data(), after.size()));
  // The same window is refilled and not replaced, which is why g is still good here.
  EXPECT_EQ(RowTexts(g), (std::vector<std::string>{"Aldric"}));
  EXPECT_TRUE(g->visible);
  EXPECT_EQ(CGumpManager::loginWaitingGump, nullptr);
}

TEST_F(LoginFlowTest, NewCharacterOpensTheCreationWindowsUnlessFiveAreThere) {
  ReceiveList({{"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}});
  EXPECT_EQ(creation.opened, 1) << "an empty list starts the creation road at once";
  EXPECT_FALSE(GetLoginGump()->visible);

  ReceiveList({{"A1", ""}, {"B2", ""}, {"C3", ""}, {"D4", ""}, {"E5", ""}});
  // Five names leave no free slot, so the request ends in a message and the count stays at 1.
  CLoginGump::NewCharacter(GetLoginGump());
  EXPECT_EQ(creation.opened, 1);
  EXPECT_EQ(BoxText(), "You already have 5 characters.");
  desk.Key(plat::kKeyEnter);

  ReceiveList({{"A1", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}});
  CLoginGump* g = GetLoginGump();
  // The row is hidden and holds no character, yet the click first selects it and then starts the
  // creation, raising the count to 2.
  g->OnChildClicked(g->rows[3]);   // a double click on an empty row
  EXPECT_EQ(g->selectedRow, 3);
  EXPECT_EQ(creation.opened, 2);
}

TEST_F(LoginFlowTest, EscapeDisconnectsAndOpensAFreshMainMenu) {
  ReceiveList({{"Aldric", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}});
  // No real connection exists in the test, so both flags are set by hand. Otherwise the checks
  // that Escape clears them would pass without it.
  gConnectionActive = true;
  g_LoginFlags.shardActive = true;
  GetLoginGump()->OnChildEscape();
  ASSERT_EQ(SentIds(), std::vector<uint8_t>{0x01});
  EXPECT_EQ(GetLoginGump(), nullptr);
  EXPECT_NE(GetMainMenu(), nullptr);
  EXPECT_FALSE(gConnectionActive);
  EXPECT_FALSE(g_LoginFlags.shardActive);
}

TEST_F(LoginFlowTest, ANewCharacterTakesTheLowestFreeSlotAndAListedCity) {
  // Slots 0, 1 and 3 are taken, so 2 is the lowest free one. The two cities have the indices 10
  // and 11.
  ReceiveList({{"A1", ""}, {"B2", ""}, {"", ""}, {"D4", ""}, {"", ""}}, 0, 2);
  snprintf(g_Config.playerName, sizeof g_Config.playerName, "%s", "Newcomer");
  // Gender 1 is female. Facial hair is chosen all the same, to show that it is left out of the
  // packet.
  NewCharacterChoice choice;
  choice.gender = 1;
  choice.facialHairGraphic = 0x203E;
  choice.skinHue = 0x3EA;
  choice.lastSelectedCity = 1;
  choice.profession = 4;
  CreateCharacter(choice);
  ASSERT_EQ(net.sent.size(), 1u);
  const ClientPacket& p = net.sent[0];
  ASSERT_EQ(p.size(), 104u);
  EXPECT_EQ(p[0], 0x00);
  EXPECT_EQ(p[70], 1);
  // Numbers in the packet have their high byte first. The chosen 0x3EA goes out as 0x3EB.
  EXPECT_EQ((p[80] << 8) | p[81], 0x3EB) << "hues go one up";
  EXPECT_EQ((p[86] << 8) | p[87], 0) << "no facial hair on a female";
  EXPECT_EQ(p[91], 11) << "the listed index of the picked city";
  // The slot takes four bytes, 92 to 95, so a small slot shows in byte 95 alone.
  EXPECT_EQ((p[92] << 24) | (p[93] << 16) | (p[94] << 8) | p[95], 2);
  EXPECT_EQ(g_LoginFlags.currentSlot, 2);
  // The new name is also entered in the client's own list at that slot, without waiting for a
  // fresh list from the server.
  EXPECT_STREQ(g_LoginValues.characters.names[2], "Newcomer");
  EXPECT_EQ(g_App.speechHue, 90);
  EXPECT_EQ(g_App.emoteHue, 549);

  // The random city of a predefined profession stays below the listed
  // cities when fewer than nine are listed.
  for (size_t listed : {size_t(1), size_t(2), size_t(5), size_t(12)}) {
    // The bound is the smaller of nine and the listed count: one city allows only 0, five allow 0
    // to 4, and twelve still only 0 to 8.
    g_LoginValues.cities.assign(listed, StartCity{});
    // The choice is random, so it is drawn 200 times to make a value outside the range likely to
    // appear.
    for (int i = 0; i < 200; ++i) {
      const int32_t city = RandomStartCity();
      ASSERT_GE(city, 0);
      ASSERT_LT(city, int32_t(std::min<size_t>(9, listed))) << listed;
    }
  }
  // With no cities there is no range to draw from, and the answer is 0.
  g_LoginValues.cities.clear();
  EXPECT_EQ(RandomStartCity(), 0);
  // No character selection window: slot 0; no city table: 255.
  delete GetLoginGump();
  // Drops the first request, so that index 0 below is the second one.
  net.sent.clear();
  CreateCharacter(NewCharacterChoice{});
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0][91], 255);
  EXPECT_EQ(net.sent[0][95], 0);
}

}  // namespace
}  // namespace gumptest
