// What the 8-bit and the UTF-16 text fields share: their flags, the
// double-click state machine, the press that takes the keyboard focus and
// places the caret, and the editing keys. The text itself, how it is measured
// and how it is drawn belong to the two field classes (gumps/InputControl.h,
// gumps/UnicodeInputControl.h), which answer the text operations below.
//
// Keys arrive as the main window routes them to the focused gump: Backspace
// 8, Tab 9, Enter 13, Escape 27, and navigation keys as kGumpKeyBase + the
// virtual key; typed and pasted characters come by the text path (OnText),
// so that a character is never taken for a key that shares its value. A
// field tells its parent window of each edit through OnChildKey and of Tab,
// Enter and Escape through OnChildTab, OnChildEnter and OnChildEscape.
//
// Click states: 0 idle, 1 one press seen (its time kept), 2 a second press
// within the platform's double-click time; the second release is the double
// click. A first press held past the double-click time sets `held`, and its
// release does nothing. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

struct EditListRow;

class CInputFieldGump : public CGump {
 public:
  enum Mode : uint8_t { kModeText = 0, kModeNumber = 1, kModePicker = 2 };
  static constexpr uint16_t kCaretHue = 902;
  // Left steps the view back by this many characters once the caret leaves it.
  static constexpr int32_t kScrollBackStep = 8;
  static constexpr uint32_t kKeyHome = 0xE024, kKeyEnd = 0xE023, kKeyLeft = 0xE025, kKeyUp = 0xE026,
                            kKeyRight = 0xE027, kKeyDown = 0xE028, kKeyDelete = 0xE02E;
  static constexpr uint32_t kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27;
  // The drop-down arrow of centred editable fields and the arts it depends on.
  static constexpr int32_t kArrowArt = 2437, kNarrowArrowBackground = 2445, kWideArrowBackground = 2446,
                           kSmallArrowArt = 5009;

  ~CInputFieldGump() override = default;

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseLeave() override;
  void CheckClick() override;
  // Once hovered, the hover changes nothing more; the click's check acts
  // only while a click waits to be told from a double click.
  bool StepsUnderPointer() override { return !hovered || buttonDown || click.state == ClickCount::kPending; }
  void OnKey(uint32_t key) override;
  void OnText(char16_t unit) override;
  // Losing the keyboard focus takes the caret away.
  void OnFocusLost() override { Redraw(); }

  // Recomposes the bitmap; owners call it after changing the text, the
  // number, a flag or the colour.
  virtual void Redraw() = 0;

  // The text's length in characters (8-bit) or units (UTF-16).
  virtual int32_t TextLength() const = 0;
  // Whether the keyboard focus is on this field.
  bool Focused() const;
  // The number's decimal digits as "%d" prints them.
  int32_t DigitCount() const;

  int32_t held = 0;
  int32_t buttonDown = 0;
  ClickCount click;
  int32_t clickToFocus = 0;
  int32_t password = 0;
  int32_t readOnly = 0;
  int32_t centred = 0;
  int32_t alphanumericOnly = 0;
  int32_t nameCharsOnly = 0;
  int32_t threePiece = 0;
  int32_t noBackground = 0;
  int32_t multiLine = 0;
  int32_t fitToBox = 0;
  int32_t playerPick = 0;
  int32_t hovered = 0;
  int32_t alternate = 0;
  uint16_t emptyArt = 0;
  uint16_t hoverArt = 0;
  uint16_t alternateArt = 0;
  uint8_t leftMargin = 3;
  uint8_t topMargin = 2;
  uint8_t mode = kModeText;
  int32_t number = 0;
  int32_t readOnlyArt = 0;
  int32_t maximum = 0;
  int32_t caret = 0;
  int32_t firstVisible = 0;
  uint16_t font = 0;
  uint16_t hue = 0;
  EditListRow* editListRow = nullptr;

 protected:
  // The art form: size from the background art (one row taller); a width
  // other than 0 replaces the art's and makes the background a three-piece
  // bar. Redraw is left to the final class.
  CInputFieldGump(int32_t x, int32_t y, int32_t art, int32_t readOnlyArt, int32_t mode, int32_t maximum,
                  int32_t font, int32_t hue, int32_t clickToFocus, int32_t centred, int32_t width);
  // The art-less form's size and flags, applied after construction; with no
  // art to name it after, it shows no tooltip.
  void MakeArtless(int32_t width, int32_t height, int32_t threePieceFlag);

  // The text operations the editing keys use; indexes count characters.
  virtual void InsertChar(int32_t at, uint32_t ch) = 0;
  virtual void EraseChar(int32_t at) = 0;
  // The font has the character and the filters let it through.
  virtual bool AcceptsChar(uint32_t ch) = 0;
  // Characters from `first` that fit in `width` pixels.
  virtual int32_t CharsInWidthFrom(int32_t first, int32_t width) = 0;
  // The width of `count` characters from `first`.
  virtual int32_t WidthOf(int32_t first, int32_t count) = 0;
  virtual int32_t CharWidthAt(int32_t at) = 0;
  // The text plus the caret reaches the box: its width (fit to box) or its
  // wrapped height (multi-line).
  virtual bool OverflowsBox() = 0;
  // The caret index for a press at (x, y) in text or picker mode.
  virtual int32_t CaretIndexAt(int32_t x, int32_t y) = 0;
  // The double click's release: the parent's OnChildClicked.
  virtual void OnDoubleClick();
  // Whether hovering changes the look.
  virtual bool HoverChangesLook() const { return hoverArt != 0; }

  // What the two text kinds draw with, every text given as UTF-16 units
  // (8-bit text widened). The whole text; the y that lines are drawn at
  // (top margin plus the font's offset); one line, in the text colour or in
  // the caret's; the width of a line's first `count` characters; the text
  // wrapped into `wrapWidth` from the top-left margins, and where its
  // character `position` falls; one line cut with "..." at the clip.
  virtual std::u16string WideText() const = 0;
  virtual int32_t LineY() = 0;
  virtual void PaintLine(Image16& bitmap, int32_t x, int32_t y, const std::u16string& line, bool caretColour) = 0;
  virtual int32_t LineWidth(const std::u16string& line, int32_t count) = 0;
  virtual void PaintWrapped(Image16& bitmap, const std::u16string& text, int32_t wrapWidth) = 0;
  virtual void WrapEnd(const std::u16string& text, int32_t position, int32_t wrapWidth, int32_t* x, int32_t* y) = 0;
  virtual void PaintCut(Image16& bitmap, const std::u16string& line) = 0;
  // The number or the text with the caret (when focused) over the
  // background.
  void ComposeText(Image16& bitmap);

  // The background of the current state: alternate, hover, empty,
  // read-only, else the normal art.
  int32_t BackgroundArt() const;
  // The bitmap cleared and the background drawn.
  void PaintBackground(Image16& bitmap);
  // The arrow of a centred editable field.
  void PaintDropArrow(Image16& bitmap);
  // The view follows the caret to the right.
  void ScrollIntoView();
  // The first visible character steps back once the caret is before it.
  void KeepCaretInView();
  // The clip rectangle of the text area.
  ScreenRect TextClip() const;

 private:
  void ComposeNumber(Image16& bitmap, int32_t lineY);
  void OnNumberKey(uint32_t key);
  void OnTextKey(uint32_t key);
  void InsertTyped(uint32_t ch);
  void EraseBeforeCaret(bool forward);
};
