/*
 * Draws a course window into frame 0 and turns mouse input into edits of the map item's pin list.
 * The pins live in the map item, not in the window: each paint reads them afresh through Pins(),
 * so an edit changes the item's list first and calls RenderMap after. Local edits also send a
 * packet, while edits that arrive through ApplyEdit only change the list. A press records the pin
 * under the pointer, and then movement, the expiry of the click or the release decides between
 * moving the window, dragging the pin and adding one. The map item and its window point at each
 * other, and the destructor undoes that link.
 */
#include "windows/CourseGump.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "data/DataServices.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "data/MMF.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/NetServices.h"
#include "net/TextPackets.h"
#include "platform/platform.h"
#include "render/Spans.h"
#include "src/ByteReader.h"
#include "world/WorldObject.h"

namespace {

constexpr uint16_t kCourseLineColour = 0x7FFF;
constexpr int32_t kLabelFont = 3;
constexpr int32_t kLabelDigitWidth = 16;
constexpr int32_t kMinimisedWidth = 40, kMinimisedHeight = 20;
// The file covers the whole world: 5120 x 4096 tiles.
constexpr int64_t kWorldWidth = 5120, kWorldHeight = 4096;
// A declared file picture larger than this is refused.
constexpr uint32_t kMaxFileSide = 1 << 16;

// Whole part of the square root, 0 for zero and negative input. The floating-point root is only a
// first guess; the two loops step it until r * r <= v < (r + 1) * (r + 1), so rounding cannot
// leave it one off.
int64_t ISqrt(int64_t v) {
  if (v <= 0) return 0;
  int64_t r = int64_t(std::sqrt(double(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

int32_t Digits(int32_t n) {
  int32_t d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// Turns a 5-5-5 colour into 5-6-5: red and green move up one bit, blue stays, and the new lowest
// green bit is left 0. For example 0x7FFF becomes 0xFFDF.
uint16_t To565(uint16_t c) { return uint16_t(((c & 0x7FE0) << 1) | (c & 0x1F)); }

}  // namespace

bool BuildCourseDensity(const uint8_t* data, size_t size, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        CourseDensity* out) {
  // The result is reset before any check, so a refused file still leaves zero counts. `highest`
  // starts at 1 because the caller divides by it.
  std::fill(out->counts.begin(), out->counts.end(), uint8_t(0));
  out->highest = 1;
  ByteReader r(data, size);
  // The header is two little-endian 32-bit numbers, width then height, and the runs follow at
  // once. The side limit also keeps W * H well inside 64 bits.
  const uint32_t fileW = r.ReadU32LE(), fileH = r.ReadU32LE();
  if (r.failed() || fileW == 0 || fileH == 0 || fileW > kMaxFileSide || fileH > kMaxFileSide) return false;
  if (out->width <= 0 || out->height <= 0 ||
      out->counts.size() != size_t(out->width) * size_t(out->height))
    return false;
  const int64_t W = fileW, H = fileH;
  // World tiles become file pixels: in a file 2560 pixels wide, tile 1000 of 5120 is pixel 500. W
  // is 64-bit, so the product is too.
  const int64_t X1 = x1 * W / kWorldWidth, X2 = x2 * W / kWorldWidth;
  const int64_t Y1 = y1 * H / kWorldHeight, Y2 = y2 * H / kWorldHeight;
  // Bounds turned round mark nothing.
  if (X2 < X1 || Y2 < Y1) return true;
  // Cells per file pixel in 1/256 steps. A map 200 wide over 400 file pixels gives 128, so the
  // pixel 3 to the right of X1 lands in cell 3 * 128 >> 8 = 1. The max keeps an empty span from
  // dividing by zero.
  const int64_t sx = int64_t(out->width) * 256 / std::max<int64_t>(X2 - X1, 1);
  const int64_t sy = int64_t(out->height) * 256 / std::max<int64_t>(Y2 - Y1, 1);
  const int64_t total = W * H;
  int64_t covered = 0, x = 0, y = 0;
  while (covered < total && !r.atEnd()) {
    // Each byte is one run: the high bit says whether its pixels are marked, the low seven bits
    // give its length, 0 to 127. A zero-length run adds nothing to `covered`, but its byte is
    // consumed, so the loop still ends with the data.
    const uint8_t b = r.ReadU8();
    const int64_t n = b & 0x7F;
    covered += n;
    if (!(b & 0x80)) {
      x += n;
      if (x >= W) {
        x -= W;
        ++y;
      }
      continue;
    }
    // Marked runs are walked pixel by pixel because a run may cross the end of a row and go on in
    // the next one.
    for (int64_t i = 0; i < n; ++i) {
      if (x >= X1 && x < X2 && y >= Y1 && y < Y2) {
        const int64_t cx = (x - X1) * sx >> 8, cy = (y - Y1) * sy >> 8;
        if (cx >= 0 && cy >= 0 && cx < out->width && cy < out->height) {
          uint8_t& c = out->counts[size_t(cy) * size_t(out->width) + size_t(cx)];
          // The count stops at 255 instead of wrapping to 0, which would turn the densest cell
          // into an empty one.
          if (c < 255) ++c;
          out->highest = std::max<int32_t>(out->highest, c);
        }
      }
      if (x >= W - 1) {
        x = 0;
        ++y;
      } else {
        ++x;
      }
    }
  }
  return true;
}

int32_t NearestCourseLeg(const std::vector<CoursePoint>& pins, int32_t px, int32_t py, int32_t margin) {
  int32_t best = 0;
  // Starting at the limit instead of a huge number makes it the cut-off as well: a leg counts only
  // when its whole-pixel distance is below 10. On a tie the earlier leg stays.
  int64_t bestDistance = CCourseGump::kLegDistance;
  for (size_t i = 1; i < pins.size(); ++i) {
    const CoursePoint a = pins[i - 1];
    CoursePoint b = pins[i];
    // Two pins on the same spot would give a leg of length 0 and a division by it. Moving the copy
    // of `b` one pixel diagonally gives length 1; the pin itself is unchanged.
    if (a.x == b.x && a.y == b.y) {
      ++b.x;
      ++b.y;
    }
    if (margin > 0) {
      const int32_t left = std::min(a.x, b.x) - margin, right = std::max(a.x, b.x) + margin;
      const int32_t top = std::min(a.y, b.y) - margin, bottom = std::max(a.y, b.y) + margin;
      if (px < left || px > right || py < top || py > bottom) continue;
    }
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const int64_t length = ISqrt(dx * dx + dy * dy);
    if (length == 0) continue;
    // The cross product over the length is the distance to the endless line, and the two dot
    // products measure how far along the leg the point lies from either end. A value of `length`
    // or more means the point is past the other end. For a leg (0,0)-(30,40), length 50, the point
    // (18,16) gives d = 4, fromA = 23 and fromB = 26, so it counts.
    const int64_t d = std::llabs((px - a.x) * dy - (py - a.y) * dx) / length;
    const int64_t fromA = ((px - a.x) * dx + (py - a.y) * dy) / length;
    const int64_t fromB = ((px - b.x) * -dx + (py - b.y) * -dy) / length;
    if (fromA >= length || fromB >= length) continue;
    if (d < bestDistance) {
      bestDistance = d;
      best = int32_t(i);
    }
  }
  return best;
}

CCourseGump::CCourseGump(int32_t px, int32_t py, int32_t background, CMapObj* shown, int32_t bx1, int32_t by1,
                         int32_t bx2, int32_t by2, int32_t w, int32_t h)
    : map(shown), art(background), x1(bx1), y1(by1), x2(bx2), y2(by2), mapWidth(w), mapHeight(h) {
  className = "CCourseGump";
  x = px;
  y = py;
  object = shown;
  // Arts below 5022 take their size from the map area plus its borders; the others keep the size
  // of their picture. The width must be settled before the row length, the frames and the button
  // places, which derive from it.
  if (art < kFirstFixedSizeArt) {
    width = mapWidth + kExtraWidth;
    height = mapHeight + kExtraHeight;
  } else {
    GetGumpArtSize(art, &width, &height);
  }
  rowLength = RowLengthFor(width);
  AllocateFrames(2);
  MakeFrameBitmap(0, width, height);
  MakeFrameBitmap(1, kMinimisedWidth, kMinimisedHeight);
  if (map) map->mapGump = this;
  clearButton = new CButtonGump(width / 2 - 55, height - 24, this, CButtonGump::kPush, 0, ClearCourse,
                                kClearArt, kClearArt, 0);
  editButton = new CButtonGump(width / 2 - 70, 5, this, CButtonGump::kPush, 0, ToggleEditing, kEditOffArt,
                               kEditOffArt, 0);
  CGumpManager::AddGump(clearButton.get(), this);
  CGumpManager::AddGump(editButton.get(), this);
  clearButton->visible = 0;
  // Painting comes last because it needs the frames and reads the pins through `map`.
  RenderMap();
}

CCourseGump::~CCourseGump() {
  // Only the window the map item still points to may clear the link, so a late deletion cannot cut
  // off a successor. If editing was on, the toggle is sent to switch it off at the server as well.
  if (map && map->mapGump.raw() == this) {
    if (editable) Send(kToggleEdit, 0, kBorderX, kBorderY);
    map->mapGump = nullptr;
  }
}

// Takes window coordinates, with both edges inside: a map 200 wide accepts x from 24 to 223.
bool CCourseGump::InMapArea(int32_t px, int32_t py) const {
  return px >= kBorderX && px <= mapWidth + kBorderX - 1 && py >= kBorderY && py <= mapHeight + kBorderY - 1;
}

// A copy in list order: index 0 is the pin labelled 1. The copy stays valid while the list is
// edited, and the guard ends the walk after 200 nodes should the list loop.
std::vector<CoursePoint> CCourseGump::Pins() const {
  std::vector<CoursePoint> out;
  if (!map) return out;
  int32_t guard = 0;
  for (MapPin* p = map->pins; p && guard < kMaxPins * 4; p = p->next, ++guard) out.push_back({p->x, p->y});
  return out;
}

void CCourseGump::Send(uint8_t command, int32_t pin, int32_t px, int32_t py) {
  if (!map) return;
  NetServicesSlot::Get().SendPacket(BuildMapEditPacket(map->serial(), command, uint8_t(pin), px, py));
}

void CCourseGump::DrawDensity(Image16& image) {
  CourseDensity density;
  density.width = mapWidth;
  density.height = mapHeight;
  // BuildCourseDensity refuses a vector whose size is not width times height, so it is sized here
  // first.
  density.counts.assign(size_t(mapWidth) * size_t(mapHeight), 0);
  const std::string path = DataServicesSlot::Get().FindFile(kCourseMapFileName);
  if (path.empty()) {
    KOReport::warning("CCourseGump::RenderMap: cannot open file '%s'.\n", kCourseMapFileName);
    return;
  }
  CMMF file(path.c_str());
  const uint8_t* bytes = file.Open(false);
  if (!bytes) return;
  if (!BuildCourseDensity(bytes, file.size(), x1, y1, x2, y2, &density)) {
    KOReport::warning("CCourseGump::RenderMap: '%s' of %zu bytes has no usable header; the map stays empty.\n",
                      kCourseMapFileName, file.size());
    return;
  }
  const uint16_t* ramp = HueManager::GetHueColours(kDensityHue);
  // One colour per count value, so the ramp is worked out once and not for each pixel. The highest
  // count takes ramp entry 0 and lower counts take later entries: with `highest` 4, count 4 uses
  // entry 0 and count 1 uses 31 * 3 / 4 = 23.
  std::vector<uint16_t> colours(size_t(density.highest) + 1, 0);
  for (int32_t j = 1; j <= density.highest; ++j) {
    uint16_t c = ramp ? ramp[31 * (density.highest - j) / density.highest] : uint16_t(0);
    colours[size_t(j)] = g_Screen.displayIs565 ? To565(c) : c;
  }
  for (int32_t row = 0; row < mapHeight; ++row)
    for (int32_t col = 0; col < mapWidth; ++col) {
      const uint8_t n = density.counts[size_t(row) * size_t(mapWidth) + size_t(col)];
      const int32_t ix = col + kBorderX, iy = row + kBorderY;
      // Cells with no marks are skipped, which leaves the frame art showing through.
      if (n && ix < image.width && iy < image.height)
        image.pixels[size_t(iy) * size_t(image.width) + size_t(ix)] = colours[n];
    }
}

void CCourseGump::DrawPin(Image16& image, int32_t px, int32_t py, int32_t number, bool blended) {
  int32_t w = 0, h = 0;
  GetGumpArtSize(kPinArt, &w, &h);
  int32_t left = px - w / 2;
  // On the last column of the map area the pin is drawn one pixel further left.
  if (px == mapWidth + kBorderX - 1) --left;
  DrawGumpArt(blended ? SpanBlend50 : SpanCopyTransparent, kPinArt, left, py - h / 2, image.data(), image.width,
              image.height);
  // A number of 0 means no label; the preview and the pin under the pointer are drawn that way.
  if (number <= 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(number));
  const int32_t digits = Digits(number);
  // The label goes left of the pin, 16 pixels a digit, unless the left edge is too near. For pin
  // 12 the limit is 47: at px 100 the text starts at 68, at px 40 it moves to the right side and
  // starts at 45.
  const int32_t lx = px < kLabelDigitWidth * digits + 15 ? px + 5 : px - kLabelDigitWidth * digits;
  const ScreenRect clip{0, 0, image.width, image.height};
  FontManager::DrawstringBuf(lx, py - 5, kLabelFont, 0, text, image.width, image.data(), image.width, clip, 0, 0,
                             false);
}

void CCourseGump::RenderMap() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  // The whole frame is rebuilt from 0, the value HitTest takes as not part of the window. The
  // order of drawing is the stacking: background, corner art, lines, pins over the lines, and the
  // blended preview on top.
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  if (art == kMapArt) {
    DrawResizePic(kFrameArt, *frame);
    DrawDensity(*frame);
  } else {
    DrawGumpArt(SpanCopyTransparent, art, 0, 0, frame->data(), frame->width, frame->height);
  }
  int32_t ow = 0, oh = 0;
  GetGumpArtSize(kMapArt, &ow, &oh);
  DrawGumpArt(SpanCopyTransparent, kMapArt, width - ow - 26, height - oh - 34, frame->data(), frame->width,
              frame->height);
  const std::vector<CoursePoint> pins = Pins();
  for (size_t i = 1; i < pins.size(); ++i)
    DrawLine16(pins[i - 1].x, pins[i - 1].y, pins[i].x, pins[i].y, kCourseLineColour, *frame);
  for (size_t i = 0; i < pins.size(); ++i) DrawPin(*frame, pins[i].x, pins[i].y, int32_t(i) + 1, false);
  if (previewOn) DrawPin(*frame, previewX, previewY, 0, true);
  // Repaints come from clicks, the pending click's expiry and the server's
  // edits, outside the window's own step: the frame is composed again.
  NoteFrameStep();
}

void CCourseGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  if (Image16* f = FrameBitmap(altSize ? 1 : 0)) BlitFrame(*f, f->width, dirty, SpanCopyTransparent);
  if (altSize) return;
  for (CGump* c = lastChild; c;) {
    // The previous sibling is fetched before the child draws, so the walk does not depend on the
    // child afterwards.
    CGump* before = c->prev;
    c->Draw(dirty);
    c = before;
  }
}

bool CCourseGump::HitTest(int32_t px, int32_t py) {
  const Image16* f = FrameBitmap(altSize ? 1 : 0);
  if (disabled || !f || px < 0 || py < 0 || px >= f->width || py >= f->height) return false;
  return f->at(px, py) != 0;
}

void CCourseGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  click.Press(px, py, plat::Ticks());
  pressedPin = -1;
  if (!editable) return;
  int32_t w = 0, h = 0;
  GetGumpArtSize(kPinArt, &w, &h);
  const std::vector<CoursePoint> pins = Pins();
  // The loop runs on after a match, so where pins overlap the last one wins, which is also the one
  // drawn on top. When editing is off `pressedPin` stays -1 and a drag moves the window.
  for (size_t i = 0; i < pins.size(); ++i) {
    const int32_t left = pins[i].x - w / 2, top = pins[i].y - h / 2;
    if (px >= left && px < left + w && py >= top && py < top + h) pressedPin = int32_t(i);
  }
}

void CCourseGump::StartPinDrag() {
  // The list may have shrunk since the press, through an edit from the server, so the index is
  // checked again.
  if (!map || pressedPin < 0 || pressedPin >= map->pinCount) return;
  const std::vector<CoursePoint> pins = Pins();
  // The neighbours are noted before the pin is taken out, since the later indices then shift down.
  // Their labels count from 1: dragging index 2 (pin 3) keeps numbers 2 and 4.
  neighbourCount = 0;
  if (pressedPin > 0) {
    neighbours[neighbourCount] = pins[size_t(pressedPin) - 1];
    neighbourNumbers[neighbourCount++] = pressedPin;
  }
  if (pressedPin + 1 < int32_t(pins.size())) {
    neighbours[neighbourCount] = pins[size_t(pressedPin) + 1];
    neighbourNumbers[neighbourCount++] = pressedPin + 2;
  }
  // The pin leaves only the local list here; the server hears of it when the button is released.
  map->EditPins(kRemove, pressedPin, 0, 0);
  draggingPin = true;
  click.dragging = true;
  previewOn = false;
  RenderMap();
  // The backup is taken after the repaint without the pin and the preview, so each step of the
  // drag can start from a clean picture.
  backup = *FrameBitmap(0);
}

void CCourseGump::DrawRubberBand(int32_t px, int32_t py) {
  Image16* frame = FrameBitmap(0);
  if (!frame || backup.pixels.size() != frame->pixels.size()) return;
  // Restoring the backup wipes the lines and pin of the previous pointer position. Outside the map
  // area nothing is added, so the picture shows the course without the pin.
  frame->pixels = backup.pixels;
  lastPointer = {px, py};
  if (!InMapArea(px, py)) return;
  for (int32_t i = 0; i < neighbourCount; ++i) {
    DrawBlendedLine16(px, py, neighbours[i].x, neighbours[i].y, *frame);
    DrawPin(*frame, neighbours[i].x, neighbours[i].y, neighbourNumbers[i], false);
  }
  DrawPin(*frame, px, py, 0, false);
  NoteFrameStep();
}

void CCourseGump::OnMouseMove(int32_t px, int32_t py) {
  if (!click.held) return;
  // With no pin pressed the drag moves the window. The coordinates are relative to the window, so
  // the distance from the press point is the step to move by.
  if (pressedPin < 0) {
    Move(px - click.pressX, py - click.pressY, true, nullptr, true);
    return;
  }
  if (!draggingPin && click.state == ClickState::kPending && click.MovedBeyondSlop(px, py)) StartPinDrag();
  if (draggingPin) DrawRubberBand(px, py);
}

void CCourseGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  if (click.held) {
    // Holding the button on a pin until the click expires starts the drag even without movement.
    if (pressedPin >= 0 && !draggingPin) StartPinDrag();
    return;
  }
  // A single click, released and not followed by a second press.
  if (editable && InMapArea(click.pressX, click.pressY) && map && map->pinCount < kMaxPins)
    AddPinAt(click.pressX, click.pressY);
}

void CCourseGump::AddPinAt(int32_t px, int32_t py) {
  const std::vector<CoursePoint> pins = Pins();
  // Leg n joins indices n - 1 and n, so inserting at index n puts the new pin between them. It
  // takes the middle of the leg, not the clicked place: a click near the leg (50,50)-(110,90)
  // inserts at (80,70). With no leg near, the pin is appended where the click was.
  const int32_t leg = NearestCourseLeg(pins, px, py, 0);
  if (leg > 0) {
    const int32_t mx = (pins[size_t(leg) - 1].x + pins[size_t(leg)].x) / 2;
    const int32_t my = (pins[size_t(leg) - 1].y + pins[size_t(leg)].y) / 2;
    Send(kInsert, leg, mx, my);
    map->EditPins(kInsert, leg, int16_t(mx), int16_t(my));
  } else {
    Send(kAppend, map->pinCount, px, py);
    map->EditPins(kAppend, 0, int16_t(px), int16_t(py));
  }
  previewOn = false;
  RenderMap();
}

void CCourseGump::OnLButtonUp(int32_t px, int32_t py) {
  click.held = false;
  if (draggingPin) {
    const int32_t n = pressedPin;
    if (InMapArea(px, py)) {
      // The server still has the pin and gets a move, while the local list lost it at the start of
      // the drag and gets an insert at the same index. Dropped off the map, it needs only the
      // server's removal.
      Send(kMove, n, px, py);
      if (map) map->EditPins(kInsert, n, int16_t(px), int16_t(py));
    } else {
      Send(kRemove, n, 0, 0);
    }
    draggingPin = false;
    click.dragging = false;
    click.state = ClickState::kIdle;
    neighbourCount = 0;
    pressedPin = -1;
    RenderMap();
  } else if (click.state == ClickState::kDouble) {
    click.state = ClickState::kIdle;
  }
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CCourseGump::OnRButtonUp(int32_t, int32_t) {
  // The capture must be released before the deletion, or the mouse manager would keep pointing at
  // a deleted window. Nothing may touch a member after `delete this`.
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  delete this;
}

void CCourseGump::OnMouseOver(int32_t px, int32_t py) {
  CGump::OnMouseOver(px, py);
  if (px < 0 && py < 0) return;
  bool on = false;
  int32_t nx = previewX, ny = previewY;
  if (editable && map && map->pinCount < kMaxPins && !draggingPin) {
    int32_t w = 0, h = 0;
    GetGumpArtSize(kPinArt, &w, &h);
    const std::vector<CoursePoint> pins = Pins();
    bool onPin = false;
    for (const CoursePoint& p : pins)
      if (px >= p.x - w / 2 && px < p.x - w / 2 + w && py >= p.y - h / 2 && py < p.y - h / 2 + h) onPin = true;
    // Over an existing pin no preview is offered. Elsewhere it shows the middle of the leg, the
    // place AddPinAt would use for an insert.
    const int32_t leg = onPin ? 0 : NearestCourseLeg(pins, px, py, kPreviewMargin);
    if (leg > 0) {
      on = true;
      nx = (pins[size_t(leg) - 1].x + pins[size_t(leg)].x) / 2;
      ny = (pins[size_t(leg) - 1].y + pins[size_t(leg)].y) / 2;
    }
  }
  // Repainting only on a change matters: RenderMap redraws everything, and for art 5021 it opens
  // and decodes the density file again. Moving along one leg keeps the same middle and costs
  // nothing.
  if (on == previewOn && (!on || (nx == previewX && ny == previewY))) return;
  previewOn = on;
  previewX = nx;
  previewY = ny;
  RenderMap();
}

// Changes the list without sending a packet, so an edit from the server is not echoed back. An
// insert may name the index just past the last pin, while a move or removal needs an existing one;
// edits out of range or beyond 50 pins are dropped silently.
void CCourseGump::ApplyEdit(int32_t action, int32_t pin, int32_t px, int32_t py) {
  if (!map) return;
  const int32_t count = map->pinCount;
  switch (action) {
    case kAppend:
      if (count >= kMaxPins) return;
      break;
    case kInsert:
      if (count >= kMaxPins || pin < 0 || pin > count) return;
      break;
    case kMove:
    case kRemove:
      if (pin < 0 || pin >= count) return;
      break;
    case kClear: break;
    default: return;
  }
  map->EditPins(action, pin, int16_t(px), int16_t(py));
  RenderMap();
}

void CCourseGump::SetEditable(bool on) {
  editable = on;
  if (editButton) {
    const int32_t look = on ? kEditOnArt : kEditOffArt;
    editButton->gumpArtId = look;
    editButton->downArt = look;
    // The two looks may differ in size, so the button's size, row length and centred place are all
    // set again from the art.
    GetGumpArtSize(look, &editButton->width, &editButton->height);
    editButton->rowLength = RowLengthFor(editButton->width);
    editButton->x = (width - editButton->width) / 2;
  }
  if (clearButton) clearButton->visible = on ? 1 : 0;
  if (!on) previewOn = false;
  RenderMap();
}

// `values` holds the world bounds x1, y1, x2, y2 and then the width and height of the map area.
// The sizes are checked before the old window is closed, so a refused request leaves that one
// open.
CGump* OpenCourseGump(CMapObj* map, int32_t art, const uint16_t values[6]) {
  if (!IsLivePointer(map)) return nullptr;
  const int32_t w = values[4], h = values[5];
  if (w <= 0 || h <= 0 || w > CCourseGump::kMaxMapSide || h > CCourseGump::kMaxMapSide) {
    KOReport::warning("0x90: course map of %dx%d refused; expected 1 to %d on each side.\n", w, h,
                      CCourseGump::kMaxMapSide);
    return nullptr;
  }
  // The old window is deleted while the map item still points to it; with the link cleared first,
  // its destructor would skip the message that ends editing.
  if (CGump* open = map->mapGump.get()) delete open;
  map->mapGump = nullptr;
  auto* g = new CCourseGump(0, 0, art, map, values[0], values[1], values[2], values[3], w, h);
  CGumpManager::AddGump(g, nullptr);
  return g;
}

// Runs as the button's callback with the window as owner. `editable` is not touched, so clicks add
// no pins until SetEditable is called.
void CCourseGump::ToggleEditing(CGump* owner) {
  auto* course = dynamic_cast<CCourseGump*>(owner);
  if (!course || !course->map) return;
  // The look flips now; the server's answer sets whether editing is on.
  if (CButtonGump* b = course->editButton.get()) {
    const int32_t look = b->gumpArtId == CCourseGump::kEditOnArt ? CCourseGump::kEditOffArt : CCourseGump::kEditOnArt;
    b->gumpArtId = look;
    b->downArt = look;
  }
  NetServicesSlot::Get().SendPacket(BuildMapEditPacket(course->map->serial(), CCourseGump::kToggleEdit, 0,
                                                       CCourseGump::kBorderX, CCourseGump::kBorderY));
}

void CCourseGump::ClearCourse(CGump* owner) {
  auto* course = dynamic_cast<CCourseGump*>(owner);
  if (!course || !course->map) return;
  NetServicesSlot::Get().SendPacket(BuildMapEditPacket(course->map->serial(), CCourseGump::kClear, 0,
                                                       CCourseGump::kBorderX, CCourseGump::kBorderY));
  course->map->EditPins(CCourseGump::kClear, 0, 0, 0);
  course->RenderMap();
}
