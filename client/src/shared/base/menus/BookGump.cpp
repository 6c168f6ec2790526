/*
 * Shows a book as spreads of two pages and, for a book held locally, lets the player edit it with
 * a caret, word wrap and text flowing between pages. pageNumber is the left page of the spread, 0
 * for the cover with page 1 at its right, so it stays even and steps by 2. PageAt is the way to a
 * page's lines: held books keep their pages in store, others have two buffers that are emptied and
 * requested again at every turn. Edits change the lines, mark pages as changed and move the caret;
 * SendChanges sends the marked pages when a page is turned or the window closes.
 */
#include "menus/BookGump.h"

#include <algorithm>

#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "app/WideText.h"
#include "data/FontManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/UnicodeInputControl.h"
#include "net/NetServices.h"
#include "net/TextPackets.h"
#include "platform/platform.h"
#include "render/ImageClip.h"
#include "windows/ContainerGump.h"
#include "world/WorldObject.h"

namespace {

constexpr int32_t kFieldHue = 902;
constexpr int32_t kByX = 41, kByY = 132;
constexpr int32_t kLeftNumberX = 116, kRightNumberX = 302, kNumberY = 202;
constexpr int32_t kCaretDrop = 4, kCaretEmptyLineY = 36;
constexpr int32_t kTitleBytes = 60, kAuthorBytes = 30;

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

// The buffer has one zeroed unit beyond the limit, so the result is terminated even at full
// length. A null text counts as empty.
std::u16string Decoded(const char* text, int32_t most) {
  std::vector<char16_t> wide(size_t(most) + 1, 0);
  Utf8ToWide(wide.data(), text ? text : "", most);
  return std::u16string(wide.data());
}

// The UTF-8 form of a text in a field of `bytes` bytes, the last one its
// terminator.
std::string EncodedField(const std::u16string& text, int32_t bytes) {
  std::vector<char> buffer(size_t(bytes), 0);
  WideToUtf8(buffer.data(), text.c_str(), bytes - 1);
  return std::string(buffer.data());
}

// Unicode font 1 selected for the scope, the caller's font and style back
// afterwards.
struct BookFont {
  BookFont() { UnicodeSetStyle(0); }
  ~BookFont() { UnicodeRestoreStyle(); }
};

// Measures in whatever Unicode font is selected, so the caller must have a BookFont in scope. A
// font that reports no height falls back to the constant.
int32_t UnicodeLineHeight() {
  int32_t w = 0, h = 0, b = 0;
  UnicodeCalcInfo(u"Aq", &w, &h, &b);
  return h > 0 ? h : kUniLineHeight;
}

// Half the width is rounded down: text 11 pixels wide around x 116 starts at 111.
void DrawCentred(Image16& frame, const std::u16string& text, int32_t centreX, int32_t y, uint16_t colour) {
  const int32_t w = UnicodeStringWidth(text.c_str());
  UnicodeDrawString(frame.data(), frame.width, text.c_str(), centreX - w / 2, y, colour,
                    ScreenRect{0, 0, frame.width, frame.height});
}

}  // namespace

// An object's status gump may be some other kind of window, so IsBook is asked before the
// static_cast.
CBookGump* BookWindowOf(CDynamicObj* book) {
  if (!IsLivePointer(book)) return nullptr;
  CGump* g = book->statusGump.get();
  return g && g->IsBook() ? static_cast<CBookGump*>(g) : nullptr;
}

