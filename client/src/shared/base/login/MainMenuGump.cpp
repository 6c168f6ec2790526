/*
 * Builds the 640x480 main menu and supplies the frame, buttons and child stepping that login
 * screens share. OpenMainMenu deletes the current menu, constructs a new one and then records it
 * in g_mainMenu. The constructor does the real work: it clears the in-world flags, resets the
 * window geometry, paints the art, opens the account login window as its child and adds the
 * buttons. Those come from one table whose rows point into g_LoginScreenCommands, and Enter passed
 * up from a child runs g_LogInAction.
 */
#include "login/MainMenuGump.h"

#include <algorithm>
#include <cctype>

#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "login/AcctLoginGump.h"
#include "login/Logout.h"
#include "net/AccountPackets.h"
#include "net/ClientSock.h"
#include "net/NetServices.h"
#include "net/PacketManager.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "render/GumpArt.h"

namespace {

// Set by OpenMainMenu and cleared by the menu's destructor, so it does not outlive the menu,
// whichever code deletes it.
CMainMenuGump* g_mainMenu = nullptr;
// While this holds a value it wins over the locale; nullopt means the locale is asked on each
// call.
std::optional<std::string> g_profileLanguage;

// The addresses of the login screens' web pages.
constexpr const char* kAccountPage = "https://account.kestra-online.example";
constexpr const char* kRegistrationPage = "https://register.kestra-online.example";
constexpr const char* kSupportPage = "https://support.kestra-online.example";
constexpr const char* kRatingsPage = "https://ratings.kestra-online.example";

void OpenPage(const char* address) {
  LeaveFullScreenForExternal();
  OpenWebPage(address);
}

// Quitting from a login screen: nothing is saved before the world.
void ExitFromLoginScreen(CGump*) { ExitClient(); }

enum class ButtonRule : uint8_t { Always, AccountWindowOnly, LanguageRule };

struct LoginScreenButton {
  int32_t x, y;
  int32_t up, down, hover;
  int32_t tooltip;
  // A pointer to a member, not the command itself: the command is looked up when a button is
  // built, so replacing an entry in g_LoginScreenCommands reaches the screens opened afterwards.
  GumpCommand LoginScreenCommands::*command;
  ButtonRule rule;
};

const LoginScreenButton kLoginScreenButtons[] = {
    {14, 146, 5519, 5521, 5520, 100000, &LoginScreenCommands::accountPage, ButtonRule::Always},
    {555, 4, 5513, 5515, 5514, 100011, &LoginScreenCommands::quit, ButtonRule::Always},
    {14, 205, 5522, 5524, 5523, 100001, &LoginScreenCommands::registrationPage, ButtonRule::Always},
    {14, 354, 5525, 5527, 5526, 100002, &LoginScreenCommands::supportPage, ButtonRule::Always},
    {14, 306, 5510, 5512, 5511, 100005, &LoginScreenCommands::introMovie, ButtonRule::AccountWindowOnly},
    {14, 330, 5507, 5509, 5508, 100006, &LoginScreenCommands::credits, ButtonRule::Always},
    {19, 392, 9013, 9013, 9013, CGump::kTooltipFromArt, &LoginScreenCommands::ratingsPage, ButtonRule::LanguageRule},
};

// The profile's three-letter language from a POSIX locale: the language
// and the first letter of the territory ("en_US" is "enu", "en_GB" "eng").
std::string LanguageFromLocale(const std::string& locale) {
  // These locales name no language, so they give "def" and not letters cut from their own names.
  if (locale.empty() || locale == "C" || locale == "POSIX") return "def";
  std::string code;
  // The codeset or modifier ends the scan and the underscore is dropped: "en_US.UTF-8" becomes
  // "enus" and is cut to "enu". A locale without a territory stays short, so "fr" gives "fr".
  for (char c : locale) {
    if (c == '.' || c == '@') break;
    if (c != '_') code += char(std::tolower(static_cast<unsigned char>(c)));
  }
  return code.substr(0, 3);
}

}  // namespace

// The entries are matched to the members of LoginScreenCommands by position, so the order here
// must follow the declaration in the header.
LoginScreenCommands g_LoginScreenCommands = {
    [](CGump*) { OpenPage(kAccountPage); },
    ExitFromLoginScreen,
    [](CGump*) { OpenPage(kRegistrationPage); },
    [](CGump*) { OpenPage(kSupportPage); },
    [](CGump*) { ReplayIntro(); },
    [](CGump*) { ShowCredits(); },
    [](CGump*) { OpenPage(kRatingsPage); },
};

LogInAction g_LogInAction = nullptr;

std::string ProfileLanguage() {
  // The profile's buffer holds four bytes: three letters and the end.
  const std::string value = g_profileLanguage ? *g_profileLanguage : LanguageFromLocale(plat::MessagesLocale());
  return value.substr(0, 3);
}

void SetProfileLanguage(std::optional<std::string> value) { g_profileLanguage = std::move(value); }

// ProfileLanguage has already cut the value to three letters, so a plain comparison works as a
// prefix test: "ENU-x" arrives as "ENU" and matches, while the locale "en_GB" gives "eng" and does
// not.
bool ShowsRatingsButton() {
  std::string value = ProfileLanguage();
  for (char& c : value) c = char(std::tolower(static_cast<unsigned char>(c)));
  return value.empty() || value == "enu";
}

