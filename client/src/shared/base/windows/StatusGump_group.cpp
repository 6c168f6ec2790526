// Status windows under the mouse: clicks and double clicks, targeting a bar,
// dragging (alone or as a group) and snapping bars to each other's sides.
//
// A group is a chain from its head through `groupNext`; the head keeps the
// members furthest left, right, up and down, which bound the group's moves.
// Neighbour links say which side of a bar is taken, so that a second bar
// cannot snap onto a side already holding one.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/App.h"
#include "app/MainWindow.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/GraphicManager.h"
#include "windows/MapGump.h"
#include "windows/StatusGump.h"
#include "windows/WorldActions.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

// A neighbour or group held as a live reference, read afresh at each use.
bool Live(const LiveRef<CStatusGump>& g) { return bool(g); }
bool Live(const CStatusGump* g) { return g != nullptr; }

// Where a link of the group leads, for a member that may be in its own
// teardown: a link to itself still leads to itself (no longer live, but
// whole), any other is read afresh.
CStatusGump* Follow(const LiveRef<CStatusGump>& link, CStatusGump* self) {
  return link.raw() == self ? self : link.get();
}

// The full window's tooltip texts by band: columns of x, rows of y.
constexpr int32_t kColumnX[5] = {55, 122, 186, 257, 331};
constexpr int32_t kRowY[4] = {68, 96, 124, 152};
constexpr int32_t kLastColumnX = 383;
constexpr int32_t kLastColumnY[6] = {68, 90, 105, 119, 133, 152};
constexpr int32_t kFirstTooltip = 1061146, kLastColumnTooltip = 1061158;

}  // namespace

int32_t StatusTooltipNumber(int32_t px, int32_t py) {
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 3; ++r)
      if (px > kColumnX[c] && px < kColumnX[c + 1] && py > kRowY[r] && py < kRowY[r + 1])
        return kFirstTooltip + c * 3 + r;
  if (px > kColumnX[4] && px < kLastColumnX)
    for (int r = 0; r < 5; ++r)
      if (py > kLastColumnY[r] && py < kLastColumnY[r + 1]) return kLastColumnTooltip + r;
  return 0;
}

std::u16string& CStatusGump::GetTooltip(std::u16string& text, int32_t px, int32_t py) {
  if (IsBarForm()) return CGump::GetTooltip(text, px, py);
  int32_t number = StatusTooltipNumber(px, py);
  if (number == 0) number = tooltipNumber;
  text.clear();
  if (number == kTooltipFromArt || number == kNoTooltip) return text;
  if (const char16_t* found = GetGumpText(number)) text = found;
  return text;
}

void CStatusGump::ForEachMember(void (*step)(CStatusGump*)) {
  if (!Live(groupHead)) {
    step(this);
    return;
  }
  for (CStatusGump* m = groupHead.get(); Live(m); m = m->groupNext.get()) step(m);
}

void CStatusGump::OnLButtonDown(int32_t px, int32_t py) {
  held = 1;
  moved = 0;
  pressX = px;
  pressY = py;
  if (CMobile* mobile = Mobile()) AnswerTargetWith(mobile);
  ForEachMember([](CStatusGump* g) { g->BringToFront(true); });
  click.Count(plat::Ticks());
  MouseManager::SetCapture(this);
}

void CStatusGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  if (held) moved = 1;
}

void CStatusGump::OnMouseMove(int32_t px, int32_t py) {
  if (draggedFromWorld) {
    // Out of the world: the bar hangs from its grab point until the
    // button comes up.
    MoveTo(x + px - grabX, y + py - grabY, true, nullptr, true);
    return;
  }
  if (!held) return;
  if (!moved && (std::abs(px - pressX) > kDragSlop || std::abs(py - pressY) > kDragSlop)) {
    moved = 1;
    click.state = ClickCount::kIdle;
  }
  if (!moved) return;
  const int32_t dx = px - pressX, dy = py - pressY;
  if (Live(groupHead)) {
    MoveGroupBy(dx, dy);
    return;
  }
  Move(dx, dy, true, nullptr, true);
  if (IsBarForm()) FindSnapCandidate();
}

