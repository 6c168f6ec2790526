/*
 * Lists the account's characters in a framed window and turns clicks, keys and buttons into steps
 * of the login flow. The constructor makes all the rows hidden; AddCharacter fills them from the
 * top and RemoveCharacter closes the gap, so the filled rows are the first rowCount ones and
 * rowSlots gives the account slot of each. The steps read the choice through SelectedName and
 * SelectedSlot, which rely on selectedRow being a valid row. The window registers itself for
 * GetLoginGump while it exists.
 */
#include "login/LoginGump.h"

#include "app/KOCfg.h"
#include "app/ServerConfigFiles.h"
#include "app/ServerFeatures.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "gumps/ToggleControl.h"
#include "gumps/UnicodeInputControl.h"
#include "login/LoginFlow.h"
#include "login/MainMenuGump.h"
#include "net/LoginPackets.h"
#include "render/GumpArt.h"

namespace {

CLoginGump* g_loginGump = nullptr;

// The art tables are passed on in the order first, third, second: kNewArts goes as 5533, 5535,
// 5534.
CButtonGump* AddArtButton(CLoginGump* parent, int32_t bx, int32_t by, const int32_t (&arts)[3], GumpCommand command,
                          int32_t tooltip) {
  return AddLoginScreenButton(parent, bx, by, command, arts[0], arts[2], arts[1], tooltip);
}

}  // namespace

CLoginGump* GetLoginGump() { return g_loginGump; }

// Limits how many rows AddCharacter fills; the constructor makes all five either way.
int32_t CLoginGump::RowLimit() { return CharListOneCharacter() ? 1 : kRows; }

CLoginGump::CLoginGump() {
  className = "Login gump";
  g_loginGump = this;
  Image16& image = MakeLoginScreenFrame(this);
  int32_t w = 0, h = 0;
  GetGumpArtSize(kFrameArt, &w, &h);
  // One art width and height on each side of a 320 by 255 middle: a 10 by 12 art would give a
  // frame of 340 by 279.
  DrawResizePicInRect(kFrameX, kFrameY, 2 * w + 320, 2 * h + 255, kFrameArt, image);

  auto* title = CInputControlGump::CInputControlGumpPlain(w + 220, h + 60, this, 320, 30, CInputFieldGump::kModeText,
                                                          64, 1, kTitleHue, 0, 0, 0);
  title->SetText("Character Selection");
  title->readOnly = 1;
  title->tooltipNumber = kNoTooltip;
  title->Redraw();
  CGumpManager::AddGump(title, this);

  selectedRow = g_Config.defaultChar;
  // The row comes from the settings and is used as an index, so one outside the window, such as 7,
  // becomes 0.
  if (selectedRow < 0 || selectedRow >= kRows) selectedRow = 0;
  // Kept apart from selectedRow, which SelectRow changes while the list is still being filled.
  rememberedRow = selectedRow;
  for (int32_t r = 0; r < kRows; ++r) {
    auto* row = new CInputControlSub(w + 180, kRowY[r], this, CInputControlSub::kFrameArt, 0,
                                     CInputFieldGump::kModeText, kLoginNameField, kRowFont, kRowHue, 1, 1, kRowWidth);
    // The height has to be set before the frame bitmap is made to that size.
    row->height = kRowHeight;
    row->MakeFrameBitmap(0, row->width, row->height);
    row->hoverHue = kRowHoverHue;
    row->alternateHue = kRowSelectedHue;
    row->topMargin = 0;
    row->leftMargin = r == 3 ? kFourthRowLeftMargin : kRowLeftMargin;
    row->readOnly = 1;
    row->tooltipNumber = kEmptyRowTooltip;
    // A row stays hidden until AddCharacter gives it a name.
    row->visible = 0;
    row->alternate = r == selectedRow ? 1 : 0;
    row->Redraw();
    CGumpManager::AddGump(row, this);
    rows[r] = row;
  }

  newButton = AddArtButton(this, w + 180, kButtonY, kNewArts, NewCharacter, 100025);
  deleteButton = AddArtButton(this, w + 398, kButtonY, kDeleteArts, DeleteCharacter, 100024);
  nextArrow = AddArtButton(this, kNextX, kArrowY, kNextArts, Play, 100027);
  backArrow = AddArtButton(this, kBackX, kArrowY, kBackArts, Reconnect, 100026);

  // When the copies are not offered the toggle stays null, and OnChildClicked tests for that.
  if (ServerConfigFiles::IsEnabled()) {
    serverCopyToggle = new CToggleControlGump(kToggleX, kToggleY, 0, kToggleArts[0], kToggleArts[1], 0, kRowHue, "",
                                              ServerConfigFiles::GetUseServerCopy() ? 1 : 0, 0, 0);
    CGumpManager::AddGump(serverCopyToggle, this);
    auto* label = CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(
        kToggleLabelX, kToggleY, this, 380, 30, CInputFieldGump::kModeText, 0x7FFF, 1, 0x7BDE, 0, 0, 0);
    if (const char16_t* text = GetGumpText(kToggleLabel)) label->SetText(text);
    label->Redraw();
    CGumpManager::AddGump(label, this);
  }
  AddLoginScreenButtons(this);
}

