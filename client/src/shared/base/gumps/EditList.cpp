/*
 * Runs a scrolling column of text fields, keeping a doubly linked list of row records beside the
 * window's own list of children. Rows enter through AddRow and leave through RemoveItem, which
 * update the links, the row count, the down arrow and the background together. The fields report
 * back through OnChildKey, OnChildPressed and OnChildTab, which look up the field's record and
 * then append, remove, select or move the focus. StepScroll changes the scroll index, the top row
 * and the fields' positions in one go. The Unicode list keeps this flow and replaces geometry,
 * field making and colours through virtual methods.
 */
#include "gumps/EditList.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/MainWindow.h"
#include "app/WideText.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "gumps/UnicodeInputControl.h"
#include "platform/platform.h"
#include "render/Spans.h"

namespace {

// The row art's height + 1: the 8-bit rows' pitch, and how far the rows
// below a removed one move up.
int32_t MarkerPitch() { return GumpArtHeight(CEditListGump::kRowMarkerArt) + 1; }

}  // namespace

CEditListGump::CEditListGump(int32_t x0, int32_t y0, int32_t, int32_t, int32_t art, int32_t maximumRows0)
    : maximumRows(maximumRows0) {
  className = "edit list gump";
  x = x0;
  y = y0;
  gumpArtId = art;
  GetGumpArtSize(art, &width, &height);
  rowLength = width;
  AllocateFrames(1);
  MakeFrameBitmap(0, width, height);
  // Virtual calls made here reach this class's versions even while a Unicode list is being built.
  // That does no harm to the picture, because with no rows Redraw returns before it asks for the
  // rules art or height.
  Redraw();
  AddArrows();
}

void CEditListGump::AddArrows() {
  upButton = new CButtonGump(width - 14, 8, this, CButtonGump::kRepeat, 0, ScrollUp, 2435, 2436, 0);
  upButton->hoverArt = 2436;
  downButton = new CButtonGump(width - 14, height - 20, this, CButtonGump::kRepeat, 0, ScrollDown, 2437, 2438, 0);
  downButton->hoverArt = 2438;
  for (CButtonGump* arrow : {upButton, downButton}) {
    // Hidden until there is somewhere to scroll: AddRow shows the down arrow at the second row,
    // and StepScroll shows the up arrow after the first step down.
    arrow->visible = 0;
    CGumpManager::AddGump(arrow, this);
  }
}

CEditListGump::~CEditListGump() {
  // The fields are children and go with the list; the records go here.
  for (EditListRow* row = firstRow; row;) {
    EditListRow* after = row->next;
    delete row;
    row = after;
  }
  firstRow = lastRow = topRow = selectedRow = nullptr;
}

int32_t CEditListGump::RowY(int32_t index) const {
  // Rows 2, 3 and 4 stand a little lower than the 17-pixel pitch puts them,
  // to sit on the ruled lines of the background.
  const int32_t at = index * 17 + 3;
  if (at == 37) return 38;
  if (at == 54) return 55;
  if (at == 71) return 73;
  return at;
}

int32_t CEditListGump::ScrollStep() const { return MarkerPitch(); }

CInputFieldGump* CEditListGump::MakeField(int32_t rowY) {
  return CInputControlGump::CInputControlGumpPlain(rowX, rowY, this, kRowWidth, 17, CInputFieldGump::kModeText,
                                                   maximumCharacters, 1, kRowHue, 1, 0, 0);
}

void CEditListGump::AddItem(const char* text, int32_t data) {
  AddRow(data, [text](CInputFieldGump* field) { static_cast<CInputControlGump*>(field)->SetText(text); });
}

