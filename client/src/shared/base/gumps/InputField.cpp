/*
 * Runs an editable field for text, a password or a number: it turns presses and keys into edits,
 * keeps the caret and the scrolled view in step, and composes the result into a bitmap. A press
 * takes the focus and places the caret; keys enter through OnKey and characters through OnText,
 * and both lead to the number or the text editing methods. An edit changes the content and the
 * caret first, then redraws, and tells the parent last. Editing and painting share caret and
 * firstVisible, both character indexes into the whole text. Storing and measuring the text is left
 * to virtual methods.
 */
#include "gumps/InputField.h"

#include <algorithm>
#include <cstdio>

#include "app/MainWindow.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/Spans.h"

CInputFieldGump::CInputFieldGump(int32_t x0, int32_t y0, int32_t art, int32_t readOnlyArt0, int32_t mode0,
                                 int32_t maximum0, int32_t font0, int32_t hue0, int32_t clickToFocus0,
                                 int32_t centred0, int32_t width0)
    : clickToFocus(clickToFocus0),
      centred(centred0),
      mode(uint8_t(mode0)),
      readOnlyArt(readOnlyArt0),
      maximum(maximum0),
      font(uint16_t(font0)),
      hue(uint16_t(hue0)) {
  x = x0;
  y = y0;
  gumpArtId = art;
  GetGumpArtSize(art, &width, &height);
  height += 1;
  if (width0 != 0) {
    width = width0;
    threePiece = 1;
  }
  rowLength = width;
  // In number mode the caret stands after the digit "0".
  caret = mode == kModeNumber ? 1 : 0;
  AllocateFrames(1);
  // Redraw is pure virtual in this class, so the constructor only makes the bitmap; composing it
  // has to wait for the derived object.
  MakeFrameBitmap(0, width, height);
}

void CInputFieldGump::MakeArtless(int32_t w, int32_t h, int32_t threePieceFlag) {
  width = w;
  height = h;
  rowLength = w;
  gumpArtId = 0;
  // Without art there is nothing to name its tooltip after: it shows none.
  tooltipNumber = kNoTooltip;
  readOnlyArt = 0;
  // While this is set, PaintBackground returns before it looks at the art or at threePiece, so the
  // flag stored next has no effect there.
  noBackground = 1;
  threePiece = threePieceFlag;
  MakeFrameBitmap(0, w, h);
}

bool CInputFieldGump::Focused() const { return CGumpManager::focus == this; }

int32_t CInputFieldGump::DigitCount() const {
  // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
  // number. Zero counts as one digit.
  char digits[16];
  return snprintf(digits, sizeof digits, "%d", number);
}

ScreenRect CInputFieldGump::TextClip() const {
  return ScreenRect{leftMargin, topMargin, width - leftMargin, height - topMargin};
}

// The first state that applies wins, and the alternate, hover and empty arts count only when
// nonzero. An empty read-only field with an emptyArt shows that one, not readOnlyArt.
int32_t CInputFieldGump::BackgroundArt() const {
  if (alternate && alternateArt) return alternateArt;
  if (hoverArt && hovered) return hoverArt;
  if (TextLength() == 0 && emptyArt) return emptyArt;
  if (readOnly) return readOnlyArt;
  return gumpArtId;
}

void CInputFieldGump::PaintBackground(Image16& bitmap) {
  // Cleared before the noBackground exit, so that a field without art also loses its previous text
  // and caret before new ones are drawn.
  std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), uint16_t(0));
  if (noBackground) return;
  const int32_t art = BackgroundArt();
  if (threePiece)
    DrawThreePieceBar(art, bitmap);
  else
    DrawGumpArt(SpanCopyTransparent, art, 0, 0, bitmap.data(), bitmap.width, bitmap.height);
}

