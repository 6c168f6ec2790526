/*
 * Builds the rows of a message list and turns presses on them into a selection. A row first hands
 * the press to its list through PassToList, and only if that returns the list does it change the
 * list's selection and call Refresh. In the list, selectionStart and selectionEnd hold row
 * numbers, not character positions. The handlers touch nothing of the row after Refresh.
 */
#include "gumps/HTMLBoxRows.h"

#include <algorithm>

#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"

namespace {

bool ShiftAloneHeld() {
  return plat::KeyHeld(plat::kKeyShift) && !plat::KeyHeld(plat::kKeyControl) && !plat::KeyHeld(plat::kKeyAlt);
}

}  // namespace

HTMLMessageList::HTMLMessageList(CGump* owner, void* data) : ownerData(data) {
  className = "HTMLMessageList";
  width = height = rowLength = 1;
  MakeFrameBitmap(0, 1, 1);
  for (int32_t i = 0; i < 9; ++i) frameArts[i] = kFrameArts + i;
  scrollBar = new ChatScrollBar(this);
  CGumpManager::AddGump(this, owner);
}

// Refuses the second press of a double click when the rows were replaced in between, as it was
// aimed at a row no longer there. The mark is cleared on every call, so at most one press is lost
// for each replacement.
bool HTMLMessageList::TakePress() {
  const bool meantForAGoneRow = replacedSincePress && MouseManager::PressIsSecondOfDouble();
  replacedSincePress = false;
  return !meantForAGoneRow;
}

HTMLListRow::HTMLListRow(CGump* owner, int32_t rowIndex) : row(rowIndex) {
  className = "HTMLListRow";
  width = height = rowLength = 1;
  MakeFrameBitmap(0, 1, 1);
  CGumpManager::AddGump(this, owner);
}

void HTMLListRow::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }

// A row is hit anywhere in its rectangle, but its picture is only its text
// and highlight: drawn opaque, a cleared row would hide the list's
// background and the dark text on it.
void HTMLListRow::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  DrawOwnBitmap(dirty);
  DrawChildGumps(dirty);
}

HTMLBox* HTMLListRow::AddBox(uint32_t flags, const std::u16string& text) {
  auto* box = new HTMLBox(this, row, flags, false, true);
  box->SetText(text.c_str(), 1);
  box->disabled = 1;
  return box;
}

// Sets the rectangle only, at least 1 x 1; the bitmap is made to that size afterwards, by Paint or
// by the row itself.
void HTMLListRow::Place(const ScreenRect& rect) {
  x = rect.left;
  y = rect.top;
  width = rowLength = std::max(rect.right - rect.left, 1);
  height = std::max(rect.bottom - rect.top, 1);
}

// Call after Place, whose size it uses. The strip left of `invertFrom` keeps its normal look.
void HTMLListRow::Paint(int32_t invertFrom) {
  Image16& image = MakeFrameBitmap(0, width, height);
  if (highlight) InvertHighlight(image, ScreenRect{invertFrom, 0, width, height});
}

HTMLMessageList* HTMLListRow::PassToList(int32_t px, int32_t py) {
  if (!parent || !parent->IsHTMLFamily()) return nullptr;
  // The list's own handling may delete the row or the list, so both are checked before either is
  // used again. Null tells the caller to stop at once.
  const LiveRef<CGump> self = this, list = parent;
  list->OnLButtonDown(px + x, py + y);
  if (!self || !list) return nullptr;
  auto* messages = dynamic_cast<HTMLMessageList*>(list.get());
  return messages && messages->TakePress() ? messages : nullptr;
}

// With rows 2 to 4 selected, a press on row 3 selects that row alone, and another press on it
// sends the open command to the list's parent.
void HTMLListRow::SelectOrOpen(HTMLMessageList* list) {
  if (list->selectionStart != row || list->selectionEnd != row) {
    list->selectionStart = list->selectionEnd = row;
    list->Refresh();
  } else if (list->parent && list->parent->IsHTMLFamily()) {
    list->parent->OnCommand(HTMLMessageList::kOpenCommand);
  }
}

HTMLBox2::HTMLBox2(CGump* owner, int32_t rowIndex, const std::u16string& first, const std::u16string& second,
                   const std::u16string& third, uint32_t flags)
    : HTMLListRow(owner, rowIndex) {
  className = "HTMLBox2";
  const std::u16string* texts[3] = {&first, &second, &third};
  for (int i = 0; i < 3; ++i) boxes[i] = AddBox(flags, *texts[i]);
}

void HTMLBox2::SetRect(const ScreenRect& rect, const int32_t edges[3]) {
  Place(rect);
  for (int i = 0; i < 3; ++i) {
    // Each column ends 2 pixels before the next: edges 5, 100 and 180 in a width of 300 give
    // widths of 93, 78 and 118.
    const int32_t end = i < 2 ? edges[i + 1] : width;
    boxes[i]->SetRect(edges[i], 0, end - edges[i] - 2, height);
  }
  Paint(edges[0]);
}

void HTMLBox2::OnLButtonDown(int32_t px, int32_t py) {
  HTMLMessageList* list = PassToList(px, py);
  if (!list) return;
  if (ShiftAloneHeld() && list->selectionStart >= 0) {
    // The far end stays: a row before the selection moves its start, any
    // other its end.
    if (list->selectionEnd < list->selectionStart) list->selectionEnd = list->selectionStart;
    // From a selection of 3 to 6, row 1 gives 1 to 6, row 4 gives 3 to 4 and row 9 gives 3 to 9.
    if (row < list->selectionStart)
      list->selectionStart = row;
    else
      list->selectionEnd = row;
    list->Refresh();
    return;
  }
  SelectOrOpen(list);
}

HTMLBox3::HTMLBox3(CGump* owner, int32_t rowIndex, const std::u16string& text, bool plainStyle)
    : HTMLListRow(owner, rowIndex) {
  className = "HTMLBox3";
  box = AddBox(plainStyle ? kPlainFlags : kItalicFlags, text);
}

void HTMLBox3::SetRect(const ScreenRect& rect) {
  Place(rect);
  MakeFrameBitmap(0, width, height);
  box->SetRect(15, 0, width - 17, height);
}

void HTMLBox3::OnLButtonDown(int32_t px, int32_t py) {
  HTMLMessageList* list = PassToList(px, py);
  if (!list) return;
  // A marker row cannot be selected; pressing it clears the selection.
  if (marker) {
    list->selectionStart = list->selectionEnd = -1;
    list->Refresh();
    return;
  }
  SelectOrOpen(list);
}

HTMLBox4::HTMLBox4(CGump* owner, int32_t rowIndex, const std::u16string& text) : HTMLListRow(owner, rowIndex) {
  className = "HTMLBox4";
  box = AddBox(HTMLBox3::kPlainFlags, text);
}

void HTMLBox4::SetRect(const ScreenRect& rect) {
  Place(rect);
  box->SetRect(2, 0, width - 2, height);
  Paint(0);
}

void HTMLBox4::OnLButtonDown(int32_t px, int32_t py) {
  HTMLMessageList* list = PassToList(px, py);
  if (!list) return;
  // This row sets the list's current row and leaves its selection alone, so a repeated press opens
  // nothing here.
  list->current = row;
  list->Refresh();
}