void AddLoginScreenButtons(CGump* window) {
  for (const LoginScreenButton& b : kLoginScreenButtons) {
    // The window being filled answers for itself here, so one table serves all the login screens.
    if (b.rule == ButtonRule::AccountWindowOnly && !window->IsAcctLoginGump()) continue;
    if (b.rule == ButtonRule::LanguageRule && !ShowsRatingsButton()) continue;
    AddLoginScreenButton(window, b.x, b.y, g_LoginScreenCommands.*b.command, b.up, b.down, b.hover, b.tooltip);
  }
}

CButtonGump* AddLoginScreenButton(CGump* parent, int32_t x, int32_t y, GumpCommand command, int32_t up,
                                  int32_t down, int32_t hover, int32_t tooltip) {
  auto* button = new CButtonGump(x, y, parent, CButtonGump::kPush, 0, command, up, down, 0);
  button->hoverArt = hover;
  button->tooltipNumber = tooltip;
  CGumpManager::AddGump(button, parent);
  return button;
}

void StepLoginScreenChildren(CGump* window) {
  for (CGump* c = window->firstChild; c;) {
    // The next sibling is taken before the step, since a child's step may remove that child from
    // the list.
    CGump* after = c->next;
    CGump::StepUpdate(c);
    c = after;
  }
  CGump::KeptLook();
}

bool LoginScreenChildrenStepOnTheirOwn(CGump* window) {
  for (CGump* c = window->firstChild; c; c = c->next)
    if (c->StepsOnItsOwn()) return true;
  return false;
}

Image16& MakeLoginScreenFrame(CGump* gump) {
  gump->width = 640;
  gump->height = 480;
  gump->rowLength = gump->width;
  gump->AllocateFrames(1);
  return gump->MakeFrameBitmap(0, gump->width, gump->height);
}

CMainMenuGump* GetMainMenu() { return g_mainMenu; }

// The old menu goes first and g_mainMenu is set last, so GetMainMenu returns null while the new
// menu's constructor runs, including while it opens the account window.
CMainMenuGump* OpenMainMenu() {
  CloseMainMenu();
  auto* menu = new CMainMenuGump;
  CGumpManager::AddGump(menu, nullptr);
  g_mainMenu = menu;
  return menu;
}

// With no menu open this deletes null, which does nothing; otherwise the destructor resets
// g_mainMenu.
void CloseMainMenu() { delete g_mainMenu; }

CMainMenuGump::CMainMenuGump() {
  className = "MainMenu gump";
  // Must come before the login fields are filled below, so that they start without the previous
  // account and password.
  if (IsIGREnabled()) {
    g_Config.acctID[0] = 0;
    g_Config.acctPassword[0] = 0;
  }

  // Back to the pre-game geometry.
  gInWorld = 0;
  gWorldEntered = 0;
  g_Screen.viewOffsetX = 0;
  g_Screen.viewOffsetY = 0;
  SetGameWindowSize(kWidth, kHeight);
  DrawManager::RequestFullRedraw();
  if (g_Screen.fullScreen) {
    LeaveFullScreen();
    EnterFullScreen();
  }
  CGumpManager::ResetDrawSurface();
  ResizeClientArea(kWidth, kHeight);
  DrawManager::RequestFullRedraw();

  gumpArtId = kBackgroundArt;
  Image16& frame = MakeLoginScreenFrame(this);
  ClearBackBufferRows();
  // Painted from back to front: the tiles fill the frame, the background goes over them and the
  // banner last, four pixels down.
  TileGumpArt(kTileArt, frame);
  DrawGumpArt(SpanCopyTransparent, kBackgroundArt, 0, 0, frame.data(), frame.width, frame.height);
  DrawGumpArt(SpanCopyTransparent, kBannerArt, 0, 4, frame.data(), frame.width, frame.height);

  CAcctLoginGump* login = OpenAccountLoginGump(this);
  if (g_Config.acctID[0]) {
    login->accountField->SetText(g_Config.acctID);
    login->accountField->Redraw();
  }
  // The password is filled in independently of the account name, and only when the configuration
  // says to remember it.
  if (g_Config.rememberAcctPW) {
    login->passwordField->SetText(g_Config.acctPassword);
    login->passwordField->Redraw();
  }
  AddLoginScreenButtons(this);
}

CMainMenuGump::~CMainMenuGump() {
  // The reference becomes empty when the window is deleted elsewhere, so the child is not deleted
  // twice.
  if (ownedChild) delete ownedChild.get();
  // Only the current menu clears the pointer; deleting another instance leaves it alone.
  if (g_mainMenu == this) g_mainMenu = nullptr;
}

bool CMainMenuGump::HitTest(int32_t px, int32_t py) {
  return visible && !hitBlocker && InsideOwnRectangle(px, py);
}

void CMainMenuGump::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CMainMenuGump::OnRButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CMainMenuGump::OnMouseOver(int32_t, int32_t) { MouseManager::SetCursorType(MouseManager::kCursorNormal); }

void CMainMenuGump::OnChildEnter() {
  if (g_LogInAction) g_LogInAction();
}

void CMainMenuGump::Update() { StepLoginScreenChildren(this); }

bool CMainMenuGump::StepsOnItsOwn() { return LoginScreenChildrenStepOnTheirOwn(this); }
