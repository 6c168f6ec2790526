// The chat text box: a list of lines from the oldest to the newest, drawn
// from the newest upwards, scrolled by pixels, with the newest line as the
// one the user edits.
#include <algorithm>
#include <climits>

#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/WideText.h"
#include "comm/ChatParts.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"

namespace {

// Control characters keep their own codes, while the arrows and other editing keys are moved up by
// kGumpKeyBase so that OnKey can tell them from typed text.
constexpr uint32_t kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27;
constexpr uint32_t kKeyLeft = kGumpKeyBase + plat::kKeyLeft, kKeyRight = kGumpKeyBase + plat::kKeyRight;
constexpr uint32_t kKeyUp = kGumpKeyBase + plat::kKeyUp, kKeyDown = kGumpKeyBase + plat::kKeyDown;
constexpr uint32_t kKeyHome = kGumpKeyBase + plat::kKeyHome, kKeyEnd = kGumpKeyBase + plat::kKeyEnd;
constexpr uint32_t kKeyDelete = kGumpKeyBase + plat::kKeyDelete;

// The text drawer's settings of a box for one measure or drawing: the chat
// font, space width and shading, or only the help font while the help
// window works on its box; the caller's settings come back at the end,
// since every other text of the program shares them.
class ChatTextSettings {
 public:
  // Each object saves what it finds and puts it back at the end of its scope, so nested ones
  // unwind correctly. Measuring and drawing must both run under one, or the wrapping measured
  // would differ from the wrapping drawn.
  ChatTextSettings()
      : font_(UnicodeGetFont()), spaceWidth_(UnicodeGetSpaceWidth()), shaded_(UnicodeGetShadedText()) {
    if (HelpTextFontOverride) {
      UnicodeSetFont(g_Config.popupHelpTextFont);
      return;
    }
    UnicodeSetFont(g_Config.chatFontNumber);
    if (g_Config.chatSpaceWidth != spaceWidth_) UnicodeSetSpaceWidth(g_Config.chatSpaceWidth);
    UnicodeSetShadedText(g_Config.chatAntiAlias != 0);
  }
  ~ChatTextSettings() {
    UnicodeSetFont(font_);
    if (UnicodeGetSpaceWidth() != spaceWidth_) UnicodeSetSpaceWidth(spaceWidth_);
    UnicodeSetShadedText(shaded_);
  }
  ChatTextSettings(const ChatTextSettings&) = delete;
  ChatTextSettings& operator=(const ChatTextSettings&) = delete;

 private:
  int32_t font_;
  int spaceWidth_;
  bool shaded_;
};

// Lines are NUL-terminated texts: what follows a NUL unit is not part of
// the line.
std::u16string Terminated(const std::u16string& text) { return std::u16string(text.c_str()); }

// Clearing first means a shorter tag leaves nothing of the old one, and a null tag empties it.
void CopyTag(char16_t (&into)[4], const char16_t* tag) {
  std::fill(std::begin(into), std::end(into), u'\0');
  for (size_t i = 0; tag && i < ChatTextBox::kTagLength && tag[i]; ++i) into[i] = tag[i];
}

// Every pixel of rows top..bottom - 1 from left to right - 1 complemented,
// to the display's pixel width.
void InvertBand(Image16& image, int32_t left, int32_t right, int32_t top, int32_t bottom) {
  // In the 15-bit format the top bit stays clear: 0x001F becomes 0x7FE0, against 0xFFE0 in 565.
  // The loops clip the band to the image, so a line partly out of view is fine.
  const uint16_t mask = Use565() ? 0xFFFF : 0x7FFF;
  for (int32_t py = std::max(top, 0); py < std::min(bottom, image.height); ++py)
    for (int32_t px = std::max(left, 0); px < std::min(right, image.width); ++px) {
      uint16_t& p = image.pixels[size_t(py) * size_t(image.width) + size_t(px)];
      p = uint16_t(~p & mask);
    }
}

}  // namespace

// The box starts at one pixel by one and gets its real size from SetRect.
ChatTextBox::ChatTextBox(CGump* owner, bool wrapLines, bool pickLines, int32_t lines, int32_t id, int32_t back)
    : boxId(id), wrap(wrapLines), pickable(pickLines), maximumLines(lines), background(back) {
  className = "ChatTextBox";
  width = height = rowLength = 1;
  MakeFrameBitmap(0, 1, 1);
  CGumpManager::AddGump(this, owner);
}