// Registers the window with its book, builds the cover's two input fields and draws the first
// spread. A book that is not held has no text yet, so page 1, which lies beside the title, is
// requested at once.
CBookGump::CBookGump(int32_t x0, int32_t y0, int32_t art, CDynamicObj* book, const char* titleText,
                     const char* authorText, uint16_t count, uint8_t held, uint8_t canEdit, int32_t kind)
    : CGump(x0, y0, nullptr, book, 1, std::max(GumpArtWidth(art), 1), std::max(GumpArtHeight(art), 1)) {
  className = "book gump";
  gumpArtId = art;
  rowLength = width;
  locallyHeld = held;
  editable = canEdit;
  pageCount = count;
  headerKind = kind;
  title = Decoded(titleText, kTitleUnits);
  author = Decoded(authorText, kAuthorUnits);
  if (IsLivePointer(book)) {
    book->statusGump = this;
    objectSerial = book->serial();
  }
  int32_t w = 0, h = 0, b = 0;
  FontManager::CalcInfo(4, "Aq", &w, &h, &b);
  // Line height for fitting and caret placement comes from this font; if nothing is measured the
  // member keeps its default.
  if (h > 0) lineHeight = h;
  MakeFrameBitmap(0, width, height);

  titleField = CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(
      kTitleX, kTitleY, this, kFieldWidth, 2 * lineHeight + 8, 0, kTitleUnits, 1, kFieldHue, 1, 0, 0);
  titleField->SetText(title.c_str(), kTitleUnits);
  // Title and author are written in the pages' ink: the hue the fields are
  // made with is the light one of the dark windows, pale on a page.
  titleField->colour = kTextColour;
  // The page's words need no tooltip of their own.
  titleField->tooltipNumber = CGump::kNoTooltip;
  titleField->Redraw();
  CGumpManager::AddGump(titleField.get(), this);
  authorField = CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(
      kTitleX, kAuthorY, this, kFieldWidth, lineHeight + 4, 0, kAuthorUnits, 1, kFieldHue, 1, 0, 0);
  authorField->SetText(author.c_str(), kAuthorUnits);
  authorField->colour = kTextColour;
  authorField->tooltipNumber = CGump::kNoTooltip;
  authorField->Redraw();
  CGumpManager::AddGump(authorField.get(), this);

  Redraw();
  if (!locallyHeld && pageCount >= 1) RequestPage(1);
  PlayGumpSound(kPageSound);
}

// Takes size and class name from the caller and makes neither title fields nor a link from the
// book's status gump. The other methods therefore test both fields before using them.
CBookGump::CBookGump(int32_t x0, int32_t y0, int32_t w, int32_t h, CDynamicObj* book, const char* name)
    : CGump(x0, y0, nullptr, book, 2, std::max(w, 1), std::max(h, 1)) {
  className = name;
  rowLength = width;
  if (IsLivePointer(book)) objectSerial = book->serial();
  MakeFrameBitmap(0, width, height);
}

CBookGump::~CBookGump() {
  // Must come first, while the book reference and the title fields can still be read.
  SendChanges();
  PlayGumpSound(kPageSound);
  CDynamicObj* book = Book();
  // A newer window may have registered with the book meanwhile; its link must not be cleared.
  if (book && book->statusGump == this) book->statusGump = nullptr;
  object = nullptr;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

CDynamicObj* CBookGump::Book() {
  if (!object) return nullptr;
  return static_cast<CDynamicObj*>(object.get());
}

// A page is full when either limit is reached, the number of lines or the height in pixels.
bool CBookGump::LinesFit(int32_t n) const { return n <= BookPage::kMaxLines && n * lineHeight <= kPageHeight; }

// Page numbers start at 1, and null means there is no such page. For a book that is not held, null
// also means the page is not on show: with pageNumber 4 just pages 4 and 5 exist. A held book's
// store grows up to the page asked for, so it is empty until touched.
BookPage* CBookGump::PageAt(int32_t number) {
  if (number < 1 || number > pageCount) return nullptr;
  if (!locallyHeld) {
    if (number == pageNumber) return &buffers[0];
    if (number == pageNumber + 1) return &buffers[1];
    return nullptr;
  }
  if (size_t(number) > store.size()) store.resize(size_t(number));
  return &store[size_t(number) - 1];
}

// The cover has no left page, and the right one is null when the book ends on the left.
BookPage* CBookGump::LeftPage() { return pageNumber > 0 ? PageAt(pageNumber) : nullptr; }
BookPage* CBookGump::RightPage() { return PageAt(pageNumber + 1); }

void CBookGump::SetHeader(const char* titleText, const char* authorText) {
  title = Decoded(titleText, kTitleUnits);
  author = Decoded(authorText, kAuthorUnits);
  if (titleField) {
    titleField->SetText(title.c_str(), kTitleUnits);
    titleField->Redraw();
  }
  if (authorField) {
    authorField->SetText(author.c_str(), kAuthorUnits);
    authorField->Redraw();
  }
  Redraw();
}

// Returns false for a page outside the book or, when not held, outside the current spread, as with
// a reply arriving after the page was turned. Surplus lines are dropped and long ones cut. The
// page is not marked as changed here, as this is received text and not an edit.
bool CBookGump::SetPageText(uint16_t number, const std::vector<std::string>& lines) {
  BookPage* page = PageAt(number);
  if (!page) return false;
  page->Clear();
  for (const std::string& line : lines) {
    if (page->LineCount() >= BookPage::kMaxLines) break;
    page->lines.push_back(Decoded(line.c_str(), BookPage::kLineUnits));
  }
  if (!locallyHeld || number == pageNumber || number == pageNumber + 1) Redraw();
  return true;
}

// Sends nothing for a book that is not held. Each flag is cleared once its packet is sent, so
// calling this again without new edits sends nothing.
void CBookGump::SendChanges() {
  if (!locallyHeld || !Book()) return;
  const uint32_t serial = Book()->serial();
  if (headerChanged) {
    // The fields hold what was typed; the title and author members are brought up to date only
    // here.
    if (titleField) title = std::u16string(titleField->Text()).substr(0, kTitleUnits);
    if (authorField) author = std::u16string(authorField->Text()).substr(0, kAuthorUnits);
    const std::string t = EncodedField(title, kTitleBytes), a = EncodedField(author, kAuthorBytes);
    Send(headerKind == kCountedHeader ? BuildBookHeaderNewPacket(serial, t, a)
                                      : BuildBookHeaderPacket(serial, t.c_str(), a.c_str()));
    headerChanged = 0;
  }
  // Only pages that were ever touched are in the store.
  for (size_t i = 0; i < store.size(); ++i) {
    BookPage& page = store[i];
    if (!page.changed) continue;
    // Index 0 of the store is page 1.
    Send(BuildBookPagePacket(serial, uint16_t(i + 1), page.lines));
    page.changed = 0;
  }
}

void CBookGump::RequestPage(int32_t number) {
  if (Book()) Send(BuildBookPageRequestPacket(Book()->serial(), uint16_t(number)));
}

void CBookGump::ShowTitleFields(bool shown) {
  if (titleField) titleField->visible = shown;
  if (authorField) authorField->visible = shown;
}

// ---------------------------------------------------------------------------
// Drawing

void CBookGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  // The second frame is used only if it has been made; otherwise the first one is drawn.
  const int32_t index = altSize && FrameBitmap(1) ? 1 : 0;
  if (Image16* bitmap = FrameBitmap(index)) BlitFrame(*bitmap, bitmap->width, dirty, SpanCopyTransparent);
  for (CGump* c = lastChild; c; c = c->prev) {
    c->Draw(dirty);
  }
}

