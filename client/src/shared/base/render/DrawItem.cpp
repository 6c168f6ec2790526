// The draw item's base operations and the draw-list table.
//
// Ordering within a cell (insertion, step 5): ascending draw z; at equal
// draw z land goes after land but before everything else, other items go
// after everything of their draw z, a flat multi part (floor tiles of
// houses and boats) goes before every item of its draw z, and a creature
// component goes just before the cell's first land item. Corpses and
// mobiles link after everything of lower or equal draw z.
//
// Prunes and relinks release or re-add items while they walk; releasing one
// item can destroy others (a mobile takes the effects aimed at it along), so
// those walks first detach what they will handle and watch for items
// destroyed on the way (DrawItemWatch) instead of following stale links.
#include "render/DrawItem.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/Facet.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "render/BigMobComponent.h"
#include "render/CellBuckets.h"
#include "render/CellItems.h"
#include "render/DrawManager.h"
#include "render/DrawView.h"
#include "render/KeptLayer.h"
#include "render/LandTile.h"
#include "render/ObjectDraw.h"
#include "render/SeatedMobiles.h"
#include "render/UnderPlayer.h"
#include "render/WorldPick.h"
#include "world/TileData.h"
#include "world/WorldObject.h"

CDrawItem* DrawMapThingie::table[kDrawTableSize][kDrawTableSize] = {};
int32_t DrawMapThingie::cornerX = -128;
int32_t DrawMapThingie::cornerY = -128;
int32_t DrawMapThingie::maskedCornerX = 0;
int32_t DrawMapThingie::maskedCornerY = 0;
int32_t DrawMapThingie::prunedCellCount = 0;
// Zero until the first Clear: bounds grown from {0, 0, 0, 0} still hold
// every item linked.
ScreenRect DrawMapThingie::cellBounds[kDrawTableSize][kDrawTableSize] = {};
ScreenRect DrawMapThingie::linkedBounds = DrawMapThingie::kNoBounds;
bool DrawMapThingie::chairLinked[kDrawTableSize][kDrawTableSize] = {};
bool DrawMapThingie::bridgeLinked[kDrawTableSize][kDrawTableSize] = {};

namespace {

const char kBaseRemoveWarning[] =
    "CDrawItem::RemoveFromDrawList(): code would have asserted because 'DrawMapThingie::table[locY][locX] == "
    "this' evaluates to 0. The item was not the head of its cell; the whole table was searched.\n";

bool IsFreedBlock(const CDrawItem* item) { return reinterpret_cast<uintptr_t>(item) == kFreedBlockFill; }

CDrawItem*& CellHead(int32_t column, int32_t row) {
  return DrawMapThingie::table[row & kDrawTableMask][column & kDrawTableMask];
}

int16_t CellIndex(int32_t column, int32_t row) {
  return int16_t((row & kDrawTableMask) * kDrawTableSize + (column & kDrawTableMask));
}

// A list of items being handled by a table walk. An item destroyed while
// the walk runs is blanked out of every open watch, so the walk skips it.
class DrawItemWatch {
 public:
  DrawItemWatch() : outer_(open_) { open_ = this; }
  ~DrawItemWatch() { open_ = outer_; }
  DrawItemWatch(const DrawItemWatch&) = delete;
  DrawItemWatch& operator=(const DrawItemWatch&) = delete;

  std::vector<CDrawItem*> items;

  static void Forget(const CDrawItem* item) {
    for (DrawItemWatch* w = open_; w; w = w->outer_)
      for (CDrawItem*& p : w->items)
        if (p == item) p = nullptr;
  }

