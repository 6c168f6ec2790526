// The window part that shows an HTML document (gumps/HTMLDocument.h) inside
// an optional frame of nine arts with an optional scroll bar. Help pages, mail,
// the profile, the game-master chat and tooltips use it. An editable box
// lets the user place a caret, select, type, delete, cut and paste in the
// document's first run (the whole text of a plain-text document); links
// scroll the box (anchors), open a web page (external), go to the
// game-master chat (internal) or to context help ("?" links). A box can be
// moved by dragging, resized by dragging with Shift, and can send a command
// to its parent when clicked.
//
// The cut buffer is the platform clipboard, so a text cut in one box is
// pasted in another (or in another program). The last position and size of
// a moved or resized box are kept program-wide for its owner to store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "comm/ChatParts.h"
#include "gumps/Gump.h"
#include "gumps/HTMLDocument.h"

// Flags the box reads itself; the document reads the rest of the word.
constexpr uint32_t kHtmlBoxSingleLine = 0x0001;
constexpr uint32_t kHtmlBoxNoScrollBar = 0x0004;
constexpr uint32_t kHtmlBoxNoFrame = 0x0080;
constexpr uint32_t kHtmlBoxCommandClick = 0x0200;
constexpr uint32_t kHtmlBoxSmallFrame = 0x2000;

// The selected-row look over a rectangle of a bitmap: 0 becomes 1, every
// other pixel its complement.
void InvertHighlight(Image16& image, const ScreenRect& area);
// A frame of nine arts (corners, edges and centre, top-left first) over the
// whole image up to clipRight: corners once, edges and centre tiled.
void DrawFrameArts(Image16& image, const int32_t (&arts)[9], int32_t clipRight);

// Built on the chat parts: the right button's release, the click timer and
// the tooltip are its owner's.
class HTMLBox : public ChatPart {
 public:
  static constexpr int32_t kFrameArts = 3500;
  static constexpr int32_t kSmallFrameArts = 3000;
  static constexpr int32_t kMinSize = 30;
  static constexpr size_t kMaxSingleLine = 100;
  static constexpr size_t kMaxText = 30000;
  static constexpr int32_t kLineHeight = HTMLDocument::kLineHeight;

  // A 1 x 1 box at (0, 0); linked under the parent when `addNow` is set.
  HTMLBox(CGump* parent, int32_t command, uint32_t flags, bool tabToParent, bool addNow);
  ~HTMLBox() override;

  void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // A new document of the text; scrolled to the top.
  void SetText(const char16_t* text, int32_t textColour);
  void Redraw();
  // Empties a placeholder text, puts the caret at 0 and takes the focus.
  void StartEditing();
  // Scrolls so that the selection end (the caret) is inside the text area.
  void ScrollToSelectionEnd();

  void Draw(const ScreenRect& dirty) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  // The help-queue page opens the game-master tools; other boxes do nothing.
  void OnRButtonDown(int32_t x, int32_t y) override;
  void OnKey(uint32_t key) override;
  void OnText(char16_t unit) override;
  // The caret goes with the keyboard: a window of several fields shows one.
  void OnFocusLost() override;

  // The scroll bar's thumb and arrows (direction 1 down).
  void OnScrollThumb(int32_t position, int32_t range, ChatScrollBar* bar) override;
  void OnScrollStep(int32_t direction, ChatScrollBar* bar) override;

  // The first run's text, or empty.
  std::u16string Text() const;
  const ScreenRect& TextArea() const { return textArea; }
  HTMLDocument* Document() { return document.get(); }

  // Where the last moved box stood and the last resized box's size.
  struct Remembered {
    int32_t x = 0, y = 0, width = 0, height = 0;
  };
  static Remembered remembered;

  int32_t command = 0;
  bool tabToParent = false;
  uint8_t highlighted = 0;
  uint8_t placeholder = 1;
  uint8_t movable = 0;
  uint8_t resizable = 0;
  uint8_t resizing = 0;
  uint8_t moving = 0;
  uint8_t gmMenu = 0;
  int32_t scrollRange = 1;
  int32_t scroll = 0;
  int32_t selectionStart = -1;
  int32_t selectionEnd = -1;
  int32_t frameArts[9] = {};
  uint32_t flags = 0;
  ScreenRect textArea;
  std::unique_ptr<HTMLDocument> document;
  ChatScrollBar* scrollBar = nullptr;

 private:
  // Set while the box hands an event of its own to its scroll bar.
  bool passingToBar = false;

  bool Editable() const { return !(flags & kHtmlReadOnly); }
  bool InTextArea(int32_t x, int32_t y) const {
    return x >= textArea.left && x < textArea.right && y >= textArea.top && y < textArea.bottom;
  }
  void DrawFrame(Image16& image);
  void PassToScrollBar(int32_t x, int32_t y, void (CGump::*event)(int32_t, int32_t));
  void SetScroll(int32_t value);
  void EmptyPlaceholder();
  bool DeleteSelection();
  void DeleteAt(int32_t from, int32_t to);
  void Insert(const std::u16string& text);
  // A character typed at the caret, over the selection.
  void TypeCharacter(char16_t unit);
  void MoveCaret(int32_t index, bool shift);
  void MoveCaretLine(int32_t direction, bool shift);
  void AfterEdit();
};