// Draws the lines that fit completely above the bottom edge. pageX also decides which right edge
// clips them, so it must be one of the two page positions.
void CBookGump::DrawPage(Image16& frame, const BookPage* page, int32_t pageX, bool caretHere) {
  const int32_t right = pageX == kLeftX ? kLeftRight : kRightRight;
  const ScreenRect clip = ClipToImage(frame, ScreenRect{pageX, kTextTop, right, kTextBottom});
  const int32_t h = UnicodeLineHeight();
  const int32_t count = page ? page->LineCount() : 0;
  for (int32_t k = 0, y = kTextTop; k < count && y + h <= kTextBottom; ++k, y += h)
    UnicodeDrawString(frame.data(), frame.width, page->lines[size_t(k)].c_str(), pageX, y, kTextColour, clip);
  if (!caretHere) return;
  // Position for a caret on a line that does not exist yet, at the left margin. On an existing
  // line it is moved behind the first caretColumn characters instead.
  int32_t cx = pageX, cy = caretLine * lineHeight + kCaretEmptyLineY;
  if (caretLine < count) {
    cx += UnicodeStringWidthN(caretColumn, page->lines[size_t(caretLine)].c_str());
    cy = kTextTop + caretLine * h + kCaretDrop;
  }
  UnicodeDrawString(frame.data(), frame.width, u"_", cx, cy, kCaretColour, clip);
}

void CBookGump::Redraw() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  // Stays in scope for the whole repaint, because DrawPage measures and draws in this font.
  BookFont font;
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  DrawGumpArt(SpanCopyTransparent, gumpArtId, 0, 0, frame->data(), frame->width, frame->height);
  // The next two pieces of art are the page corners, shown only where there is a page to turn to.
  // With 3 pages the spread 2 and 3 has no right corner, matching the test in NextPage.
  if (pageNumber > 0) DrawGumpArt(SpanCopyTransparent, gumpArtId + 1, 0, 0, frame->data(), frame->width, frame->height);
  if (pageNumber + 1 < pageCount)
    DrawGumpArt(SpanCopyTransparent, gumpArtId + 2, width - GumpArtWidth(gumpArtId + 2), 0, frame->data(),
                frame->width, frame->height);
  if (pageNumber == 0)
    UnicodeDrawString(frame->data(), frame->width, u"by", kByX, kByY, kLabelColour,
                      ScreenRect{0, 0, frame->width, frame->height});
  // The caret shows only while the book itself has the focus, not one of its fields. caretSide is
  // 1 for the left page and 0 for the right.
  const bool focused = CGumpManager::focus == this && Editing();
  if (BookPage* left = LeftPage()) DrawPage(*frame, left, kLeftX, focused && caretSide == 1);
  if (BookPage* right = RightPage()) DrawPage(*frame, right, kRightX, focused && caretSide == 0);
  if (pageNumber > 0 && pageNumber <= pageCount) {
    const std::string n = std::to_string(pageNumber);
    DrawCentred(*frame, std::u16string(n.begin(), n.end()), kLeftNumberX, kNumberY, kLabelColour);
  }
  if (pageNumber + 1 <= pageCount) {
    const std::string n = std::to_string(pageNumber + 1);
    DrawCentred(*frame, std::u16string(n.begin(), n.end()), kRightNumberX, kNumberY, kLabelColour);
  }
  NoteFrameChange();
}

