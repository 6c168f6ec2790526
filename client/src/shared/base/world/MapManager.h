// The map manager: the client's view of the current facet's map.
//
// It knows the facet's size and how it wraps, keeps the statics of a 6 x 6
// window of map blocks around the view centre as world objects, builds the
// land draw items of the 37 x 37 tiles around the centre, answers land ids,
// heights, wrapped distances and line of sight, and moves the view centre
// as the player walks or is placed. It owns the current facet and keeps
// g_CurrentFacetId and DrawView in step with it. Main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

class CLandTile;

// A map point as the world model passes it around.
struct MapPoint {
  int16_t x = 0, y = 0, z = 0;
};

// One record of a map file: a 4-byte header (not read), then 64 cells
// {uint16 land id, int8 z}, cell index (y mod 8) * 8 + (x mod 8).
struct MapBlock {
  static constexpr int32_t kSize = 196;
  static constexpr int32_t kHeaderSize = 4;
  static constexpr int32_t kCellSize = 3;
  static constexpr int32_t kTilesAcross = 8;
};

// One record of a statics block: uint16 graphic, x and y within the block
// (0-7), int8 z, uint16 hue; little-endian, in file order.
struct StaticRecord {
  static constexpr int32_t kSize = 7;
  uint16_t graphic = 0;
  uint8_t x = 0, y = 0;
  int8_t z = 0;
  uint16_t hue = 0;
};

// The expected digest nibbles of map blocks 0-393,215 (768 x 512 blocks):
// the byte for block n is n / 2, an even block its high nibble, an odd block
// its low one. An optional file of our own, written by the data kit.
constexpr const char* kBlockDigestFileName = "mapdigest.dat";
constexpr int32_t kBlockDigestTableSize = 196608;

class MapManager {
 public:
  static constexpr int32_t kWindowBlocks = 6;
  static constexpr int32_t kWindowSlots = kWindowBlocks * kWindowBlocks;
  static constexpr int32_t kNoWindow = -9999;
  static constexpr int32_t kLandRadius = 18;
  static constexpr int32_t kCutOffAbove = 16;
  static constexpr uint16_t kUnreadableLand = 0x8001;
  static constexpr uint16_t kOutsideLand = 580;
  static constexpr int32_t kFarAway = 9999;

  // The facet's shape: set from the facet table by SetFacet; facet 0's at
  // start-up. Columns from the wrap width to the width form a band that
  // does not wrap.
  struct Geometry {
    int32_t facet = 0;
    int32_t width = 6144, height = 4096;
    int32_t blocksAcross = 768, blocksDown = 512;
    int32_t wrapWidth = 5120, wrapHeight = 4096;
  };
  // The view around the centre; forgotten on a facet switch and a reset.
  struct View {
    int32_t centreX = 0, centreY = 0, centreZ = 0;
    int32_t area = -1;
    int32_t firstBlockX = kNoWindow, firstBlockY = kNoWindow;
    int32_t blockIds[kWindowSlots];
    // The window holds the band's blocks or the wrapping part's, never both.
    bool windowInBand = false;
    // While on, land above the limit and objects at or above it are hidden.
    int32_t cutOff = 0;
    int32_t cutOffZ = 0;
    int8_t cornerHeights[4] = {};
  };
  // Lives for the program: the server turns the check on, nothing off; each
  // block is digested once per run.
  struct BlockCheck {
    bool enabled = false;
    std::set<uint32_t> digested;
    std::vector<uint8_t> table;   // empty: no table, nothing is checked
  };

  static Geometry geometry;
  static View view;
  static BlockCheck blockCheck;

  static void startup();
  // Reads the digest table (optional); a file of another size is reported
  // and not used.
  static void LoadBlockDigests();

  // Facet ids outside 0-3 are refused with a warning.
  static void SetFacet(int32_t facet);
  static void InvalidateBlocks();
  // x -1: only the area is stored.
  static void SetCenter(int32_t x, int32_t y, int32_t z, int32_t area);
  static void Scroll(int32_t dx, int32_t dy, int32_t z);
  static void RefreshLand();
  static void UpdateBlockWindow();
  static CLandTile* GetLandTile(int32_t x, int32_t y);
  static CLandTile* GetWrappedLandTile(int32_t x, int32_t y);
  static void ShiftDrawItems(int32_t dx, int32_t dy);

  static int8_t GetLandZ(int32_t x, int32_t y);
  // Corner order: (x, y), (x + 1, y), (x + 1, y + 1), (x, y + 1).
  static void GetCornerHeights(int32_t x, int32_t y, int8_t out[4]);
  static uint16_t GetLandId(int32_t x, int32_t y);
  static const uint8_t* GetMapBlock(int32_t block);
  static const uint8_t* GetStaticsBlock(int32_t block, int32_t* length, int32_t* extra);

  static int32_t GetDistance(MapPoint a, MapPoint b);
  static int32_t GetDistanceTo(MapPoint a, int32_t x, int32_t y);
  // 1 clear, 0 when an object whose tile flags share a bit with the mask
  // stands on a point between.
  static int32_t LineOfSight(MapPoint from, MapPoint to, uint32_t mask);

  // The nibble of a block's MD5 (RFC 1321) that the digest table holds: the
  // low 4 bits of digest byte 2 for an even block, of byte 4 for an odd one.
  static uint8_t DigestNibble(uint32_t block, const uint8_t* bytes);

  // The server's block-check packet.
  static void EnableBlockCheck() { blockCheck.enabled = true; }
  // Whether the land cut-off hides land of height z, or an object at z.
  static bool HidesLandAt(int32_t z) { return view.cutOff && z > view.cutOffZ; }
  static bool HidesObjectAt(int32_t z) { return view.cutOff && z >= view.cutOffZ; }
  static bool IsInBand(int32_t x) { return x >= geometry.wrapWidth; }
};

// The sight test as the windows ask it (a drop on the ground, reach): true
// when nothing with one of the mask's tile flags stands between the points.
inline bool HasLineOfSight(MapPoint from, MapPoint to, uint32_t mask) {
  return MapManager::LineOfSight(from, to, mask) != 0;
}

// The facet switch's world reset: the player out of the world, the map
// statics released, the block window forgotten, the draw table pruned and
// the walk state reset.
void ResetWorld();
