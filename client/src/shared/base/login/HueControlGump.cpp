/*
 * Shows a grid of hues and reports the picked one to its owner. The kind fixes the grid's shape
 * and first hue at construction; CellAt maps a point to a cell, and Refresh paints the cells into
 * the control's own bitmap. Hovering already chooses, through Choose, and a press on a cell
 * chooses and hides the control. It starts hidden, so other code must set visible.
 */
#include "login/HueControlGump.h"

#include "app/App.h"
#include "data/HueManager.h"
#include "gumps/MouseManager.h"
#include "render/GumpArt.h"

namespace {

struct HueGrid {
  int32_t columns, rows, firstHue, cells;
};

// The skin grid has fewer hues than cells: the last cells stay empty.
HueGrid GridOf(int32_t kind) {
  if (kind == 0) return {8, 8, 1001, 57};
  if (kind == 1 || kind == 2) return {6, 8, 1101, 48};
  return {20, 50, 1, 1000};
}

constexpr uint16_t kMarkColour = 0x7FFF;

}  // namespace

CHueControlGump::CHueControlGump(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t kind0, CGump* owner0,
                                 int32_t art, bool randomStart)
    : kind(kind0), backgroundArt(art), owner(owner0) {
  className = "hue control";
  x = x0, y = y0, width = w, height = h;
  rowLength = w;
  const HueGrid grid = GridOf(kind);
  // Refresh, at the end of the constructor, reads these and currentCell, so they must be set
  // before it.
  columns = grid.columns, rows = grid.rows, firstHue = grid.firstHue, cells = grid.cells;
  currentCell = randomStart ? RandomBelow(cells) : 0;
  AllocateFrames(1);
  MakeFrameBitmap(0, w, h);
  visible = 0;
  Refresh();
}

void CHueControlGump::Draw(const ScreenRect& dirty) {
  if (visible) DrawOwnBitmap(dirty);
}

int32_t CHueControlGump::CellAt(int32_t px, int32_t py) const {
  if (px < 0 || py < 0 || px >= width || py >= height || columns <= 0 || rows <= 0) return -1;
  // Multiplying before dividing spreads the size over the grid. At 120 x 160 with 6 columns and 8
  // rows, (50, 30) is row 1, column 2, so cell 8. The check below turns the unused end of a grid
  // into -1.
  const int32_t cell = (py * rows / height) * columns + px * columns / width;
  return cell < cells ? cell : -1;
}

void CHueControlGump::Refresh() {
  Image16& image = MakeFrameBitmap(0, width, height);
  TileGumpArt(backgroundArt, image);
  for (int32_t cell = 0; cell < cells; ++cell) {
    const int32_t cx = cell % columns, cy = cell / columns;
    // Each cell ends one pixel before the next begins, so uneven widths leave no gaps: 100 pixels
    // over 6 columns give 0 to 15, 16 to 32, 33 to 49.
    const int32_t x0 = cx * width / columns, x1 = (cx + 1) * width / columns - 1;
    const int32_t y0 = cy * height / rows, y1 = (cy + 1) * height / rows - 1;
    const uint16_t* colours = HueManager::GetHueColours(uint32_t(CellHue(cell)));
    const uint16_t colour = colours ? colours[16] : 0;
    for (int32_t py = y0; py <= y1 && py < image.height; ++py)
      for (int32_t px = x0; px <= x1 && px < image.width; ++px) {
        const bool edge = px == x0 || px == x1 || py == y0 || py == y1;
        // The current cell gets a one-pixel frame. A colour of 0, or a hue without colours, is
        // written as 1, so no cell pixel is 0.
        image.pixels[size_t(py) * size_t(image.width) + size_t(px)] =
            cell == currentCell && edge ? kMarkColour : colour ? colour : 1;
      }
  }
}

bool CHueControlGump::Choose(int32_t px, int32_t py) {
  const int32_t cell = CellAt(px, py);
  if (cell < 0) return false;
  currentCell = cell;
  Refresh();
  // Told last, so the owner finds the new cell already set and painted.
  if (owner) owner->OnChildKey(this);
  return true;
}

void CHueControlGump::OnMouseOver(int32_t px, int32_t py) {
  CGump::OnMouseOver(px, py);
  // Moving within the current cell neither repaints nor tells the owner. Off the cells, Choose
  // refuses and the choice stays.
  if (CellAt(px, py) != currentCell) Choose(px, py);
}

void CHueControlGump::OnLButtonDown(int32_t px, int32_t py) {
  // A press on an empty part leaves the control open.
  if (Choose(px, py)) visible = 0;
}

void CHueControlGump::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
