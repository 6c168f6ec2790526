/*
 * Holds the rows of a choice list and turns mouse presses, scrolling and row drawing into work on
 * those rows. Press only notes the position and arms a counter; the row is chosen later, by
 * CheckClick or by the button's release, whichever comes first. Both go through ChooseRowAt, which
 * may delete the window, so each calls it as its last step. Ids, hues and texts are parallel
 * arrays that share the row as index.
 */
#include "login/ChoiceList.h"

#include <algorithm>

#include "app/MainWindow.h"
#include "data/FontManager.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"

namespace {

// Keeps at most kRowTextSize - 1 characters, as a buffer of that size with a closing zero would.
std::string Cut(const char* text) {
  std::string s(text);
  if (s.size() >= CChoiceListGump::kRowTextSize) s.resize(CChoiceListGump::kRowTextSize - 1);
  return s;
}

}  // namespace

// Only spaces are removed, not tabs or line ends; a text of nothing but spaces becomes empty.
std::string TrimTrailingBlanks(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

CChoiceListGump::CChoiceListGump(CGump* owner0, CGump* target0, int32_t wide)
    : owner(owner0), target(target0), wideMode(wide) {}

void CChoiceListGump::AddRow(int32_t id, const char* text, uint16_t hue, const char* second, const char* third) {
  // The table holds 100 rows; a longer list (a server list may name 127
  // shards) is cut there instead of written past it.
  if (count < 0 || count >= kMaxRows) return;
  const size_t row = size_t(count);
  ids[row] = id;
  hues[row] = hue;
  // A null text leaves whatever the row's column held before.
  if (text) texts[row] = Cut(text);
  if (second) secondTexts[row] = Cut(second);
  if (third) thirdTexts[row] = Cut(third);
  ++count;
}

void CChoiceListGump::SetWideText(int32_t row, const char16_t* text) {
  // Checked against the table's size, not against count, so a row's wide text may be set before
  // the row is added. It does not add a row itself.
  if (row < 0 || row >= kMaxRows || !text) return;
  std::u16string s(text);
  if (s.size() >= kRowTextSize) s.resize(kRowTextSize - 1);
  wideTexts[size_t(row)] = s;
}

// Empties the texts only: count, ids and hues stay, so AddRow would still go on after the old
// rows.
void CChoiceListGump::ClearRows() {
  for (auto* column : {&texts, &secondTexts, &thirdTexts})
    for (std::string& t : *column) t.clear();
  for (std::u16string& t : wideTexts) t.clear();
}

int32_t CChoiceListGump::RowHeight() {
  int32_t w = 0, h = 0, b = 0;
  FontManager::CalcInfo(rowFont, "Aq", &w, &h, &b);
  // Never below 1, because RowAt divides by it.
  return std::max(h, 1);
}

// Right and bottom edges lie outside the list. With listTop 50, rows 20 high and firstVisible 3, a
// py of 95 gives 3 + 45 / 20 = 5; the answer is -1 if there are only 5 rows.
int32_t CChoiceListGump::RowAt(int32_t px, int32_t py, int32_t right) {
  if (px < listLeft || px >= right || py < listTop || py >= listBottom) return -1;
  const int32_t row = firstVisible + (py - listTop) / RowHeight();
  return row < count ? row : -1;
}

void CChoiceListGump::SetHighlight(int32_t row) {
  if (row == highlighted) return;
  highlighted = row;
  Redraw();
}

void CChoiceListGump::Press(int32_t px, int32_t py) {
  pressX = px;
  pressY = py;
  held = 1;
  // Arms the choice: the next CheckClick with the button held counts this to 2 and chooses the
  // row.
  tickCounter = 1;
  BringToFront(false);
  click.Count(plat::Ticks());
}

// Reports a long press when the click's time runs out with the button still down. The counter goes
// from 1 to 2 and back to 0, and 0 means not armed, so one press gives one repeat.
HeldPressStep StepHeldPress(ClickCount* click, int32_t held, int32_t* tickCounter) {
  HeldPressStep step;
  if (click->Expire(plat::Ticks(), GetDoubleClickTime())) step.longPress = held != 0;
  if (!held || *tickCounter == 0) return step;
  if (++*tickCounter < 2) return step;
  *tickCounter = 0;
  step.repeat = true;
  return step;
}

void CChoiceListGump::OnLButtonUp(int32_t, int32_t) {
  held = 0;
  if (longPress) {
    longPress = 0;
    click.state = ClickCount::kIdle;
  }
  if (click.state == ClickCount::kDouble) click.state = ClickCount::kIdle;
  MouseManager::SetCapture(nullptr);
  // A release before the update that chooses the pressed row (a quick click
  // within one frame) chooses it now; the choice may delete this window.
  if (tickCounter != 0) {
    // Cleared before the choice, so that CheckClick cannot choose the same press again and nothing
    // has to be written once the window may be gone.
    tickCounter = 0;
    ChooseRowAt(pressX, pressY);
  }
}

void CChoiceListGump::CheckClick() {
  const HeldPressStep step = StepHeldPress(&click, held, &tickCounter);
  if (step.longPress) longPress = 1;
  // The choice may delete this window: nothing of it is touched after.
  if (step.repeat) ChooseRowAt(pressX, pressY);
}

void CChoiceListGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  if (range <= 0) return;
  // An empty list has no last row to stop at: its first place stays shown
  // (never row -1).
  const int32_t row = int32_t(int64_t(position) * count / range);
  // With 40 rows, position 50 of 200 gives row 10, and position 200 gives 40, which is held at 39.
  // The product is taken in 64 bits so that it cannot overflow.
  firstVisible = std::max(0, std::min(row, count - 1));
  Redraw();
}

