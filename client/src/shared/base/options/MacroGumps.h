// The macro editor of the options window: a scrolling list of up to ten
// action rows. Each row has an action chooser and, by action, a second
// chooser (direction, window, skill, spell or hand) or a text field; the
// choosers open a drop-down list of their choices at the pointer. The list
// always ends with one empty row while it holds fewer than ten actions, and
// tells its owner (the options window, through OnChildKey) after every
// change; the owner reads the actions back with ReadActions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gumps/Gump.h"
#include "options/Macros.h"

class CButtonGump;
class CInputControlGump;
class CUnicodeInputControlGump;
class CMacroListGump;

class CMacroCmdGump : public CGump {
 public:
  static constexpr int32_t kWidth = 270, kHeight = 26;
  static constexpr int32_t kChooserX = 4, kChooserY = 4;
  static constexpr int32_t kActionWidth = 120, kArgumentWidth = 138, kFieldHeight = 18;
  static constexpr int32_t kTextUnits = 80;

  // The row at y in its list, built from an action (0 for an empty row),
  // its argument and its text.
  CMacroCmdGump(CMacroListGump* owner, int32_t y, int32_t width, int32_t height, int32_t action, int32_t argument,
                const std::u16string& text);

  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnChildKey(CGump* child) override;
  void OnChildTargetRequest(CGump* child) override;
  bool HitTest(int32_t x, int32_t y) override { return InsideOwnRectangle(x, y); }
  bool IsMacroCmd() override { return true; }

  int32_t Action() const;
  // The action as the macro keeps it.
  MacroAction ReadAction() const;

  CMacroListGump* owner = nullptr;
  CInputControlGump* actionChooser = nullptr;
  CInputControlGump* argumentChooser = nullptr;
  CUnicodeInputControlGump* textField = nullptr;

 private:
  // The argument chooser and text field for the current action, made anew.
  void BuildArgument(int32_t argument, const std::u16string& text, bool fromMacro);
};

class CMacroListGump : public CGump {
 public:
  static constexpr int32_t kRowStep = 26;
  static constexpr int32_t kFirstRowY = 14, kRowX = 10;
  static constexpr int32_t kTopLimit = 8;
  static constexpr int32_t kUpArts[2] = {2435, 2436};
  static constexpr int32_t kDownArts[2] = {2437, 2438};
  // The nine-piece frame behind the rows (from just above the first row:
  // the window's label of the list stands in the margin above), and behind
  // a chooser's list.
  static constexpr int32_t kFrameArt = 3000;
  static constexpr int32_t kFrameTop = kFirstRowY - 2;

  // The empty list at (x, y) of its parent, of the given size; `owner` is
  // told of every change (OnChildKey with the list).
  CMacroListGump(int32_t x, int32_t y, int32_t width, int32_t height, CGump* owner);

  // The rows of a macro: one per action, then the empty row.
  void LoadRows(const MacroRecord& record);
  // Writes the rows that hold an action into the record, in order.
  void ReadActions(MacroRecord* record) const;

  CMacroCmdGump* AddRow(int32_t action, int32_t argument, const std::u16string& text);
  void RemoveRow(CMacroCmdGump* row);
  void OnRowChanged(CMacroCmdGump* row);
  // One row step down (positive) or up.
  void Scroll(int32_t direction);

  void OnRButtonUp(int32_t x, int32_t y) override;
  bool HitTest(int32_t x, int32_t y) override { return InsideOwnRectangle(x, y); }

  std::vector<CMacroCmdGump*> rows;
  CGump* owner = nullptr;
  CButtonGump* upButton = nullptr;
  CButtonGump* downButton = nullptr;

 private:
  void PlaceRows();
  int32_t scrollOffset_ = 0;
};

// The names the choosers list ("%d missing name" for a number without one).
std::string MacroActionChooserName(int32_t action);
