// The shared parts of every scrolling text pane: a border strip tiled from
// one art, a vertical scroll bar with two repeating arrows and a thumb, and
// a box of coloured text lines that scrolls by pixels, can wrap, can let the
// user pick a line and can edit its newest line. The conference chat
// windows, the help-text window, the text window and the HTML box are built
// from them.
//
// The parts do nothing on their own: the parent makes them, places them
// with their SetRect operations whenever it is laid out, and routes the
// scroll bar's reports to the right text box. They report to the parent
// through the family's own operations (`ChatPart`), which a parent
// overrides for what it needs.
//
// The box's scroll model works in pixels: the newest line's bottom edge
// is drawn at y = scroll maximum + box height - scroll position, where the
// maximum is the sum of the line heights minus the box height (negative
// while the text is shorter than the box). A box keeps following the bottom
// only while its position equals the maximum.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/ButtonGump.h"
#include "gumps/Gump.h"

// Set while the help-text window works on its text box: the box then draws
// in the font of the `PopupHelpTextFont` option instead of the chat font.
extern bool HelpTextFontOverride;

// Sets a flag for the life of the scope and restores its value after.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag), saved_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = saved_; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

class ChatScrollBar;
class ChatDialog;

// The base of the family. Its parts are hit anywhere in their rectangle,
// ask their parent for the click timer and the tooltip, and pass the left
// button, the drag and the right release to the parent at the parent's
// coordinates unless the class takes them itself (a window is so dragged
// by its borders).
class ChatPart : public CGump {
 public:
  // The family's report operations, in their fixed order. A picked line
  // travels up to the first parent that takes it.
  virtual void OnLinePicked(const std::u16string& text, CGump* source);
  virtual void OnScrollChanged(int32_t, int32_t, int32_t) {}
  // Whether the box may start a new line after the entered one.
  virtual bool OnLineEntered(const std::u16string&, CGump*) { return true; }
  virtual void OnScrollThumb(int32_t, int32_t, ChatScrollBar*) {}
  // direction: 0 up, 1 down.
  virtual void OnScrollStep(int32_t, ChatScrollBar*) {}
  virtual void OnDialogCancelled(ChatDialog*) {}
  virtual void OnDialogAccepted(ChatDialog*, const std::u16string&, const std::u16string&) {}
  void OnFocusLost() override {}

  void CheckClick() override;
  // The part's own tooltip number, else the parent's tooltip, else the
  // text of the part's art, else nothing.
  std::u16string& GetTooltip(std::u16string& text, int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  bool IsPixelHit() override { return false; }
  bool IsHTMLFamily() override { return true; }
  bool IsChatPart() override { return true; }

  // The parent as a member of the family, or null.
  ChatPart* ChatParent() const;
};

class ChatBorder : public ChatPart {
 public:
  // A 1 x 1 strip linked under the parent.
  explicit ChatBorder(CGump* parent);
  // Tiles the art along the length from (x, y), down when vertical, else
  // across; the last copy is cut at the end.
  void SetRect(bool vertical, int32_t art, int32_t x, int32_t y, int32_t length);
};

class ChatScrollBar : public ChatPart {
 public:
  static constexpr int32_t kUpArt = 250, kUpPressedArt = 251;
  static constexpr int32_t kDownArt = 252, kDownPressedArt = 253;
  static constexpr int32_t kThumbArt = 254;
  static constexpr int32_t kTrackArt = 256;
  // The width the windows' layouts set aside for a bar: the down arrow's
  // art, which the data keeps as wide as the track the bar is made from.
  static constexpr int32_t kWidthArt = kDownArt;

  // A 1 x 1 bar with its arrows and thumb, linked under the parent.
  explicit ChatScrollBar(CGump* parent);
  // Places the bar, tiles its track down the height, puts the down arrow at
  // the bottom and makes a new thumb travelling between the arrows.
  void SetRect(int32_t x, int32_t y, int32_t height);
  // The thumb at position of range; a range of 0 counts as 1.
  void SetThumbPosition(int32_t position, int32_t range);

  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void CheckClick() override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;

