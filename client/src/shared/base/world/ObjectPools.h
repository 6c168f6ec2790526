// Pools of the draw items made and dropped in large numbers as the player
// moves: map statics, plain dynamic objects, flat and stretched land tiles.
//
// Memory comes from the heap in blocks of a fixed number of elements, each
// element constructed once when its block is made; a released element goes
// onto its pool's free list, still constructed, and is handed out again.
// Blocks are never given back while the program runs. A taken element is
// reset whole, so nothing of its earlier use (serial, name, container,
// status, list links, draw-list links) carries over.
#pragma once

#include <cstdint>

class CObj;
class CDynamicObj;
class CLandTile;
class CStretchedLandTile;

constexpr int kStaticsPerBlock = 512;
constexpr int kDynamicObjsPerBlock = 64;
constexpr int kLandTilesPerBlock = 128;
constexpr int kStretchedLandTilesPerBlock = 128;

// A static of the graphic (after its season substitute), not yet placed;
// null when no block could be allocated.
CObj* NewStaticObj(uint16_t graphic);
// A dynamic object already at the head of the all-objects list; hue,
// effective hue, amount, direction and status are the caller's to set.
CDynamicObj* NewDynamicObj(uint32_t serial, uint16_t graphic, int8_t increment);
CLandTile* NewLandTile(int32_t landId, int16_t x, int16_t y, int16_t z);
CStretchedLandTile* NewStretchedLandTile(int32_t landId, int16_t x, int16_t y, int16_t z, const int8_t corners[4]);

// The pools' side of Release: out of the world and the lists, onto the
// free list. Releasing an element that is already free is reported and
// ignored.
void ReleaseStaticObj(CObj* obj);
void ReleaseDynamicObj(CDynamicObj* obj);
void ReleaseLandTile(CLandTile* tile);
void ReleaseStretchedLandTile(CStretchedLandTile* tile);

// Set while a new block's elements are being constructed: the dynamic
// object's constructor then leaves the lists alone.
bool PoolBlockBeingBuilt();

struct PoolStats {
  int32_t inUse = 0;
  int32_t allocated = 0;
  int32_t blocks = 0;
  const void* freeHead = nullptr;
};
enum class PoolKind { kStatics, kDynamicObjs, kLandTiles, kStretchedLandTiles };
PoolStats GetPoolStats(PoolKind kind);
