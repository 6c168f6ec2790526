// What the stages of the world redraw share, private to render/. A frame
// (DrawManager_redraw.cpp) draws its dirty rectangles in stages, a file each:
//   DrawManager_collect.cpp  the items of the cells its rectangles meet, with
//                            the kept answers of plain statics;
//   DrawManager_cover.cpp    a rectangle drawn from them back to front, the rows
//                            that opaque art drawn later covers left out;
//   DrawManager_strips.cpp   a walking step's strips: the upright one front to
//                            back, the level ones uncovered, and those copied
//                            from the pictures drawn ahead;
//   DrawManager_layer.cpp    a frame bound whole drawn over the kept layer;
//   DrawManager_lights.cpp   the lighting of what was drawn.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "data/DataChanges.h"
#include "house/HouseServices.h"
#include "render/BigMobComponent.h"
#include "render/CellBuckets.h"
#include "render/CellItems.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/KeptLayer.h"
#include "render/ObjectDraw.h"
#include "render/SkipDraw.h"
#include "world/MapManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace redraw {

// Whether the cell (row, column) of the table is one the redraw walks: in
// the diamond around the player's cell (32, 32) that can be on screen (its
// diagonal 31 to 97), or in the rows below it to the table's edge. Art
// standing in those rows lies wholly below the window unless it is taller
// than they are deep below the window (some 440 rows at 800 x 600) or
// raised that high; their bounds keep them out of every walk but the one
// such art reaches into.
constexpr bool IsDrawnCell(int32_t row, int32_t column) {
  const int32_t diagonal = row + column, across = column - row;
  return across >= -29 && across <= 29 && diagonal >= 31;
}
constexpr int32_t CountDrawnCells(int32_t lastDiagonal) {
  int32_t n = 0;
  for (int32_t row = 0; row < kDrawTableSize; ++row)
    for (int32_t column = 0; column < kDrawTableSize; ++column)
      n += IsDrawnCell(row, column) && row + column <= lastDiagonal;
  return n;
}
constexpr int32_t kDrawnCellCount = CountDrawnCells(2 * kDrawTableSize);
static_assert(CountDrawnCells(97) == kVisibleCellCount);

// The cells the redraw walks, in draw order: by diagonal and, within one,
// by row descending. The first kVisibleCellCount are those that can be on
// screen (DrawManager::VisibleCells), the rows below them follow.
extern const std::array<int16_t, kDrawnCellCount> g_drawnCells;

CDrawItem* CellList(int16_t cell);

// Edges that touch count as meeting.
inline bool Meets(const ScreenRect& a, const ScreenRect& world) {
  return a.top <= world.bottom && a.bottom >= world.top && a.left <= world.right && a.right >= world.left;
}

inline bool MeetsWorldRect(const CDrawItem* item, const ScreenRect& world) { return Meets(item->Rect(), world); }

// The cells' places in the visible list (back to front) as marks, a byte
// each, place i at slot i + 1: slot 0 is nobody's (CellBuckets::MarkMeeting).
constexpr int32_t kMarkWords = (kDrawnCellCount + 1 + 63) / 64;
using CellMarks = std::array<uint8_t, size_t(kMarkWords) * 64>;

// The walked places of the table's cells (row * 64 + column) for the
// window corner of now, as the marks' slots: made again when the corner
// moves.
struct VisibleSlots {
  // A cell's slot, 0 for a cell not walked.
  std::array<int16_t, kDrawTableCells> slotOf;
  // The cell at each slot.
  std::array<uint16_t, kDrawnCellCount + 1> cellAt;
};

const VisibleSlots& Slots();

// The cells walked whose bounds meet `world`.
void MarkCellsNear(const ScreenRect& world, CellMarks* marks);

inline DrawMapThingie::TableCell CellAt(int32_t place) {
  return DrawMapThingie::WindowCell(g_drawnCells[size_t(place)]);
}

// Bit k set for each marked slot `at[k]` of 64.
inline uint64_t MarkedBits(const uint8_t* at) {
#if defined(__x86_64__)
  // A marked byte has its top bit set: the mask takes 16 at once.
  uint64_t bits = 0;
  for (int32_t k = 0; k < 4; ++k)
    bits |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k)))))
            << (16 * k);
  return bits;
#else
  uint64_t bits = 0;
  for (int32_t k = 0; k < 64; ++k) bits |= uint64_t(at[k] >> 7) << k;
  return bits;
#endif
}

