#include "render/CellItems.h"

#include <typeinfo>

#include "render/LandTile.h"
#include "world/WorldObject.h"

bool CellItems::fresh_[kDrawTableCells] = {};
std::vector<CellItems::Entry> CellItems::entries_[kDrawTableCells];

namespace {

// Only plain objects and land tiles keep their rectangle here: ComputeRect
// sets theirs, and only while they are linked, so the rectangle of the link
// holds until the next one. Told by the type's own record, so that a kind
// made from these (a mobile, a corpse) is not taken for them.
CellItems::Kind KindOf(CDrawItem* item) {
  if (CellItems::DrawsAsObject(item)) return CellItems::kObject;
  const std::type_info* kind = &typeid(*item);
  if (kind == &typeid(CLandTile) || kind == &typeid(CStretchedLandTile)) return CellItems::kLand;
  if (item->IsLand()) return CellItems::kLiveLand;
  return item->IsMobile() ? CellItems::kMobile : CellItems::kOther;
}

}  // namespace

void CellItems::ForgetAll() {
  for (bool& f : fresh_) f = false;
  allChangedAt_ = ++changes_;
}

void CellItems::Make(size_t cell) {
  std::vector<Entry>& entries = entries_[cell];
  entries.clear();
  const size_t row = cell / kDrawTableSize, column = cell % kDrawTableSize;
  for (CDrawItem* item = DrawMapThingie::table[row][column]; item; item = item->nextDraw)
    entries.push_back(Entry{item->Rect(), reinterpret_cast<uintptr_t>(item) | KindOf(item)});
  fresh_[cell] = true;
}