// ---------------------------------------------------------------------------
// Turning pages

void CBookGump::SetSpread(uint16_t number) {
  // Expects an even number. It is set before the requests go out, so that PageAt accepts the
  // replies for the new spread; the buffers are emptied so that old text does not stand under new
  // page numbers.
  pageNumber = number;
  ShowTitleFields(pageNumber == 0);
  if (locallyHeld) return;
  buffers[0].Clear();
  buffers[1].Clear();
  if (pageNumber > 0) RequestPage(pageNumber);
  if (pageNumber + 1 <= pageCount) RequestPage(pageNumber + 1);
}

void CBookGump::NextPage() {
  BringToFront(true);
  // With 5 pages the spreads are 0, 2 and 4, and 4 + 1 ends it. With 4 pages the last spread shows
  // page 4 alone on the left.
  if (pageNumber + 1 >= pageCount) return;
  // Edits are sent before the spread changes.
  SendChanges();
  SetSpread(uint16_t(pageNumber + 2));
  Redraw();
  PlayGumpSound(kPageSound);
}

void CBookGump::PrevPage() {
  BringToFront(true);
  if (pageNumber == 0) return;
  SendChanges();
  // Cannot go below 0, because pageNumber is even and 0 has returned above.
  SetSpread(uint16_t(pageNumber - 2));
  Redraw();
  PlayGumpSound(kPageSound);
}

// The corners' art sizes are the hit areas: top left turns back, top right turns forward.
void CBookGump::OnClick(int32_t px, int32_t py) {
  if (px < GumpArtWidth(gumpArtId + 1) && py < GumpArtHeight(gumpArtId + 1))
    PrevPage();
  else if (px >= width - GumpArtWidth(gumpArtId + 2) && py < GumpArtHeight(gumpArtId + 2))
    NextPage();
}

void CBookGump::OnDoubleClick(int32_t px, int32_t py) {
  if (px < GumpArtWidth(gumpArtId + 1) && py < GumpArtHeight(gumpArtId + 1) && pageNumber > 0) {
    SendChanges();
    SetSpread(0);
  } else if (px >= width - GumpArtWidth(gumpArtId + 2) && py < GumpArtHeight(gumpArtId + 2)) {
    SendChanges();
    // Clearing the lowest bit gives the last spread's left page: 5 pages lead to 4, and so do 4.
    SetSpread(uint16_t(pageCount & ~1u));
  } else {
    return;
  }
  Redraw();
  PlayGumpSound(kPageSound);
}

// ---------------------------------------------------------------------------
// Mouse

void CBookGump::PlaceCaret(int32_t px, int32_t py) {
  const bool left = px >= kLeftX && px <= kLeftRight;
  const bool right = px >= kRightX && px <= kRightRight;
  if ((!left && !right) || py < kTextTop || py > kTextBottom) return;
  BookPage* page = left ? LeftPage() : RightPage();
  if (!page) return;
  CGumpManager::SetFocus(this);
  caretSide = left ? 1 : 0;
  // The line after the last one is allowed, so a click below the text starts a new line there.
  int32_t line = std::min((py - kTextTop) / lineHeight, page->LineCount());
  // A page holding one empty line counts as blank, so the caret goes to its first line and not
  // below it.
  if (page->LineCount() == 1 && page->lines[0].empty()) line = 0;
  // The line after the last may lie beyond the page's height; the caret then takes the one above.
  if ((line + 1) * lineHeight > kPageHeight) --line;
  caretLine = std::max(line, 0);
  caretColumn = 0;
  if (caretLine < page->LineCount()) {
    // The column is found by measuring, so the book's font has to be selected first.
    BookFont font;
    caretColumn = UnicodeCharsInWidth(page->lines[size_t(caretLine)].c_str(), px - (left ? kLeftX : kRightX));
  }
  ClampColumn();
  Redraw();
}