// The place depends on gumpArtId, the normal art, and not on the art now shown, so hovering never
// moves the arrow. With width 100 and the default margins it lands at (88, 1), on the narrow
// background at (86, 4) and on the wide one at (82, 4).
void CInputFieldGump::PaintDropArrow(Image16& bitmap) {
  int32_t art = kSmallArrowArt, ax = width - leftMargin - 9, ay = 1;
  if (gumpArtId == kNarrowArrowBackground) {
    art = kArrowArt;
    ax = width - leftMargin - 11;
    ay = topMargin + 2;
  } else if (gumpArtId == kWideArrowBackground) {
    art = kArrowArt;
    ax = width - leftMargin - 15;
    ay = topMargin + 2;
  }
  DrawGumpArt(SpanCopyTransparent, art, ax, ay, bitmap.data(), bitmap.width, bitmap.height);
}

void CInputFieldGump::ComposeText(Image16& bitmap) {
  const int32_t lineY = LineY();
  if (mode != kModeText && mode != kModePicker) {
    ComposeNumber(bitmap, lineY);
    return;
  }
  const std::u16string whole = WideText();
  const int32_t length = int32_t(whole.size());
  // Owners may shorten the text without touching firstVisible, so it is clamped here; otherwise
  // substr could throw and the password length go negative.
  const int32_t first = std::clamp(firstVisible, 0, length);
  const std::u16string shown = password ? std::u16string(size_t(length - first), u'*') : whole.substr(size_t(first));
  const int32_t wrapWidth = width - 2 * leftMargin;
  // A focused field is drawn from firstVisible at the left margin, even when centred, so that the
  // caret can be placed by measuring the characters before it. Passwords are measured as asterisks
  // and never wrapped.
  if (Focused()) {
    const int32_t toCaret = std::clamp(caret - first, 0, length - first);
    int32_t caretX = 0, caretY = 0;
    if (!password && multiLine) {
      PaintWrapped(bitmap, shown, wrapWidth);
      WrapEnd(shown, toCaret, wrapWidth, &caretX, &caretY);
    } else {
      PaintLine(bitmap, leftMargin, lineY, shown, false);
      caretX = LineWidth(shown, toCaret);
    }
    PaintLine(bitmap, leftMargin + caretX, lineY + caretY + 2, u"_", true);
    return;
  }
  if (password) {
    PaintLine(bitmap, leftMargin, lineY, shown, false);
  } else if (centred) {
    // Centring uses the whole text and ignores firstVisible. With width 100 and margin 3 the limit
    // is 94: a text 40 wide starts at x 30, and one of 94 or more is cut instead.
    const int32_t w = LineWidth(whole, length);
    if (w < wrapWidth)
      PaintLine(bitmap, (width - w) / 2, lineY, whole, false);
    else
      PaintCut(bitmap, whole);
    if (!readOnly) PaintDropArrow(bitmap);
  } else if (multiLine) {
    PaintWrapped(bitmap, shown, wrapWidth);
  } else {
    PaintLine(bitmap, leftMargin, lineY, shown, false);
  }
}

void CInputFieldGump::ComposeNumber(Image16& bitmap, int32_t lineY) {
  char printed[16];
  const int32_t count = snprintf(printed, sizeof printed, "%d", number);
  const std::u16string digits(printed, printed + count);
  if (Focused()) {
    const int32_t first = std::clamp(firstVisible, 0, count);
    const std::u16string shown = digits.substr(size_t(first));
    PaintLine(bitmap, leftMargin, lineY, shown, false);
    PaintLine(bitmap, leftMargin + LineWidth(shown, std::max(caret - first, 0)), lineY + 2, u"_", true);
    return;
  }
  const int32_t textX = centred ? (width - LineWidth(digits, count)) / 2 : leftMargin;
  PaintLine(bitmap, textX, lineY, digits, false);
}

void CInputFieldGump::Draw(const ScreenRect& dirty) { DrawOwnBitmap(dirty); }

bool CInputFieldGump::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }

