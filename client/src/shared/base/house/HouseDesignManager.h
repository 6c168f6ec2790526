// The design state of house customisation: which house is being designed,
// the six part lists, the house rules grid, the selected tool and piece, the
// floor the player stands on and how each floor is shown, the component
// budget, the translucent placeholders that mark the empty cells of the
// upper floors, and the components highlighted under the pointer.
//
// Design mode begins and ends on the server's word (the house-design
// actions of 0xBF 0x20): action 4 begins it and opens the components window,
// action 5 ends it; in between every change the server accepts arrives as a
// new house design (0xD8) or as single component updates (actions 1 and 2).
// Everything runs on the main thread. There is one state for the program,
// made at start-up and destroyed at exit with its grid and placeholders.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/ServiceSlot.h"
#include "house/HouseDesignGrid.h"
#include "house/HouseServices.h"
#include "house/HousePartLists.h"
#include "world/MultiComponents.h"
#include "world/WorldObject.h"

class CDrawItem;

// A translucent marker of an empty cell of an upper floor. It draws only
// while its drawn graphic's tile data has the translucent flag (0x8), so an
// installation without that flag shows no markers rather than solid tiles.
class CDesignPreviewObj : public CObj {
 public:
  static constexpr uint16_t kGraphic = 1174;
  // Hue by floor: 81 on floor 2, 86 on floor 3, 91 on floor 4.
  static uint16_t HueOfFloor(int32_t floor);

  CDesignPreviewObj(int16_t x, int16_t y, int16_t z, uint16_t hue);
  ~CDesignPreviewObj() override;
  void Release() override { delete this; }
  void DrawClip(const ScreenRect* clip) override;

  int16_t worldX = 0, worldY = 0, worldZ = 0;
};

// The components window as the state reaches it (the window installs its
// own when its code starts): opened by a design start, deleted by a design
// end (its destructor runs SetTool(-1) and LeaveDesign), laid out again when
// the floors or the counters change.
class HouseWindowServices {
 public:
  virtual ~HouseWindowServices() = default;
  virtual void OpenWindow() {}
  virtual bool WindowOpen() { return false; }
  virtual void DeleteWindow() {}
  virtual void RebuildWindow() {}
};
using HouseWindowServicesSlot = ServiceSlot<HouseWindowServices>;

