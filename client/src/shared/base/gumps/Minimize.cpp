// Minimising and restoring windows, and the grid of cells that minimised
// windows take so that they do not cover each other.
//
// While the menu bar is shown the grid starts below it, lower by the bar's
// height: the bar stands in front of every window, and a face in its band
// would be half hidden and could not be pointed at.
//
// Each used cell remembers the window holding it. A restored window gives its
// cell back but keeps the cell's coordinates: minimised again without having
// been moved, it takes that cell back when it is still free, and a fresh one
// when another window took it meanwhile, so two minimised windows never
// share a cell. A minimised window the player dragged elsewhere returns to
// where it was dragged and holds no cell.
#include <algorithm>
#include <vector>

#include "app/KOCfg.h"
#include "gumps/Gump.h"
#include "gumps/GumpManager.h"
#include "gumps/MenubarClearance.h"

namespace {

constexpr int32_t kCellWidth = 96, kCellHeight = 64;
constexpr int32_t kFirstCell = 16;
constexpr int32_t kRightMargin = 112, kBottomMargin = 80;
constexpr size_t kGrowth = 8;

struct UsedCell {
  int32_t x, y;
  const CGump* owner;
};

std::vector<UsedCell>& Used() {
  static std::vector<UsedCell> cells;
  return cells;
}

const UsedCell* Holder(int32_t x, int32_t y) {
  for (const UsedCell& c : Used())
    if (c.x == x && c.y == y) return &c;
  return nullptr;
}

void Take(int32_t x, int32_t y, const CGump* owner) {
  std::vector<UsedCell>& used = Used();
  if (used.size() == used.capacity()) used.reserve(used.capacity() + kGrowth);
  used.push_back(UsedCell{x, y, owner});
}

}  // namespace

bool AllocMinimizedSlot(int32_t* outX, int32_t* outY, const CGump* owner) {
  const int32_t w = CGumpManager::ScreenWidth(), h = CGumpManager::ScreenHeight();
  const int32_t top = kFirstCell + MenubarBottom();
  for (int32_t x = kFirstCell; x < w - kRightMargin; x += kCellWidth)
    for (int32_t y = top; y < h - kBottomMargin; y += kCellHeight) {
      if (Holder(x, y)) continue;
      Take(x, y, owner);
      *outX = x;
      *outY = y;
      return true;
    }
  return false;
}

void FreeMinimizedSlot(int32_t x, int32_t y, const CGump* owner) {
  std::vector<UsedCell>& used = Used();
  for (auto it = used.begin(); it != used.end(); ++it)
    if (it->x == x && it->y == y) {
      if (it->owner == owner) used.erase(it);
      return;
    }
}

int32_t MinimizedSlotCount() { return int32_t(Used().size()); }
void ClearMinimizedSlots() { Used().clear(); }

void ReleaseMinimisedCell(CGump* gump) { FreeMinimizedSlot(gump->gridCellX, gump->gridCellY, gump); }

void CGump::Minimize() {
  if (g_Config.autoArrangeMinimized) {
    const bool hasCell = gridCellX || gridCellY;
    const bool atCell = hasCell && minimisedX == gridCellX && minimisedY == gridCellY;
    if (atCell) {
      const UsedCell* holder = Holder(gridCellX, gridCellY);
      if (!holder) {
        Take(gridCellX, gridCellY, this);
      } else if (holder->owner != this) {
        gridCellX = gridCellY = 0;
        minimisedX = minimisedY = 0;
        if (AllocMinimizedSlot(&gridCellX, &gridCellY, this)) {
          minimisedX = gridCellX;
          minimisedY = gridCellY;
        }
      }
    } else if (hasCell) {
      // Dragged away from its cell when last minimised: it goes back there.
      gridCellX = gridCellY = 0;
    } else {
      int32_t cx = 0, cy = 0;
      if (AllocMinimizedSlot(&cx, &cy, this)) {
        gridCellX = minimisedX = cx;
        gridCellY = minimisedY = cy;
      } else {
        minimisedX = minimisedY = 0;
      }
    }
  }
  normalX = x;
  normalY = y;
  altSize = 1;
  // A place of no cell (the option off, every cell taken: the corner) lies
  // below the shown bar as well.
  MoveTo(minimisedX, std::max(minimisedY, MenubarBottom()), true, nullptr, false);
}

void CGump::MinimizeAndClear() {
  if (Image16* third = FrameBitmap(2)) std::fill(third->pixels.begin(), third->pixels.end(), uint16_t(0));
  Minimize();
}

void CGump::Maximize() {
  minimisedX = x;
  minimisedY = y;
  MoveTo(normalX, normalY, true, nullptr, false);
  altSize = 0;
  if (gridCellX || gridCellY) FreeMinimizedSlot(gridCellX, gridCellY, this);
}
