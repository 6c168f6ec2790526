/*
 * Shows the journal's entries in a resizable scroll window with arrows, a thumb and a track. The
 * view is held in two values: firstVisible, the topmost entry shown, and lineOffset, the pixel
 * rows of it hidden above the text area. Scrolling changes these two, then the thumb is set from
 * them and the window redrawn; dragging the thumb works the other way round. The jump button's
 * frame records whether the user has scrolled away, and only while it is 0 does a resize return to
 * the newest text. Frame 0 of the window is the open scroll, frame 1 the minimised picture.
 */
#include "menus/TextGump.h"

#include <algorithm>

#include "app/KOReport.h"
#include "comm/TextManager.h"
#include "data/DataChanges.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "data/UniFont.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "gumps/ScrollBackground.h"
#include "platform/platform.h"
#include "render/GumpArt.h"
#include "render/Spans.h"

namespace {

constexpr int32_t kUnicodeRampEntry = 30;
constexpr int32_t kDragDistance = 4;
// The scroll background's middle pieces: arts 2081 and 2082 in turn.
constexpr int32_t kMiddlePieces = 2;

// The cast checks nothing: the button callbacks rely on their owner being a CTextGump, which the
// constructor ensures by passing itself.
CTextGump* Journal(CGump* owner) { return static_cast<CTextGump*>(owner); }

// A function-local static is built on the first call, so the list exists whenever a window first
// needs it.
std::vector<CTextGump*>& OpenJournals() {
  static std::vector<CTextGump*> open;
  return open;
}

void MinimiseJournal(CGump* owner) { owner->Minimize(); }
void ScrollJournalUp(CGump* owner) { Journal(owner)->ScrollUp(); }
void ScrollJournalDown(CGump* owner) { Journal(owner)->ScrollDown(); }

}  // namespace

// Released, the lock toggle has flipped: back at frame 0 the window had
// been scrolled away and follows the newest text again.
void CTextGump::FollowNewest(CGump* owner) {
  CTextGump* window = Journal(owner);
  if (window->IsScrolledAway()) return;
  window->ScrollToNewest();
  window->RepositionThumb();
  window->Redraw(1, 1);
}

// Shifts the children for a new window size. Those beyond the middle follow the right or lower
// edge, the others stay: when the height grows from 200 to 260, a child at y 150 moves to 210 and
// one at y 56 stays. The thumb keeps its y and gains travel at the bottom, so the caller must
// reposition it. The jump button follows the lower right corner whichever half it lies in.
void MoveScrollWindowChildren(CGump* window, int32_t newWidth, int32_t newHeight, CThumbGump* thumb, CGump* jump) {
  const int32_t dw = newWidth - window->width, dh = newHeight - window->height;
  const int32_t halfWidth = window->width / 2, halfHeight = window->height / 2;
  for (CGump* c = window->firstChild; c; c = c->next) {
    if (c == thumb) {
      thumb->x += dw;
      thumb->minX += dw;
      thumb->maxX += dw;
      thumb->maxY += dh;
    } else if (c == jump) {
      c->x += dw;
      c->y += dh;
    } else {
      if (c->x > halfWidth) c->x += dw;
      if (c->y > halfHeight) c->y += dh;
    }
  }
  // Written last, because the differences and the halves above are taken from the old size.
  window->width = window->rowLength = newWidth;
  window->height = newHeight;
}

namespace {

// The text colour is one entry of the hue's ramp, looked up at hue + 1; a hue without a ramp gets
// 0x7FFF.
uint16_t UnicodeColour(uint32_t hue) {
  const uint16_t* ramp = HueManager::GetHueColours(hue + 1);
  return ramp ? ramp[kUnicodeRampEntry] : 0x7FFF;
}

}  // namespace

