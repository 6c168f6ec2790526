/*
 * Builds the account login window, reacts to its keys and clicks, and makes the version line it
 * shows. The constructor creates the labels, the two text fields and the next arrow, and the
 * handlers afterwards work on those same fields. Enter and the arrow both end in g_LogInAction,
 * while Escape goes to ReturnToMainMenu. Update works out the arrow's flash from the two fields
 * before it steps the children. The version line comes from a chain of helpers that read
 * "verinfo", find its edition line and parse a number, with -1 standing for any failure on the
 * way.
 */
#include "login/AcctLoginGump.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/Verinfo.h"
#include "data/FileManager.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "login/LoginFlow.h"
#include "login/LoginState.h"
#include "net/AccountPackets.h"
#include "login/MainMenuGump.h"
#include "render/GumpArt.h"

namespace {

// Set only once the constructor has returned, so code that runs during construction does not find
// the new window through GetAccountLoginGump.
CAcctLoginGump* g_accountGump = nullptr;

// Lines are read up to this many characters; the rest of a longer line is
// part of it, never a line of its own.
constexpr size_t kVerinfoLine = 127;

// A decimal integer after optional white space, as a scan with "%d" reads
// it; false when there is none or it does not fit an int.
bool ReadDecimal(std::string_view text, int32_t* value) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  // The sum is kept in 64 bits and tested after each digit, so a long run of digits stops early
  // instead of overflowing. The test lets 2147483648 through because -2147483648 fits an int; the
  // range check after the sign is applied then refuses the positive one.
  int64_t n = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    n = n * 10 + (text[i] - '0');
    if (n > int64_t(INT32_MAX) + 1) return false;
  }
  n = negative ? -n : n;
  if (n > INT32_MAX || n < INT32_MIN) return false;
  *value = int32_t(n);
  return true;
}

// A label: a picker-mode field that never takes the focus, showing a text.
CInputControlGump* AddLabel(CGump* parent, int32_t x, int32_t y, int32_t w, int32_t font, uint16_t hue,
                            const char* text) {
  auto* label = CInputControlGump::CInputControlGumpPlain(x, y, parent, w, 30, CInputFieldGump::kModePicker,
                                                          CAcctLoginGump::kFieldLength, font, hue, 0, 0, 0);
  label->SetText(text);
  label->Redraw();
  CGumpManager::AddGump(label, parent);
  return label;
}

// A field of the login subclass, 210 by 30, its text at the given margins.
CInputControlSub* AddField(CGump* parent, int32_t x, int32_t y, uint8_t topMargin, int32_t tooltip) {
  auto* field = new CInputControlSub(x, y, parent, CInputControlSub::kFrameArt, 0, CInputFieldGump::kModeText,
                                     CAcctLoginGump::kFieldLength, CAcctLoginGump::kFieldFont,
                                     CAcctLoginGump::kTextHue, 1, 0, 210);
  field->height = 30;
  // The bitmap takes its size from the field, so the height has to be set first.
  field->MakeFrameBitmap(0, field->width, field->height);
  field->leftMargin = 7;
  field->topMargin = topMargin;
  field->tooltipNumber = tooltip;
  field->Redraw();
  CGumpManager::AddGump(field, parent);
  return field;
}

}  // namespace

const char kLegalNotice[] = "Kestra Online (c) its makers. All rights reserved.";

// The number may be followed by other text: a rest of " 12 x" gives 12, while "x12" gives -1. A
// line that really says -1 cannot be told from a failure.
int32_t ParseVerinfoPatchNumber(std::string_view text) {
  std::string_view rest;
  if (!FindEditionLine(text, kVerinfoLine, &rest)) return -1;
  int32_t number = -1;
  return ReadDecimal(rest, &number) ? number : -1;
}

int32_t ReadVerinfoPatchNumber() {
  KOFile* file = FileManager::open("verinfo", "r");
  if (!file) return -1;
  // A negative size is raised to 0 before the cast, which would otherwise turn it into a huge
  // length.
  std::string text(size_t(std::max(FileManager::getOpenFileSize(file), 0)), '\0');
  // The text is cut to what was really read, so a short read leaves no zero bytes at the end for
  // the parser.
  text.resize(FileManager::read(text.data(), 1, text.size(), file));
  FileManager::close(file);
  return ParseVerinfoPatchNumber(text);
}

std::string BuildVersionLine() {
  char line[128];
  snprintf(line, sizeof line, "KO Version %s", CVersionManager::GetVersionString());
  // The text is copied out here because the same buffer is used again for the patch part.
  std::string text = line;
  const int32_t patch = ReadVerinfoPatchNumber();
  if (patch == -1) {
    text += " (Patch Unknown)";
  } else {
    snprintf(line, sizeof line, " (Patch %d)", patch);
    text += line;
  }
  return text;
}

CAcctLoginGump* GetAccountLoginGump() { return g_accountGump; }

CAcctLoginGump* OpenAccountLoginGump(CMainMenuGump* menu) {
  auto* gump = new CAcctLoginGump;
  g_accountGump = gump;
  CGumpManager::AddGump(gump, menu);
  return gump;
}

