// What the two row-choice windows of the login screens share: the framed,
// scrolling list of up to 100 rows (login/ScrollChoiceGump.h) and the fixed,
// frameless panel of rows (login/PanelChoiceGump.h). Both keep the same rows,
// marks and caption, light the row under the pointer, and choose the row
// under a press at the first update after it while the button is still held
// (not on release), so that a press on a drop-down row acts at once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CChoiceListGump : public CGump {
 public:
  static constexpr int32_t kMaxRows = 100;
  static constexpr size_t kRowTextSize = 80;
  static constexpr uint16_t kDefaultHue = 902;
  // Art of the three selection marks, drawn at x 26, 40 and 54.
  static constexpr int32_t kFirstMarkArt = 2360;

  CChoiceListGump(CGump* owner, CGump* target, int32_t wideMode);

  // Stores the row after the last and counts it; a null text leaves that
  // column as it was. Rows past the 100th are not stored.
  void AddRow(int32_t id, const char* text, uint16_t hue, const char* second = nullptr,
              const char* third = nullptr);
  void SetWideText(int32_t row, const char16_t* text);
  // Empties every text of the 100 rows; the count is kept.
  void ClearRows();
  void ResetCount() { count = 0; }
  // Repaints the frame bitmap from the rows.
  virtual void Redraw() = 0;

  // The row under a point of the window: -1 outside the list rectangle or
  // past the last row. `right` moves the rectangle's right edge (a shard
  // list lights rows across its third column too).
  int32_t RowAt(int32_t px, int32_t py) { return RowAt(px, py, listRight); }
  int32_t RowAt(int32_t px, int32_t py, int32_t right);
  // The height of "Aq" in the row font.
  int32_t RowHeight();

  void OnLButtonUp(int32_t px, int32_t py) override;
  void CheckClick() override;
  // First visible row = position x count / range, never past the last row;
  // an empty list shows its first (empty) place.
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;
  bool IsInGameArea() override { return true; }

  int32_t highlighted = -1;
  int32_t longPress = 0;
  int32_t held = 0;
  ClickCount click;
  int32_t listLeft = 0, listTop = 0, listRight = 0, listBottom = 0;
  int32_t firstVisible = 0;
  int32_t count = 0;
  int32_t tickCounter = 0;
  int32_t marks[3] = {-1, -1, -1};
  std::array<int32_t, kMaxRows> ids{};
  std::array<uint16_t, kMaxRows> hues{};
  std::array<std::string, kMaxRows> texts;
  std::array<std::u16string, kMaxRows> wideTexts;
  std::array<std::string, kMaxRows> secondTexts;
  std::array<std::string, kMaxRows> thirdTexts;
  std::string caption;
  LiveRef<CGump> owner;
  LiveRef<CGump> target;
  int32_t closedByUser = 1;
  int32_t rowFont = 5;
  int32_t wideMode = 0;
  int32_t pressX = 0, pressY = 0;

 protected:
  // The press: the point remembered, held, the window in front, the click
  // state advanced.
  void Press(int32_t px, int32_t py);
  // Picks the row under a point (the subclasses' own rule).
  virtual void ChooseRowAt(int32_t px, int32_t py) = 0;
  // Writes the row into the target text field (its number the row id, its
  // text the row's) and tells the owner.
  void FillTarget(int32_t row);
  // The caption and the rows into the frame bitmap: hue of a row by the
  // subclass's rule, the marks when asked.
  void DrawCaption(Image16& image);
  void DrawRowText(Image16& image, int32_t row, int32_t top, uint16_t hue);
  void DrawMarks(Image16& image, int32_t row, int32_t top);
  void SetHighlight(int32_t row);
};

// One update of a held press, shared by the choice lists and the
// starting-city map (a press counts as `ClickCount::Count`): a first press
// older than the double-click time ends (still held, it becomes a long
// press); the first update after a press asks for the press to be repeated
// at its point.
struct HeldPressStep {
  bool longPress = false;
  bool repeat = false;
};
HeldPressStep StepHeldPress(ClickCount* click, int32_t held, int32_t* tickCounter);

// Cuts trailing blanks.
std::string TrimTrailingBlanks(const std::string& text);