// The box owns its lines. The link to the next one is read before the line is deleted.
ChatTextBox::~ChatTextBox() {
  for (ChatLine* line = oldest; line;) {
    ChatLine* newer = line->newer;
    delete line;
    line = newer;
  }
  oldest = newest = nullptr;
}

// The size must be set before Rewrap, which wraps to the new width and takes the new height into
// the scroll range. The view ends up at the bottom.
void ChatTextBox::SetRect(int32_t x0, int32_t y0, int32_t w, int32_t h) {
  x = x0;
  y = y0;
  width = rowLength = std::max(w, 1);
  height = std::max(h, 1);
  MakeFrameBitmap(0, width, height);
  Rewrap();
}

// Sets the line's height in pixels, at least one row, so an empty line still takes up space. The
// old height is part of scrollMaximum, so callers must subtract it before measuring again and add
// the new one afterwards.
void ChatTextBox::Measure(ChatLine& line) {
  line.height = kRowHeight;
  if (!wrap) return;
  const ChatTextSettings settings;
  int32_t widest = 0, rows = 0;
  UnicodeCalcInfoWrap(line.text.c_str(), width - 2 * kMargin, &widest, &rows, nullptr);
  line.height = std::max(rows, kRowHeight);
}

// Joins the neighbours, or moves the list's end where there is none. The line count, the scroll
// range and the line's memory are left to the caller.
void ChatTextBox::Unlink(ChatLine* line) {
  (line->older ? line->older->newer : oldest) = line->newer;
  (line->newer ? line->newer->older : newest) = line->older;
  line->newer = line->older = nullptr;
}

void ChatTextBox::Notify() {
  if (ChatPart* owner = ChatParent()) owner->OnScrollChanged(scrollPosition, scrollMaximum, boxId);
}

// Appends a line as the newest, which also makes it the one being edited. In a full box with lines
// of 20 pixels, maximum 100 and position 60, dropping the oldest gives 80 and 40, and the new line
// brings the maximum back to 100; the view stays on the same lines.
void ChatTextBox::AddLine(const std::u16string& text, uint16_t colour, uint16_t selectionColour,
                          int32_t selectionStart, int32_t selectionEnd, const char16_t* tag) {
  ChatLine* line = nullptr;
  // A full box reuses its oldest record: what scrolled out of the top
  // leaves the view where it was.
  if (lineCount >= std::max(maximumLines, 1) && oldest) {
    // The line count does not change here, since the record goes straight back into the list.
    line = oldest;
    Unlink(line);
    scrollMaximum -= line->height;
    scrollPosition = std::max(scrollPosition - line->height, 0);
    *line = ChatLine{};
  } else {
    line = new ChatLine;
    ++lineCount;
  }
  line->colour = colour;
  line->selectionColour = selectionColour;
  line->selectionStart = selectionStart;
  line->selectionEnd = selectionEnd;
  CopyTag(line->tag, tag);
  line->text = Terminated(text);
  Measure(*line);
  line->older = newest;
  (newest ? newest->newer : oldest) = line;
  newest = line;
  // Only a view standing exactly at the bottom follows it; one scrolled
  // back (or refilled from the top after Clear) stays.
  if (scrollPosition == scrollMaximum) scrollPosition += line->height;
  // Raised only after the test above, which needs the old maximum to tell whether the view stood
  // at the bottom.
  scrollMaximum += line->height;
  Notify();
  Redraw();
}

// Searches from the oldest, so of several equal lines the oldest is found. The text is cut at a
// NUL as stored lines are, or it could never match.
ChatLine* ChatTextBox::FindLine(const std::u16string& text) const {
  const std::u16string wanted = Terminated(text);
  for (ChatLine* line = oldest; line; line = line->newer)
    if (line->text == wanted) return line;
  return nullptr;
}

// The text is the key and does not change, so the height and scroll range stay as they are. A text
// not found is added as a new line.
void ChatTextBox::UpdateLine(const std::u16string& text, uint16_t colour, uint16_t selectionColour,
                             int32_t selectionStart, int32_t selectionEnd, const char16_t* tag) {
  ChatLine* line = FindLine(text);
  if (!line) {
    AddLine(text, colour, selectionColour, selectionStart, selectionEnd, nullptr);
    return;
  }
  line->colour = colour;
  line->selectionColour = selectionColour;
  line->selectionStart = selectionStart;
  line->selectionEnd = selectionEnd;
  CopyTag(line->tag, tag);
  Redraw();
}

