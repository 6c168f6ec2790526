// The program-wide object lists, the serial index, and the connections of
// the tile-data rewrite and the animation update to them.
//
// FindObjectBySerial has callers everywhere, so the all-objects list keeps
// an index beside it: serial -> the first object of the list with that
// serial and the number of listed objects that have it. Serials are unique
// in practice; only when two listed objects share one is the list walked to
// find which comes first.
#include "world/WorldLists.h"

#include <unordered_map>

#include "data/AnimData.h"
#include "render/DrawItem.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldObject.h"
#include "world/WorldObjectServices.h"

namespace {

// The member pointers choose the link pair, so one template serves lists that thread the same
// object through different fields. A sole element has both links null just like an unlinked one,
// and only the comparison with head tells them apart.
template <class T, T* T::*Next, T* T::*Prev>
bool IsOn(const ObjList<T>& list, const T* obj) {
  return obj->*Prev != nullptr || list.head == obj;
}

// An object already on the list keeps its place; it is not moved to the front.
template <class T, T* T::*Next, T* T::*Prev>
void PushFront(ObjList<T>& list, T* obj) {
  if (IsOn<T, Next, Prev>(list, obj)) return;
  obj->*Prev = nullptr;
  obj->*Next = list.head;
  if (list.head)
    list.head->*Prev = obj;
  else
    list.tail = obj;
  list.head = obj;
}

template <class T, T* T::*Next, T* T::*Prev>
void PushBack(ObjList<T>& list, T* obj) {
  if (IsOn<T, Next, Prev>(list, obj)) return;
  obj->*Next = nullptr;
  obj->*Prev = list.tail;
  if (list.tail)
    list.tail->*Next = obj;
  else
    list.head = obj;
  list.tail = obj;
}

// With A, B, C listed, unlinking B sets C's prev to A and A's next to C. Unlinking a sole element
// takes both else branches and leaves head and tail null.
template <class T, T* T::*Next, T* T::*Prev>
void Unlink(ObjList<T>& list, T* obj) {
  if (!IsOn<T, Next, Prev>(list, obj)) return;
  if (obj->*Next)
    (obj->*Next)->*Prev = obj->*Prev;
  else
    list.tail = obj->*Prev;
  if (obj->*Prev)
    (obj->*Prev)->*Next = obj->*Next;
  else
    list.head = obj->*Next;
  // Cleared links make IsOn answer false, so a second Unlink returns early instead of patching
  // neighbours through stale pointers.
  obj->*Next = nullptr;
  obj->*Prev = nullptr;
}

// An entry exists only while count is at least 1, and first then points to a listed object.
struct SerialEntry {
  CDynamicObj* first = nullptr;
  int32_t count = 0;
};

std::unordered_map<uint32_t, SerialEntry>& SerialIndex() {
  // Never destroyed: objects may leave the list during static destruction.
  static auto* index = new std::unordered_map<uint32_t, SerialEntry>;
  return *index;
}

// Walks from the head. PushAll adds at the front, so the match is the most recently pushed object
// with that serial.
CDynamicObj* FirstListedWithSerial(uint32_t serial) {
  for (CDynamicObj* o = WorldLists::all.head; o; o = o->allNext)
    if (o->serial() == serial) return o;
  return nullptr;
}

// `atHead`: the object was just pushed, so it is the first of its serial.
void IndexAdd(CDynamicObj* obj, uint32_t serial, bool atHead) {
  // A serial not seen before gets a fresh entry with count 0, which the increment makes 1.
  SerialEntry& e = SerialIndex()[serial];
  ++e.count;
  // A second object pushed with a listed serial becomes first without a walk. One that takes over
  // a listed serial in place may stand behind the other, so the list decides.
  e.first = (e.count == 1 || atHead) ? obj : FirstListedWithSerial(serial);
}

// The object has already left the list (or has its new serial).
void IndexRemove(CDynamicObj* obj, uint32_t serial) {
  auto it = SerialIndex().find(serial);
  if (it == SerialIndex().end()) return;
  if (--it->second.count <= 0) {
    SerialIndex().erase(it);
  } else if (it->second.first == obj) {
    // The walk must not meet the departing object again, or the index would keep pointing to it.
    it->second.first = FirstListedWithSerial(serial);
  }
}

class WorldAnimatedList : public AnimatedObjectList {
 public:
  void* First() override { return WorldLists::animated.head; }
  void* Next(void* object) override { return Obj(object)->animNext; }
  uint32_t CheckWord(void* object) override { return Obj(object)->checkWord; }
  bool IsHidden(void* object) override { return Obj(object)->IsHidden(); }
  uint16_t Graphic(void* object) override { return Obj(object)->graphic; }
  // Increments above 127 wrap to negative: 255 is stored as -1.
  void SetArtIncrement(void* object, uint8_t increment) override {
    Obj(object)->graphicIncrement = int8_t(increment);
  }
  // CObj::AddToDrawList derives drawZ from graphic plus increment, so a changed increment affects
  // the draw order only once the object is linked again.
  void RemoveFromDrawList(void* object) override { Obj(object)->RemoveFromDrawList(); }
  void AddToDrawList(void* object) override { Obj(object)->AddToDrawList(); }

