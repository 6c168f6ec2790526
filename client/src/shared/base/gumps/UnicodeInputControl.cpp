/*
 * Stores an editable UTF-16 line in a fixed, zero-terminated array and supplies the storage,
 * measuring and painting steps that override those of the 8-bit base field. Edits go through
 * InsertChar and EraseChar, which move the terminator along with the text. Measuring calls select
 * the field's font for their own duration through FieldFont. The painting helpers such as LineY,
 * LineWidth and WrapEnd do not, so they rely on a caller like Redraw having selected it first.
 */
#include "gumps/UnicodeInputControl.h"

#include <algorithm>

#include "app/WideText.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "data/UniFont.h"

namespace {

// Unicode font 1 selected for the scope, the caller's selection restored.
class FieldFont {
 public:
  // The old selection is saved before the new one is set; nested scopes therefore unwind
  // correctly, as when a measuring call runs inside Redraw.
  FieldFont() : saved_(UnicodeGetFont()) { UnicodeSetFont(CUnicodeInputControlGump::kFont); }
  ~FieldFont() { UnicodeSetFont(saved_); }
  // A copy would restore the saved font a second time, possibly in the middle of another scope.
  FieldFont(const FieldFont&) = delete;
  FieldFont& operator=(const FieldFont&) = delete;

 private:
  int32_t saved_;
};

}  // namespace

CUnicodeInputControlGump::CUnicodeInputControlGump(int32_t x0, int32_t y0, CGump*, int32_t art,
                                                   int32_t readOnlyArt0, int32_t mode0, int32_t maximum0,
                                                   int32_t asciiFont, int32_t hue0, int32_t clickToFocus0,
                                                   int32_t centred0, int32_t width0)
    : CInputFieldGump(x0, y0, art, readOnlyArt0, mode0, maximum0, asciiFont, hue0, clickToFocus0, centred0,
                      width0),
      colour(RampColour(uint16_t(hue0))) {
  className = "UnicodeInputControl gump";
  // Virtual calls made while the base constructor runs do not reach this class, so the first
  // picture with Unicode text has to be drawn here, after colour is set.
  Redraw();
}

CUnicodeInputControlGump* CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(
    int32_t x, int32_t y, CGump* parent, int32_t width, int32_t height, int32_t mode, int32_t maximum,
    int32_t asciiFont, int32_t hue, int32_t clickToFocus, int32_t centred, int32_t threePieceFlag) {
  // Art and width are passed as 0 because MakeArtless supplies the size afterwards; the second
  // Redraw then paints at that size.
  auto* field =
      new CUnicodeInputControlGump(x, y, parent, 0, 0, mode, maximum, asciiFont, hue, clickToFocus, centred, 0);
  field->className = "InputControl gump";
  field->MakeArtless(width, height, threePieceFlag);
  field->Redraw();
  return field;
}

uint16_t CUnicodeInputControlGump::RampColour(uint16_t hueNumber) {
  const uint16_t* ramp = HueManager::GetHueColours(hueNumber);
  // A hue without a ramp gives colour 0.
  return ramp ? ramp[1] : 0;
}

// Stops at 181 units even if no terminator is found, so the scan stays inside the array.
int32_t CUnicodeInputControlGump::TextLength() const {
  int32_t n = 0;
  while (n < int32_t(kTextSize) - 1 && text[n]) ++n;
  return n;
}

// A null value empties the field. Clamping matters when the new text is shorter: a caret at 10
// moves to 3 when "abc" is set.
void CUnicodeInputControlGump::SetText(const char16_t* value, size_t limit) {
  const size_t most = std::min(limit, kTextSize - 1);
  size_t n = 0;
  if (value)
    for (; n < most && value[n]; ++n) text[n] = value[n];
  text[n] = u'\0';
  caret = std::clamp(caret, 0, int32_t(n));
  firstVisible = std::clamp(firstVisible, 0, int32_t(n));
}

void CUnicodeInputControlGump::SetTextA(const char* value) {
  char16_t wide[kTextSize] = {};
  WideFromAnsiN(wide, value, int(kTextSize) - 1);
  SetText(wide);
}

// Does nothing when 181 units are held or the index is outside 0..length. Inserting at 1 in "abc"
// shifts "bc" and the terminator one place right, copying from the back because the ranges
// overlap.
void CUnicodeInputControlGump::InsertChar(int32_t at, uint32_t ch) {
  const int32_t length = TextLength();
  if (length >= int32_t(kTextSize) - 1 || at < 0 || at > length) return;
  std::copy_backward(text + at, text + length + 1, text + length + 2);
  text[at] = char16_t(ch);
}

void CUnicodeInputControlGump::EraseChar(int32_t at) {
  const int32_t length = TextLength();
  if (at < 0 || at >= length) return;
  // The range includes the terminator, so the text stays closed after the shift.
  std::copy(text + at + 1, text + length + 1, text + at);
}

