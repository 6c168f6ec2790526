// Each draw-table cell's items and their rectangles, side by side in one
// block of memory, in the cell's list order.
//
// A walking step redraws a few thin strips; the cells they cross hold many
// more items than the strips meet, and each item lies somewhere else in
// memory, so testing their rectangles against the strips by following the
// cell's links costs a wait per item. Here a cell's items are listed again
// with their rectangles, made from the list at the first question after the
// list changed (an item linked into it or taken out, the table cleared), so
// that the test reads one block and only the items kept are touched.
//
// A rectangle is kept only for the kinds of item whose rectangle is set
// while they are linked and never after (land and plain objects): a
// mobile's or a creature band's changes in place as it steps, so theirs is
// read from the item at each question. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "render/DirtyRect.h"
#include "render/DrawItem.h"
#include "world/WorldObject.h"

class CellItems {
 public:
  // What the redraw needs to tell items apart, found when the list is
  // made: the first two kinds keep their rectangle here.
  enum Kind : uint8_t {
    // Drawn as its art (CObj::DrawClip), so that its plan (CObj::PlanArtDraw)
    // tells what it writes: a plain, dynamic or container object, not a
    // mobile, a corpse or a placement preview, which draw otherwise.
    kObject,
    kLand,
    kLiveLand,   // another kind that answers as land
    kMobile,
    kOther,
  };
  struct Entry {
    ScreenRect rect;   // as linked; not for a kind whose rectangle is read from the item
    uintptr_t at;      // the item, its kind in the low bits

    CDrawItem* Item() const { return reinterpret_cast<CDrawItem*>(at & ~kKindMask); }
    Kind KindOf() const { return Kind(at & kKindMask); }
    ScreenRect Rect() const { return KindOf() > kLand ? Item()->Rect() : rect; }
  };
  static constexpr uintptr_t kKindMask = 7;   // items are aligned to 8 bytes at least

  // Whether the item is of the kind kObject. The type's own record is
  // compared by address: one load, where comparing the records compares
  // their names.
  static bool DrawsAsObject(CDrawItem* item) {
    const std::type_info* kind = &typeid(*item);
    return kind == &typeid(CObj) || kind == &typeid(CDynamicObj) || kind == &typeid(CContainerObj);
  }

  // The list of the cell (row * 64 + column) changed, by a creature's band
  // linked or taken out when `band`, by a mobile when `mobile`; any other
  // value forgets every cell.
  static void Changed(int32_t cell, bool band = false, bool mobile = false) {
    if (cell >= 0 && cell < kDrawTableCells) {
      fresh_[size_t(cell)] = false;
      ++changes_;
      if (!band) changedAt_[size_t(cell)] = changes_;
      if (!band && !mobile) {
        changedApartFromMobilesAt_[size_t(cell)] = changes_;
        changesApartFromBandsAndMobiles_ = changes_;
      }
    } else {
      ForgetAll();
    }
  }
  static void ForgetAll();

  // The count of list changes so far, and its value at the last change of
  // the cell's list (row * 64 + column, 0-4095) other than a band's link
  // or removal (a band destroyed counts as more): a reader that took a
  // count after reading the list knows the list unchanged but for bands
  // while the cell's value is no greater. A crowd's step asks so where its
  // mobile stands without walking the cell again: the riders' bands of a
  // crowd standing close are taken out and linked again at every step, in
  // their owners' neighbours' cells, and a band is always linked right
  // before its cell's first land item.
  static uint64_t ChangeCount() { return changes_; }
  // The count at the last change of any cell's list other than a band's or
  // a mobile's link or removal: what is told of the items that stand still
  // holds while the people walk and step.
  static uint64_t ChangeCountApartFromBandsAndMobiles() {
    return std::max(changesApartFromBandsAndMobiles_, allChangedAt_);
  }
  static uint64_t ChangedApartFromBandsAt(int32_t cell) {
    return std::max(changedAt_[size_t(cell)], allChangedAt_);
  }
  // The same, mobiles' links and removals left out as well: what is told of
  // a cell's other items holds while a crowd on its tile steps.
  static uint64_t ChangedApartFromBandsAndMobilesAt(int32_t cell) {
    return std::max(changedApartFromMobilesAt_[size_t(cell)], allChangedAt_);
  }

  // Whether the cell's list is the one Of last listed: nothing linked into
  // it or taken out since.
  static bool Listed(int32_t row, int32_t column) { return fresh_[size_t(row * kDrawTableSize + column)]; }

  // The items of the cell (row and column of the table, each 0-63).
  static const std::vector<Entry>& Of(int32_t row, int32_t column) {
    const size_t cell = size_t(row * kDrawTableSize + column);
    if (!fresh_[cell]) Make(cell);
    return entries_[cell];
  }

 private:
  static void Make(size_t cell);
  static bool fresh_[kDrawTableCells];
  static inline uint64_t changes_ = 0, allChangedAt_ = 0, changesApartFromBandsAndMobiles_ = 0;
  static inline uint64_t changedAt_[kDrawTableCells] = {};
  static inline uint64_t changedApartFromMobilesAt_[kDrawTableCells] = {};
  static std::vector<Entry> entries_[kDrawTableCells];
};
