// Edit lists driven through the window procedure: rows are added by typing
// into the trailing row and removed by emptying them or with Delete, Tab and
// the arrow buttons move through them, and a press on the background drags
// the window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldTestSupport.h"
#include "app/App.h"
#include "gumps/ButtonGump.h"
#include "gumps/EditList.h"
#include "gumps/UnicodeInputControl.h"
#include "world/Mobile.h"

namespace gumptest {
namespace {

// The tests drive an edit list under a recording owner window and compare its chain of rows with
// the expected texts, places and focus. The last row of the chain is the open one: filling it
// appends another until the list's maximum is reached, and rowCount counts it too. newRowMode
// decides where a click leaves the keyboard: without it the row's field takes the focus and edits,
// with it the list takes the focus and selectedRow says which row Delete removes. The last fixture
// repeats the typing tests on rows of UTF-16 text.
constexpr int32_t kListArt = 9390;
constexpr int32_t kListX = 20, kListY = 20;

class EditListTest : public FieldTest {
 protected:
  // An 8-bit list at (20, 20) of the owner; rows that take the focus on
  // click unless `newRows`.
  CEditListGump* List(bool newRows, int32_t maximumRows = 10) {
    auto* list = new CEditListGump(kListX, kListY, 0, 0, kListArt, maximumRows);
    // The mode is set before any row exists, so all rows of a test are made and clicked under the
    // same mode.
    list->newRowMode = newRows;
    CGumpManager::AddGump(list, owner);
    return list;
  }
  // Walks the chain from the first row to the null link, so hidden rows and the trailing row are
  // included. The cast is unchecked and holds for 8-bit lists only; WideTexts is the counterpart
  // for wide ones.
  static std::vector<std::string> Texts(const CEditListGump* list) {
    std::vector<std::string> texts;
    for (EditListRow* r = list->firstRow; r; r = r->next)
      texts.push_back(static_cast<CInputControlGump*>(r->field)->text);
    return texts;
  }
  // Positions are relative to the list, not the owner: the first row reads 3 although the list
  // itself stands at 20.
  static std::vector<int32_t> Ys(const CEditListGump* list) {
    std::vector<int32_t> ys;
    for (EditListRow* r = list->firstRow; r; r = r->next) ys.push_back(r->field->y);
    return ys;
  }
};

TEST_F(EditListTest, RowsStandOnTheRuledLines) {
  CEditListGump* list = List(false);
  for (const char* name : {"a", "b", "c", "d", "e", "f", ""}) list->AddItem(name, 0);
  const std::vector<int32_t> ys = Ys(list);
  ASSERT_EQ(ys.size(), 7u);
  // The pitch is 17.5 pixels with the half dropped: 3, 20.5, 38, 55.5 and 73 give 3, 20, 38, 55
  // and 73.
  EXPECT_EQ(std::vector<int32_t>(ys.begin(), ys.begin() + 5), (std::vector<int32_t>{3, 20, 38, 55, 73}));
  // Rows below the list's bottom are hidden and the down arrow is shown.
  EXPECT_EQ(list->lastRow->field->visible, 0);
  EXPECT_EQ(list->firstRow->field->visible, 1);
  EXPECT_EQ(list->downButton->visible, 1);
  EXPECT_EQ(list->upButton->visible, 0);
}

TEST_F(EditListTest, TypingIntoTheTrailingRowAppendsANewOne) {
  CEditListGump* list = List(false);
  list->AddItem("", 0);
  Focus(list->lastRow->field);
  desk.Type(u"Al");
  // The new row appears while "Al" is being typed, yet the focus stays in the first row, or the
  // second letter would have landed in the new one.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Al", ""}));
  EXPECT_EQ(list->rowCount, 2);
  EXPECT_GT(owner->Count(":key"), 0);
  // Tab moves the focus to the new trailing row.
  desk.Key(plat::kKeyTab);
  EXPECT_EQ(CGumpManager::focus, list->lastRow->field);
  desk.Type(u"Bo");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Al", "Bo", ""}));
}

TEST_F(EditListTest, ErasingAMiddleRowRemovesItAndFocusesTheRowAbove) {
  CEditListGump* list = List(false);
  for (const char* name : {"one", "to", "three", ""}) list->AddItem(name, 0);
  // The field is kept only to receive the focus; once it is emptied its row is out of the list, so
  // the pointer is not used after the backspaces.
  CInputFieldGump* second = list->firstRow->next->field;
  Focus(second);
  // End puts the caret behind "to", so the first Backspace leaves "t" and the second empties the
  // field, which removes the row.
  desk.Key(plat::kKeyEnd);
  desk.Key(plat::kKeyBackspace);
  desk.Key(plat::kKeyBackspace);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "three", ""}));
  EXPECT_EQ(list->rowCount, 3);
  EXPECT_EQ(CGumpManager::focus, list->firstRow->field);
  // The caret lands at the end of the row above, behind the three letters of "one".
  EXPECT_EQ(list->firstRow->field->caret, 3);
  // The rows below moved up one pitch.
  EXPECT_EQ(Ys(list), (std::vector<int32_t>{3, 38 - 17, 55 - 17}));
}