void CStatusGump::MoveGroupBy(int32_t dx, int32_t dy) {
  CStatusGump* head = groupHead.get();
  // The group's extreme members bound the move.
  const int32_t sw = CGumpManager::ScreenWidth(), sh = CGumpManager::ScreenHeight();
  if (Live(head->leftmost) && head->leftmost->x + dx < 0) dx = -head->leftmost->x;
  if (Live(head->topmost) && head->topmost->y + dy < 0) dy = -head->topmost->y;
  if (Live(head->rightmost) && head->rightmost->x + head->rightmost->width + dx > sw)
    dx = sw - head->rightmost->x - head->rightmost->width;
  if (Live(head->bottommost) && head->bottommost->y + head->bottommost->height + dy > sh)
    dy = sh - head->bottommost->y - head->bottommost->height;
  for (CStatusGump* m = head; Live(m); m = m->groupNext.get()) m->MoveTo(m->x + dx, m->y + dy, true, nullptr, false);
}

void CStatusGump::FindSnapCandidate() {
  snapCandidate = nullptr;
  snapSide = 0;
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (g == this || !g->IsStatus() || !g->visible) continue;
    auto* other = static_cast<CStatusGump*>(g);
    if (!other->IsBarForm()) continue;
    const int32_t dx = x - other->x, dy = y - other->y;
    if (std::abs(dx) >= width || std::abs(dy) >= height) continue;
    int32_t side = 0;
    if (std::abs(dy) < std::abs(dx)) {
      if (dx < 0 && !Live(other->left)) side = kSideLeft;
      else if (dx >= 0 && !Live(other->right)) side = kSideRight;
    } else {
      if (dy < 0 && !Live(other->above)) side = kSideAbove;
      else if (dy >= 0 && !Live(other->below)) side = kSideBelow;
    }
    if (side == 0) continue;
    snapCandidate = other;
    snapSide = side;
    int32_t nx = x, ny = y;
    switch (side) {
      case kSideRight: nx = other->x + other->width; ny = other->y; break;
      case kSideLeft: nx = other->x - width; ny = other->y; break;
      case kSideBelow: ny = other->y + other->height; nx = other->x; break;
      default: ny = other->y - height; nx = other->x; break;
    }
    MoveTo(nx, ny, true, nullptr, false);
    return;
  }
}

void CStatusGump::JoinCandidate() {
  CStatusGump* other = snapCandidate.get();
  snapCandidate = nullptr;
  if (!Live(other)) return;
  switch (snapSide) {
    case kSideRight: other->right = this; left = other; break;
    case kSideLeft: other->left = this; right = other; break;
    case kSideBelow: other->below = this; above = other; break;
    default: other->above = this; below = other; break;
  }
  // The candidate's neighbours that line up with this bar become its
  // neighbours too.
  if (snapSide == kSideRight || snapSide == kSideLeft) {
    CStatusGump* side = snapSide == kSideRight ? other->right.get() : other->left.get();
    (void)side;
    if (Live(other->above)) {
      CStatusGump* diag = snapSide == kSideRight ? other->above->right.get() : other->above->left.get();
      if (Live(diag) && diag->x == x) above = diag, diag->below = this;
    }
    if (Live(other->below)) {
      CStatusGump* diag = snapSide == kSideRight ? other->below->right.get() : other->below->left.get();
      if (Live(diag) && diag->x == x) below = diag, diag->above = this;
    }
  } else {
    if (Live(other->left)) {
      CStatusGump* diag = snapSide == kSideBelow ? other->left->below.get() : other->left->above.get();
      if (Live(diag) && diag->y == y) left = diag, diag->right = this;
    }
    if (Live(other->right)) {
      CStatusGump* diag = snapSide == kSideBelow ? other->right->below.get() : other->right->above.get();
      if (Live(diag) && diag->y == y) right = diag, diag->left = this;
    }
  }
  if (!Live(other->groupHead)) {
    other->groupHead = other;
    other->groupNext = nullptr;
  }
  CStatusGump* head = other->groupHead.get();
  groupHead = head;
  CStatusGump* last = head;
  while (Live(last->groupNext)) last = last->groupNext.get();
  last->groupNext = this;
  groupNext = nullptr;
  head->UpdateExtremes();
}