// Bounds of a house in world coordinates; the maximum y is one more than
// the multi definition's, so that maxY - minY counts the house's rows.
struct HouseBounds {
  int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class HouseDesignManager {
 public:
  static constexpr int32_t kNoBaseZ = -999;
  static constexpr int32_t kViewModes = 7;
  static constexpr int32_t kCostPerComponent = 500;
  // Hues: a component breaking the rules; the rules' and Commit's messages.
  static constexpr int32_t kIllegalHue = 43;
  static constexpr int32_t kMessageHue = 946, kMessageFont = 1;
  // Encoded-command sub-commands of the requests.
  static constexpr uint16_t kCommandBackup = 2, kCommandRestore = 3, kCommandCommit = 4, kCommandErase = 5,
                            kCommandPlace = 6, kCommandLeave = 12, kCommandStairs = 13, kCommandSynch = 14,
                            kCommandClear = 16, kCommandSelectFloor = 18, kCommandRevert = 26;

  // Tool -1, nothing designed; the part lists loaded.
  HouseDesignManager();
  ~HouseDesignManager();
  HouseDesignManager(const HouseDesignManager&) = delete;
  HouseDesignManager& operator=(const HouseDesignManager&) = delete;

  // Part lists (HouseDesignManager_parts.cpp). Cells are graphics; the out
  // arrays hold 16.
  void LoadPartLists();
  const HousePartList& List(HousePartKind kind) const;
  void GetWallPieces(int32_t category, int32_t id, bool alternates, uint32_t* cells) const;
  int32_t CountWallSets(int32_t category) const;
  void GetMiscPieces(int32_t category, int32_t id, uint32_t* cells) const;
  int32_t CountMiscSets(int32_t category) const;
  void GetSetPieces(int32_t id, HousePartKind kind, uint32_t* cells) const;
  int32_t CountSets(HousePartKind kind) const;
  void GetStairCells(int32_t id, bool multis, uint32_t* cells) const;
  // The staircase multi behind cell `cell` (0 to 15) of stairs page `id`.
  int32_t GetStairMulti(int32_t cell, int32_t id) const;
  int32_t CountStairSets() const;
  bool IsFixture(uint16_t graphic) const;
  // One of the 16 pieces of a stairs set (the block among them).
  bool IsStairPiece(uint16_t graphic) const;
  // 0 the block piece, 1 to 4 pieces 1 to 4 of the first stairs set holding
  // it; -1 none.
  int32_t StairKind(uint16_t graphic) const;
  bool FindPartOfGraphic(uint16_t graphic, HousePartKind* kind, int32_t* category, int32_t* id,
                         bool* alternate) const;

  // Life cycle.
  void BeginDesign(uint32_t serial);
  void LeaveDesign();
  void EndDesign();
  void SetTool(HouseTool tool);

  // Floors and budget.
  int32_t CurrentFloor();
  // -1: the current floor. Before base z is read every range is 0..0.
  void FloorZRange(int32_t floor, int32_t* low, int32_t* high);
  int32_t FloorCount();
  int32_t MaxComponents();
  int32_t MaxFixtures();
  static int32_t MaxFixtures(int32_t components) { return components / 20; }
  int32_t DesignCost() const { return componentCount * kCostPerComponent; }
  // The floor count and budget of a house of these bounds.
  static int32_t FloorCountOf(const HouseBounds& b);
  static int32_t MaxComponentsOf(const HouseBounds& b);
  // Serial 0: the designed house (cached once per design).
  bool GetHouseBounds(HouseBounds* out, uint32_t serial = 0);
  CDynamicObj* FindHouseAt(int32_t x, int32_t y);
  CDynamicObj* House() const;
  bool IsDesignActive();
  void SelectFloor(int32_t floor);
  void CycleFloorView(int32_t floor);
  int32_t GetFloorView(int32_t floor) const;
  void ApplyViewModes();
  void ResetFloorViews();
  void SetFloorView(int32_t floor, int32_t mode, bool all);

  // Component updates, records relative to the house.
  void AddComponent(uint32_t serial, const MultiDesignComponent& record);
  void RemoveComponent(uint32_t serial, const MultiDesignComponent& record);
  void CountComponents();
  bool CountsChanged();

  // Requests without values.
  void RequestBackup();
  void RequestRestore();
  void RequestCommit();
  void RequestSynch();
  void RequestClear();
  void RequestRevert();

  // Placeholders (world positions).
  void RebuildPlaceholders();
  void AddPlaceholder(int32_t x, int32_t y, int32_t z);
  void RemovePlaceholderAt(int32_t x, int32_t y, int32_t z);
  void HideUpperFloors();
  void DeletePlaceholders();
  // A marker deleted by someone else (the world's clearing) leaves the list.
  void ForgetPlaceholder(CDesignPreviewObj* placeholder);

  // Hooks of drawing, walking and the pointer.
  int32_t GetComponentHue(CObj* object);
  bool HidesObject(CObj* object);
  // The height a click of the placing tool builds at: the current floor's
  // lowest, the ground's for a single staircase piece.
  int32_t PlacementZ();
  // How far below the pointer the land cell of a piece drawn at the
  // placement height lies: 4 pixels per unit above the base.
  int32_t PointerLift();
  // Whether the object is one of the designed house's components.
  bool IsHouseComponent(CObj* object);

  // A new design of a house arrived (0xD8, or a cached one applied): for the
  // designed house the views, counts, grid and placeholders follow it.
  void DesignChanged(uint32_t serial);
  // 0xBF 0x1D for the designed house: views, upper floors and the window.
  void HouseRevisionSeen(uint32_t serial);
  // The server deleted an object (0x1D): when it is the designed house, its
  // floor markers go with it and the design ends.
  void HouseDeleted(uint32_t serial);
  // 0xBF 0x20: 1 add, 2 remove (graphic a at x b, y c, z d), 4 begin, 5 end.
  void HandleDesignAction(uint32_t serial, uint8_t action, uint16_t a, uint16_t b, uint16_t c, int8_t d);

  // The design tools (HouseDesignTools.cpp, with the components window).
  void StartPlacing();
  void StartStairs();
  void StartErasing();
  void StartPicking();
  void StopTargeting();
  static void OnTarget(CDrawItem* picked);
  bool CanPlaceAt(int32_t x, int32_t y);
  void OnPointerMove(bool forced);

  // The state, in the order it is kept.
  std::unique_ptr<HouseDesignGrid> grid;
  HousePartList walls, floors, doors, misc, stairs, teleporters;
  HouseTool tool = kToolNone;
  int32_t selected = -1;
  int32_t baseZ = kNoBaseZ;
  int32_t viewModes[4] = {};
  uint32_t houseSerial = 0;
  // Components shown with a hue of the tools, the hue in the record; x, y
  // and z are world positions.
  std::vector<MultiDesignComponent> highlights;
  std::vector<CDesignPreviewObj*> placeholders;
  int32_t componentCount = 0, fixtureCount = 0;
  int32_t shownComponents = -1, shownFixtures = -1;
  HouseBounds bounds;
  bool boundsCached = false;
  int32_t lastPointerX = -1, lastPointerY = -1;
  CDrawItem* lastPointed = nullptr;

 private:
  // Base z read from the house when first needed.
  void ReadBaseZ();
  // The design's house, counters, grid and placeholders let go.
  void ForgetDesign();
  void SendRequest(uint16_t subCommand);
  void MoveHouseInPlace(CDynamicObj* house);
  void RebuildGrid();
  // What follows an added (+1) or removed (-1) component of a house.
  void ComponentChanged(CDynamicObj* house, uint32_t serial, const MultiDesignComponent& record, int32_t delta);
  bool NeedsPlaceholder(CDynamicObj* house, int32_t x, int32_t y, int32_t z);
  void ApplyModeTo(CObj* object, int32_t mode);
};

// The program-wide state: made by the start-up, deleted at exit; null
// outside that time.
extern HouseDesignManager* g_HouseDesign;
void StartHouseDesign();
void StopHouseDesign();
