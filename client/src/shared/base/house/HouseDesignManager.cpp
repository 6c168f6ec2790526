/*
 * Keeps the client's state for the one house being designed: its bounds, rules grid, component
 * counts, floor views and the markers on bare upper floor cells. BeginDesign builds that state and
 * ForgetDesign drops most of it. Single component changes run through ComponentChanged, which
 * adjusts markers and counts and rebuilds the grid, while DesignChanged derives them afresh from
 * the component list. The request methods send a packet and leave the component list alone. Floor
 * arithmetic rests on baseZ, the house's z, which is read when first needed and dropped when
 * another design begins.
 */
#include "house/HouseDesignManager.h"

#include <algorithm>
#include <limits>

#include "app/App.h"
#include "app/MemoryManager.h"
#include "comm/CommServices.h"
#include "comm/TextManager.h"
#include "data/MultiCache.h"
#include "data/MultiLayouts.h"
#include "house/HouseDesignPacket.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "render/DrawManager.h"
#include "render/ObjectDraw.h"
#include "world/Mobile.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

HouseDesignManager* g_HouseDesign = nullptr;

namespace {

constexpr int32_t kFloorHeight = 20;
// An object more than this above the player is not drawn while designing,
// unless it is part of the house.
constexpr int32_t kHiddenAbovePlayer = 5;

// Narrower than the grid's flat test: a tall piece with the surface flag can be a floor to the
// grid but is not flat here, so it neither removes a marker nor follows the flat column of the
// view modes.
bool IsFlat(uint16_t graphic) { return GetItemTileData(graphic).height <= 1; }

CPlayerMobile* Player() { return WorldLists::player; }

}  // namespace

// Markers have hues of their own on floors 2 to 4 only; a marker that AddPlaceholder finds in none
// of these ranges arrives as floor 0 and gets hue 0.
uint16_t CDesignPreviewObj::HueOfFloor(int32_t floor) {
  switch (floor) {
    case 2: return 81;
    case 3: return 86;
    case 4: return 91;
  }
  return 0;
}

// Only the position is recorded here. AddPlaceholder or HideUpperFloors puts the marker on the map
// with PlaceAt, so a marker above the player can exist without being in the world.
CDesignPreviewObj::CDesignPreviewObj(int16_t tileX, int16_t tileY, int16_t tileZ, uint16_t newHue)
    : worldX(tileX), worldY(tileY), worldZ(tileZ) {
  graphic = kGraphic;
  graphicIncrement = 0;
  hue = effectiveHue = newHue;
  ApplyArtSubstitution(false);
}

CDesignPreviewObj::~CDesignPreviewObj() {
  if (inDrawList) CDrawItem::InvalidateRect(this);
  // The world's clearing releases what is on the map, markers included;
  // the state must not keep one it no longer has.
  if (g_HouseDesign) g_HouseDesign->ForgetPlaceholder(this);
}

void CDesignPreviewObj::DrawClip(const ScreenRect* clip) {
  // Only a see-through marker may cover the floor it marks.
  if (GetItemTileFlags(remappedGraphic) & kTileFlagSpriteMode08) CObj::DrawClip(clip);
}

HouseDesignManager::HouseDesignManager() {
  LoadPartLists();
  SupportInfoTable::LoadSupportInfo();
}

// Each marker's destructor calls ForgetPlaceholder through g_HouseDesign, which StopHouseDesign
// clears only after the delete. Deleting the markers in this body means the vector still exists
// when those calls arrive.
HouseDesignManager::~HouseDesignManager() { DeletePlaceholders(); }

void StartHouseDesign() {
  if (!g_HouseDesign) g_HouseDesign = new HouseDesignManager;
}

void StopHouseDesign() {
  delete g_HouseDesign;
  g_HouseDesign = nullptr;
}

CDynamicObj* HouseDesignManager::House() const {
  if (!houseSerial) return nullptr;
  return FindObjectBySerial(houseSerial);
}

// Does nothing once a height is known. If the house cannot be found yet, baseZ stays kNoBaseZ and
// the next caller tries again, so callers have to test for kNoBaseZ afterwards.
void HouseDesignManager::ReadBaseZ() {
  if (baseZ != kNoBaseZ) return;
  if (CDynamicObj* house = House()) baseZ = house->z;
}