TEST_F(EditListTest, AFullListAppendsNothing) {
  CEditListGump* list = List(false, 2);
  list->AddItem("a", 0);
  list->AddItem("", 0);
  // With a maximum of 2 this third row is refused and the count stays at 2. Typing into the last
  // row then fills it without a blank one following.
  list->AddItem("", 0);
  EXPECT_EQ(list->rowCount, 2);
  Focus(list->lastRow->field);
  desk.Type(u"b");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EditListTest, DeleteRemovesTheSelectedRowOfANewRowList) {
  CEditListGump* list = List(true);
  list->AddItem("Bob", 7);
  list->AddItem("Eve", 8);
  list->AddItem("(new)", 0);
  EXPECT_EQ(list->firstRow->field->number, 7);
  Focus(list->firstRow->next->field);
  EXPECT_EQ(list->selectedRow, list->firstRow->next);
  EXPECT_EQ(list->selectedRow->field->hue, CEditListGump::kSelectedHue);
  // The list holds the focus, not the clicked field, which is how the Delete key reaches the
  // list's own handling.
  EXPECT_EQ(CGumpManager::focus, list);
  desk.Key(plat::kKeyDelete);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Bob", "(new)"}));
  // The trailing row is never deleted.
  Focus(list->lastRow->field);
  desk.Key(plat::kKeyDelete);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Bob", "(new)"}));
  // Losing the focus gives the selected row its hue back.
  CGumpManager::ReleaseFocus();
  EXPECT_EQ(list->selectedRow, nullptr);
  EXPECT_EQ(list->lastRow->field->hue, CEditListGump::kRowHue);
}

TEST_F(EditListTest, DeleteDoesNothingWithoutNewRowMode) {
  CEditListGump* list = List(false);
  list->AddItem("Bob", 0);
  list->AddItem("", 0);
  // Selection and focus are set by hand because a click here would focus the row's field. The
  // state then matches the previous test except for newRowMode, which alone must stop the
  // deletion.
  list->selectedRow = list->firstRow;
  CGumpManager::SetFocus(list);
  desk.Key(plat::kKeyDelete);
  EXPECT_EQ(list->rowCount, 2);
}

TEST_F(EditListTest, APlayerPickedIntoTheNewRowAppendsAnother) {
  CEditListGump* list = List(true);
  list->AddItem("(new)", 0);
  const ScreenRect r = list->lastRow->field->ScreenRectangle();
  desk.DoubleClick(r.left + 3, r.top + 3);
  // A fatal check, since the callback called next is only set up when the double click has started
  // targeting.
  ASSERT_TRUE(g_App.targeting);
  auto* mobile = new CMobile(0x0A0B0C0D, 400, 0);
  g_App.targetCallback(mobile);
  // The pick fills the row at once with a placeholder text and the mobile's serial, and appends
  // the next new row. The real name comes later through a static call that names no row, and must
  // still replace the placeholder in the row that was picked.
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"(mobile)", "(new)"}));
  EXPECT_EQ(list->firstRow->field->number, 0x0A0B0C0D);
  CInputControlGump::ReceivePickedName("Zed");
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"Zed", "(new)"}));
  delete mobile;
}