bool CUnicodeInputControlGump::AcceptsChar(uint32_t ch) {
  // A character must fit one array unit, and 0 would end the text early.
  if (ch == 0 || ch > 0xFFFF) return false;
  FieldFont selected;
  if (!UnicodeHasGlyph(char16_t(ch))) return false;
  const bool digit = ch >= '0' && ch <= '9';
  return !alphanumericOnly || digit || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

int32_t CUnicodeInputControlGump::CharsInWidthFrom(int32_t first, int32_t w) {
  FieldFont selected;
  return UnicodeCharsInWidth(text + std::clamp(first, 0, TextLength()), w);
}

int32_t CUnicodeInputControlGump::WidthOf(int32_t first, int32_t count) {
  if (count <= 0) return 0;
  FieldFont selected;
  return UnicodeStringWidthN(count, text + std::clamp(first, 0, TextLength()));
}

int32_t CUnicodeInputControlGump::CharWidthAt(int32_t at) {
  if (at < 0 || at >= TextLength()) return 0;
  FieldFont selected;
  return UnicodeCharAdvance(text[at]);
}

bool CUnicodeInputControlGump::OverflowsBox() {
  FieldFont selected;
  // The underscore stands in for the caret, so a text counts as too big once no room is left to
  // show it. On one line with width 100, a measure of 93 fits and 94 overflows.
  const std::u16string withCaret = std::u16string(text, size_t(TextLength())) + u"_";
  int32_t w = 0, h = 0, baseline = 0;
  if (multiLine) {
    UnicodeCalcInfoWrap(withCaret.c_str(), width - 6, &w, &h, &baseline);
    return h >= height;
  }
  UnicodeCalcInfo(withCaret.c_str(), &w, &h, &baseline);
  return w >= width - 6;
}

// The result counts from the first visible unit, not from the start of the text. Password fields
// are measured as asterisks because those are the widths on screen.
int32_t CUnicodeInputControlGump::CaretIndexAt(int32_t px, int32_t py) {
  FieldFont selected;
  const int32_t length = TextLength();
  const char16_t* shown = text + std::min(firstVisible, length);
  if (password) {
    const std::u16string stars(size_t(length - (shown - text)), u'*');
    return UnicodeCharsInWidth(stars.c_str(), px - 1);
  }
  if (multiLine) return UnicodeCharsBeforePoint(shown, width - 6, px - 1, py);
  return UnicodeCharsInWidth(shown, px - 1);
}

void CUnicodeInputControlGump::Redraw() {
  Image16* bitmap = FrameBitmap(0);
  if (!bitmap) return;
  // Held across both calls below, since the painting helpers they reach measure and draw with the
  // selected font.
  FieldFont selected;
  PaintBackground(*bitmap);
  ComposeText(*bitmap);
}

std::u16string CUnicodeInputControlGump::WideText() const { return std::u16string(text, size_t(TextLength())); }

int32_t CUnicodeInputControlGump::LineY() {
  // "Aq" has a tall letter and a descender, so the offset does not depend on the text currently
  // held.
  int32_t w = 0, h = 0, offset = 0;
  UnicodeCalcInfo(u"Aq", &w, &h, &offset);
  return topMargin + offset;
}

void CUnicodeInputControlGump::PaintLine(Image16& bitmap, int32_t px, int32_t py, const std::u16string& line,
                                         bool caretColour) {
  UnicodeDrawString(bitmap.data(), bitmap.width, line.c_str(), px, py, caretColour ? RampColour(kCaretHue) : colour,
                    TextClip());
}

int32_t CUnicodeInputControlGump::LineWidth(const std::u16string& line, int32_t count) {
  return UnicodeStringWidthN(count, line.c_str());
}

void CUnicodeInputControlGump::PaintWrapped(Image16& bitmap, const std::u16string& wrapped, int32_t wrapWidth) {
  UnicodeDrawStringWrap(bitmap.data(), wrapWidth, bitmap.width, wrapped.c_str(), leftMargin, topMargin, colour,
                        TextClip(), false);
}

void CUnicodeInputControlGump::WrapEnd(const std::u16string& wrapped, int32_t position, int32_t wrapWidth,
                                       int32_t* px, int32_t* py) {
  UnicodeGetStringWrapEndXY(position, wrapped.c_str(), wrapWidth, px, py);
}

void CUnicodeInputControlGump::PaintCut(Image16& bitmap, const std::u16string& line) {
  int32_t offset = 0;
  // The offset comes from the 8-bit font, not from LineY, because that is the font this line is
  // drawn in.
  FontManager::CalcInfo(font, "Aq", nullptr, nullptr, &offset);
  FontManager::DrawWideStringBufEllips(leftMargin, topMargin + offset, font, hue, line.c_str(), bitmap.data(),
                                       bitmap.width, TextClip());
}
