// The options window: ten tabs of option rows laid out from the localised
// section "options", the macro editor on tab 4 and the speech filters (the
// ignore list, the profanity list and the filter password) on tab 9. Nothing
// changes until Apply or Okay: then every row writes its option back, the
// edited macros replace the live ones, the filter lists are stored and
// everything is saved; a notice tells when an option waits for a restart.
//
// The window composes its frame, tabs and rows into its own picture; the
// buttons and the tab 4 and tab 9 controls are children, each in a group:
// group 0 always shows, the others only while the window's group is theirs
// (4 the macro editor, 9 the filters, 50 the new-password page, 60 the
// password prompt, 99 hidden).
//
// The layout section is a list of texts: entry 0 the restart notice; then
// "##", "#TABn", name, description start a tab; a label followed by its type
// ("#CHECKBOX", "#COLOR", "#HUE", "#RADIO[a|b]", "#UNIFONT", "#SLIDER[min-max]",
// "#DUMMY", each with "%" and the option key) adds a row; "#END", a missing
// entry or anything malformed ends the layout.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gumps/Gump.h"
#include "gumps/ResizeGump.h"
#include "options/OptionItem.h"

class CButtonGump;
class CToggleControlGump;
class CInputControlGump;
class CEditListGump;
class CUnicodeEditListGump;
class LanguageSection;
struct OptionsMacroEdit;

constexpr int32_t kOptionsTabCount = 10;

// The layout as read from the section's texts.
struct OptionsLayoutRow {
  int32_t tab = 0;
  std::u16string label;   // as written ("#" and a number for a localised string)
  std::u16string type;
};
struct OptionsLayout {
  std::u16string restartNotice;
  std::array<std::u16string, kOptionsTabCount> names, descriptions;
  std::array<bool, kOptionsTabCount> present{};
  std::vector<OptionsLayoutRow> rows;
};
// Reads texts 0, 1, 2... of the list or the section.
OptionsLayout ReadOptionsLayout(const std::vector<std::u16string>& texts);
OptionsLayout ReadOptionsLayout(LanguageSection* section);

class OptionsGump : public CGump, public OptionsScrollOwner {
 public:
  static constexpr int32_t kGumpId = 5000;
  static constexpr int32_t kFrameArt = 2600, kLeftArt = 202, kRightArt = 203;
  // The window is as tall as its frame: the 30 empty rows below it, which a
  // taller window kept, took its bottom edge off a 640 x 480 screen once it
  // opened below the menu bar.
  static constexpr int32_t kFrameWidth = 550, kFrameHeight = 450, kHeight = kFrameHeight;
  static constexpr int32_t kRowsTop = 104, kRowsBottom = 400;
  static constexpr int32_t kButtonsY = 405;
  static constexpr int32_t kScrollX = 565, kScrollY = 45, kScrollHeight = 360;
  static constexpr int32_t kTabTops[5] = {45, 111, 177, 243, 309};
  // Tab arts, shown and selected; tab 2 has none.
  static constexpr int32_t kTabArts[kOptionsTabCount][2] = {{218, 217}, {220, 219}, {0, 0},     {224, 223},
                                                            {237, 236}, {226, 225}, {228, 227}, {230, 229},
                                                            {232, 231}, {235, 234}};
  enum Command : int32_t {
    kCheckPassword = 1, kShowProfanity = 2, kNewPasswordPage = 3, kBackToFilters = 4, kSetPassword = 5,
    kNewMacro = 10, kDeleteMacro = 11, kPreviousMacro = 12, kNextMacro = 13,
    kCancel = 20, kOkay = 21, kApply = 22, kDefaults = 23,
  };
  enum Group : uint8_t { kMacroGroup = 4, kFilterGroup = 9, kNewPasswordGroup = 50, kPromptGroup = 60, kHiddenGroup = 99 };
  static constexpr int32_t kMaxIgnored = 20, kMaxProfanity = 80;

  OptionsGump();
  ~OptionsGump() override;