// Calls `each(slot)` for the marked slots, back to front.
template <class Each>
void ForEachMarkedSlot(const CellMarks& marks, Each each) {
  for (int32_t w = 0; w < kMarkWords; ++w) {
    uint64_t bits = MarkedBits(marks.data() + size_t(w) * 64);
    if (w == 0) bits &= ~uint64_t(1);   // nobody's
    for (; bits; bits &= bits - 1) each(w * 64 + std::countr_zero(bits));
  }
}

// Calls `each(place)` for the marked places, back to front; stops early
// when `each` returns false. For a walk of the cells' lists, the first
// items of the cells two places on are fetched ahead: the items lie
// scattered in memory, and each cell's walk would otherwise start with a
// wait.
template <class Each>
void ForEachMarked(const CellMarks& marks, Each each) {
  std::array<int16_t, kDrawnCellCount> places;
  int32_t count = 0;
  ForEachMarkedSlot(marks, [&](int32_t slot) { places[size_t(count++)] = int16_t(slot - 1); });
  for (int32_t k = 0; k < count; ++k) {
    if (k + 2 < count) {
      const DrawMapThingie::TableCell ahead = CellAt(places[size_t(k + 2)]);
      __builtin_prefetch(DrawMapThingie::table[ahead.row][ahead.column]);
    }
    if (!each(int32_t(places[size_t(k)]))) return;
  }
}

// An item's first lines, what a redraw reads of it (its type, its
// rectangle, its hidden test, its look and hue and what its plan reads),
// asked for ahead of their use: the items lie scattered in memory.
inline void FetchItemAhead(const CDrawItem* item) {
  constexpr size_t kLine = 64, kLines = 5;
  const char* at = reinterpret_cast<const char*>(item);
  for (size_t line = 0; line < kLines; ++line) __builtin_prefetch(at + line * kLine);
}

// Walks every item of a cell, calling `each(item, rect)`, and gives the
// exact bounds of their rectangles; the cell's bounds become those, unless
// something was linked into it during the walk.
template <class Each>
ScreenRect WalkCellItems(const DrawMapThingie::TableCell& c, Each&& each) {
  ScreenRect& bounds = DrawMapThingie::cellBounds[c.row][c.column];
  const ScreenRect before = bounds;
  ScreenRect exact = DrawMapThingie::kNoBounds;
  for (CDrawItem* item = DrawMapThingie::table[c.row][c.column]; item; item = item->nextDraw) {
    // The next item is fetched while this one draws: the items lie
    // scattered in memory, and its rectangle, look and plan would each
    // start with a wait. (A link the draw changes only makes the fetch
    // useless, never wrong.)
    if (CDrawItem* next = item->nextDraw) FetchItemAhead(next);
    const ScreenRect r = item->Rect();
    Widen(&exact, r);
    each(item, r);
  }
  if (bounds == before) bounds = exact;
  return exact;
}

// Walks the items of the cell at walked place i when its bounds meet
// `world`, calling `each(item, rect)` for those whose rectangles meet it.
template <class Each>
void WalkCellMeeting(int32_t place, const ScreenRect& world, Each& each) {
  const DrawMapThingie::TableCell c = CellAt(place);
  if (!Meets(DrawMapThingie::cellBounds[c.row][c.column], world)) return;
  WalkCellItems(c, [&](CDrawItem* item, const ScreenRect& r) {
    if (Meets(r, world)) each(item, r);
  });
}

// Calls `each(item, rect)` for the items of the walked cells whose
// rectangles meet `world`, back to front. Only the cells the buckets name
// are looked at. Should the drawing link something into a cell (the
// buckets change), the cells after it are all looked at, as they may have
// grown to meet `world`.
template <class Each>
void ForEachItemMeeting(const ScreenRect& world, Each each) {
  CellMarks marks{};
  MarkCellsNear(world, &marks);
  const uint32_t growths = CellBuckets::Growths();
  ForEachMarked(marks, [&](int32_t i) {
    WalkCellMeeting(i, world, each);
    if (CellBuckets::Growths() == growths) return true;
    for (int32_t j = i + 1; j < kDrawnCellCount; ++j) WalkCellMeeting(j, world, each);
    return false;
  });
}

inline void DrawItemClipped(CDrawItem* item, const ScreenRect& rect, bool hidden) {
  if (!hidden) {
    item->DrawClip(&rect);
    return;
  }
  // Drawn with the translucent mode bit for this draw only; the tile data
  // itself is never changed.
  if (IsTranslucentHidden(item)) static_cast<CObj*>(item)->DrawSeeThrough(&rect);
}