void CEditListGump::AddRow(int32_t data, const std::function<void(CInputFieldGump*)>& fill) {
  if (rowCount >= maximumRows) return;
  // Taken before the count goes up, so the count is the new row's index. With 3 rows and scroll 1
  // the index is 2, and RowY gives 2 * 17 + 3 = 37, moved to 38.
  const int32_t rowY = RowY(rowCount - scroll);
  ++rowCount;
  if (scroll + 1 < rowCount) downButton->visible = 1;
  CInputFieldGump* field = MakeField(rowY);
  // The rows of a "(new)" list are filled by player picks, not by typing.
  if (newRowMode) {
    field->clickToFocus = 0;
    field->playerPick = 1;
  }
  auto* row = new EditListRow;
  row->field = field;
  field->editListRow = row;
  if (rowY < TopInset() || rowY + RowHeight() > height) field->visible = 0;
  CGumpManager::AddGump(field, this);
  fill(field);
  field->number = data;
  field->Redraw();
  row->prev = lastRow;
  if (lastRow)
    lastRow->next = row;
  else
    firstRow = topRow = row;
  lastRow = row;
  Redraw();
}

void CEditListGump::RemoveItem(EditListRow* row) {
  if (!row) return;
  // Forgotten before the field is deleted, or a later ClearSelection would redraw a field that no
  // longer exists.
  if (selectedRow == row) selectedRow = nullptr;
  if (topRow == row && row->next) topRow = row->next;
  delete row->field;
  (row->prev ? row->prev->next : firstRow) = row->next;
  (row->next ? row->next->prev : lastRow) = row->prev;
  if (topRow == row) topRow = nullptr;
  EditListRow* below = row->next;
  delete row;
  --rowCount;
  // Has to follow the decrement, because the Unicode version checks its scroll index against the
  // new row count.
  CloseGap(below);
  if (scroll + 1 >= rowCount) downButton->visible = 0;
  Redraw();
  if (parent) parent->OnChildKey(this);
}

void CEditListGump::CloseGap(EditListRow* from) {
  const int32_t pitch = MarkerPitch();
  for (EditListRow* r = from; r; r = r->next) {
    r->field->y -= pitch;
    if (r->field->y + pitch < height) r->field->visible = 1;
  }
}

void CEditListGump::Redraw() {
  Image16* bitmap = FrameBitmap(0);
  if (!bitmap) return;
  // Cleared first because transparent pixels are skipped when drawing, so rules from a longer list
  // would otherwise stay visible after a removal or a scroll.
  std::fill(bitmap->pixels.begin(), bitmap->pixels.end(), uint16_t(0));
  DrawGumpArt(SpanCopyTransparent, gumpArtId, 0, 0, bitmap->data(), bitmap->width, bitmap->height);
  if (rowCount == 0) return;
  // Covers the rows from the top row down: 3 rows with scroll 1 give 2 * 17 + 9 = 43 pixels.
  // Callers therefore update the count and the scroll index before they redraw.
  const ScreenRect rules{0, 0, width, RulesHeight()};
  DrawGumpArtClipped(SpanCopyTransparent, RulesArt(), rules, 0, 0, bitmap->data(), bitmap->width, bitmap->height);
}

EditListRow* CEditListGump::RowOf(const CGump* child) const {
  for (EditListRow* r = firstRow; r; r = r->next)
    if (r->field == child) return r;
  return nullptr;
}

void CEditListGump::ShowInRowHue(CInputFieldGump* field) {
  if (field->hue == kRowHue) return;
  field->hue = kRowHue;
  field->Redraw();
}

// The reporting field may be deleted in here, when it was emptied and is not the last row, so a
// caller must not use it afterwards. An emptied last row stays, as it is the spare one.
void CEditListGump::OnChildKey(CGump* child) {
  EditListRow* row = RowOf(child);
  if (!row) return;
  CInputFieldGump* field = row->field;
  if (row == lastRow) {
    if (field->TextLength() != 0) AddItem(newRowMode ? "(new)" : "", 0);
    ShowInRowHue(field);
  } else if (field->TextLength() != 0) {
    ShowInRowHue(field);
  } else {
    EditListRow* neighbour = row->prev ? row->prev : row->next;
    if (neighbour) {
      CInputFieldGump* next = neighbour->field;
      // The focus moves on before the removal; otherwise the field's destructor would find it
      // still focused and release it, leaving no row to type in.
      CGumpManager::ReleaseFocus();
      CGumpManager::SetFocus(next);
      next->OnKey(CInputFieldGump::kKeyEnd);
      next->Redraw();
      // A previous row scrolled off the top lies at a y below 8, so one step up brings it back. At
      // scroll 0 the call does nothing.
      if (next->y < 8) ScrollUp(this);
    }
    RemoveItem(row);
  }
  if (parent) parent->OnChildKey(this);
}