 private:
  DrawItemWatch* outer_;
  static inline DrawItemWatch* open_ = nullptr;
};

// Where a link of corpses and mobiles may start its search in a cell
// instead of at the head: `item` is in the cell's list and no item from the
// head to it is drawn higher than `maxDrawZ`. A crowd on one tile is linked
// after the last of its height, so a search from the head would walk the
// crowd at each link; from here it passes only what was linked after.
// Kept by every link and unlink of this file: an item linked elsewhere in
// the cell raises the bound, the item taken out hands its place to the one
// before it.
struct ScanStart {
  CDrawItem* item = nullptr;
  int32_t maxDrawZ = 0;
};
ScanStart g_scanStarts[kDrawTableCells];

void ForgetScanStarts() {
  for (ScanStart& s : g_scanStarts) s = ScanStart{};
}

void NoteLinkedInCell(int16_t cell, const CDrawItem* item) {
  ScanStart& s = g_scanStarts[size_t(cell)];
  if (s.item) s.maxDrawZ = std::max(s.maxDrawZ, item->drawZ);
}

void NoteUnlinkedFromCell(const CDrawItem* item) {
  if (item->linkedCell < 0 || item->linkedCell >= kDrawTableCells) return;
  ScanStart& s = g_scanStarts[size_t(item->linkedCell)];
  if (s.item == item) s.item = item->prevDraw;
}

// Takes an item out of a cell list without dirtying it.
void DetachFromCell(CDrawItem*& head, CDrawItem* item) {
  NoteUnlinkedFromCell(item);
  CellItems::Changed(item->linkedCell);
  KeptLayer::NoteLink(item);
  if (item->nextDraw) item->nextDraw->prevDraw = item->prevDraw;
  if (item->prevDraw)
    item->prevDraw->nextDraw = item->nextDraw;
  else if (head == item)
    head = item->nextDraw;
  item->nextDraw = nullptr;
  item->prevDraw = nullptr;
  item->inDrawList = 0;
}

void InsertAfter(CDrawItem*& head, CDrawItem* prev, CDrawItem* item) {
  if (prev) {
    item->prevDraw = prev;
    item->nextDraw = prev->nextDraw;
    if (prev->nextDraw) prev->nextDraw->prevDraw = item;
    prev->nextDraw = item;
  } else {
    item->prevDraw = nullptr;
    item->nextDraw = head;
    if (head) head->prevDraw = item;
    head = item;
  }
}

// A flat part of a multi: its floor must go under everything else of its
// height, so it goes first.
bool IsFlatMultiPart(CDrawItem* item) {
  if (!item->IsObj()) return false;
  CObj* obj = static_cast<CObj*>(item);
  return obj->IsMultiComponent() && GetTileHeight(obj->graphic) <= 1;
}

}  // namespace

CDrawItem::CDrawItem() : checkWord(MemoryManager::VALID_OBJECT_BIT_PATTERN) { LiveObjects::Add(this); }

CDrawItem::~CDrawItem() {
  if (inDrawList) RemoveFromCell(x + CellShift(), y - CellShift(), kBaseRemoveWarning);
  DrawItemWatch::Forget(this);
  ForgetPointerPickOf(this);
  checkWord = 0;
  left = top = right = bottom = 0;
  nextDraw = prevDraw = nullptr;
  LiveObjects::Remove(this);
}

void CDrawItem::operator delete(CDrawItem* item, std::destroying_delete_t) {
  void* block = dynamic_cast<void*>(item);
  LiveObjects::Remove(item);
  item->~CDrawItem();
  ::operator delete(block);
}

void CDrawItem::Release() { delete this; }
void CDrawItem::DrawClip(const ScreenRect*) {}
void CDrawItem::ComputeRect() {}

void CDrawItem::AddToDrawList() {
  if (inDrawList) RemoveFromDrawList();
  drawZ = z;
  SetIsoPosition();
  LinkIntoCell(x, y);
}

void CDrawItem::RemoveFromDrawList() {
  if (!inDrawList) return;
  RemoveFromCell(x + CellShift(), y - CellShift(), kBaseRemoveWarning);
}

bool CDrawItem::IsObj() { return false; }
bool CDrawItem::IsLand() { return false; }
bool CDrawItem::IsStretchedLand() { return false; }
bool CDrawItem::IsMobile() { return false; }
bool CDrawItem::IsPlayer() { return false; }
bool CDrawItem::IsDropOnScroll() { return true; }
bool CDrawItem::IsContainer() { return false; }
bool CDrawItem::IsMissile() { return false; }
bool CDrawItem::IsBigMobComponent() { return false; }
bool CDrawItem::IsHidden() { return inDrawList == 0; }
uint32_t CDrawItem::GetTileFlags() { return 0; }
int32_t CDrawItem::GetTopZ() { return z; }
int32_t CDrawItem::GetBaseZ() { return z; }
int32_t CDrawItem::GetZAt(int32_t) { return z; }
void CDrawItem::RemoveFromWorld() {}