// The order matters: the size comes before the buttons placed by it, and the jump button and thumb
// exist before the first scroll and redraw use them. The window joins the gump manager and the
// open list only once it is drawn.
CTextGump::CTextGump(int32_t x0, int32_t y0) {
  className = "text gump";
  x = x0;
  y = y0;
  width = RowLengthFor(GumpArtWidth(kTopArt));
  height = kStartHeight;
  rowLength = width;
  AllocateFrames(2);
  altWidth = GumpArtWidth(kMinimisedArt);
  altHeight = GumpArtHeight(kMinimisedArt);
  const int32_t grip = GumpArtHeight(kGripArt);
  auto add = [this](CGump* child) {
    CGumpManager::AddGump(child, this);
    return child;
  };
  add(new CButtonGump(137, 0, this, CButtonGump::kPush, 0, MinimiseJournal, kMinimiseArt, kMinimiseArt, 0));
  add(new CButtonGump(137, height - grip - 3, this, CButtonGump::kPush, 0, ResizeTextGump, kGripArt, kGripDownArt,
                      0));
  jump = static_cast<CButtonGump*>(
      add(new CButtonGump(233, height - grip - 52, this, CButtonGump::kToggle, 0, FollowNewest, 0, kJumpArt, 0)));
  add(new CButtonGump(249, 56, this, CButtonGump::kRepeat, 0, ScrollJournalUp, kUpArt, kUpArt, 0));
  add(new CButtonGump(249, height - grip - 52, this, CButtonGump::kRepeat, 0, ScrollJournalDown, kDownArt, kDownArt,
                      0));
  thumb = static_cast<CThumbGump*>(add(new CThumbGump(256, 72, true, height - grip - 56, 0, kThumbArt)));
  ComputeTextArea();
  ScrollToNewest();
  RepositionThumb();
  Redraw(1, 1);
  CGumpManager::AddGump(this, nullptr);
  OpenJournals().push_back(this);
}

CTextGump::~CTextGump() {
  std::erase(OpenJournals(), this);
  KOReport::message("CTextGump::~CTextGump()\n");
}

const std::vector<CTextGump*>& CTextGump::Open() { return OpenJournals(); }

// Both this and the destructor erase the window from the open list; erasing a pointer that is no
// longer there does nothing, so either may run first.
void CTextGump::LeaveLists() {
  CGump::LeaveLists();
  std::erase(OpenJournals(), this);
}

// The edges are inclusive, so the text is textRight - textLeft + 1 wide. textRight always ends
// odd: width 300 gives 245, and width 301 gives 246, which is lowered to 245.
void CTextGump::ComputeTextArea() {
  textLeft = kTextLeft;
  textTop = kTextTop;
  textRight = width - 55;
  // An even text width.
  if (textRight % 2 == 0) textRight = width - 56;
  textBottom = height - 78;
}

// Wrapping text is costly and the scroll code asks for heights of all entries, so the result is
// kept in the entry and reused while the width, the font and the data stamp are unchanged. An
// entry counts as at least 1 high, which keeps height - 1 a valid lineOffset; null gives 0.
int32_t CTextGump::EntryHeight(const JournalEntry* entry) const {
  if (!entry) return 0;
  const int32_t w = textRight - textLeft + 1;
  const int32_t font = entry->unicode ? UnicodeGetFont() : TextManager::kJournalFont;
  JournalEntry::Wrapped& kept = entry->wrapped;
  if (kept.width == w && kept.font == font && kept.stamp == DataChanges::Count()) return kept.height;
  int32_t widest = 0, h = 0, baseline = 0;
  if (entry->unicode)
    UnicodeCalcInfoWrap(entry->wide.c_str(), w, &widest, &h, &baseline);
  else
    FontManager::CalcInfoWrap(TextManager::kJournalFont, entry->text.c_str(), w, &widest, &h, &baseline, 0);
  kept = JournalEntry::Wrapped{w, font, DataChanges::Count(), std::max(h, 1)};
  return kept.height;
}

bool CTextGump::IsScrolledAway() const { return jump && jump->currentFrame == 1; }

void CTextGump::MarkScrolledAway() {
  if (jump) jump->currentFrame = 1;
}

