// The book window: a book item shown open, a title spread (title and author
// on the left page, page 1 on the right) and then spreads of two text pages.
//
// Two kinds of book come from the server. A locally held book sends every
// page at once and takes changed pages back; the window keeps its pages in a
// store that grows as pages arrive or are written, never to the header's
// page count at once (a header could otherwise make the client allocate
// hundreds of megabytes). A book read from the server page by page keeps only
// the two visible pages and asks for each spread as the player turns.
//
// An editable, locally held book is written in with a word-wrapping editor:
// text flows from line to line and from page to page (WrapLine, PushLastLine,
// PullUpLine), the caret follows it across spreads, and changes go back when
// the player turns a page or closes the book. Lines wrap at 156 pixels of
// Unicode font 1; how many lines a page holds is measured with ASCII font 4's
// line height against the page's 178 pixels, as the server's other clients
// count them. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CDynamicObj;
class CUnicodeInputControlGump;

// One text page: its lines (the line count is their number), each at most
// kLineUnits units, and whether it changed since it was last sent.
struct BookPage {
  static constexpr int32_t kMaxLines = 20;
  static constexpr int32_t kLineUnits = 79;
  std::vector<std::u16string> lines;
  int32_t changed = 0;

  int32_t LineCount() const { return int32_t(lines.size()); }
  void Clear() { lines.clear(); }
};

class CBookGump : public CGump {
 public:
  static constexpr int32_t kServerBookArt = 510;
  static constexpr int32_t kPageSound = 85;
  static constexpr int32_t kTitleUnits = 59, kAuthorUnits = 29;
  static constexpr int32_t kLeftX = 38, kLeftRight = 194, kRightX = 224, kRightRight = 380;
  static constexpr int32_t kTextTop = 32, kTextBottom = 210;
  static constexpr int32_t kPageHeight = 178;
  static constexpr int32_t kWrapWidth = 156;
  static constexpr int32_t kTitleX = 38, kTitleY = 62, kAuthorY = 156, kFieldWidth = 157;
  static constexpr uint16_t kLabelColour = 0xA106, kTextColour = 0xC8C6, kCaretColour = 0x9821;
  static constexpr uint32_t kKeyPageUp = 0xE021, kKeyPageDown = 0xE022, kKeyEnd = 0xE023, kKeyHome = 0xE024,
                            kKeyLeft = 0xE025, kKeyUp = 0xE026, kKeyRight = 0xE027, kKeyDown = 0xE028,
                            kKeyDelete = 0xE02E;
  // The header packet that opened the book, and sends its header back.
  enum HeaderKind : int32_t { kFixedHeader = 1, kCountedHeader = 2 };
  // What WrapLine reports: no break, the tail went to the next line, or to
  // line 0 of the next page.
  enum Wrap : int32_t { kNoBreak = 0, kNextLine = 1, kNextPage = 2 };

  CBookGump(int32_t x, int32_t y, int32_t art, CDynamicObj* book, const char* title, const char* author,
            uint16_t pageCount, uint8_t locallyHeld, uint8_t editable, int32_t headerKind);
  ~CBookGump() override;

  void Draw(const ScreenRect& dirty) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnKey(uint32_t key) override;
  // Typed and pasted characters: never taken for a navigation key.
  void OnText(char16_t unit) override;
  void OnChildKey(CGump* child) override;
  void OnFocusLost() override { Redraw(); }
  bool IsBook() override { return true; }

  virtual void Redraw();
  virtual void NextPage();
  virtual void PrevPage();
  virtual void OnClick(int32_t x, int32_t y);
  virtual void OnDoubleClick(int32_t x, int32_t y);

  // The header arrived again: title and author replaced, redrawn.
  void SetHeader(const char* title, const char* author);
  // One page record of the page packet: the lines (UTF-8) of page `number`.
  // Pages outside the book, and for a book not held locally pages that are
  // not shown, are ignored. Answers whether the record was taken.
  bool SetPageText(uint16_t number, const std::vector<std::string>& lines);
  // The header (when a field was typed in) and every changed page, for a
  // locally held book with an item.
  void SendChanges();

  // The editor's steps on page numbers (1-based) of the store.
  Wrap WrapLine(int32_t page, int32_t line);
  bool PushLastLine(int32_t page);
  bool PullUpLine(int32_t page, int32_t line);

  // The page of a number: for a locally held book the store's (grown on
  // demand), otherwise one of the two visible buffers; null for a number
  // outside the book or, not held locally, not shown.
  BookPage* PageAt(int32_t number);
  BookPage* LeftPage();
  BookPage* RightPage();
  // The number of the caret's page.
  int32_t CaretPageNumber() const { return caretSide == 1 ? pageNumber : pageNumber + 1; }
  // Whether n lines fit a page.
  bool LinesFit(int32_t n) const;
  bool Editing() const { return locallyHeld && editable; }
  CDynamicObj* Book();
  const std::u16string& Title() const { return title; }
  const std::u16string& Author() const { return author; }
  size_t StoredPages() const { return store.size(); }

  uint8_t locallyHeld = 0;
  int32_t headerChanged = 0;
  uint8_t editable = 0;
  uint16_t pageNumber = 0;
  uint16_t pageCount = 0;
  LiveRef<CUnicodeInputControlGump> titleField;
  LiveRef<CUnicodeInputControlGump> authorField;
  int32_t caretSide = 0;
  int32_t caretLine = 0;
  int32_t caretColumn = 0;
  int32_t pressed = 0;
  ClickCount click;
  int32_t handled = 0;
  int32_t pressX = 0, pressY = 0;
  int32_t headerKind = kFixedHeader;
  int32_t lineHeight = 18;

 protected:
  // The book family built on this window (the spellbook, the ability
  // book): the window with its open and minimised frames and the item it
  // shows, without text pages or title fields.
  CBookGump(int32_t x, int32_t y, int32_t width, int32_t height, CDynamicObj* book, const char* name);
  // A press counted the way every book counts it: brought to the front,
  // pressed at the point, idle -> one click (with the tick) -> two.
  void CountPress(int32_t x, int32_t y);

 private:
  void InsertCharacter(char16_t unit);
  void Enter();
  void Backspace();
  void JoinWithPreviousPage();
  void MoveKey(uint32_t key);
  // The caret onto line 0 of the next page: the right page, or the left page
  // of the next spread; false when the book has no further page.
  bool CaretToNextPage(int32_t column);
  void ClampColumn();
  void ShowTitleFields(bool shown);
  void RequestPage(int32_t number);
  void SetSpread(uint16_t number);
  int32_t BreakPoint(const std::u16string& text) const;
  void PlaceCaret(int32_t x, int32_t y);
  void DrawPage(Image16& frame, const BookPage* page, int32_t pageX, bool caretHere);

  std::u16string title, author;
  // A deque: pages added at its end leave the pages held by pointer where
  // they are, while an edit walks on into the next page.
  std::deque<BookPage> store;
  BookPage buffers[2];
};

// The open book window of an item, or null.
CBookGump* BookWindowOf(CDynamicObj* book);