void CBookGump::OnLButtonDown(int32_t px, int32_t py) {
  CGump* focus = CGumpManager::focus;
  // A click on the page takes the keyboard away from the title or author field, or typing would
  // still go there.
  if (focus && (focus == titleField.get() || focus == authorField.get())) CGumpManager::ReleaseFocus();
  CountPress(px, py);
  if (Editing()) PlaceCaret(px, py);
}

// Remembers the grabbed point, which dragging measures from and a delayed single click is tested
// against.
void CBookGump::CountPress(int32_t px, int32_t py) {
  BringToFront(true);
  pressed = 1;
  pressX = px;
  pressY = py;
  click.Count(plat::Ticks());
}

void CBookGump::OnMouseMove(int32_t px, int32_t py) {
  if (pressed) Move(px - pressX, py - pressY, true, nullptr, true);
}

// A single click acts only after the double-click time has run out, since a second press could
// still follow. If the button is still down by then, the press counts as handled and turns no
// page.
void CBookGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  if (pressed)
    handled = 1;
  else
    OnClick(pressX, pressY);
}

void CBookGump::OnLButtonUp(int32_t px, int32_t py) {
  pressed = 0;
  if (handled) {
    handled = 0;
    // Without this reset the finished drag or long press would still count towards the next click.
    click.state = ClickCount::kIdle;
  } else if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    OnDoubleClick(px, py);
  }
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CBookGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  // The destructor sends pending edits, so closing the book this way keeps them.
  delete this;
}

void CBookGump::OnChildKey(CGump* child) {
  // Typing in either field is what makes SendChanges send the header.
  if (child == titleField.get() || child == authorField.get()) headerChanged = 1;
}

// ---------------------------------------------------------------------------
// The editor

int32_t CBookGump::BreakPoint(const std::u16string& text) const {
  // Returns how many characters stay on the line; the full length means no break is needed.
  // Trailing spaces stay with the upper line: if the wrap point of "hello world" is 5, the space,
  // then 6 characters stay and "world" moves down.
  const int32_t length = int32_t(text.size());
  BookFont font;
  const int32_t wrap = UnicodeFindWrapPoint(text.c_str(), kWrapWidth);
  int32_t at = length;
  if (wrap != kUniTextFits) {
    // At least one character stays on the line, so each break makes progress.
    at = std::max(wrap + 1, 1);
    if (at < length && text[size_t(at)] == u' ') ++at;
  }
  // A line of narrow characters that fits the width still breaks at the
  // line buffer's size, so that no line ever outgrows it.
  if (at >= length && length > BookPage::kLineUnits) at = BookPage::kLineUnits;
  return at;
}

// Breaks one line if it is too long and puts its tail in front of the following line, on the next
// page if this one is full. The result says where the tail went, so that the caller can check that
// line next: it has grown and may have to break too.
CBookGump::Wrap CBookGump::WrapLine(int32_t number, int32_t line) {
  BookPage* page = PageAt(number);
  if (!page || line < 0 || line >= page->LineCount()) return kNoBreak;
  page->changed = 1;
  // A copy, because the line is rewritten while parts of it are still needed.
  const std::u16string text = page->lines[size_t(line)];
  const int32_t at = BreakPoint(text);
  if (at >= int32_t(text.size())) return kNoBreak;
  const std::u16string tail = text.substr(size_t(at));
  // Decided before the text moves. A caret at or behind the break goes along with the tail: column
  // 12 with a break at 10 becomes column 2 of the next line.
  const bool caretOnLine = CaretPageNumber() == number && caretLine == line && caretColumn >= at;
  const int32_t column = caretColumn - at;
  const bool last = line == page->LineCount() - 1;
  if (last && !LinesFit(page->LineCount() + 1)) {
    if (number >= pageCount) {
      // The end of the book: the overflow is lost. The caret stays at the
      // end of what is kept, so that further typing only ever drops what is
      // typed, never the words already written before it.
      page->lines[size_t(line)] = text.substr(0, size_t(at));
      if (caretOnLine) caretColumn = at;
      return kNoBreak;
    }
    BookPage* next = PageAt(number + 1);
    // The tail is joined to an existing first line, so an empty page gets one.
    if (next->LineCount() == 0) next->lines.emplace_back();
    next->lines[0] = (tail + next->lines[0]).substr(0, BookPage::kLineUnits);
    next->changed = 1;
    page->lines[size_t(line)] = text.substr(0, size_t(at));
    if (caretOnLine) {
      CaretToNextPage(column);
      CGumpManager::SetFocus(this);
    }
    return kNextPage;
  }
  // Makes sure that line + 1 exists to take the tail.
  if (last) page->lines.emplace_back();
  page->lines[size_t(line) + 1] = (tail + page->lines[size_t(line) + 1]).substr(0, BookPage::kLineUnits);
  page->lines[size_t(line)] = text.substr(0, size_t(at));
  if (caretOnLine) {
    caretLine = line + 1;
    caretColumn = column;
  }
  return kNextLine;
}

