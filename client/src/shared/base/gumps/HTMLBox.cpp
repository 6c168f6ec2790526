/*
 * Shows one HTML document in a gump bitmap and lets the user scroll, select and edit it. Handlers
 * change the selection, the scroll or the text and then call Redraw, which rebuilds the whole
 * bitmap; Draw only puts that bitmap on the screen. Equal selection ends are a caret and -1 means
 * there is none. Edits take a copy of the first run's text, change it and store it back in the
 * document. The constructor makes a 1 x 1 box, so SetRect has to follow before text has room.
 */
#include "gumps/HTMLBox.h"

#include <algorithm>
#include <vector>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/WideText.h"
#include "comm/CommServices.h"
#include "comm/GMTools.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/ClientPackets.h"
#include "platform/platform.h"
#include "render/GraphicManager.h"
#include "render/GumpArt.h"
#include "render/Spans.h"
#include "world/Targeting.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr uint32_t kKeyBase = 0xE000;   // navigation keys come as this + the key
constexpr uint32_t kKeyLeft = kKeyBase + plat::kKeyLeft, kKeyRight = kKeyBase + plat::kKeyRight;
constexpr uint32_t kKeyUp = kKeyBase + plat::kKeyUp, kKeyDown = kKeyBase + plat::kKeyDown;
constexpr uint32_t kKeyHome = kKeyBase + plat::kKeyHome, kKeyEnd = kKeyBase + plat::kKeyEnd;
constexpr uint32_t kKeyInsert = kKeyBase + plat::kKeyInsert, kKeyDelete = kKeyBase + plat::kKeyDelete;

// The ends may come in either order and lie outside the text: 7 and 3 on a text of five characters
// give characters 3 and 4.
std::u16string Selected(const std::u16string& text, int32_t a, int32_t b) {
  const int32_t lo = std::clamp(std::min(a, b), 0, int32_t(text.size()));
  const int32_t hi = std::clamp(std::max(a, b), 0, int32_t(text.size()));
  return text.substr(size_t(lo), size_t(hi - lo));
}

// Shift counts only while neither Ctrl nor Alt is down.
bool ShiftAlone() { return g_MainWindow.shift && !g_MainWindow.ctrl && !g_MainWindow.alt; }

}  // namespace

// One record shared by all boxes, so the last one dragged wins. The size is written during a
// resize, the position on the release after a move.
HTMLBox::Remembered HTMLBox::remembered;

// A press, drag or release of the box that lies on its scroll bar goes on
// to the bar, at the bar's coordinates. The bar hands what it does not take
// itself to its parent, this box: what comes back while the box passes it
// on is the box's own event again and ends there, so that a move held by
// either of the two reaches each of them once instead of going round.
void HTMLBox::PassToScrollBar(int32_t px, int32_t py, void (CGump::*event)(int32_t, int32_t)) {
  // The bar is the box's own child and goes with it.
  ChatScrollBar* bar = scrollBar;
  if (!bar || bar->parent != this) return;
  px -= bar->x;
  py -= bar->y;
  if (px < 0 || py < 0 || px >= bar->width || py >= bar->height) return;
  const ScopedFlag passing(passingToBar);
  (bar->*event)(px, py);
}

// The mask keeps the unused top bit clear in 15-bit mode, where 0x7C00 becomes 0x03FF. Running it
// twice does not restore the picture, since 0 becomes 1 and then 0x7FFE; Redraw therefore starts
// from a cleared bitmap each time.
void InvertHighlight(Image16& image, const ScreenRect& area) {
  const uint16_t mask = Use565() ? 0xFFFF : 0x7FFF;
  for (int32_t py = std::max(area.top, 0); py < std::min(area.bottom, image.height); ++py)
    for (int32_t px = std::max(area.left, 0); px < std::min(area.right, image.width); ++px) {
      uint16_t& p = image.pixels[size_t(py) * size_t(image.width) + size_t(px)];
      p = p == 0 ? 1 : uint16_t(~p & mask);
    }
}

