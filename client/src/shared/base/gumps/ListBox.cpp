/*
 * Shows a list of names with their values, highlights the row under the pointer and, on a pick,
 * writes value and name into the target field, tells that field's parent and deletes itself. The
 * owner adds the items first, since each may enlarge the box, and Redraw then paints them into a
 * bitmap of the current size. Painting, pointer tracking and scrolling share firstShown, the first
 * item in view, and highlighted, where -1 means none. The second class reuses the items and the
 * pick, but draws another frame, picks on the press and scrolls when Scroll is called.
 */
#include "gumps/ListBox.h"

#include <algorithm>
#include <cstring>

#include "automation/AutomationServices.h"
#include "data/FontManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "gumps/ScrollBackground.h"
#include "render/GumpArt.h"
#include "render/Spans.h"

namespace {

// The scroll background's middle pieces: art + 1 .. art + 3.
constexpr int32_t kMiddlePieces = 3;

}  // namespace

// The box starts as just its top piece (art) and bottom piece (art + 4); AddItem makes the room
// for the rows between them.
CListBoxControlGump::CListBoxControlGump(int32_t x0, int32_t y0, int32_t art, int32_t, int32_t, int32_t font0,
                                         int32_t hue0, int32_t visibleRows0)
    : CListBoxControlGump(x0, y0, art, GumpArtWidth(art), GumpArtHeight(art) + GumpArtHeight(art + 4), font0, hue0,
                          visibleRows0, false) {
  // The automation interface hears of every scrolling list made.
  AutomationServicesSlot::Get().NotifyEvent(kAutomationEvent, "i", WindowHandle(this));
}

// The unnamed bool only tells the two constructors apart, whose other parameters have the same
// types. The row count keeps its low byte, and 0 means no scrolling: the box then grows with every
// item.
CListBoxControlGump::CListBoxControlGump(int32_t x0, int32_t y0, int32_t art, int32_t w, int32_t h, int32_t font0,
                                         int32_t hue0, int32_t visibleRows0, bool)
    : visibleRows(visibleRows0 & 0xFF), font(uint16_t(font0)), hue(uint16_t(hue0)) {
  className = "ListBoxControl gump";
  x = x0;
  y = y0;
  gumpArtId = art;
  width = w;
  height = h;
  rowLength = w;
  scrolling = visibleRows != 0;
  visible = 0;
  AllocateFrames(1);
}

Image16& CListBoxControlGump::Bitmap() {
  Image16* bitmap = FrameBitmap(0);
  // Made at the first redraw, and again when items changed the size since.
  if (!bitmap || bitmap->width != width || bitmap->height != height) return MakeFrameBitmap(0, width, height);
  return *bitmap;
}

void CListBoxControlGump::AddItem(int32_t value, const char* name) {
  // Items beyond the capacity are dropped without notice.
  if (itemCount >= kMaxItems) return;
  values[itemCount] = value;
  // A longer name is cut to leave room for the terminator, and a null name is stored as an empty
  // one.
  const size_t n = name ? strnlen(name, kNameSize - 1) : 0;
  memcpy(names[itemCount], name ? name : "", n);
  names[itemCount][n] = '\0';
  ++itemCount;
  // A scrolling list stops growing at visibleRows; later items are reached only by scrolling.
  if (!scrolling || itemCount <= visibleRows) height += kRowHeight;
  if (y < 0) y = 0;
  int32_t nameWidth = 0;
  FontManager::CalcInfo(font, names[itemCount - 1], &nameWidth, nullptr, nullptr);
  // A width of 100 leaves 88 for the name. One of 108 moves x left by 10 and makes the width 120,
  // so both sides gain 10; x has to be computed while width is still the old one.
  if (nameWidth > width - 12) {
    // Widened about its centre.
    x -= (nameWidth - (width - 12)) / 2;
    width = nameWidth + 12;
    rowLength = width;
  }
}

int32_t CListBoxControlGump::TopHeight() const { return GumpArtHeight(gumpArtId); }
int32_t CListBoxControlGump::BottomHeight() const { return GumpArtHeight(gumpArtId + 4); }

