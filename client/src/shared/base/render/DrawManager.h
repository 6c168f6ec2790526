// The world redraw: the dirty-rectangle list, the back buffer as a ring, and
// the per-frame pass that redraws exactly the dirty rectangles.
//
// The world is never redrawn whole by habit. Whatever changes on screen
// records its rectangle (`DirtyRect`, render/DirtyRect.h, which lands here);
// once per world frame `DrawManager::RedrawDirtyRects` draws each recorded
// rectangle from the draw-list table, back to front, and lights it.
// Scrolling moves the ring's start (`RingOffset`, the one ring of the back
// buffer that presentation unwraps, g_Screen.ringStart) instead of the
// pixels, and dirties only the strips that came into view.
//
// The list's rectangles are pairwise disjoint, inside the game window, not
// empty and never across the ring's wrap point, so that each is drawn once
// at one base pointer without further wrapping. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "render/DirtyRect.h"

class CDrawItem;

// The list's room: 256 rectangles, 1024 while the large-list flag is set
// (the placement-preview clean-up step of the redraw). One more rectangle
// than the room turns into a full redraw.
constexpr int kDirtyRectCapacity = 256;
constexpr int kDirtyRectLargeCapacity = 1024;

// The cells of the 64 x 64 draw-list table that can be on screen.
constexpr int kVisibleCellCount = 1977;

// The lighting pass over a rectangle just drawn (drawing base set). Where
// the pointer is for the placement preview the redraw asks the mouse
// (gumps/GumpServices.h).
void LightRect(const ScreenRect& rect, bool coloured);

// The drawing base: the pointer every world drawer writes through, set to the
// ring position of the rectangle being drawn, with the back buffer's width
// as pitch. It is the buffer's start outside the redraw pass.
extern uint16_t* g_DrawingBase;

// The skip/draw blitters' target: a base and a pitch in pixels. Read inline:
// every draw of an item asks for both, a full redraw some thousands of
// times.
struct DrawTarget {
  static inline uint16_t* base = nullptr;
  static inline int32_t pitch = 0;
};
inline void SetDrawTarget(uint16_t* base, int32_t pitch) {
  DrawTarget::base = base;
  DrawTarget::pitch = pitch;
}
inline uint16_t* DrawTargetBase() { return DrawTarget::base; }
inline int32_t DrawTargetPitch() { return DrawTarget::pitch; }

// The draw target pointed at a picture for as long as the scope lives (a
// window composing item art into its own picture), then put back.
class DrawTargetScope {
 public:
  template <class Picture>
  explicit DrawTargetScope(Picture& picture) : base_(DrawTargetBase()), pitch_(DrawTargetPitch()) {
    SetDrawTarget(picture.data(), picture.width);
  }
  ~DrawTargetScope() { SetDrawTarget(base_, pitch_); }
  DrawTargetScope(const DrawTargetScope&) = delete;
  DrawTargetScope& operator=(const DrawTargetScope&) = delete;

 private:
  uint16_t* base_;
  int32_t pitch_;
};

// Records a rectangle of the game window as needing redraw: clipped to the
// game window, split at the ring's wrap point, then inserted. Ignored while
// the whole screen is dirty or the death screen runs.
void DirtyRect(const ScreenRect* rect);
// Inserts one clipped rectangle, splitting it against the stored ones.
void DirtyRect_Internal(const ScreenRect* rect);

class DrawManager {
 public:
  // Logs and clears the roof cut-away flag.
  static void startup();