// Removes the oldest line with this text, if there is one. The position is tested against the
// maximum before either shrinks, so a view at the bottom stays there.
void ChatTextBox::RemoveLine(const std::u16string& text) {
  ChatLine* line = FindLine(text);
  if (!line) return;
  Unlink(line);
  --lineCount;
  if (scrollPosition == scrollMaximum) scrollPosition -= line->height;
  scrollMaximum -= line->height;
  delete line;
  Notify();
  Redraw();
}

// Taking off each height brings the maximum back to minus the box's height, the value Rewrap
// starts from.
void ChatTextBox::Clear() {
  if (!oldest) return;
  for (ChatLine* line = oldest; line;) {
    ChatLine* newer = line->newer;
    scrollMaximum -= line->height;
    delete line;
    line = newer;
  }
  oldest = newest = nullptr;
  lineCount = 0;
  // Not the maximum, which is now negative, so new lines fill the box from the top. With a height
  // of 100 and lines of 20, five lines raise the maximum from -100 to 0, where it meets the
  // position; from the sixth on the view follows.
  scrollPosition = 0;
  Notify();
  Redraw();
}

// The position is taken as given, without the limits ScrollLine applies.
void ChatTextBox::SetScrollPos(int32_t position) {
  scrollPosition = position;
  Notify();
  Redraw();
}

// The lower bound first, then the upper: a box shorter than its lines'
// total has a negative maximum, which wins.
void ChatTextBox::ScrollLine(bool down) {
  int32_t position = scrollPosition + (down ? kRowHeight : -kRowHeight);
  if (position < 0) position = 0;
  if (position > scrollMaximum) position = scrollMaximum;
  // At either end nothing has moved, so the owner is not told and nothing is drawn.
  if (position == scrollPosition) return;
  scrollPosition = position;
  Notify();
  Redraw();
}

// Scales the thumb's place to pixels: position 50 of range 200 with a maximum of 1000 gives 250.
// The product is taken in 64 bits because it can exceed 32. When all lines fit, the position
// stays. The owner is not notified from here.
void ChatTextBox::OnThumbMoved(int32_t position, int32_t range) {
  if (scrollMaximum > 0 && range > 0) scrollPosition = int32_t(int64_t(position) * scrollMaximum / range);
  Redraw();
}

// Rebuilds the range from nothing: the total of the line heights less the box's height. Seven
// lines of 20 in a box of 100 give 40; two give -60.
void ChatTextBox::Rewrap() {
  scrollMaximum = -height;
  for (ChatLine* line = newest; line; line = line->older) {
    Measure(*line);
    scrollMaximum += line->height;
  }
  scrollPosition = scrollMaximum;
  Notify();
  Redraw();
}

// Call this after changing the newest line's text, while its height is still the old one. It
// brings the view to the bottom, where the edited line is, and leaves the drawing to the caller.
void ChatTextBox::RemeasureLast() {
  if (!newest) return;
  scrollMaximum -= newest->height;
  Measure(*newest);
  scrollMaximum += newest->height;
  scrollPosition = scrollMaximum;
  Notify();
}

