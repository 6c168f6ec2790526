/*
 * Gives a list box its frame and its scrolling by rows. PlaceFrame works out the inner rectangle,
 * from whose height SetRange derives the scroll range, so it has to run first. The scroll handlers
 * keep the position within that range and call Refresh when they change it; ClampScroll pulls it
 * back after the range has shrunk.
 */
#include "comm/MessengerRowList.h"

#include <algorithm>

#include "comm/MessengerDraw.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "render/GumpArt.h"

namespace {

constexpr uint32_t kEscape = 27;

}  // namespace

void MessengerRowList::PlaceFrame(const ScreenRect& rect) {
  x = rect.left;
  y = rect.top;
  width = rowLength = std::max(rect.right - rect.left, 1);
  height = std::max(rect.bottom - rect.top, 1);
  MakeFrameBitmap(0, width, height);
  const int32_t barWidth = GumpArtWidth(ChatScrollBar::kWidthArt);
  inner = ScreenRect{GumpArtWidth(frameArts[3]), GumpArtHeight(frameArts[1]),
                     width - barWidth - GumpArtWidth(frameArts[5]), height - GumpArtHeight(frameArts[7])};
  // Frame art larger than the box would turn the rectangle inside out; this leaves it empty
  // instead.
  inner.right = std::max(inner.right, inner.left);
  inner.bottom = std::max(inner.bottom, inner.top);
  scrollBar->SetRect(width - barWidth, 0, height);
}

Image16* MessengerRowList::ClearFrame() {
  Image16* image = FrameBitmap(0);
  if (!image) return nullptr;
  std::fill(image->pixels.begin(), image->pixels.end(), 0);
  DrawFrameArts(*image, frameArts, width - GumpArtWidth(ChatScrollBar::kWidthArt));
  return image;
}

void MessengerRowList::SetRange(int32_t contentHeight) {
  const int32_t over = contentHeight - (inner.bottom - inner.top);
  // Rounds the excess up to whole rows so the last one can be reached: with rows of 16, an excess
  // of 20 gives 32.
  scrollRange = over <= 0 ? 1 : (over + kRowHeight - 1) / kRowHeight * kRowHeight;
}

void MessengerRowList::DrawNotice(Image16& image, const std::u16string& text, int32_t colour, int32_t x) const {
  DrawMessengerText(image, text, kNoticeStyle, colour, x + kTextInset, inner.top, inner, false);
}

bool MessengerRowList::ClampScroll() {
  if (scrollPosition <= scrollRange) return false;
  scrollPosition = RoundDownToRow(scrollRange);
  return true;
}

void MessengerRowList::OnScrollThumb(int32_t position, int32_t range, ChatScrollBar*) {
  if (range <= 0) return;
  // Multiplied in 64 bits because the product can exceed 32. Thumb position 50 of 100 with a
  // scroll range of 320 gives 160.
  const int64_t scaled = int64_t(position) * scrollRange / range;
  scrollPosition = RoundDownToRow(int32_t(std::clamp<int64_t>(scaled, 0, scrollRange)));
  Refresh();
}

void MessengerRowList::OnScrollStep(int32_t direction, ChatScrollBar*) {
  const int32_t step = direction != 0 ? kRowHeight : -kRowHeight;
  const int32_t moved = RoundDownToRow(std::clamp(scrollPosition + step, 0, scrollRange));
  // At either end nothing moves, so the redraw is spared.
  if (moved == scrollPosition) return;
  scrollPosition = moved;
  Refresh();
}

void MessengerRowList::OnKey(uint32_t key) {
  if (key == kEscape) CGumpManager::ReleaseFocus();
}