bool CDrawItem::IsWithinRange(int32_t range, int32_t tileX, int32_t tileY) {
  return std::abs(tileX - x) <= range && std::abs(tileY - y) <= range;
}

bool CDrawItem::IsInRangeOfPlayer(int32_t range) { return IsWithinRange(range, DrawView::centreX, DrawView::centreY); }

bool CDrawItem::IsInUpdateRange() { return IsInRangeOfPlayer(PlayerUpdateRange()); }

bool CDrawItem::CanRelease() { return true; }

void CDrawItem::InvalidateRect(CDrawItem* item) {
  if (!item || IsFreedBlock(item) || !item->inDrawList) return;
  KeptLayer::NoteChanged(item);
  const UnderPlayer::OwnAnnouncement own(item);
  DirtyRect(ScreenRect{item->left - DrawView::offsetX, item->top - DrawView::offsetY,
                       item->right - DrawView::offsetX, item->bottom - DrawView::offsetY});
}

void CDrawItem::DirtyIfShown() {
  if (IsFreedBlock(this) || !inDrawList || WholeViewDirty()) return;
  if (IsBigMobComponent() && static_cast<CBigMobComponent*>(this)->DirtiedWithOwner()) return;
  // Hidden foliage is still drawn, see-through: its changes show.
  if (IsHidden() && !IsTranslucentHidden(this)) return;
  InvalidateRect(this);
}

void CDrawItem::SetIsoPosition() {
  isoRow = x + y;
  isoColumn = x - y + DrawView::viewColumn;
}

int32_t CDrawItem::CellShift() { return IsContainer() ? static_cast<CContainerObj*>(this)->cellShift : 0; }

void CDrawItem::LinkIntoCell(int32_t column, int32_t row) {
  const int32_t shift = CellShift();
  CDrawItem*& head = CellHead(column + shift, row - shift);
  CDrawItem* prev = nullptr;
  const bool band = IsBigMobComponent();
  if (band) {
    auto* part = static_cast<CBigMobComponent*>(this);
    const int32_t cell = CellIndex(column + shift, row - shift);
    if (part->LandKnownIn(cell) && part->landAfter) {
      drawZ = part->landAfter->drawZ;
      prev = part->landAfter->prevDraw;
    } else {
      CDrawItem* r = head;
      for (; r; r = r->nextDraw) {
        if (r->IsLand()) {
          drawZ = r->drawZ;
          break;
        }
        prev = r;
      }
      part->landAfter = r;
      part->landFoundAt = CellItems::ChangeCount();
      part->landCell = cell;
    }
  } else {
    const bool flat = IsFlatMultiPart(this);
    const bool land = IsLand();
    for (CDrawItem* r = head; r; r = r->nextDraw) {
      if (flat && r->drawZ == drawZ) continue;
      if (r->drawZ > drawZ) break;
      if (r->drawZ == drawZ && land && !r->IsLand()) break;
      prev = r;
    }
    if (!land) DrawMapThingie::NoteLinked(this, column + shift, row - shift);
  }
  InsertAfter(head, prev, this);
  linkedCell = CellIndex(column + shift, row - shift);
  NoteLinkedInCell(linkedCell, this);
  CellItems::Changed(linkedCell, band);
  KeptLayer::NoteLink(this);
  inDrawList = 1;
  ComputeRect();
  DrawMapThingie::GrowCellBounds(column + shift, row - shift, Rect());
  DirtyIfShown();
}

