// The component list of a multi object (a house or a boat): the statics it
// is made of, each with its offset from the multi's base point.
//
// The list is built from the multi's layout (LoadMultiComponents) or from a
// house design (SetMultiComponents). Its components are plain statics
// flagged as multi components and registered on the world's multi list, so
// that the map's block window never releases them and the range pass places
// and removes them as the player comes and goes. The list owns them: clearing
// it releases them, unless the world clearing has asked it to keep them
// because it releases them itself through the world list.
#pragma once

#include <cstdint>

#include "app/MemoryManager.h"
#include "world/MapManager.h"

class CObj;
class CDynamicObj;

// One component of a house design: what the design packets and the multi
// cache hold (10 bytes in the design's form).
struct MultiDesignComponent {
  uint16_t graphic = 0;
  uint16_t hue = 0;
  int16_t x = 0, y = 0, z = 0;
  bool operator==(const MultiDesignComponent&) const = default;
};

// A component's object is a pooled static the list made; once the list is
// kept (its components handed to the world list) others may release it, so
// it is held by a live reference.
struct MultiComponentNode {
  LiveRef<CObj> object;
  int16_t x = 0, y = 0, z = 0;   // offset from the multi's base point
  MultiComponentNode* next = nullptr;
  MultiComponentNode* prev = nullptr;
};

// What a house-design grid takes from a component list.
class MultiExportTarget {
 public:
  virtual ~MultiExportTarget() = default;
  virtual void Clear() = 0;
  virtual void AddComponent(int16_t x, int16_t y, int16_t z, uint16_t graphic) = 0;
};

class MultiComponentList {
 public:
  MultiComponentList(CDynamicObj* owner, int32_t multi) : owner(owner), multiNumber(multi) {}
  ~MultiComponentList();
  MultiComponentList(const MultiComponentList&) = delete;
  MultiComponentList& operator=(const MultiComponentList&) = delete;

  // Releases every component and frees the nodes, unless the keep flag is
  // set; then nothing happens.
  void clear();
  void setKeepComponents(bool keep) { keepComponents = keep; }
  // Every component out of the world and placed again at base + offset.
  void moveTo(int32_t x, int32_t y, int32_t z);
  // The component at the offset whose object has the graphic, or null.
  MultiComponentNode* find(int32_t x, int32_t y, int32_t z, uint16_t graphic);
  // Removes and releases every component at the offset.
  void removeAt(int32_t x, int32_t y, int32_t z);
  // Removes and releases the first component matching all five; false when
  // none does.
  bool remove(uint16_t graphic, uint16_t hue, int32_t x, int32_t y, int32_t z);
  // Clears the grid, then hands it every component.
  void exportTo(MultiExportTarget* grid) const;
  // A dynamic object with a component list is never released when its cell
  // leaves the draw-list window.
  bool canRelease() const { return false; }

  // Appends a node for a made component.
  void append(CObj* object, int16_t x, int16_t y, int16_t z);
  int32_t count() const;

  MultiComponentNode* head = nullptr;
  MultiComponentNode* tail = nullptr;
  CDynamicObj* owner = nullptr;
  // The layout it was built from; -1 when built from a design.
  int32_t multiNumber = -1;
  bool keepComponents = false;
  // The largest tile distance of a component from the base point.
  int32_t extent = 0;
  // Set once the components stand at the multi's position (and while the
  // list is being built).
  bool placed = false;

 private:
  void unlink(MultiComponentNode* node);
};

// One step of both builders: the first record gives the object itself its
// graphic; a later one with flags 1 becomes a component at the offset.
void AddMultiComponent(CDynamicObj* object, MapPoint offset, uint16_t graphic, int32_t* extent, bool first,
                       int32_t flags, uint16_t hue);
// Builds the object's list from multi layout `multi`; false when the multi
// has no layout (the object keeps its old list then).
bool LoadMultiComponents(int32_t multi, CDynamicObj* object);
// Builds the object's list from design components (the first gives the
// object its graphic) and places it at the object's position.
void SetMultiComponents(CDynamicObj* object, const MultiDesignComponent* components, size_t count);
// Keeps a multi's components in step with its position: the list of another
// multi is dropped, a missing list is built, and the object moves with its
// components unless both already stand there.
void UpdateMultiPosition(CDynamicObj* object, MapPoint position, int32_t multi);
// Clears and frees an object's list.
void FreeMultiComponents(CDynamicObj* object);