// Centres the middle piece in a wider box and goes 6 in from its edge: width 200 with a middle of
// 180 gives 16. A middle as wide as the box or wider gives 6.
int32_t CListBoxControlGump::TextX() const {
  const int32_t middleWidth = GumpArtWidth(gumpArtId + 1);
  return (middleWidth < width ? (width - middleWidth) / 2 : 0) + 6;
}

ScreenRect CListBoxControlGump::TextClip() const {
  return ScreenRect{TextX(), TopHeight(), width - 6, height - BottomHeight()};
}

int32_t CListBoxControlGump::NameOffset(const char* name) const {
  int32_t offset = 0;
  FontManager::CalcInfo(font, name, nullptr, nullptr, &offset);
  return offset;
}

void CListBoxControlGump::PaintRow(Image16& bitmap, int32_t index, const ScreenRect& clip) {
  const int32_t row = scrolling ? index - firstShown : index;
  // Items scrolled out of view are skipped here, so callers may pass any index.
  if (index < 0 || index >= itemCount || row < 0 || (scrolling && row >= visibleRows)) return;
  const int32_t textX = TextX(), rowTop = TopHeight() + row * kRowHeight;
  // The bar is tinted before the name is drawn, so the name keeps its own colour.
  if (index == highlighted) TintBarShape(textX, rowTop, width - 2 * textX, kBarArt, bitmap);
  FontManager::DrawStringBufEllips(textX, rowTop + NameOffset(names[index]) + 1, font, hue, names[index],
                                   bitmap.data(), bitmap.width, clip);
}

void CListBoxControlGump::PaintMarks(Image16& bitmap, const ScreenRect& clip) {
  if (!scrolling) return;
  if (firstShown > 0)
    DrawGumpArt(SpanCopyTransparent, kUpMarkArt, width - 12 - GumpArtWidth(kUpMarkArt), TopHeight(), bitmap.data(),
                bitmap.width, bitmap.height);
  // With 10 items and 4 rows the lower mark shows while firstShown is 5 or less and goes at 6,
  // when the last item is in view.
  if (firstShown + visibleRows < itemCount)
    DrawGumpArt(SpanCopyTransparent, kDownMarkArt, width - 12 - GumpArtWidth(kDownMarkArt),
                clip.bottom - GumpArtHeight(kDownMarkArt), bitmap.data(), bitmap.width, bitmap.height);
}

void CListBoxControlGump::Redraw(int32_t index) {
  Image16& bitmap = Bitmap();
  const ScreenRect clip = TextClip();
  if (index < 0) {
    std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), uint16_t(0));
    DrawScrollBackground(gumpArtId, kMiddlePieces, bitmap, 0, 0);
    const int32_t shown = scrolling ? std::min(itemCount, firstShown + visibleRows) : itemCount;
    for (int32_t i = scrolling ? firstShown : 0; i < shown; ++i) PaintRow(bitmap, i, clip);
  } else {
    const int32_t row = scrolling ? index - firstShown : index;
    const int32_t bandTop = TopHeight() + row * kRowHeight;
    // Restores the background in this row's band, which wipes the old tint and name before the row
    // is painted again.
    DrawScrollMiddles(gumpArtId, kMiddlePieces, bitmap, 0, 0, ScreenRect{0, bandTop, width, bandTop + kRowHeight});
    PaintRow(bitmap, index, clip);
  }
  // Painted last in both cases, because the marks may lie over a row that was just repainted.
  PaintMarks(bitmap, clip);
}

void CListBoxControlGump::Highlight(int32_t index) {
  if (index == highlighted) return;
  const int32_t old = highlighted;
  // Set before the redraws, since painting compares each index with it: the old row comes out
  // plain and the new one marked. The tests for 0 or more matter because Redraw takes a negative
  // index as the whole list.
  highlighted = index;
  if (old >= 0) Redraw(old);
  if (index >= 0) Redraw(index);
}

void CListBoxControlGump::OnMouseMove(int32_t px, int32_t py) {
  const bool inside = px >= 0 && py >= TopHeight() && px < width && py < height - BottomHeight();
  // Space below the last item counts as that item. In an empty list the result is -1, which is no
  // highlight.
  Highlight(inside ? std::min(firstShown + (py - TopHeight()) / kRowHeight, itemCount - 1) : -1);
}