// An item that meets the game window, with its rectangle and its kind, in
// draw order, and whether it is hidden, asked at its first draw of the
// frame (a mobile looks through five cells for a roof) and kept for the
// frame's other rectangles.
struct KeptObjectDraw;
struct FrameItem {
  enum Hidden : int8_t { kUnknown = -1, kShown = 0, kHidden = 1 };
  CDrawItem* item;
  ScreenRect rect;
  Hidden hidden = kUnknown;
  CellItems::Kind kind;
  KeptObjectDraw* kept = nullptr;   // for an object while answers are kept
};

// A static's hidden answer and plan, kept across walking frames: a static
// lies in about six upright strips and ten level strips one after another,
// and asking and planning it again in each cost as much as drawing it. The
// answers are those of CObj::IsHidden and CObj::PlanArtDraw, which read
// the object's fields kept here (and the art's data, kept by its stamp),
// the view offset (a shift of the plan) and the frame's state; answers are
// kept only in a frame state where they read nothing else (KeptState), and
// only for a plain static (CObj itself) that is no foliage, whose hidden
// answer follows the player's place in some seasons. Kept per cell and
// entry of the cell's list (CellItems), and trusted only for the same
// object with the same fields: the list changing under a kept answer, or
// the object being replaced by another at its address, leaves it unused.
// The fields of a static that its hidden answer and plan read: a kept
// answer holds while they are what they were. One list, compared whole and
// filled by ObjectFieldsOf alone: a field that changes how a static is
// drawn goes here, or the old picture keeps showing after it changes.
struct KeptObjectFields {
  int32_t left, top, inDrawList, drawFlags;
  int16_t x, y, z;
  uint16_t graphic, remappedGraphic, amount, effectiveHue;
  int16_t graphicIncrement;   // the object's int8_t, widened so that the list has no holes
  bool operator==(const KeptObjectFields&) const = default;
};
// No holes, so that no byte of the list goes uncompared.
static_assert(std::has_unique_object_representations_v<KeptObjectFields>);
// The fields of CObj counted when the list above was last checked against
// them: a field added to CObj (or its draw item) stops the build here until
// it is either added to the list or found not to change how a static is
// drawn, and the size below updated.
static_assert(sizeof(CObj) == 280, "a new field of CObj: add it to KeptObjectFields if it changes the drawing");

// The object's fields of the list, in its order (a field of the list left
// out here is refused by the compiler's missing-initializer warning).
inline KeptObjectFields ObjectFieldsOf(const CObj* obj) {
  return KeptObjectFields{obj->left,    obj->top,    obj->inDrawList,      obj->drawFlags,
                          obj->x,       obj->y,      obj->z,               obj->graphic,
                          obj->remappedGraphic,      obj->amount,          obj->effectiveHue,
                          obj->graphicIncrement};
}

struct alignas(64) KeptObjectDraw {
  // Laid out to fill two cache lines, as the frame's collection fetches
  // them ahead: widest fields first, no holes between them.
  const CDrawItem* item = nullptr;
  uint64_t data = 0;          // DataChanges::Count() when made
  SpanRoutine span = nullptr;   // the plan's, and the rest of it below
  SkipImage image;
  uint32_t state = 0;         // the frame state's number (KeptState); 0: none
  uint32_t range = 0;         // the range's number (KeptState) inRange was asked at
  KeptObjectFields fields{};
  int32_t spanHue = 0;
  int32_t planX = 0, planY = 0;   // the plan's place plus the view offset it was made at
  bool hidden = false;
  bool inRange = false;   // in the player's update range, when that colours
  CObj::ArtDraw::Kind kind = CObj::ArtDraw::kNothing;
  bool pile = false;

  bool Holds(CObj* obj, uint32_t now, bool rangeColour) const {
    return state == now && item == obj && data == DataChanges::Count() && fields == ObjectFieldsOf(obj) &&
           obj->seenPlainObj && (!rangeColour || InRangeHolds(obj));
  }
  // Asked again only when the range moved since: the player stepped.
  bool InRangeHolds(CObj* obj) const;
};
static_assert(sizeof(KeptObjectDraw) == 128);

