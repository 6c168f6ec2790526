/*
 * Shows a pop-up menu with nested submenus and hands the picked command, or 0 when it is
 * dismissed, to a callback. A single gump covers all open boxes: levels holds the path from the
 * root list to the deepest open submenu in screen coordinates, and Compose redraws them into one
 * picture. The menu takes the mouse capture when it opens; PointAt then follows the pointer and
 * opens or closes submenus. A press outside the boxes or a release on a command row ends in
 * Finish, which deletes the menu.
 */
#include "gumps/CommandMenu.h"

#include <algorithm>

#include "app/Presentation.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "render/ImageClip.h"

namespace {

// Unicode font 1 for the scope.
struct MenuFont {
  // BoxFor measures and DrawLevel draws under this same style, so the boxes fit their labels; the
  // destructor restores the former style on every way out.
  MenuFont() { UnicodeSetStyle(0); }
  ~MenuFont() { UnicodeRestoreStyle(); }
};

// Right and bottom are exclusive, so a point where two rows meet belongs to the lower one only,
// and an empty rectangle contains nothing.
bool Inside(const ScreenRect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

int32_t RowHeight(const MenuEntry& e) { return e.separator ? CCommandMenu::kSeparatorHeight : CCommandMenu::kRowHeight; }

// Command 0 cannot be picked, because 0 is what the callback receives for a dismissed menu.
bool Pickable(const MenuEntry& e) { return !e.separator && e.submenu.empty() && e.command != 0; }

void Fill(Image16& image, const ScreenRect& r, uint16_t colour) {
  const ScreenRect c = ClipToImage(image, r);
  for (int32_t py = c.top; py < c.bottom; ++py)
    std::fill_n(image.pixels.begin() + ptrdiff_t(py) * image.width + c.left, std::max(c.right - c.left, 0), colour);
}

}  // namespace

MenuEntry MenuEntry::Command(std::u16string label, int32_t command) {
  MenuEntry e;
  e.label = std::move(label);
  e.command = command;
  return e;
}

// A row counts as a submenu only while its list is not empty; an empty list leaves a row that
// opens nothing.
MenuEntry MenuEntry::Submenu(std::u16string label, std::vector<MenuEntry> entries) {
  MenuEntry e;
  e.label = std::move(label);
  e.submenu = std::move(entries);
  return e;
}

MenuEntry MenuEntry::Separator() {
  MenuEntry e;
  e.separator = true;
  return e;
}

// "&Save && E&xit" becomes "Save & Exit" with underlined 0: the first marked letter wins, a
// doubled "&" yields one, and a lone "&" at the end is dropped.
MenuLabel ParseMenuLabel(const std::u16string& label) {
  MenuLabel out;
  for (size_t i = 0; i < label.size(); ++i) {
    if (label[i] == u'&' && i + 1 < label.size()) {
      ++i;
      if (label[i] != u'&' && out.underlined < 0) out.underlined = int32_t(out.text.size());
    } else if (label[i] == u'&') {
      continue;
    }
    out.text += label[i];
  }
  return out;
}

MenuPresenter& CommandMenuPresenter() {
  static MenuPresenter presenter;
  return presenter;
}

void ShowCommandMenu(std::vector<MenuEntry> entries, int32_t screenX, int32_t screenY, MenuPick pick) {
  if (MenuPresenter& presenter = CommandMenuPresenter()) {
    presenter(entries, screenX, screenY, std::move(pick));
    return;
  }
  // The pointer is not kept: the constructor registers the menu with the gump manager, and Finish
  // deletes it.
  new CCommandMenu(std::move(entries), screenX, screenY, std::move(pick));
}

CCommandMenu::CCommandMenu(std::vector<MenuEntry> entries, int32_t screenX, int32_t screenY, MenuPick onPick)
    : root(std::move(entries)), pick(std::move(onPick)) {
  className = "command menu";
  AllocateFrames(1);
  Level first;
  // The levels point into root and its nested lists, so these must not change while the menu is
  // open.
  first.entries = &root;
  first.box = BoxFor(root, screenX, screenY);
  // Kept on the screen: a box that would pass the right or bottom edge opens
  // towards the other side of the point.
  const int32_t w = first.box.right - first.box.left, h = first.box.bottom - first.box.top;
  // On a screen 800 wide, a box 120 wide opened at 780 would end at 900, so it starts at 660. The
  // limit of 0 keeps the start of an oversized box on the screen.
  if (first.box.right > CGumpManager::ScreenWidth()) first.box.left = std::max(screenX - w, 0);
  if (first.box.bottom > CGumpManager::ScreenHeight()) first.box.top = std::max(screenY - h, 0);
  first.box.right = first.box.left + w;
  first.box.bottom = first.box.top + h;
  levels.push_back(first);
  // Compose sets the gump's place, size and picture, so it runs before the gump manager gets the
  // menu.
  Compose();
  CGumpManager::AddGump(this, nullptr);
  MouseManager::SetCapture(this);
}

CCommandMenu::~CCommandMenu() {
  // Another gump may hold the capture by now, and it must not lose it.
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

ScreenRect CCommandMenu::BoxFor(const std::vector<MenuEntry>& entries, int32_t left, int32_t top) const {
  MenuFont font;
  int32_t widest = 0, h = 0;
  for (const MenuEntry& e : entries) {
    h += RowHeight(e);
    // The parsed text is measured, so "&" markers do not widen the box.
    if (!e.separator) widest = std::max(widest, UnicodeStringWidth(ParseMenuLabel(e.label).text.c_str()));
  }
  return ScreenRect{left, top, left + widest + kTextLeft + kTextRight + 2 * kBorder, top + h + 2 * kBorder};
}

ScreenRect CCommandMenu::RowRect(size_t level, int32_t row) const {
  // An index out of range gives an empty rectangle, which no point can hit.
  if (level >= levels.size() || row < 0 || size_t(row) >= levels[level].entries->size()) return ScreenRect{};
  const Level& l = levels[level];
  int32_t top = l.box.top + kBorder;
  for (int32_t i = 0; i < row; ++i) top += RowHeight((*l.entries)[size_t(i)]);
  return ScreenRect{l.box.left + kBorder, top, l.box.right - kBorder, top + RowHeight((*l.entries)[size_t(row)])};
}

// A point on a box's border gives true with row -1. When no box is hit the outputs stay untouched.
bool CCommandMenu::Find(int32_t sx, int32_t sy, size_t* level, int32_t* row) const {
  // The deepest box first: a submenu lies over its parent's edge.
  for (size_t k = levels.size(); k-- > 0;) {
    if (!Inside(levels[k].box, sx, sy)) continue;
    *level = k;
    *row = -1;
    for (int32_t i = 0; size_t(i) < levels[k].entries->size(); ++i)
      if (Inside(RowRect(k, i), sx, sy)) *row = i;
    return true;
  }
  return false;
}

// The caller must have cut levels back to this level first. The push may move the vector's
// storage, so references to a Level do not survive this call.
void CCommandMenu::OpenSubmenu(size_t level, int32_t row) {
  const MenuEntry& e = (*levels[level].entries)[size_t(row)];
  const ScreenRect at = RowRect(level, row);
  Level sub;
  sub.entries = &e.submenu;
  // Raised by the border so that the first submenu row lines up with the row that opened it.
  sub.box = BoxFor(e.submenu, levels[level].box.right - kSubmenuOverlap, at.top - kBorder);
  const int32_t w = sub.box.right - sub.box.left, h = sub.box.bottom - sub.box.top;
  // Beside the row on the right, or on the left where the screen ends.
  if (sub.box.right > CGumpManager::ScreenWidth()) sub.box.left = std::max(levels[level].box.left - w + kSubmenuOverlap, 0);
  // A box too low slides up just far enough: 100 high on a screen of 600, it starts at 500.
  if (sub.box.top + h > CGumpManager::ScreenHeight()) sub.box.top = std::max(CGumpManager::ScreenHeight() - h, 0);
  sub.box.right = sub.box.left + w;
  sub.box.bottom = sub.box.top + h;
  levels.push_back(sub);
}

void CCommandMenu::PointAt(int32_t sx, int32_t sy) {
  size_t level = 0;
  int32_t row = -1;
  // Away from every box the open path stays as it is.
  if (!Find(sx, sy, &level, &row)) return;
  Level& l = levels[level];
  const bool sameRow = l.hot == row;
  const bool hasChild = level + 1 < levels.size();
  // Coming back from a submenu to the row that opened it leaves that submenu open.
  if (sameRow && (hasChild || row < 0 || (*l.entries)[size_t(row)].submenu.empty())) return;
  // Another row, or the border with row -1, closes every deeper box before the new hot row is
  // stored.
  if (!sameRow || hasChild) levels.resize(level + 1);
  levels[level].hot = row;
  if (row >= 0 && !(*levels[level].entries)[size_t(row)].submenu.empty()) OpenSubmenu(level, row);
  Compose();
}

void CCommandMenu::Finish(int32_t command) {
  // The callback is moved out because deleting the menu destroys the member. Deleting first also
  // releases the capture, so the callback may open another menu. Callers must touch no member
  // after Finish.
  MenuPick told = std::move(pick);
  delete this;
  if (told) told(command);
}

bool CCommandMenu::HitTest(int32_t px, int32_t py) {
  size_t level = 0;
  int32_t row = 0;
  // The gump's rectangle spans all boxes, so the empty corners between staggered ones must be
  // ruled out here.
  return Find(px + x, py + y, &level, &row);
}

void CCommandMenu::OnMouseMove(int32_t px, int32_t py) { PointAt(px + x, py + y); }

void CCommandMenu::OnLButtonDown(int32_t px, int32_t py) {
  size_t level = 0;
  int32_t row = -1;
  if (!Find(px + x, py + y, &level, &row)) Finish(0);
}

// Commands are picked on release, so one can press, drag to a row and let go. A release on a
// separator, a submenu row or outside leaves the menu open.
void CCommandMenu::OnLButtonUp(int32_t px, int32_t py) {
  size_t level = 0;
  int32_t row = -1;
  if (!Find(px + x, py + y, &level, &row) || row < 0) return;
  const MenuEntry& e = (*levels[level].entries)[size_t(row)];
  if (Pickable(e)) Finish(e.command);
}

void CCommandMenu::OnRButtonDown(int32_t px, int32_t py) { OnLButtonDown(px, py); }

// The release of the press that opened the menu ends the mouse manager's
// capture of the right button; the menu takes the pointer back.
void CCommandMenu::OnRButtonUp(int32_t, int32_t) { MouseManager::SetCapture(this); }

void CCommandMenu::Compose() {
  ScreenRect all = levels.front().box;
  for (const Level& l : levels) {
    all.left = std::min(all.left, l.box.left);
    all.top = std::min(all.top, l.box.top);
    all.right = std::max(all.right, l.box.right);
    all.bottom = std::max(all.bottom, l.box.bottom);
  }
  // Set before drawing, since DrawLevel subtracts x and y to turn screen coordinates into picture
  // coordinates. A submenu opening to the left moves them.
  x = all.left;
  y = all.top;
  width = rowLength = std::max(all.right - all.left, 1);
  height = std::max(all.bottom - all.top, 1);
  Image16& image = MakeFrameBitmap(0, width, height);
  for (const Level& l : levels) DrawLevel(image, l);
  NoteFrameChange();
}

void CCommandMenu::DrawLevel(Image16& image, const Level& l) {
  const ScreenRect box{l.box.left - x, l.box.top - y, l.box.right - x, l.box.bottom - y};
  // Each fill leaves one pixel of the former uncovered: the edge colour stays at the right and
  // bottom, the light one at the top and left.
  Fill(image, box, kEdgeColour);
  Fill(image, ScreenRect{box.left, box.top, box.right - 1, box.bottom - 1}, kLightEdgeColour);
  Fill(image, ScreenRect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, kFaceColour);
  MenuFont font;
  const ScreenRect clip = ClipToImage(image, box);
  for (int32_t i = 0; size_t(i) < l.entries->size(); ++i) {
    const MenuEntry& e = (*l.entries)[size_t(i)];
    // The level's index comes from its address, so l must be an element of levels and not a copy.
    const ScreenRect screenRow = RowRect(size_t(&l - levels.data()), i);
    const ScreenRect row{screenRow.left - x, screenRow.top - y, screenRow.right - x, screenRow.bottom - y};
    if (e.separator) {
      const int32_t mid = (row.top + row.bottom) / 2;
      Fill(image, ScreenRect{row.left + 1, mid - 1, row.right - 1, mid}, kEdgeColour);
      Fill(image, ScreenRect{row.left + 1, mid, row.right - 1, mid + 1}, kLightEdgeColour);
      continue;
    }
    const bool hot = i == l.hot;
    const uint16_t colour = hot ? kHotTextColour : kTextColour;
    if (hot) Fill(image, row, kHotColour);
    const MenuLabel label = ParseMenuLabel(e.label);
    const int32_t tx = row.left + kTextLeft, ty = row.top + 1;
    UnicodeDrawString(image.data(), image.width, label.text.c_str(), tx, ty, colour, clip);
    if (label.underlined >= 0) {
      // The line starts after the width of the text before the marked letter and lies one row
      // below the font's own underline.
      const int32_t ux = tx + UnicodeStringWidthN(label.underlined, label.text.c_str());
      const int32_t uw = std::max(UnicodeCharAdvance(label.text[size_t(label.underlined)]) - 1, 1);
      Fill(image, ScreenRect{ux, ty + kUniUnderlineRow + 1, ux + uw, ty + kUniUnderlineRow + 2}, colour);
    }
    if (!e.submenu.empty()) {
      // A small arrow pointing to where the submenu opens.
      const int32_t ax = row.right - kTextRight / 2 - 2, ay = (row.top + row.bottom) / 2;
      // Four columns of 7, 5, 3 and 1 pixels around ay form a triangle pointing right.
      for (int32_t k = 0; k < 4; ++k) Fill(image, ScreenRect{ax + k, ay - 3 + k, ax + k + 1, ay + 4 - k}, colour);
    }
  }
}
