// The windows that let the player choose a hue. The hue control is a grid
// of hue swatches placed inside another window (character creation uses it
// for skin and hair); the hue gump is a small dialog with a 20 x 10 swatch
// grid, a shade slider, a preview and an OK button, opened by the server's
// dye request (0x95, answered by 0x95 when the window goes) or by the
// options window for a colour option (answered through its callback, -1
// when cancelled).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gumps/Gump.h"

class CButtonGump;
class CThumbGump;

class CHueControl : public CGump {
 public:
  static constexpr int32_t kMaxRows = 50, kMaxColumns = 20;
  // The parent is not stored; the owner links the control.
  CHueControl(CGump* parent, int32_t x, int32_t y, int32_t width, int32_t height, int32_t kind, CGump* listener,
              int32_t initialValue, bool random);

  // The value a cell of a kind holds.
  static int32_t CellValue(int32_t kind, int32_t row, int32_t column);
  void Select(int32_t px, int32_t py);
  void Repaint();

  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t px, int32_t py) override;

  LiveRef<CGump> listener;
  int32_t kind = 0;
  int32_t initialValue = 0;
  int32_t rows = 8, columns = 8;
  int32_t firstValue = 0, lastValue = 0;
  int32_t cellWidth = 1, cellHeight = 1;
  int32_t gridWidth = 0, gridHeight = 0;
  int32_t gridX = 0, gridY = 0;
  int32_t selectedRow = 0, selectedColumn = 0, selectedValue = 0;
};

class CHueGump : public CGump {
 public:
  static constexpr int32_t kBackgroundArt = 2310;
  static constexpr int32_t kGridLeft = 34, kGridTop = 34, kGridRight = 193, kGridBottom = 113;
  static constexpr int32_t kCell = 8, kColumns = 20, kRows = 10;
  static constexpr int32_t kMaxShade = 4;
  static constexpr int32_t kSwatchColour = 16;
  static constexpr int32_t kDragCursor = 17;
  enum Preview : int32_t { kPreviewNone = 0, kPreviewText, kPreviewItem, kPreviewGumpArt };
  // What the options window is told: the hue, or -1 when cancelled.
  using PickedCallback = void (*)(int32_t hue);

  // The server's dye request: centred, answered with the hue when closed.
  // The request's second value is kept; nothing reads it.
  CHueGump(uint32_t serial, uint16_t returnedValue, uint16_t itemGraphic, uint16_t secondValue);
  // The options window's colour: a gump-art or text preview.
  CHueGump(int32_t x, int32_t y, int32_t previewArt, bool textPreview, const std::string& text, int32_t initialHue);
  ~CHueGump() override;

  // The options window's entry point: the dialog, marked for options, whose
  // result goes to the callback.
  static CHueGump* OpenForOptions(int32_t x, int32_t y, int32_t previewArt, bool textPreview,
                                  const std::string& text, int32_t initialHue, PickedCallback picked);
  // The open dialog of a server request for the serial, or null.
  static CHueGump* FindForSerial(uint32_t serial);
  // The hue a grid point selects at a shade.
  static int32_t HueAt(int32_t px, int32_t py, int32_t shade);

  void DrawHueGrid();
  void SetShade(int32_t shade);
  void ShadeDown();
  void ShadeUp();

  bool IsHuePicker() override { return true; }
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseMove(int32_t px, int32_t py) override;
  void OnThumbMove(int32_t position, int32_t range, CGump* thumb) override;

  CThumbGump* thumb = nullptr;
  CButtonGump* leftArrow = nullptr;
  CButtonGump* rightArrow = nullptr;
  bool fromServer = false;
  bool forOptions = false;
  bool cancelled = false;
  int32_t preview = kPreviewNone;
  int32_t previewArt = 0;
  uint32_t serial = 0;
  uint16_t returnedValue = 0;
  uint16_t itemGraphic = 0;
  uint16_t secondValue = 0;
  std::string text;
  int32_t hue = 3;
  int32_t shade = 1;
  bool pressed = false;
  bool gridDrag = false;
  int32_t pressX = 0, pressY = 0;
  PickedCallback picked = nullptr;

 private:
  void Build();
  bool InGrid(int32_t px, int32_t py) const {
    return px >= kGridLeft && px <= kGridRight && py >= kGridTop && py <= kGridBottom;
  }
};