// Walks back from the newest entry until the text area is full. With s = 100 and entries 30 high,
// three entries leave 10, so the fourth becomes firstVisible with lineOffset 29 - 10 = 19. If the
// entries run out first, the view starts at the top of the oldest.
void CTextGump::ScrollToNewest() {
  firstVisible = TextManager::Newest();
  if (!firstVisible) {
    lineOffset = 0;
    return;
  }
  lineOffset = EntryHeight(firstVisible) - 1;
  int32_t s = textBottom - textTop - 4;
  for (;;) {
    const int32_t d = lineOffset;
    if (s >= d + 1) {
      if (!firstVisible->previous) {
        lineOffset = 0;
        return;
      }
      firstVisible = firstVisible->previous;
      lineOffset = EntryHeight(firstVisible) - 1;
      s -= d + 1;
      if (s == 0) return;
    } else if (s < d) {
      lineOffset = d - s;
      return;
    } else {
      lineOffset = 0;
      return;
    }
  }
}

// The thumb's place comes from the height of the entries before firstVisible, the hidden part of
// firstVisible and the height of the whole journal. Call it after each change of the view or of
// the text width.
void CTextGump::RepositionThumb() {
  if (!thumb) return;
  int32_t before = 0, total = 0;
  bool reached = false;
  for (JournalEntry* e = TextManager::Oldest(); e; e = e->next) {
    const int32_t h = EntryHeight(e);
    if (e == firstVisible) reached = true;
    if (!reached) before += h;
    total += h;
  }
  thumb->SetPositionFromText(before, firstVisible ? lineOffset : 0, total);
}

// The returned picture belongs to the window and is rebuilt when the size or the data stamp
// changes, so take it afresh for each redraw.
const Image16& CTextGump::Background() {
  if (background_.width == width && background_.height == height && backgroundStamp_ == DataChanges::Count())
    return background_;
  background_ = Image16(width, height);
  backgroundStamp_ = DataChanges::Count();
  Image16& picture = background_;
  const int32_t top = GumpArtHeight(kMinimiseArt), grip = GumpArtHeight(kGripArt);
  DrawScrollBackground(kTopArt, kMiddlePieces, picture, top, grip);
  DrawGumpArt(SpanCopyTransparent, kCrestArt, 111, top + 10, picture.data(), picture.width, picture.height);
  DrawGumpArt(SpanCopyTransparent, kRuleArt, 30, top + 34, picture.data(), picture.width, picture.height);
  DrawGumpArt(SpanCopyTransparent, kRuleArt, 31, height - grip - 48, picture.data(), picture.width, picture.height);
  return background_;
}

void CTextGump::Redraw(int32_t, int32_t) {
  // The scroll without its text is drawn once for the window's size; each
  // redraw starts from a copy of it, in the picture of the same size.
  const Image16& background = Background();
  Image16* shown = FrameBitmap(0);
  if (!shown || shown->width != width || shown->height != height) shown = &MakeFrameBitmap(0, width, height);
  Image16& picture = *shown;
  picture.pixels = background.pixels;
  // The clip rectangle excludes its right and bottom edges while the text area includes them,
  // hence the + 1.
  const ScreenRect area{textLeft, textTop, textRight + 1, textBottom + 1};
  const int32_t w = textRight - textLeft + 1;
  // Drawing starts lineOffset rows above the text area and the clip cuts off that part, so the
  // first entry can be shown partly.
  int32_t y0 = textTop - lineOffset;
  for (JournalEntry* e = firstVisible; e; e = e->next) {
    if (e->unicode)
      UnicodeDrawStringWrap(picture.data(), w, picture.width, e->wide.c_str(), textLeft, y0, UnicodeColour(e->hue),
                            area, false);
    else
      FontManager::DrawstringBuf(textLeft, y0, TextManager::kJournalFont, int32_t(e->hue), e->text.c_str(), w,
                                 picture.data(), picture.width, area, 0, 0, false);
    y0 += EntryHeight(e);
    if (y0 > textBottom) break;
  }
  if (frames.size() > 1 && !frames[1].bitmap) {
    Image16& small = MakeFrameBitmap(1, altWidth, altHeight);
    DrawGumpArt(SpanCopy, kMinimisedArt, 0, 0, small.data(), small.width, small.height);
  }
}

void CTextGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (Image16* bitmap = FrameBitmap(IsMinimised() ? 1 : 0)) BlitFrame(*bitmap, bitmap->width, dirty, SpanCopyTransparent);
  if (IsMinimised()) return;
  for (CGump* c = lastChild; c; c = c->prev) c->Draw(dirty);
}

