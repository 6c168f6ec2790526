// The account login window: the part of the main menu where the player
// types the account name and password and starts the login, with the client
// version line built from the client version and the patch number that the
// launcher leaves in the "verinfo" file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gumps/ButtonGump.h"

class CInputControlGump;
class CInputControlSub;
class CMainMenuGump;

class CAcctLoginGump : public CGump {
 public:
  static constexpr int32_t kFrameArt = 5054;
  static constexpr int32_t kLogoArt = 1418;
  static constexpr int32_t kNextUp = 5540, kNextHover = 5541, kNextDown = 5542;
  static constexpr int32_t kNextFlashOff = 12, kNextFlashOn = 6;
  static constexpr int32_t kFieldLength = 16;
  static constexpr int32_t kFieldFont = 5;
  static constexpr uint16_t kTextHue = 847;

  CAcctLoginGump();
  ~CAcctLoginGump() override;

  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnChildTab() override;
  void OnChildEnter() override;
  void OnChildEscape() override;
  void OnChildPressed(CGump* child) override;
  void Update() override;
  // The arrow's flash starting or ending, or a child's own step.
  bool StepsOnItsOwn() override;
  // The plain hover of every window, and no click to check.
  bool StepsUnderPointer() override { return false; }
  bool IsInGameArea() override { return true; }
  bool IsClosable() override { return false; }
  bool IsAcctLoginGump() override { return true; }

  // The typed texts.
  std::string AccountText() const;
  std::string PasswordText() const;
  // Both fields filled as the automation library's text command fills one,
  // past what a player could type into them.
  void SetFieldsFromAutomation(const char* account, const char* password);
  // The account field holds what the library filled in: that account is
  // the library's, and the login does not remember it for the person at
  // the keys.
  bool AccountFromLibrary() const { return libraryAccount && AccountText() == *libraryAccount; }

  CButtonGump* nextArrow = nullptr;
  CInputControlSub* accountField = nullptr;
  CInputControlSub* passwordField = nullptr;
  // Never made by this window: the login reads null as "do not remember".
  CGump* rememberToggle = nullptr;
  std::optional<std::string> libraryAccount;

 private:
  // The arrow flashes while both fields hold text.
  int32_t ArrowFlashArt() const;
};

// The legal notice under the version line.
extern const char kLegalNotice[];

// The current account login window, or null.
CAcctLoginGump* GetAccountLoginGump();
// Makes the window as the menu's child, fills its fields from the
// remembered account and password and makes it current.
CAcctLoginGump* OpenAccountLoginGump(CMainMenuGump* menu);

// The patch number of the first edition-tag line of a "verinfo" text, -1
// when no line begins with a tag or its number cannot be read.
int32_t ParseVerinfoPatchNumber(std::string_view text);
// The same for the installation's "verinfo" file (-1 when it is missing).
int32_t ReadVerinfoPatchNumber();
// "KO Version <version> (Patch <n>)", or "(Patch Unknown)".
std::string BuildVersionLine();