void HouseDesignManager::SendRequest(uint16_t subCommand) {
  const uint32_t player = Player() ? Player()->serial() : 0;
  NetServicesSlot::Get().SendPacket(BuildEncodedCommand(player, subCommand, {}));
}

// --- Life cycle ---

void HouseDesignManager::BeginDesign(uint32_t serial) {
  LoadPartLists();
  // The serial has to be set and the cached bounds dropped before House and GetHouseBounds run
  // below; otherwise the new grid would be sized by the previous house.
  houseSerial = serial;
  // Read again from this house when first needed.
  baseZ = kNoBaseZ;
  componentCount = fixtureCount = 0;
  // No count is -1, so the next CountsChanged reports a change even for an empty house.
  shownComponents = shownFixtures = -1;
  boundsCached = false;
  grid.reset();
  HouseBounds b;
  CDynamicObj* house = House();
  // Without a house or its bounds there is no grid, and RequestCommit then refuses.
  if (house && GetHouseBounds(&b))
    grid = std::make_unique<HouseDesignGrid>(house->x, house->y, house->z, b.minX, b.maxX, b.minY, b.maxY,
                                             FloorCountOf(b));
  CountComponents();
  if (grid) grid->BuildFromMulti(serial);
  // A second start while the window is open keeps the window: deleting it
  // would tell the server that the design it has just begun is over.
  HouseWindowServices& window = HouseWindowServicesSlot::Get();
  if (window.WindowOpen())
    window.RebuildWindow();
  else
    window.OpenWindow();
  RebuildPlaceholders();
  DrawManager::RequestFullRedraw();
}

// Choosing a tool only stores it. kToolNone winds the design state down, and there the views must
// be restored first: SetFloorView finds the house by houseSerial, so clearing the serial earlier
// would leave pieces translucent or hidden.
void HouseDesignManager::SetTool(HouseTool newTool) {
  if (newTool != kToolNone) {
    tool = newTool;
    return;
  }
  SetFloorView(0, 0, true);
  ResetFloorViews();
  tool = kToolNone;
  highlights.clear();
  EndTargeting();
  g_App.targetKind = 0;
  baseZ = kNoBaseZ;
  selected = -1;
  houseSerial = 0;
}

// Drops the local state without telling the server. It can be run twice in a row, which EndDesign
// relies on when the closing window has already left the design.
void HouseDesignManager::ForgetDesign() {
  houseSerial = 0;
  componentCount = fixtureCount = 0;
  shownComponents = shownFixtures = -1;
  boundsCached = false;
  grid.reset();
  DeletePlaceholders();
  DrawManager::RequestFullRedraw();
}

// The request carries the player's serial, not the house's, so it can still be sent after the
// design has been forgotten.
void HouseDesignManager::LeaveDesign() {
  ForgetDesign();
  if (Player()) SendRequest(kCommandLeave);
}

void HouseDesignManager::EndDesign() {
  // The window's destructor leaves the design and tells the server once.
  HouseWindowServices& window = HouseWindowServicesSlot::Get();
  if (window.WindowOpen()) window.DeleteWindow();
  // Covers the case in which no window was open to do it.
  ForgetDesign();
}

// --- Floors and budget ---

bool HouseDesignManager::GetHouseBounds(HouseBounds* out, uint32_t serial) {
  // Serial 0 stands for the designed house. Only that house's bounds are cached; for another
  // serial they are worked out on each call.
  const bool designed = serial == 0 || serial == houseSerial;
  if (designed && boundsCached) {
    *out = bounds;
    return true;
  }
  CDynamicObj* house = FindObjectBySerial(serial ? serial : houseSerial);
  if ((serial ? serial : houseSerial) == 0 || !house) return false;
  // The component list's own multi number takes precedence; the object's multiId serves only while
  // there is no list.
  const int32_t multi = house->multiComponents ? house->multiComponents->multiNumber : house->multiId;
  MultiBounds m;
  if (!GetMultiBounds(&m, multi, false)) return false;
  HouseBounds b{house->x + m.minX, house->y + m.minY, house->x + m.maxX, house->y + m.maxY};
  // With no design running, serial 0 also counts as designed, so houseSerial is tested again
  // before anything is cached.
  if (designed && houseSerial) {
    bounds = b;
    boundsCached = true;
  }
  *out = b;
  return true;
}

