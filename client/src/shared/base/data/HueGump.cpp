/*
 * Paints two hue pickers into their own frame bitmaps and turns pointer positions into hue
 * numbers. The grid control passes a hover or a press to its listener through OnChildKey, with
 * selectedValue already set. The dialog keeps hue and shade in step: a press in its grid picks the
 * hue for the current shade, a shade change shifts the hue by the same amount, and both repaint
 * the whole picture. Its result leaves only in the destructor, as a packet or through the
 * callback, so deleting the dialog is what answers.
 */
#include "data/HueGump.h"

#include <algorithm>
#include <cstdlib>

#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/NetServices.h"
#include "net/ClientPackets.h"
#include "render/DrawManager.h"
#include "render/SkipDraw.h"
#include "world/TileData.h"

// The shade arrows are areas of the window's picture without an art of
// their own: their words are texts of the "tooltips" section.
constexpr int32_t kPreviousShadeTooltip = 100070, kNextShadeTooltip = 100071;

namespace {

constexpr uint16_t kTileArtBase = 0x4000;
constexpr uint16_t kWhite = 0x7FFF;
constexpr int32_t kThumbX = 38, kThumbY = 142, kThumbEnd = 186;
constexpr int32_t kThumbArt = 2117;
constexpr int32_t kOkX = 208, kOkY = 138, kOkUp = 2311, kOkDown = 2312, kOkHover = 2313;
constexpr ScreenRect kPreviewBox{200, 50, 255, 101};
constexpr int32_t kTextFont = 3, kTextWidth = 54;
constexpr uint32_t kPartialHueFlag = 0x40000;

// One ramp colour stands for the whole hue. A number outside the table has no ramp and gives 0.
// The conversion works on the local copy, so the shared ramp stays 555.
uint16_t Swatch(int32_t hueNumber) {
  const uint16_t* ramp = HueManager::GetHueColours(uint32_t(hueNumber));
  uint16_t c = ramp ? ramp[CHueGump::kSwatchColour] : 0;
  if (g_Config.use565) Convert555To565(&c, &c, 1);
  return c;
}

}  // namespace

CHueControl::CHueControl(CGump*, int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t kind0, CGump* listener0,
                         int32_t initialValue0, bool random)
    : listener(listener0), kind(kind0), initialValue(initialValue0) {
  className = "hue control";
  x = x0;
  y = y0;
  width = std::max(w, 1);
  height = std::max(h, 1);
  rowLength = width;
  if (kind == 1 || kind == 2) {
    columns = 6, rows = 8, firstValue = 1101, lastValue = 1148;
  } else if (kind >= 3 && kind <= 5) {
    columns = 20, rows = 50, firstValue = 1, lastValue = 1001;
  } else {
    columns = 8, rows = 8, firstValue = 1001, lastValue = 1057;
  }
  // Whole pixels per cell, at least 1 so that Select never divides by zero. The remainder is split
  // by gridX and gridY: width 100 with 8 columns gives cells of 12 and a left margin of 2.
  cellWidth = std::max(width / columns, 1);
  cellHeight = std::max(height / rows, 1);
  gridWidth = columns * cellWidth;
  gridHeight = rows * cellHeight;
  gridX = (width % columns) / 2;
  gridY = (height % rows) / 2;
  if (random) {
    selectedRow = rand() % rows;
    selectedColumn = rand() % columns;
  } else {
    // Takes the first match row by row, since several cells can hold the same value. Without a
    // match the selection stays on the first cell.
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < columns; ++c)
        if (CellValue(kind, r, c) == initialValue) {
          selectedRow = r;
          selectedColumn = c;
          // Ends the outer loop as well; the break below leaves only the inner one.
          r = rows;
          break;
        }
  }
  selectedValue = CellValue(kind, selectedRow, selectedColumn);
  AllocateFrames(1);
  Repaint();
}

// Values run down the columns, i being the row and j the column. Painting, selecting and the
// constructor's search all go through this mapping, so what is shown is what is picked.
int32_t CHueControl::CellValue(int32_t kind, int32_t i, int32_t j) {
  if (kind == 1 || kind == 2) return std::min(1101 + i + 8 * j, 1148);
  // Four bases take turns by row, and each further block of four rows adds 1. Row 5, column 2 has
  // k = 1 and m = 1, giving 1 + 401 + 10 = 412. Row 20, column 0 gives 206, the same as row 0,
  // column 1.
  if (kind >= 3 && kind <= 5) {
    const int32_t k = i / 4, m = i % 4;
    static constexpr int32_t kBases[4] = {201, 401, 801, 102};
    return std::min(k + kBases[m] + 5 * j, 1001);
  }
  // The cap matters in the last column: row 0 gives 1001 + 56 = 1057, and the seven rows below it
  // repeat 1057.
  return std::min(1001 + i + 8 * j, 1057);
}

