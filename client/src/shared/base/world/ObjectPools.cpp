#include "world/ObjectPools.h"

#include <new>
#include <vector>

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "render/LandTile.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"
#include "world/WorldObjectServices.h"

namespace {

bool g_building = false;

// One pool: blocks of N elements of T, a free list through `Link`.
template <class T, int N, class Link>
class Pool {
 public:
  // Pops the free list, or makes a block and hands out its element 0. An
  // element on the free list is no live object: taken again, it enters the
  // registry under a new generation, so what still refers to its former
  // self sees that object gone.
  T* Take(const char* validateReport) {
    T* element = free_;
    if (element) {
      free_ = static_cast<T*>(Link::Get(element));
      LiveObjects::Add(element);
    } else {
      element = Grow(validateReport);
      if (!element) return nullptr;
    }
    Link::Set(element, nullptr);
    ++inUse_;
    return element;
  }

  // The element left the registry as its release began (a second removal
  // is ignored).
  void Put(T* element) {
    LiveObjects::Remove(element);
    --inUse_;
    Link::Set(element, free_);
    free_ = element;
  }

  PoolStats Stats() const { return PoolStats{inUse_, allocated_, int32_t(blocks_->size()), free_}; }

 private:
  struct Block {
    int32_t count;
    T* elements;
  };

  T* Grow(const char* validateReport) {
    g_building = true;
    T* elements = new (std::nothrow) T[N];
    g_building = false;
    if (!elements) return nullptr;
    blocks_->push_back(Block{N, elements});
    allocated_ += N;
    // Elements N-1 down to 1 go onto the free list, so element 1 ends first.
    for (int i = N - 1; i >= 1; --i) {
      if (validateReport && !VALIDATE_OBJECT(&elements[i])) KOReport::error("%s", validateReport);
      LiveObjects::Remove(&elements[i]);
      Link::Set(&elements[i], free_);
      free_ = &elements[i];
    }
    return &elements[0];
  }

  T* free_ = nullptr;
  int32_t inUse_ = 0;
  int32_t allocated_ = 0;
  // Never destroyed: pool memory lives until the program ends.
  std::vector<Block>* blocks_ = new std::vector<Block>;
};

struct ObjLink {
  static CObj* Get(CObj* o) { return o->freeNext; }
  static void Set(CObj* o, CObj* n) { o->freeNext = n; }
};

struct LandLink {
  static CLandTile* Get(CLandTile* t) { return t->freeNext; }
  static void Set(CLandTile* t, CLandTile* n) { t->freeNext = n; }
};

Pool<CObj, kStaticsPerBlock, ObjLink>& Statics() {
  static auto* pool = new Pool<CObj, kStaticsPerBlock, ObjLink>;
  return *pool;
}
Pool<CDynamicObj, kDynamicObjsPerBlock, ObjLink>& DynamicObjs() {
  static auto* pool = new Pool<CDynamicObj, kDynamicObjsPerBlock, ObjLink>;
  return *pool;
}
Pool<CLandTile, kLandTilesPerBlock, LandLink>& LandTiles() {
  static auto* pool = new Pool<CLandTile, kLandTilesPerBlock, LandLink>;
  return *pool;
}
Pool<CStretchedLandTile, kStretchedLandTilesPerBlock, LandLink>& StretchedLandTiles() {
  static auto* pool = new Pool<CStretchedLandTile, kStretchedLandTilesPerBlock, LandLink>;
  return *pool;
}

const char kStaticValidate[] =
    "NewStaticObj: either pointer '&(p[i])' is not valid, or the data it points to is not valid. the program may "
    "crash!\n";

// A land tile fresh for its Init: no rectangle, no links.
void ResetLandTile(CLandTile* t) {
  t->left = t->top = t->right = t->bottom = 0;
  t->nextDraw = t->prevDraw = nullptr;
  t->inDrawList = 0;
  t->isoColumn = t->isoRow = t->drawZ = 0;
  t->freeNext = nullptr;
}

template <class T>
void ReleaseLand(T* tile, void (*put)(T*)) {
  if (tile->inDrawList) tile->RemoveFromDrawList();
  put(tile);
}

}  // namespace

