#include "render/BigMobComponent.h"

#include <algorithm>

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "render/CellItems.h"
#include "render/DrawView.h"
#include "render/MobileDraw_local.h"
#include "world/Mobile.h"
#include "world/WorldObject.h"

namespace {

bool IsFreedLink(const void* p) { return reinterpret_cast<uintptr_t>(p) == kFreedPointer; }

// The band of one component, made and linked.
void AddBand(CContainerObj* owner, int32_t cellX, int32_t cellY, int32_t bandTop, int32_t bandBottom) {
  auto* part = new CBigMobComponent(cellX & kDrawTableMask, cellY & kDrawTableMask, bandTop, bandBottom, owner);
  // Linked with the owner's iso position kept: the component stands for a
  // piece of the owner, only its cell is its own.
  part->LinkIntoCell(part->x, part->y);
}

}  // namespace

CBigMobComponent::CBigMobComponent(int32_t cellX, int32_t cellY, int32_t top_, int32_t bottom_,
                                   CContainerObj* myOwner)
    : bandTop(top_), bandBottom(bottom_), owner(myOwner) {
  if (!myOwner) KOReport::fatal("CBigMobComponent::CBigMobComponent: myOwner == NULL\n");
  x = int16_t(cellX);
  y = int16_t(cellY);
  left = myOwner->left;
  right = myOwner->right;
  top = bandTop;
  bottom = bandBottom;
  isoColumn = myOwner->isoColumn;
  isoRow = x + y;
  drawZ = myOwner->drawZ;
  nextMobComp = myOwner->bigMobComponents;
  if (nextMobComp) nextMobComp->prevMobComp = this;
  myOwner->bigMobComponents = this;
}

CBigMobComponent::~CBigMobComponent() {
  if (inDrawList) {
    RemoveFromCell(x, y,
                   "CDrawItem::RemoveFromDrawList(): code would have asserted because "
                   "'DrawMapThingie::table[locY][locX] == this' evaluates to 0. A creature part was "
                   "not the head of its cell; the whole table was searched.\n");
    // Its address may hold the next item made: told as more than a band's
    // move, so that a mobile that knew it as its next item looks again.
    CellItems::Changed(linkedCell);
  }
  if (IsFreedLink(nextMobComp)) {
    KOReport::warning("CBigMobComponent::~CBigMobComponent: nextMobComp == "
                      "reinterpret_cast<CBigMobComponent*>(0xdddddddd) ... code would have crashed. continuing...\n");
  } else if (nextMobComp) {
    nextMobComp->prevMobComp = prevMobComp;
  }
  if (IsFreedLink(prevMobComp)) {
    KOReport::warning("CBigMobComponent::~CBigMobComponent: prevMobComp == "
                      "reinterpret_cast<CBigMobComponent*>(0xdddddddd) ... code would have crashed. continuing...\n");
  } else if (prevMobComp) {
    prevMobComp->nextMobComp = IsFreedLink(nextMobComp) ? nullptr : nextMobComp;
  } else if (IsFreedLink(owner)) {
    KOReport::warning("CBigMobComponent::~CBigMobComponent: owner == "
                      "reinterpret_cast<CContainerObj*>(0xdddddddd) ... code would have crashed. continuing...\n");
  } else if (owner && owner->bigMobComponents == this) {
    owner->bigMobComponents = IsFreedLink(nextMobComp) ? nullptr : nextMobComp;
  }
  owner = nullptr;
  nextMobComp = prevMobComp = nullptr;
  nextDraw = prevDraw = nullptr;
  inDrawList = 0;
}

void CBigMobComponent::Release() {
  if (IsFreedLink(owner)) {
    KOReport::warning("CBigMobComponent::Release: owner == reinterpret_cast<CContainerObj*>(0xdddddddd) ... code "
                      "would have crashed. continuing...\n");
    return;
  }
  delete this;
}

