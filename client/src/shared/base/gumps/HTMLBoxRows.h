// The rows of the mail windows' lists and the list itself. A row holds one
// or three HTML text boxes (read-only, without frame or scroll bar) that
// take no clicks of their own: a click lands on the row, which first hands
// it to its list (at the list's coordinates) and then changes the list's
// selection. What the list does with its rows (mouse, keys, scrolling,
// opening) belongs to the mail windows; here it keeps the selection and its
// entries.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "comm/ChatParts.h"
#include "gumps/Gump.h"
#include "gumps/HTMLBox.h"

// A list box of the messenger's windows; a chat part, so that its scroll
// bar reports to it and its clicks reach its window.
class HTMLMessageList : public ChatPart {
 public:
  static constexpr size_t kEntries = 500;
  static constexpr int32_t kFrameArts = 3500;
  static constexpr int32_t kOpenCommand = 49;

  HTMLMessageList(CGump* parent, void* ownerData);

  // The list shows its entries again after its selection or current entry
  // changed; the mail windows fill it in.
  virtual void Refresh() {}
  // The entries were replaced by others (a new list from the server): the
  // rows now under the pointer are not those the player saw.
  void NoteReplaced() { replacedSincePress = true; }
  // Whether a press on a row is taken: the second press of a double click
  // whose first came before the entries were replaced was meant for a row
  // that is gone, and selects nothing.
  bool TakePress();
  bool IsPixelHit() override { return false; }
  bool IsHTMLFamily() override { return true; }
  bool IsMessageList() override { return true; }

  void* ownerData = nullptr;
  std::array<int32_t, kEntries> entries[3] = {};
  int32_t selectionStart = -1;
  int32_t selectionEnd = -1;
  int32_t current = -1;
  int32_t frameArts[9] = {};
  ChatScrollBar* scrollBar = nullptr;

 private:
  bool replacedSincePress = false;
};

// What the three rows share: their row index, the highlight byte their
// owner sets, the bitmap, and handing a click to the list first.
class HTMLListRow : public CGump {
 public:
  // The release gives the mouse back.
  void OnLButtonUp(int32_t x, int32_t y) override;
  // Drawn as the family draws: the cleared bitmap lets the list show
  // through under the row's text, and only the highlight covers it.
  void Draw(const ScreenRect& dirty) override;
  bool IsPixelHit() override { return false; }
  bool IsHTMLFamily() override { return true; }

  int32_t row = 0;
  uint8_t highlight = 0;

 protected:
  HTMLListRow(CGump* parent, int32_t rowIndex);
  // A text box of the row: it shows, the row takes its clicks.
  HTMLBox* AddBox(uint32_t flags, const std::u16string& text);
  // The row's place and size in its list.
  void Place(const ScreenRect& rect);
  // The row's bitmap at its size, cleared, inverted from x on when
  // highlighted.
  void Paint(int32_t invertFrom);
  // The click at the list's coordinates when the list is of the family;
  // then the list, or null (also when the list does not take the press).
  HTMLMessageList* PassToList(int32_t x, int32_t y);
  // The list's selection becomes this row, or, when it already is, the
  // list's window is told to open it.
  void SelectOrOpen(HTMLMessageList* list);
};

class HTMLBox2 : public HTMLListRow {
 public:
  HTMLBox2(CGump* parent, int32_t rowIndex, const std::u16string& first, const std::u16string& second,
           const std::u16string& third, uint32_t flags);
  // Each box at its column edge, 2 pixels narrower than its column; the
  // highlight from the first edge to the right end.
  void SetRect(const ScreenRect& rect, const int32_t edges[3]);
  void OnLButtonDown(int32_t x, int32_t y) override;

  HTMLBox* boxes[3] = {};
};

class HTMLBox3 : public HTMLListRow {
 public:
  static constexpr uint32_t kPlainFlags = 439;
  static constexpr uint32_t kItalicFlags = 4535;

  HTMLBox3(CGump* parent, int32_t rowIndex, const std::u16string& text, bool plainStyle);
  void SetRect(const ScreenRect& rect);
  void OnLButtonDown(int32_t x, int32_t y) override;

  HTMLBox* box = nullptr;
  // Set by the owner: a click clears the list's selection instead.
  uint8_t marker = 0;
};

class HTMLBox4 : public HTMLListRow {
 public:
  HTMLBox4(CGump* parent, int32_t rowIndex, const std::u16string& text);
  void SetRect(const ScreenRect& rect);
  void OnLButtonDown(int32_t x, int32_t y) override;

  HTMLBox* box = nullptr;
};