TEST_F(EditListTest, TheArrowsScrollOneRowAtATime) {
  CEditListGump* list = List(false);
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", ""}) list->AddItem(name, 0);
  const ScreenRect down = list->downButton->ScreenRectangle();
  const int32_t cx = down.left + 3, cy = down.top + 3;
  desk.Press(cx, cy);
  desk.Release(cx, cy);
  EXPECT_EQ(list->scroll, 1);
  // Scrolling by one hides the first row and puts the second at y 3, the place of the top line. At
  // scroll 0 a further step up changes nothing.
  EXPECT_EQ(list->topRow, list->firstRow->next);
  EXPECT_EQ(list->firstRow->field->visible, 0);
  EXPECT_EQ(list->firstRow->next->field->y, 3);
  EXPECT_EQ(list->upButton->visible, 1);
  CEditListGump::ScrollUp(list);
  EXPECT_EQ(list->scroll, 0);
  EXPECT_EQ(list->topRow, list->firstRow);
  EXPECT_EQ(list->upButton->visible, 0);
  CEditListGump::ScrollUp(list);
  EXPECT_EQ(list->scroll, 0);
}

TEST_F(EditListTest, TabPastTheBottomScrollsDown) {
  CEditListGump* list = List(false);
  for (const char* name : {"a", "b", "c", "d", "e", "f", ""}) list->AddItem(name, 0);
  // Five links on from the first is the sixth row, "f". Tab goes to the seventh, which starts out
  // hidden, so the list has to scroll by one to show it.
  CGumpManager::SetFocus(list->firstRow->next->next->next->next->next->field);
  desk.Key(plat::kKeyTab);
  EXPECT_EQ(CGumpManager::focus, list->lastRow->field);
  EXPECT_EQ(list->scroll, 1);
}

TEST_F(EditListTest, DraggingTheBackgroundMovesTheWindow) {
  CEditListGump* list = List(false);
  list->AddItem("", 0);
  // The point is 100 below the list's top, far under its single row at y 3, so the press hits the
  // background and not a field.
  const int32_t bx = kListX + 4, by = kListY + 100;
  desk.Press(bx, by);
  desk.MoveTo(bx + 3, by + 2);
  EXPECT_EQ(owner->x, 0);
  desk.MoveTo(bx + 10, by + 6);
  EXPECT_EQ(list->moved, 1);
  // A move of (3, 2) is too small to start a drag. Once it starts, the window moves by the full
  // distance from the press, (10, 6), so the first small move is not lost.
  EXPECT_EQ(owner->x, 10);
  EXPECT_EQ(owner->y, 6);
  desk.Release(bx + 10, by + 6);
  EXPECT_EQ(list->moved, 0);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

class UnicodeEditListTest : public EditListTest {
 protected:
  // Leaves newRowMode untouched, so the test can check that it starts at 0.
  CUnicodeEditListGump* WideList(int32_t maximumRows = 10) {
    auto* list = new CUnicodeEditListGump(kListX, kListY, 0, 0, kListArt, maximumRows, 40);
    CGumpManager::AddGump(list, owner);
    return list;
  }
  static std::vector<std::u16string> WideTexts(const CEditListGump* list) {
    std::vector<std::u16string> texts;
    for (EditListRow* r = list->firstRow; r; r = r->next)
      texts.push_back(static_cast<CUnicodeInputControlGump*>(r->field)->text);
    return texts;
  }
};

TEST_F(UnicodeEditListTest, RowsAreWideAndAddedAndRemovedByTyping) {
  CUnicodeEditListGump* list = WideList();
  EXPECT_TRUE(list->IsUnicodeEditList());
  EXPECT_EQ(list->newRowMode, 0);
  // AddItemA takes 8-bit text and widens it: the byte E9 becomes the character U+00E9.
  list->AddItemA("caf\xE9", 0);
  list->AddItem(u"", 0);
  EXPECT_EQ(Ys(list), (std::vector<int32_t>{7, 36}));
  Focus(list->lastRow->field);
  desk.Type(u"\u65E5\u672C");
  EXPECT_EQ(WideTexts(list), (std::vector<std::u16string>{u"caf\u00E9", u"\u65E5\u672C", u""}));
  // Emptying the middle row removes it; the row below moves up 29.
  desk.Key(plat::kKeyBackspace);
  // Two characters were typed, so the second Backspace empties the row. The trailing row then
  // moves up to 36 and the focus goes to the row above.
  desk.Key(plat::kKeyBackspace);
  EXPECT_EQ(WideTexts(list), (std::vector<std::u16string>{u"caf\u00E9", u""}));
  EXPECT_EQ(Ys(list), (std::vector<int32_t>{7, 36}));
  EXPECT_EQ(CGumpManager::focus, list->firstRow->field);
}

}  // namespace
}  // namespace gumptest