HTMLBox::HTMLBox(CGump* owner, int32_t commandValue, uint32_t flagWord, bool tab, bool addNow)
    : command(commandValue), tabToParent(tab), flags(flagWord) {
  className = "HTMLBox";
  width = height = rowLength = 1;
  MakeFrameBitmap(0, 1, 1);
  // The nine arts have consecutive numbers, 3000 to 3008 or 3500 to 3508. A single-line box takes
  // the small frame even without the small-frame flag.
  const int32_t first = (flags & (kHtmlBoxSmallFrame | kHtmlBoxSingleLine)) ? kSmallFrameArts : kFrameArts;
  for (int32_t i = 0; i < 9; ++i) frameArts[i] = first + i;
  if (!(flags & kHtmlBoxNoScrollBar)) scrollBar = new ChatScrollBar(this);
  if (addNow) CGumpManager::AddGump(this, owner);
}

HTMLBox::~HTMLBox() {
  if (document) document->Clear();
}

// The order matters: the frame gives the text area, the bar then takes its width from the right,
// and crossed edges are straightened last. With a frame side of 10, a bar of 15 and a width of
// 200, the text runs from 10 to 175 and the bar stands at 185, flush with the right edge.
void HTMLBox::SetRect(int32_t x0, int32_t y0, int32_t w, int32_t h) {
  x = x0;
  y = y0;
  width = rowLength = std::max(w, 1);
  height = std::max(h, 1);
  MakeFrameBitmap(0, width, height);
  if (flags & kHtmlBoxNoFrame) {
    textArea = ScreenRect{0, 0, width, height};
  } else {
    // Only the left and top pieces are measured; the right and bottom ones are taken to be as
    // thick.
    const int32_t left = GumpArtWidth(frameArts[3]), top = GumpArtHeight(frameArts[1]);
    textArea = ScreenRect{left, top, width - left, height - top};
    // A one-line field lower than its frame (the messenger's fields are two
    // strips and a line high) still shows and takes its line: the frame's
    // top and bottom give way to it.
    if ((flags & kHtmlBoxSingleLine) && textArea.bottom - textArea.top < kLineHeight) {
      const int32_t line = std::min(height, kLineHeight);
      textArea.top = (height - line) / 2;
      textArea.bottom = textArea.top + line;
    }
  }
  if (scrollBar) {
    textArea.right -= GumpArtWidth(ChatScrollBar::kWidthArt);
    const int32_t barX = (flags & kHtmlBoxNoFrame) ? textArea.right : textArea.right + textArea.left;
    if (textArea.bottom > textArea.top) scrollBar->SetRect(barX, 0, height);
  }
  // A box smaller than its frame and scroll bar has an empty text area,
  // never one whose edges cross.
  textArea.right = std::max(textArea.right, textArea.left);
  textArea.bottom = std::max(textArea.bottom, textArea.top);
  Redraw();
}

// The selection and the placeholder mark stay as they were. The range of 100 only serves until
// Redraw has measured the new document.
void HTMLBox::SetText(const char16_t* text, int32_t textColour) {
  document = std::make_unique<HTMLDocument>(text, flags, textColour);
  scrollRange = 100;
  scroll = 0;
  if (scrollBar) scrollBar->SetThumbPosition(0, 100);
  Redraw();
}

std::u16string HTMLBox::Text() const {
  const std::u16string* t = document ? document->FirstRunText() : nullptr;
  return t ? *t : std::u16string();
}

