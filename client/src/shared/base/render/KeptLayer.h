// The world drawn without what moves, kept beside the back buffer while the
// view stands still or walks a few steps, with a key per pixel.
//
// A crowd in view binds every frame to be drawn whole, and a whole frame
// draws every land tile and static again for the few hundred people that
// changed. The kept layer holds the window drawn with only its land and
// plain statics (the layer's items), numbered in the order a full redraw
// draws them, and beside each pixel the number of the last of them that
// wrote it. A frame then copies the layer and draws the rest (the movers)
// over it in the same order as a full redraw; a mover that a full redraw
// draws after the item numbered s keeps its pixels only where the key is s
// or less: a later item of the layer wrote the others last, and writes
// them whole. That is the painter's order for items that write their
// pixels plainly. A mobile's kept figure asks the keys as it writes; after
// any other mover the layer's pixels are put back where the key is larger
// (a mover in front of every key of the squares it meets needs neither),
// and movers blend over what a full redraw has under them too. A pixel
// that an item blended into what was under it gets a key no mover passes
// (kBlends): a mover meeting such a pixel sends the frame the old way,
// since the blend would have taken the mover's pixel too.
//
// The keys are found exactly where pixels are written: each item of the
// layer is drawn alone into a scratch twice, over two different fills; a
// pixel either draw changed is written, and one whose two results differ
// was blended. This costs a few full redraws, which a layer kept over the
// frames of a crowd standing still repays; the redraw builds it only for
// frames that would use it.
//
// The layer holds the window and a margin around it (kMargin pixels each
// way), so that it scrolls with the view: a frame places the window in it
// (Place) where the view lies now, and the layer serves every frame whose
// window it holds, the player walking among a crowd as well as the crowd
// standing still.
//
// The counter of changes (Changes) moves with whatever changes the layer's
// items: any link or removal of an item that may be one of them, any
// announcement of one changed in place, and the draw table cleared. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "render/CellItems.h"
#include "render/DirtyRect.h"
#include "render/DrawManager.h"

class CDrawItem;

class KeptLayer {
 public:
  using Key = uint16_t;
  static constexpr Key kNothing = 0;      // no item of the layer wrote the pixel
  static constexpr Key kBlends = 0xFFFF;  // an item blended into what was under it
  static constexpr int32_t kMostItems = 0xFFFE;
  // The keys' largest value is kept per square of this many pixels a side,
  // so that a mover in front of everything in a square puts nothing back
  // there without reading its keys.
  static constexpr int32_t kBlock = 8;
  // The margin held around the window each way: four diagonal steps or two
  // straight ones of the view.
  static constexpr int32_t kMargin = 96;

  // Whether a listed item is drawn into the layer: land, and plain statics
  // (CObj itself) other than foliage (whose hidden answer follows the
  // player). Everything else (mobiles, their bands, corpses, items on the
  // ground, effects) moves or may change without announcing it, and is
  // drawn at each frame.
  static bool Holds(const CellItems::Entry& entry);

  // An item linked into or taken out of a cell; an item announced changed;
  // the table cleared. Each moves the counter when the item may be one of
  // the layer's (an item being destroyed counts as one).
  static void NoteLink(CDrawItem* item);
  static void NoteChanged(CDrawItem* item);
  static void NoteCleared() { ++changes_; }
  static uint64_t Changes() { return changes_; }

  // Frames drawn over a layer, and builds of one (tests, statistics).
  static inline int64_t framesDrawn = 0, builds = 0;

  // While a mobile is drawn over the layer: the keys (the key of the
  // buffer's pixel base[y * bufferPitch + x] at keys[y * pitch + x]), and
  // the number a pixel's key must not pass for a kept figure
  // (DrawKeptFigure) to write it. Putting the layer back after a figure
  // costs a pass over all of its rectangle, where the test costs one more
  // read for each pixel written.
  struct FigureKeys {
    const Key* keys = nullptr;
    const uint16_t* base = nullptr;
    Key after = 0;
    int32_t pitch = 0, bufferPitch = 0;
    const Key* Of(const uint16_t* out) const {
      const int64_t at = out - base;
      if (pitch == bufferPitch) return keys + at;
      return keys + at / bufferPitch * pitch + at % bufferPitch;
    }
  };
  static FigureKeys figureKeys;
  // Moved by every part of a mobile's draw that is not a kept figure (the
  // frames drawn one by one, a seated mobile, the effects on one): the
  // layer is put back after such a mobile.
  static inline int64_t unkeyedDraws = 0;
  // The keys as a figure drawn into the buffer `base` (rows `bufferPitch`
  // apart, the window's corner at base[0]) asks them, the window placed.
  FigureKeys KeysFor(const uint16_t* base, int32_t bufferPitch, Key after) const {
    return FigureKeys{keys_.data() + At(placeX_, placeY_), base, after, pitch_, bufferPitch};
  }

