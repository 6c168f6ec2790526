// The draw item and the draw-list table.
//
// Everything drawn in the world is a CDrawItem. While it is on screen it is
// linked into one cell of a 64 x 64 table of lists that stands for the tiles
// around the map centre; a cell's list is kept back to front, so the order
// of insertion decides what covers what. An item computes its rectangle and
// draw z once, when it is inserted; whatever changes its look re-inserts it
// (AddToDrawList takes it out first) or dirties it (InvalidateRect).
//
// The table holds plain pointers and owns nothing; items own no memory of
// the table. Main thread only.
#pragma once

#include <climits>
#include <cstdint>
#include <new>

#include "render/DirtyRect.h"

constexpr int kDrawTableSize = 64;
constexpr int kDrawTableMask = kDrawTableSize - 1;
constexpr int kDrawTableCells = kDrawTableSize * kDrawTableSize;

// Pixels of the isometric projection: a tile step is 22 pixels each way, a
// z unit 4 pixels.
constexpr int32_t kTileStepPixels = 22;
constexpr int32_t kZUnitPixels = 4;

class CDrawItem {
 public:
  CDrawItem();
  CDrawItem(const CDrawItem&) = delete;
  CDrawItem& operator=(const CDrawItem&) = delete;

  // The 25 operations every draw item answers, in their fixed order.
  virtual ~CDrawItem();                                    // 0
  // An item stops counting as live as its teardown begins: a `delete` takes
  // it out of the registry before the most derived destructor runs.
  void operator delete(CDrawItem* item, std::destroying_delete_t);
  virtual void Release();                                  // 1
  virtual void DrawClip(const ScreenRect* clip);           // 2
  virtual void ComputeRect();                              // 3
  virtual void AddToDrawList();                            // 4
  virtual void RemoveFromDrawList();                       // 5
  virtual bool IsObj();                                    // 6
  virtual bool IsLand();                                   // 7
  virtual bool IsStretchedLand();                          // 8
  virtual bool IsMobile();                                 // 9
  virtual bool IsPlayer();                                 // 10
  virtual bool IsDropOnScroll();                           // 11
  virtual bool IsContainer();                              // 12
  virtual bool IsMissile();                                // 13
  virtual bool IsBigMobComponent();                        // 14
  virtual bool IsHidden();                                 // 15
  virtual uint32_t GetTileFlags();                         // 16
  virtual int32_t GetTopZ();                               // 17
  virtual int32_t GetBaseZ();                              // 18
  virtual int32_t GetZAt(int32_t direction);               // 19
  virtual void RemoveFromWorld();                          // 20
  virtual bool IsWithinRange(int32_t range, int32_t tileX, int32_t tileY);   // 21
  virtual bool IsInRangeOfPlayer(int32_t range);           // 22
  virtual bool IsInUpdateRange();                          // 23
  virtual bool CanRelease();                               // 24

  // Dirties a linked item's rectangle; null, the freed-block fill or an
  // unlinked item: nothing.
  static void InvalidateRect(CDrawItem* item);

  // Steps 3 to 7 of the insertion for a given cell; drawZ must be set. The
  // container shift still applies.
  void LinkIntoCell(int32_t column, int32_t row);
  // The corpse and mobile link: the rectangle first (it yields the shift),
  // then after every item of lower or equal draw z. Returns the final cell.
  void LinkAtShiftedCell(int32_t column, int32_t row, int32_t* outColumn, int32_t* outRow);

  // The item's own tile on the back buffer.
  int32_t ScreenXOfTile() const;
  int32_t ScreenYOfTile() const;

  // The rectangle as a value, in world-screen pixels.
  ScreenRect Rect() const { return ScreenRect{left, top, right, bottom}; }

  // The first line holds what every walk of the lists reads (the type, the
  // rectangle, the link); what a walking step checks of a static it drew
  // before runs from the rectangle to the object's look right after the
  // draw item (see CObj), in two cache lines for most objects.
  uint32_t checkWord;
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  // Set by the redraw once it found the item to be a plain object (CObj
  // itself, not a kind made from it), so that a later frame checks that
  // here instead of through the type record: an item built anew at this
  // address starts unset.
  bool seenPlainObj = false;
  CDrawItem* nextDraw = nullptr;
  CDrawItem* prevDraw = nullptr;
  int32_t inDrawList = 0;
  int16_t x = 0, y = 0, z = 0;
  // The table cell (row * 64 + column) the item was last linked into: its
  // removal tells that cell's list of rectangles (CellItems), whatever cell
  // the caller works out from the item's state of now.
  int16_t linkedCell = -1;
  int32_t isoColumn = 0;
  int32_t isoRow = 0;
  int32_t drawZ = 0;