// The width counts both end columns, but the depth leaves out the last row because maxY is the
// raised one. With x from 0 to 13 the width is 14 and the house has 4 floors; with y from 0 to 13
// the depth is 13, which alone leaves it at 3.
int32_t HouseDesignManager::FloorCountOf(const HouseBounds& b) {
  const int64_t w = int64_t(b.maxX) - b.minX + 1, h = int64_t(b.maxY) - b.minY;
  return w > 13 || h > 13 ? 4 : 3;
}

int32_t HouseDesignManager::MaxComponentsOf(const HouseBounds& b) {
  const int64_t w = int64_t(b.maxX) - b.minX + 1, h = int64_t(b.maxY) - b.minY;
  const int64_t f = FloorCountOf(b);
  const int64_t inner = (w - 1) * (h - 1);
  // For a width and depth of 8 there are 3 floors and inner is 49: 3 * (49 + 32 - 4) = 231, plus
  // 147 / 4 = 36 rounded down, plus 16 + 24 - 5 = 35, gives 302. The 64-bit sums keep extreme
  // bounds from overflowing before the clamp.
  const int64_t budget = f * (inner + 2 * (w + h) - 4) + f * inner / 4 + 2 * h + 3 * w - 5;
  return int32_t(std::clamp<int64_t>(budget, 0, std::numeric_limits<int32_t>::max()));
}

int32_t HouseDesignManager::FloorCount() {
  HouseBounds b;
  return GetHouseBounds(&b) ? FloorCountOf(b) : 3;
}

int32_t HouseDesignManager::MaxComponents() {
  HouseBounds b;
  return GetHouseBounds(&b) ? MaxComponentsOf(b) : 0;
}

int32_t HouseDesignManager::MaxFixtures() { return MaxFixtures(MaxComponents()); }

CDynamicObj* HouseDesignManager::FindHouseAt(int32_t x, int32_t y) {
  for (CDynamicObj* house = WorldLists::all.head; house; house = house->allNext) {
    // A house with serial 0 must be skipped, as GetHouseBounds would answer for the designed house
    // instead.
    if (!house->multiComponents || !house->serial() || house->container) continue;
    HouseBounds b;
    if (GetHouseBounds(&b, house->serial()) && x >= b.minX && x <= b.maxX && y >= b.minY && y <= b.maxY)
      return house;
  }
  return nullptr;
}

// The player has to stand within the house's bounds, edges included. A house that has no component
// list yet counts as active wherever he stands.
bool HouseDesignManager::IsDesignActive() {
  if (tool == kToolNone || !houseSerial || !Player()) return false;
  CDynamicObj* house = House();
  if (!house) return false;
  if (!house->multiComponents) return true;
  HouseBounds b;
  if (!GetHouseBounds(&b)) return false;
  const CPlayerMobile* p = Player();
  return p->x >= b.minX && p->x <= b.maxX && p->y >= b.minY && p->y <= b.maxY;
}

// Gives 0 for the ground, for an inactive design and for an unknown base. The limits agree with
// FloorZRange: 7 to 26 above the base is floor 1, 27 to 46 floor 2, 47 to 66 floor 3, and
// everything higher floor 4.
int32_t HouseDesignManager::CurrentFloor() {
  if (!IsDesignActive()) return 0;
  ReadBaseZ();
  if (baseZ == kNoBaseZ) return 0;
  const int32_t d = Player()->z - baseZ;
  if (d <= 6) return 0;
  if (d < 27) return 1;
  if (d <= 46) return 2;
  if (d < 67) return 3;
  return 4;
}

// Floor -1 means the player's current floor. The ranges are inclusive and adjoin without gaps: the
// ground covers 0 to 6 above the base, floor 1 covers 7 to 26 and floor 4 covers 67 to 86. An
// unknown base or a floor outside 0 to 4 gives 0 to 0.
void HouseDesignManager::FloorZRange(int32_t floor, int32_t* low, int32_t* high) {
  if (floor == -1) floor = CurrentFloor();
  ReadBaseZ();
  *low = *high = 0;
  if (baseZ == kNoBaseZ || floor < 0 || floor > 4) return;
  if (floor == 0) {
    *low = baseZ;
    *high = baseZ + 6;
    return;
  }
  *low = baseZ + kFloorHeight * floor - 13;
  *high = baseZ + kFloorHeight * floor + 6;
}