// The nine arts copied opaquely: the top row, middle rows as high as the
// lowest of the three middle arts, the bottom row; clipped at clipRight.
void DrawFrameArts(Image16& image, const int32_t (&arts)[9], int32_t clipRight) {
  const ScreenRect clip{0, 0, clipRight, image.height};
  int32_t w[9], h[9];
  for (int i = 0; i < 9; ++i) GetGumpArtSize(arts[i], &w[i], &h[i]);
  // Draws one row from three arts starting at `first`. With corners 10 wide, a middle of 30 and
  // clipRight 100, the middle is drawn at 10, 40 and 70, the last cut off at 90 where the right
  // corner begins. A middle art of no width is skipped, as the loop would never end.
  auto row = [&](int first, int32_t y0) {
    DrawGumpArtClipped(SpanCopy, arts[first], clip, 0, y0, image.data(), image.width, image.height);
    for (int32_t x0 = w[first]; w[first + 1] > 0 && x0 < clip.right - w[first + 2]; x0 += w[first + 1]) {
      const ScreenRect inner{clip.left, clip.top, clip.right - w[first + 2], clip.bottom};
      DrawGumpArtClipped(SpanCopy, arts[first + 1], inner, x0, y0, image.data(), image.width, image.height);
    }
    DrawGumpArtClipped(SpanCopy, arts[first + 2], clip, clip.right - w[first + 2], y0, image.data(), image.width,
                       image.height);
  };
  row(0, 0);
  // Stepping by the lowest art leaves no gap between rows; a height of 0 draws no middle rows
  // instead of looping forever.
  const int32_t middle = std::min({h[3], h[4], h[5]});
  for (int32_t y0 = h[1]; middle > 0 && y0 < image.height - h[7]; y0 += middle) row(3, y0);
  // Drawn last, so that it covers whatever the final middle row painted below its place.
  row(6, image.height - h[7]);
}

// Left of the scroll bar when there is one.
void HTMLBox::DrawFrame(Image16& image) {
  DrawFrameArts(image, frameArts, scrollBar ? width - GumpArtWidth(ChatScrollBar::kWidthArt) : width);
}

// Each layer goes over the one before: cleared bitmap, frame, text, highlight. This is also where
// the scroll range is measured, so code that needs the range of a changed text must redraw first.
void HTMLBox::Redraw() {
  Image16* image = FrameBitmap(0);
  if (!image) return;
  std::fill(image->pixels.begin(), image->pixels.end(), 0);
  if (!(flags & kHtmlBoxNoFrame)) DrawFrame(*image);
  if (document) {
    const int32_t content = document->Draw(image->data(), image->width, image->height, textArea, scroll,
                                           selectionStart, selectionEnd, (flags & kHtmlFill) != 0);
    // How far the content can move: 500 of content in an area from 20 to 220 gives 300. Content
    // that fits gives 1, which keeps the range fit to divide by and to clamp with.
    scrollRange = std::max(content + textArea.top - textArea.bottom, 1);
    if (scrollBar) scrollBar->SetThumbPosition(scroll, scrollRange);
  }
  if (highlighted) InvertHighlight(*image, textArea);
}

// The family's drawing: the box's bitmap over what lies behind (a tooltip's
// background shows through), then the children from the back; minimised,
// only the buttons of the minimised form.
void HTMLBox::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (Image16* bitmap = FrameBitmap(0)) BlitFrame(*bitmap, rowLength, dirty, SpanCopyTransparent);
  for (CGump* c = lastChild; c;) {
    // Read before the child draws, so the walk does not depend on the child afterwards.
    CGump* before = c->prev;
    if (!altSize || (c->IsButton() && c->DrawnWhenMinimised())) c->Draw(dirty);
    c = before;
  }
}

void HTMLBox::StartEditing() {
  // The focus first: giving it up takes the caret of the box that had it,
  // this one too.
  CGumpManager::ReleaseFocus();
  CGumpManager::SetFocus(this);
  EmptyPlaceholder();
  selectionStart = selectionEnd = 0;
  Redraw();
}

// Works once per mark, and the mark is set by default: the first press in the text of an editable
// box empties its first run. A caller whose text must survive that press has to clear
// `placeholder` beforehand.
void HTMLBox::EmptyPlaceholder() {
  if (!placeholder) return;
  placeholder = 0;
  if (document) document->SetFirstRunText(u"");
}

// Moves the thumb but does not repaint; the caller redraws.
void HTMLBox::SetScroll(int32_t value) {
  scroll = std::clamp(value, 0, scrollRange);
  if (scrollBar) scrollBar->SetThumbPosition(scroll, scrollRange);
}

void HTMLBox::OnScrollThumb(int32_t position, int32_t range, ChatScrollBar*) {
  if (scrollRange <= 0 || range <= 0) return;
  // Scales the bar's position to the document: 50 of 200 with a scroll range of 300 gives 75. The
  // product is taken in 64 bits because a long document could overflow 32.
  SetScroll(int32_t(int64_t(position) * scrollRange / range));
  Redraw();
}