  // Building: the layer of `width` x `height` pixels, rows as long, the
  // window's corner at its pixel (originX, originY). Then each item of the
  // layer in draw order, its draw called with the draw target set (it must
  // draw clipped to the layer, as a full redraw draws it): `around` (layer
  // pixels) holds every pixel it may write (its rectangle with some room; a
  // write outside it fails the build), `blends` marks every pixel it writes
  // as blended. False once the build failed (too many items, a write
  // outside its room).
  void StartBuild(int32_t width, int32_t height, int32_t originX, int32_t originY);
  template <class Draw>
  bool AddItem(const ScreenRect& around, bool blends, Draw draw) {
    if (failed_) return false;
    ScreenRect r;
    if (!StartItem(around, &r)) return !failed_;
    Target(scratch_.data());
    draw();
    TakeFirstDraw(r);
    draw();
    TakeSecondDraw(r, blends);
    Target(pixels_.data());
    draw();
    return !failed_;
  }
  // Ends the build; true when the layer can be used: nothing written
  // outside the room given. A pixel no item wrote (beyond the map's edge)
  // stays black, as in a window cleared before it is drawn, and its key
  // lets every mover show.
  bool FinishBuild();
  // Whether drawing over the layer pays: its items write the window over
  // at least kPayingOverdraw times. A frame over the layer copies it and
  // draws its movers slower (their keys, and rows no longer just drawn);
  // land with few statics on it is drawn faster than that costs (measured
  // on the busy frame's world, and on the redraw benchmark's dense crowd).
  static constexpr int32_t kPayingOverdraw = 2;
  bool Pays() const { return written_ >= int64_t(kPayingOverdraw) * width_ * height_; }

  // Places the window of `width` x `height` pixels with its corner at the
  // layer's pixel (x, y), for the frame's calls below (window pixels, the
  // buffer's rows `bufferPitch` apart); false, placing nothing, when the
  // layer does not hold all of it.
  bool Place(int32_t x, int32_t y, int32_t width, int32_t height, int32_t bufferPitch);
  // Whether a rectangle of the window (clipped to it) meets a blended pixel
  // (a square that holds one).
  bool MeetsBlend(const ScreenRect& r) const;
  // The layer's pixels into the buffer's window, rows [top, bottom).
  void CopyRows(uint16_t* buffer, int32_t top, int32_t bottom) const;
  // Whether every key of the squares a rectangle of the window meets is
  // `s` or less: an item drawn after the layer's item s then shows whole.
  bool InFront(const ScreenRect& r, Key s) const;
  // Puts the layer's pixels back over the squares of `r` (clipped to the
  // window) wherever the key is larger than `s`.
  void PutBackFront(uint16_t* buffer, const ScreenRect& r, Key s) const;

 private:
  // Numbers the next item and gives the part of its room in the window;
  // false when that is empty or the build failed.
  bool StartItem(const ScreenRect& around, ScreenRect* r);
  // Points the drawing base and the draw target at a picture of the layer,
  // the window's corner at the build's origin.
  void Target(uint16_t* pixels) const;
  // A rectangle of the window as the layer's pixels of it, clipped to the
  // window placed.
  ScreenRect InLayer(const ScreenRect& r) const;
  void TakeFirstDraw(const ScreenRect& r);
  void TakeSecondDraw(const ScreenRect& r, bool blends);
  size_t At(int32_t x, int32_t y) const { return size_t(y) * size_t(pitch_) + size_t(x); }

  static inline uint64_t changes_ = 1;

  int32_t width_ = 0, height_ = 0, pitch_ = 0;
  int32_t originX_ = 0, originY_ = 0;
  // The window placed: its corner's layer pixel, its size, the buffer's
  // row length.
  int32_t placeX_ = 0, placeY_ = 0, windowWidth_ = 0, windowHeight_ = 0, bufferPitch_ = 0;
  int32_t blocksAcross_ = 0, blocksDown_ = 0;
  int32_t items_ = 0;
  int64_t written_ = 0;   // pixels written by the items, each as often as written
  bool failed_ = false;
  // The squares that hold a blended pixel lie in this box (window pixels;
  // empty for none): most layers have none, and a mover is tested against
  // the box before the squares.
  ScreenRect blends_{};
  std::vector<uint16_t> pixels_;
  std::vector<Key> keys_;
  std::vector<Key> blockMost_;
  std::vector<uint16_t> scratch_, first_;   // while a build runs
};

inline KeptLayer::FigureKeys KeptLayer::figureKeys;
