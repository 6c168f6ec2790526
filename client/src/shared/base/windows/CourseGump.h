// The course map: a map item opened as a window, a picture of part of the
// world with a course of numbered pins joined by lines. While the server
// allows editing, a click adds a pin (inserted at the middle of the nearest
// leg when the click lies near one), a drag moves a pin and a drag off the
// map removes it. Every edit goes to the server as 0x56 and is applied to the
// map item's own pin list at once; the server's 0x56 answers are applied the
// same way (ApplyServerMapEdit).
//
// The picture of art 5021 is drawn from "mvizarep.rle", a run-length map of
// marked pixels over the whole world, counted into the map area and coloured
// by density. Pins are kept in window coordinates; the wire carries them in
// map-area coordinates (the builder subtracts the border).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gumps/Gump.h"
#include "render/GumpArt.h"
#include "gumps/ClickState.h"

class CMapObj;
class CButtonGump;

constexpr const char* kCourseMapFileName = "mvizarep.rle";

// The density counts of "mvizarep.rle" over a map area: the file's pixels
// inside the world bounds (x1, y1)-(x2, y2), scaled onto width x height
// cells. Reading stops at the end of the data or when the runs cover the
// file's declared size, whichever comes first.
struct CourseDensity {
  std::vector<uint8_t> counts;
  int32_t width = 0, height = 0;
  int32_t highest = 1;
};
// False (and counts all zero) when the header is missing or declares an
// absurd size; the counts are filled as far as the data goes.
bool BuildCourseDensity(const uint8_t* data, size_t size, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        CourseDensity* out);

// Which leg of a course lies nearest to a point: its number counting from 1
// (the leg from pin n - 1 to pin n), 0 for none. `margin` > 0 also asks the
// point to lie within that many pixels of the leg's bounding box.
struct CoursePoint {
  int32_t x = 0, y = 0;
};
int32_t NearestCourseLeg(const std::vector<CoursePoint>& pins, int32_t px, int32_t py, int32_t margin);

class CCourseGump : public CGump {
 public:
  static constexpr int32_t kMaxPins = 50;
  static constexpr int32_t kMapArt = 5021, kFrameArt = 5170, kPinArt = 5020;
  static constexpr int32_t kClearArt = 5018, kEditOffArt = 5016, kEditOnArt = 5017;
  static constexpr int32_t kFirstFixedSizeArt = 5022;
  static constexpr int32_t kBorderX = 24, kBorderY = 31;
  static constexpr int32_t kExtraWidth = 44, kExtraHeight = 61;
  static constexpr int32_t kLegDistance = 10, kPreviewMargin = 9;
  static constexpr int32_t kDensityHue = 349;
  // A map area larger than this is refused: the window would not fit any
  // screen and its frames would be absurd.
  static constexpr int32_t kMaxMapSide = 2048;
  // Commands of the map-edit packet.
  enum : uint8_t { kAppend = 1, kInsert = 2, kMove = 3, kRemove = 4, kClear = 5, kToggleEdit = 6 };

  CCourseGump(int32_t x, int32_t y, int32_t art, CMapObj* map, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              int32_t mapWidth, int32_t mapHeight);
  ~CCourseGump() override;

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseOver(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  bool IsCourse() override { return true; }

  void RenderMap();
  // The server's edit (0x56 actions 1-5), with its index checked.
  void ApplyEdit(int32_t action, int32_t pin, int32_t px, int32_t py);
  // The server's answer to an edit toggle (0x56 action 7).
  void SetEditable(bool on);

  // The buttons: the edit toggle flips its look and asks the server to
  // switch editing; the clear button empties the course here and there.
  static void ToggleEditing(CGump* owner);
  static void ClearCourse(CGump* owner);

  bool InMapArea(int32_t px, int32_t py) const;
  std::vector<CoursePoint> Pins() const;

  LiveRef<CMapObj> map;
  int32_t art = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t mapWidth = 0, mapHeight = 0;
  bool editable = false;
  bool previewOn = false;
  int32_t previewX = 0, previewY = 0;
  // The pressed pin's number (-1 none) and, while it is dragged, its
  // neighbours (number and place).
  int32_t pressedPin = -1;
  bool draggingPin = false;
  int32_t neighbourCount = 0;
  CoursePoint neighbours[2];
  int32_t neighbourNumbers[2] = {};
  CoursePoint lastPointer;
  ClickState click;
  LiveRef<CButtonGump> clearButton;
  LiveRef<CButtonGump> editButton;
  Image16 backup;

 private:
  void Send(uint8_t command, int32_t pin, int32_t px, int32_t py);
  void DrawPin(Image16& image, int32_t px, int32_t py, int32_t number, bool blended);
  void DrawDensity(Image16& image);
  void StartPinDrag();
  void DrawRubberBand(int32_t px, int32_t py);
  void AddPinAt(int32_t px, int32_t py);
};

// Opens the course map of a map item (0x90), closing the one it had.
CGump* OpenCourseGump(CMapObj* map, int32_t art, const uint16_t values[6]);

