// The main menu and its account login window on the headless desk: the
// painted arts and the login-screen buttons (probed in the frame shown, the
// picture kept), the language rule of the ratings button, the fields, Tab
// and presses, the Next arrow's blink, the version line and its file.
#include <gtest/gtest.h>

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/InputControl.h"
#include "login/AcctLoginGump.h"
#include "login/LoginState.h"
#include "login/MainMenuGump.h"
#include "net/AccountPackets.h"
#include "platform/platform.h"
#include "tools/datakit/DemoInstallation.h"
#include "tools/datakit/GumpArtWriter.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

// Where a button's art shows its body colour: inside its border.
constexpr int32_t kInside = 5;

std::vector<ClientPacket> g_logins;
void RecordLogin() {
  CAcctLoginGump* gump = GetAccountLoginGump();
  g_logins.push_back(BuildAccountLoginPacket(gump->AccountText().c_str(), gump->PasswordText().c_str(), 0x2A));
}

class MainMenuTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    SetProfileLanguage("enu");
    SetIGREnabled(false);
    g_Config.acctID[0] = 0;
    g_Config.acctPassword[0] = 0;
    g_Config.rememberAcctPW = 0;
    g_logins.clear();
    g_LogInAction = RecordLogin;
  }
  void TearDown() override {
    CloseMainMenu();
    g_LogInAction = nullptr;
    SetProfileLanguage(std::nullopt);
    SetIGREnabled(false);
    HarnessTest::TearDown();
  }
  static int32_t ButtonsWithArt(CGump* window, int32_t art) {
    int32_t n = 0;
    for (CGump* c = window->firstChild; c; c = c->next) n += c->IsButton() && c->gumpArtId == art;
    return n;
  }
};

TEST_F(MainMenuTest, TheMenuPaintsItsArtsAndShowsTheLoginScreenButtons) {
  CMainMenuGump* menu = OpenMainMenu();
  desk.Frame();
  ASSERT_TRUE(KeepPicture("main_menu", 640, 480, GumpHarness::Shown()));

  // The buttons over everything, each in its up art.
  struct Probe {
    int32_t x, y, art;
  } buttons[] = {{14, 146, 5519}, {555, 4, 5513}, {14, 205, 5522}, {14, 354, 5525},
                 {14, 306, 5510}, {14, 330, 5507}, {19, 392, 9013}};
  for (const Probe& b : buttons)
    EXPECT_EQ(GumpHarness::Probe(b.x + kInside, b.y + kInside), datakit::KitGumpColour(b.art)) << b.art;
  // The banner piece at (0, 4) over the background art at (0, 0).
  EXPECT_EQ(GumpHarness::Probe(3, 8), datakit::KitGumpColour(CMainMenuGump::kBannerArt));
  // The background art covers the tiled floor where no window stands over it.
  EXPECT_EQ(GumpHarness::Probe(620, 240), datakit::KitGumpColour(CMainMenuGump::kBackgroundArt));
  // The login window's frame and logo.
  EXPECT_EQ(GumpHarness::Probe(128 + 8, 288 + 8), datakit::KitGumpColour(CAcctLoginGump::kFrameArt + 0));
  EXPECT_EQ(GumpHarness::Probe(286 + kInside, 45 + kInside), datakit::KitGumpColour(CAcctLoginGump::kLogoArt));

  // The intro-movie button belongs to the login window only.
  EXPECT_FALSE(menu->IsAcctLoginGump());
  EXPECT_EQ(ButtonsWithArt(menu, 5510), 0);
  EXPECT_EQ(ButtonsWithArt(GetAccountLoginGump(), 5510), 1);
  EXPECT_EQ(ButtonsWithArt(menu, 5519), 1);
  EXPECT_EQ(GetAccountLoginGump()->parent, menu);
}

TEST_F(MainMenuTest, TheRatingsButtonFollowsTheUsersLanguage) {
  struct Case {
    const char* language;
    bool shown;
  } cases[] = {{"enu", true}, {"ENU", true}, {"eNu", true}, {"", true}, {"deu", false}, {"def", false},
               {"eng", false}, {"enUS", true}};
  for (const Case& c : cases) {
    SetProfileLanguage(c.language);
    CMainMenuGump* menu = OpenMainMenu();
    EXPECT_EQ(ButtonsWithArt(menu, 9013), c.shown ? 1 : 0) << c.language;
  }
  SetProfileLanguage(std::nullopt);
  for (auto [locale, shown] : {std::pair{"en_US.UTF-8", true}, {"de_DE.UTF-8", false}, {"C", false}}) {
    setenv("LC_ALL", locale, 1);
    EXPECT_EQ(ShowsRatingsButton(), shown) << locale;
  }
  unsetenv("LC_ALL");
}

TEST_F(MainMenuTest, OpeningTheMenuPutsThePreGameGeometryBack) {
  SetGameWindowSize(800, 600);
  g_Screen.viewOffsetX = 20;
  g_Screen.viewOffsetY = 30;
  OpenMainMenu();
  EXPECT_EQ(GetGameWindowWidth(), 640);
  EXPECT_EQ(GetGameWindowHeight(), 480);
  EXPECT_EQ(g_Screen.viewOffsetX, 0);
  EXPECT_EQ(g_Screen.viewOffsetY, 0);
}