// Paints the whole box anew: background, lines, caret, then the highlight. The bitmap is reused
// while its size fits.
void ChatTextBox::Redraw() {
  Image16* found = FrameBitmap(0);
  Image16& image = found && found->width == width && found->height == height ? *found
                                                                             : MakeFrameBitmap(0, width, height);
  // Background.
  uint16_t fill = 0;
  // A negative background is a gump art's number with its sign turned; zero and above is a 15-bit
  // colour.
  if (background < 0) {
    // Widened before the sign is turned, as the lowest 32-bit value has no positive counterpart;
    // such a number fails the test below and counts as missing art.
    const int64_t art = -int64_t(background);
    int32_t w = 0, h = 0;
    if (art <= INT32_MAX) GetGumpArtSize(int32_t(art), &w, &h);
    // A missing art turns the box black for good.
    if (w <= 0 || h <= 0) background = 0;
    std::fill(image.pixels.begin(), image.pixels.end(), uint16_t(0));
    if (background < 0) TileGumpArtInRect(0, 0, width, height, int32_t(art), image, false);
  } else {
    fill = uint16_t(background);
    // Red and green move up one bit to make 565, and green's new lowest bit stays 0: 0x7FFF
    // becomes 0xFFDF.
    if (Use565()) fill = uint16_t(((fill & 0x7FE0) << 1) | (fill & 0x1F));
    std::fill(image.pixels.begin(), image.pixels.end(), fill);
  }

  const ChatTextSettings settings;
  const ScreenRect clip{kMargin, 0, width - kMargin, height};
  // Lines, from the newest up, until one starts above the top edge.
  int32_t bottom = BandBottom();
  for (ChatLine* line = newest; line; line = line->older) {
    const int32_t top = bottom - line->height;
    // With the view scrolled back, the newest lines lie below the box. They are passed over, but
    // their heights still count for the lines above.
    if (top < height) {
      if (wrap)
        UnicodeDrawStringWrapSelected(image.data(), width - 2 * kMargin, width, line->text.c_str(), kMargin, top,
                                      line->colour, clip, line->selectionColour, line->selectionStart,
                                      line->selectionEnd);
      else
        UnicodeDrawStringSelected(image.data(), width, line->text.c_str(), kMargin, top, line->colour, clip,
                                  line->selectionColour, line->selectionStart, line->selectionEnd);
    }
    // Tested after drawing, so a line cut by the top edge still shows its lower part.
    if (top < 0) break;
    bottom = top;
  }

  // The caret after the first `cursor` characters of the newest line.
  if (cursor != -1 && newest && scrollMaximum - newest->height - scrollPosition < 0) {
    // Reached only while part of the newest line is in view: with maximum 100, position 85 and a
    // height of 20 the sum is -5, and at position 80 it is 0 and no caret is drawn. The clamp
    // covers a cursor left over from a longer line.
    const int32_t at = std::clamp(cursor, 0, int32_t(newest->text.size()));
    int32_t endX = 0, endY = 0;
    if (wrap)
      UnicodeGetStringWrapEndXY(at, newest->text.c_str(), width - 2 * kMargin, &endX, &endY);
    else
      endX = UnicodeStringWidthN(at, newest->text.c_str());
    UnicodeDrawString(image.data(), width, u"_", endX + kMargin, BandBottom() - newest->height + endY, kCaretColour,
                      clip);
  }

  if (pickable) {
    // Inverting comes last, so that it takes in the text as well as the background.
    int32_t top = 0;
    if (const ChatLine* line = LineAtPointer(&top))
      InvertBand(image, kMargin, width - kMargin, top, top + line->height);
  }
}

// Finds the line under the pointer by the same walk as Redraw; the two must agree, or the line
// highlighted would not be the one picked. Gives null outside the box or where there is no line.
ChatLine* ChatTextBox::LineAtPointer(int32_t* top) {
  int32_t px = 0, py = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  ScreenToGumpCoords(&px, &py);
  if (!HitTest(px, py)) return nullptr;
  int32_t bottom = BandBottom();
  for (ChatLine* line = newest; line; line = line->older) {
    const int32_t lineTop = bottom - line->height;
    if (py >= lineTop && py < bottom && lineTop < height) {
      if (top) *top = lineTop;
      return line;
    }
    if (lineTop < 0) break;
    bottom = lineTop;
  }
  return nullptr;
}

void ChatTextBox::CursorToEnd() {
  if (!newest) return;
  cursor = int32_t(newest->text.size());
  Redraw();
}

// -1 hides the caret. A later edit then starts from the end of the line.
void ChatTextBox::OnFocusLost() {
  cursor = -1;
  Redraw();
}

std::u16string ChatTextBox::GetLastLineText() const { return newest ? newest->text : std::u16string(); }

int32_t ChatTextBox::GetLastLineHeight() const { return newest ? newest->height : 0; }

// An empty line has width 0, without the margins.
int32_t ChatTextBox::GetLastLineWidth() {
  if (!newest) return 0;
  const ChatTextSettings settings;
  const int32_t w = UnicodeStringWidth(newest->text.c_str());
  return w == 0 ? 0 : w + 2 * kMargin;
}

// Replaces or extends the newest line; an empty box ignores it. The '$' is looked for in the given
// text alone, so /join "Trade"$ is entered as /join "Trade".
void ChatTextBox::SetLastLine(const std::u16string& given, bool append) {
  if (!newest) return;
  std::u16string text = Terminated(given);
  // A trailing '$' marks a line to be sent as soon as it is set.
  const bool enter = !text.empty() && text.back() == u'$';
  if (enter) text.pop_back();
  newest->text = append ? newest->text + text : text;
  RemeasureLast();
  Redraw();
  // Must stay last: entering the line can close the window and delete this box.
  if (enter) OnKey(kKeyEnter);
}

void ChatTextBox::SetLastLineText(const std::u16string& text) { SetLastLine(text, false); }
void ChatTextBox::AppendToLastLine(const std::u16string& text) { SetLastLine(text, true); }

