// Tile data: for every land tile id and every item graphic, what kind of
// thing it is (flag word, height, weight, layer, animation, light, name).
//
// CObjectManager::startup (ObjectManager.h) opens "tiledata.mul" at start-up
// (its absence and a short file are reported then) and hands it to the
// tables, which then answer every question of the world model, the walk
// code, the draw code and the windows about a graphic. A record is decoded
// from the file with the other 31 of its group at the group's first lookup:
// the main menu asks for none, and a world scene for a few hundred of the
// 32,768, so the start touches neither the file nor the tables. An edit
// server can replace one group of 32 records at a time; the rewrite goes to
// the tables and back into the file (ObjectManager.h).
//
// Lookups never read outside the tables: an id past the table, or a lookup
// before the tables exist, answers an empty record (no flags, no name); a
// record past the end of a short file is empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ServiceSlot.h"

class ByteReader;

// The layout of tiledata.mul: little-endian, no file header, 512 land groups
// then 512 item groups, each an int32 header and 32 packed records.
constexpr int kTileRecordsPerGroup = 32;
constexpr int kTileGroupCount = 512;
constexpr int kTileRecordCount = kTileGroupCount * kTileRecordsPerGroup;   // 16,384
constexpr int kTileNameLength = 20;        // not necessarily 0-terminated in the file
constexpr int kTileGroupHeaderSize = 4;
constexpr int kLandTileRecordSize = 26;    // flags 4, texture 2, name 20
constexpr int kItemTileRecordSize = 37;    // flags 4, weight 1, layer 1, value 4, animation 2,
                                           // static hue 2, light 2, height 1, name 20
constexpr int kLandTileGroupSize = kTileGroupHeaderSize + kTileRecordsPerGroup * kLandTileRecordSize;   // 836
constexpr int kItemTileGroupSize = kTileGroupHeaderSize + kTileRecordsPerGroup * kItemTileRecordSize;   // 1188
constexpr int kItemTileGroupsOffset = kTileGroupCount * kLandTileGroupSize;                             // 428,032
constexpr int kTileDataFileSize = kItemTileGroupsOffset + kTileGroupCount * kItemTileGroupSize;        // 1,036,288
// Item groups are numbered after the land groups when the server replaces
// them: 512-1023.
constexpr int kFirstItemTileGroup = kTileGroupCount;
constexpr int kLastItemTileGroup = 2 * kTileGroupCount - 1;

extern const char kTileDataFileName[];   // "tiledata.mul"

// Land flags.
constexpr uint32_t kLandFlagImpassable = 0x40;

// Item flags, with what the client does with each.
enum ItemTileFlag : uint32_t {
  kTileFlagSpriteMode08 = 0x8,            // a sprite-drawer mode bit
  kTileFlagImpassable = 0x40,             // blocks walking
  kTileFlagSurface = 0x200,               // can be stood on
  kTileFlagBridge = 0x400,                // top counts half the height
  kTileFlagStackable = 0x800,             // plural name, drawn as a pile
  kTileFlagArticleA = 0x4000,             // "a " before the singular name
  kTileFlagArticleAn = 0x8000,            // "an "; both bits: "the "
  kTileFlagNoDraw = 0x10000,              // not drawn
  kTileFlagFoliage = 0x20000,             // own object list, hidden in some seasons
  kTileFlagPartialHue = 0x40000,          // sprite and hue mode bit
  kTileFlagMap = 0x100000,                // a new object is a map object
  kTileFlagContainer = 0x200000,          // a new object is a container
  kTileFlagWearable = 0x400000,           // equips on its layer
  kTileFlagLightSource = 0x800000,        // joins the light list
  kTileFlagAnimated = 0x1000000,          // joins the animated-objects list
  kTileFlagRoof = 0x10000000,             // seen by the roof scan
  kTileFlagNotObstacle = 0x20000000,      // ignored by the walk obstacle test
};
constexpr uint32_t kTileArticleMask = kTileFlagArticleA | kTileFlagArticleAn;

// Weight at or below which an item can be moved.
constexpr int kMaxMovableTileWeight = 90;

struct LandTileData {
  uint32_t flags = 0;
  uint16_t textureId = 0;
  char name[kTileNameLength + 1] = {};   // the 21st byte is always 0
};