// What an object's hidden answer and plan read of the frame besides the
// object: they are kept only while this stays the same, and only in a
// state where nothing else is read (no house design, no circle of
// transparency, no view cut off at a height; a designer hides objects only
// in a design). With the update-range colouring on, whether the object is
// in range is asked again each frame: the player's steps move the range.
class KeptState {
 public:
  // The state's number for the frame starting now; 0 when answers are not
  // kept in it.
  // Inlined in the frame's collection, as it was before the kept layer's
  // frame asked it too: called out of line, the walking step measured a few
  // per cent slower.
  [[gnu::always_inline]] uint32_t ForFrame() {
    const HouseDrawServices& designer = HouseDrawServicesSlot::Get();
    const CObj::ArtDrawFrame frame = CObj::ArtDrawFrame::Now();
    if (frame.design || g_Config.useCircleTrans || MapManager::view.cutOff) return 0;
    rangeColour_ = frame.rangeColour;
    if (rangeColour_) {
      const RangeKey range{DrawView::centreX, DrawView::centreY, PlayerUpdateRange()};
      if (!(range == rangeKey_) || range_ == 0) {
        rangeKey_ = range;
        if (++range_ == 0) range_ = 1;
      }
    }
    const Key key{&designer,
                  frame.highlighted,
                  WorldLists::player,
                  RoofCut::cutHeight,
                  frame.playerGhost,
                  frame.rangeColour,
                  g_Config.censorFlesh != 0,
                  g_Config.censorBlood != 0};
    if (!(key == key_) || number_ == 0) {
      key_ = key;
      if (++number_ == 0) number_ = 1;
    }
    return number_;
  }
  bool RangeColour() const { return rangeColour_; }
  // The number of the player's update range of the frame (its centre and
  // size), when it colours.
  uint32_t Range() const { return range_; }

 private:
  struct Key {
    const HouseDrawServices* designer = nullptr;   // whose hiding the answers read
    const CDrawItem* highlighted = nullptr;
    const void* player = nullptr;
    int32_t roofCut = 0;
    bool ghost = false, rangeColour = false, censorFlesh = false, censorBlood = false;
    bool operator==(const Key&) const = default;
  };
  struct RangeKey {
    int32_t x = 0, y = 0, size = 0;
    bool operator==(const RangeKey&) const = default;
  };
  Key key_;
  uint32_t number_ = 0;
  bool rangeColour_ = false;
  RangeKey rangeKey_;
  uint32_t range_ = 0;
};
extern KeptState g_keptState;
extern uint32_t g_keptNow;   // the frame's state number (0: nothing kept)

// The kept answers of an object of the frame, or null when they do not hold.
inline const KeptObjectDraw* HeldKept(const FrameItem& f) {
  return f.kept && f.kept->Holds(static_cast<CObj*>(f.item), g_keptNow, g_keptState.RangeColour()) ? f.kept
                                                                                                    : nullptr;
}

// Keeps the answers just made for an object of the frame, when it is a
// plain static that is no foliage.
inline void Keep(const FrameItem& f, bool hidden, const CObj::ArtDraw* plan) {
  if (!f.kept) return;
  CObj* obj = static_cast<CObj*>(f.item);
  KeptObjectDraw& k = *f.kept;
  k.state = 0;
  if (&typeid(*obj) != &typeid(CObj)) return;
  obj->seenPlainObj = true;
  if (obj->Look().tileFlags & kTileFlagFoliage) return;
  k.item = obj;
  k.data = DataChanges::Count();
  k.fields = ObjectFieldsOf(obj);
  k.hidden = hidden;
  k.inRange = g_keptState.RangeColour() && obj->IsInUpdateRange();
  k.range = g_keptState.Range();
  if (plan) {
    k.kind = plan->kind;
    k.span = plan->span;
    k.spanHue = plan->spanHue;
    k.image = plan->image;
    k.planX = plan->x + DrawView::offsetX;
    k.planY = plan->y + DrawView::offsetY;
    k.pile = plan->pile;
  }
  k.state = g_keptNow;
}

// A kept plan moved to the view of now, made whole in one expression: a
// plan declared first and filled in after is cleared by a string store,
// which costs about what the rest of a level strip's kept object does.
inline CObj::ArtDraw KeptPlan(const KeptObjectDraw& k) {
  return CObj::ArtDraw{.kind = k.kind,
                       .span = k.span,
                       .spanHue = k.spanHue,
                       .image = k.image,
                       .x = k.planX - DrawView::offsetX,
                       .y = k.planY - DrawView::offsetY,
                       .pile = k.pile};
}