 protected:
  // isoRow and isoColumn from the item's tile and the view column.
  void SetIsoPosition();
  // The whole-number tile shift of the cell of a container (0 for others).
  int32_t CellShift();
  // The base removal with the caller's cell and warning text: dirty, then
  // unlink; a wrong cell head is warned about and the table is scanned.
  void RemoveFromCell(int32_t column, int32_t row, const char* warning);
  // Dirties the rectangle unless the item is hidden or unlinked.
  void DirtyIfShown();
};

// True when two rectangles overlap; touching ones do not. Inline: the
// redraw's walk asks it of every item in view.
inline bool RectsIntersect(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// Grows `r` to hold `by` as well.
inline void Widen(ScreenRect* r, const ScreenRect& by) {
  r->left = by.left < r->left ? by.left : r->left;
  r->top = by.top < r->top ? by.top : r->top;
  r->right = by.right > r->right ? by.right : r->right;
  r->bottom = by.bottom > r->bottom ? by.bottom : r->bottom;
}

// The table and its window.
class DrawMapThingie {
 public:
  static CDrawItem* table[kDrawTableSize][kDrawTableSize];
  // The window corner of the last recentring, unmasked (for the next one)
  // and masked (for the redraw, the pick and the queries).
  static int32_t cornerX, cornerY;
  static int32_t maskedCornerX, maskedCornerY;
  // The table row and column of a cell given from the window corner (row *
  // 64 + column, as DrawManager::VisibleCells lists them).
  struct TableCell {
    int32_t row, column;
  };
  static TableCell WindowCell(int16_t cell) {
    return TableCell{(maskedCornerY + cell / kDrawTableSize) & kDrawTableMask,
                     (maskedCornerX + cell % kDrawTableSize) & kDrawTableMask};
  }

  static void Clear();
  static void PruneCell(int32_t column, int32_t row);
  static void PruneAll();
  static void Recentre();
  // The front-most item of the cell of tile (x, y), or null.
  static CDrawItem* FindTopmostAt(int32_t x, int32_t y);

  // Every linked object that is not a mobile and whose graphic plus
  // increment equals `graphic` is taken out and added again, so that a
  // changed tile-data flag or height takes effect.
  static void RelinkByGraphic(uint16_t graphic);
  // Dirties every linked land tile of the land id (low 15 bits compared).
  static void InvalidateLandById(uint16_t landId);
  // The land item whose rectangle holds the game-window point and whose
  // centre is nearest to it (|dx| + |dy|; the first found of equals), or null.
  static CDrawItem* FindLandTileNearPoint(int32_t x, int32_t y);

  // Cells pruned since the counter was last reset (tests and statistics).
  static int32_t prunedCellCount;

  // Per cell, whether an object with a chair's graphic was ever linked into
  // it since the table was last cleared: the seated test walks a mobile's
  // cell for a chair at each of its frame changes, and nearly no cell
  // holds one.
  static bool chairLinked[kDrawTableSize][kDrawTableSize];
  // The same for an object with the bridge flag (stairs, ramps): a stepping
  // mobile's drawn height walks its cell for one at each frame, and nearly
  // no cell holds one.
  static bool bridgeLinked[kDrawTableSize][kDrawTableSize];
  static void NoteLinked(CDrawItem* item, int32_t column, int32_t row);

  // Per cell, a rectangle (world-screen) that holds the rectangle of every
  // item linked into the cell: grown when an item is linked (its rectangle
  // is fixed then), made exact again by a walk of the whole cell. A redraw
  // skips a cell whose bounds miss its window without touching its items,
  // which lie scattered in memory.
  static ScreenRect cellBounds[kDrawTableSize][kDrawTableSize];
  // Bounds that meet nothing.
  static constexpr ScreenRect kNoBounds{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  static void GrowCellBounds(int32_t column, int32_t row, const ScreenRect& r);
  // Holds every cell's bounds: grown with them, emptied only with the
  // table. With no world linked it meets nothing.
  static ScreenRect linkedBounds;
};