void HTMLBox::OnScrollStep(int32_t direction, ChatScrollBar*) {
  const int32_t before = scroll;
  // One text line a step; at either end the clamp leaves the scroll unchanged and the redraw is
  // saved.
  SetScroll(scroll + (direction != 0 ? kLineHeight : -kLineHeight));
  if (scroll != before) Redraw();
}

// The first use that claims the press ends it: a Shift resize, then a move. A movable box
// therefore gives a press neither to the caret nor to the command nor to the scroll bar. The grab
// point is stored first because both kinds of drag measure from it.
void HTMLBox::OnLButtonDown(int32_t px, int32_t py) {
  if (passingToBar) return;
  grabX = px;
  grabY = py;
  if (resizable && plat::KeyHeld(plat::kKeyShift)) {
    resizing = 1;
    return;
  }
  // While targeting, a click on a box answers with the object the
  // game-master tools hold.
  if (g_App.targeting && g_App.targetCallback && !g_App.clickBlocking) {
    // Serial 0 means that no object is held. The press goes on as an ordinary one after the
    // answer.
    const uint32_t serial = CommServicesSlot::Get().GMToolsSerial();
    if (CDynamicObj* held = serial ? FindObjectBySerial(serial) : nullptr) SendTargetObject(held);
  }
  if (movable) {
    moving = 1;
    return;
  }
  if (Editable() && InTextArea(px, py)) {
    EmptyPlaceholder();
    if (document) {
      const int32_t at = document->NearestCharIndex(px, py, textArea, scroll);
      if (at >= 0) selectionStart = selectionEnd = at;
    }
    Redraw();
    CGumpManager::SetFocus(this);
  }
  if ((flags & kHtmlBoxCommandClick) && InTextArea(px, py) && parent) {
    // The parent may delete this box while it handles the command, so the box is used again only
    // if it still lives.
    const LiveRef<CGump> self = this;
    parent->SendCommand(command);
    if (!self) return;
  }
  PassToScrollBar(px, py, &CGump::OnLButtonDown);
}

void HTMLBox::OnRButtonDown(int32_t, int32_t) {
  if (gmMenu) ShowGMToolsMenu(this);
}

void HTMLBox::OnMouseMove(int32_t px, int32_t py) {
  if (passingToBar) return;
  const bool shift = plat::KeyHeld(plat::kKeyShift);
  // Shift can be pressed or let go in the middle of a drag, which then changes between moving and
  // resizing without a new press.
  if (resizing && !shift) {
    resizing = 0;
    moving = 1;
  } else if (moving && shift && resizable) {
    moving = 0;
    resizing = 1;
  }
  if (moving) {
    Move(px - grabX, py - grabY, true, nullptr, true);
  } else if (resizing) {
    // The top left corner stays, so the size grows by the pointer's way since the last accepted
    // step: a width of 100 grabbed at 90 with the pointer at 105 becomes 115, and 105 is the new
    // grab point. A step that takes either side below kMinSize is refused whole and the grab point
    // kept.
    const int32_t w = width + px - grabX, h = height + py - grabY;
    if (w >= kMinSize && h >= kMinSize) {
      SetRect(x, y, w, h);
      grabX = px;
      grabY = py;
      remembered.width = w;
      remembered.height = h;
    }
  } else if (Editable() && InTextArea(px, py) && selectionStart >= 0 && document) {
    // Only the end follows the pointer; the start stays where the press put it. A negative index
    // keeps the earlier end.
    const int32_t at = document->CharIndexAt(px, py, textArea, scroll);
    if (at >= 0) selectionEnd = at;
    Redraw();
    CGumpManager::SetFocus(this);
  }
  PassToScrollBar(px, py, &CGump::OnMouseMove);
}