 private:
  static CObj* Obj(void* object) { return static_cast<CObj*>(object); }
};

WorldAnimatedList g_animatedList;

}  // namespace

// Contents lists use the same next and prev fields, so an object inside a container can pass for
// one on the world list. It has to leave its container before it comes here.
void WorldLists::AppendWorld(CObj* obj) {
  if (OnMulti(obj)) ++multiChanges;
  PushBack<CObj, &CObj::next, &CObj::prev>(world, obj);
}
// An object must still be on the multi list here for its removal to be counted, which is why
// teardown leaves the world before it calls RemoveMultiComp.
void WorldLists::UnlinkWorld(CObj* obj) {
  if (OnMulti(obj)) ++multiChanges;
  Unlink<CObj, &CObj::next, &CObj::prev>(world, obj);
}

void WorldLists::PushAll(CDynamicObj* obj) {
  // PushFront would ignore a repeat by itself, but IndexAdd would count the object twice.
  if (OnAll(obj)) return;
  PushFront<CDynamicObj, &CDynamicObj::allNext, &CDynamicObj::allPrev>(all, obj);
  IndexAdd(obj, obj->serial(), true);
  // Neither placed nor held yet: the next frame's range check looks at it.
  CObjectManager::NoteRangeChange(obj);
}

void WorldLists::UnlinkAll(CDynamicObj* obj) {
  if (!OnAll(obj)) return;
  // Unlinking comes before IndexRemove, whose walk for another holder of the serial would
  // otherwise find this object.
  Unlink<CDynamicObj, &CDynamicObj::allNext, &CDynamicObj::allPrev>(all, obj);
  IndexRemove(obj, obj->serial());
}

bool WorldLists::OnAll(const CDynamicObj* obj) {
  return IsOn<CDynamicObj, &CDynamicObj::allNext, &CDynamicObj::allPrev>(all, obj);
}

void WorldLists::PushMobile(CMobile* m) { PushFront<CMobile, &CMobile::mobileNext, &CMobile::mobilePrev>(mobiles, m); }
void WorldLists::UnlinkMobile(CMobile* m) { Unlink<CMobile, &CMobile::mobileNext, &CMobile::mobilePrev>(mobiles, m); }

// The caller keeps obj->inLightList in step: 1 after a push, 0 after an unlink.
void WorldLists::PushLight(CObj* obj) {
  ++lightChanges;
  PushFront<CObj, &CObj::lightNext, &CObj::lightPrev>(lights, obj);
}
void WorldLists::UnlinkLight(CObj* obj) {
  ++lightChanges;
  Unlink<CObj, &CObj::lightNext, &CObj::lightPrev>(lights, obj);
}
bool WorldLists::OnLights(const CObj* obj) { return IsOn<CObj, &CObj::lightNext, &CObj::lightPrev>(lights, obj); }

void WorldLists::PushAnimated(CObj* obj) { PushFront<CObj, &CObj::animNext, &CObj::animPrev>(animated, obj); }
void WorldLists::UnlinkAnimated(CObj* obj) { Unlink<CObj, &CObj::animNext, &CObj::animPrev>(animated, obj); }
bool WorldLists::OnAnimated(const CObj* obj) { return IsOn<CObj, &CObj::animNext, &CObj::animPrev>(animated, obj); }

