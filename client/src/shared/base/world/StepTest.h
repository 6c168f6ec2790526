// The step test: whether the player can step from one tile to the next and
// at which height the step ends, from the surfaces of the local world copy.
//
// A tile's surfaces come from its draw-table cell (land, objects) and, on
// facet 0, from the mobiles standing on it. Each surface blocks, can be
// stood on, or can be climbed from its base (bridges, stairs and sloped
// land). A surface is usable only with 16 free units above it and when it
// can be reached from the height the step starts at. The walk queue asks
// ValidateStep for every step it queues; the path search asks CanStepTo.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

class CDrawItem;

// Directions: 0 north, clockwise to 7 north-west. The tables have ten
// entries, the last two repeating 0 and 1, so that d + 1 needs no masking.
constexpr int32_t kDirectionCount = 8;
extern const int32_t kStepDx[10];
extern const int32_t kStepDy[10];
inline int32_t OppositeDirection(int32_t d) { return (d + 4) & 7; }

// Kind bits of a surface.
constexpr uint16_t kSurfaceBlocks = 1;
constexpr uint16_t kSurfaceStandOn = 2;
constexpr uint16_t kSurfaceClimb = 4;

struct SurfaceEntry {
  uint16_t kind = 0;
  int16_t baseZ = 0;
  int16_t topZ = 0;
  int16_t height = 0;
  CDrawItem* object = nullptr;   // null for mobiles and the end marker
};

// The draw-table cell gives at most this many entries; the mobiles on the
// tile and the end marker come after them in the same (growing) list.
constexpr int32_t kMaxCellSurfaces = 256;
// Free units a mobile needs above the surface it stands on.
constexpr int32_t kHeadroom = 16;

// Scan modes: on foot, as a ghost (nothing solid of the living blocks), and
// on the mount that stands only on surfaces of tile flag 0x80.
enum StepMode : int32_t { kStepOnFoot = 0, kStepGhost = 1, kStepWetMount = 3 };

// Land ids that are no surface at all.
bool IsSkippedLandId(int32_t landId);

// Appends the surfaces of tile (x, y) to `entries`; returns the count added.
int32_t ScanSurfaces(std::vector<SurfaceEntry>* entries, int32_t x, int32_t y, int32_t mode);
// The floor and reach of a step that leaves tile (x, y) at height z in
// direction d.
void GetStepHeights(int32_t* floor, int32_t* reach, int32_t x, int32_t y, int32_t z, int32_t direction,
                    int32_t mode);
// The player's scan mode.
int32_t PlayerStepMode();
// True when a step in `direction` from the neighbouring tile at height z may
// end on (x, y); *newZ receives the height.
bool CanStepTo(int32_t x, int32_t y, int32_t z, int32_t direction, int32_t* newZ);
// The walk queue's step validation: true when the step (or, for move 0, the
// turn) may be queued; *direction may become a side step, *newZ receives
// the height of a move.
bool ValidateStep(int32_t* direction, int32_t* newZ, int32_t move);