// Draws a static from its plan's parts: most are a plain copy of art,
// which goes straight to the copy (a walking step's strips draw hundreds of
// statics a few rows each, and the plan's general draw tests more per
// static than copying those rows costs).
inline void DrawPlannedParts(CObj* obj, CObj::ArtDraw::Kind kind, SpanRoutine span, int32_t spanHue,
                             const SkipImage& image, int32_t x, int32_t y, bool pile, const ScreenRect& clip) {
  if (kind == CObj::ArtDraw::kArt && span == SpanCopy && !pile) {
    CurrentSpanHue = spanHue;
    CopySkipImageClipped(image, clip, x, y);
    return;
  }
  obj->DrawPlanned(CObj::ArtDraw{.kind = kind, .span = span, .spanHue = spanHue, .image = image, .x = x, .y = y,
                                 .pile = pile},
                   clip);
}

inline void DrawPlan(CObj* obj, const CObj::ArtDraw& plan, const ScreenRect& clip) {
  DrawPlannedParts(obj, plan.kind, plan.span, plan.spanHue, plan.image, plan.x, plan.y, plan.pile, clip);
}

// Whether a kept plan is the plain copy of art kept one run a row.
inline bool KeptPlainCopy(const KeptObjectDraw& k) {
  return k.kind == CObj::ArtDraw::kArt && k.span == SpanCopy && !k.pile && k.image.runsChecked &&
         SkipRowRunsGood(k.image);
}

inline void DrawKept(CObj* obj, const KeptObjectDraw& k, const ScreenRect& clip) {
  DrawPlannedParts(obj, k.kind, k.span, k.spanHue, k.image, k.planX - DrawView::offsetX, k.planY - DrawView::offsetY,
                   k.pile, clip);
}

// A walked cell of the frame: the exact bounds of its items and where they
// lie in the frame's item list.
struct FrameCell {
  ScreenRect bounds;
  uint32_t begin, end;
};

// The items of one frame, back to front, grouped by cell: what every dirty
// rectangle of the frame walks instead of the whole table. Drawing changes
// no list and no rectangle, so the order and the rectangles hold for the
// whole frame.
struct FrameItems {
  std::vector<FrameItem> items;
  std::vector<FrameCell> cells;
};