// Skips the redraw when the caret is already there.
void ChatTextBox::MoveCursor(int32_t to) {
  if (to == cursor) return;
  cursor = to;
  Redraw();
}

// Edits the newest line, since the box has no separate input field. Each change of text is
// followed by RemeasureLast, because a wrapped line may gain or lose a row.
void ChatTextBox::OnKey(uint32_t key) {
  if (!newest) return;
  std::u16string& text = newest->text;
  const int32_t length = int32_t(text.size());
  // An edit without a caret types at the end of the line.
  const int32_t at = cursor < 0 ? length : std::min(cursor, length);
  switch (key) {
    case kKeyBackspace:
      if (at <= 0) return;
      // Backspace is a step left and then a delete: "abc" with the caret at 3 goes to 2 and loses
      // the 'c'.
      cursor = at - 1;
      OnKey(kKeyDelete);
      return;
    case kKeyDelete:
      // Set even when there is nothing to delete, so a hidden caret appears at the end.
      cursor = at;
      if (at < length) {
        text.erase(size_t(at), 1);
        RemeasureLast();
      }
      Redraw();
      return;
    case kKeyLeft:
      MoveCursor(std::max(at - 1, 0));
      return;
    case kKeyRight:
      MoveCursor(std::min(at + 1, length));
      return;
    case kKeyHome:
    case kKeyUp:
      MoveCursor(0);
      return;
    case kKeyEnd:
    case kKeyDown:
      MoveCursor(length);
      return;
    case kKeyEnter: {
      // The parent may close the window, and this box with it.
      const std::u16string entered = text;
      // The owner gets a copy of the text, since the line may be gone when it returns. If it
      // answers false, the line stays as it is; without an owner a new line is started directly.
      ChatPart* owner = ChatParent();
      const LiveRef<CGump> self = this;
      if (owner && !owner->OnLineEntered(entered, this)) return;
      if (!self || !newest) return;
      // Copied because AddLine may reuse this very record when the box is full, clearing the
      // colours before they are read.
      const ChatLine look = *newest;
      cursor = 0;
      AddLine(u"", look.colour, look.selectionColour, look.selectionStart, look.selectionEnd, nullptr);
      return;
    }
    case kKeyEscape:
      if (CGumpManager::focus == this) CGumpManager::ReleaseFocus();
      return;
    case kKeyTab:
      return;
    default:
      break;
  }
  // Values that do not fit one UTF-16 unit and editing keys not handled above are not typed.
  if (key == 0 || key > 0xFFFF || (key >= kGumpKeyBase && key < kGumpKeyBase + 0x100)) return;
  const char16_t unit = char16_t(key);
  {
    // The glyph must be looked up in the chat's font, not in the one the caller left set. The
    // space is let through without a glyph.
    const ChatTextSettings settings;
    if (unit != u' ' && !UnicodeHasGlyph(unit)) return;
  }
  // A full line drops further typing but can still be edited and entered.
  if (text.size() >= kMaxLineLength) return;
  text.insert(size_t(at), 1, unit);
  cursor = at + 1;
  RemeasureLast();
  Redraw();
}

void ChatTextBox::OnMouseOver(int32_t px, int32_t py) {
  CGump::OnMouseOver(px, py);
  if (pickable) Redraw();
}

void ChatTextBox::OnMouseLeave() {
  CGump::OnMouseLeave();
  if (pickable) Redraw();
}

// The highlight follows the pointer, so each move draws again; a box without picking passes the
// move on to ChatPart.
void ChatTextBox::OnMouseMove(int32_t px, int32_t py) {
  if (pickable)
    Redraw();
  else
    ChatPart::OnMouseMove(px, py);
}

// Pressing does nothing in a pickable box; the line is chosen on release.
void ChatTextBox::OnLButtonDown(int32_t px, int32_t py) {
  if (!pickable) ChatPart::OnLButtonDown(px, py);
}

void ChatTextBox::OnLButtonUp(int32_t px, int32_t py) {
  if (!pickable) {
    ChatPart::OnLButtonUp(px, py);
    return;
  }
  MouseManager::SetCapture(nullptr);
  if (const ChatLine* line = LineAtPointer(nullptr)) {
    // Copied before the call, because the owner may remove the line or close the box while
    // handling the pick.
    const std::u16string picked = line->text;
    if (ChatPart* owner = ChatParent()) owner->OnLinePicked(picked, this);
  }
}