// Called after a line was inserted: if the page is now too full, its last line goes to the top of
// the next page. True means that page has grown and has to be checked in turn.
bool CBookGump::PushLastLine(int32_t number) {
  BookPage* page = PageAt(number);
  if (!page) return false;
  page->changed = 1;
  if (LinesFit(page->LineCount())) return false;
  std::u16string last = std::move(page->lines.back());
  page->lines.pop_back();
  // The last page's overflowing line has nowhere to go.
  if (number >= pageCount) return false;
  BookPage* next = PageAt(number + 1);
  next->lines.insert(next->lines.begin(), std::move(last));
  next->changed = 1;
  return true;
}

bool CBookGump::PullUpLine(int32_t number, int32_t line) {
  BookPage* page = PageAt(number);
  if (!page) return false;
  page->changed = 1;
  if (line < 0 || line >= page->LineCount()) return false;
  // Asked before the removal. A page that still had room did not spill onto the next, so that
  // page's text stays where it is.
  const bool hadRoom = LinesFit(page->LineCount() + 1);
  page->lines.erase(page->lines.begin() + line);
  BookPage* next = number < pageCount ? PageAt(number + 1) : nullptr;
  if (hadRoom || !next || next->LineCount() == 0) return false;
  page->lines.push_back(next->lines[0]);
  next->lines[0].clear();
  next->changed = 1;
  return true;
}

// From the left page the caret just changes sides; from the right one the spread is turned and it
// lands on the new left page. On the last page nothing moves and the result is false.
bool CBookGump::CaretToNextPage(int32_t column) {
  if (CaretPageNumber() >= pageCount) return false;
  if (caretSide == 1) {
    caretSide = 0;
  } else {
    NextPage();
    caretSide = 1;
  }
  caretLine = 0;
  caretColumn = std::max(column, 0);
  ClampColumn();
  return true;
}

// The line may equal the line count, meaning the not yet existing line below the text, where the
// only valid column is 0.
void CBookGump::ClampColumn() {
  BookPage* page = PageAt(CaretPageNumber());
  const int32_t count = page ? page->LineCount() : 0;
  caretLine = std::clamp(caretLine, 0, count);
  const int32_t length = caretLine < count ? int32_t(page->lines[size_t(caretLine)].size()) : 0;
  caretColumn = std::clamp(caretColumn, 0, length);
}

void CBookGump::OnText(char16_t unit) {
  // Control characters such as backspace (8) and return (13) are keys, not text.
  if (unit < 0x20) {
    OnKey(unit);
    return;
  }
  if (!Editing()) return;
  InsertCharacter(unit);
  Redraw();
}

void CBookGump::OnKey(uint32_t key) {
  if (!Editing()) return;
  if (key == 8) {
    Backspace();
  } else if (key == 13) {
    Enter();
  } else if (key == kKeyDelete) {
    // Right, then Backspace; at the very end of the text there is nothing
    // to the right, and the character before the caret stays.
    const int32_t line = caretLine, column = caretColumn;
    MoveKey(kKeyRight);
    if (caretLine != line || caretColumn != column) Backspace();
  } else if (key >= 0xE000 && key <= 0xE0FF) {
    // This range also lies within the character range below, so it has to be tested first.
    MoveKey(key);
  } else if (key >= 0x20 && key <= 0xFFFF) {
    InsertCharacter(char16_t(key));
  }
  ClampColumn();
  Redraw();
}