// The hidden answers of the frame's mobiles, by mobile. A rider's bands
// each answer with their owner's, a look through five cells for a roof,
// which holds for the whole frame as the lists and rectangles do: asked
// once for the owner and all its bands. Kept in a table by the mobile's
// address, whose slots count as empty unless marked with the frame's
// number, so a frame starts without clearing it and a crowd costs no more
// per mobile than a few; past a few tries a mobile is simply asked again.
class MobilesHidden {
 public:
  void NewFrame() {
    if (++frame_ == 0) {
      slots_.fill(Slot{});
      frame_ = 1;
    }
  }
  bool Of(CDrawItem* mobile) {
    size_t at = size_t((uint64_t(reinterpret_cast<uintptr_t>(mobile)) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
    for (int32_t tries = 0; tries < kTries; ++tries, at = (at + 1) & (kSlots - 1)) {
      Slot& slot = slots_[at];
      if (slot.frame != frame_) {
        slot = Slot{mobile, frame_, mobile->IsHidden()};
        return slot.hidden;
      }
      if (slot.mobile == mobile) return slot.hidden;
    }
    return mobile->IsHidden();
  }

 private:
  static constexpr int32_t kBits = 10, kTries = 8;
  static constexpr size_t kSlots = size_t(1) << kBits;
  struct Slot {
    const CDrawItem* mobile = nullptr;
    uint32_t frame = 0;
    bool hidden = false;
  };
  std::array<Slot, kSlots> slots_{};
  uint32_t frame_ = 0;
};
extern MobilesHidden g_mobilesHidden;

// Collects the items of the cells that some rectangle of `rects`
// (world-screen) meets, keeping those that meet `window` and one of the
// rectangles: only the cells the buckets name near a rectangle are looked
// at (a walking frame dirties a few strips of the window). A walked cell
// gets its bounds made exact, as in ForEachItemMeeting. The rectangles are
// read from the cells' lists of them (CellItems), so that an item the
// rectangles miss is not touched.
void CollectFrameItems(const ScreenRect& window, const std::vector<ScreenRect>& rects, FrameItems* frame);

// The world-screen rectangle of a game-window rectangle.
inline ScreenRect WorldRect(const ScreenRect& rect) {
  return ScreenRect{rect.left + DrawView::offsetX, rect.top + DrawView::offsetY, rect.right + DrawView::offsetX,
                    rect.bottom + DrawView::offsetY};
}

// The game-window rectangle of a world-screen one.
inline ScreenRect WindowRect(const ScreenRect& world) {
  return ScreenRect{world.left - DrawView::offsetX, world.top - DrawView::offsetY, world.right - DrawView::offsetX,
                    world.bottom - DrawView::offsetY};
}

// One piece of a rectangle drawn in a frame: rows [top, bottom) of the
// rectangle's columns, lying on one side of the ring's wrap point, and the
// drawing base that reaches them.
struct RectPiece {
  int32_t top, bottom;
  uint16_t* base;
};

// Points the drawing base and the draw target at a piece, and clears its
// rows of `rect`'s columns when the roof is cut away.
inline void StartPiece(const ScreenRect& rect, const RectPiece& piece, bool clear) {
  const int32_t pitch = g_Screen.gameAreaWidth;
  g_DrawingBase = piece.base;
  SetDrawTarget(piece.base, pitch);
  if (clear && DrawManager::roofCutAway && piece.base)
    for (int32_t y = piece.top; y < piece.bottom; ++y)
      std::fill(piece.base + int64_t(y) * pitch + rect.left, piece.base + int64_t(y) * pitch + rect.right,
                uint16_t(0));
}

// Sets the draw target for one rectangle of the game window (drawing base
// set), clears it when the roof is cut away, and gives its world-screen
// rectangle.
inline ScreenRect StartFrameRect(const ScreenRect& rect) {
  StartPiece(rect, RectPiece{rect.top, rect.bottom, g_DrawingBase}, true);
  return WorldRect(rect);
}

inline bool IsHiddenInFrame(const FrameItem& f) {
  if (f.kind == CellItems::kMobile) return g_mobilesHidden.Of(f.item);
  if (f.kind == CellItems::kOther && &typeid(*f.item) == &typeid(CBigMobComponent)) {
    // As CBigMobComponent::IsHidden answers.
    CContainerObj* owner = static_cast<CBigMobComponent*>(f.item)->owner;
    return owner ? g_mobilesHidden.Of(owner) : true;
  }
  return f.item->IsHidden();
}

inline FrameItem::Hidden ResolveHidden(FrameItem& f) {
  if (f.hidden == FrameItem::kUnknown) f.hidden = IsHiddenInFrame(f) ? FrameItem::kHidden : FrameItem::kShown;
  return f.hidden;
}

// The same for an item of the kind kObject, whose kinds have no hidden test
// of their own: asked without the virtual call.
inline FrameItem::Hidden ResolveObjectHidden(FrameItem& f) {
  if (f.hidden == FrameItem::kUnknown)
    f.hidden = static_cast<CObj*>(f.item)->CObj::IsHidden() ? FrameItem::kHidden : FrameItem::kShown;
  return f.hidden;
}

// The items of the frame that meet `world`, in draw order, each with the
// rows it is drawn in: the rectangle's, cut to those that opaque art drawn
// after the item does not cover (CoverMask); none for an item covered
// whole. An object shown is drawn from the plan made for the cover (the
// same draw, decided once).
struct RectItem {
  uint32_t index;
  int32_t top, bottom;
  int32_t plan = -1;   // in RectItems::plans
};
struct RectItems {
  std::vector<RectItem> items;
  // Room for a plan per item, the first `planned` of them made. A plan is
  // made in its place (NewPlan): one made elsewhere and copied in is read
  // back in wide moves right after the plan's narrow writes, which stalls.
  std::vector<CObj::ArtDraw> plans;
  size_t planned = 0;
  CObj::ArtDraw& NewPlan(CObj* obj, const CObj::ArtDrawFrame& now) {
    static_assert(std::is_trivially_destructible_v<CObj::ArtDraw>);
    return *::new (&plans[planned++]) CObj::ArtDraw(obj->PlanArtDraw(obj->Look().tileFlags, now));
  }
};

// A rectangle at most kMaskedWindow columns wide (a walking step's upright
// strip) drawn front to back, each pixel written once under a mask of the
// pixels written: one walk of the rows, where finding what covers what and
// then drawing what is left walks them twice (measured on the redraw
// benchmark's walking frame: a few per cent of the step). Items are drawn
// so from the front for as long as each is art of one run a row (land and
// plain statics); what lies behind the first that is not is drawn back to
// front as before, and the pixels written from the front are then put back
// over it (none of them can show what is behind). A rectangle with an
// effect in it is drawn back to front whole: putting back costs more than
// the front saves. The people of a strip the scroll left uncleared (a
// mounted one is some five items, its bands) are passed over from the front
// with the pixels written in front of each kept aside, and drawn last, back
// to front, each only where nothing in front of it wrote: the cover of a
// strip drawn back to front cost more than the people's draws. A person
// drawn otherwise than as a kept figure (one just come into view) has the
// strip drawn again back to front.
class FrontToBack {
 public:
  // Draws from the front; gives the count of items of `drawn`, from the
  // back, left to draw back to front. With `uncleared` (the rectangle holds
  // what the ring held there before), the pixels nothing in front wrote
  // are cleared, before anything is drawn behind.
  size_t Draw(const ScreenRect& rect, const RectPiece* pieces, int32_t pieceCount, FrameItems& frame,
              RectItems& drawn, bool uncleared);
  // After the items left were drawn: the pixels written from the front put
  // back.
  void Restore();
  // Then the people passed over; false when one was drawn otherwise than
  // under the pixels in front of it (the strip is then to be drawn again
  // without this, with ClearRingRect first).
  bool DrawPeople(FrameItems& frame);
  // Whether people are passed over (not while the strip is drawn again).
  bool passPeople = true;
  // The pixels written from the front, a row's columns as bits of an entry,
  // while the items left are drawn; null when there are none.
  const uint16_t* Written() const { return saved_.empty() ? nullptr : written_.data(); }

 private:
  uint16_t* Row(int32_t y) const {
    const RectPiece& piece = pieceCount_ > 1 && y >= pieces_[1].top ? pieces_[1] : pieces_[0];
    return piece.base + int64_t(y) * g_Screen.gameAreaWidth + rect_.left;
  }
  // Sets the pixels not written to 0. Land writes nearly every row whole.
  void ClearUnwritten() const;

  ScreenRect rect_{};
  RectPiece pieces_[2]{};
  int32_t pieceCount_ = 0;
  std::vector<uint16_t> written_;
  std::vector<uint16_t> saved_;
  // A person passed over: its item, the rows of its rectangle in the strip
  // and where the entries of written_ over them lie in peopleRows_, as they
  // were when it was passed.
  struct Person {
    uint32_t index;
    int32_t top, bottom;
    size_t rows;
  };
  std::vector<Person> people_;
  std::vector<uint16_t> peopleRows_;
};

// A rectangle this many rows high or fewer (a walking step's level strip)
// is drawn without the cover: its items would lose a few rows at most,
// which saves less drawing than finding the cover costs per item (measured
// on the redraw benchmark's walking frame). Nor is it drawn front to back
// as the upright strip is: its statics stand about three deep (some 13,000
// pixels copied into a strip of 3,840), but a mask as wide as the strip
// costs a word and a masked move per 32 columns of each item's rows, and
// the walking frame came out about a fifth slower; copying its land
// straight from its rows, past the draw calls, was slower too (its plain
// statics are copied so). Nor are the items covered whole across its rows
// left out, found front to back under a mask of its columns: reading the
// items twice cost more than the copies saved.
constexpr int32_t kUncoveredRows = 8;

// Draws the pieces of a rectangle of few rows from the items collected for
// the frame, each item in every piece its rectangle meets (as it would be
// in the piece drawn alone), an object planned right before its draw.
void DrawUncoveredRect(const ScreenRect& rect, const RectPiece* pieces, int32_t pieceCount, FrameItems& frame);

// Draws one rectangle from the items collected for the frame, in pieces
// that each lie on one side of the ring's wrap point: the items are found,
// told hidden or not, planned and cut by the cover once for the whole
// rectangle, and each piece draws those that meet it, clipped to its rows.
// With `uncleared`, the rectangle holds what the ring held there before
// (DrawManager::TakeUnclearedBand) and is cleared where nothing draws.
void DrawFrameRect(const ScreenRect& rect, const RectPiece* pieces, int32_t pieceCount, FrameItems& frame,
                   bool uncleared = false);
void DrawFrameRect(const ScreenRect& rect, FrameItems& frame);

// An item drawn as DrawOnlyRect draws it; so too the kept layer's items
// into the layer and its movers over it.
[[gnu::always_inline]] inline void DrawItemOfOnlyRect(CDrawItem* item, const ScreenRect& rect,
                                                    const CObj::ArtDrawFrame& now) {
  if (!CellItems::DrawsAsObject(item)) return DrawItemClipped(item, rect, item->IsHidden());
  // None of the object kinds drawn this way has a hidden test of its own.
  CObj* obj = static_cast<CObj*>(item);
  if (obj->CObj::IsHidden()) return DrawItemClipped(item, rect, true);
  obj->DrawPlanned(obj->PlanArtDraw(obj->Look().tileFlags, now), rect);
}

// Whether an object's plan writes its pixels plainly, whatever lies under
// them (false: it may blend); false with `known` unset for a plan whose
// pixels follow the window rather than the world (the circle of
// transparency).
inline bool PlanWritesPlainly(const CObj::ArtDraw& plan, bool* known) {
  *known = plan.kind != CObj::ArtDraw::kThroughCircle;
  if (plan.kind != CObj::ArtDraw::kArt) return true;
  return plan.span == SpanCopy || plan.span == SpanHueOpaque || plan.span == SpanPartialHueOpaque ||
         plan.span == SpanRecolourBlood;
}
// The same of a layer item's draw (render/KeptLayer.h).
inline bool LayerItemPlain(CDrawItem* item, const CObj::ArtDrawFrame& now, bool* known) {
  *known = true;
  if (!CellItems::DrawsAsObject(item)) return true;
  CObj* obj = static_cast<CObj*>(item);
  if (obj->CObj::IsHidden()) return true;
  return PlanWritesPlainly(obj->PlanArtDraw(obj->Look().tileFlags, now), known);
}

// Draws the one rectangle of a frame straight from the table: collecting
// first would walk the same items twice. The objects shown, most of the
// items, are planned against the frame's part of the plan asked once for
// the rectangle, not once per object.
// Inlined in its callers: out of line (it has several since the kept
// layer's frame), the walking step's strips measured some 5 % slower.
[[gnu::always_inline]] inline void DrawOnlyRect(const ScreenRect& rect) {
  const ScreenRect world = StartFrameRect(rect);
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  ForEachItemMeeting(world, [&](CDrawItem* item, const ScreenRect&) { DrawItemOfOnlyRect(item, rect, now); });
}

// What pixels kept from frame to frame (the kept layer's, those kept under
// the walking player) were drawn from besides their items: they are used
// only while all of it stays the same.
struct LayerStamp {
  uint64_t changes = 0, data = 0;
  uint32_t state = 0, range = 0;
  int32_t width = 0, height = 0, pitch = 0;
  bool operator==(const LayerStamp&) const = default;
};

// The stamp of the frame of now, in the frame state `state` (KeptState).
inline LayerStamp StampNow(uint32_t state, int32_t gameWidth, int32_t gameHeight) {
  return LayerStamp{KeptLayer::Changes(),
                    DataChanges::Count(),
                    state,
                    g_keptState.RangeColour() ? g_keptState.Range() : 0,
                    gameWidth,
                    gameHeight,
                    g_Screen.gameAreaWidth};
}

// The walking player's rectangle (render/UnderPlayer.h): the frame's one
// rectangle `rect` drawn over the pixels kept under him; false, having
// drawn nothing, when it is to be drawn from the table. A frame that does
// not draw it so forgets the pixels kept.
bool DrawPlayersRect(const ScreenRect& rect, int32_t gameWidth, int32_t gameHeight);
void StartUnderPlayerFrame();
void EndUnderPlayerFrame();

// A global the redraw sets for a stretch of its work, and puts back at the
// stretch's end to the value it found.
template <class T>
class SetForStretch {
  T& global_;
  const T found_;

 public:
  SetForStretch(T& global, T during) : global_(global), found_(global) { global_ = during; }
  ~SetForStretch() { global_ = found_; }
  SetForStretch(const SetForStretch&) = delete;
  SetForStretch& operator=(const SetForStretch&) = delete;
};

// Lights a rectangle of the game window just drawn at `base`; the drawing
// base is back where it was after it.
inline void LightAt(const ScreenRect& rect, uint16_t* base) {
  const SetForStretch lighting(g_DrawingBase, base);
  LightRect(rect, g_Config.coloredLighting != 0);
}

// Notes what a pass drew, for the windows composed over it.
void KeepDrawnRects(int32_t gameWidth, int32_t gameHeight);
void NoteDrawnRect(const ScreenRect& rect);

// The strips the scrolls brought in since the last frame, copied from the
// pictures drawn ahead where they hold them: a picture is drawn first
// where none does and the walk may go on. What changed in a picture since
// it was drawn is left to draw as any changed rectangle.
void ServeIncomingStrips(int32_t gameWidth, int32_t gameHeight);

// Draws the frame bound whole over the kept layer, building the layer
// first on the second frame bound whole in a row with the same stamp;
// false, having drawn nothing, when the frame is to be drawn the old way.
// Kept out of the redraw's own code, which every frame runs.
bool DrawBoundFrameOverLayer(int32_t gameWidth, int32_t gameHeight);

}  // namespace redraw
