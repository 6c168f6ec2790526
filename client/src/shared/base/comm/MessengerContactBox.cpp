#include "comm/MessengerContactBox.h"

#include <algorithm>
#include <mutex>

#include "comm/CommServices.h"
#include "comm/ContactList.h"
#include "comm/MessengerState.h"
#include "gumps/GumpManager.h"
#include "render/GumpArt.h"

MessengerContactBox::MessengerContactBox(CGump* owner) : MessengerRowList(owner) {
  className = "MessengerContactBox";
  current = -1;
}

std::u16string MessengerContactBox::RowText(const MessengerContact& contact) {
  if (contact.comment.empty() || contact.marked) return contact.name;
  return contact.name + u" (" + contact.comment + u")";
}

void MessengerContactBox::SetRect(const ScreenRect& rect) {
  PlaceFrame(rect);
  Redraw();
}

void MessengerContactBox::RebuildRows() {
  // The rows are children of this box, deleted only here or with it.
  for (HTMLBox4* row : rows) delete row;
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
  Image16* image = ClearFrame();
  if (!image) return;
  // An empty book says why: without the connection no list can come.
  if (MessengerContacts.Count() == 0) {
    static const std::u16string kUnavailable = kUnavailableText;
    static const std::u16string kEmpty = kNoContactsText;
    const bool connected = CommServicesSlot::Get().GMChatConnected();
    DrawNotice(*image, connected ? kEmpty : kUnavailable, connected ? kEmptyColour : kUnavailableColour, inner.left);
  }
  // The range covers the rows below the box in whole rows; 1 when they fit.
  SetRange(kRowHeight * MessengerContacts.Count());
  ClampScroll();
  RebuildRows();
  scrollBar->SetThumbPosition(scrollPosition, scrollRange);
}
