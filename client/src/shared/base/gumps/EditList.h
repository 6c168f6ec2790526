// Edit lists: a scrolling column of editable rows inside a window, each row a
// text field the list makes, places and removes. The list keeps an empty (or
// "(new)") row at its end, so that typing into the last row appends an entry,
// and emptying a row removes it. Two arrow buttons scroll it, Delete removes
// the selected row of a "(new)" list, Tab moves to the next row, and a press
// on the list's background that moves more than 4 pixels drags the window.
//
// `CEditListGump` holds 8-bit rows (a list of player names filled by player
// picks), `CUnicodeEditListGump` UTF-16 rows (a list of words). The owner
// reads the entries by walking the rows from `firstRow` and is told of every
// change through its OnChildKey, called with the list. Main thread only.
#pragma once

#include <cstdint>
#include <functional>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CButtonGump;
class CInputFieldGump;

// One row: its field and its neighbours. The field links back to it.
struct EditListRow {
  CInputFieldGump* field = nullptr;
  EditListRow* next = nullptr;
  EditListRow* prev = nullptr;
};

class CEditListGump : public CGump {
 public:
  static constexpr uint16_t kRowHue = 902;
  static constexpr uint16_t kSelectedHue = 88;
  static constexpr int32_t kRowMarkerArt = 5031;
  static constexpr int32_t kRowWidth = 136;
  // A press that moves further than this in x or y drags the window.
  static constexpr int32_t kDragSlop = 4;

  // The parent is not stored: the owner links the list with AddGump.
  CEditListGump(int32_t x, int32_t y, int32_t ignored1, int32_t ignored2, int32_t art, int32_t maximumRows);
  ~CEditListGump() override;

  // Appends a row with the text and the data word (the field's number);
  // nothing once the list holds its maximum rows. The text is cut to the
  // row's buffer. The Unicode list widens the text.
  virtual void AddItem(const char* text, int32_t data);
  void RemoveItem(EditListRow* row);
  // The background and, over the rows in use, the ruled art.
  virtual void Redraw();
  // The arrow callbacks, called with the list.
  static void ScrollUp(CGump* list);
  static void ScrollDown(CGump* list);
  void ClearSelection();

  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnKey(uint32_t key) override;
  void OnChildKey(CGump* child) override;
  void OnChildTab() override;
  void OnChildPressed(CGump* child) override;
  void OnFocusLost() override { ClearSelection(); }
  bool IsEditList() override { return true; }

  CButtonGump* upButton = nullptr;
  CButtonGump* downButton = nullptr;
  int32_t moved = 0;
  int32_t dragging = 0;
  ClickCount click;
  int32_t newRowMode = 1;
  EditListRow* firstRow = nullptr;
  EditListRow* lastRow = nullptr;
  EditListRow* topRow = nullptr;
  EditListRow* selectedRow = nullptr;
  uint16_t savedHue = 0;
  uint16_t rowX = 10;
  int32_t rowCount = 0;
  int32_t maximumRows = 0;
  int32_t scroll = 0;
  int32_t maximumCharacters = 29;

 protected:
  // The row geometry and looks that differ between the two lists.
  // The y of a new row at `index` rows below the top row.
  virtual int32_t RowY(int32_t index) const;
  virtual int32_t RowHeight() const { return 17; }
  virtual int32_t TopInset() const { return 3; }
  // The step of the arrows and of Tab.
  virtual int32_t ScrollStep() const;
  virtual int32_t RulesArt() const { return gumpArtId + 1; }
  virtual int32_t RulesHeight() const { return (rowCount - scroll) * 17 + 9; }
  virtual CInputFieldGump* MakeField(int32_t y);
  // The rows below a removed one move up; the Unicode list also pulls its
  // scroll index back inside the rows.
  virtual void CloseGap(EditListRow* from);
  virtual void MarkSelected(CInputFieldGump* field);
  virtual void UnmarkSelected(CInputFieldGump* field);
  // A row that holds text shows in the row hue.
  virtual void ShowInRowHue(CInputFieldGump* field);

  // Steps 1 to 7 of adding a row; `fill` writes the text into the field.
  void AddRow(int32_t data, const std::function<void(CInputFieldGump*)>& fill);
  // Every row moved by dy; shown where it lies wholly inside the list.
  void ShiftRows(int32_t dy);
  EditListRow* RowOf(const CGump* child) const;
  // The scroll arrows, after the list was built by the subclass's
  // constructor.
  void AddArrows();

 private:
  void StepScroll(int32_t direction);
};

class CUnicodeEditListGump : public CEditListGump {
 public:
  // 8-bit text is widened up to this many characters.
  static constexpr int32_t kWidenLimit = 1024;

  CUnicodeEditListGump(int32_t x, int32_t y, int32_t ignored1, int32_t ignored2, int32_t art, int32_t maximumRows,
                       int32_t maximumCharacters);

  void AddItem(const char16_t* text, int32_t data);
  // 8-bit text widened character by character.
  void AddItem(const char* text, int32_t data) override;
  void AddItemA(const char* text, int32_t data) { AddItem(text, data); }
  bool IsEditList() override { return false; }
  bool IsUnicodeEditList() override { return true; }

 protected:
  int32_t RowY(int32_t index) const override { return index * 29 + 7; }
  int32_t RowHeight() const override { return 29; }
  int32_t TopInset() const override { return 7; }
  int32_t ScrollStep() const override { return 29; }
  int32_t RulesArt() const override { return gumpArtId - 1; }
  int32_t RulesHeight() const override { return (rowCount - scroll) * 29 + 13; }
  CInputFieldGump* MakeField(int32_t y) override;
  void CloseGap(EditListRow* from) override;
  void MarkSelected(CInputFieldGump* field) override;
  void UnmarkSelected(CInputFieldGump* field) override;
  void ShowInRowHue(CInputFieldGump* field) override;
};