// A stair piece goes to the base height whatever floor the player is on; for the other tools it is
// the lowest z of his floor.
int32_t HouseDesignManager::PlacementZ() {
  int32_t low = 0, high = 0;
  FloorZRange(tool == kToolStairPiece ? 0 : -1, &low, &high);
  return low;
}

// Four units for each step of z above the base: on floor 2 the placement is 27 up, so the lift is
// 108.
int32_t HouseDesignManager::PointerLift() {
  ReadBaseZ();
  if (baseZ == kNoBaseZ) return 0;
  return 4 * (PlacementZ() - baseZ);
}

// --- View modes ---

int32_t HouseDesignManager::GetFloorView(int32_t floor) const {
  return floor >= 1 && floor <= 4 ? viewModes[floor - 1] : 0;
}

void HouseDesignManager::ResetFloorViews() { std::fill(std::begin(viewModes), std::end(viewModes), 0); }

void HouseDesignManager::ApplyViewModes() {
  for (int32_t floor = 1; floor <= 4; ++floor) SetFloorView(floor, viewModes[floor - 1], false);
}

void HouseDesignManager::SelectFloor(int32_t floor) {
  if (floor < 1 || floor > 4) return;
  const uint32_t player = Player() ? Player()->serial() : 0;
  NetServicesSlot::Get().SendPacket(BuildEncodedCommand(player, kCommandSelectFloor, {floor}));
  // Only the stored modes of floors 1 to 4 are cleared here; the call below then shows every
  // component again, including those at ground height, which no floor's range contains.
  ResetFloorViews();
  SetFloorView(0, 0, true);
}

void HouseDesignManager::CycleFloorView(int32_t floor) {
  if (floor < 1 || floor > 4) return;
  int32_t& mode = viewModes[floor - 1];
  mode = mode + 1 >= kViewModes ? 0 : mode + 1;
  SetFloorView(floor, mode, false);
}

// The mode indexes kShow directly, so it must be in range; SetFloorView checks this. Mode 3, for
// example, makes flat pieces translucent and shows the others, while mode 6 hides both. Other draw
// flags are kept, and an unchanged object is not invalidated.
void HouseDesignManager::ApplyModeTo(CObj* object, int32_t mode) {
  // Flat and other components, by mode: 0 shown, 1 translucent, 2 hidden.
  static constexpr uint8_t kShow[kViewModes][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}, {1, 1}, {2, 2}};
  static constexpr int32_t kFlag[3] = {0, int32_t(kDrawModeTranslucent), int32_t(kDrawModeNotDrawn)};
  const int32_t show = kShow[mode][IsFlat(object->graphic) ? 0 : 1];
  const int32_t flags = (object->drawFlags & ~(int32_t(kDrawModeTranslucent) | int32_t(kDrawModeNotDrawn))) | kFlag[show];
  if (flags == object->drawFlags) return;
  object->drawFlags = flags;
  if (object->inDrawList) CDrawItem::InvalidateRect(object);
}

// With `all` the floor number is ignored and no height range is needed. The modes are applied only
// to objects now in the list, which is why viewModes keeps them for ApplyViewModes to apply again
// later.
void HouseDesignManager::SetFloorView(int32_t floor, int32_t mode, bool all) {
  if (mode < 0 || mode >= kViewModes || (!all && (floor < 1 || floor > 4))) return;
  CDynamicObj* house = House();
  if (!house || !house->multiComponents) return;
  int32_t low = 0, high = 0;
  if (!all) FloorZRange(floor, &low, &high);
  for (MultiComponentNode* node = house->multiComponents->head; node; node = node->next) {
    CObj* obj = node->object.get();
    if (!obj) continue;
    if (all || (obj->z >= low && obj->z <= high)) ApplyModeTo(obj, mode);
  }
}

// --- Components ---

void HouseDesignManager::MoveHouseInPlace(CDynamicObj* house) {
  house->MoveTo(house->x, house->y, house->z);
  house->MoveMultiComponents(house->x, house->y, house->z);
}