void CInputFieldGump::OnLButtonDown(int32_t px, int32_t py) {
  // The calls to the parent may destroy this field, so the reference is tested after each of them
  // before any member is touched.
  const LiveRef<CGump> self = this;
  if (CGump* owner = parent) {
    owner->BringToFront(false);
    owner->OnChildPressed(this);
  }
  if (!self) return;
  if (clickToFocus && !readOnly) {
    CGumpManager::ReleaseFocus();
    CGumpManager::SetFocus(this);
    // A number's caret goes to its end wherever the press fell, because digits are added and
    // removed only there. In text, CaretIndexAt counts from the first visible character: with 5
    // scrolled off, index 3 gives caret 8.
    if (mode == kModeNumber)
      caret = DigitCount();
    else
      caret = std::min(firstVisible, TextLength()) + CaretIndexAt(px, py);
    Redraw();
  } else if (mode == kModePicker && !readOnly && parent) {
    parent->OnChildTargetRequest(this);
    if (!self) return;
  }
  buttonDown = 1;
  click.Count(plat::Ticks());
  grabX = px;
  grabY = py;
}

void CInputFieldGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  // The waiting time has run out with the button still down, so OnLButtonUp must treat the coming
  // release as the end of a hold.
  if (buttonDown) held = 1;
}

void CInputFieldGump::OnLButtonUp(int32_t, int32_t) {
  buttonDown = 0;
  MouseManager::SetCapture(nullptr);
  if (held) {
    held = 0;
    click.state = ClickCount::kIdle;
    return;
  }
  if (click.state == ClickCount::kDouble) {
    // Reset before the call, because the parent may do anything in answer, and the field is not
    // touched afterwards.
    click.state = ClickCount::kIdle;
    OnDoubleClick();
  }
}

void CInputFieldGump::OnDoubleClick() {
  if (parent) parent->OnChildClicked(this);
}

void CInputFieldGump::OnRButtonUp(int32_t px, int32_t py) {
  MouseManager::SetCapture(nullptr);
  if (parent) parent->OnRButtonUp(px, py);
}

void CInputFieldGump::OnMouseOver(int32_t, int32_t) {
  SetCursorForKind(0);
  if (hovered) return;
  hovered = 1;
  if (HoverChangesLook()) Redraw();
}

void CInputFieldGump::OnMouseLeave() {
  if (hovered) {
    hovered = 0;
    if (HoverChangesLook()) Redraw();
  }
  // A press, a trip outside and another press must not add up to a double click.
  click.state = ClickCount::kIdle;
}

void CInputFieldGump::KeepCaretInView() {
  // Left and the erasing keys move the caret back one character, so a single step is enough:
  // firstVisible 10 with caret 9 becomes 2.
  if (caret < firstVisible) firstVisible = std::max(0, firstVisible - kScrollBackStep);
}

// Drops characters from the left until the part between the last fitting character and the caret
// has room. If 11 characters of 8 pixels fit from 0 and the caret is at 12, the overhang is 8 and
// firstVisible becomes 1. A fitToBox field never scrolls, since InsertTyped takes back what
// overflows.
void CInputFieldGump::ScrollIntoView() {
  if (fitToBox) return;
  const int32_t length = TextLength();
  firstVisible = std::clamp(firstVisible, 0, length);
  const int32_t shown = CharsInWidthFrom(firstVisible, width - 12);
  if (caret < firstVisible + shown) return;
  int32_t overhang = WidthOf(firstVisible + shown, caret - (firstVisible + shown));
  while (overhang > 0 && firstVisible < length - 1) {
    overhang -= CharWidthAt(firstVisible);
    ++firstVisible;
  }
}

void CInputFieldGump::OnKey(uint32_t key) {
  // A read-only field drops Tab, Enter and Escape too, so its parent is not told of them.
  if (readOnly) return;
  switch (key) {
    case kKeyTab:
      if (parent) parent->OnChildTab();
      return;
    case kKeyEnter:
      if (parent) parent->OnChildEnter();
      return;
    case kKeyEscape:
      if (parent) parent->OnChildEscape();
      return;
    case kKeyUp:
    case kKeyDown:
      return;
    default:
      break;
  }
  if (mode == kModeNumber)
    OnNumberKey(key);
  else
    OnTextKey(key);
}

