/*
 * Builds, places and tears down the statics a multi is made of, kept as a doubly linked list
 * hanging from the multi's dynamic object. The two builders, one fed by a layout and one by a
 * design, free the old list, attach a new one and pass each record through AddMultiComponent,
 * which needs the list already attached. Building stores offsets from the base point; moveTo turns
 * them into map positions. The placed flag carries that state between the builders, moveTo and
 * UpdateMultiPosition, which does nothing when the multi already stands where it is wanted.
 */
#include "world/MultiComponents.h"

#include <algorithm>
#include <vector>

#include "app/MemoryManager.h"
#include "data/MultiLayouts.h"
#include "world/ObjectPools.h"
#include "world/WorldObject.h"

void MultiComponentList::append(CObj* object, int16_t x, int16_t y, int16_t z) {
  auto* node = new MultiComponentNode{object, x, y, z, nullptr, tail};
  if (tail)
    tail->next = node;
  else
    head = node;
  tail = node;
}

// Only mends the chain: the caller still has to release the object and delete the node. A missing
// neighbour means the node was an end, so head or tail moves instead.
void MultiComponentList::unlink(MultiComponentNode* node) {
  if (node->prev)
    node->prev->next = node->next;
  else
    head = node->next;
  if (node->next)
    node->next->prev = node->prev;
  else
    tail = node->prev;
}

int32_t MultiComponentList::count() const {
  int32_t n = 0;
  for (const MultiComponentNode* node = head; node; node = node->next) ++n;
  return n;
}

void MultiComponentList::clear() {
  if (keepComponents) return;
  // Reads head afresh each round, since unlink has moved it on. A component released elsewhere
  // leaves a null reference, and then only its node is freed.
  while (MultiComponentNode* node = head) {
    unlink(node);
    if (CObj* obj = node->object.get()) obj->Release();
    delete node;
  }
  placed = false;
  multiNumber = -1;
}

MultiComponentList::~MultiComponentList() {
  clear();
  // A kept list's components belong to the world list now; only the nodes
  // go with the list.
  while (MultiComponentNode* node = head) {
    unlink(node);
    delete node;
  }
}

// Positions are worked out from the new base and the stored offset, not from where a component
// last stood: base 100 with offset -3 gives 97. A node whose object is gone is passed over and
// stays in the list.
void MultiComponentList::moveTo(int32_t x, int32_t y, int32_t z) {
  for (MultiComponentNode* node = head; node; node = node->next) {
    CObj* obj = node->object.get();
    if (!obj) continue;
    // A component still in the world leaves its old position before it gets the new one.
    if (!obj->notInWorld) obj->RemoveFromWorld();
    obj->PlaceAt(int16_t(x + node->x), int16_t(y + node->y), int16_t(z + node->z));
  }
  placed = true;
}

MultiComponentNode* MultiComponentList::find(int32_t x, int32_t y, int32_t z, uint16_t graphic) {
  for (MultiComponentNode* node = head; node; node = node->next)
    if (node->x == x && node->y == y && node->z == z && node->object && node->object->graphic == graphic)
      return node;
  return nullptr;
}

void MultiComponentList::removeAt(int32_t x, int32_t y, int32_t z) {
  for (MultiComponentNode* node = head; node;) {
    // Read before the node may be deleted below.
    MultiComponentNode* next = node->next;
    if (node->x == x && node->y == y && node->z == z) {
      unlink(node);
      if (CObj* obj = node->object.get()) obj->Release();
      delete node;
    }
    node = next;
  }
}

bool MultiComponentList::remove(uint16_t graphic, uint16_t hue, int32_t x, int32_t y, int32_t z) {
  for (MultiComponentNode* node = head; node; node = node->next) {
    CObj* obj = node->object.get();
    if (node->x != x || node->y != y || node->z != z || !obj || obj->graphic != graphic ||
        obj->hue != hue)
      continue;
    unlink(node);
    obj->Release();
    delete node;
    return true;
  }
  return false;
}

void MultiComponentList::exportTo(MultiExportTarget* grid) const {
  if (!grid) return;
  grid->Clear();
  for (const MultiComponentNode* node = head; node; node = node->next)
    if (const CObj* obj = node->object.get()) grid->AddComponent(node->x, node->y, node->z, obj->graphic);
}

