// The UTF-16 text-entry field: books, bulletin-board posts, the word-list
// editor, the server-list search and other texts the server receives as
// Unicode. It behaves as the 8-bit field (gumps/InputField.h) and differs in
// what it holds and how it draws: at most kTextSize - 1 units, drawn and
// measured in Unicode font 1 in a 15-bit colour taken from the hue's ramp.
// A centred text too wide for the box is drawn cut with "..." in the field's
// 8-bit font. It has no name filter and no player pick.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gumps/InputField.h"

class CUnicodeInputControlGump : public CInputFieldGump {
 public:
  static constexpr size_t kTextSize = 182;
  static constexpr int32_t kFont = 1;

  // The parent is not stored: the owner links the field with AddGump.
  CUnicodeInputControlGump(int32_t x, int32_t y, CGump* parent, int32_t art, int32_t readOnlyArt, int32_t mode,
                           int32_t maximum, int32_t asciiFont, int32_t hue, int32_t clickToFocus, int32_t centred,
                           int32_t width);
  static CUnicodeInputControlGump* CUnicodeInputControlGumpPlain(int32_t x, int32_t y, CGump* parent,
                                                                 int32_t width, int32_t height, int32_t mode,
                                                                 int32_t maximum, int32_t asciiFont, int32_t hue,
                                                                 int32_t clickToFocus, int32_t centred,
                                                                 int32_t threePieceFlag);

  bool IsUnicodeInputControl() override { return true; }
  void Redraw() override;
  int32_t TextLength() const override;

  // Copies at most kTextSize - 1 units (or `limit`, when smaller); the caret
  // and the view stay inside the new text. Does not redraw.
  void SetText(const char16_t* value, size_t limit = kTextSize - 1);
  // 8-bit text widened byte by byte.
  void SetTextA(const char* value);
  const char16_t* Text() const { return text; }

  // Entry 1 of a hue's ramp: the field's colours.
  static uint16_t RampColour(uint16_t hue);

  char16_t text[kTextSize] = {};
  uint16_t colour = 0;

 protected:
  void InsertChar(int32_t at, uint32_t ch) override;
  void EraseChar(int32_t at) override;
  bool AcceptsChar(uint32_t ch) override;
  int32_t CharsInWidthFrom(int32_t first, int32_t width) override;
  int32_t WidthOf(int32_t first, int32_t count) override;
  int32_t CharWidthAt(int32_t at) override;
  bool OverflowsBox() override;
  int32_t CaretIndexAt(int32_t x, int32_t y) override;

  std::u16string WideText() const override;
  int32_t LineY() override;
  void PaintLine(Image16& bitmap, int32_t x, int32_t y, const std::u16string& line, bool caretColour) override;
  int32_t LineWidth(const std::u16string& line, int32_t count) override;
  void PaintWrapped(Image16& bitmap, const std::u16string& text, int32_t wrapWidth) override;
  void WrapEnd(const std::u16string& text, int32_t position, int32_t wrapWidth, int32_t* x, int32_t* y) override;
  void PaintCut(Image16& bitmap, const std::u16string& line) override;
};
