// The hue control: a grid of hue cells over a background art, from which
// the appearance window picks a colour. The pointer over a cell makes that
// hue current and tells the owner at once, so the preview follows it; a
// press keeps the hue and hides the control.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"

class CHueControlGump : public CGump {
 public:
  // Kind 0 skin, 1 hair, 2 facial hair, 3 shirt, 4 pants and skirt.
  CHueControlGump(int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind, CGump* owner,
                  int32_t backgroundArt, bool randomStart);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t px, int32_t py) override { return visible && InsideOwnRectangle(px, py); }
  void OnMouseOver(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  // The press that hid the control gives the mouse back.
  void OnLButtonUp(int32_t, int32_t) override;
  bool IsClosable() override { return false; }
  bool IsHuePicker() override { return true; }

  // Repaints the grid: each cell in colour 16 of its hue, the current cell
  // marked.
  void Refresh();
  // The cell under a point, -1 for none.
  int32_t CellAt(int32_t px, int32_t py) const;
  // The hue number of a cell.
  int32_t CellHue(int32_t cell) const { return firstHue + cell; }
  // The current hue as a table index (its number - 1).
  int32_t CurrentHue() const { return CellHue(currentCell) - 1; }

  int32_t kind = 0;
  int32_t columns = 0, rows = 0, cells = 0;
  int32_t firstHue = 1;
  int32_t currentCell = 0;
  int32_t backgroundArt = 0;
  LiveRef<CGump> owner;

 private:
  bool Choose(int32_t px, int32_t py);
};