void CListBoxControlGump::CheckClick() {
  if (!scrolling) return;
  int32_t px = 0, py = 0;
  // Each check moves the list by one row while the pointer is above or below the box; in the
  // list's own coordinates a negative y is above it.
  MouseManager::GetHotspotPosition(&px, &py);
  ScreenToGumpCoords(&px, &py);
  if (py < 0 && firstShown > 0)
    --firstShown;
  else if (py > height && firstShown + visibleRows < itemCount)
    ++firstShown;
  Redraw(-1);
}

void CListBoxControlGump::OnLButtonUp(int32_t, int32_t) { Pick(false); }

// Closes the list whether or not something was picked. With onlyWhenChanged, choosing the value
// that the field already has leaves the field alone and its parent untold.
void CListBoxControlGump::Pick(bool onlyWhenChanged) {
  const LiveRef<CGump> self = this;
  MouseManager::SetCapture(nullptr);
  CInputControlGump* field = target.get();
  if (highlighted >= 0 && highlighted < itemCount && field &&
      !(onlyWhenChanged && values[highlighted] == field->number)) {
    // Number, text and bitmap are all up to date before the parent is told, so it can read the new
    // choice from the field.
    field->number = values[highlighted];
    field->SetText(names[highlighted]);
    field->Redraw();
    if (field->parent) field->parent->OnChildKey(field);
  }
  // The owner may have closed the list while told of the pick.
  if (self) delete this;
}

// The caller gives the starting size here, and no automation event is sent.
CListBoxControlGump2::CListBoxControlGump2(int32_t x0, int32_t y0, int32_t art, int32_t w, int32_t h, int32_t,
                                           int32_t font0, int32_t hue0, int32_t visibleRows0)
    : CListBoxControlGump(x0, y0, art, w, h, font0, hue0, visibleRows0, true) {}

void CListBoxControlGump2::Scroll(int32_t direction) {
  scrolling = 1;
  // A positive direction moves down and any other moves up, one row at a time. With 10 items and 4
  // rows firstShown stays between 0 and 6.
  if (direction > 0) {
    if (firstShown + visibleRows < itemCount) ++firstShown;
  } else if (firstShown > 0) {
    --firstShown;
  }
  Redraw(-1);
  scrolling = 0;
}

ScreenRect CListBoxControlGump2::Inside() const {
  // The nine pieces: the left edge is the fourth, the top the second, the
  // right the sixth and the bottom the eighth.
  return ScreenRect{GumpArtWidth(gumpArtId + 3), GumpArtHeight(gumpArtId + 1), width - GumpArtWidth(gumpArtId + 5),
                    height - GumpArtHeight(gumpArtId + 7)};
}

void CListBoxControlGump2::Redraw(int32_t index) {
  Image16& bitmap = Bitmap();
  // The names are written inside the frame's edges, never over them.
  const ScreenRect clip = Inside();
  auto paint = [&](int32_t i, uint16_t itemHue) {
    const int32_t top = clip.top + (i - firstShown) * kRowHeight;
    FontManager::DrawStringBufEllips(clip.left + 2, top + NameOffset(names[i]) + 1, font, itemHue, names[i],
                                     bitmap.data(), bitmap.width, clip);
  };
  if (index < 0) {
    std::fill(bitmap.pixels.begin(), bitmap.pixels.end(), uint16_t(0));
    DrawResizePic(gumpArtId, bitmap);
    // The loop runs to the last item whatever visibleRows is; the clip rectangle keeps names below
    // the frame from showing.
    for (int32_t i = firstShown; i < itemCount; ++i) paint(i, hue);
    return;
  }
  // A single row needs no background restored: the same name is drawn at the same place, so only
  // its colour changes.
  if (index >= firstShown && index < itemCount) paint(index, index == highlighted ? kHighlightHue : hue);
}

void CListBoxControlGump2::OnLButtonDown(int32_t, int32_t) { Pick(true); }

void CListBoxControlGump2::OnMouseMove(int32_t px, int32_t py) {
  const ScreenRect in = Inside();
  const bool inside = px >= 0 && py >= in.top && px < width && py < in.bottom;
  // Rows are counted from the frame's inner top, the same origin that Redraw paints from, so the
  // highlight matches the name under the pointer.
  Highlight(inside ? std::min(firstShown + (py - in.top) / kRowHeight, itemCount - 1) : -1);
}
