// The main menu: the first full-screen window of the client and the one every
// road out of the world or out of a failed login returns to. Opening it puts
// the client back into its pre-game state (a 640x480 game area at no
// offset, the in-world flags cleared), paints the login-screen background
// and hosts the account login window. The row of login-screen buttons (quit,
// web pages, intro movie, credits, ratings board) is shared by every screen
// of the login road through AddLoginScreenButtons. One exists at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gumps/ButtonGump.h"

class CAcctLoginGump;

class CMainMenuGump : public CGump {
 public:
  static constexpr int32_t kTileArt = 3604;
  static constexpr int32_t kBackgroundArt = 5500;
  static constexpr int32_t kBannerArt = 5536;
  // The game window and game area the menu sets.
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 480;

  CMainMenuGump();
  ~CMainMenuGump() override;

  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t px, int32_t py) override;
  void OnChildEnter() override;
  void Update() override;
  // Only its children's steps.
  bool StepsOnItsOwn() override;
  // Its hover sets the plain pointer, which a second time changes nothing.
  bool StepsUnderPointer() override { return false; }
  bool IsInGameArea() override { return true; }
  bool IsClosable() override { return false; }

  // A window the menu owns and deletes with itself.
  LiveRef<CGump> ownedChild;
  // While set, the menu itself is never hit.
  CGump* hitBlocker = nullptr;
};

// The current main menu, or null.
CMainMenuGump* GetMainMenu();
// A new main menu added as a top-level window and made current (an open one
// is deleted first).
CMainMenuGump* OpenMainMenu();
void CloseMainMenu();

// A login screen's one frame: 640 by 480, cleared, drawn at full width.
Image16& MakeLoginScreenFrame(CGump* gump);

// The login-screen buttons, in their order: account page, quit, registration
// page, support page, intro movie (only on a window that answers
// IsAcctLoginGump), credits, ratings board (only under the language rule).
void AddLoginScreenButtons(CGump* window);

// A push button of a login screen with its up, down and hover arts, added to
// `parent`.
CButtonGump* AddLoginScreenButton(CGump* parent, int32_t x, int32_t y, GumpCommand command, int32_t up,
                                  int32_t down, int32_t hover, int32_t tooltip);

// A login screen's step: each child's own step in turn; the screen's look is
// kept unless a child's step changed it.
void StepLoginScreenChildren(CGump* window);
// Whether any of those steps would change anything while nothing else
// happens: the screen itself changes nothing.
bool LoginScreenChildrenStepOnTheirOwn(CGump* window);

// What the buttons run. The quit and web-page commands are here; the intro
// movie and the credits roll join with their windows.
struct LoginScreenCommands {
  GumpCommand accountPage;
  GumpCommand quit;
  GumpCommand registrationPage;
  GumpCommand supportPage;
  GumpCommand introMovie;
  GumpCommand credits;
  GumpCommand ratingsPage;
};
extern LoginScreenCommands g_LoginScreenCommands;

// The user's language as the system's profile names it (at most three
// letters, "def" when none is set): from the platform's locale, or the value
// a test puts in place (nullopt puts the locale back).
std::string ProfileLanguage();
void SetProfileLanguage(std::optional<std::string> value);
// The ratings-board button's rule: an empty value or one beginning with
// "enu" in any case.
bool ShowsRatingsButton();

// The "Log in" action of the main menu and the account login window (Enter,
// the Next arrow): the login flow installs it; by default nothing happens.
using LogInAction = void (*)();
extern LogInAction g_LogInAction;
