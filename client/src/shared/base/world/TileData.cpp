#include "world/TileData.h"

#include <memory>

#include "data/DataChanges.h"

const char kTileDataFileName[] = "tiledata.mul";

namespace {
std::unique_ptr<LandTileData[]> g_land;
std::unique_ptr<ItemTileData[]> g_items;
TileDataHooks g_hooks;

// What a lookup past the tables answers.
const LandTileData kNoLand{};
const ItemTileData kNoItem{};

// Graphics drawn as lights whatever their flags say.
constexpr uint32_t kAlwaysLightFirstA = 15874, kAlwaysLightLastA = 15883;
constexpr uint32_t kAlwaysLightFirstB = 14612, kAlwaysLightLastB = 14633;

// Room for the longest article, a 20-character name and its terminator.
char g_nameBuffer[64];
}  // namespace

const LandTileData& GetLandTileData(uint32_t landId) {
  return g_land && landId < uint32_t(kTileRecordCount) ? g_land[landId] : kNoLand;
}

const ItemTileData& GetItemTileData(uint32_t graphic) {
  return g_items && graphic < uint32_t(kTileRecordCount) ? g_items[graphic] : kNoItem;
}

// Whoever asks for a record to write may change it: resolved looks are
// looked up again.
LandTileData* MutableLandTileData(uint32_t landId) {
  DataChanges::Note();
  if (!g_land || landId >= uint32_t(kTileRecordCount)) return nullptr;
  return &g_land[landId];
}

ItemTileData* MutableItemTileData(uint32_t graphic) {
  DataChanges::Note();
  if (!g_items || graphic >= uint32_t(kTileRecordCount)) return nullptr;
  return &g_items[graphic];
}

bool TileDataAllocated() { return g_land && g_items; }

void AllocateTileData() {
  DataChanges::Note();
  if (!g_land) g_land = std::make_unique<LandTileData[]>(kTileRecordCount);
  if (!g_items) g_items = std::make_unique<ItemTileData[]>(kTileRecordCount);
}

void FreeTileData() {
  DataChanges::Note();
  g_land.reset();
  g_items.reset();
}

uint32_t GetItemTileFlags(uint32_t graphic) { return GetItemTileData(graphic).flags; }
uint32_t GetLandTileFlags(uint32_t landId) { return GetLandTileData(landId).flags; }
bool ItemTileHasFlag(uint32_t graphic, uint32_t flag) { return (GetItemTileFlags(graphic) & flag) != 0; }

bool IsLandImpassable(uint32_t landId) { return (GetLandTileFlags(landId) & kLandFlagImpassable) != 0; }
bool LandHasTexture(uint32_t landId) { return GetLandTileData(landId).textureId != 0; }

bool IsContainerGraphic(uint16_t graphic) { return ItemTileHasFlag(graphic, kTileFlagContainer); }
bool IsMapGraphic(uint16_t graphic) { return ItemTileHasFlag(graphic, kTileFlagMap); }
bool IsImpassableGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagImpassable); }
bool IsSurfaceGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagSurface); }
bool IsBridgeGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagBridge); }
bool IsStackableGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagStackable); }
bool IsNoDrawGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagNoDraw); }
bool IsFoliageGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagFoliage); }
bool IsPartialHueGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagPartialHue); }
bool IsWearableGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagWearable); }
bool IsAnimatedGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagAnimated); }
bool IsRoofGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagRoof); }
bool IsNotObstacleGraphic(uint32_t graphic) { return ItemTileHasFlag(graphic, kTileFlagNotObstacle); }

bool IsAlwaysLightGraphic(uint32_t graphic) {
  return (graphic >= kAlwaysLightFirstA && graphic <= kAlwaysLightLastA) ||
         (graphic >= kAlwaysLightFirstB && graphic <= kAlwaysLightLastB);
}

bool IsLightSourceGraphic(uint32_t graphic) {
  return ItemTileHasFlag(graphic, kTileFlagLightSource) || IsAlwaysLightGraphic(graphic);
}

int GetTileHeight(uint32_t graphic) { return GetItemTileData(graphic).height; }

int GetTileTopHeight(uint32_t graphic) {
  int h = GetTileHeight(graphic);
  return IsBridgeGraphic(graphic) ? h / 2 : h;
}

int GetTileWeight(uint32_t graphic) { return GetItemTileData(graphic).weight; }
bool IsMovableTileWeight(uint32_t graphic) { return GetTileWeight(graphic) <= kMaxMovableTileWeight; }
int GetTileLayer(uint32_t graphic) { return GetItemTileData(graphic).layer; }

size_t FormatTileName(const char* name, uint32_t flags, bool plural, char* out, size_t outSize) {
  if (outSize == 0) return 0;
  size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < outSize) out[n++] = c;
  };
  if (!plural) {
    const char* article = "";
    switch (flags & kTileArticleMask) {
      case kTileFlagArticleA: article = "a "; break;
      case kTileFlagArticleAn: article = "an "; break;
      case kTileArticleMask: article = "the "; break;
    }
    for (const char* a = article; *a; ++a) put(*a);
  }
  // The stored name is at most 20 characters and need not end in a 0.
  size_t len = 0;
  while (len < size_t(kTileNameLength) && name[len]) ++len;
  size_t i = 0;
  while (i < len) {
    char c = name[i++];
    if (c != '%') {
      put(c);
      continue;
    }
    // A markup section: %plural/singular% or %plural%.
    bool slash = false;
    while (i < len && name[i] != '/' && name[i] != '%') {
      if (plural) put(name[i]);
      ++i;
    }
    if (i < len && name[i] == '/') {
      slash = true;
      ++i;
    }
    while (i < len && name[i] != '%') {
      if (!plural && slash) put(name[i]);
      ++i;
    }
    if (i < len) ++i;   // the closing '%'
  }
  out[n] = 0;
  return n;
}

const char* GetTileName(uint32_t graphic, bool plural) {
  const ItemTileData& t = GetItemTileData(graphic);
  FormatTileName(t.name, t.flags, plural, g_nameBuffer, sizeof g_nameBuffer);
  return g_nameBuffer;
}

void SetTileDataHooks(const TileDataHooks& hooks) { g_hooks = hooks; }
const TileDataHooks& GetTileDataHooks() { return g_hooks; }