// A pixel of value 0 counts as a hole in the window. A point on such a hole, or outside the
// picture, still hits when it lies on a visible child, which is tested in its own coordinates by
// way of the screen.
bool CTextGump::HitTest(int32_t px, int32_t py) {
  const Image16* bitmap = FrameBitmap(IsMinimised() ? 1 : 0);
  if (bitmap && px >= 0 && py >= 0 && px < bitmap->width && py < bitmap->height &&
      bitmap->at(px, py) != 0)
    return true;
  if (IsMinimised()) return false;
  int32_t sx = px, sy = py;
  GumpToScreenCoords(&sx, &sy);
  for (CGump* c = firstChild; c; c = c->next) {
    int32_t cx = sx, cy = sy;
    c->ScreenToGumpCoords(&cx, &cy);
    if (c->visible && c->HitTest(cx, cy)) return true;
  }
  return false;
}

// Minimised, the children are not drawn, so the window answers for itself and they cannot be
// picked.
CGump* CTextGump::GetGumpAt(int32_t px, int32_t py, CGump* excluded) {
  if (IsMinimised()) return HitTest(px, py) ? this : nullptr;
  return CGump::GetGumpAt(px, py, excluded);
}

// Stepping above the top of an entry moves to the one before it: a lineOffset of -4 with a
// previous entry 30 high becomes 26. At the oldest entry it stops at 0.
void CTextGump::ScrollUp() {
  MarkScrolledAway();
  if (!firstVisible) return;
  lineOffset -= kArrowStep;
  if (lineOffset < 0) {
    if (firstVisible->previous) {
      firstVisible = firstVisible->previous;
      lineOffset += EntryHeight(firstVisible);
    } else {
      lineOffset = 0;
    }
  }
  RepositionThumb();
  Redraw(1, 1);
}

// The mirror of ScrollUp. At the newest entry the offset stops at h - 1, so its last pixel row
// stays in view.
void CTextGump::ScrollDown() {
  MarkScrolledAway();
  if (!firstVisible) return;
  lineOffset += kArrowStep;
  const int32_t h = EntryHeight(firstVisible);
  if (lineOffset >= h) {
    if (firstVisible->next) {
      firstVisible = firstVisible->next;
      lineOffset -= h;
    } else {
      lineOffset = h - 1;
    }
  }
  RepositionThumb();
  Redraw(1, 1);
}

// The track is a band 24 pixels wide, both ends included, placed from the right edge so that it
// follows the width. An empty journal has no track to press.
bool CTextGump::OnTrack(int32_t px, int32_t py) const {
  return px >= width - 48 && px <= width - 25 && py >= textTop && py <= textBottom && TextManager::Count() > 0;
}

// Pages up to kPageEntries whole entries towards the press, stopping at either end of the journal.
void CTextGump::TrackPress(int32_t py) {
  if (!firstVisible || !thumb) return;
  MarkScrolledAway();
  const bool pageUp = py - 8 < thumb->y;
  for (int32_t i = 0; i < kPageEntries; ++i) {
    if (pageUp) {
      if (!firstVisible->previous) {
        lineOffset = 0;
        break;
      }
      firstVisible = firstVisible->previous;
      lineOffset = 0;
    } else {
      if (!firstVisible->next) {
        lineOffset = EntryHeight(firstVisible) - 1;
        break;
      }
      firstVisible = firstVisible->next;
      lineOffset = 0;
    }
  }
  RepositionThumb();
  // The thumb's top is aimed 8 above the press. If paging carried it past that point, it is put
  // there and the text is taken from the thumb instead: for a press at 108, a thumb that jumped
  // from 150 to 90 is set to 100. Without this, a held press would page back and forth around the
  // pointer.
  const bool passed = pageUp ? thumb->y < py - 8 : thumb->y > py - 8;
  if (passed) {
    thumb->y = pageUp ? std::max(py - 8, thumb->minY) : py - 8;
    OnThumbMove(thumb->y - thumb->minY, thumb->maxY - thumb->minY, thumb);
  }
  Redraw(1, 1);
}