void CBookGump::InsertCharacter(char16_t unit) {
  {
    BookFont font;
    // Characters the font cannot show are ignored; the space is let through even without a glyph.
    if (!UnicodeHasGlyph(unit) && unit != u' ') return;
  }
  int32_t number = CaretPageNumber();
  BookPage* page = PageAt(number);
  if (!page) return;
  ClampColumn();
  if (caretLine == page->LineCount()) {
    // Typing below the text adds a line only if the page has room for it.
    if (!LinesFit(caretLine + 1)) return;
    page->lines.emplace_back();
  }
  std::u16string& text = page->lines[size_t(caretLine)];
  text.insert(size_t(caretColumn), 1, unit);
  ++caretColumn;
  page->changed = 1;
  // The wrap follows its own line counter, because WrapLine moves caretLine when the caret goes
  // along with the tail.
  int32_t line = caretLine;
  // The wrap runs on while text keeps spilling; a page holds at most 20
  // lines, so the walk ends within the book.
  for (Wrap w = WrapLine(number, line); w != kNoBreak; w = WrapLine(number, line)) {
    if (w == kNextPage) {
      ++number;
      line = 0;
    } else {
      ++line;
    }
  }
}

void CBookGump::Enter() {
  const int32_t number = CaretPageNumber();
  BookPage* page = PageAt(number);
  if (!page) return;
  ClampColumn();
  if (caretLine == page->LineCount()) page->lines.emplace_back();
  std::u16string& text = page->lines[size_t(caretLine)];
  // The text behind the caret is copied before the line is cut. The insertion below may move the
  // lines in memory, so the reference to this one is not used after it.
  std::u16string rest = text.substr(size_t(caretColumn));
  text.resize(size_t(caretColumn));
  page->lines.insert(page->lines.begin() + caretLine + 1, std::move(rest));
  page->changed = 1;
  // Each page that receives a line may overflow in turn, so this goes on until one has room or the
  // book ends.
  for (int32_t p = number; PushLastLine(p); ++p) {
  }
  const int32_t newLine = caretLine + 1;
  // The new line lies beyond the page, so the caret follows it to the top of the next page.
  if ((newLine + 1) * lineHeight > kPageHeight || newLine >= BookPage::kMaxLines) {
    CaretToNextPage(0);
    return;
  }
  caretLine = newLine;
  caretColumn = 0;
}

// Deletes the character before the caret, or at a line's start joins the line to the one above, or
// at a page's start to the previous page.
void CBookGump::Backspace() {
  const int32_t number = CaretPageNumber();
  BookPage* page = PageAt(number);
  if (!page) return;
  ClampColumn();
  if (caretColumn > 0) {
    page->lines[size_t(caretLine)].erase(size_t(caretColumn) - 1, 1);
    --caretColumn;
    page->changed = 1;
  } else if (caretLine > 0) {
    if (caretLine < page->LineCount()) {
      std::u16string& above = page->lines[size_t(caretLine) - 1];
      // The caret ends at the seam: joining to a line of 10 characters leaves it at column 10.
      const int32_t join = int32_t(above.size());
      const std::u16string joined = above + page->lines[size_t(caretLine)];
      const int32_t at = BreakPoint(joined);
      // Both lines do not fit into one, so the text is divided anew between them and no line
      // disappears.
      if (at < int32_t(joined.size())) {
        above = joined.substr(0, size_t(at));
        page->lines[size_t(caretLine)] = joined.substr(size_t(at));
      } else {
        above = joined;
        int32_t p = number;
        // The lower line is now empty of use and is removed; the pages behind are pulled up one by
        // one while they were full.
        for (bool more = PullUpLine(p, caretLine); more; more = PullUpLine(++p, 0)) {
        }
      }
      caretColumn = join;
    } else {
      // Past the last line: the caret goes to the end of the line above.
      caretColumn = int32_t(page->lines[size_t(caretLine) - 1].size());
    }
    --caretLine;
    page->changed = 1;
  } else if (number > 1) {
    JoinWithPreviousPage();
  }
  BookPage* now = PageAt(CaretPageNumber());
  // A page whose only line is empty becomes a page without lines, which is how the other methods
  // recognise a blank page.
  if (now && now->LineCount() == 1 && now->lines[0].empty()) now->Clear();
}

