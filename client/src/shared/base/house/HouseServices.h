// What the world model, the placement preview, the drawing of the world and
// the window procedure ask of the house designer: its tool mode, the z range
// of a design level, whether a tile is on the design area, its hues and the
// objects it hides, and Escape's putting its tool down. The defaults answer
// as when no house is being designed; the designer installs its own when it
// starts.
#pragma once

#include <cstdint>

#include "app/ServiceSlot.h"

class CDrawItem;
class CObj;

// The designer's tools (`HouseDesignManager::tool`); the world view, the
// placement preview and the redraw go by these names.
enum HouseTool : int32_t {
  kToolNone = -1,       // no window
  kToolPlace = 0,       // a piece of the floors, doors, misc or teleporters lists
  kToolErase = 1,
  kToolWall = 2,
  kToolStairs = 3,      // a whole staircase (selected: its multi id)
  kToolStairPiece = 4,  // a single staircase piece
  kToolPick = 5,
  kToolIdle = 6,        // window open, nothing selected
};

// The tools whose piece follows the pointer and builds where it is clicked.
constexpr bool IsPlacingTool(HouseTool tool) {
  return tool == kToolPlace || tool == kToolWall || tool == kToolStairs || tool == kToolStairPiece;
}

class HouseDesignServices {
 public:
  virtual ~HouseDesignServices() = default;
  // A placing tool while the designer is active with it; kToolNone
  // otherwise.
  virtual HouseTool ToolMode() { return kToolNone; }
  // The world cell under the pointer on the floor being edited: the cell a
  // click of the placing tool builds on, where its piece is drawn. False
  // when no land lies there or no placing tool is active.
  virtual bool PointedCell(int32_t* x, int32_t* y) {
    *x = *y = -1;
    return false;
  }
  // `HouseDesignManager::GetLevelZRange`: level -1 is the current level.
  virtual void LevelZRange(int32_t* low, int32_t* high, int32_t level) {
    (void)level;
    *low = *high = 0;
  }
  // `HouseDesignManager::IsOnDesignArea`.
  virtual bool IsOnDesignArea(int32_t x, int32_t y) {
    (void)x, (void)y;
    return false;
  }
  // A new design or revision of the house arrived: when it is the house
  // being designed, the designer brings its floors, counts and grid up to
  // date.
  virtual void DesignChanged(uint32_t serial) { (void)serial; }
  // The designer's own target callback, which the world view calls with no
  // object for continuous placement; null while no house is designed.
  virtual void (*DesignTargetCallback())(CDrawItem*) { return nullptr; }
  // `HouseDesignManager::OnWorldClick`: the object under the pointer over
  // the world (null: none), for the designer's hover.
  virtual void OnWorldClick(CDrawItem* object) { (void)object; }
  // Escape puts the designer's tool down: whether one is taken up, and
  // `CHouseComponentsGump::EndDesign`.
  virtual bool DesigningHouse() { return false; }
  virtual void EndHouseDesign() {}
};

using HouseDesignServicesSlot = ServiceSlot<HouseDesignServices>;

// What a step asks of the designer. While a house is designed (a design tool
// selected and the player in the designed house), a step within it may
// change floors: the components above the player are hidden, and the
// components window is laid out again with the piece under the pointer on
// the new floor. The defaults answer as when no house is being designed.
class HouseWalkServices {
 public:
  virtual ~HouseWalkServices() = default;
  virtual bool IsDesignActive() { return false; }
  virtual void HideUpperFloors() {}
  virtual void RebuildHouseComponents() {}
};

using HouseWalkServicesSlot = ServiceSlot<HouseWalkServices>;

// What drawing the world asks of the designer: a house design is being
// shown; the designer's hue for an object (false: none) and whether it hides
// the object. The defaults answer as when no house is being designed.
class HouseDrawServices {
 public:
  virtual ~HouseDrawServices() = default;
  virtual bool DesignActive() { return false; }
  virtual bool DesignHue(CObj*, uint16_t*) { return false; }
  virtual bool DesignerHides(CObj*) { return false; }
};

using HouseDrawServicesSlot = ServiceSlot<HouseDrawServices>;

// The start-up's step: the design state, which reads its part lists and
// support table through the file manager and whose placeholders are world
// objects, with the designer's answers and its window's.
void StartHouseDesignState();
void StopHouseDesignState();