void WorldLists::PushFlagged(CObj* obj) { PushFront<CObj, &CObj::flaggedNext, &CObj::flaggedPrev>(flagged, obj); }
void WorldLists::UnlinkFlagged(CObj* obj) { Unlink<CObj, &CObj::flaggedNext, &CObj::flaggedPrev>(flagged, obj); }
bool WorldLists::OnFlagged(const CObj* obj) { return IsOn<CObj, &CObj::flaggedNext, &CObj::flaggedPrev>(flagged, obj); }

void WorldLists::PushMulti(CObj* obj) {
  ++multiChanges;
  PushFront<CObj, &CObj::multiNext, &CObj::multiPrev>(multi, obj);
}
void WorldLists::UnlinkMulti(CObj* obj) { Unlink<CObj, &CObj::multiNext, &CObj::multiPrev>(multi, obj); }
bool WorldLists::OnMulti(const CObj* obj) { return IsOn<CObj, &CObj::multiNext, &CObj::multiPrev>(multi, obj); }

// Runs after the object has taken its new serial, so the old one must be passed in. The object
// keeps its place in the list, hence atHead is false.
void WorldLists::IndexSerialChange(CDynamicObj* obj, uint32_t oldSerial) {
  if (!OnAll(obj)) return;
  IndexRemove(obj, oldSerial);
  IndexAdd(obj, obj->serial(), false);
}

void WorldLists::AddLightLevel(int32_t delta) {
  int32_t level = globalLightLevel + delta;
  // From 28, a delta of 6 gives 34 and stores 31; from 3, a delta of -5 stores 0.
  globalLightLevel = level < 0 ? 0 : level > 31 ? 31 : level;
}

void WorldLists::RebuildLightAndAnimatedLists() {
  while (CObj* obj = lights.head) {
    UnlinkLight(obj);
    // JoinFlagLists skips an object whose inLightList is still set, so the refill below depends on
    // this reset.
    obj->inLightList = 0;
    World().DirtyLightArea(obj);
  }
  while (CObj* obj = animated.head) UnlinkAnimated(obj);
  // The flagged list was not emptied; pushing an object already on it changes nothing.
  for (CObj* obj = world.head; obj; obj = obj->next) obj->JoinFlagLists();
  // Worn lights are on the light list too (layer 0 excepted).
  for (CMobile* m = mobiles.head; m; m = m->mobileNext)
    for (int layer = 1; layer < kMobileLayerCount; ++layer) {
      // Worn objects are not on the world list, so the pass above misses them. EquipOn lists no
      // light on layer 0 either.
      CDynamicObj* worn = m->layers[layer];
      if (worn && !worn->inLightList && worn->IsLightSource()) {
        PushLight(worn);
        worn->inLightList = 1;
        World().DirtyLightArea(worn);
      }
    }
}

namespace {
class ListsTileDataRewrites : public TileDataRewrites {
 public:
  void RelinkByGraphic(uint16_t graphic) override { DrawMapThingie::RelinkByGraphic(graphic); }
  void InvalidateLandById(uint16_t landId) override { DrawMapThingie::InvalidateLandById(landId); }
  void RebuildLightAndAnimatedLists() override { WorldLists::RebuildLightAndAnimatedLists(); }
};
ListsTileDataRewrites g_tileDataRewrites;
}  // namespace

void WorldLists::InstallHooks() {
  TileDataRewritesSlot::Set(&g_tileDataRewrites);
  animCrap::SetObjectList(&g_animatedList);
}

CDynamicObj* FindObjectBySerial(uint32_t serial) {
  // The player is found by this test even when off the all-objects list, and wins over a listed
  // object with the same serial.
  if (WorldLists::player && WorldLists::player->serial() == serial) return WorldLists::player;
  // Uses find, since operator[] would leave an empty entry behind for each unknown serial.
  auto it = SerialIndex().find(serial);
  return it == SerialIndex().end() ? nullptr : it->second.first;
}