bool PoolBlockBeingBuilt() { return g_building; }

CObj* NewStaticObj(uint16_t requested) {
  const uint16_t g = World().SeasonStaticGraphic(requested);
  CObj* obj = Statics().Take(kStaticValidate);
  if (!obj) return nullptr;
  obj->ResetObjDefaults();
  obj->graphic = g & 0x3FFF;
  const ItemTileData& tile = GetItemTileData(obj->graphic);
  obj->amount = uint16_t(tile.value & 0xFFFF);
  obj->hue = uint16_t(tile.staticHue);
  obj->ApplyArtSubstitution(true);
  return obj;
}

CDynamicObj* NewDynamicObj(uint32_t serial, uint16_t graphic, int8_t increment) {
  CDynamicObj* obj = DynamicObjs().Take(nullptr);
  if (!obj) return nullptr;
  obj->ResetObjDefaults();
  obj->ResetDynamicFields();
  obj->SetIdentity(serial, graphic, increment);
  WorldLists::PushAll(obj);
  return obj;
}

CLandTile* NewLandTile(int32_t landId, int16_t x, int16_t y, int16_t z) {
  CLandTile* tile = LandTiles().Take(nullptr);
  if (!tile) return nullptr;
  ResetLandTile(tile);
  tile->Init(landId, x, y, z);
  return tile;
}

CStretchedLandTile* NewStretchedLandTile(int32_t landId, int16_t x, int16_t y, int16_t z, const int8_t corners[4]) {
  CStretchedLandTile* tile = StretchedLandTiles().Take(nullptr);
  if (!tile) return nullptr;
  ResetLandTile(tile);
  tile->Init(landId, x, y, z, corners);
  return tile;
}

// Pool memory is never freed, so an element already put back is still
// readable: its free mark, not the registry, tells a second release.
void ReleaseStaticObj(CObj* obj) {
  if (!obj) return;
  if (obj->onFreeList) {
    KOReport::error("ReleaseStaticObj: the static is already free; it is not released twice.\n");
    return;
  }
  LiveObjects::Remove(obj);
  if (!obj->notInWorld) obj->RemoveFromWorld();
  if (obj->inDrawList) obj->RemoveFromDrawList();
  obj->DeleteAllBarks();
  RemoveMultiComp(obj);
  Statics().Put(obj);
  obj->onFreeList = 1;
}

void ReleaseDynamicObj(CDynamicObj* obj) {
  if (!obj) return;
  if (obj->onFreeList) {
    KOReport::error("ReleaseDynamicObj: object 0x%08x is already free; it is not released twice.\n",
                    unsigned(obj->serial()));
    return;
  }
  LiveObjects::Remove(obj);
  obj->TearDown();
  DynamicObjs().Put(obj);
  obj->onFreeList = 1;
}

void ReleaseLandTile(CLandTile* tile) {
  if (IsLivePointer(tile)) ReleaseLand<CLandTile>(tile, [](CLandTile* t) { LandTiles().Put(t); });
}

void ReleaseStretchedLandTile(CStretchedLandTile* tile) {
  if (IsLivePointer(tile))
    ReleaseLand<CStretchedLandTile>(tile, [](CStretchedLandTile* t) { StretchedLandTiles().Put(t); });
}

PoolStats GetPoolStats(PoolKind kind) {
  switch (kind) {
    case PoolKind::kStatics: return Statics().Stats();
    case PoolKind::kDynamicObjs: return DynamicObjs().Stats();
    case PoolKind::kLandTiles: return LandTiles().Stats();
    case PoolKind::kStretchedLandTiles: return StretchedLandTiles().Stats();
  }
  return PoolStats{};
}