void CInputFieldGump::OnNumberKey(uint32_t key) {
  const int32_t digits = DigitCount();
  if (key == kKeyEnd) {
    if (caret < digits) {
      caret = digits;
      ScrollIntoView();
      Redraw();
    }
    return;
  }
  if (key == kKeyBackspace || key == kKeyDelete) {
    if (number == 0) return;
    number = int32_t(uint32_t(number) / 10);
    // The caret stays at 1 or more, because even an emptied number still prints the digit "0".
    if (caret > 1) --caret;
    KeepCaretInView();
    Redraw();
    if (parent) parent->OnChildKey(this);
    return;
  }
  if (key < '0' || key > '9') return;
  // In number mode maximum limits the value, not the length. The sum is made in 64 bits so that it
  // cannot overflow before the test: with maximum 60000, typing 5 after 6000 gives 60005 and is
  // refused.
  const int64_t value = int64_t(number) * 10 + int64_t(key - '0');
  if (value > maximum) return;
  number = int32_t(value);
  caret = DigitCount();
  Redraw();
  if (parent) parent->OnChildKey(this);
}

void CInputFieldGump::OnTextKey(uint32_t key) {
  const int32_t length = TextLength();
  switch (key) {
    case kKeyHome:
      // Home, Left and Right work only in text mode; in a picker, End is the one key that moves
      // the caret without editing.
      if (mode == kModeText && caret > 0) {
        caret = 0;
        firstVisible = 0;
        Redraw();
      }
      return;
    case kKeyEnd:
      if (caret < length) {
        caret = length;
        ScrollIntoView();
        Redraw();
      }
      return;
    case kKeyLeft:
      if (mode == kModeText && caret > 0) {
        --caret;
        KeepCaretInView();
        Redraw();
      }
      return;
    case kKeyRight:
      if (mode == kModeText && caret < length) {
        ++caret;
        ScrollIntoView();
        Redraw();
      }
      return;
    case kKeyBackspace:
    case kKeyDelete:
      EraseBeforeCaret(key == kKeyDelete);
      return;
    default:
      break;
  }
  if (key < kGumpKeyBase) InsertTyped(key);
}

void CInputFieldGump::OnText(char16_t unit) {
  // The control characters are the editing keys (Backspace, Tab, Enter,
  // Escape) whichever way they came.
  if (unit < 0x20) {
    OnKey(unit);
    return;
  }
  if (readOnly) return;
  if (mode == kModeNumber) {
    if (unit >= u'0' && unit <= u'9') OnNumberKey(unit);
    return;
  }
  // Goes past OnKey on purpose: the character U+E02E has the same value as kKeyDelete and would
  // erase instead of being typed.
  InsertTyped(unit);
}

void CInputFieldGump::InsertTyped(uint32_t ch) {
  const int32_t length = TextLength();
  if (!AcceptsChar(ch) || length >= maximum) return;
  caret = std::clamp(caret, 0, length);
  InsertChar(caret, ch);
  // An unchanged length means that InsertChar took nothing, so the caret must not advance and the
  // parent hears of no edit.
  if (TextLength() == length) return;
  ++caret;
  ScrollIntoView();
  if ((fitToBox || multiLine) && OverflowsBox()) {
    // Taken out again by the field's own Backspace, which redraws and
    // notifies once.
    OnKey(kKeyBackspace);
    return;
  }
  Redraw();
  if (parent) parent->OnChildKey(this);
}

// Both keys erase the character before the caret. In "abc" with the caret at 1, Delete first moves
// it to 2, erases index 1 and steps back, leaving "ac" and caret 1.
void CInputFieldGump::EraseBeforeCaret(bool forward) {
  const int32_t length = TextLength();
  if (length == 0) return;
  caret = std::clamp(caret, 0, length);
  // Delete steps over the character after the caret and takes it out as
  // Backspace would; at the end there is none to take.
  if (forward) {
    if (caret == length) return;
    ++caret;
  }
  if (caret > 0) {
    EraseChar(caret - 1);
    --caret;
  }
  KeepCaretInView();
  Redraw();
  if (parent) parent->OnChildKey(this);
}