void HouseDesignManager::RebuildGrid() {
  if (grid) grid->BuildFromMulti(houseSerial);
}

void HouseDesignManager::AddComponent(uint32_t serial, const MultiDesignComponent& r) {
  CDynamicObj* house = FindObjectBySerial(serial);
  if (!house || !house->multiComponents) return;
  MultiComponentList* list = house->multiComponents;
  // A repeated piece stops here, before the cache and the counts are touched, so it is not counted
  // twice.
  if (list->find(r.x, r.y, r.z, r.graphic)) return;
  int32_t extent = list->extent;
  AddMultiComponent(house, MapPoint{r.x, r.y, r.z}, r.graphic, &extent, false, kMultiComponentBuilt, r.hue);
  list->extent = extent;
  MultiCache::addComponent(serial, r);
  ComponentChanged(house, serial, r, 1);
}

void HouseDesignManager::RemoveComponent(uint32_t serial, const MultiDesignComponent& r) {
  CDynamicObj* house = FindObjectBySerial(serial);
  if (!house || !house->multiComponents) return;
  // Nothing removed means nothing to subtract; going on would put componentCount below the real
  // number.
  if (!house->multiComponents->remove(r.graphic, r.hue, r.x, r.y, r.z)) return;
  MultiCache::removeComponent(serial, r);
  ComponentChanged(house, serial, r, -1);
}

void HouseDesignManager::ComponentChanged(CDynamicObj* house, uint32_t serial, const MultiDesignComponent& r,
                                          int32_t delta) {
  // The counters, the grid and the placeholders are those of the house
  // being designed; another house's update only changes that house.
  const bool designed = houseSerial && serial == houseSerial;
  // The component list must already hold the change: after a removal NeedsPlaceholder searches it
  // for another flat piece on the same cell, and would still find the removed one if called
  // earlier.
  if (designed && IsFlat(r.graphic)) {
    const int32_t x = house->x + r.x, y = house->y + r.y, z = house->z + r.z;
    if (delta > 0)
      RemovePlaceholderAt(x, y, z);
    else if (NeedsPlaceholder(house, x, y, z))
      AddPlaceholder(x, y, z);
  }
  MoveHouseInPlace(house);
  if (!designed) return;
  // Graphics 0 and 1 are left out just as in CountComponents, so the running counts and a full
  // recount agree.
  if (r.graphic > 1) {
    componentCount += delta;
    if (IsFixture(r.graphic)) fixtureCount += delta;
  }
  RebuildGrid();
}

bool HouseDesignManager::NeedsPlaceholder(CDynamicObj* house, int32_t x, int32_t y, int32_t z) {
  // Only the cells that RebuildPlaceholders covers take one (an erased
  // floor of the first storey or of the ground shows no marker), and only
  // once their last flat piece has gone.
  HouseBounds b;
  ReadBaseZ();
  if (!GetHouseBounds(&b) || baseZ == kNoBaseZ) return false;
  const int32_t above = z - baseZ, floors = FloorCountOf(b);
  // Markers stand only at the exact base of floors 2 and up. With 3 floors the limit is 47, so
  // heights 27 and 47 pass; 30 fails because 3 is not a multiple of 20, and 67 passes only with 4
  // floors.
  if (above < 27 || above > kFloorHeight * floors - 13 || (above - 27) % kFloorHeight) return false;
  if (x <= b.minX || x > b.maxX || y <= b.minY || y >= b.maxY) return false;
  for (const MultiComponentNode* n = house->multiComponents->head; n; n = n->next)
    if (n->object && house->x + n->x == x && house->y + n->y == y && house->z + n->z == z &&
        IsFlat(n->object->graphic))
      return false;
  // A cell that already has a marker gets no second one.
  return std::none_of(placeholders.begin(), placeholders.end(), [&](CDesignPreviewObj* p) {
    return p->worldX == x && p->worldY == y && p->worldZ == z;
  });
}

void HouseDesignManager::CountComponents() {
  componentCount = fixtureCount = 0;
  shownComponents = shownFixtures = -1;
  CDynamicObj* house = House();
  if (!house || !house->multiComponents) return;
  for (const MultiComponentNode* node = house->multiComponents->head; node; node = node->next) {
    if (!node->object || node->object->graphic <= 1) continue;
    ++componentCount;
    if (IsFixture(node->object->graphic)) ++fixtureCount;
  }
}