void CHueControl::Repaint() {
  Image16& image = MakeFrameBitmap(0, width, height);
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c) {
      const int32_t cx = gridX + c * cellWidth, cy = gridY + r * cellHeight;
      FillImageRect16(cx, cy, cx + cellWidth - 1, cy + cellHeight - 1, Swatch(CellValue(kind, r, c)), image);
    }
  // The selection mark is a single pixel near the middle of the cell; the test below keeps it
  // inside the bitmap.
  const int32_t sx = gridX + selectedColumn * cellWidth + cellWidth / 2 - 1;
  const int32_t sy = gridY + selectedRow * cellHeight + cellHeight / 2;
  if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
    image.pixels[size_t(sy) * size_t(image.width) + size_t(sx)] = kWhite;
}

void CHueControl::Select(int32_t px, int32_t py) {
  selectedColumn = std::clamp((px - gridX) / cellWidth, 0, columns - 1);
  selectedRow = std::clamp((py - gridY) / cellHeight, 0, rows - 1);
  // (-1, -1) ends a hover; integer division puts it in the first cell.
  if (px < gridX) selectedColumn = 0;
  if (py < gridY) selectedRow = 0;
  selectedValue = CellValue(kind, selectedRow, selectedColumn);
}

bool CHueControl::HitTest(int32_t px, int32_t py) { return visible && InsideOwnRectangle(px, py); }

// The listener is called while the control is still visible. Hiding it afterwards makes HitTest
// fail, so it takes no further presses until something shows it again.
void CHueControl::OnLButtonDown(int32_t px, int32_t py) {
  Select(px, py);
  if (listener) listener->OnChildKey(this);
  visible = 0;
  Repaint();
}

// Hovering moves the real selection; there is no separate hover state to restore.
void CHueControl::OnMouseOver(int32_t px, int32_t py) {
  Select(px, py);
  Repaint();
  if (listener) listener->OnChildKey(this);
}

CHueGump::CHueGump(uint32_t serial0, uint16_t returnedValue0, uint16_t itemGraphic0, uint16_t secondValue0)
    : fromServer(true), preview(kPreviewItem), serial(serial0), returnedValue(returnedValue0),
      itemGraphic(itemGraphic0), secondValue(secondValue0), hue(3), shade(1) {
  // Build sets width and height from the background art, so centring has to come after it.
  Build();
  x = (CGumpManager::ScreenWidth() - width) / 2;
  y = (CGumpManager::ScreenHeight() - height) / 2;
  CGumpManager::AddGump(this, nullptr);
}

CHueGump::CHueGump(int32_t x0, int32_t y0, int32_t previewArt0, bool textPreview, const std::string& text0,
                   int32_t initialHue)
    : preview(textPreview ? kPreviewText : kPreviewGumpArt), previewArt(previewArt0), text(text0), hue(initialHue) {
  // Finds the shade that puts the hue in a grid cell: hue 37 gives 35 % 5 = 0. The added 5 keeps
  // the result in 0 to 4 for hues below 2, where % is negative: hue 0 gives 3.
  shade = ((hue - 2) % 5 + 5) % 5;
  Build();
  x = x0;
  y = y0;
  CGumpManager::AddGump(this, nullptr);
}

CHueGump* CHueGump::OpenForOptions(int32_t x0, int32_t y0, int32_t previewArt0, bool textPreview,
                                   const std::string& text0, int32_t initialHue, PickedCallback picked0) {
  auto* g = new CHueGump(x0, y0, previewArt0, textPreview, text0, initialHue);
  // Setting these after construction is early enough, as only the destructor reads them.
  g->forOptions = true;
  g->picked = picked0;
  return g;
}

CHueGump* CHueGump::FindForSerial(uint32_t serial) {
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (g->IsHuePicker()) {
      auto* hueGump = static_cast<CHueGump*>(g);
      // Options dialogs keep serial 0, so without the fromServer test a search for 0 could return
      // one of them.
      if (hueGump->fromServer && hueGump->serial == serial) return hueGump;
    }
  }
  return nullptr;
}

