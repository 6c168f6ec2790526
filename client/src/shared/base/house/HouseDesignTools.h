// The design tools: what a click or a pointer move over the world does while
// a piece, a staircase, the eraser or the pick is armed in the components
// window. Every accepted action goes to the server as an encoded command
// (0xD7) and is applied at once to the local copy of the house, so the
// player sees it before the server's next design confirms or replaces it.
//
// The state's own operations (arming, OnTarget, CanPlaceAt, OnPointerMove)
// are in HouseDesignTools.cpp beside these; the steps below take the pointed
// cell or object as an argument so that the same code serves the pointer and
// the tests. Positions are world positions unless called offsets (relative to
// the house object). Main thread only.
#pragma once

#include <cstdint>

#include "house/HouseServices.h"
#include "world/MultiComponents.h"

class CDrawItem;
class CDynamicObj;
class CObj;
class HouseDesignManager;

namespace housetools {

constexpr int32_t kReplacedHue = 52;   // would be replaced by the piece under the pointer
constexpr int32_t kBlockingHue = 38;   // blocks a staircase, or is under the eraser
constexpr uint16_t kPreviewAllowedHue = 0, kPreviewRefusedHue = 38;
// The floor put back on floor 1 where a floor tile or a staircase was erased.
constexpr uint16_t kFirstFloorFill = 12788;
// The height window of a placed piece.
constexpr int32_t kPlaceWindow = 20;
// A staircase's steps rise 5 at a time; a block is at most this many steps up.
constexpr int32_t kStepHeight = 5, kMaxBlockSteps = 3, kStaircaseRun = 4;

// The world cell under the pointer on the floor being edited: the land cell
// below the pointer by the placement height's lift, whose piece is drawn
// under the pointer. The preview, its colour and the click all take it;
// false when no land tile lies there.
bool PointedCell(HouseDesignManager& design, int32_t* x, int32_t* y);

// A graphic of tile height at most 1.
bool IsFlat(uint16_t graphic);

void PlacePieceAt(HouseDesignManager& design, CDynamicObj* house, int32_t x, int32_t y);
void PlaceStairsAt(HouseDesignManager& design, CDynamicObj* house, int32_t x, int32_t y);
void PlaceMultiLocally(HouseDesignManager& design, int32_t multi, int32_t x, int32_t y, int32_t z);
void ReplaceAndAdd(HouseDesignManager& design, CDynamicObj* house, int32_t x, int32_t y, int32_t z,
                   uint16_t graphic, uint16_t hue, int32_t window);
void ErasePiece(HouseDesignManager& design, CDynamicObj* house, CDrawItem* clicked);
// The run of a staircase whose piece (offsets) was erased.
void RemoveStaircase(HouseDesignManager& design, CDynamicObj* house, const MultiDesignComponent& erased);
// The first component at the world position, optionally of the graphic,
// optionally only taller than 1.
CObj* FindComponentAt(HouseDesignManager& design, int32_t x, int32_t y, int32_t z, bool sameGraphic,
                      uint16_t graphic, bool tall);
void RemoveTallAt(HouseDesignManager& design, CDynamicObj* house, int32_t x, int32_t y);

void UpdatePlacementHighlightsAt(HouseDesignManager& design, CDynamicObj* house, int32_t x, int32_t y,
                                 bool forced);
void UpdateEraseHighlightOn(HouseDesignManager& design, CDynamicObj* house, CDrawItem* pointed, bool forced);
// The highlight hue the list holds for a component (-1 none).
int32_t HighlightHue(const HouseDesignManager& design, const CObj* component);

}  // namespace housetools

// The tool the world view and the placement preview go by: a placing tool
// while design mode is active with it, kToolNone otherwise.
HouseTool DesignToolMode();
