/*
 * Shows a multi or a list of objects as temporary preview objects at a tile. A load fills the
 * manager's list with offsets, and Place then makes one CMultiPreviewObj for each entry. Those
 * objects link themselves into a static chain and outlive the list: dropping it leaves them
 * standing until ClearMultiPreviewObjects deletes them. The manager's currentZ is how Place hands
 * each new object its height.
 */
#include "world/MultiPreview.h"

#include <cstdio>

#include "data/MultiLayouts.h"
#include "house/HouseServices.h"
#include "world/TileData.h"

MultiPreviewManager* g_MultiPreview = nullptr;

namespace {

constexpr uint32_t kTranslucentTileFlag = 0x8;

}  // namespace

void StartMultiPreview() {
  if (!g_MultiPreview) g_MultiPreview = new MultiPreviewManager;
}

void StopMultiPreview() {
  if (!g_MultiPreview) return;
  g_MultiPreview->Clear();
  delete g_MultiPreview;
  g_MultiPreview = nullptr;
}

void MultiPreviewManager::NewList(const char* kind) {
  list_ = std::make_unique<PreviewList>();
  std::snprintf(list_->kind, sizeof list_->kind, "%s", kind);
}

// Offsets are stored relative to the given base, so a record at x 5 with base 2 becomes 3 and
// lands on 103 when placed at 100. A multi without a layout leaves the current list untouched.
bool MultiPreviewManager::LoadFromMulti(int32_t multi, int32_t baseX, int32_t baseY, int32_t baseZ) {
  std::vector<MultiLayoutRecord> records;
  if (!MvizaRenager::getMultiComponents(multi, &records)) return false;
  NewList("multi");
  list_->components.reserve(records.size());
  for (const MultiLayoutRecord& r : records)
    list_->components.push_back(
        PreviewComponent{int16_t(r.x - baseX), int16_t(r.y - baseY), int16_t(r.z - baseZ), r.graphic, 0});
  // Forgets the tile of the previous list's last placement.
  lastX = -1;
  loaded = true;
  return true;
}

bool MultiPreviewManager::LoadFromList(const std::vector<PreviewListRecord>& records, int32_t baseX, int32_t baseY,
                                       int32_t baseZ) {
  NewList("objlist");
  list_->components.reserve(records.size());
  for (const PreviewListRecord& r : records)
    list_->components.push_back(PreviewComponent{int16_t(r.x - baseX), int16_t(r.y - baseY), int16_t(r.z - baseZ),
                                                 uint16_t(r.graphic), uint16_t(r.hue)});
  lastX = -1;
  loaded = true;
  return true;
}

// Adds a fresh set of objects without removing an earlier one. The house tool decides the base
// height: the design tools take the low end of a level's range, anything else the highest object
// at the tile, which also marks the objects as standing on terrain.
void MultiPreviewManager::Place(int32_t x, int32_t y) {
  if (!list_) return;
  HouseDesignServices& house = HouseDesignServicesSlot::Get();
  const HouseTool mode = house.ToolMode();
  int32_t baseZ = 0, high = 0;
  uint8_t onTerrain = 0;
  if (mode == kToolPlace || mode == kToolWall || mode == kToolStairs) {
    house.LevelZRange(&baseZ, &high, -1);
  } else if (mode == kToolStairPiece) {
    house.LevelZRange(&baseZ, &high, house.IsOnDesignArea(x, y) ? 0 : -1);
  } else {
    baseZ = GetHighestObjZ(x, y);
    onTerrain = 1;
  }
  for (const PreviewComponent& c : list_->components) {
    // Must be set before the object is made, because its constructor reads it: base 7 and offset
    // 20 give 27.
    currentZ = baseZ + c.z;
    auto* obj = new CMultiPreviewObj(c.graphic, int16_t(x + c.x), int16_t(y + c.y), c.hue, onTerrain);
    CDrawItem::InvalidateRect(obj);
  }
  lastX = x;
  lastY = y;
  lastZ = baseZ;
}

void MultiPreviewManager::SetHue(uint16_t hue) {
  if (!list_) return;
  for (PreviewComponent& c : list_->components) c.hue = hue;
}

// True only when a list is there but not marked loaded, and that list is kept. A loaded list is
// dropped and the answer is false, as it is with no list.
bool MultiPreviewManager::Reset() {
  if (!list_) return false;
  if (!loaded) return true;
  list_.reset();
  currentZ = 0;
  loaded = false;
  return false;
}

void MultiPreviewManager::Clear() {
  list_.reset();
  currentZ = 0;
}

CMultiPreviewObj::CMultiPreviewObj(uint16_t newGraphic, int16_t tileX, int16_t tileY, uint16_t newHue, uint8_t data)
    : previewData(data) {
  graphic = newGraphic & 0x3FFF;
  graphicIncrement = 0;
  effectiveHue = newHue;
  ApplyArtSubstitution(false);
  previewNext = previewHead;
  if (previewHead) previewHead->previewPrev = this;
  previewHead = this;
  // Without an active manager the object finds its own height from the tile it stands on.
  const int32_t tileZ =
      g_MultiPreview && g_MultiPreview->Active() ? g_MultiPreview->currentZ : GetHighestObjZ(tileX, tileY);
  PlaceAt(tileX, tileY, int16_t(tileZ));
}

CMultiPreviewObj::~CMultiPreviewObj() {
  if (previewPrev)
    previewPrev->previewNext = previewNext;
  else if (previewHead == this)
    previewHead = previewNext;
  if (previewNext) previewNext->previewPrev = previewPrev;
  previewNext = previewPrev = nullptr;
}

void CMultiPreviewObj::DrawClip(const ScreenRect* clip) {
  // Off terrain the flags passed are 0, so the tile's own flags are left out too.
  DrawWithTileFlags(clip, previewData ? GetTileFlags() | kTranslucentTileFlag : 0);
}

void ClearMultiPreviewObjects() {
  // The destructor moves previewHead on, which is what ends the loop. The rectangle is dirtied
  // first, while the object still exists.
  while (CMultiPreviewObj* obj = CMultiPreviewObj::previewHead) {
    if (obj->inDrawList) CDrawItem::InvalidateRect(obj);
    delete obj;
  }
}
