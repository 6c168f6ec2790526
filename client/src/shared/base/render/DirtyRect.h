// The one door through which the world model and the draw table announce
// what changed on screen. The announcements go to the dirty-rectangle list
// of the world redraw (render/DrawManager.h); a test may install a sink of
// its own in its place to record them.
#pragma once

#include <cstdint>

// A rectangle in pixels, right and bottom exclusive.
struct ScreenRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  bool operator==(const ScreenRect&) const = default;
};

class DirtyRectSink {
 public:
  virtual ~DirtyRectSink() = default;
  // A back-buffer rectangle to redraw at the next frame.
  virtual void DirtyRect(const ScreenRect& rect) = 0;
  // The whole world view is to be redrawn.
  virtual void RequestFullRedraw() = 0;
  // True while the whole view is to be redrawn at the next frame whatever
  // is announced: an announcer may then skip working its rectangle out.
  virtual bool WholeViewDirty() const { return false; }
};

// Null: the dirty-rectangle list again.
void SetDirtyRectSink(DirtyRectSink* sink);
DirtyRectSink* GetDirtyRectSink();

void DirtyRect(const ScreenRect& rect);
void RequestFullRedraw();
bool WholeViewDirty();

// While it lives, the rectangles announced are gathered into their union,
// announced as one when it ends. An item that changes a little in place (a
// mobile's next animation frame) then dirties one rectangle instead of its
// old one and the pieces of the new one that stick out of it.
class DirtyRectUnion : public DirtyRectSink {
 public:
  DirtyRectUnion();
  ~DirtyRectUnion() override;
  DirtyRectUnion(const DirtyRectUnion&) = delete;
  DirtyRectUnion& operator=(const DirtyRectUnion&) = delete;
  void DirtyRect(const ScreenRect& rect) override;
  void RequestFullRedraw() override;
  bool WholeViewDirty() const override;

 private:
  DirtyRectSink* outer_;
  ScreenRect union_{};
  bool any_ = false;
};