void CBigMobComponent::DrawClip(const ScreenRect* clip) {
  if (!clip) KOReport::fatal("CBigMobComponent::DrawClip: r == NULL\n");
  ScreenRect band = *clip;
  band.top = std::max(clip->top, bandTop - DrawView::offsetY);
  band.bottom = std::min(clip->bottom, bandBottom - DrawView::offsetY);
  if (band.top >= band.bottom || !owner) return;
  // Most bands of a rider lie below all its frames: told from its kept plan
  // without the set-up of its draw.
  if (owner->IsMobile() && BandDrawsNothing(static_cast<CMobile*>(owner), band)) return;
  drawingComponent = true;
  owner->DrawClip(&band);
  drawingComponent = false;
}

bool CBigMobComponent::DirtiedWithOwner() const {
  return owner && owner->inDrawList && left >= owner->left && right <= owner->right &&
         top >= owner->top && bottom <= owner->bottom;
}

bool CBigMobComponent::IsHidden() {
  if (!owner) return true;
  // A rider's bands are asked in the redraw that drew the rider just before:
  // its look through five cells for a roof need not be made again for each.
  if (owner->IsMobile() && ShownInThisRedraw(static_cast<CMobile*>(owner))) return false;
  return owner->IsHidden();
}

namespace {

// Calls `band(cellX, cellY, top, bottom)` for each band of an owner, in the
// order they are made.
template <class Band>
void ForEachBand(int32_t column, int32_t row, int32_t baseLine, int32_t bottom, bool mountBand, Band band) {
  if (baseLine >= bottom) return;
  if (mountBand) band(column + 1, row + 1, baseLine - 22, std::min(bottom, baseLine + 22));
  // At most one band per row of the table: a wild rectangle cannot flood it.
  for (int32_t i = 0; baseLine + 44 * i < bottom && i < kDrawTableSize; ++i)
    band(column + 1 + i, row + 1 + i, baseLine + 44 * i, std::min(bottom, baseLine + 44 * i + 44));
}

// A band is linked just before its cell's first land item (at the end
// without one), with that item's draw height. The owner's bands made after
// it into the same cell come between it and that item.
bool StandsWhereMakingPuts(const CBigMobComponent* part, const CBigMobComponent* nextMade) {
  if (!part->LandKnownIn(part->linkedCell)) {
    CDrawItem* r = DrawMapThingie::table[part->y & kDrawTableMask][part->x & kDrawTableMask];
    for (; r && r != part; r = r->nextDraw)
      if (r->IsLand()) return false;
    if (!r) return false;
  }
  CDrawItem* next = part->nextDraw;
  if (nextMade && nextMade->x == part->x && nextMade->y == part->y) return next == nextMade;
  if (next && !next->IsLand()) return false;
  return part->drawZ == (next ? next->drawZ : part->owner->drawZ);
}

}  // namespace

void CBigMobComponent::MakeComponents(CContainerObj* owner, int32_t column, int32_t row, int32_t baseLine,
                                      int32_t bottom, bool mountBand) {
  ForEachBand(column, row, baseLine, bottom, mountBand, [owner](int32_t x, int32_t y, int32_t top, int32_t bottom) {
    AddBand(owner, x, y, top, bottom);
  });
}

namespace {

// The owner's bands in the order they were made (its list holds the newest
// first); false when the list is not one of linked bands of this owner.
constexpr size_t kMostBands = kDrawTableSize + 1;
bool MadeBands(CContainerObj* owner, CBigMobComponent* (&made)[kMostBands], size_t* count) {
  *count = 0;
  for (CBigMobComponent* part = owner->bigMobComponents; part; part = part->nextMobComp) {
    if (IsFreedLink(part) || *count == kMostBands || !part->inDrawList || part->owner != owner) return false;
    made[(*count)++] = part;
  }
  std::reverse(made, made + *count);
  return true;
}

}  // namespace

namespace {

// A band's rows, and its owner's columns and draw column.
void TakeExtents(CBigMobComponent* part, const CContainerObj* owner, int32_t top, int32_t bottom) {
  part->bandTop = part->top = top;
  part->bandBottom = part->bottom = bottom;
  part->left = owner->left;
  part->right = owner->right;
  part->isoColumn = owner->isoColumn;
}

}  // namespace