void CHueGump::Build() {
  className = "hue gump";
  width = std::max(GumpArtWidth(kBackgroundArt), 1);
  height = std::max(GumpArtHeight(kBackgroundArt), 1);
  rowLength = width;
  AllocateFrames(1);
  thumb = new CThumbGump(kThumbX, kThumbY, false, kThumbEnd, 0, kThumbArt);
  CGumpManager::AddGump(thumb, this);
  thumb->SetPosition(shade, kMaxShade);
  leftArrow = CButtonGump::CButtonGumpRect(26, 142, 39, 158, this, CButtonGump::kPush, 0, [](CGump* owner) {
    if (owner) static_cast<CHueGump*>(owner)->ShadeDown();
  }, 0);
  leftArrow->pixelExactHit = 0;
  leftArrow->tooltipNumber = kPreviousShadeTooltip;
  CGumpManager::AddGump(leftArrow, this);
  rightArrow = CButtonGump::CButtonGumpRect(184, 142, 197, 158, this, CButtonGump::kPush, 0, [](CGump* owner) {
    if (owner) static_cast<CHueGump*>(owner)->ShadeUp();
  }, 0);
  rightArrow->pixelExactHit = 0;
  rightArrow->tooltipNumber = kNextShadeTooltip;
  CGumpManager::AddGump(rightArrow, this);
  auto* ok = new CButtonGump(kOkX, kOkY, this, CButtonGump::kPush, 0, CloseOwnerGump, kOkUp, kOkDown, 0);
  ok->hoverArt = kOkHover;
  CGumpManager::AddGump(ok, this);
  DrawHueGrid();
}

CHueGump::~CHueGump() {
  // Runs however the window goes, so a server dialog that is deleted for another reason still
  // sends its current hue.
  if (fromServer) NetServicesSlot::Get().SendPacket(BuildHueChoicePacket(serial, returnedValue, uint16_t(hue)));
  if (forOptions && picked) picked(cancelled ? -1 : hue);
  cancelled = false;
}

// Each column is worth 5 hues and each row 100; dividing before multiplying snaps the point to its
// cell. Point (50, 42) at shade 1 gives 100 + 10 + 1 + 2 = 113. Callers test InGrid first, because
// a point right of the grid would count as a hue of the next row.
int32_t CHueGump::HueAt(int32_t px, int32_t py, int32_t shade) {
  return (py - kGridTop) / kCell * 100 + (px - kGridLeft) / kCell * 5 + shade + 2;
}