  void SelectTab(int32_t tab);
  void Redraw();
  void Apply();
  void ResetTabToDefaults();
  void HandleButtonPress(int32_t id);
  void ShowMacro();
  void OnMacroControlChanged(CGump* control);

  // The hue picker's answer for the row waiting for a colour (-1 cancelled).
  static void OnHuePicked(int32_t hue);
  // Opens the hue picker for a colour row.
  void PickColourFor(OptionItem* item, int32_t hue);
  bool HuePickerOpen() const;
  void CloseHuePicker();

  void Draw(const ScreenRect& dirty) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnChildKey(CGump* child) override { OnMacroControlChanged(child); }
  void OnCommand(int32_t id) override { HandleButtonPress(id); }
  bool IsOptions() override { return true; }
  // Over a tab, the name of its page (the tab's picture may not say it: the
  // selected tabs share theirs with the property window's icon).
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;
  void OnScroll(int32_t position, int32_t range, OptScrollBar* bar) override;
  void ScrollStep(int32_t step, OptScrollBar* bar) override;

  // The rows of a tab, in layout order.
  std::vector<OptionItem*> RowsOf(int32_t tab) const;
  // The tab whose art lies under the point, or -1.
  int32_t TabAt(int32_t x, int32_t y) const;
  int32_t TabX(int32_t tab) const;

  OptionsLayout layout;
  std::vector<std::unique_ptr<OptionItem>> rows;
  int32_t currentTab = -1;
  int32_t firstRow = 0;
  int32_t scrollRange = 0;
  bool held = false;
  int32_t pressX = 0, pressY = 0;
  OptionItem* heldRow = nullptr;
  int32_t heldTop = 0;
  bool changed = false;
  OptScrollBar* scrollBar = nullptr;
  OptionItem* waitingColour = nullptr;
  LiveRef<CGump> huePicker;

  // Tab 9.
  CInputControlGump* passwordField = nullptr;
  CButtonGump* passwordButton = nullptr;
  CEditListGump* ignoreList = nullptr;
  CToggleControlGump* obscenityToggle = nullptr;
  CToggleControlGump* filterPasswordToggle = nullptr;
  CUnicodeEditListGump* profanityList = nullptr;
  CGump* profanityLabel = nullptr;
  CButtonGump* profanityButton = nullptr;
  CInputControlGump* newPassword[2] = {};

  // Tab 4.
  std::unique_ptr<OptionsMacroEdit> macros;
  CToggleControlGump* ctrlToggle = nullptr;
  CToggleControlGump* altToggle = nullptr;
  CToggleControlGump* shiftToggle = nullptr;
  CInputControlGump* keyField = nullptr;

 private:
  void BuildRows();
  void BuildButtons();
  void BuildFilterTab();
  void BuildMacroTab();
  void StartMacroEdit();
  void ApplyMacros();
  void ApplyFilters();
  // Labels of the first rows of a tab drawn once into images at places.
  void AddLabelImages(int32_t tab, const int32_t (*places)[2], int32_t count);
  void ShowGroup(uint8_t group);
  void HandleFilterButton(int32_t id);
  void HandleMacroButton(int32_t id);
  int32_t VisibleRowAt(int32_t y, int32_t* top) const;
};

// A command button of the window in a group: it tells the window its id.
CButtonGump* AddOptionsButton(OptionsGump* owner, int32_t x, int32_t y, int32_t up, int32_t down, int32_t hover,
                              int32_t id, uint8_t group);
// An on/off toggle of the tab 4 and tab 9 pages (arts 2151, 2153, hover 2154).
CToggleControlGump* AddOptionsToggle(OptionsGump* owner, int32_t x, int32_t y, bool on, uint8_t group);

// Opens the options window (gump 5000) as the menu and the desktop do: filed
// under the parent (top-level when null), then announced to the automation
// interface, which may close it inside the event. The window, or null when
// it is gone by then.
CGump* OpenOptionsGump(CGump* parent);
// The window's place in the program: the gump opener, the option saver
// the shell calls, and their removal.
void InstallOptions();
void RemoveOptions();