CAcctLoginGump::CAcctLoginGump() {
  className = "AcctLogin gump";
  gumpArtId = 1040;
  tooltipNumber = kNoTooltip;
  Image16& frame = MakeLoginScreenFrame(this);
  DrawResizePicInRect(128, 288, 451, 157, kFrameArt, frame);
  DrawGumpArt(SpanCopyTransparent, kLogoArt, 286, 45, frame.data(), frame.width, frame.height);

  AddLabel(this, 250, 303, 320, 2, kTextHue, "Log in to Kestra Online");
  // The temporary string lives until the end of the whole statement, so its pointer stays good
  // throughout the call.
  AddLabel(this, 200, 419, 360, 9, kTextHue, BuildVersionLine().c_str())->tooltipNumber = kNoTooltip;
  AddLabel(this, 200, 453, 360, 6, 1153, kLegalNotice);
  AddLabel(this, 180, 343, 160, 2, kTextHue, "Account Name");
  accountField = AddField(this, 328, 343, 0, 100009);
  AddLabel(this, 180, 383, 140, 2, kTextHue, "Password");
  passwordField = AddField(this, 328, 383, 2, 100010);
  // AddField has already drawn the field as ordinary text, so it is drawn again once it is marked
  // as a password.
  passwordField->password = 1;
  passwordField->Redraw();

  CGumpManager::ReleaseFocus();
  // The focus starts in the password field unless IsIGREnabled says otherwise; the mark that
  // OnChildTab moves is not touched here.
  CGumpManager::SetFocus(IsIGREnabled() ? accountField : passwordField);

  // Remember-password: a window opened without it forgets the stored
  // password in the global file.
  if (g_Config.rememberAcctPW) {
    g_LoginDoNotRemember = false;
  } else {
    g_LoginDoNotRemember = true;
    g_Config.rememberAcctPW = 0;
    saveGlobalConfigDirective(kCfgRememberAcctPW, "no");
    saveGlobalConfigDirective(kCfgAcctPassword, "");
    saveGlobalConfigDirective(kCfgNumPassTries, "-1");
  }

  // The action is looked up at each press, not when the window is built, so it may be set later;
  // while it is null the arrow does nothing.
  nextArrow = new CButtonGump(610, 445, this, CButtonGump::kPush, 0, [](CGump*) {
    if (g_LogInAction) g_LogInAction();
  }, kNextUp, kNextDown, 0);
  nextArrow->hoverArt = kNextHover;
  nextArrow->tooltipNumber = 100008;
  nextArrow->flashOffPeriod = kNextFlashOff;
  nextArrow->flashOnPeriod = kNextFlashOn;
  CGumpManager::AddGump(nextArrow, this);
  AddLoginScreenButtons(this);
}

CAcctLoginGump::~CAcctLoginGump() {
  // A newer window may already have taken the pointer, and the end of an older one must not clear
  // it.
  if (g_accountGump == this) g_accountGump = nullptr;
}

bool CAcctLoginGump::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }

void CAcctLoginGump::OnLButtonDown(int32_t, int32_t) { BringToFront(false); }
void CAcctLoginGump::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CAcctLoginGump::OnRButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }

void CAcctLoginGump::OnChildEnter() {
  if (g_LogInAction) g_LogInAction();
}

// Escape starts again at a fresh main menu with no connection. The new menu
// replaces this window's, and this window with it: nothing of it is touched
// after.
void CAcctLoginGump::OnChildEscape() { ReturnToMainMenu(); }

// Moves the focus and the "alternate" mark to the other field. The old focus is read first,
// because ReleaseFocus would lose it. Anything but the account field, null included, counts as the
// password field, so Tab then leads to the account field.
void CAcctLoginGump::OnChildTab() {
  CGump* had = CGumpManager::focus;
  BringToFront(false);
  CGumpManager::ReleaseFocus();
  CInputControlSub* from = had == accountField ? accountField : passwordField;
  CInputControlSub* to = from == accountField ? passwordField : accountField;
  from->alternate = 0;
  from->Redraw();
  to->alternate = 1;
  CGumpManager::SetFocus(to);
  to->Redraw();
}

// Moves only the "alternate" mark to the pressed field. The first test also makes the cast valid,
// since both fields are CInputControlSub; a field that already has the mark needs no redraw.
void CAcctLoginGump::OnChildPressed(CGump* child) {
  if (child != accountField && child != passwordField) return;
  auto* pressed = static_cast<CInputControlSub*>(child);
  if (pressed->alternate) return;
  CInputControlSub* other = pressed == accountField ? passwordField : accountField;
  pressed->alternate = 1;
  other->alternate = 0;
  pressed->Redraw();
  other->Redraw();
}

std::string CAcctLoginGump::AccountText() const { return accountField->Text(); }
std::string CAcctLoginGump::PasswordText() const { return passwordField->Text(); }

void CAcctLoginGump::SetFieldsFromAutomation(const char* account, const char* password) {
  accountField->SetTextFromAutomation(account);
  passwordField->SetTextFromAutomation(password);
  // Read back from the field and not taken from the argument, so that AccountFromLibrary compares
  // two texts that came out of the same field.
  libraryAccount = AccountText();
}

int32_t CAcctLoginGump::ArrowFlashArt() const {
  // The first character is the terminating zero when a field is empty, so one empty field is
  // enough to give 0 and stop the flash.
  return accountField->Text()[0] && passwordField->Text()[0] ? kNextHover : 0;
}

void CAcctLoginGump::Update() {
  // The arrow's own step tells whether its look changed with this.
  nextArrow->flashArt = ArrowFlashArt();
  StepLoginScreenChildren(this);
}

// Only compares and stores nothing: the new art is left for Update to set, so a change is still
// reported until Update has run.
bool CAcctLoginGump::StepsOnItsOwn() {
  return nextArrow->flashArt != ArrowFlashArt() || LoginScreenChildrenStepOnTheirOwn(this);
}