// Turns a thumb position into a view without moving the thumb. The two ends are handled apart, so
// they reach exactly the first and the last row of the journal.
void CTextGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  MarkScrolledAway();
  JournalEntry* oldest = TextManager::Oldest();
  if (!oldest) return;
  if (position < 2) {
    firstVisible = oldest;
    lineOffset = 0;
  } else if (position == range) {
    firstVisible = TextManager::Newest();
    lineOffset = EntryHeight(firstVisible) - 1;
  } else {
    int64_t total = 0;
    for (JournalEntry* e = oldest; e; e = e->next) total += EntryHeight(e);
    // The position is scaled to a pixel row of the journal, in 64 bits so that the product cannot
    // overflow. With ten entries 30 high, position 55 of 100 gives row 165: five entries are
    // skipped and the sixth starts at offset 15. A range of 0 gives row 0 instead of a division by
    // zero.
    int64_t t = range > 0 ? total * position / range : 0;
    JournalEntry* e = oldest;
    for (; e->next && t >= EntryHeight(e); e = e->next) t -= EntryHeight(e);
    firstVisible = e;
    lineOffset = int32_t(std::min<int64_t>(t, EntryHeight(e) - 1));
  }
  Redraw(1, 1);
}

void CTextGump::SetSize(int32_t w, int32_t h, int32_t) {
  // A size comes from the grip or from a saved desktop. The grip keeps the
  // width and stops the height at the screen; a saved size beyond that (a
  // file of another screen, or a damaged one) would make a window bitmap of
  // gigabytes, so it is brought within the same bounds.
  const int32_t narrowest = RowLengthFor(GumpArtWidth(kTopArt));
  // The upper bounds are never below the lower ones, even on a tiny screen, because std::clamp is
  // undefined for reversed bounds.
  w = std::clamp(w, narrowest, std::max(narrowest, CGumpManager::ScreenWidth()));
  h = std::clamp(h, int32_t(kMinHeight), std::max(int32_t(kMinHeight), CGumpManager::ScreenHeight()));
  // The children move first, as this also stores the new size from which ComputeTextArea works;
  // the scrolling after it needs the new text width for its entry heights.
  MoveScrollWindowChildren(this, RowLengthFor(w), h, thumb, jump);
  ComputeTextArea();
  if (!IsScrolledAway()) ScrollToNewest();
  RepositionThumb();
  Redraw(1, 1);
}

// The press point is kept for the drag distance, for the window's movement and for the repeated
// paging in CheckClick.
void CTextGump::OnLButtonDown(int32_t px, int32_t py) {
  pressX = px;
  pressY = py;
  buttonHeld = true;
  repeatCounter = 0;
  BringToFront(false);
  click.Count(plat::Ticks());
  if (!IsMinimised() && OnTrack(px, py)) TrackPress(py);
}

void CTextGump::OnMouseMove(int32_t px, int32_t py) {
  MouseManager::SetCursorType(0);
  // A pending click becomes a drag once the pointer is more than 4 pixels away on either axis; at
  // exactly 4 it is still a click. Setting the count to idle keeps the drag from ending as a
  // double click.
  if (click.state != ClickCount::kIdle &&
      (std::abs(px - pressX) > kDragDistance || std::abs(py - pressY) > kDragDistance)) {
    dragging = true;
    click.state = ClickCount::kIdle;
  }
  if (buttonHeld && dragging) Move(px - pressX, py - pressY, true, nullptr, true);
}

void CTextGump::CheckClick() {
  // When the click count expires with the button still down, the press becomes a drag without
  // having to cross the drag distance.
  if (click.Expire(plat::Ticks(), plat::DoubleClickTime())) {
    if (buttonHeld) dragging = true;
  }
  // A press held on the track pages again every second update.
  if (buttonHeld && !dragging && !IsMinimised() && OnTrack(pressX, pressY) && (++repeatCounter % 2) == 0)
    TrackPress(pressY);
}

// A drag is settled before the click count is looked at, so its release never opens a minimised
// window; only a double click does.
void CTextGump::OnLButtonUp(int32_t, int32_t) {
  buttonHeld = false;
  if (dragging) {
    dragging = false;
    click.state = ClickCount::kIdle;
  } else if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    if (IsMinimised()) Maximize();
  }
  MouseManager::SetCapture(nullptr);
}

void CTextGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  // The object is gone after this, so the capture is released first and nothing may follow that
  // touches a member.
  delete this;
}