struct ItemTileData {
  uint32_t flags = 0;
  uint8_t weight = 0;
  uint8_t layer = 0;
  int32_t value = 0;          // the file's bytes 6-9; the low 16 bits are a static's amount
  int16_t animation = 0;      // body number that draws the item worn
  int16_t staticHue = 0;
  uint16_t lightId = 0;
  uint8_t height = 0;
  char name[kTileNameLength + 1] = {};   // the 21st byte is always 0
};

// One record in the file's form, read field by field; the reader's failure
// flag says whether it was whole.
LandTileData ReadLandTileRecord(ByteReader& r);
ItemTileData ReadItemTileRecord(ByteReader& r);

// The tables. Allocated and freed by the object manager's start-up and
// shut-down; the mutable forms are null for an id past the table or while
// the tables do not exist.
const LandTileData& GetLandTileData(uint32_t landId);
const ItemTileData& GetItemTileData(uint32_t graphic);
LandTileData* MutableLandTileData(uint32_t landId);
ItemTileData* MutableItemTileData(uint32_t graphic);
bool TileDataAllocated();
void AllocateTileData();   // empty tables (keeps existing ones)
void FreeTileData();
// Opens the file the records are decoded from from now on (allocating the
// tables when needed) and gives its size; every record decoded or written
// before is forgotten, as a read of the whole file would overwrite it. The
// file stays open, so a file replaced later is not seen, and a group is read
// with a bounded read: bytes the file no longer holds leave records empty.
// A file that cannot be opened changes nothing and answers false.
bool OpenTileDataSource(const std::string& path, size_t* size);

// Flag queries. Item queries take the graphic plus the object's graphic
// increment; land queries the land id.
uint32_t GetItemTileFlags(uint32_t graphic);
uint32_t GetLandTileFlags(uint32_t landId);
bool ItemTileHasFlag(uint32_t graphic, uint32_t flag);   // any bit of flag
bool IsLandImpassable(uint32_t landId);
bool LandHasTexture(uint32_t landId);
bool IsContainerGraphic(uint16_t graphic);
bool IsMapGraphic(uint16_t graphic);
bool IsImpassableGraphic(uint32_t graphic);
bool IsSurfaceGraphic(uint32_t graphic);
bool IsBridgeGraphic(uint32_t graphic);
bool IsStackableGraphic(uint32_t graphic);
bool IsNoDrawGraphic(uint32_t graphic);
bool IsFoliageGraphic(uint32_t graphic);
bool IsPartialHueGraphic(uint32_t graphic);
bool IsWearableGraphic(uint32_t graphic);
bool IsAnimatedGraphic(uint32_t graphic);
bool IsRoofGraphic(uint32_t graphic);
bool IsNotObstacleGraphic(uint32_t graphic);
// The light flag, or one of the two graphic ranges that are always lights
// (15874-15883 and 14612-14633).
bool IsLightSourceGraphic(uint32_t graphic);
bool IsAlwaysLightGraphic(uint32_t graphic);

// Heights in z units: the tile's height, and how high its top stands above
// its z (half the height for a bridge).
int GetTileHeight(uint32_t graphic);
int GetTileTopHeight(uint32_t graphic);
int GetTileWeight(uint32_t graphic);
bool IsMovableTileWeight(uint32_t graphic);
int GetTileLayer(uint32_t graphic);

// The item's name as 8-bit text, with the article before the singular form
// and the plural markup (%P/S% or %P%) resolved: "loa%ves/f%" reads "loaves"
// or "loaf", "coin%s%" reads "coins" or "coin". The text lives in one buffer,
// valid until the next call.
const char* GetTileName(uint32_t graphic, bool plural);
// The same rule on any name of at most 20 characters.
size_t FormatTileName(const char* name, uint32_t flags, bool plural, char* out, size_t outSize);

// What a tile-data rewrite asks of the world lists and the draw table,
// filled by the object manager's start-up (WorldLists::InstallHooks).
class TileDataRewrites {
 public:
  virtual ~TileDataRewrites() = default;
  // DrawMapThingie::RelinkByGraphic: called once the flags or static hue of
  // an item graphic have changed.
  virtual void RelinkByGraphic(uint16_t graphic) { (void)graphic; }
  // DrawMapThingie::InvalidateLandById: called before a land id's texture
  // changes.
  virtual void InvalidateLandById(uint16_t landId) { (void)landId; }
  // Empties the light and animated lists and refills them from the world
  // list; called after a rewrite changed a light or animated bit.
  virtual void RebuildLightAndAnimatedLists() {}
};
using TileDataRewritesSlot = ServiceSlot<TileDataRewrites>;