CLoginGump::~CLoginGump() {
  // Cleared only while it still points here, so that destroying an older window does not
  // unregister a newer one.
  if (g_loginGump == this) g_loginGump = nullptr;
}

bool CLoginGump::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }

void CLoginGump::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void CLoginGump::OnRButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }

void CLoginGump::OnMouseOver(int32_t, int32_t) {
  for (CInputControlSub* row : rows) row->Redraw();
  MouseManager::SetCursorType(MouseManager::kCursorNormal);
}

void CLoginGump::OnKey(uint32_t key) {
  // Hidden behind a confirmation or a box, it keeps the focus but the keys
  // are not for it.
  if (!visible) return;
  if (key == CInputFieldGump::kKeyEnter) OnChildEnter();
  else if (key == CInputFieldGump::kKeyEscape) OnChildEscape();
}

void CLoginGump::Show() {
  visible = 1;
  CGumpManager::SetFocus(this);
}

void CLoginGump::OnChildEnter() { Play(this); }

void CLoginGump::OnChildEscape() { LeaveCharacterSelection(); }

// The row left behind is redrawn by its index, so selectedRow must already be valid; the
// constructor and this range test see to that.
void CLoginGump::SelectRow(int32_t row) {
  if (row < 0 || row >= kRows) return;
  rows[selectedRow]->alternate = 0;
  rows[selectedRow]->Redraw();
  selectedRow = row;
  rows[selectedRow]->alternate = 1;
  rows[selectedRow]->Redraw();
}

// A child that is not a row matches nothing and leaves the selection alone.
void CLoginGump::OnChildPressed(CGump* child) {
  for (int32_t r = 0; r < kRows; ++r)
    if (rows[r] == child) SelectRow(r);
}

void CLoginGump::OnChildClicked(CGump* child) {
  // Selects the clicked row first, so that the name tested and the character played are those
  // under the click.
  OnChildPressed(child);
  if (!*SelectedName()) {
    NewCharacter(this);
    return;
  }
  // Stored before Play, so that the choice is in force when the world is entered.
  if (serverCopyToggle) ServerConfigFiles::SetUseServerCopy(serverCopyToggle->state != 0);
  Play(this);
}

// Gives the row's own text, so a caller that goes on to change the rows or close windows should
// copy it first.
const char* CLoginGump::SelectedName() const { return rows[selectedRow]->Text(); }
int32_t CLoginGump::SelectedSlot() const { return rowSlots[selectedRow]; }

// Rows fill in the order of the calls, whatever the slots: slots 0 and 3 land in rows 0 and 1. At
// the limit the button for a new character is hidden.
void CLoginGump::AddCharacter(const char* name, int32_t slot) {
  const int32_t limit = RowLimit();
  if (!name || !*name || rowCount >= limit) return;
  CInputControlSub* row = rows[rowCount];
  row->SetText(name);
  row->visible = 1;
  row->tooltipNumber = kFilledRowTooltip;
  row->Redraw();
  if (CGumpManager::focus == row) row->OnKey(CInputFieldGump::kKeyEnd);
  rowSlots[rowCount] = slot;
  ++rowCount;
  if (rowCount >= limit) newButton->visible = 0;
  // A remembered row the list does not fill (the character made last time
  // is gone, or the list is shorter) would leave nothing chosen to play.
  const int32_t added = rowCount - 1;
  // With remembered row 2 and three characters, the first call selects row 0 and the third selects
  // row 2. With only one character, row 0 stays selected.
  if (added == rememberedRow || (added == 0 && rememberedRow > 0)) SelectRow(added);
}

// With slots 0, 1 and 3 listed, removing slot 1 leaves 0 and 3 in the first two rows. An unknown
// slot changes nothing. The selection stays on the same row number, whichever name moves into it.
void CLoginGump::RemoveCharacter(int32_t slot) {
  int32_t found = -1;
  for (int32_t r = 0; r < rowCount; ++r)
    if (rowSlots[r] == slot) found = r;
  if (found < 0) return;
  // Stops one short of the last filled row, since each pass reads the row below; the last one is
  // emptied afterwards.
  for (int32_t r = found; r + 1 < rowCount; ++r) {
    rows[r]->SetText(rows[r + 1]->Text());
    rows[r]->tooltipNumber = kEmptyRowTooltip;
    rows[r]->Redraw();
    rowSlots[r] = rowSlots[r + 1];
  }
  CInputControlSub* last = rows[rowCount - 1];
  last->SetText("");
  last->Redraw();
  last->readOnly = 1;
  last->visible = 0;
  // Back to -1, so that CreateCharacter's search finds the slot free again.
  rowSlots[rowCount - 1] = -1;
  --rowCount;
  if (rowCount < RowLimit()) newButton->visible = 1;
}
