// The per-frame redraw: each dirty rectangle is drawn from the draw-list
// table, cells back to front and items in their list order, then lit. In a
// frame of several rectangles (a walking step's strips) an item's rows that
// opaque art drawn after it covers are left out (CoverMask), except in a
// rectangle of a few rows, where that saves less than it costs.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <typeinfo>
#include <vector>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "data/DataChanges.h"
#include "house/HouseServices.h"
#include "platform/platform.h"
#include "render/AnimFrameKeep.h"
#include "render/AnimatingMobiles.h"
#include "render/BigMobComponent.h"
#include "render/CellBuckets.h"
#include "render/CellItems.h"
#include "render/CoverMask.h"
#include "render/DrawAhead.h"
#include "render/DrawItem.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/GraphicManager.h"
#include "render/KeptLayer.h"
#include "render/LandRaster.h"
#include "render/LandTile.h"
#include "render/Lights.h"
#include "render/ObjectDraw.h"
#include "render/RunCopy.h"
#include "render/SkipDraw.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

// Cells of the table that can be on screen: the diamond around the player's
// cell (32, 32), ordered by diagonal and, within one, by row descending.
std::array<int16_t, kVisibleCellCount> BuildVisibleCellList() {
  std::array<int16_t, kVisibleCellCount> cells{};
  size_t n = 0;
  for (int diagonal = 0; diagonal <= 2 * (kDrawTableSize - 1); ++diagonal)
    for (int row = std::min(diagonal, kDrawTableSize - 1); row >= 0 && diagonal - row < kDrawTableSize; --row) {
      const int column = diagonal - row;
      if (std::abs(column - row) > 29 || diagonal < 31 || diagonal > 97) continue;
      if (n < cells.size()) cells[n] = int16_t(row * kDrawTableSize + column);
      ++n;
    }
  return cells;
}

// Built before the program's entry runs; it depends on nothing loaded.
const std::array<int16_t, kVisibleCellCount> g_visibleCells = BuildVisibleCellList();

CDrawItem* CellList(int16_t cell) {
  const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(cell);
  return DrawMapThingie::table[c.row][c.column];
}

// Edges that touch count as meeting.
bool Meets(const ScreenRect& a, const ScreenRect& world) {
  return a.top <= world.bottom && a.bottom >= world.top && a.left <= world.right && a.right >= world.left;
}

bool MeetsWorldRect(const CDrawItem* item, const ScreenRect& world) { return Meets(item->Rect(), world); }

// The cells' places in the visible list (back to front) as marks, a byte
// each, place i at slot i + 1: slot 0 is nobody's (CellBuckets::MarkMeeting).
constexpr int32_t kMarkWords = (kVisibleCellCount + 1 + 63) / 64;
using CellMarks = std::array<uint8_t, size_t(kMarkWords) * 64>;

// The visible places of the table's cells (row * 64 + column) for the
// window corner of now, as the marks' slots: made again when the corner
// moves.
struct VisibleSlots {
  // A cell's slot, 0 for a cell that can not be on screen.
  std::array<int16_t, kDrawTableCells> slotOf;
  // The cell at each slot.
  std::array<uint16_t, kVisibleCellCount + 1> cellAt;
};

const VisibleSlots& Slots() {
  static VisibleSlots slots;
  static int32_t cornerX = -1, cornerY = -1;
  if (cornerX != DrawMapThingie::maskedCornerX || cornerY != DrawMapThingie::maskedCornerY) {
    slots.slotOf.fill(0);
    slots.cellAt[0] = 0;
    for (size_t i = 0; i < g_visibleCells.size(); ++i) {
      const DrawMapThingie::TableCell c = DrawMapThingie::WindowCell(g_visibleCells[i]);
      const uint16_t cell = uint16_t(c.row * kDrawTableSize + c.column);
      slots.slotOf[cell] = int16_t(i + 1);
      slots.cellAt[i + 1] = cell;
    }
    cornerX = DrawMapThingie::maskedCornerX;
    cornerY = DrawMapThingie::maskedCornerY;
  }
  return slots;
}

// The visible cells whose bounds meet `world`.
void MarkCellsNear(const ScreenRect& world, CellMarks* marks) {
  CellBuckets::MarkMeeting(world, Slots().slotOf.data(), marks->data());
}

DrawMapThingie::TableCell CellAt(int32_t place) { return DrawMapThingie::WindowCell(g_visibleCells[size_t(place)]); }

// Bit k set for each marked slot `at[k]` of 64.
uint64_t MarkedBits(const uint8_t* at) {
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
  std::array<int16_t, kVisibleCellCount> places;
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
void FetchItemAhead(const CDrawItem* item) {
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

// Walks the items of the cell at visible place i when its bounds meet
// `world`, calling `each(item, rect)` for those whose rectangles meet it.
template <class Each>
void WalkCellMeeting(int32_t place, const ScreenRect& world, Each& each) {
  const DrawMapThingie::TableCell c = CellAt(place);
  if (!Meets(DrawMapThingie::cellBounds[c.row][c.column], world)) return;
  WalkCellItems(c, [&](CDrawItem* item, const ScreenRect& r) {
    if (Meets(r, world)) each(item, r);
  });
}

// Calls `each(item, rect)` for the items of the visible cells whose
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
    for (int32_t j = i + 1; j < kVisibleCellCount; ++j) WalkCellMeeting(j, world, each);
    return false;
  });
}

// A hidden world object of the foliage flag is still drawn, translucent.
bool IsTranslucentHidden(CDrawItem* item) {
  return item->IsObj() && IsFoliageGraphic(static_cast<CObj*>(item)->graphic);
}

