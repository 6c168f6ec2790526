// Mobiles and the player: their list, their step cells, their creature
// parts and their tear-down.
#include "world/Mobile.h"

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "data/BodyTypes.h"
#include "menus/ObjectMenuServices.h"
#include "net/CombatServices.h"
#include "platform/platform.h"
#include "render/AnimatingMobiles.h"
#include "render/BigMobComponent.h"
#include "render/CellItems.h"
#include "render/DrawView.h"
#include "render/ObjectRenderServices.h"
#include "world/DeathLinks.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

const char kMobileRemoveWarning[] =
    "CMobile::RemoveFromDrawList(): code would have asserted because 'DrawMapThingie::table[locY][locX] == this' "
    "evaluates to 0\n";

// Mounts whose image reaches down around the rider's base line.
bool IsLargeMountGraphic(uint16_t g) { return g == 16024 || g == 16061 || g == 16062; }

struct BodyArt {
  uint16_t body;
  int32_t art;
};
constexpr BodyArt kBodyArt[] = {{5, 24861},   {6, 24858},   {200, 24863}, {201, 24859}, {204, 24868}, {205, 24869},
                                {211, 24856}, {212, 24862}, {214, 24857}, {217, 24860}, {225, 24866}, {226, 24864},
                                {228, 24865}, {238, 24867}, {291, 24870}, {292, 24871}};

}  // namespace

CMobile::CMobile(uint32_t newSerial, uint16_t body, int8_t increment)
    : CContainerObj(newSerial, body, increment, true) {
  remappedGraphic = graphic;
  WorldLists::PushMobile(this);
  lastUpdate = plat::Ticks();
  ++WorldLists::mobileCount;
  CObjectManager::StirMobile(this);
}

CMobile::~CMobile() {
  CObjectManager::ForgetMobile(this);
  // A mobile destroyed while its death action plays leaves no link behind,
  // and stopping that action must not release it a second time.
  dying = 0;
  RemoveDeathLinks(0, int32_t(serial()), true);
  RemoveFromDrawList();
  {
    DeathLinkKeep keep(this);
    ObjectRender().StopAction(this);
  }
  ObjectRender().DeleteAttachedEffects(this);
  ObjectRender().DeleteEffectsAimedAt(this);
  if (CGump* trade = tradeGump.get()) ObjectMenus().CancelTrade(this, trade);
  tradeGump = nullptr;
  // Its entry in the live-object registry went as its teardown began; the
  // attack the server granted on it goes now, so that a later mobile of the
  // serial is not taken for the target.
  CombatServicesSlot::Get().ClearAttackTarget(serial());
  // It left its container or wearer as its teardown began (before the
  // trade above closed); here the windows that leaving closes are closed.
  LeaveWorldForGood();
  // Each release empties its slot as the worn object's teardown begins, so
  // the slot is read again rather than kept; a worn object whose teardown
  // had begun left its slot then.
  for (int layerIndex = 0; layerIndex < kMobileLayerCount; ++layerIndex) {
    CDynamicObj* worn = layers[layerIndex];
    if (!worn) continue;
    worn->Release();
    if (layers[layerIndex] == worn) layers[layerIndex] = nullptr;
  }
  ReleaseContainerParts();
  WorldLists::UnlinkMobile(this);
  --WorldLists::mobileCount;
}

void CMobile::StepCell(int32_t* column, int32_t* row) {
  *column = x;
  *row = y;
  if (!stepping) return;
  switch (direction) {
    case 0:
    case 1: ++*row; break;
    case 5:
    case 6: ++*column; break;
    case 7: ++*column, ++*row; break;
    default: break;
  }
}

void CMobile::AddToDrawList() {
  if (inDrawList) RemoveFromDrawList();
  if (notInWorld) return;
  drawZ = z + (GetHeight() > 0 ? 1 : 0);
  SetIsoPosition();
  int32_t column = 0, row = 0;
  StepCell(&column, &row);
  LinkAtShiftedCell(column, row, &column, &row);
  MakeComponentsAt(column, row);
  PlayFootsteps();
}