void CHueGump::DrawHueGrid() {
  Image16& image = MakeFrameBitmap(0, width, height);
  DrawGumpArt(SpanCopyTransparent, kBackgroundArt, 0, 0, image.data(), image.width, image.height);
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kColumns; ++c) {
      const int32_t cx = kGridLeft + c * kCell, cy = kGridTop + r * kCell;
      FillImageRect16(cx, cy, cx + kCell - 1, cy + kCell - 1, Swatch(shade + 2 + 5 * c + 100 * r), image);
    }
  // The selected cell's plus sign.
  const int32_t index = hue - shade - 2;
  // Undoes HueAt: hue 113 at shade 1 leaves 110, so column 2, row 1. Hues without a cell get no
  // mark: hue 0 gives a negative index, and hue 1002 lands in row 10.
  if (index >= 0 && index % 5 == 0) {
    const int32_t c = (index % 100) / 5, r = index / 100;
    if (r < kRows) {
      const int32_t cx = kGridLeft + c * kCell + 4, cy = kGridTop + r * kCell + 4;
      for (int32_t d = -3; d <= 3; ++d) {
        if (cx + d >= 0 && cx + d < image.width && cy < image.height)
          image.pixels[size_t(cy) * size_t(image.width) + size_t(cx + d)] = kWhite;
        if (cy + d >= 0 && cy + d < image.height && cx < image.width)
          image.pixels[size_t(cy + d) * size_t(image.width) + size_t(cx)] = kWhite;
      }
    }
  }
  switch (preview) {
    case kPreviewGumpArt: {
      SpanRoutine span = SpanCopyTransparent;
      if (hue != 0) {
        CurrentSpanHue = hue - 1;
        span = SpanHue;
      }
      DrawGumpArt(span, previewArt, kGridRight - 40, kGridTop - 70, image.data(), image.width, image.height);
      break;
    }
    case kPreviewText: {
      int32_t w = 0, h = 0, base = 0;
      FontManager::CalcInfoWrap(kTextFont, text.c_str(), kTextWidth, &w, &h, &base, 0);
      // Centres the text block in the box's height of 51: a block 21 high starts at 50 + 15 = 65.
      const int32_t ty = kPreviewBox.top + (kPreviewBox.bottom - kPreviewBox.top - h) / 2;
      FontManager::DrawstringBuf(kPreviewBox.left, ty, kTextFont, hue, text.c_str(), kTextWidth, image.data(),
                                 image.width, kPreviewBox, 0, 0, false);
      break;
    }
    case kPreviewItem: {
      SkipImage art = GetArtImage(uint16_t(itemGraphic + kTileArtBase));
      // An item without art is previewed with the first tile's art; if that is missing too, the
      // preview stays blank.
      if (art.empty()) art = GetArtImage(kTileArtBase);
      if (art.empty()) break;
      // Centres the art 10 pixels left of the middle of the strip between the grid's right edge
      // and the window's.
      const int32_t ax = (width - kGridRight - art.width) / 2 + 183;
      const int32_t ay = height / 2 - art.height / 2;
      // Drawn as 555 and converted, so that the hue tables apply.
      Image16 scratch(width, height);
      SpanRoutine span = SpanCopy;
      if (hue != 0) {
        CurrentSpanHue = hue - 1;
        span = (GetItemTileFlags(itemGraphic) & kPartialHueFlag) ? SpanPartialHue : SpanHue;
      }
      {
        DrawTargetScope target(scratch);
        DrawSkipImageClipped(span, art, ScreenRect{0, 0, width, height}, ax, ay);
      }
      if (g_Config.use565) Convert555To565(scratch.data(), scratch.data(), int32_t(scratch.pixels.size()));
      // A 0 in the scratch image counts as not drawn and leaves the background. Both images have
      // the window's size, so one index serves both.
      for (size_t i = 0; i < scratch.pixels.size(); ++i)
        if (scratch.pixels[i]) image.pixels[i] = scratch.pixels[i];
      break;
    }
    default:
      break;
  }
}

void CHueGump::SetShade(int32_t newShade) {
  newShade = std::clamp(newShade, 0, kMaxShade);
  // Keeps the same cell selected: hue 113 going from shade 1 to 4 becomes 116. It needs the old
  // shade, so it must come before the assignment below.
  hue += newShade - shade;
  shade = newShade;
  DrawHueGrid();
}

void CHueGump::ShadeDown() {
  if (shade <= 0) return;
  SetShade(shade - 1);
  // SetShade does not touch the slider, so the arrows move the thumb themselves.
  thumb->SetPosition(shade, kMaxShade);
}

void CHueGump::ShadeUp() {
  if (shade >= kMaxShade) return;
  SetShade(shade + 1);
  thumb->SetPosition(shade, kMaxShade);
}

void CHueGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  if (range <= 0) return;
  // Rounds down, so the top shade needs the thumb at the very end: with a range of 100, position
  // 99 gives 3 and 100 gives 4.
  SetShade(position * kMaxShade / range);
}

void CHueGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  pressed = true;
  pressX = px;
  pressY = py;
  // Decided once per press: a drag begun on the grid picks hues until release and never moves the
  // window, even when the pointer leaves the grid.
  gridDrag = InGrid(px, py);
  if (gridDrag) {
    hue = HueAt(px, py, shade);
    DrawHueGrid();
  } else {
    SetCursorForKind(kDragCursor);
  }
}

void CHueGump::OnMouseMove(int32_t px, int32_t py) {
  if (!pressed) return;
  if (gridDrag) {
    // Outside the grid the last hue picked stays.
    if (InGrid(px, py)) {
      hue = HueAt(px, py, shade);
      DrawHueGrid();
    }
    return;
  }
  SetCursorForKind(kDragCursor);
  Move(px - pressX, py - pressY, true, nullptr, true);
}

void CHueGump::OnLButtonUp(int32_t, int32_t) {
  pressed = false;
  gridDrag = false;
  MouseManager::SetCapture(nullptr);
}

void CHueGump::OnRButtonUp(int32_t, int32_t) {
  MouseManager::SetCapture(nullptr);
  // A server request cannot be cancelled by a right click; the dialog stays open.
  if (fromServer) return;
  // Has to be set before the delete, since the destructor turns it into the -1 answer. No member
  // may be used after that.
  cancelled = true;
  delete this;
}