// Reports a change once: the current counts are stored as shown, so a second call without a change
// in between returns false.
bool HouseDesignManager::CountsChanged() {
  if (componentCount == shownComponents && fixtureCount == shownFixtures) return false;
  shownComponents = componentCount;
  shownFixtures = fixtureCount;
  return true;
}

bool HouseDesignManager::IsHouseComponent(CObj* object) {
  CDynamicObj* house = House();
  if (!house || !house->multiComponents) return false;
  for (const MultiComponentNode* node = house->multiComponents->head; node; node = node->next)
    if (node->object == object) return true;
  return false;
}

// --- Requests ---

void HouseDesignManager::RequestBackup() { SendRequest(kCommandBackup); }
void HouseDesignManager::RequestRestore() { SendRequest(kCommandRestore); }
void HouseDesignManager::RequestSynch() { SendRequest(kCommandSynch); }
void HouseDesignManager::RequestClear() { SendRequest(kCommandClear); }
void HouseDesignManager::RequestRevert() { SendRequest(kCommandRevert); }

// Validate stops at the first floor that fails. A broken rule has then already given its own
// message, and the general one below follows it.
void HouseDesignManager::RequestCommit() {
  // Without a grid the rules cannot be checked, so nothing is committed.
  if (!grid || !grid->Validate()) {
    SpeechOut().SystemMessage("House not legal, not committing!", kMessageHue, kMessageFont);
    return;
  }
  SendRequest(kCommandCommit);
}

// --- Placeholders ---

void HouseDesignManager::DeletePlaceholders() {
  // The vector is emptied before anything is deleted, because each marker's destructor erases
  // itself from `placeholders` and would invalidate a loop running over it.
  const std::vector<CDesignPreviewObj*> doomed = std::move(placeholders);
  placeholders.clear();
  for (CDesignPreviewObj* p : doomed) delete p;
}

void HouseDesignManager::ForgetPlaceholder(CDesignPreviewObj* placeholder) {
  placeholders.erase(std::remove(placeholders.begin(), placeholders.end(), placeholder), placeholders.end());
}

// Takes the marker into the list without looking for a duplicate, so callers have to make sure the
// cell is free. A marker above the player is kept but not placed; HideUpperFloors places it once
// he is high enough.
void HouseDesignManager::AddPlaceholder(int32_t x, int32_t y, int32_t z) {
  ReadBaseZ();
  int32_t floor = 0;
  for (int32_t f = 2; f <= 4; ++f) {
    int32_t low = 0, high = 0;
    FloorZRange(f, &low, &high);
    if (baseZ != kNoBaseZ && z >= low && z <= high) floor = f;
  }
  auto* p = new CDesignPreviewObj(int16_t(x), int16_t(y), int16_t(z), CDesignPreviewObj::HueOfFloor(floor));
  placeholders.push_back(p);
  if (Player() && Player()->z >= z) p->PlaceAt(p->worldX, p->worldY, p->worldZ);
}

void HouseDesignManager::RemovePlaceholderAt(int32_t x, int32_t y, int32_t z) {
  // The matches must survive as valid pointers at the end of the vector so that they can be
  // deleted; std::remove_if would leave unspecified values there. They are copied out and erased
  // first, since their destructors change the same vector.
  auto gone = std::stable_partition(placeholders.begin(), placeholders.end(), [&](CDesignPreviewObj* p) {
    return p->worldX != x || p->worldY != y || p->worldZ != z;
  });
  const std::vector<CDesignPreviewObj*> doomed(gone, placeholders.end());
  placeholders.erase(gone, placeholders.end());
  for (CDesignPreviewObj* p : doomed) delete p;
}