void DrawItemClipped(CDrawItem* item, const ScreenRect& rect, bool hidden) {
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
struct alignas(64) KeptObjectDraw {
  // Laid out to fill two cache lines, as the frame's collection fetches
  // them ahead: widest fields first, no holes between them.
  const CDrawItem* item = nullptr;
  uint64_t data = 0;          // DataChanges::Count() when made
  SpanRoutine span = nullptr;   // the plan's, and the rest of it below
  SkipImage image;
  uint32_t state = 0;         // the frame state's number (KeptState); 0: none
  uint32_t range = 0;         // the range's number (KeptState) inRange was asked at
  int32_t left = 0, top = 0, inDrawList = 0, drawFlags = 0;
  int32_t spanHue = 0;
  int32_t planX = 0, planY = 0;   // the plan's place plus the view offset it was made at
  int16_t x = 0, y = 0, z = 0;
  uint16_t graphic = 0, remappedGraphic = 0, amount = 0, effectiveHue = 0;
  int8_t graphicIncrement = 0;
  bool hidden = false;
  bool inRange = false;   // in the player's update range, when that colours
  CObj::ArtDraw::Kind kind = CObj::ArtDraw::kNothing;
  bool pile = false;

  bool Holds(CObj* obj, uint32_t now, bool rangeColour) const {
    return state == now && item == obj && data == DataChanges::Count() && left == obj->left && top == obj->top &&
           inDrawList == obj->inDrawList && x == obj->x && y == obj->y && z == obj->z && graphic == obj->graphic &&
           remappedGraphic == obj->remappedGraphic && amount == obj->amount &&
           effectiveHue == obj->effectiveHue && graphicIncrement == obj->graphicIncrement &&
           drawFlags == obj->drawFlags && obj->seenPlainObj && (!rangeColour || InRangeHolds(obj));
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
    ObjectDrawServices& services = ObjectDrawServicesSlot::Get();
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
    const Key key{&services,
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
    const ObjectDrawServices* services = nullptr;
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
KeptState g_keptState;
uint32_t g_keptNow = 0;   // the frame's state number (0: nothing kept)

bool KeptObjectDraw::InRangeHolds(CObj* obj) const {
  if (range == g_keptState.Range()) return true;
  if (obj->IsInUpdateRange() != inRange) return false;
  // The same answer in the range of now.
  const_cast<KeptObjectDraw*>(this)->range = g_keptState.Range();
  return true;
}

// Per cell of the table, a kept answer for each of the first entries of its
// list, at a place worked out from the cell alone: a step's strips cross a
// hundred cells, and reading where each cell keeps its answers would be one
// more wait per cell before its answers could be fetched. A cell holds a
// tile's land and its few statics; objects past the first entries are
// asked and planned at each frame. Zero, made at compile time: only the
// pages of the cells a walk visits are ever written.
constexpr size_t kKeptPerCell = 8;
constinit std::array<std::array<KeptObjectDraw, kKeptPerCell>, kDrawTableCells> g_kept{};

KeptObjectDraw* KeptOfCell(const DrawMapThingie::TableCell& c) {
  return g_kept[size_t(c.row * kDrawTableSize + c.column)].data();
}

// The kept answers of an object of the frame, or null when they do not hold.
const KeptObjectDraw* HeldKept(const FrameItem& f) {
  return f.kept && f.kept->Holds(static_cast<CObj*>(f.item), g_keptNow, g_keptState.RangeColour()) ? f.kept
                                                                                                    : nullptr;
}

// Keeps the answers just made for an object of the frame, when it is a
// plain static that is no foliage.
void Keep(const FrameItem& f, bool hidden, const CObj::ArtDraw* plan) {
  if (!f.kept) return;
  CObj* obj = static_cast<CObj*>(f.item);
  KeptObjectDraw& k = *f.kept;
  k.state = 0;
  if (&typeid(*obj) != &typeid(CObj)) return;
  obj->seenPlainObj = true;
  if (obj->Look().tileFlags & kTileFlagFoliage) return;
  k.item = obj;
  k.data = DataChanges::Count();
  k.left = obj->left;
  k.top = obj->top;
  k.inDrawList = obj->inDrawList;
  k.drawFlags = obj->drawFlags;
  k.x = obj->x;
  k.y = obj->y;
  k.z = obj->z;
  k.graphic = obj->graphic;
  k.remappedGraphic = obj->remappedGraphic;
  k.amount = obj->amount;
  k.effectiveHue = obj->effectiveHue;
  k.graphicIncrement = obj->graphicIncrement;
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
CObj::ArtDraw KeptPlan(const KeptObjectDraw& k) {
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
void DrawPlannedParts(CObj* obj, CObj::ArtDraw::Kind kind, SpanRoutine span, int32_t spanHue, const SkipImage& image,
                      int32_t x, int32_t y, bool pile, const ScreenRect& clip) {
  if (kind == CObj::ArtDraw::kArt && span == SpanCopy && !pile) {
    CurrentSpanHue = spanHue;
    CopySkipImageClipped(image, clip, x, y);
    return;
  }
  obj->DrawPlanned(CObj::ArtDraw{.kind = kind, .span = span, .spanHue = spanHue, .image = image, .x = x, .y = y,
                                 .pile = pile},
                   clip);
}

void DrawPlan(CObj* obj, const CObj::ArtDraw& plan, const ScreenRect& clip) {
  DrawPlannedParts(obj, plan.kind, plan.span, plan.spanHue, plan.image, plan.x, plan.y, plan.pile, clip);
}

// Whether a kept plan is the plain copy of art kept one run a row.
bool KeptPlainCopy(const KeptObjectDraw& k) {
  return k.kind == CObj::ArtDraw::kArt && k.span == SpanCopy && !k.pile && k.image.runsChecked &&
         SkipRowRunsGood(k.image);
}

void DrawKept(CObj* obj, const KeptObjectDraw& k, const ScreenRect& clip) {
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
MobilesHidden g_mobilesHidden;

bool MeetsAny(const ScreenRect& bounds, const std::vector<ScreenRect>& rects) {
  for (const ScreenRect& r : rects)
    if (Meets(bounds, r)) return true;
  return false;
}

// Collects the items of the cells that some rectangle of `rects`
// (world-screen) meets, keeping those that meet `window` and one of the
// rectangles: only the cells the buckets name near a rectangle are looked
// at (a walking frame dirties a few strips of the window). A walked cell
// gets its bounds made exact, as in ForEachItemMeeting. The rectangles are
// read from the cells' lists of them (CellItems), so that an item the
// rectangles miss is not touched.
void CollectFrameItems(const ScreenRect& window, const std::vector<ScreenRect>& rects, FrameItems* frame) {
  frame->items.clear();
  frame->cells.clear();
  g_mobilesHidden.NewFrame();
  g_keptNow = g_keptState.ForFrame();
  CellMarks marks{};
  for (const ScreenRect& r : rects) MarkCellsNear(r, &marks);
  // The marked cells meet a rectangle; those that also meet the window (all
  // of them when the rectangles lie inside it, as a walking step's strips
  // do), written into an array of room for every visible cell: pushed one
  // by one onto a vector, each would wait for the vector's end stored by
  // the last.
  bool inside = true;
  for (const ScreenRect& r : rects)
    inside = inside && r.left >= window.left && r.top >= window.top && r.right <= window.right &&
             r.bottom <= window.bottom;
  static std::array<DrawMapThingie::TableCell, kVisibleCellCount> meeting;
  size_t count = 0;
  const uint16_t* cellAt = Slots().cellAt.data();
  ForEachMarkedSlot(marks, [&](int32_t slot) {
    const DrawMapThingie::TableCell c{cellAt[slot] / kDrawTableSize, cellAt[slot] % kDrawTableSize};
    meeting[count] = c;
    if (inside || Meets(DrawMapThingie::cellBounds[c.row][c.column], window)) ++count;
  });
  const std::span<const DrawMapThingie::TableCell> walked(meeting.data(), count);
  // Two cells ahead, all the lines of the cell's list; one cell ahead, the
  // rectangles of its mobiles and bands, which are read from the items
  // themselves (they change in place as the mobiles step): each would
  // otherwise be a wait in the middle of its cell's walk.
  auto fetchList = [&](size_t k) {
    const std::vector<CellItems::Entry>& ahead = CellItems::Of(walked[k].row, walked[k].column);
    const char* from = reinterpret_cast<const char*>(ahead.data());
    const char* to = reinterpret_cast<const char*>(ahead.data() + ahead.size());
    for (const char* line = from; line < to; line += 64) __builtin_prefetch(line);
    if (!ahead.empty()) __builtin_prefetch(to - 1);
  };
  auto fetchLiveRects = [&](size_t k) {
    for (const CellItems::Entry& e : CellItems::Of(walked[k].row, walked[k].column))
      if (e.KindOf() > CellItems::kLand) {
        const CDrawItem* item = e.Item();
        __builtin_prefetch(&item->left);
        __builtin_prefetch(&item->bottom);
      }
  };
  if (!walked.empty()) fetchList(0);
  if (walked.size() > 1) fetchList(1);
  if (!walked.empty()) fetchLiveRects(0);
  for (size_t k = 0; k < walked.size(); ++k) {
    const DrawMapThingie::TableCell& c = walked[k];
    if (k + 2 < walked.size()) fetchList(k + 2);
    if (k + 1 < walked.size()) fetchLiveRects(k + 1);
    // The cell's bounds become the exact bounds of its items, as a walk
    // of ForEachItemMeeting makes them (collecting links nothing).
    ScreenRect exact = DrawMapThingie::kNoBounds;
    const uint32_t begin = uint32_t(frame->items.size());
    const std::vector<CellItems::Entry>& entries = CellItems::Of(c.row, c.column);
    KeptObjectDraw* kept = g_keptNow ? KeptOfCell(c) : nullptr;
    for (const CellItems::Entry& e : entries) {
      const ScreenRect r = e.Rect();
      Widen(&exact, r);
      // A rectangle of the frame meets a cell's bounds, not every item of
      // the cell: an item no rectangle meets is left out here, where its
      // rectangle is at hand, rather than tested by each rectangle.
      if (Meets(r, window) && MeetsAny(r, rects)) {
        const CellItems::Kind kind = e.KindOf();
        const size_t entry = size_t(&e - entries.data());
        KeptObjectDraw* k = kept && kind == CellItems::kObject && entry < kKeptPerCell ? kept + entry : nullptr;
        frame->items.push_back(FrameItem{e.Item(), r, FrameItem::kUnknown, kind, k});
        // Fetched while the cells' lists are still read: the items of a
        // walking step's strips are mostly out of the caches.
        if (k) {
          // Its two lines, with the object's lines that a kept answer
          // that holds reads (KeptObjectDraw::Holds: the fields from left
          // to drawFlags, laid out together), wherever the object lies
          // across lines: the answers lie scattered too.
          __builtin_prefetch(k);
          __builtin_prefetch(reinterpret_cast<const char*>(k) + 64);
          const CObj* obj = static_cast<const CObj*>(e.Item());
          __builtin_prefetch(&obj->left);
          __builtin_prefetch(&obj->inDrawList);
          __builtin_prefetch(&obj->drawFlags);
        } else {
          FetchItemAhead(e.Item());
        }
      }
    }
    DrawMapThingie::cellBounds[c.row][c.column] = exact;
    if (uint32_t(frame->items.size()) != begin)
      frame->cells.push_back(FrameCell{exact, begin, uint32_t(frame->items.size())});
  }
}

// The world-screen rectangle of a game-window rectangle.
ScreenRect WorldRect(const ScreenRect& rect) {
  return ScreenRect{rect.left + DrawView::offsetX, rect.top + DrawView::offsetY, rect.right + DrawView::offsetX,
                    rect.bottom + DrawView::offsetY};
}

// The game-window rectangle of a world-screen one.
ScreenRect WindowRect(const ScreenRect& world) {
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
void StartPiece(const ScreenRect& rect, const RectPiece& piece, bool clear) {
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
ScreenRect StartFrameRect(const ScreenRect& rect) {
  StartPiece(rect, RectPiece{rect.top, rect.bottom, g_DrawingBase}, true);
  return WorldRect(rect);
}

bool IsHiddenInFrame(const FrameItem& f) {
  if (f.kind == CellItems::kMobile) return g_mobilesHidden.Of(f.item);
  if (f.kind == CellItems::kOther && &typeid(*f.item) == &typeid(CBigMobComponent)) {
    // As CBigMobComponent::IsHidden answers.
    CContainerObj* owner = static_cast<CBigMobComponent*>(f.item)->owner;
    return owner ? g_mobilesHidden.Of(owner) : true;
  }
  return f.item->IsHidden();
}

FrameItem::Hidden ResolveHidden(FrameItem& f) {
  if (f.hidden == FrameItem::kUnknown) f.hidden = IsHiddenInFrame(f) ? FrameItem::kHidden : FrameItem::kShown;
  return f.hidden;
}

// The same for an item of the kind kObject, whose kinds have no hidden test
// of their own: asked without the virtual call.
FrameItem::Hidden ResolveObjectHidden(FrameItem& f) {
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

// Cuts from the rows `d` is drawn in those of the box [left, right) x
// [top, bottom) (game window) covered over the box's columns; the rows of
// the rectangle outside the box stay, whatever is drawn there. Gives the
// box's rows left open; false when the box draws nothing in the rectangle
// or is covered whole.
bool CutRows(const ScreenRect& rect, const CoverMask& cover, int32_t left, int32_t top, int32_t right, int32_t bottom,
             RectItem* d, int32_t* openTop = nullptr, int32_t* openBottom = nullptr) {
  const int32_t x0 = std::max(left, rect.left), x1 = std::min(right, rect.right);
  const int32_t y0 = std::max(top, rect.top), y1 = std::min(bottom, rect.bottom);
  if (x0 >= x1 || y0 >= y1) return false;
  int32_t t = y0, b = y1;
  if (!cover.OpenRows(x0, x1, &t, &b)) {
    d->bottom = d->top;
    return false;
  }
  if (t > y0) d->top = t;
  if (b < y1) d->bottom = b;
  if (openTop) *openTop = t;
  if (openBottom) *openBottom = b;
  return true;
}

void CutCoveredRows(const ScreenRect& rect, FrameItems& frame, RectItems& drawn, const uint16_t* covered) {
  static CoverMask cover;
  cover.Start(rect);
  if (covered) cover.CoverRowBits(covered);
  // Asked once for all the rectangle's objects.
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  for (size_t k = drawn.items.size(); k-- > 0;) {
    RectItem& d = drawn.items[k];
    FrameItem& f = frame.items[d.index];
    // Only land and the objects shown are cut: land draws inside its
    // rectangle, and an object's plan says exactly where its art goes.
    // Anything else (mobiles, effects) is drawn whole in the rectangle,
    // whatever it may draw beyond its own rectangle. The kinds were told
    // apart when the cells' lists were made: a land tile covered whole is
    // never touched.
    if (f.kind != CellItems::kObject) {
      if (f.kind != CellItems::kOther)
        CutRows(rect, cover, f.rect.left - DrawView::offsetX, f.rect.top - DrawView::offsetY,
                f.rect.right - DrawView::offsetX, f.rect.bottom - DrawView::offsetY, &d);
      continue;
    }
    CObj* obj = static_cast<CObj*>(f.item);
    const CObj::ArtDraw* planned = nullptr;
    if (const KeptObjectDraw* k = HeldKept(f)) {
      f.hidden = k->hidden ? FrameItem::kHidden : FrameItem::kShown;
      if (k->hidden) continue;
      d.plan = int32_t(drawn.planned);
      planned = ::new (&drawn.plans[drawn.planned++]) CObj::ArtDraw(KeptPlan(*k));
    } else {
      if (ResolveObjectHidden(f) == FrameItem::kHidden) {
        Keep(f, true, nullptr);
        continue;
      }
      d.plan = int32_t(drawn.planned);
      planned = &drawn.NewPlan(obj, now);
      Keep(f, false, planned);
    }
    const CObj::ArtDraw& plan = *planned;
    if (plan.kind != CObj::ArtDraw::kArt || plan.pile) continue;
    int32_t top = 0, bottom = 0;
    if (!CutRows(rect, cover, plan.x, plan.y, plan.x + plan.image.width, plan.y + plan.image.height, &d, &top,
                 &bottom))
      continue;
    // Rows cut away are covered over the art's columns already.
    if (plan.OpaqueCopy()) cover.CoverArt(plan.image, plan.x, plan.y, top, bottom);
  }
}

// The rows of a land tile's diamond as one run each (the last row is never
// drawn), for the copy front to back.
std::array<SkipRowRun, kLandRows> BuildLandRowRuns() {
  std::array<SkipRowRun, kLandRows> runs{};
  for (int32_t r = 0; r + 1 < kLandRows; ++r) {
    const LandRow& row = LandRowTable[size_t(r)];
    runs[size_t(r)] = SkipRowRun{uint16_t(row.firstColumn), uint16_t(row.count), uint32_t(2 * row.firstPixel)};
  }
  return runs;
}
const std::array<SkipRowRun, kLandRows> g_landRowRuns = BuildLandRowRuns();

// An item of a narrow rectangle as art kept one run a row, its row 0 at
// game-window row y; no rows when it draws nothing.
struct RowRunArt {
  const SkipRowRun* rows;
  const uint8_t* data;
  int32_t x, y, height;
  int32_t width = INT16_MAX;   // columns from x it may write in
  LandTileImageRef land{};     // a stretched tile's kept image instead: rows from y
  int32_t anchorX = 0, anchorY = 0;
};

// The art of one run a row an object's plan draws (none for a plan that
// draws nothing); false when it draws otherwise.
bool RowRunArtOf(CObj::ArtDraw::Kind kind, SpanRoutine span, bool pile, const SkipImage& image, int32_t x, int32_t y,
                 RowRunArt* a) {
  if (kind == CObj::ArtDraw::kNothing) return true;
  if (kind != CObj::ArtDraw::kArt || span != SpanCopy || pile || !image.runsChecked || !SkipRowRunsGood(image))
    return false;
  *a = RowRunArt{image.rowRuns, image.data, x, y, image.height, image.width};
  return true;
}

// The art of one run a row a frame item draws, asked at its turn (what it
// draws is then decided as CutCoveredRows decides it); false when it draws
// otherwise (blended, grey, see-through, a mobile).
bool RowRunArtOfItem(FrameItem& f, const CObj::ArtDrawFrame& now, RowRunArt* a) {
  *a = RowRunArt{nullptr, nullptr, 0, 0, 0};
  if (f.kind == CellItems::kLand) {
    if (ResolveHidden(f) == FrameItem::kHidden) return true;
    if (&typeid(*f.item) == &typeid(CStretchedLandTile)) {
      // Its columns are not known here: it may write in all.
      a->x = INT16_MIN;
      a->width = INT32_MAX / 2;
      int32_t anchorX = 0, top = 0, bottom = 0;
      if (!static_cast<CStretchedLandTile*>(f.item)->KeptImage(&a->land, &anchorX, &a->anchorY)) return false;
      a->anchorX = anchorX;
      if (LandTileImageRows(a->land, a->anchorY, &top, &bottom)) {
        a->y = top;
        a->height = bottom - top;
      }
      return true;
    }
    const uint8_t* art = nullptr;
    if (!static_cast<CLandTile*>(f.item)->PlainDiamond(&art)) return false;
    if (art)
      *a = RowRunArt{g_landRowRuns.data(), art, f.item->left - DrawView::offsetX, f.item->top - DrawView::offsetY,
                     kLandRows, kLandCellSize};
    return true;
  }
  if (f.kind != CellItems::kObject) return false;
  CObj* obj = static_cast<CObj*>(f.item);
  // A kept plan is read in place: one made whole from it and read back at
  // once stalls on its narrow writes.
  if (const KeptObjectDraw* k = HeldKept(f)) {
    f.hidden = k->hidden ? FrameItem::kHidden : FrameItem::kShown;
    if (!k->hidden)
      return RowRunArtOf(k->kind, k->span, k->pile, k->image, k->planX - DrawView::offsetX,
                         k->planY - DrawView::offsetY, a);
  } else if (ResolveObjectHidden(f) == FrameItem::kHidden) {
    Keep(f, true, nullptr);
  } else {
    const CObj::ArtDraw plan = obj->PlanArtDraw(obj->Look().tileFlags, now);
    Keep(f, false, &plan);
    return RowRunArtOf(plan.kind, plan.span, plan.pile, plan.image, plan.x, plan.y, a);
  }
  return !IsTranslucentHidden(obj);
}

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

// A mobile, or a band of one, as the frame tells it.
bool IsPerson(const FrameItem& f) {
  if (f.kind == CellItems::kMobile) return true;
  if (f.kind != CellItems::kOther || &typeid(*f.item) != &typeid(CBigMobComponent)) return false;
  CContainerObj* owner = static_cast<CBigMobComponent*>(f.item)->owner;
  return owner && owner->IsMobile();
}

// Whether the kRowsAtOnce rows' entries from `rows` all hold the bits
// `need`: an item behind a tall one is covered for dozens of rows.
constexpr int32_t kRowsAtOnce = 8;
bool AllHeld(const uint16_t* rows, uint16_t need) {
  using Rows = uint16_t __attribute__((vector_size(2 * kRowsAtOnce)));
  Rows r;
  memcpy(&r, rows, sizeof r);
  const Rows missing = (r & need) != need;
  uint64_t any[2];
  memcpy(any, &missing, sizeof any);
  return (any[0] | any[1]) == 0;
}

// Narrows rows [*first, *last) (entries of `rows` by row) to those between
// the first and the last whose entry lacks a bit of `need`: rows written
// over all of an item's columns at either end are passed over.
void SkipHeldEnds(const uint16_t* rows, uint16_t need, int32_t* first, int32_t* last) {
  while (*last - *first >= kRowsAtOnce && AllHeld(rows + *first, need)) *first += kRowsAtOnce;
  while (*first < *last && (rows[*first] & need) == need) ++*first;
  while (*last - *first >= kRowsAtOnce && AllHeld(rows + *last - kRowsAtOnce, need)) *last -= kRowsAtOnce;
  while (*first < *last && (rows[*last - 1] & need) == need) --*last;
}

void FrontToBack::ClearUnwritten() const {
  const int32_t width = rect_.right - rect_.left;
  const uint16_t all = uint16_t((1u << width) - 1u);
  const uint16_t* rows = written_.data() - rect_.top;
  for (int32_t y = rect_.top; y < rect_.bottom; ++y) {
    while (rect_.bottom - y >= kRowsAtOnce && AllHeld(rows + y, all)) y += kRowsAtOnce;
    if (y == rect_.bottom) break;
    const uint16_t bits = rows[y];
    if (bits == all) continue;
    uint16_t* to = Row(y);
    for (int32_t x = 0; x < width; ++x)
      if (!(bits >> x & 1)) to[x] = 0;
  }
}

size_t FrontToBack::Draw(const ScreenRect& rect, const RectPiece* pieces, int32_t pieceCount, FrameItems& frame,
                         RectItems& drawn, bool uncleared) {
  const int32_t width = rect.right - rect.left;
  saved_.clear();
  people_.clear();
  peopleRows_.clear();
  // An effect in the rectangle would leave most of it to be drawn back to
  // front after all.
  bool front = width <= kMaskedWindow && pieceCount <= 2 && HasMaskedMoves();
  const bool people = uncleared && passPeople;
  for (size_t k = 0; front && k < drawn.items.size(); ++k) {
    const FrameItem& f = frame.items[drawn.items[k].index];
    front = f.kind <= CellItems::kLand || (people && IsPerson(f));
  }
  if (!front) {
    if (uncleared) DrawManager::ClearRingRect(rect);
    return drawn.items.size();
  }
  rect_ = rect;
  pieceCount_ = pieceCount;
  for (int32_t p = 0; p < pieceCount; ++p) pieces_[p] = pieces[p];
  written_.assign(size_t(rect.bottom - rect.top), 0);
  const int32_t pitch = g_Screen.gameAreaWidth;
  for (int32_t p = 0; p < pieceCount; ++p) StartPiece(rect, pieces[p], true);
  const ScreenRect world = WorldRect(rect);
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  const uint16_t all = uint16_t((1u << width) - 1u);
  for (size_t k = drawn.items.size(); k-- > 0;) {
    FrameItem& f = frame.items[drawn.items[k].index];
    if (f.kind > CellItems::kLand) {
      // Only its rows not covered over the strip's width in front of it
      // (none: it draws nothing here).
      int32_t top = std::max(f.rect.top - DrawView::offsetY, rect.top);
      int32_t bottom = std::min(f.rect.bottom - DrawView::offsetY, rect.bottom);
      const uint16_t* rows = written_.data() - rect.top;
      SkipHeldEnds(rows, all, &top, &bottom);
      if (top >= bottom) continue;
      people_.push_back(Person{drawn.items[k].index, top, bottom, peopleRows_.size()});
      peopleRows_.insert(peopleRows_.end(), rows + top, rows + bottom);
      continue;
    }
    RowRunArt a;
    if (!RowRunArtOfItem(f, now, &a)) {
      if (uncleared) ClearUnwritten();
      // The pixels written so far are kept aside.
      saved_.resize(size_t(rect.bottom - rect.top) * size_t(width));
      for (int32_t y = rect.top; y < rect.bottom; ++y)
        if (written_[size_t(y - rect.top)]) std::copy_n(Row(y), width, saved_.data() + size_t(y - rect.top) * width);
      return k + 1;
    }
    if (a.height == 0) continue;
    // Its rows written already over all of its columns in the rectangle,
    // at either end, are passed over: art in front covers most of what
    // lies behind it.
    const int32_t from = int32_t(std::clamp<int64_t>(int64_t(a.x) - rect.left, 0, width));
    const int32_t until = int32_t(std::clamp<int64_t>(int64_t(a.x) + a.width - rect.left, 0, width));
    if (from >= until) continue;
    const uint16_t need = uint16_t(((1u << until) - 1u) & ~((1u << from) - 1u));
    int32_t first = std::max(a.y, rect.top), last = std::min(a.y + a.height, rect.bottom);
    SkipHeldEnds(written_.data() - rect.top, need, &first, &last);
    for (int32_t p = 0; p < pieceCount; ++p) {
      const RectPiece& piece = pieces[p];
      // An item is drawn in a piece its rectangle meets, as it would be in
      // the piece drawn alone.
      if (pieceCount > 1 &&
          !Meets(f.rect, ScreenRect{world.left, piece.top + DrawView::offsetY, world.right,
                                    piece.bottom + DrawView::offsetY}))
        continue;
      const int32_t top = std::max(piece.top, first), bottom = std::min(piece.bottom, last);
      if (top >= bottom) continue;
      uint16_t* to = piece.base + int64_t(top) * pitch + rect.left;
      uint16_t* rowsWritten = written_.data() + (top - rect.top);
      if (a.rows)
        CopyRowRunsUnderWritten(a.rows, a.data, top - a.y, bottom - a.y, a.x - rect.left, width, to, pitch,
                                rowsWritten);
      else
        CopyLandTileImageUnderWritten(a.land, a.anchorX, a.anchorY, top, bottom, rect.left, width, to, pitch,
                                      rowsWritten);
    }
  }
  if (uncleared) ClearUnwritten();
  return 0;
}

void FrontToBack::Restore() {
  if (saved_.empty()) return;
  const int32_t width = rect_.right - rect_.left;
  for (int32_t y = rect_.top; y < rect_.bottom; ++y) {
    const uint16_t bits = written_[size_t(y - rect_.top)];
    if (!bits) continue;
    uint16_t* to = Row(y);
    const uint16_t* from = saved_.data() + size_t(y - rect_.top) * width;
    for (int32_t x = 0; x < width; ++x)
      if (bits >> x & 1) to[x] = from[x];
  }
  saved_.clear();
}

bool FrontToBack::DrawPeople(FrameItems& frame) {
  const int64_t unkeyed = KeptLayer::unkeyedDraws;
  bool under = true;
  // Passed over front to back: drawn from the last.
  for (size_t n = people_.size(); under && n-- > 0;) {
    const Person& person = people_[n];
    FrameItem& f = frame.items[person.index];
    if (ResolveHidden(f) == FrameItem::kHidden) {
      under = !IsTranslucentHidden(f.item);
      continue;
    }
    for (int32_t p = 0; p < pieceCount_; ++p) {
      const RectPiece& piece = pieces_[p];
      const int32_t top = std::max(piece.top, person.top), bottom = std::min(piece.bottom, person.bottom);
      if (top >= bottom) continue;
      StartPiece(rect_, piece, false);
      g_figureUnderWritten = FigureUnderWritten{peopleRows_.data() + person.rows, piece.base, rect_.left, person.top};
      const ScreenRect clip{rect_.left, top, rect_.right, bottom};
      f.item->DrawClip(&clip);
    }
    // (A mobile whose frames its draw read in may have grown past the rows
    // kept for it.)
    under = KeptLayer::unkeyedDraws == unkeyed && f.item->Rect() == f.rect;
  }
  g_figureUnderWritten = FigureUnderWritten{};
  people_.clear();
  return under;
}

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
void DrawUncoveredRect(const ScreenRect& rect, const RectPiece* pieces, int32_t pieceCount, FrameItems& frame) {
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  for (int32_t p = 0; p < pieceCount; ++p) {
    const RectPiece& piece = pieces[p];
    StartPiece(rect, piece, true);
    const ScreenRect pieceWorld = WorldRect(ScreenRect{rect.left, piece.top, rect.right, piece.bottom});
    const ScreenRect clip{rect.left, piece.top, rect.right, piece.bottom};
    for (const FrameCell& cell : frame.cells) {
      if (!Meets(cell.bounds, pieceWorld)) continue;
      for (uint32_t i = cell.begin; i < cell.end; ++i) {
        FrameItem& f = frame.items[i];
        if (!Meets(f.rect, pieceWorld)) continue;
        if (f.kind != CellItems::kObject) {
          DrawItemClipped(f.item, clip, ResolveHidden(f) == FrameItem::kHidden);
          continue;
        }
        CObj* obj = static_cast<CObj*>(f.item);
        if (const KeptObjectDraw* k = HeldKept(f)) {
          f.hidden = k->hidden ? FrameItem::kHidden : FrameItem::kShown;
          if (k->hidden) {
            DrawItemClipped(obj, clip, true);
          } else if (const SkipImage& image = k->image; KeptPlainCopy(*k)) {
            // A plain copy goes straight to the art's kept rows: the plan's
            // general draw and the image's tests cost about what copying a
            // static's few rows does, at each of the strip's hundred-odd
            // statics (measured on the redraw benchmark's walking frame).
            CurrentSpanHue = k->spanHue;
            CopyRowRunsClipped(image.rowRuns, image.data, image.height, k->planX - DrawView::offsetX,
                               k->planY - DrawView::offsetY, clip);
          } else {
            DrawKept(obj, *k, clip);
          }
          continue;
        }
        if (ResolveObjectHidden(f) == FrameItem::kHidden) {
          Keep(f, true, nullptr);
          DrawItemClipped(obj, clip, true);
        } else {
          const CObj::ArtDraw plan = obj->PlanArtDraw(obj->Look().tileFlags, now);
          Keep(f, false, &plan);
          DrawPlan(obj, plan, clip);
        }
      }
    }
  }
}

// Draws one rectangle from the items collected for the frame, in pieces
// that each lie on one side of the ring's wrap point: the items are found,
// told hidden or not, planned and cut by the cover once for the whole
// rectangle, and each piece draws those that meet it, clipped to its rows.
// With `uncleared`, the rectangle holds what the ring held there before
// (DrawManager::TakeUnclearedBand) and is cleared where nothing draws.
void DrawFrameRect(const ScreenRect& rect, const RectPiece* pieces, int32_t pieceCount, FrameItems& frame,
                   bool uncleared = false) {
  if (rect.bottom - rect.top <= kUncoveredRows) {
    if (uncleared) DrawManager::ClearRingRect(rect);
    return DrawUncoveredRect(rect, pieces, pieceCount, frame);
  }
  const ScreenRect world = WorldRect(rect);
  static RectItems drawn;
  drawn.items.clear();
  drawn.planned = 0;
  for (const FrameCell& cell : frame.cells) {
    if (!Meets(cell.bounds, world)) continue;
    for (uint32_t i = cell.begin; i < cell.end; ++i)
      if (Meets(frame.items[i].rect, world)) drawn.items.push_back(RectItem{i, rect.top, rect.bottom});
  }
  if (drawn.plans.size() < drawn.items.size()) drawn.plans.resize(drawn.items.size());
  static FrontToBack front;
  // The people passed over from the front, drawn last; should one be drawn
  // otherwise than under what is in front of it, the strip is drawn again
  // back to front.
  auto drawPeople = [&] {
    if (front.DrawPeople(frame)) return;
    DrawManager::ClearRingRect(rect);
    front.passPeople = false;
    DrawFrameRect(rect, pieces, pieceCount, frame);
    front.passPeople = true;
  };
  const size_t behind = front.Draw(rect, pieces, pieceCount, frame, drawn, uncleared);
  if (behind == 0) return drawPeople();
  drawn.items.resize(behind);
  const uint64_t planned = DataChanges::Count();
  CutCoveredRows(rect, frame, drawn, front.Written());
  for (int32_t p = 0; p < pieceCount; ++p) {
    const RectPiece& piece = pieces[p];
    StartPiece(rect, piece, true);
    // An item is drawn in a piece its rectangle meets, as it would be in
    // the piece drawn alone.
    const ScreenRect pieceWorld{world.left, piece.top + DrawView::offsetY, world.right,
                                piece.bottom + DrawView::offsetY};
    const bool whole = pieceCount == 1;
    for (const RectItem& d : drawn.items) {
      const int32_t top = std::max(d.top, piece.top), bottom = std::min(d.bottom, piece.bottom);
      if (top >= bottom) continue;
      FrameItem& f = frame.items[d.index];
      if (!whole && !Meets(f.rect, pieceWorld)) continue;
      const ScreenRect clip{rect.left, top, rect.right, bottom};
      // A draw that made the data caches let go of something (a mobile's
      // frames read in) may have moved the art the plans point at: the
      // objects then look their art up again.
      if (d.plan >= 0 && DataChanges::Count() == planned)
        DrawPlan(static_cast<CObj*>(f.item), drawn.plans[size_t(d.plan)], clip);
      else
        DrawItemClipped(f.item, clip, ResolveHidden(f) == FrameItem::kHidden);
    }
  }
  front.Restore();
  drawPeople();
}

void DrawFrameRect(const ScreenRect& rect, FrameItems& frame) {
  const RectPiece piece{rect.top, rect.bottom, g_DrawingBase};
  DrawFrameRect(rect, &piece, 1, frame);
}

// Draws the one rectangle of a frame straight from the table: collecting
// first would walk the same items twice. The objects shown, most of the
// items, are planned against the frame's part of the plan asked once for
// the rectangle, not once per object.
// Inlined in both its callers: out of line (it has two since the kept
// layer's frame), the walking step's strips measured some 5 % slower.
[[gnu::always_inline]] inline void DrawOnlyRect(const ScreenRect& rect) {
  const ScreenRect world = StartFrameRect(rect);
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  ForEachItemMeeting(world, [&](CDrawItem* item, const ScreenRect&) {
    if (!CellItems::DrawsAsObject(item)) return DrawItemClipped(item, rect, item->IsHidden());
    // None of the object kinds drawn this way has a hidden test of its own.
    CObj* obj = static_cast<CObj*>(item);
    if (obj->CObj::IsHidden()) return DrawItemClipped(item, rect, true);
    obj->DrawPlanned(obj->PlanArtDraw(obj->Look().tileFlags, now), rect);
  });
}


bool PreviewActive() { return g_MultiPreview && g_MultiPreview->Active(); }

// The preview follows the pointer while the pointer is over the world. A
// house designer's piece stands on the cell its click builds on.
void PlacePreviewUnderPointer(RedrawServices& s) {
  if (!s.PointerOverWorldView()) return;
  int32_t mapX = 0, mapY = 0;
  HouseDesignServices& house = HouseDesignServicesSlot::Get();
  if (IsPlacingTool(house.ToolMode())) {
    if (house.PointedCell(&mapX, &mapY)) g_MultiPreview->Place(mapX, mapY);
    return;
  }
  int32_t x = 0, y = 0;
  s.HotspotPosition(&x, &y);
  if (s.ObjectOffsetAt(x, y, &mapX, &mapY)) g_MultiPreview->Place(mapX, mapY);
}

}  // namespace

void RedrawServices::LightRect(const ScreenRect& rect, bool coloured) {
  if (coloured)
    LightPassColoured(rect);
  else
    LightPassMono(rect);
}

const int16_t* DrawManager::VisibleCells() { return g_visibleCells.data(); }

bool RedrawServices::PointerOverWorldView() {
  int32_t x = 0, y = 0, cornerX = 0, cornerY = 0;
  HotspotPosition(&x, &y);
  GameAreaCorner(&cornerX, &cornerY);
  return x >= cornerX && y >= cornerY && x < cornerX + GetGameWindowWidth() && y < cornerY + GetGameWindowHeight();
}

void RedrawServices::HotspotPosition(int32_t* x, int32_t* y) {
  int px = 0, py = 0;
  plat::GetMousePosition(&px, &py);
  *x = px;
  *y = py;
}

void RedrawServices::GameAreaCorner(int32_t* x, int32_t* y) {
  *x = g_Screen.viewOffsetX;
  *y = g_Screen.viewOffsetY;
}

bool RedrawServices::ObjectOffsetAt(int32_t x, int32_t y, int32_t* mapX, int32_t* mapY) {
  int32_t cornerX = 0, cornerY = 0;
  GameAreaCorner(&cornerX, &cornerY);
  CDrawItem* land = DrawMapThingie::FindLandTileNearPoint(x - cornerX, y - cornerY);
  if (!land) return false;
  *mapX = land->x;
  *mapY = land->y;
  return true;
}

CDrawItem* DrawMapThingie::FindLandTileNearPoint(int32_t x, int32_t y) {
  const int32_t wx = x + DrawView::offsetX, wy = y + DrawView::offsetY;
  CDrawItem* best = nullptr;
  int32_t bestDistance = 9999;
  for (int32_t i = kVisibleCellCount - 1; i >= 0; --i)
    for (CDrawItem* item = CellList(g_visibleCells[size_t(i)]); item; item = item->nextDraw) {
      if (!item->IsLand() || wx < item->left || wx >= item->right || wy < item->top || wy >= item->bottom) continue;
      const int32_t distance =
          std::abs((item->left + item->right) / 2 - wx) + std::abs((item->top + item->bottom) / 2 - wy);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = item;
      }
    }
  return best;
}

// A frame bound whole may hold no rectangle yet: the steps that bound it
// announce none.
bool DrawManager::HasWorkToDraw() {
  return wholeScreenDirty || DirtyRectCount() > 0 || CheaperAsFullRedraw() || PreviewActive();
}

namespace {

// What the passes drew since the windows were last composed over them.
constexpr size_t kMostDrawnRects = 512;
std::vector<ScreenRect> g_drawnRects;
bool g_drawnKnown = true;

void KeepDrawnRects(int32_t gameWidth, int32_t gameHeight) {
  for (int32_t i = 0; i < DrawManager::DirtyRectCount(); ++i) {
    const ScreenRect& r = DrawManager::DirtyRectAt(i);
    const ScreenRect in{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, gameWidth),
                        std::min(r.bottom, gameHeight)};
    if (in.right > in.left && in.bottom > in.top) g_drawnRects.push_back(in);
  }
  if (g_drawnRects.size() > kMostDrawnRects) DrawManager::ForgetDrawnRects();
}

// The side of the window a strip brought in comes in at, when it is thin
// enough for a picture of that side to hold several like it: an upright
// strip spans the window's rows, a level one lies at its top or bottom.
bool SideOf(const ScreenRect& strip, int32_t gameWidth, int32_t gameHeight, DrawAhead::Side* side) {
  if (strip.top == 0 && strip.bottom == gameHeight) {
    if (2 * (strip.right - strip.left) > DrawAhead::kColumns) return false;
    if (strip.right == gameWidth && strip.left > 0) *side = DrawAhead::kRight;
    else if (strip.left == 0 && strip.right < gameWidth) *side = DrawAhead::kLeft;
    else return false;
    return true;
  }
  if (2 * (strip.bottom - strip.top) > DrawAhead::kRows) return false;
  if (strip.bottom == gameHeight && strip.top > 0) *side = DrawAhead::kBottom;
  else if (strip.top == 0 && strip.bottom < gameHeight) *side = DrawAhead::kTop;
  else return false;
  return true;
}

// Draws the picture of `side` over `world` (world-screen) as the window's
// own rectangles are drawn, lit.
void DrawAheadOf(RedrawServices& s, DrawAhead::Side side, const ScreenRect& world) {
  // Mobiles whose steps were put off take their places first (what that
  // announces beyond the window is in the picture drawn now).
  AnimatingMobiles::SettleFor(world);
  uint16_t* const base = DrawAhead::Start(side, world, DrawView::offsetX, DrawView::offsetY);
  if (!base) return;
  static FrameItems frame;
  static std::vector<ScreenRect> rects(1);
  rects[0] = world;
  CollectFrameItems(world, rects, &frame);
  const ScreenRect r = WindowRect(world);
  uint16_t* const buffer = g_DrawingBase;
  const RectPiece piece{r.top, r.bottom, base};
  g_DrawingBase = base;
  DrawFrameRect(r, &piece, 1, frame);
  s.LightRect(r, g_Config.coloredLighting != 0);
  g_DrawingBase = buffer;
  SetDrawTarget(buffer, g_Screen.gameAreaWidth);
  DrawAhead::Drawn(side);
}

// The strips the scrolls brought in since the last frame, copied from the
// pictures drawn ahead where they hold them: a picture is drawn first
// where none does and the walk may go on. What changed in a picture since
// it was drawn is left to draw as any changed rectangle.
void ServeIncomingStrips(RedrawServices& s, int32_t gameWidth, int32_t gameHeight) {
  static std::vector<ScreenRect> strips;
  static std::vector<DrawAhead::Piece> pieces;
  static std::vector<ScreenRect> stale;
  DrawManager::TakeIncomingStrips(&strips);
  const ScreenRect window = WorldRect(ScreenRect{0, 0, gameWidth, gameHeight});
  for (const ScreenRect& strip : strips) {
    const ScreenRect world = WorldRect(strip);
    if (!DrawAhead::Covers(world, &pieces, &stale)) {
      DrawAhead::Side side;
      if (!DrawAhead::MayDraw() || !SideOf(strip, gameWidth, gameHeight, &side)) continue;
      DrawAheadOf(s, side, DrawAhead::BandFor(side, world, window));
      if (!DrawAhead::Covers(world, &pieces, &stale)) continue;
    }
    for (const DrawAhead::Piece& p : pieces) DrawManager::CopyToRing(WindowRect(p.world), p.from, DrawAhead::Pitch());
    if (!DrawManager::StripServed(strip)) continue;
    DrawAhead::CountCopy();
    g_drawnRects.push_back(strip);
    for (const ScreenRect& r : stale) DrawManager::RedrawDrawnAhead(WindowRect(r));
  }
}

}  // namespace

bool DrawManager::TakeDrawnRects(std::vector<ScreenRect>* rects) {
  const bool known = g_drawnKnown;
  rects->swap(g_drawnRects);
  g_drawnRects.clear();
  g_drawnKnown = true;
  return known;
}

void DrawManager::ForgetDrawnRects() {
  g_drawnRects.clear();
  g_drawnKnown = false;
}

namespace {

// A frame bound whole drawn over the kept layer (render/KeptLayer.h): the
// layer copied, then the items it does not hold drawn over it in draw
// order, each keeping only the pixels that no item of the layer drawn
// after it wrote last. Lit as any rectangle is, after.
KeptLayer g_layer;

// What the layer was drawn from besides its items; it is used only while
// all of this stays the same, and the options, compared as their bytes up
// to the texts kept apart from them.
struct LayerStamp {
  uint64_t changes = 0, data = 0;
  uint32_t state = 0, range = 0;
  int32_t offsetX = 0, offsetY = 0, width = 0, height = 0, pitch = 0, cornerX = 0, cornerY = 0;
  bool operator==(const LayerStamp&) const = default;
};

size_t OptionBytes() {
  return size_t(reinterpret_cast<const char*>(&g_Config.journalSaveFile) - reinterpret_cast<const char*>(&g_Config));
}
bool SameOptions(const std::vector<char>& kept) {
  return kept.size() == OptionBytes() && std::memcmp(kept.data(), &g_Config, kept.size()) == 0;
}
void KeepOptions(std::vector<char>* kept) {
  const char* from = reinterpret_cast<const char*>(&g_Config);
  kept->assign(from, from + OptionBytes());
}

// The stamp the layer stands for, and whether it could be built for it; the
// stamp of the last frame bound whole that was not drawn over the layer.
struct StampedLayer {
  LayerStamp stamp;
  std::vector<char> options;
  bool known = false;
  bool Holds(const LayerStamp& now) const { return known && stamp == now && SameOptions(options); }
  void Take(const LayerStamp& now) {
    stamp = now;
    KeepOptions(&options);
    known = true;
  }
};
StampedLayer g_layerFor, g_lastBound;
bool g_layerUsable = false;

// Per visible place: the count of the layer's items that come before the
// cell's in draw order, the count of its own, how many entries its list
// held, and whether any of them was not the layer's (a cell whose list
// holds only the layer's items is passed over without reading them).
struct LayerPlace {
  uint32_t base = 0, count = 0;
  size_t entries = 0;
  bool others = false;
};
constexpr size_t kUnwalked = SIZE_MAX;
std::array<LayerPlace, kVisibleCellCount> g_layerPlaces;
// The layer's items in draw order (item n + 1 at n): a frame tells them
// from the rest of a cell's list by their address, in their order, without
// reading them.
std::vector<const CDrawItem*> g_layerItems;
// The places whose cells' bounds met the window when the layer was built,
// and the count of bounds grown then (CellBuckets::Growths): while no bounds
// grew, no other cell can hold an item that meets the window.
std::vector<int16_t> g_layerWalk;
uint32_t g_layerGrowths = 0;

// The room around an item's rectangle it may write in: land writes a pixel
// or two past its rectangle.
constexpr int32_t kLayerRoom = 4;

// An item of the frame the layer does not hold: what a full redraw draws
// just before it of the layer's items, and its rectangle in the window.
struct LayerMover {
  CDrawItem* item;
  KeptLayer::Key after;
  ScreenRect rect;
};

// An item drawn as DrawOnlyRect draws it: the layer's items into the
// layer, the movers over it.
void DrawItemOfOnlyRect(CDrawItem* item, const ScreenRect& rect, const CObj::ArtDrawFrame& now) {
  if (!CellItems::DrawsAsObject(item)) return DrawItemClipped(item, rect, item->IsHidden());
  CObj* obj = static_cast<CObj*>(item);
  if (obj->CObj::IsHidden()) return DrawItemClipped(item, rect, true);
  obj->DrawPlanned(obj->PlanArtDraw(obj->Look().tileFlags, now), rect);
}

// Whether a layer item's draw writes its pixels plainly (false: it may
// blend); false with `known` unset for a draw the layer cannot hold.
bool LayerItemPlain(CDrawItem* item, const CObj::ArtDrawFrame& now, bool* known) {
  *known = true;
  if (!CellItems::DrawsAsObject(item)) return true;
  CObj* obj = static_cast<CObj*>(item);
  if (obj->CObj::IsHidden()) return true;
  const CObj::ArtDraw plan = obj->PlanArtDraw(obj->Look().tileFlags, now);
  if (plan.kind == CObj::ArtDraw::kThroughCircle) *known = false;
  if (plan.kind != CObj::ArtDraw::kArt) return true;
  return plan.span == SpanCopy || plan.span == SpanHueOpaque || plan.span == SpanPartialHueOpaque ||
         plan.span == SpanRecolourBlood;
}

bool BuildLayer(const ScreenRect& whole) {
  ++KeptLayer::builds;
  g_layer.StartBuild(whole.right, whole.bottom, g_Screen.gameAreaWidth);
  const ScreenRect world = WorldRect(whole);
  const CObj::ArtDrawFrame now = CObj::ArtDrawFrame::Now();
  uint32_t n = 0;
  bool good = true;
  g_layerItems.clear();
  g_layerWalk.clear();
  g_layerGrowths = CellBuckets::Growths();
  for (int32_t i = 0; i < kVisibleCellCount && good; ++i) {
    LayerPlace& place = g_layerPlaces[size_t(i)];
    place = LayerPlace{n, 0, kUnwalked, false};
    const DrawMapThingie::TableCell c = CellAt(i);
    if (!Meets(DrawMapThingie::cellBounds[c.row][c.column], world)) continue;
    g_layerWalk.push_back(int16_t(i));
    const std::vector<CellItems::Entry>& entries = CellItems::Of(c.row, c.column);
    place.entries = entries.size();
    for (size_t k = 0; k < entries.size() && good; ++k) {
      const CellItems::Entry& e = entries[k];
      if (!KeptLayer::Holds(e)) {
        place.others = true;
        continue;
      }
      const ScreenRect r = e.Rect();
      if (!Meets(r, world)) continue;
      ++n;
      ++place.count;
      CDrawItem* item = e.Item();
      g_layerItems.push_back(item);
      bool known = true;
      const bool plain = LayerItemPlain(item, now, &known);
      const ScreenRect w = WindowRect(r);
      const ScreenRect around{w.left - kLayerRoom, w.top - kLayerRoom, w.right + kLayerRoom, w.bottom + kLayerRoom};
      good = known && g_layer.AddItem(around, !plain, [&] { DrawItemOfOnlyRect(item, whole, now); });
    }
  }
  return g_layer.FinishBuild() && good;
}

// The items of the frame the layer does not hold, in draw order; false
// when the layer's items are not those it was built with.
bool FindLayerMovers(const ScreenRect& world, std::vector<LayerMover>* movers) {
  movers->clear();
  // The cells whose lists are read: a cell a band was linked into since
  // would be listed again (CellItems), which reads every item of it; here
  // the lists are followed, a link deep at a time across all the cells, so
  // that the waits for their items (scattered in memory) overlap.
  static std::vector<int32_t> places;
  static std::vector<CDrawItem*> next, lists;
  constexpr int32_t kDeepest = 16;
  places.clear();
  auto consider = [&](int32_t i) {
    const DrawMapThingie::TableCell c = CellAt(i);
    if (!Meets(DrawMapThingie::cellBounds[c.row][c.column], world)) return;
    const LayerPlace& place = g_layerPlaces[size_t(i)];
    if (!place.others && CellItems::Listed(c.row, c.column) &&
        CellItems::Of(c.row, c.column).size() == place.entries)
      return;
    places.push_back(i);
  };
  if (CellBuckets::Growths() == g_layerGrowths) {
    for (int16_t i : g_layerWalk) consider(i);
  } else {
    for (int32_t i = 0; i < kVisibleCellCount; ++i) consider(i);
  }
  const size_t count = places.size();
  next.resize(count);
  lists.assign(count * kDeepest, nullptr);
  for (size_t k = 0; k < count; ++k) {
    const DrawMapThingie::TableCell c = CellAt(places[k]);
    next[k] = DrawMapThingie::table[c.row][c.column];
  }
  for (int32_t depth = 0; depth < kDeepest; ++depth) {
    bool any = false;
    for (CDrawItem* item : next)
      if (item) __builtin_prefetch(item);
    for (size_t k = 0; k < count; ++k)
      if (CDrawItem* item = next[k]) {
        lists[k * kDeepest + size_t(depth)] = item;
        next[k] = item->nextDraw;
        any = true;
      }
    if (!any) break;
  }
  for (size_t k = 0; k < count; ++k) {
    const LayerPlace& place = g_layerPlaces[size_t(places[k])];
    uint32_t n = place.base;
    const uint32_t end = place.base + place.count;
    auto take = [&](CDrawItem* item) {
      if (n < end && item == g_layerItems[n]) {
        ++n;
        return;
      }
      // (An item of the layer's kinds that is not one of its items meets
      // nothing: the layer holds every one that meets the window.)
      const ScreenRect r = item->Rect();
      if (Meets(r, world)) movers->push_back(LayerMover{item, KeptLayer::Key(n), WindowRect(r)});
    };
    for (int32_t depth = 0; depth < kDeepest && lists[k * kDeepest + size_t(depth)]; ++depth)
      take(lists[k * kDeepest + size_t(depth)]);
    for (CDrawItem* item = next[k]; item; item = item->nextDraw) take(item);
    if (n != end) return false;
  }
  return true;
}

// A band draws its owner clipped to its rows, over the owner's columns.
ScreenRect MoverWrites(const LayerMover& m) {
  ScreenRect r = m.rect;
  if (m.item->IsBigMobComponent())
    if (const CContainerObj* owner = static_cast<CBigMobComponent*>(m.item)->owner) {
      r.left = std::min(r.left, owner->left - DrawView::offsetX);
      r.right = std::max(r.right, owner->right - DrawView::offsetX);
    }
  return r;
}

// A mobile, or a band of one: drawn by CMobile::DrawClip.
bool DrawsMobile(CDrawItem* item) {
  if (item->IsMobile()) return true;
  if (!item->IsBigMobComponent()) return false;
  CContainerObj* owner = static_cast<CBigMobComponent*>(item)->owner;
  return owner && owner->IsMobile();
}

// Draws the frame bound whole over the kept layer, building the layer
// first on the second frame bound whole in a row with the same stamp;
// false, having drawn nothing, when the frame is to be drawn the old way.
// Kept out of the redraw's own code, which every frame runs.
[[gnu::noinline]] bool DrawBoundFrameOverLayer(RedrawServices& s, int32_t gameWidth, int32_t gameHeight) {
  const ScreenRect whole{0, 0, gameWidth, gameHeight};
  uint16_t* buffer = BackBufferPixels();
  if (!buffer || DrawManager::DirtyRectCount() != 1 || !(DrawManager::DirtyRectAt(0) == whole) ||
      DrawManager::RingOffset() != 0 || DrawManager::roofCutAway)
    return false;
  const uint32_t state = g_keptState.ForFrame();
  if (state == 0) return false;
  LayerStamp now{KeptLayer::Changes(),
                 DataChanges::Count(),
                 state,
                 g_keptState.RangeColour() ? g_keptState.Range() : 0,
                 DrawView::offsetX,
                 DrawView::offsetY,
                 gameWidth,
                 gameHeight,
                 g_Screen.gameAreaWidth,
                 DrawMapThingie::maskedCornerX,
                 DrawMapThingie::maskedCornerY};
  if (!g_layerFor.Holds(now)) {
    // Built for a view that held still over two frames: a frame whose
    // world keeps changing would build it for nothing.
    const bool again = g_lastBound.Holds(now);
    g_lastBound.Take(now);
    if (!again) return false;
    g_layerUsable = BuildLayer(whole) && g_layer.Pays();
    // The art drawn stays what it was if the build made the data caches
    // let go of some.
    now.data = DataChanges::Count();
    g_layerFor.Take(now);
    g_DrawingBase = buffer;
    SetDrawTarget(nullptr, 0);
  }
  if (!g_layerUsable) return false;
  const ScreenRect world = WorldRect(whole);
  static std::vector<LayerMover> movers;
  if (!FindLayerMovers(world, &movers)) {
    g_layerFor.known = false;
    return false;
  }
  for (const LayerMover& m : movers)
    if (g_layer.MeetsBlend(MoverWrites(m))) return false;

  // The copy writes every pixel of a band a scroll left.
  ScreenRect band;
  DrawManager::TakeUnclearedBand(&band);
  CBigMobComponent::plansHold = true;
  g_DrawingBase = buffer;
  StartFrameRect(whole);
  const uint64_t changes = CellItems::ChangeCount();
  const uint32_t growths = CellBuckets::Growths();
  const CObj::ArtDrawFrame art = CObj::ArtDrawFrame::Now();
  KeptLayer::FigureKeys& keyed = KeptLayer::figureKeys;
  // The layer is copied a band of rows at a time, just before the movers
  // that reach them (they come down the window in draw order), so that
  // their draws find those rows in the caches.
  int32_t copied = 0;
  bool grew = false;
  auto copyTo = [&](int32_t bottom) {
    if (bottom <= copied) return;
    g_layer.CopyRows(buffer, copied, bottom);
    copied = bottom;
  };
  for (const LayerMover& m : movers) {
    const ScreenRect writes = MoverWrites(m);
    copyTo(std::max(writes.bottom, m.item->bottom - DrawView::offsetY) + KeptLayer::kBlock);
    // A mover in front of everything it meets is drawn as it is; a mobile's
    // kept figure asks the keys as it writes; anything else of a mobile's,
    // and every other kind, is followed by the layer put back.
    const bool front = g_layer.InFront(writes, m.after);
    const int64_t unkeyed = KeptLayer::unkeyedDraws;
    if (!front && DrawsMobile(m.item)) keyed = KeptLayer::FigureKeys{g_layer.Keys(), buffer, m.after};
    DrawItemOfOnlyRect(m.item, whole, art);
    const bool allKeyed = keyed.keys && KeptLayer::unkeyedDraws == unkeyed;
    keyed = KeptLayer::FigureKeys{};
    // (A mobile whose frames its draw read in may have grown, past the
    // rows copied too: the frame is then drawn again.)
    ScreenRect wrote = writes;
    Widen(&wrote, WindowRect(m.item->Rect()));
    grew = grew || wrote.bottom > copied;
    if (allKeyed || (front && wrote == writes)) continue;
    g_layer.PutBackFront(buffer, wrote, m.after);
  }
  copyTo(gameHeight);
  // Something linked by a draw: the frame is drawn again the old way, over
  // every pixel.
  if (grew || CellItems::ChangeCount() != changes || CellBuckets::Growths() != growths) {
    g_layerFor.known = false;
    DrawOnlyRect(whole);
  } else {
    ++KeptLayer::framesDrawn;
  }
  g_DrawingBase = buffer;
  s.LightRect(whole, g_Config.coloredLighting != 0);
  ForgetFrameLights();
  KeepDrawnRects(gameWidth, gameHeight);
  CBigMobComponent::plansHold = false;
  return true;
}

}  // namespace

void DrawManager::RedrawDirtyRects() {
  ++CBigMobComponent::redrawPass;
  // Mobiles that the view came near since their animation steps were put
  // off take their places (and dirty them) before anything is collected.
  AnimatingMobiles::SettleForView();
  RedrawServices& s = RedrawServicesSlot::Get();
  if (PreviewActive()) PlacePreviewUnderPointer(s);

  bool boundWhole = !wholeScreenDirty && CheaperAsFullRedraw();
  if (boundWhole) DrawBoundFrameWhole();
  boundWhole = boundWhole && !wholeScreenDirty;
  const bool drawnWhole = boundWhole || wholeScreenDirty;
  if (wholeScreenDirty) {
    // The game window may have changed size since the request; the whole
    // window of now is what needs drawing.
    ClearDirtyRects();
    wholeScreenDirty = false;
    const ScreenRect whole{0, 0, GetGameWindowWidth(), GetGameWindowHeight()};
    DirtyRect(&whole);
  }

  uint16_t* buffer = BackBufferPixels();
  const int32_t w = g_Screen.gameAreaWidth;
  const int64_t size = int64_t(w) * g_Screen.gameAreaHeight;
  const int32_t gameWidth = std::min(GetGameWindowWidth(), w);
  const int32_t gameHeight = std::min(GetGameWindowHeight(), g_Screen.gameAreaHeight);
  // A frame drawn whole skips its items' announcements: nothing drawn
  // ahead holds after it.
  DrawAhead::NewFrame();
  // Nor is anything drawn ahead under the death screen (it darkens the
  // window in place and announcements wait for its end), through the
  // circle of transparency (it places its pixels by the window's) or with
  // a placement preview (put in the world for this frame alone).
  if (drawnWhole || !buffer || GraphicManager::DeathScreenCounter != 0 || g_Config.useCircleTrans ||
      PreviewActive()) {
    static std::vector<ScreenRect> unused;
    TakeIncomingStrips(&unused);
    DrawAhead::Forget();
  } else {
    ServeIncomingStrips(s, gameWidth, gameHeight);
  }
  if (boundWhole && DrawBoundFrameOverLayer(s, gameWidth, gameHeight)) {
    // Drawn, lit and kept as drawn there.
  } else if (buffer && DirtyRectCount() > 0) {
    CBigMobComponent::plansHold = true;
    static FrameItems frame;
    static std::vector<ScreenRect> worldRects;
    const bool one = DirtyRectCount() == 1;
    if (!one) {
      worldRects.clear();
      for (int32_t i = 0; i < DirtyRectCount(); ++i) worldRects.push_back(WorldRect(DirtyRectAt(i)));
      CollectFrameItems(ScreenRect{DrawView::offsetX, DrawView::offsetY, DrawView::offsetX + gameWidth,
                                   DrawView::offsetY + gameHeight},
                        worldRects, &frame);
    }
    auto inWindow = [&](ScreenRect r) {
      r.left = std::max(r.left, 0);
      r.top = std::max(r.top, 0);
      r.right = std::min(r.right, gameWidth);
      r.bottom = std::min(r.bottom, gameHeight);
      return r;
    };
    // Many rectangles share one gathering of the lights over them.
    if (!one && AmbientLightLevel(g_Config.coloredLighting != 0) != 0) {
      static std::vector<ScreenRect> lit;
      lit.clear();
      for (int32_t i = 0; i < DirtyRectCount(); ++i) lit.push_back(inWindow(DirtyRectAt(i)));
      GatherFrameLights(lit, g_Config.coloredLighting != 0);
    }
    const int64_t wrap = size - RingOffset();
    // A rectangle lies on one side of the wrap point, so every pixel of it
    // is at base + y * w + x without further wrapping.
    auto baseOf = [&](const ScreenRect& r) {
      const int64_t first = int64_t(r.top) * w + r.left;
      return buffer + RingOffset() - (first >= wrap ? size : 0);
    };
    // The items were collected for the rectangles the frame started with;
    // one that drawing added or grew (a mobile whose frames were read in
    // changes its rectangle) is drawn from the table itself.
    const size_t collectedFor = one ? 0 : worldRects.size();
    auto collected = [&](int32_t i) {
      return size_t(i) < collectedFor && worldRects[size_t(i)] == WorldRect(DirtyRectAt(i));
    };
    // Two collected rectangles of the same columns, one right above the
    // other (a walking step's upright strip, cut where the ring wraps), are
    // drawn as one in two pieces: the items they share are planned and cut
    // by the cover once.
    static std::vector<int32_t> partner;
    partner.assign(collectedFor, -1);
    for (size_t i = 0; i < collectedFor; ++i)
      for (size_t j = i + 1; partner[i] < 0 && j < collectedFor; ++j) {
        const ScreenRect& a = worldRects[i];
        const ScreenRect& b = worldRects[j];
        if (partner[j] < 0 && a.left == b.left && a.right == b.right && (a.bottom == b.top || b.bottom == a.top)) {
          partner[i] = int32_t(j);
          partner[j] = int32_t(i);
        }
      }
    static std::vector<bool> drawnAlready;
    drawnAlready.assign(collectedFor, false);
    auto light = [&](const ScreenRect& r, uint16_t* base) {
      g_DrawingBase = base;
      s.LightRect(r, g_Config.coloredLighting != 0);
      g_DrawingBase = buffer;
    };
    // The rectangle drawn at i: alone, or with its partner as one in two
    // pieces (the upper one first); false for one not drawn from the
    // collected items.
    auto drawnAt = [&](int32_t i, ScreenRect* upper, ScreenRect* lower) {
      const ScreenRect r = inWindow(DirtyRectAt(i));
      *upper = *lower = r;
      if (!collected(i)) return false;
      const int32_t j = size_t(i) < partner.size() ? partner[size_t(i)] : -1;
      if (j > i && collected(j)) {
        const ScreenRect o = inWindow(DirtyRectAt(j));
        if (o.left == r.left && o.right == r.right && o.bottom > o.top && (o.top == r.bottom || o.bottom == r.top)) {
          *upper = r.top < o.top ? r : o;
          *lower = r.top < o.top ? o : r;
        }
      }
      return true;
    };
    // A band the scroll left uncleared is cleared by the draw of the
    // rectangle that is the band (a walking step's upright strip), where it
    // draws every pixel anyway; any other way, it is cleared first.
    ScreenRect band;
    int32_t bandAt = -1;
    if (TakeUnclearedBand(&band)) {
      for (int32_t i = 0; bandAt < 0 && size_t(i) < collectedFor; ++i) {
        ScreenRect upper, lower;
        // (One drawn with its partner before it is not drawn at i.)
        if (partner[size_t(i)] >= 0 && partner[size_t(i)] < i) continue;
        if (drawnAt(i, &upper, &lower) && ScreenRect{upper.left, upper.top, upper.right, lower.bottom} == band)
          bandAt = i;
      }
      if (bandAt < 0) ClearRingRect(band);
    }
    for (int32_t i = 0; i < DirtyRectCount(); ++i) {
      if (size_t(i) < drawnAlready.size() && drawnAlready[size_t(i)]) continue;
      ScreenRect upper, lower;
      const bool fromFrame = drawnAt(i, &upper, &lower);
      bool uncleared = i == bandAt;
      // (A draw before may have changed the list under the band's rectangle.)
      if (uncleared && !(fromFrame && ScreenRect{upper.left, upper.top, upper.right, lower.bottom} == band)) {
        ClearRingRect(band);
        uncleared = false;
      }
      const ScreenRect r = upper;
      if (r.right <= r.left || r.bottom <= r.top) continue;
      g_DrawingBase = baseOf(r);
      if (!fromFrame) {
        DrawOnlyRect(r);
        light(r, baseOf(r));
        continue;
      }
      if (!(lower == upper)) {
        const RectPiece pieces[2] = {{upper.top, upper.bottom, baseOf(upper)},
                                     {lower.top, lower.bottom, baseOf(lower)}};
        DrawFrameRect(ScreenRect{r.left, upper.top, r.right, lower.bottom}, pieces, 2, frame, uncleared);
        light(upper, pieces[0].base);
        light(lower, pieces[1].base);
        drawnAlready[size_t(partner[size_t(i)])] = true;
        continue;
      }
      const RectPiece piece{r.top, r.bottom, g_DrawingBase};
      DrawFrameRect(r, &piece, 1, frame, uncleared);
      light(r, baseOf(r));
    }
    ForgetFrameLights();
    KeepDrawnRects(gameWidth, gameHeight);
    CBigMobComponent::plansHold = false;
  }
  // A scroll whose strips were not announced (the death screen runs) has
  // its band cleared all the same, as what came in at the edge.
  if (ScreenRect band; buffer && TakeUnclearedBand(&band)) ClearRingRect(band);
  wholeScreenDirty = false;
  ClearDirtyRects();

  if (PreviewActive()) {
    // Removing the preview's objects dirties their rectangles for the next
    // frame; there may be many.
    largeList = true;
    ClearMultiPreviewObjects();
    largeList = false;
  }
}

void DrawManager::DrawWorldRect(const ScreenRect& rect) {
  ++CBigMobComponent::redrawPass;
  AnimatingMobiles::SettleForView();
  FrameItems frame;
  const ScreenRect world = WorldRect(rect);
  CollectFrameItems(world, {world}, &frame);
  DrawFrameRect(rect, frame);
}

void DrawManager::DirtyItemsChangingRange(int32_t x0, int32_t y0, int32_t range0, int32_t x1, int32_t y1,
                                          int32_t range1, bool force) {
  // The window and the bands drawn ahead beyond its edges.
  const ScreenRect world{DrawView::offsetX - DrawAhead::kColumns, DrawView::offsetY - DrawAhead::kRows,
                         DrawView::offsetX + GetGameWindowWidth() + DrawAhead::kColumns,
                         DrawView::offsetY + GetGameWindowHeight() + DrawAhead::kRows};
  AnimatingMobiles::SettleFor(world);
  for (int16_t cell : g_visibleCells)
    for (CDrawItem* item = CellList(cell); item; item = item->nextDraw) {
      if (!MeetsWorldRect(item, world)) continue;
      if (item->IsHidden() && !IsTranslucentHidden(item)) continue;
      const bool a = item->IsWithinRange(range0, x0, y0);
      const bool b = item->IsWithinRange(range1, x1, y1);
      if (a != b || (force && !b)) CDrawItem::InvalidateRect(item);
    }
}