bool CMobile::WantsComponents(bool* largeMountBand) {
  CDynamicObj* mount = IsMounted() ? layers[kMountLayer] : nullptr;
  const bool creatureMount = mount && BodyIsCreatureType(ObjectRender().MountItemToBody(mount->graphic));
  *largeMountBand = creatureMount && IsLargeMountGraphic(mount->graphic);
  return BodyIsCreatureType(graphic) || creatureMount;
}

void CMobile::MakeComponentsAt(int32_t column, int32_t row) {
  bool mountBand = false;
  if (WantsComponents(&mountBand)) CBigMobComponent::MakeComponents(this, column, row, baseLine, bottom, mountBand);
}

namespace {

// Linking puts an item after every item of its cell up to its draw height
// and before the first one above it.
bool StandsWhereLinkingPuts(CDrawItem* item, int32_t column, int32_t row) {
  CDrawItem* r = DrawMapThingie::table[row & kDrawTableMask][column & kDrawTableMask];
  for (; r && r != item; r = r->nextDraw)
    if (r->drawZ > item->drawZ) return false;
  return r && (!item->nextDraw || item->nextDraw->drawZ > item->drawZ);
}

}  // namespace

// A crowd's animation steps relink every mobile every other frame; in place,
// a step costs its rectangle instead of two walks of its cell and the
// release and making of its bands.
bool CMobile::RelinkInPlace() {
  if (!inDrawList || notInWorld || drawZ != z + (GetHeight() > 0 ? 1 : 0)) return false;
  int32_t column = 0, row = 0;
  StepCell(&column, &row);
  column = (column + cellShift) & kDrawTableMask;
  row = (row - cellShift) & kDrawTableMask;
  // Its place is asked of the cell's list (a walk that reads every item
  // before it) only when the list changed since the last answer by more
  // than bands, or its next item changed. A band is linked right before
  // the cell's first land item, with that item's draw height: one linked
  // before the mobile joins items no higher than it, one linked after it
  // matters only as its next, and one taken out shortens what lies before
  // it or is its next.
  const int32_t cell = row * kDrawTableSize + column;
  if (linkedCell != cell || placeKnownAt == 0 || CellItems::ChangedApartFromBandsAt(cell) > placeKnownAt ||
      nextDraw != placeNext) {
    if (!StandsWhereLinkingPuts(this, column, row)) return false;
    placeKnownAt = CellItems::ChangeCount();
    placeNext = nextDraw;
  }
  const ScreenRect before = Rect();
  const int32_t shiftBefore = cellShift, baseLineBefore = baseLine;
  const int32_t isoRowBefore = isoRow, isoColumnBefore = isoColumn;
  SetIsoPosition();
  ComputeRect();
  const ScreenRect after = Rect();
  const int32_t baseLineAfter = baseLine;
  bool mountBand = false;
  const bool wanted = WantsComponents(&mountBand);
  // Bands that change cells are released and made again, as relinking
  // does: they stand in other cells than their owner. Bands that keep their
  // cells take their new extents, and are linked again where making them
  // would put them if that is not where they stand.
  using Kept = CBigMobComponent::Kept;
  const Kept bands = CBigMobComponent::BandsKept(this, column, row, baseLine, bottom, mountBand, wanted);
  left = before.left, top = before.top, right = before.right, bottom = before.bottom;
  baseLine = baseLineBefore;
  if (cellShift != shiftBefore) {
    cellShift = shiftBefore;
    isoRow = isoRowBefore, isoColumn = isoColumnBefore;
    return false;
  }
  if (bands != Kept::kNone && bigMobComponents) ++CBigMobComponent::bandsKept;
  // The old rectangles, as the removal dirties them (bands first).
  if (bands == Kept::kInPlace)
    CBigMobComponent::DirtyBands(this);
  else if (bands == Kept::kInCells)
    CBigMobComponent::UnlinkBands(this);
  else
    CBigMobComponent::ReleaseComponents(this);
  // The hidden test reads the mobile's place in its cell and the cells
  // around, which this leaves as they are: asked once for both rectangles.
  const bool shown = !WholeViewDirty() && !IsHidden();
  if (shown) InvalidateRect(this);
  left = after.left, top = after.top, right = after.right, bottom = after.bottom;
  baseLine = baseLineAfter;
  DrawMapThingie::GrowCellBounds(column, row, after);
  if (shown) InvalidateRect(this);
  if (bands == Kept::kInPlace) {
    CBigMobComponent::FollowOwner(this, column, row, baseLine, bottom, mountBand);
    CBigMobComponent::DirtyBands(this);
  } else if (bands == Kept::kInCells) {
    CBigMobComponent::RelinkBands(this, column, row, baseLine, bottom, mountBand);
  } else {
    MakeComponentsAt(column, row);
  }
  PlayFootsteps();
  return true;
}