// The first record is used up by the object itself: its offset and flags are ignored and it gets
// no node, so a layout of three records yields at most two components.
void AddMultiComponent(CDynamicObj* object, MapPoint offset, uint16_t graphic, int32_t* extent, bool first,
                       int32_t flags, uint16_t hue) {
  MultiComponentList* list = object->multiComponents;
  if (first) {
    object->graphic = graphic;
    object->ApplyArtSubstitution(false);
    object->hue = object->effectiveHue = hue;
    if (list) list->owner = object;
    return;
  }
  if (flags != kMultiComponentBuilt || !list) return;
  CObj* component = NewStaticObj(graphic);
  if (!component) return;
  // The layout names the graphic itself: no season substitute.
  component->graphic = graphic & 0x3FFF;
  component->ApplyArtSubstitution(false);
  component->SetMultiComponent();
  list->append(component, offset.x, offset.y, offset.z);
  AddMultiComp(component);
  *extent = std::max(*extent, MapManager::GetDistanceTo(MapPoint{}, offset.x, offset.y));
  component->hue = component->effectiveHue = hue;
}

void FreeMultiComponents(CDynamicObj* object) {
  delete object->multiComponents;
  object->multiComponents = nullptr;
}

bool LoadMultiComponents(int32_t multi, CDynamicObj* object) {
  std::vector<MultiLayoutRecord> records;
  // The layout is fetched before the old list is freed, so a failed lookup leaves the object as it
  // was.
  if (!IsLivePointer(object) || !MvizaRenager::getMultiComponents(multi, &records)) return false;
  FreeMultiComponents(object);
  auto* list = new MultiComponentList(object, multi);
  object->multiComponents = list;
  list->placed = true;
  int32_t extent = 0;
  for (size_t i = 0; i < records.size(); ++i) {
    const MultiLayoutRecord& r = records[i];
    AddMultiComponent(object, MapPoint{r.x, r.y, r.z}, r.graphic, &extent, i == 0, r.flags, 0);
  }
  list->extent = extent;
  // The components have offsets but do not yet stand at the multi's position; false keeps
  // UpdateMultiPosition from returning early.
  list->placed = false;
  return true;
}

void SetMultiComponents(CDynamicObj* object, const MultiDesignComponent* components, size_t count) {
  if (!IsLivePointer(object)) return;
  // Read before the old list goes. Carrying the number over lets a later UpdateMultiPosition for
  // the same multi keep the design instead of loading the layout over it. Without an earlier list
  // it is -1.
  const int32_t multi = object->multiComponents ? object->multiComponents->multiNumber : -1;
  FreeMultiComponents(object);
  auto* list = new MultiComponentList(object, multi);
  object->multiComponents = list;
  list->placed = true;
  int32_t extent = 0;
  for (size_t i = 0; i < count; ++i) {
    const MultiDesignComponent& c = components[i];
    AddMultiComponent(object, MapPoint{c.x, c.y, c.z}, c.graphic, &extent, i == 0, kMultiComponentBuilt, c.hue);
  }
  list->extent = extent;
  list->placed = false;
  object->MoveTo(object->x, object->y, object->z);
  object->MoveMultiComponents(object->x, object->y, object->z);
}

void UpdateMultiPosition(CDynamicObj* object, MapPoint position, int32_t multi) {
  if (object->multiComponents && object->multiComponents->multiNumber != multi) FreeMultiComponents(object);
  // Reached with no list either because there was none or because the line above dropped another
  // multi's. If no layout is found, the object moves alone.
  if (!object->multiComponents && !LoadMultiComponents(multi, object)) {
    object->MoveTo(position.x, position.y, position.z);
    return;
  }
  const MultiComponentList* list = object->multiComponents;
  if (list->placed && object->inDrawList && !object->notInWorld && object->x == position.x &&
      object->y == position.y && object->z == position.z)
    return;
  object->MoveTo(position.x, position.y, position.z);
  object->MoveMultiComponents(position.x, position.y, position.z);
}
