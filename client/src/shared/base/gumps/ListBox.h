// The drop-down choice list that a picker field opens (its owner does, when
// the field asks through OnChildTargetRequest): up to 100 names with a value
// each, in 14-pixel rows. The item under the pointer is highlighted; the pick
// writes the item's name and value into the picker field, tells the field's
// owner and closes the list.
//
// `CListBoxControlGump` scrolls: a background of five art pieces, at most
// `visibleRows` rows shown with arrow marks, auto-scroll while the button is
// held above or below the list, a tinted highlight bar; it picks on release.
// `CListBoxControlGump2` is the plain list: a nine-piece frame, every item
// shown, the highlighted item in hue 33; it picks on press, and only when
// the item's value differs from the field's.
//
// The list is made hidden; its creator fills it, sets `target`, links and
// shows it, and hands it the mouse capture so that it follows the pointer.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"

class CInputControlGump;

class CListBoxControlGump : public CGump {
 public:
  static constexpr int32_t kMaxItems = 100;
  // A name slot: 40 characters and the terminator.
  static constexpr int32_t kNameSize = 41;
  static constexpr int32_t kRowHeight = 14;
  static constexpr int32_t kBarArt = 5109;
  static constexpr int32_t kUpMarkArt = 2435, kDownMarkArt = 2437;
  static constexpr int32_t kAutomationEvent = 22;

  // The scrolling list: the art's size, taller by the bottom piece (art + 4);
  // `visibleRows` (its low byte) limits the rows shown, 0 for no limit.
  CListBoxControlGump(int32_t x, int32_t y, int32_t art, int32_t ignored1, int32_t ignored2, int32_t font,
                      int32_t hue, int32_t visibleRows);

  // Nothing once the list holds 100 items. The name is cut to 40
  // characters; the list grows by a row while it shows every item, and
  // widens, staying centred, for a name wider than its text area.
  void AddItem(int32_t value, const char* name);
  // One row (its index) or the whole list (-1).
  virtual void Redraw(int32_t index);

  void Draw(const ScreenRect& dirty) override { DrawOwnBitmap(dirty); }
  bool HitTest(int32_t x, int32_t y) override { return InsideOwnRectangle(x, y); }
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  // Holding the button above or below the list scrolls one row per update.
  void CheckClick() override;
  bool IsListBox() override { return true; }

  LiveRef<CInputControlGump> target;
  int32_t scrolling = 0;
  int32_t itemCount = 0;
  int32_t highlighted = -1;
  int32_t visibleRows = 0;
  int32_t firstShown = 0;
  int32_t values[kMaxItems] = {};
  char names[kMaxItems][kNameSize] = {};
  uint16_t font = 0;
  uint16_t hue = 0;

 protected:
  // The plain list's form: the given size, no automation notice.
  CListBoxControlGump(int32_t x, int32_t y, int32_t art, int32_t width, int32_t height, int32_t font, int32_t hue,
                      int32_t visibleRows, bool plain);
  // The frame bitmap at the list's current size.
  Image16& Bitmap();
  // Writes the highlighted item into the target field and tells the field's
  // owner (unless `onlyWhenChanged` and the value is the field's already),
  // then the list deletes itself, unless the owner closed it meanwhile.
  // Nothing of the list is touched after.
  void Pick(bool onlyWhenChanged);
  // Moves the highlight to `index` (-1 none), redrawing the rows it left and
  // reached.
  void Highlight(int32_t index);
  // The vertical offset of a name's glyphs in the list's font.
  int32_t NameOffset(const char* name) const;

 private:
  int32_t TopHeight() const;
  int32_t BottomHeight() const;
  int32_t TextX() const;
  ScreenRect TextClip() const;
  void PaintRow(Image16& bitmap, int32_t index, const ScreenRect& clip);
  void PaintMarks(Image16& bitmap, const ScreenRect& clip);
};

class CListBoxControlGump2 : public CListBoxControlGump {
 public:
  static constexpr uint16_t kHighlightHue = 33;

  CListBoxControlGump2(int32_t x, int32_t y, int32_t art, int32_t width, int32_t height, int32_t ignored,
                       int32_t font, int32_t hue, int32_t visibleRows);

  // One item down (direction > 0) or up, for the automation interface.
  void Scroll(int32_t direction);
  void Redraw(int32_t index) override;

  void OnLButtonDown(int32_t x, int32_t y) override;
  // A release neither picks nor gives the capture back.
  void OnLButtonUp(int32_t, int32_t) override {}
  void OnMouseMove(int32_t x, int32_t y) override;

  // Inside the frame's edges: where the names are written, row by row.
  ScreenRect Inside() const;
};