void HouseDesignManager::RebuildPlaceholders() {
  DeletePlaceholders();
  HouseBounds b;
  CDynamicObj* house = House();
  if (!house || !GetHouseBounds(&b)) return;
  ReadBaseZ();
  const int32_t floors = FloorCountOf(b);
  // Every cell gets a marker first, and those with a flat piece lose it again below. The west
  // column, the north row and the row at maxY get none. With bounds of x 0 to 7 and y 0 to 8 that
  // is 7 by 7 cells on each level, and with 3 floors the levels are 27 and 47 above the base.
  for (int32_t z = baseZ + 27; z <= baseZ + kFloorHeight * floors - 13; z += kFloorHeight)
    for (int32_t y = b.minY + 1; y <= b.maxY - 1; ++y)
      for (int32_t x = b.minX + 1; x <= b.maxX; ++x) AddPlaceholder(x, y, z);
  if (!house->multiComponents) return;
  for (const MultiComponentNode* node = house->multiComponents->head; node; node = node->next)
    if (node->object && IsFlat(node->object->graphic))
      RemovePlaceholderAt(house->x + node->x, house->y + node->y, house->z + node->z);
}

// Brings the markers in line with the player's height in both directions. A hidden marker stays in
// `placeholders`, so it is still owned here and can be placed again.
void HouseDesignManager::HideUpperFloors() {
  if (!Player()) return;
  const int32_t playerZ = Player()->z;
  for (CDesignPreviewObj* p : placeholders) {
    if (p->worldZ > playerZ) {
      if (!p->notInWorld) {
        CDrawItem::InvalidateRect(p);
        p->RemoveFromWorld();
      }
    } else if (p->notInWorld) {
      p->PlaceAt(p->worldX, p->worldY, p->worldZ);
    }
  }
}

// --- Hooks ---

int32_t HouseDesignManager::GetComponentHue(CObj* object) {
  // A highlight takes precedence over the hue for broken rules and needs an active design; the
  // rules are checked even while the player is outside. Highlights are matched by world position,
  // and -1 means that neither applies.
  if (tool == kToolNone || !object) return -1;
  if (IsDesignActive())
    for (const MultiDesignComponent& h : highlights)
      if (h.graphic == object->graphic && h.x == object->x && h.y == object->y && h.z == object->z) return h.hue;
  if (grid && !grid->IsLegal(object->graphic, object->x, object->y, object->z)) return kIllegalHue;
  return -1;
}

bool HouseDesignManager::HidesObject(CObj* object) {
  if (!object || object->IsMultiPreview() || !IsDesignActive()) return false;
  // IsDesignActive has already made sure that there is a player. The height test comes first, so
  // the component list is walked only for objects that are high enough: with the player at 7, an
  // object at 12 is drawn and one at 13 is hidden unless it belongs to the house.
  return object->z > Player()->z + kHiddenAbovePlayer && !IsHouseComponent(object);
}

// --- What the server says ---

void HouseDesignManager::DesignChanged(uint32_t serial) {
  // Taken in wherever the player stands: a design that arrives while he is
  // outside is the one his next Commit is checked against.
  if (!serial || serial != houseSerial || tool == kToolNone) return;
  // No single delta is known here, so everything derived from the component list is worked out
  // again from the whole list.
  ApplyViewModes();
  CountComponents();
  RebuildGrid();
  RebuildPlaceholders();
}

void HouseDesignManager::HouseRevisionSeen(uint32_t serial) {
  // Unlike DesignChanged, this needs the player inside the house, as it only refreshes what he
  // sees.
  if (!serial || serial != houseSerial || !IsDesignActive()) return;
  ApplyViewModes();
  HideUpperFloors();
  HouseWindowServicesSlot::Get().RebuildWindow();
}

void HouseDesignManager::HouseDeleted(uint32_t serial) {
  if (!serial || serial != houseSerial) return;
  EndDesign();
}

void HouseDesignManager::HandleDesignAction(uint32_t serial, uint8_t action, uint16_t a, uint16_t b, uint16_t c,
                                            int8_t d) {
  // The offsets travel as 16-bit words; a house's west and north parts lie
  // at negative offsets.
  const MultiDesignComponent record{a, 0, int16_t(b), int16_t(c), d};
  // The cast restores the sign of the offsets: the word 65533 becomes -3. Action 5 ends the
  // current design whatever serial it names, and an action not listed is ignored.
  switch (action) {
    case 1: AddComponent(serial, record); break;
    case 2: RemoveComponent(serial, record); break;
    case 4: BeginDesign(serial); break;
    case 5: EndDesign(); break;
    default: break;
  }
}