// Joins this page's first line to the previous page's last line, dividing them again if they are
// too wide together, and puts the caret at the seam.
void CBookGump::JoinWithPreviousPage() {
  const int32_t number = CaretPageNumber();
  BookPage* page = PageAt(number);
  BookPage* previous = PageAt(number - 1);
  if (!page || !previous) return;
  const std::u16string line = page->LineCount() > 0 ? page->lines[0] : std::u16string();
  // A blank previous page needs a line for the text to go into.
  if (previous->LineCount() == 0 && !line.empty()) previous->lines.emplace_back();
  int32_t join = 0;
  if (previous->LineCount() > 0) {
    std::u16string& last = previous->lines.back();
    join = int32_t(last.size());
    const std::u16string joined = last + line;
    const int32_t at = BreakPoint(joined);
    if (at < int32_t(joined.size())) {
      last = joined.substr(0, size_t(at));
      page->lines[0] = joined.substr(size_t(at));
    } else {
      last = joined;
      int32_t p = number;
      for (bool more = PullUpLine(p, 0); more; more = PullUpLine(++p, 0)) {
      }
    }
  } else if (page->LineCount() > 0) {
    page->lines.erase(page->lines.begin());
  }
  // Both marks are set before PrevPage may run below, because it sends the marked pages.
  previous->changed = 1;
  page->changed = 1;
  const int32_t lastLine = std::max(previous->LineCount() - 1, 0);
  // From page 3 the caret moves to page 2 in the same spread. From page 2 the book is turned back
  // first, and page 1 is on the right.
  if (caretSide == 0) {
    caretSide = 1;
  } else {
    PrevPage();
    caretSide = 0;
  }
  caretLine = lastLine;
  caretColumn = join;
  ClampColumn();
}

// Moves the caret without changing text. Left and Right stop at the page's ends, so Delete does
// not join pages either. Up and Down cross between the two visible pages, while the page keys also
// turn the book. Columns may be too large after a move; OnKey clamps them.
void CBookGump::MoveKey(uint32_t key) {
  BookPage* page = PageAt(CaretPageNumber());
  const int32_t count = page ? page->LineCount() : 0;
  auto lengthOf = [&](int32_t line) {
    BookPage* p = PageAt(CaretPageNumber());
    return p && line < p->LineCount() ? int32_t(p->lines[size_t(line)].size()) : 0;
  };
  switch (key) {
    case kKeyHome:
      caretColumn = 0;
      break;
    case kKeyEnd:
      caretColumn = lengthOf(caretLine);
      break;
    case kKeyLeft:
      if (caretColumn > 0) {
        --caretColumn;
      } else if (caretLine > 0) {
        --caretLine;
        caretColumn = lengthOf(caretLine);
      }
      break;
    case kKeyRight:
      if (caretColumn < lengthOf(caretLine)) {
        // The next line must exist and end within the page's height.
        ++caretColumn;
      } else if (caretLine + 1 < count && (caretLine + 2) * lineHeight < kPageHeight + 1) {
        ++caretLine;
        caretColumn = 0;
      }
      break;
    case kKeyUp:
      if (caretLine > 0) {
        --caretLine;
      } else if (caretSide == 0 && LeftPage()) {
        BookPage* left = LeftPage();
        caretSide = 1;
        // Coming from the right page, the caret goes below the left page's text if a line fits
        // there, otherwise onto its last line.
        caretLine = LinesFit(left->LineCount() + 1) ? left->LineCount() : std::max(left->LineCount() - 1, 0);
      }
      break;
    case kKeyDown: {
      const bool fits = (caretLine + 2) * lineHeight < kPageHeight + 1;
      // The left page is left when no further line fits or the caret is already below its text.
      if (caretSide == 1 && (!fits || caretLine >= count) && RightPage()) {
        caretSide = 0;
        caretLine = 0;
      } else if (fits) {
        caretLine = std::min(caretLine + 1, count);
      }
      break;
    }
    case kKeyPageUp:
      // The first press goes to the page's top, the next to the previous page, turning the book if
      // that page is not on show.
      if (caretLine > 0) {
        caretLine = 0;
      } else if (caretSide == 0 && pageNumber > 0) {
        caretSide = 1;
      } else if (caretSide == 1 && pageNumber > 0) {
        PrevPage();
        caretSide = 0;
      }
      break;
    case kKeyPageDown: {
      const int32_t lastLine = std::max(count - 1, 0);
      if (caretLine < lastLine) {
        caretLine = lastLine;
      } else if (caretSide == 1 && pageNumber < pageCount) {
        caretSide = 0;
      } else if (caretSide == 0 && pageNumber + 1 < pageCount) {
        NextPage();
        caretSide = 1;
      } else {
        break;
      }
      BookPage* now = PageAt(CaretPageNumber());
      // The new page may have fewer lines than the one left, so the caret goes no lower than its
      // last line.
      caretLine = std::min(caretLine, now ? std::max(now->LineCount() - 1, 0) : 0);
      break;
    }
    default:
      break;
  }
}