void CDrawItem::LinkAtShiftedCell(int32_t column, int32_t row, int32_t* outColumn, int32_t* outRow) {
  inDrawList = 1;
  ComputeRect();
  const int32_t shift = CellShift();
  column = (column + shift) & kDrawTableMask;
  row = (row - shift) & kDrawTableMask;
  if (outColumn) *outColumn = column;
  if (outRow) *outRow = row;
  CDrawItem*& head = CellHead(column, row);
  const int16_t cell = CellIndex(column, row);
  ScanStart& start = g_scanStarts[size_t(cell)];
  // After the last item of lower or equal draw z: every item up to the
  // scan start is, when this one is drawn no lower than they are.
  const bool fromStart = start.item && drawZ >= start.maxDrawZ;
  CDrawItem* prev = fromStart ? start.item : nullptr;
  for (CDrawItem* r = fromStart ? start.item->nextDraw : head; r && drawZ >= r->drawZ; r = r->nextDraw) prev = r;
  InsertAfter(head, prev, this);
  // Every item from the head to this one is drawn no higher than it.
  start = ScanStart{this, drawZ};
  linkedCell = cell;
  CellItems::Changed(linkedCell, false, IsMobile());
  KeptLayer::NoteLink(this);
  DrawMapThingie::NoteLinked(this, column, row);
  DrawMapThingie::GrowCellBounds(column, row, Rect());
  DirtyIfShown();
}

void CDrawItem::RemoveFromCell(int32_t column, int32_t row, const char* warning) {
  DirtyIfShown();
  NoteUnlinkedFromCell(this);
  CellItems::Changed(linkedCell, IsBigMobComponent(), IsMobile());
  KeptLayer::NoteLink(this);
  if (nextDraw) nextDraw->prevDraw = prevDraw;
  if (prevDraw) {
    prevDraw->nextDraw = nextDraw;
  } else {
    CDrawItem*& head = CellHead(column, row);
    if (head == this) {
      head = nextDraw;
    } else {
      // The cell was computed from a state that changed since insertion;
      // the item is the head of some other cell.
      KOReport::warning("%s", warning);
      ForgetScanStarts();
      for (auto& rowHeads : DrawMapThingie::table)
        for (CDrawItem*& h : rowHeads)
          if (h == this) h = nextDraw;
    }
  }
  inDrawList = 0;
  prevDraw = nullptr;
  nextDraw = nullptr;
}

int32_t CDrawItem::ScreenXOfTile() const { return (x - y + DrawView::viewColumn) * kTileStepPixels - DrawView::offsetX; }

int32_t CDrawItem::ScreenYOfTile() const {
  return (x + y) * kTileStepPixels + (5 - z) * kZUnitPixels - DrawView::offsetY;
}

CDrawItem* DrawMapThingie::FindTopmostAt(int32_t x, int32_t y) {
  CDrawItem* r = CellHead(x, y);
  while (r && r->nextDraw) r = r->nextDraw;
  return r;
}

void DrawMapThingie::GrowCellBounds(int32_t column, int32_t row, const ScreenRect& r) {
  ScreenRect& bounds = cellBounds[row & kDrawTableMask][column & kDrawTableMask];
  // A crowd's frame changes mostly stay inside what their cells hold: then
  // nothing grows (the table's bounds and the buckets' lists hold the
  // cell's), and a walk drawing meanwhile has no cell to look at again.
  if (r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom) return;
  Widen(&bounds, r);
  Widen(&linkedBounds, r);
  CellBuckets::Grow(column, row, r);
}

void DrawMapThingie::NoteLinked(CDrawItem* item, int32_t column, int32_t row) {
  if (!item->IsObj() || item->IsMobile()) return;
  if (FindChairRow(static_cast<CObj*>(item)->graphic) >= 0)
    chairLinked[row & kDrawTableMask][column & kDrawTableMask] = true;
  if (item->GetTileFlags() & kTileFlagBridge) bridgeLinked[row & kDrawTableMask][column & kDrawTableMask] = true;
}

void DrawMapThingie::Clear() {
  ForgetPointerPick();
  ForgetScanStarts();
  for (auto& rowFlags : chairLinked)
    for (bool& f : rowFlags) f = false;
  for (auto& rowFlags : bridgeLinked)
    for (bool& f : rowFlags) f = false;
  for (auto& rowHeads : table)
    for (CDrawItem*& h : rowHeads) h = nullptr;
  for (auto& rowBounds : cellBounds)
    for (ScreenRect& b : rowBounds) b = kNoBounds;
  linkedBounds = kNoBounds;
  CellBuckets::Forget();
  CellItems::ForgetAll();
  KeptLayer::NoteCleared();
  maskedCornerX = maskedCornerY = 0;
  cornerX = cornerY = -128;
}