void CStatusGump::UpdateExtremes() {
  leftmost = rightmost = topmost = bottommost = nullptr;
  int count = 0;
  for (CStatusGump* m = this; Live(m); m = m->groupNext.get()) {
    ++count;
    if (!leftmost || m->x < leftmost->x) leftmost = m;
    if (!rightmost || m->x + m->width > rightmost->x + rightmost->width) rightmost = m;
    if (!topmost || m->y < topmost->y) topmost = m;
    if (!bottommost || m->y + m->height > bottommost->y + bottommost->height) bottommost = m;
  }
  if (count <= 1) {
    leftmost = rightmost = topmost = bottommost = nullptr;
    groupHead = nullptr;
    groupNext = nullptr;
  }
}

// Also run as the window's teardown begins, when links to it no longer
// read as live: they are compared by address with `this`.
void CStatusGump::LeaveGroup() {
  CStatusGump* head = Follow(groupHead, this);
  if (Live(head)) {
    CStatusGump* newHead = head;
    if (head == this) {
      newHead = groupNext.get();
      for (CStatusGump* m = newHead; Live(m); m = m->groupNext.get()) m->groupHead = newHead;
    } else {
      for (CStatusGump* m = head; Live(m); m = m->groupNext.get())
        if (m->groupNext.raw() == this) {
          m->groupNext = groupNext;
          break;
        }
    }
    if (Live(newHead)) newHead->UpdateExtremes();
  }
  groupHead = groupNext = nullptr;
  leftmost = rightmost = topmost = bottommost = nullptr;
  if (Live(left) && left->right.raw() == this) left->right = nullptr;
  if (Live(right) && right->left.raw() == this) right->left = nullptr;
  if (Live(above) && above->below.raw() == this) above->below = nullptr;
  if (Live(below) && below->above.raw() == this) below->above = nullptr;
  left = right = above = below = nullptr;
}

void CStatusGump::OnLButtonUp(int32_t, int32_t) {
  held = 0;
  if (draggedFromWorld) {
    draggedFromWorld = 0;
    moved = 1;
    click.state = ClickCount::kIdle;
  }
  if (plat::KeyHeld(plat::kKeyAlt)) LeaveGroup();
  if (Live(snapCandidate)) JoinCandidate();
  snapCandidate = nullptr;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  if (moved) {
    moved = 0;
    return;
  }
  if (click.state != ClickCount::kDouble) return;
  click.state = ClickCount::kIdle;
  if (!IsBarForm()) {
    LeaveGroup();
    return;
  }
  if (WorldLists::player && serial == WorldLists::player->serial()) {
    Maximize();
    if (Image16* overlay = FrameBitmap(2)) std::fill(overlay->pixels.begin(), overlay->pixels.end(), uint16_t(0));
    Redraw();
    // The full window is larger than the bar it grew from: all of it on
    // the screen.
    MoveTo(std::max(0, std::min(x, CGumpManager::ScreenWidth() - width)),
           std::max(0, std::min(y, CGumpManager::ScreenHeight() - height)), true, nullptr, false);
    return;
  }
  if (GraphicManager::pMapGump)
    if (CMobile* mobile = Mobile()) DoubleClickObject(mobile);
}

void CStatusGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  if (!Live(groupHead)) {
    delete this;
    return;
  }
  // The whole group goes: collected first, the chain changes as each leaves.
  std::vector<LiveRef<CStatusGump>> members;
  for (CStatusGump* m = groupHead.get(); Live(m); m = m->groupNext.get()) members.push_back(m);
  for (const LiveRef<CStatusGump>& m : members)
    if (m) delete m.get();
}

void CStatusGump::OnMouseOver(int32_t, int32_t) {
  MouseManager::SetCursorType(g_App.targeting ? CMapGump::kCursorTarget : MouseManager::kCursorNormal);
}