void CMobile::RelinkForNewLook() {
  if (putOffSlot >= 0) AnimatingMobiles::Forget(this);
  if (!inDrawList) return;
  if (relinkInPlace && RelinkInPlace()) {
    ++relinksInPlace;
    return;
  }
  RemoveFromDrawList();
  AddToDrawList();
}

void CMobile::SettlePlacement() {
  if (putOffSlot >= 0) AnimatingMobiles::Settle(this);
}

void CMobile::RemoveFromDrawList() {
  if (putOffSlot >= 0) AnimatingMobiles::Forget(this);
  if (!inDrawList) return;
  CBigMobComponent::ReleaseComponents(this);
  int32_t column = 0, row = 0;
  StepCell(&column, &row);
  RemoveFromCell(column + cellShift, row - cellShift, kMobileRemoveWarning);
}

int32_t CMobile::GetArt() {
  for (const BodyArt& b : kBodyArt)
    if (b.body == graphic) return b.art;
  return -1;
}

// The player's anchor follows the walk's scroll instead of step offsets.
void CMobile::GetScreenAnchor(int32_t* outX, int32_t* outY) {
  const int32_t column = (x - y + DrawView::viewColumn) * kTileStepPixels + 1;
  const int32_t base = (x + y) * kTileStepPixels - drawnZ * kZUnitPixels + 20;
  const bool player = IsPlayer();
  if (outX) *outX = player ? column + g_Walk.offsetX : column - stepOffsetX;
  if (outY) *outY = player ? base + g_Walk.offsetY : base - stepOffsetY;
}

int32_t CMobile::GetActionFrame() {
  if (putOffSlot >= 0) AnimatingMobiles::Unpark(this);
  return actionPlaying ? actionFrame : -1;
}

bool CMobile::IsGhost() { return IsDead(); }

bool g_NoHighNotorietySeen = true;

namespace {
void NoteNotoriety(int32_t value) {
  if (value >= 100) g_NoHighNotorietySeen = false;
}
}  // namespace

// An unchanged value redraws nothing: the server repeats a mobile's
// notoriety in every move and walk answer.
void CMobile::SetNotoriety(int32_t value) {
  NoteNotoriety(value);
  if (value == notoriety) return;
  notoriety = value;
  CDrawItem::InvalidateRect(this);
}

bool CMobile::IsNotNotoriety1() { return notoriety % 100 != 1; }

bool CMobile::IsNotNotoriety4To6() {
  const int32_t n = notoriety % 100;
  return n < 4 || n > 6;
}

void CMobile::SetDead(uint8_t flag) {
  dead = flag;
  CDrawItem::InvalidateRect(this);
}

void CMobile::SetIdle(int32_t value) {
  const bool linked = inDrawList != 0;
  if (linked) RemoveFromDrawList();
  idle = value;
  if (linked) AddToDrawList();
}

CPlayerMobile::CPlayerMobile(uint32_t newSerial, uint16_t body, int8_t increment)
    : CMobile(newSerial, body, increment) {
  warMode = 0;
  WorldLists::player = this;
}

CPlayerMobile::~CPlayerMobile() {
  if (WorldLists::player == this) WorldLists::player = nullptr;
}

void CPlayerMobile::SetNotoriety(int32_t value) {
  NoteNotoriety(value);
  if (value == notoriety) return;
  notoriety = value;
  for (CMobile* m = WorldLists::mobiles.head; m; m = m->mobileNext) CDrawItem::InvalidateRect(m);
}

void CPlayerMobile::StepCell(int32_t* column, int32_t* row) {
  *column = x;
  *row = y;
  if (walkStepFrame == 0) return;
  switch (direction) {
    case 1:
    case 2: ++*column; break;
    case 3: ++*column, ++*row; break;
    case 4:
    case 5: ++*row; break;
    default: break;
  }
}