  // Moves the picture by (dx, dy) and dirties the strips that came in. The
  // upright strip is left as the ring held it, for the redraw to clear
  // (TakeUnclearedBand).
  static void ScrollView(int32_t dx, int32_t dy);
  // Moves the picture, clearing what comes in.
  static void ScrollRing(int32_t dx, int32_t dy);
  // The game-window rectangle a scroll left uncleared since the last call,
  // handed over: whoever takes it clears its pixels that nothing draws
  // (ClearRingRect) before the picture is shown. False when there is none.
  static bool TakeUnclearedBand(ScreenRect* band);
  // Sets the pixels of a game-window rectangle to 0, following the ring.
  static void ClearRingRect(const ScreenRect& r);
  // Copies rows of `pitch` pixels from `from` into a game-window rectangle,
  // following the ring.
  static void CopyToRing(const ScreenRect& r, const uint16_t* from, int32_t pitch);
  // `rows` rows of `width` pixels from `from` (`fromPitch` pixels a row) to
  // `to` (`toPitch` a row), outside the ring.
  static void CopyRows(uint16_t* to, int64_t toPitch, const uint16_t* from, int64_t fromPitch, int64_t rows,
                       int32_t width);
  // The strips the scrolls since the last call brought in (game window, as
  // the picture lies now), handed over.
  static void TakeIncomingStrips(std::vector<ScreenRect>* strips);
  // A strip brought in was copied whole into the ring: it leaves the list
  // (the parts of other rectangles over it too: what changed there is
  // announced again by RedrawDrawnAhead), and so does a band left
  // uncleared inside it. False, with nothing changed, when the list has no
  // room for what is left of it.
  static bool StripServed(const ScreenRect& strip);
  // A rectangle of the game window to draw again, not as a change: a part
  // of a picture drawn ahead that changed since.
  static void RedrawDrawnAhead(const ScreenRect& r);
  static void RequestFullRedraw();
  // Clears WholeScreenDirty first, so that the redraw happens even when one
  // is already pending.
  static void ClearBackgroundAndRedraw();
  // The per-frame pass, called only by RenderFrame.
  static void RedrawDirtyRects();
  // Whether the next redraw will draw anything: dirty rectangles, a whole
  // redraw, or the placement preview that follows the pointer.
  static bool HasWorkToDraw();
  // The roof cut-off over the player (RoofCut, render/ObjectDraw.h): run
  // after each step of the player, when the player is placed and when the
  // season changes; asks for a full redraw when the heights change.
  static void ComputeRoofZ();
  // Draws the world into one rectangle of the game window (drawing base set).
  static void DrawWorldRect(const ScreenRect& rect);
  static void DirtyItemsChangingRange(int32_t x0, int32_t y0, int32_t range0, int32_t x1, int32_t y1,
                                      int32_t range1, bool force);

  // The ring: the back-buffer index of the game window's top-left pixel,
  // and its column and row.
  static int32_t RingOffset();
  static int32_t RingX();
  static int32_t RingY();
  // Sets the ring start (tests, and the overflow and full-redraw resets).
  static void SetRingOffset(int32_t offset);
  // The back-buffer index of game-window pixel (x, y).
  static int32_t RingIndex(int32_t x, int32_t y);

  // The game-window rectangles the redraw passes drew since the last call,
  // handed over and forgotten; false when they are not known (the death
  // screen darkened the window, or there were too many to keep), so that
  // the whole window must count as drawn.
  static bool TakeDrawnRects(std::vector<ScreenRect>* rects);
  static void ForgetDrawnRects();

  // The list as it stands.
  static int32_t DirtyRectCount();
  static const ScreenRect& DirtyRectAt(int32_t i);
  static void ClearDirtyRects();
  // Whether the rectangles stored since the list was last emptied passed
  // what a full redraw costs (a count of 32, or 35% of the window), so that
  // the frame is drawn whole.
  static bool CheaperAsFullRedraw();
  // Replaces two rectangles of the list that touch or nearly do with the
  // one that bounds them, where that adds few pixels, meets no other
  // rectangle and lies on one side of the ring's wrap point: a walking
  // player's rectangle comes as his old one scrolled and an L of thin
  // pieces to his new one, and each piece pays the start-up of every item
  // across it for a few columns or rows. At the frame's start, before
  // anything is drawn.
  static void GatherCloseRects();
  // Whether `count` changes in sight, each to dirty a rectangle of its own
  // (a crowd's animation steps, counted before they are made), would pass
  // the count of that bound: the frame is then bound to be drawn whole.
  static bool ChangesPassTheBound(int32_t count);
  // Binds the frame to be drawn whole, as passing the bound does.
  static void BindToFullRedraw();
  // The stored rectangles of a frame bound whole give way to one of the
  // whole game window, drawn as any rectangle is, over what the buffer
  // holds; a full redraw (the buffer cleared, the ring set back) where the
  // ring does not start at the buffer's start.
  static void ReplaceRectsWithWholeView();

  // Set while the whole game window is in the list.
  static bool wholeScreenDirty;
  // Set by the map manager while the player stands under a roof: each
  // redrawn rectangle is cleared to black first.
  static bool roofCutAway;
  // Room for 1024 rectangles.
  static bool largeList;

  // The cells of the draw-list table that can be on screen, back to front,
  // each row * 64 + column relative to the table's window corner.
  static const int16_t* VisibleCells();

  // Fills `LevelTable` and its three integer forms (render/Spans.h) from the
  // channel shifts; run before the program starts.
  static void BuildBlendTables();

  // Everything back to its start state (tests).
  static void ResetForTests();
};