CBigMobComponent::Kept CBigMobComponent::BandsKept(CContainerObj* owner, int32_t column, int32_t row,
                                                   int32_t baseLine, int32_t bottom, bool mountBand, bool wanted) {
  CBigMobComponent* made[kMostBands];
  size_t count = 0;
  if (!MadeBands(owner, made, &count)) return Kept::kNone;
  size_t i = 0;
  bool same = true;
  // Where a band is linked depends on its cell alone (and on the items
  // there), not on its extents.
  if (wanted)
    ForEachBand(column, row, baseLine, bottom, mountBand, [&](int32_t x, int32_t y, int32_t, int32_t) {
      same = same && i < count && made[i]->x == (x & kDrawTableMask) && made[i]->y == (y & kDrawTableMask);
      ++i;
    });
  if (!same || i != count) return Kept::kNone;
  for (size_t k = 0; k < count; ++k)
    if (!StandsWhereMakingPuts(made[k], k + 1 < count ? made[k + 1] : nullptr)) return Kept::kInCells;
  return Kept::kInPlace;
}

void CBigMobComponent::DirtyBands(CContainerObj* owner) {
  for (CBigMobComponent* part = owner->bigMobComponents; part && !IsFreedLink(part); part = part->nextMobComp)
    part->DirtyIfShown();
}

void CBigMobComponent::FollowOwner(CContainerObj* owner, int32_t column, int32_t row, int32_t baseLine,
                                   int32_t bottom, bool mountBand) {
  CBigMobComponent* made[kMostBands];
  size_t count = 0;
  if (!MadeBands(owner, made, &count)) return;
  size_t i = 0;
  ForEachBand(column, row, baseLine, bottom, mountBand, [&](int32_t, int32_t, int32_t top, int32_t bottom) {
    if (i < count) TakeExtents(made[i++], owner, top, bottom);
  });
  for (size_t k = 0; k < count; ++k) DrawMapThingie::GrowCellBounds(made[k]->x, made[k]->y, made[k]->Rect());
}

void CBigMobComponent::UnlinkBands(CContainerObj* owner) {
  for (CBigMobComponent* part = owner->bigMobComponents; part && !IsFreedLink(part); part = part->nextMobComp)
    if (part->inDrawList) part->RemoveFromCell(part->x, part->y, "CBigMobComponent::UnlinkBands: a creature part was "
                                                                "not the head of its cell; the whole table was "
                                                                "searched.\n");
}

void CBigMobComponent::RelinkBands(CContainerObj* owner, int32_t column, int32_t row, int32_t baseLine,
                                   int32_t bottom, bool mountBand) {
  CBigMobComponent* made[kMostBands];
  size_t count = 0;
  for (CBigMobComponent* part = owner->bigMobComponents; part && !IsFreedLink(part) && count < kMostBands;
       part = part->nextMobComp)
    made[count++] = part;
  std::reverse(made, made + count);
  size_t i = 0;
  // As the constructor and the link of a band made anew set them.
  ForEachBand(column, row, baseLine, bottom, mountBand, [&](int32_t, int32_t, int32_t top, int32_t bottom) {
    if (i == count) return;
    CBigMobComponent* part = made[i++];
    TakeExtents(part, owner, top, bottom);
    part->isoRow = part->x + part->y;
    part->drawZ = owner->drawZ;
    part->LinkIntoCell(part->x, part->y);
  });
}

void CBigMobComponent::ReleaseComponents(CContainerObj* owner) {
  while (CBigMobComponent* part = owner->bigMobComponents) {
    if (IsFreedLink(part)) break;
    part->Release();
    // A part that could not leave the list (its owner link was corrupt)
    // is abandoned rather than released again.
    if (owner->bigMobComponents == part) break;
  }
  owner->bigMobComponents = nullptr;
}