  CButtonGump* upArrow = nullptr;
  CButtonGump* downArrow = nullptr;
  // The arrow a press on the track stands for.
  LiveRef<CButtonGump> pressedArrow;
  CThumbGump* thumb = nullptr;
  uint8_t trackHeld = 0;
};

// One line of a text box; the box owns it. The selection range is in
// characters, its end inclusive; -1, -1 for none.
struct ChatLine {
  std::u16string text;
  uint16_t colour = 0;
  uint16_t selectionColour = 0;
  int32_t selectionStart = -1;
  int32_t selectionEnd = -1;
  int32_t height = 18;
  ChatLine* newer = nullptr;
  ChatLine* older = nullptr;
  // Up to 3 characters (the chat window keeps a line's language there).
  char16_t tag[4] = {};
};

class ChatTextBox : public ChatPart {
 public:
  static constexpr int32_t kRowHeight = 18;
  static constexpr size_t kMaxLineLength = 1023;
  static constexpr size_t kTagLength = 3;
  static constexpr uint16_t kCaretColour = 0x7FFF;
  // Lines are drawn and wrapped this far inside each side.
  static constexpr int32_t kMargin = 2;

  // A 1 x 1 box without lines linked under the parent. background: an
  // RGB555 colour, or a negated gump art number tiled over the box.
  ChatTextBox(CGump* parent, bool wrap, bool pickable, int32_t maximumLines, int32_t boxId, int32_t background);
  ~ChatTextBox() override;

  // A side of 0 or less becomes 1; the lines are measured again.
  void SetRect(int32_t x, int32_t y, int32_t width, int32_t height);
  // A full box reuses its oldest line. tag may be null.
  void AddLine(const std::u16string& text, uint16_t colour, uint16_t selectionColour, int32_t selectionStart,
               int32_t selectionEnd, const char16_t* tag = nullptr);
  // The oldest line of exactly that text gets the new look and tag; a text
  // not in the box is added without a tag.
  void UpdateLine(const std::u16string& text, uint16_t colour, uint16_t selectionColour, int32_t selectionStart,
                  int32_t selectionEnd, const char16_t* tag = nullptr);
  // The oldest line of exactly that text, if any.
  void RemoveLine(const std::u16string& text);
  void Clear();
  // Taken as given, without clamping.
  void SetScrollPos(int32_t position);
  // One row toward the newest line when down, else toward the oldest.
  void ScrollLine(bool down);
  void OnThumbMoved(int32_t position, int32_t range);
  void Rewrap();
  void RemeasureLast();
  void Redraw();

  void CursorToEnd();
  void OnFocusLost() override;
  std::u16string GetLastLineText() const;
  int32_t GetLastLineHeight() const;
  int32_t GetLastLineWidth();
  // A trailing '$' is left out and the line entered at once.
  void SetLastLineText(const std::u16string& text);
  void AppendToLastLine(const std::u16string& text);

  // The line under the pointer and its top in the box, or null.
  ChatLine* LineAtPointer(int32_t* top);

  void OnKey(uint32_t key) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseLeave() override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;

  int32_t boxId = 0;
  int32_t wrap = 0;
  int32_t pickable = 0;
  int32_t maximumLines = 0;
  int32_t lineCount = 0;
  int32_t scrollMaximum = 0;
  int32_t scrollPosition = 0;
  // Characters of the newest line before the caret, -1 for no caret.
  int32_t cursor = -1;
  int32_t background = 0;
  ChatLine* newest = nullptr;
  ChatLine* oldest = nullptr;

 private:
  void Measure(ChatLine& line);
  void Unlink(ChatLine* line);
  void Notify();
  ChatLine* FindLine(const std::u16string& text) const;
  void SetLastLine(const std::u16string& text, bool append);
  void MoveCursor(int32_t to);
  int32_t BandBottom() const { return scrollMaximum + height - scrollPosition; }
};
