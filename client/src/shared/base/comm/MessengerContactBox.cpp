#include "comm/MessengerContactBox.h"

#include <algorithm>
#include <mutex>

#include "comm/ContactList.h"
#include "comm/MessengerState.h"
#include "gumps/GumpManager.h"
#include "render/GumpArt.h"

namespace {

constexpr uint32_t kEscape = 27;

int32_t RoundDownToRow(int32_t value) { return value - value % MessengerContactBox::kRowHeight; }

}  // namespace

MessengerContactBox::MessengerContactBox(CGump* owner) : HTMLMessageList(owner, nullptr) {
  className = "MessengerContactBox";
  current = -1;
}

std::u16string MessengerContactBox::RowText(const MessengerContact& contact) {
  if (contact.comment.empty() || contact.marked) return contact.name;
  return contact.name + u" (" + contact.comment + u")";
}

void MessengerContactBox::SetRect(const ScreenRect& rect) {
  x = rect.left;
  y = rect.top;
  width = rowLength = std::max(rect.right - rect.left, 1);
  height = std::max(rect.bottom - rect.top, 1);
  MakeFrameBitmap(0, width, height);
  const int32_t barWidth = GumpArtWidth(ChatScrollBar::kWidthArt);
  inner = ScreenRect{GumpArtWidth(frameArts[3]), GumpArtHeight(frameArts[1]),
                     width - barWidth - GumpArtWidth(frameArts[5]), height - GumpArtHeight(frameArts[7])};
  inner.right = std::max(inner.right, inner.left);
  inner.bottom = std::max(inner.bottom, inner.top);
  scrollBar->SetRect(width - barWidth, 0, height);
  Redraw();
}

// The range covers the rows below the box in whole rows; 1 when they fit.
void MessengerContactBox::ComputeRange() {
  const int32_t over = kRowHeight * MessengerContacts.Count() + inner.top - inner.bottom;
  scrollRange = over <= 0 ? 1 : (over + kRowHeight - 1) / kRowHeight * kRowHeight;
}

void MessengerContactBox::RebuildRows() {
  for (HTMLBox4* row : rows)
    if (IsLiveGump(row)) delete row;
  rows.clear();
  const int32_t count = MessengerContacts.Count();
  // Rows above the box are skipped without being made.
  const int32_t first = std::max<int32_t>(0, (scrollPosition + kRowHeight - 1) / kRowHeight);
  for (int32_t i = first; i < count && rows.size() < kMaxRows; ++i) {
    const int32_t top = inner.top - scrollPosition + kRowHeight * i;
    if (top < inner.top) continue;
    if (top + kRowHeight > inner.bottom) break;
    auto* row = new HTMLBox4(this, i, RowText(*MessengerContacts.At(i)));
    const uint8_t selected = i == current ? 1 : 0;
    row->highlight = selected;
    row->box->highlighted = selected;
    row->SetRect(ScreenRect{inner.left, top, inner.right, top + kRowHeight});
    rows.push_back(row);
  }
}

void MessengerContactBox::Redraw() {
  std::lock_guard hold(MessengerLock());
  Image16* image = FrameBitmap(0);
  if (!image) return;
  std::fill(image->pixels.begin(), image->pixels.end(), 0);
  DrawFrameArts(*image, frameArts, width - GumpArtWidth(ChatScrollBar::kWidthArt));
  ComputeRange();
  RebuildRows();
  scrollBar->SetThumbPosition(scrollPosition, scrollRange);
}

// A bar no taller than its arrows reports a range of 0: nothing moves.
void MessengerContactBox::OnScrollThumb(int32_t position, int32_t range, ChatScrollBar*) {
  if (range <= 0) return;
  const int64_t scaled = int64_t(position) * scrollRange / range;
  scrollPosition = RoundDownToRow(int32_t(std::clamp<int64_t>(scaled, 0, scrollRange)));
  Redraw();
}

void MessengerContactBox::OnScrollStep(int32_t direction, ChatScrollBar*) {
  const int32_t step = direction != 0 ? kRowHeight : -kRowHeight;
  const int32_t moved = RoundDownToRow(std::clamp(scrollPosition + step, 0, scrollRange));
  if (moved == scrollPosition) return;
  scrollPosition = moved;
  Redraw();
}

void MessengerContactBox::OnKey(uint32_t key) {
  if (key == kEscape) CGumpManager::ReleaseFocus();
}