void HTMLBox::OnLButtonUp(int32_t px, int32_t py) {
  if (passingToBar) return;
  MouseManager::SetCapture(nullptr);
  if (moving) {
    remembered.x = x;
    remembered.y = y;
  }
  moving = resizing = 0;
  if (document && !(flags & (kHtmlPlainText | kHtmlNoLinks))) {
    std::u16string link;
    // A negative result means no link. With a link text, 1 sends it to the game-master chat and
    // other values open it as a web page; without one, the result is the scroll position of an
    // anchor.
    const int32_t result = document->LinkAt(px, py, &link);
    if (result >= 0 && !link.empty()) {
      selectionStart = selectionEnd = -1;
      if (result == 1) {
        CommServicesSlot::Get().GMChatSendCommandW(1, link);
      } else {
        LeaveFullScreenForExternal();
        std::vector<char> narrow(link.size() + 1);
        AnsiFromWide(narrow.data(), link.c_str());
        OpenWebPage(narrow.data());
        Redraw();
      }
    } else if (result >= 0) {
      // An anchor near the end scrolls only as far as the document goes: 450 with a range of 300
      // stops at 300.
      SetScroll(std::min(result, scrollRange));
      Redraw();
    }
  }
  PassToScrollBar(px, py, &CGump::OnLButtonUp);
}

// Needs a document, which the callers check. The clamping lets Delete at the end of the text pass
// one position too many and erase nothing. The caret ends where the removed part began.
void HTMLBox::DeleteAt(int32_t from, int32_t to) {
  std::u16string text = Text();
  from = std::clamp(from, 0, int32_t(text.size()));
  to = std::clamp(to, from, int32_t(text.size()));
  text.erase(size_t(from), size_t(to - from));
  document->SetFirstRunText(text);
  selectionStart = selectionEnd = from;
}

// The ends may be in either order. False tells Backspace that there was only a caret, so that it
// takes the character before it instead.
bool HTMLBox::DeleteSelection() {
  if (selectionStart < 0 || selectionEnd < 0 || selectionStart == selectionEnd) return false;
  DeleteAt(std::min(selectionStart, selectionEnd), std::max(selectionStart, selectionEnd));
  return true;
}

// Inserts at selectionStart and does not replace a selection; callers run DeleteSelection first,
// which also leaves the caret at the lower end.
void HTMLBox::Insert(const std::u16string& inserted) {
  if (!Editable() || !document || !document->FirstRunText() || selectionStart < 0) return;
  std::u16string text = Text();
  const size_t limit = (flags & kHtmlBoxSingleLine) ? kMaxSingleLine : kMaxText;
  // Also keeps the unsigned subtraction below from wrapping round.
  if (text.size() > limit) return;
  // A longer insertion (a paste) takes what typing it a character at a time
  // would: characters while the text holds no more than the limit.
  const size_t taken = std::min(inserted.size(), limit + 1 - text.size());
  const size_t at = std::min(size_t(selectionStart), text.size());
  text.insert(at, inserted, 0, taken);
  document->SetFirstRunText(text);
  selectionStart = selectionEnd = int32_t(at + taken);
}

// With Shift the start is the fixed end and selectionEnd moves, possibly to before the start.
void HTMLBox::MoveCaret(int32_t index, bool shift) {
  if (shift)
    selectionEnd = index;
  else
    selectionStart = selectionEnd = index;
}

// Goes by pixels: it finds the caret's place and asks for the character one line higher or lower
// at the same x. Where there is none, the caret stays, and without Shift a selection shrinks to
// its start.
void HTMLBox::MoveCaretLine(int32_t direction, bool shift) {
  int32_t cx = 0, cy = 0;
  const int32_t from = shift ? selectionEnd : selectionStart;
  if (!document->CaretPosition(from, &cx, &cy, textArea, scroll)) return;
  const int32_t at = document->CharIndexAt(cx, cy + direction * kLineHeight, textArea, scroll);
  if (at >= 0 && at < int32_t(Text().size()))
    MoveCaret(at, shift);
  else if (!shift)
    selectionEnd = selectionStart;
}

// The redraw comes first because it measures the new scroll range; with the old one, a caret on a
// line just added at the bottom could not be scrolled into view.
void HTMLBox::AfterEdit() {
  Redraw();
  ScrollToSelectionEnd();
}

