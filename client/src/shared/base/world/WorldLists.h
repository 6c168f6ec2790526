// The program-wide lists of world objects, the player and the serial index.
//
// All lists are doubly linked through fields of the objects and hold plain
// pointers; an object is on a list exactly while its links say so (a head,
// or a non-null previous link), so leaving a list it is not on does
// nothing. The serial index follows the all-objects list: an object is found
// by serial while it is on that list, under its current serial.
#pragma once

#include <cstdint>

class CObj;
class CDynamicObj;
class CMobile;
class CPlayerMobile;

template <class T>
struct ObjList {
  T* head = nullptr;
  T* tail = nullptr;
};

struct WorldLists {
  static inline ObjList<CObj> world;      // placed, not inside anything; appended
  static inline ObjList<CDynamicObj> all;  // every dynamic object; pushed
  static inline ObjList<CMobile> mobiles;  // every mobile; pushed
  static inline ObjList<CObj> lights;      // placed or worn light sources
  static inline ObjList<CObj> animated;    // placed objects with tile flag 0x1000000
  static inline ObjList<CObj> flagged;     // placed objects with tile flag 0x20000
  static inline ObjList<CObj> multi;       // objects added by AddMultiComp

  static inline CPlayerMobile* player = nullptr;
  static inline int32_t mobileCount = 0;
  // The light level of the world, 0..31; the player's personal light adds
  // to it while the player is placed.
  static inline int32_t globalLightLevel = 0;

  // List operations, one per list.
  static void AppendWorld(CObj* obj);
  static void UnlinkWorld(CObj* obj);
  static void PushAll(CDynamicObj* obj);
  static void UnlinkAll(CDynamicObj* obj);
  static bool OnAll(const CDynamicObj* obj);
  static void PushMobile(CMobile* mobile);
  static void UnlinkMobile(CMobile* mobile);
  // Both count in lightChanges, which answers kept over the list of
  // lights compare.
  static void PushLight(CObj* obj);
  static void UnlinkLight(CObj* obj);
  static inline uint64_t lightChanges = 0;
  static bool OnLights(const CObj* obj);
  static void PushAnimated(CObj* obj);
  static void UnlinkAnimated(CObj* obj);
  static bool OnAnimated(const CObj* obj);
  static void PushFlagged(CObj* obj);
  static void UnlinkFlagged(CObj* obj);
  static bool OnFlagged(const CObj* obj);
  static void PushMulti(CObj* obj);
  static void UnlinkMulti(CObj* obj);
  static bool OnMulti(const CObj* obj);
  // Counts a component put on the multi list and one placed in the world
  // or taken out of it: the range pass over the components looks again
  // only when it moved (or the player did).
  static inline uint64_t multiChanges = 0;

  // The serial index.
  static void IndexSerialChange(CDynamicObj* obj, uint32_t oldSerial);

  // Adds a delta to the light level, clamped to 0..31.
  static void AddLightLevel(int32_t delta);

  // Empties the light and animated lists (dirtying each light area) and
  // refills them from the world list: after a tile-data rewrite changed
  // the light or animated bit of some graphic.
  static void RebuildLightAndAnimatedLists();
  // Connects the tile-data rewrite and the animation update to the lists.
  static void InstallHooks();
};

// The player when the serial is the player's, else the first object of the
// all-objects list with that serial (the most recently made); null when none.
CDynamicObj* FindObjectBySerial(uint32_t serial);