TEST_F(MainMenuTest, TheFieldsStartFromTheRememberedAccountUnlessInTheRoomMode) {
  snprintf(g_Config.acctID, sizeof g_Config.acctID, "%s", "keeper");
  snprintf(g_Config.acctPassword, sizeof g_Config.acctPassword, "%s", "hidden");
  g_Config.rememberAcctPW = 1;
  OpenMainMenu();
  CAcctLoginGump* login = GetAccountLoginGump();
  EXPECT_EQ(login->AccountText(), "keeper");
  EXPECT_EQ(login->PasswordText(), "hidden");
  EXPECT_FALSE(g_LoginDoNotRemember);
  EXPECT_EQ(CGumpManager::focus, login->passwordField);

  SetIGREnabled(true);
  OpenMainMenu();
  login = GetAccountLoginGump();
  EXPECT_EQ(login->AccountText(), "");
  EXPECT_EQ(login->PasswordText(), "");
  EXPECT_EQ(CGumpManager::focus, login->accountField);
}

TEST_F(MainMenuTest, WithoutRememberingThePasswordThePasswordDirectivesAreForgotten) {
  g_Config.rememberAcctPW = 0;
  g_LoginDoNotRemember = false;
  OpenMainMenu();
  EXPECT_TRUE(g_LoginDoNotRemember);
  EXPECT_EQ(g_Config.rememberAcctPW, 0);
}

// Typed text reaches the account request byte for byte; Tab moves between
// the fields, each taking the alternate look in turn.
TEST_F(MainMenuTest, TypedAccountAndPasswordReachTheAccountRequest) {
  OpenMainMenu();
  desk.Frame();
  CAcctLoginGump* login = GetAccountLoginGump();
  desk.Click(login->accountField->x + 20, login->accountField->y + 10);
  EXPECT_EQ(CGumpManager::focus, login->accountField);
  EXPECT_EQ(login->accountField->alternate, 1);
  desk.Type(u"Tess_A 9");
  desk.Key(plat::kKeyTab);
  EXPECT_EQ(CGumpManager::focus, login->passwordField);
  EXPECT_EQ(login->passwordField->alternate, 1);
  EXPECT_EQ(login->accountField->alternate, 0);
  desk.Type(u"p\u00e9ss!~");
  desk.Key(plat::kKeyEnter);
  ASSERT_EQ(g_logins.size(), 1u);
  std::vector<uint8_t> expected = {0x80};
  for (const char* text : {"Tess_A 9", "p\xe9ss!~"})
    for (size_t i = 0; i < 30; ++i) expected.push_back(i < strlen(text) ? uint8_t(text[i]) : 0);
  expected.push_back(0x2A);
  EXPECT_EQ(g_logins[0], expected);

  desk.Key(plat::kKeyTab);
  EXPECT_EQ(CGumpManager::focus, login->accountField);
  EXPECT_EQ(login->accountField->alternate, 1);
  EXPECT_EQ(login->passwordField->alternate, 0);

  // Escape starts again at a fresh main menu.
  const LiveRef<CMainMenuGump> old = GetMainMenu();
  ASSERT_NE(old.get(), nullptr);
  desk.Key(plat::kKeyEscape);
  EXPECT_EQ(old.get(), nullptr) << "the old menu closed";
  ASSERT_NE(GetMainMenu(), nullptr);
  ASSERT_NE(GetAccountLoginGump(), nullptr);
  EXPECT_EQ(GetAccountLoginGump()->AccountText(), "");
}

TEST_F(MainMenuTest, TheNextArrowBlinksOnlyWithBothFieldsFilled) {
  OpenMainMenu();
  CAcctLoginGump* login = GetAccountLoginGump();
  login->accountField->SetText("someone");
  desk.Frame();
  EXPECT_EQ(login->nextArrow->flashArt, 0);
  CGumpManager::SetFocus(login->passwordField);
  desk.Type(u"x");
  desk.Frame();
  EXPECT_EQ(login->nextArrow->flashArt, CAcctLoginGump::kNextHover);
  EXPECT_EQ(login->nextArrow->flashOffPeriod, 12);
  EXPECT_EQ(login->nextArrow->flashOnPeriod, 6);
  // Clicking the arrow logs in.
  desk.Click(login->nextArrow->x + kInside, login->nextArrow->y + kInside);
  EXPECT_EQ(g_logins.size(), 1u);
}

TEST(Verinfo, TheFirstTagLineGivesThePatchNumber) {
  struct Case {
    const char* text;
    int32_t patch;
  } cases[] = {
      {"Win32_VTM3D_FanEvent 42\n", 42},
      {"Win32_VTM3D 41\n", 41},
      {"launcher\nWin32_KO_Gold\t 7\nWin32_KOVL 8\n", 7},
      {"Win32_client_555 -3", -3},
      {"Win32_QRN2D x12\nWin32_QRN3D 5\n", -1},
      {"no tag here\n", -1},
      {"", -1},
      {"Win32_KOVL 99999999999\n", -1},
      {"Win32_VTM2D_FanEvent12\n", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVerinfoPatchNumber(c.text), c.patch) << c.text;
  // A tag past the 127th character of a long line starts no line.
  std::string longLine(127, 'x');
  EXPECT_EQ(ParseVerinfoPatchNumber(longLine + "Win32_KOVL 5\n"), -1);
}

TEST_F(MainMenuTest, TheVersionLineCarriesTheInstallationsPatchNumber) {
  EXPECT_EQ(ReadVerinfoPatchNumber(), datakit::kDemoPatchNumber);
  const std::string line = BuildVersionLine();
  EXPECT_EQ(line.rfind("KO Version ", 0), 0u) << line;
  EXPECT_NE(line.find(" (Patch 42)"), std::string::npos) << line;
}

}  // namespace
}  // namespace gumptest