// The field gets the row's id and text before the owner is told, because the owner's OnChildKey
// may read them from the field. A target that is gone or is no input control is left alone.
void CChoiceListGump::FillTarget(int32_t row) {
  if (!target || !target->IsInputControl()) return;
  auto* field = static_cast<CInputControlGump*>(target.get());
  field->number = ids[size_t(row)];
  field->SetText(texts[size_t(row)].c_str());
  field->Redraw();
  if (owner) owner->OnChildKey(field);
}

void CChoiceListGump::DrawCaption(Image16& image) {
  if (caption.empty()) return;
  const ScreenRect clip{0, 0, image.width, image.height};
  FontManager::DrawstringBuf(28, height - 88, 6, 0, caption.c_str(), width - 40, image.data(), image.width, clip, 0, 0,
                             false);
}

void CChoiceListGump::DrawRowText(Image16& image, int32_t row, int32_t top, uint16_t hue) {
  int32_t w = 0, h = 0, baseline = 0;
  FontManager::CalcInfo(rowFont, "Aq", &w, &h, &baseline);
  // The clip is the list area cut to the image, so a row partly scrolled out is trimmed and
  // nothing is drawn outside the bitmap.
  const ScreenRect clip{std::max(listLeft, 0), std::max(listTop, 0), std::min(listRight, image.width),
                        std::min(listBottom, image.height)};
  if (wideMode)
    FontManager::DrawWideStringBufEllips(listLeft, top + baseline, rowFont, hue, wideTexts[size_t(row)].c_str(),
                                         image.data(), image.width, clip);
  else
    FontManager::DrawStringBufEllips(listLeft, top + baseline, rowFont, hue, texts[size_t(row)].c_str(), image.data(),
                                     image.width, clip);
}

// Each mark has its own column, at x 26, 40 and 54, so a row whose id is in several marks shows
// them side by side.
void CChoiceListGump::DrawMarks(Image16& image, int32_t row, int32_t top) {
  for (int32_t k = 0; k < 3; ++k)
    if (ids[size_t(row)] == marks[k])
      DrawGumpArt(SpanCopyTransparent, kFirstMarkArt + k, 26 + 14 * k, top + 10, image.data(), image.width,
                  image.height);
}