void CEditListGump::MarkSelected(CInputFieldGump* field) {
  // There is one saved hue for the whole list, so the old selection must be unmarked first.
  // Marking a row twice would save 88 over its 902 and lose the row hue.
  savedHue = field->hue;
  field->hue = kSelectedHue;
  field->Redraw();
}

void CEditListGump::UnmarkSelected(CInputFieldGump* field) {
  field->hue = savedHue;
  field->Redraw();
}

void CEditListGump::ClearSelection() {
  if (selectedRow) UnmarkSelected(selectedRow->field);
  selectedRow = nullptr;
}

void CEditListGump::OnChildPressed(CGump* child) {
  ClearSelection();
  // Starts at the top row, so rows scrolled off above it are not considered.
  for (EditListRow* r = topRow; r; r = r->next) {
    if (r->field != child) continue;
    selectedRow = r;
    MarkSelected(r->field);
    CGumpManager::SetFocus(this);
    return;
  }
}

void CEditListGump::OnKey(uint32_t key) {
  if (!newRowMode || key != CInputFieldGump::kKeyDelete) return;
  // The last row is spared, since it is the one that new entries are picked into.
  if (selectedRow && selectedRow != lastRow) RemoveItem(selectedRow);
}

void CEditListGump::OnChildTab() {
  EditListRow* row = RowOf(CGumpManager::focus);
  if (!row || !row->next) return;
  CInputFieldGump* next = row->next->field;
  CGumpManager::SetFocus(next);
  next->Redraw();
  if (next->y + ScrollStep() > height) ScrollDown(this);
}

void CEditListGump::ShiftRows(int32_t dy) {
  const int32_t step = ScrollStep();
  for (EditListRow* r = firstRow; r; r = r->next) {
    CInputFieldGump* field = r->field;
    field->y += dy;
    field->visible = TopInset() <= field->y && field->y + step <= height;
  }
}

void CEditListGump::StepScroll(int32_t direction) {
  if (direction < 0) {
    if (scroll == 0) return;
    --scroll;
    if (topRow && topRow->prev) topRow = topRow->prev;
    ShiftRows(ScrollStep());
    if (scroll == 0) upButton->visible = 0;
    downButton->visible = 1;
  } else {
    // Scrolling may go on until the last row stands at the top: 3 rows allow scroll 0 to 2.
    if (scroll + 1 >= rowCount) return;
    ++scroll;
    if (topRow && topRow->next) topRow = topRow->next;
    ShiftRows(-ScrollStep());
    if (scroll >= rowCount - 1) downButton->visible = 0;
    upButton->visible = 1;
  }
  Redraw();
}

void CEditListGump::ScrollUp(CGump* list) {
  // Liveness is tested first because the type queries are virtual calls. Both are asked, as the
  // Unicode list answers false to IsEditList; the cast holds for either class.
  if (IsLiveGump(list) && (list->IsEditList() || list->IsUnicodeEditList()))
    static_cast<CEditListGump*>(list)->StepScroll(-1);
}

void CEditListGump::ScrollDown(CGump* list) {
  if (IsLiveGump(list) && (list->IsEditList() || list->IsUnicodeEditList()))
    static_cast<CEditListGump*>(list)->StepScroll(1);
}

bool CEditListGump::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }

void CEditListGump::OnLButtonDown(int32_t px, int32_t py) {
  grabX = px;
  grabY = py;
  dragging = 1;
  // Passing false gives up the focus unless it belongs to a direct child of this list, such as a
  // row, or to a window that contains the list.
  BringToFront(false);
  click.Count(plat::Ticks());
}

void CEditListGump::OnMouseMove(int32_t px, int32_t py) {
  if (!dragging) return;
  // With the press at x 20, moving to 24 is still a click and 25 starts the drag.
  if (click.state != ClickCount::kIdle && (std::abs(px - grabX) > kDragSlop || std::abs(py - grabY) > kDragSlop)) {
    moved = 1;
    click.state = ClickCount::kIdle;
  }
  if (moved && parent) parent->Move(px - grabX, py - grabY, true, nullptr, true);
}

void CEditListGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  // A button still held when the click expires becomes a drag, so later movement carries the
  // window without having to pass the 4 pixels.
  if (dragging) moved = 1;
}

void CEditListGump::OnLButtonUp(int32_t, int32_t) {
  dragging = 0;
  if (moved) {
    moved = 0;
    click.state = ClickCount::kIdle;
  } else if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
  }
  MouseManager::SetCapture(nullptr);
}

void CEditListGump::OnRButtonUp(int32_t, int32_t) {
  if (parent) parent->OnRButtonUp(0, 0);
}

CUnicodeEditListGump::CUnicodeEditListGump(int32_t x0, int32_t y0, int32_t a, int32_t b, int32_t art,
                                           int32_t maximumRows0, int32_t maximumCharacters0)
    : CEditListGump(x0, y0, a, b, art, maximumRows0) {
  className = "unicode edit list gump";
  // Rows here are typed into: AddRow leaves the fields' pick settings alone, new spare rows are
  // empty, and OnKey ignores Delete.
  newRowMode = 0;
  maximumCharacters = maximumCharacters0;
}

CInputFieldGump* CUnicodeEditListGump::MakeField(int32_t rowY) {
  return CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(
      rowX, rowY, this, kRowWidth, 29, CInputFieldGump::kModeText, maximumCharacters, 1, kRowHue, 1, 0, 0);
}

void CUnicodeEditListGump::AddItem(const char16_t* text, int32_t data) {
  AddRow(data, [text](CInputFieldGump* field) { static_cast<CUnicodeInputControlGump*>(field)->SetText(text); });
}

void CUnicodeEditListGump::AddItem(const char* text, int32_t data) {
  // The extra zeroed element keeps the text terminated even when all 1024 characters are filled.
  std::u16string wide(size_t(kWidenLimit) + 1, u'\0');
  WideFromAnsiN(wide.data(), text, kWidenLimit);
  // The char16_t argument selects the other overload, so this does not call itself.
  AddItem(wide.c_str(), data);
}

void CUnicodeEditListGump::CloseGap(EditListRow* from) {
  const int32_t pitch = MarkerPitch();
  for (EditListRow* r = from; r; r = r->next) {
    r->field->y -= 29;
    if (r->field->y + pitch < height) r->field->visible = 1;
  }
  // With 3 rows and scroll 2, removing one leaves 2 rows and scroll becomes 1; an emptied list
  // gives 0.
  if (scroll >= rowCount) scroll = std::max(rowCount - 1, 0);
}

void CUnicodeEditListGump::MarkSelected(CInputFieldGump* field) {
  savedHue = static_cast<CUnicodeInputControlGump*>(field)->colour;
  field->Redraw();
}

void CUnicodeEditListGump::UnmarkSelected(CInputFieldGump* field) { field->Redraw(); }

void CUnicodeEditListGump::ShowInRowHue(CInputFieldGump* field) {
  auto* wide = static_cast<CUnicodeInputControlGump*>(field);
  // These fields are compared and set by 16-bit colour, so the row hue is converted first; an
  // equal colour saves the redraw.
  const uint16_t rowColour = CUnicodeInputControlGump::RampColour(kRowHue);
  if (wide->colour == rowColour) return;
  wide->colour = rowColour;
  wide->Redraw();
}