void HTMLBox::ScrollToSelectionEnd() {
  if (!document) return;
  const int32_t index = selectionEnd >= 0 ? selectionEnd : selectionStart;
  int32_t cx = 0, cy = 0;
  if (index < 0 || !document->CaretPosition(index, &cx, &cy, textArea, scroll)) return;
  const int32_t before = scroll;
  // Moves just far enough to show the caret's whole line: with the top at 10 and the caret at 4, a
  // scroll of 40 becomes 34.
  int32_t value = scroll;
  const int32_t top = textArea.top + document->topMargin, bottom = textArea.bottom - document->bottomMargin;
  if (cy < top)
    value -= top - cy;
  else if (cy + kLineHeight > bottom)
    value += cy + kLineHeight - bottom;
  SetScroll(value);
  if (scroll != before) Redraw();
}

// Cases that break out end in AfterEdit; those that return have changed nothing or have done their
// own redraw.
void HTMLBox::OnKey(uint32_t key) {
  if (!Editable() || !document || !document->FirstRunText()) return;
  const bool shift = ShiftAlone();
  const int32_t length = int32_t(Text().size());
  const bool singleLine = (flags & kHtmlBoxSingleLine) != 0;
  // Without a caret only Escape does anything.
  if (selectionStart < 0 && key != 0x1B) return;
  switch (key) {
    case kKeyLeft:
    case kKeyRight: {
      const int32_t step = key == kKeyLeft ? -1 : 1;
      const int32_t from = shift ? selectionEnd : selectionStart;
      // A position equal to the length is valid, being the caret after the last character. Without
      // Shift the step counts from the start of the selection, so Right on 2 to 5 puts the caret
      // at 3.
      const int32_t to = from + step;
      if (to < 0 || to > length) {
        if (!shift) selectionEnd = selectionStart;
      } else {
        MoveCaret(to, shift);
      }
      break;
    }
    case kKeyUp:
    case kKeyDown:
      if (singleLine) return;
      MoveCaretLine(key == kKeyUp ? -1 : 1, shift);
      break;
    case kKeyHome:
    case kKeyEnd:
      MoveCaret(key == kKeyHome ? 0 : length, shift);
      break;
    case 0x08:
      if (!DeleteSelection() && selectionStart > 0) DeleteAt(selectionStart - 1, selectionStart);
      break;
    case kKeyDelete:
      if (selectionStart != selectionEnd) {
        // Shift+Delete cuts, so the text must reach the clipboard before it is removed.
        if (shift) plat::SetClipboardText(Selected(Text(), selectionStart, selectionEnd));
        DeleteSelection();
      } else {
        DeleteAt(selectionStart, selectionStart + 1);
      }
      break;
    case kKeyInsert:
      // Only Shift+Insert pastes; the key alone does nothing.
      if (!shift) return;
      DeleteSelection();
      Insert(plat::ClipboardText());
      break;
    case 0x09:
      if (tabToParent) {
        if (parent) parent->OnChildTab();
        return;
      }
      DeleteSelection();
      Insert(u"    ");
      break;
    case 0x0D:
      if (singleLine) return;
      DeleteSelection();
      Insert(u"\n");
      break;
    case 0x1B:
      CGumpManager::ReleaseFocus();
      selectionStart = selectionEnd = -1;
      Redraw();
      return;
    default:
      // Other control codes and navigation keys are not text. What is left lies below 0xE000 and
      // fits in one char16_t.
      if (key >= kKeyBase || key < 0x20) return;
      TypeCharacter(char16_t(key));
      return;
  }
  AfterEdit();
}

void HTMLBox::OnFocusLost() {
  if (selectionStart < 0 && selectionEnd < 0) return;
  selectionStart = selectionEnd = -1;
  Redraw();
}

// Control codes such as Backspace and Enter share OnKey's handling. Other units bypass it, so a
// character from 0xE000 up is not taken for a navigation key.
void HTMLBox::OnText(char16_t unit) {
  if (unit < 0x20) {
    OnKey(unit);
    return;
  }
  if (!Editable() || !document || !document->FirstRunText() || selectionStart < 0) return;
  TypeCharacter(unit);
}

void HTMLBox::TypeCharacter(char16_t unit) {
  // Tested before the selection is deleted, so a character that cannot be shown does not cost the
  // user the selected text.
  if (!UnicodeHasGlyph(unit)) return;
  DeleteSelection();
  Insert(std::u16string(1, unit));
  AfterEdit();
}