void DrawMapThingie::PruneCell(int32_t column, int32_t row) {
  ++prunedCellCount;
  CDrawItem*& head = CellHead(column, row);
  DrawItemWatch dropped;
  // Detach first: what the releases below destroy may be any item of this
  // cell, so the cell list is not walked again once releasing begins.
  for (CDrawItem* r = head, *next = nullptr; r; r = next) {
    next = r->nextDraw;
    if (!r->IsDropOnScroll() && !r->IsLand()) continue;   // statics stay
    DetachFromCell(head, r);
    dropped.items.push_back(r);
  }
  size_t playerIndex = dropped.items.size();
  for (size_t i = 0; i < dropped.items.size(); ++i) {
    CDrawItem* r = dropped.items[i];
    if (!r) continue;   // destroyed by an earlier release
    if (r->IsPlayer()) {
      RequestFullRedraw();
      playerIndex = i;
    } else if (r->CanRelease()) {
      r->Release();
    }
  }
  // The player never leaves the table.
  if (playerIndex < dropped.items.size() && dropped.items[playerIndex]) dropped.items[playerIndex]->AddToDrawList();
}

void DrawMapThingie::PruneAll() {
  for (int32_t row = 0; row < kDrawTableSize; ++row)
    for (int32_t column = 0; column < kDrawTableSize; ++column) PruneCell(column, row);
}

void DrawMapThingie::Recentre() {
  const int32_t newX = DrawView::centreX - 32;
  const int32_t newY = DrawView::centreY - 32;
  if (newX == cornerX && newY == cornerY) return;
  const int32_t width = GetMapWidthByFacet(g_CurrentFacetId);
  const int32_t height = GetMapHeightByFacet(g_CurrentFacetId);
  // Crossing the facet's edge: the stored corner is moved by one facet
  // size so that only the columns and rows that really left are pruned.
  if (cornerX + 32 < width) {
    if (cornerX >= width - 64 && newX < 0)
      cornerX -= width;
    else if (cornerX < 0 && newX > width - 64)
      cornerX += width;
    if (cornerY >= height - 64 && newY < 0)
      cornerY -= height;
    else if (cornerY < 0 && newY > height - 64)
      cornerY += height;
  }
  const int32_t dx = newX - cornerX;
  const int32_t dy = newY - cornerY;
  if (std::abs(dx) >= kDrawTableSize || std::abs(dy) >= kDrawTableSize) {
    PruneAll();
  } else {
    const int32_t fromX = dx > 0 ? cornerX : newX, toX = dx > 0 ? newX : cornerX;
    for (int32_t c = fromX; c < toX; ++c)
      for (int32_t row = 0; row < kDrawTableSize; ++row) PruneCell(c & kDrawTableMask, row);
    const int32_t fromY = dy > 0 ? cornerY : newY, toY = dy > 0 ? newY : cornerY;
    for (int32_t r = fromY; r < toY; ++r)
      for (int32_t column = 0; column < kDrawTableSize; ++column) PruneCell(column, r & kDrawTableMask);
  }
  cornerX = newX;
  cornerY = newY;
  maskedCornerX = newX & kDrawTableMask;
  maskedCornerY = newY & kDrawTableMask;
}

void DrawMapThingie::RelinkByGraphic(uint16_t graphic) {
  // Collected first: a relinked item may land in a later cell of the walk.
  DrawItemWatch found;
  for (int32_t row = 0; row < kDrawTableSize; ++row)
    for (int32_t column = 0; column < kDrawTableSize; ++column)
      for (CDrawItem* r = table[row][column]; r; r = r->nextDraw) {
        if (!r->IsObj() || r->IsMobile()) continue;
        CObj* obj = static_cast<CObj*>(r);
        if (uint16_t(obj->graphic + obj->graphicIncrement) == graphic) found.items.push_back(r);
      }
  for (CDrawItem* r : found.items) {
    if (!r) continue;
    r->RemoveFromDrawList();
    r->AddToDrawList();
  }
}

void DrawMapThingie::InvalidateLandById(uint16_t landId) {
  for (auto& rowHeads : table)
    for (CDrawItem* head : rowHeads)
      for (CDrawItem* r = head; r; r = r->nextDraw)
        if (r->IsLand() && (LandIdOf(r) & 0x7FFF) == (landId & 0x7FFF)) CDrawItem::InvalidateRect(r);
}
