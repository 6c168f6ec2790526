// The world object classes: statics, dynamic objects, containers, corpses,
// spellbooks and map items; where an object is and which lists it is on.
//
// PlaceAt, RemoveFromWorld and the container operations are the only code
// that links an object into or out of the world and container lists; the
// flag lists (animated, flagged, light) follow them. Every list leave tests
// membership first, so taking out an object that is not on a list is
// harmless, and an object is never on a list twice.
#include "world/WorldObject.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "data/DefTables.h"
#include "menus/ObjectMenuServices.h"
#include "net/NetServices.h"
#include "render/AnimatingMobiles.h"
#include "render/BigMobComponent.h"
#include "render/DirtyRect.h"
#include "render/DrawView.h"
#include "render/ObjectRenderServices.h"
#include "windows/ObjectWindowServices.h"
#include "world/DeathLinks.h"
#include "world/Mobile.h"
#include "world/MultiComponents.h"
#include "world/ObjectManager.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObjectServices.h"

namespace {

constexpr uint16_t kVendorStockGraphic = 11000;
constexpr uint16_t kDescendingYGraphic = 4006;

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// The containers whose DeleteContents is running (one, or a few nested):
// the items leaving them do not draw the window each; the window draws
// once when the container is empty. Made once and never destroyed: a
// container emptied at exit (a world cleared by a static's teardown) still
// notes itself.
std::vector<const CDynamicObj*>& EmptyingContainers() {
  static auto* emptying = new std::vector<const CDynamicObj*>;
  return *emptying;
}
bool Emptying(const CDynamicObj* container) {
  for (const CDynamicObj* c : EmptyingContainers())
    if (c == container) return true;
  return false;
}

// The canopy of a tree in winter or autumn is left out of the draw list
// unless the player asked for canopies.
bool HidesCanopyThisSeason(CObj* obj) {
  const int32_t season = World().CurrentSeason();
  if ((season != 3 && season != 4) || World().TreeCanopies()) return false;
  return obj->graphic != 1 && !InRange(obj->graphic, 15935, 16108);
}

// The container a dynamic object is in or worn by; statics have none.
CDynamicObj* ContainerOf(CObj* obj) {
  return obj->IsDropOnScroll() ? static_cast<CDynamicObj*>(obj)->container : nullptr;
}

bool IsPlacedAtTopLevel(CObj* obj) { return !obj->notInWorld && !ContainerOf(obj); }

// Contents lists share the world list's links; the head is the container's.
void UnlinkFromContents(CContainerObj* into, CDynamicObj* obj) {
  const bool member = obj->prev != nullptr || into->contents == obj;
  if (!member) return;
  if (obj->next) obj->next->prev = obj->prev;
  if (obj->prev)
    obj->prev->next = obj->next;
  else
    into->contents = static_cast<CDynamicObj*>(obj->next);
  obj->next = obj->prev = nullptr;
}

void InsertIntoContents(CContainerObj* into, CDynamicObj* before, CDynamicObj* obj) {
  if (!before) {   // at the end
    CObj* last = into->contents;
    while (last && last->next) last = last->next;
    obj->prev = last;
    obj->next = nullptr;
    if (last)
      last->next = obj;
    else
      into->contents = obj;
    return;
  }
  obj->next = before;
  obj->prev = before->prev;
  if (before->prev)
    before->prev->next = obj;
  else
    into->contents = obj;
  before->prev = obj;
}

}  // namespace

uint16_t NormalizeHue(uint16_t hue) {
  const uint16_t number = hue & 0x3FFF;
  if (number == 0) return hue & 0x8000;
  if (number >= 3000) return uint16_t((hue & 0xC000) | 1);
  return hue;
}

bool IsFilteredGraphicId(int32_t g) {
  if (g < 3616 || g > 7582 || InRange(g, 4732, 7366)) return false;
  return g == 3616 || g == 3618 || g == 3619 || InRange(g, 4379, 4385) || InRange(g, 4622, 4630) ||
         InRange(g, 4650, 4656) || InRange(g, 4677, 4685) || InRange(g, 4702, 4705) || InRange(g, 4719, 4722) ||
         InRange(g, 4728, 4731) || InRange(g, 7367, 7388) || InRange(g, 7409, 7442) || InRange(g, 7570, 7582);
}

// ---- CObj

CObj::CObj() {
  if (!VALIDATE_OBJECT(this))
    KOReport::error("CObj::CObj: either pointer 'this' is not valid, or the data it points to is not valid. the "
                    "program may crash!\n");
  x = y = -1;
}

// The teardown runs whole also when the program quits: the objects deleted
// after the quit (the placement preview's) would otherwise stay in the
// world's lists as freed memory.
CObj::~CObj() {
  LeaveWorldAndLists();
  next = prev = lightNext = lightPrev = animNext = animPrev = nullptr;
  flaggedNext = flaggedPrev = multiNext = multiPrev = nullptr;
  barks = nullptr;
}

void CObj::LeaveWorldAndLists() {
  if (!notInWorld) RemoveFromWorld();
  if (inDrawList) RemoveFromDrawList();
  DeleteAllBarks();
  RemoveMultiComp(this);
}

void CObj::ResetObjDefaults() {
  left = top = right = bottom = 0;
  nextDraw = prevDraw = nullptr;
  inDrawList = 0;
  x = y = -1;
  z = 0;
  isoColumn = isoRow = drawZ = 0;
  graphic = remappedGraphic = 0;
  graphicIncrement = 0;
  amount = hue = effectiveHue = 0;
  look_ = ResolvedLook{};
  next = prev = lightNext = lightPrev = animNext = animPrev = nullptr;
  flaggedNext = flaggedPrev = multiNext = multiPrev = nullptr;
  barks = nullptr;
  notInWorld = 1;
  inLightList = 0;
  direction = 0;
  drawFlags = 0;
  seeThrough = 0;
  objectFlags = 0;
  freeNext = nullptr;
  onFreeList = 0;
}

void CObj::Release() { ReleaseStaticObj(this); }

void CObj::AddToDrawList() {
  if (inDrawList) RemoveFromDrawList();
  if (notInWorld) return;
  drawZ = z;
  if (GetTileFlags() & 0x1) --drawZ;
  if (GetHeight() > 0) ++drawZ;
  SetIsoPosition();
  LinkIntoCell(x, y);
}

uint32_t CObj::GetTileFlags() { return GetItemTileFlags(uint32_t(graphic + graphicIncrement)); }

int32_t CObj::GetTopZ() {
  int32_t height = GetHeight();
  if (GetTileFlags() & kTileFlagBridge) height /= 2;
  return z + height;
}

bool CObj::IsWithinRange(int32_t range, int32_t tileX, int32_t tileY) {
  return CDrawItem::IsWithinRange(range, tileX, tileY);
}

bool CObj::IsLightSource() {
  return (GetTileFlags() & kTileFlagLightSource) || IsAlwaysLightGraphic(graphic);
}

void CObj::JoinFlagLists() {
  if (ItemTileHasFlag(graphic, kTileFlagAnimated)) WorldLists::PushAnimated(this);
  if (GetTileFlags() & kTileFlagFoliage) WorldLists::PushFlagged(this);
  if (IsLightSource() && !inLightList) {
    WorldLists::PushLight(this);
    inLightList = 1;
    World().DirtyLightArea(this);
  }
}

void CObj::LeaveFlagLists() {
  WorldLists::UnlinkAnimated(this);
  if (inLightList || WorldLists::OnLights(this)) {
    World().DirtyLightArea(this);
    WorldLists::UnlinkLight(this);
    inLightList = 0;
  }
  WorldLists::UnlinkFlagged(this);
}

void CObj::PlaceAt(int16_t tileX, int16_t tileY, int16_t tileZ) {
  // Placing an object that is already somewhere moves it: it must not be
  // on the world list twice, nor on the world list and in a container.
  if (!notInWorld) RemoveFromWorld();
  WorldLists::AppendWorld(this);
  x = tileX;
  y = tileY;
  z = tileZ;
  notInWorld = 0;
  if (IsDropOnScroll()) CObjectManager::NoteRangeChange(static_cast<CDynamicObj*>(this));
  AddToDrawList();
  JoinFlagLists();
  if (WorldLists::OnFlagged(this) && HidesCanopyThisSeason(this)) RemoveFromDrawList();
  if (IsPlayer()) {
    auto* self = static_cast<CDynamicObj*>(this);
    if (self->personalLight != 0) {
      WorldLists::AddLightLevel(self->personalLight);
      ShownWindows().RebuildRadar();
      RequestFullRedraw();
    }
  }
}

void CObj::MoveTo(int16_t tileX, int16_t tileY, int16_t tileZ) {
  if (!notInWorld) RemoveFromWorld();
  PlaceAt(tileX, tileY, tileZ);
}

void CObj::RemoveFromWorld() {
  if (inDrawList) RemoveFromDrawList();
  LeaveFlagLists();
  WorldLists::UnlinkWorld(this);
  notInWorld = 1;
}

bool CObj::IsMultiComponent() { return (objectFlags & 1) != 0; }
void CObj::SetMultiComponent() { objectFlags |= 1; }
int32_t CObj::GetHeight() { return GetTileHeight(uint32_t(graphic + graphicIncrement)); }
int32_t CObj::GetLightId() { return GetItemTileData(uint32_t(graphic + graphicIncrement)).lightId; }

int32_t CObj::GetArt() {
  if (remappedGraphic > 0x4000) return -1;
  if (IsCoin()) return remappedGraphic + (amount <= 1 ? 0x4000 : amount <= 5 ? 0x4001 : 0x4002);
  return remappedGraphic + graphicIncrement + 0x4000;
}

bool CObj::IsPile() { return (GetTileFlags() & kTileFlagStackable) && !IsCoin() && amount > 1; }
bool CObj::IsCoin() { return graphic == 654 || graphic == 3821 || graphic == 3824; }

const char* CObj::GetName() {
  return GetTileName(uint32_t(graphic + graphicIncrement), (GetTileFlags() & kTileFlagStackable) && amount > 1);
}

std::u16string CObj::GetDisplayName() {
  std::u16string text = World().LocalisedString(1020000 + graphic);
  if ((GetTileFlags() & kTileFlagStackable) && amount > 1) {
    text += u" : ";
    char digits[8];
    snprintf(digits, sizeof digits, "%u", unsigned(amount));
    for (const char* d = digits; *d; ++d) text += char16_t(*d);
  }
  return text;
}

bool CObj::HasSubstituteArt() {
  const int32_t g = graphic + graphicIncrement;
  return g == 6941 || g == 6942 || InRange(g, 7389, 7408) || InRange(g, 7583, 7588) || InRange(g, 7597, 7602);
}

bool CObj::IsFilteredGraphic() { return IsFilteredGraphicId(graphic + graphicIncrement); }

// The two walks below hold the chain's other texts while they delete: each
// deletes quietly, since a chain stacked again inside the walk may delete
// the texts it holds (when the limit shrank under them); the text made
// next stacks the chain once.
void CObj::TrimBarks() {
  std::vector<CBarkGump*> list;   // newest first
  for (CBarkGump* b = barks; b; b = ShownWindows().NextBark(b)) list.push_back(b);
  size_t count = list.size();
  for (size_t i = list.size(); i-- > 0 && count > 2;) {
    if (ShownWindows().IsBarkKept(list[i])) continue;
    ShownWindows().DeleteBark(this, list[i], true);
    --count;
  }
}

void CObj::RemoveLooseBarks() {
  std::vector<CBarkGump*> list;
  for (CBarkGump* b = barks; b; b = ShownWindows().NextBark(b)) list.push_back(b);
  for (CBarkGump* b : list)
    if (!ShownWindows().IsBarkKept(b)) ShownWindows().DeleteBark(this, b, true);
}

void CObj::DeleteAllBarks() {
  // Run in this object's teardown too, where its texts no longer reach it
  // (it is not live): the head of the chain moves on here, before each text
  // goes.
  while (CBarkGump* b = barks) {
    barks = ShownWindows().NextBark(b);
    ShownWindows().DeleteBark(this, b, true);
  }
}

void CObj::AddBark(const std::u16string& text, int32_t font, uint16_t barkHue) {
  TrimBarks();
  ShownWindows().NewBark(this, text, font, barkHue);
}

void CObj::ReplaceBark(const std::u16string& text, int32_t font, uint16_t barkHue) {
  RemoveLooseBarks();
  ShownWindows().NewBark(this, text, font, barkHue);
}

void CObj::ApplyArtSubstitution(bool setEffectiveHue) {
  ArtTable* art = GetDefTable(kDefArt);
  const uint16_t key = uint16_t(graphic + 0x4000);
  if (art && art->contains(key)) {
    remappedGraphic = art->resolve(key, 0) & 0x3FFF;
    if (setEffectiveHue) {
      const DefEntry* entry = art->find(key);
      effectiveHue = hue != 0 ? hue : uint16_t(entry ? entry->hue : 0);
    }
  } else {
    remappedGraphic = graphic & 0x3FFF;
    if (setEffectiveHue) effectiveHue = uint16_t(GetItemTileData(graphic).staticHue);
  }
}

void CObj::SetGraphic(uint16_t newGraphic, int8_t increment) {
  const bool linked = inDrawList != 0;
  const bool topLevel = IsPlacedAtTopLevel(this);
  if (linked) RemoveFromDrawList();
  if (topLevel) LeaveFlagLists();
  graphic = newGraphic & 0x3FFF;
  graphicIncrement = increment;
  ApplyArtSubstitution(false);
  if (topLevel) {
    JoinFlagLists();
    AddToDrawList();
    if (WorldLists::OnFlagged(this) && HidesCanopyThisSeason(this)) RemoveFromDrawList();
  } else if (IsEquipped() && static_cast<CDynamicObj*>(this)->layer != 0) {
    // A worn light follows its graphic too.
    if (inLightList && !IsLightSource()) {
      World().DirtyLightArea(this);
      WorldLists::UnlinkLight(this);
      inLightList = 0;
    } else if (!inLightList && IsLightSource()) {
      WorldLists::PushLight(this);
      inLightList = 1;
      World().DirtyLightArea(this);
    }
  } else if (linked) {
    AddToDrawList();
  }
}

void CObj::SetHue(uint16_t newHue, uint16_t newEffectiveHue) {
  const bool linked = inDrawList != 0;
  if (linked) RemoveFromDrawList();
  hue = NormalizeHue(newHue);
  effectiveHue = newEffectiveHue;
  if (linked) AddToDrawList();
}

void CObj::SetDirection(uint8_t newDirection) {
  const bool linked = inDrawList != 0;
  if (linked) RemoveFromDrawList();
  direction = newDirection;
  if (linked) AddToDrawList();
}

void CObj::SetPosition(int16_t tileX, int16_t tileY, int16_t tileZ) {
  const bool linked = inDrawList != 0;
  if (linked) RemoveFromDrawList();
  if (inLightList) World().DirtyLightArea(this);
  x = tileX;
  y = tileY;
  z = tileZ;
  if (inLightList) World().DirtyLightArea(this);
  if (linked) AddToDrawList();
}

void AddMultiComp(CObj* object) {
  if (!VALIDATE_OBJECT(object)) {
    KOReport::error("AddMultiComp: either pointer 'pObj' is not valid, or the data it points to is not valid. the "
                    "program may crash!\n");
    return;
  }
  WorldLists::PushMulti(object);
}

void RemoveMultiComp(CObj* object) {
  if (object) WorldLists::UnlinkMulti(object);
}

int32_t GetHighestObjZ(int32_t tileX, int32_t tileY) {
  int32_t best = 0;
  int8_t corners[4] = {};
  if (!World().IsLandHidden() && World().LandCornerHeights(tileX, tileY, corners))
    best = (corners[1] + corners[3]) / 2;
  for (CObj* obj = WorldLists::world.head; obj; obj = obj->next) {
    if (obj->x != tileX || obj->y != tileY || obj->IsHidden()) continue;
    const int32_t top = obj->z + GetTileHeight(uint32_t(obj->graphic + obj->graphicIncrement));
    if (top > best) best = top;
  }
  return best == -127 ? 0 : best;
}

int32_t PlayerUpdateRange() {
  return WorldLists::player ? WorldLists::player->GetUpdateRange() : kDefaultUpdateRange;
}

// ---- CDynamicObj

CDynamicObj::CDynamicObj() {
  if (PoolBlockBeingBuilt()) return;
  WorldLists::PushAll(this);
}

CDynamicObj::~CDynamicObj() {
  TearDown();
}

void* CDynamicObj::operator new(std::size_t size) { return ::operator new(size); }

void CDynamicObj::operator delete(void* block) { ::operator delete(block); }

void CDynamicObj::operator delete(CDynamicObj* object, std::destroying_delete_t) {
  void* block = dynamic_cast<void*>(object);
  LiveObjects::Remove(object);
  object->BeginTeardown();
  object->~CDynamicObj();
  ::operator delete(block);
}

void CDynamicObj::ResetDynamicFields() {
  container = nullptr;
  statusGump = secondGump = thirdGump = nullptr;
  personalLight = 0;
  multiComponents = nullptr;
  multiId = -1;
  name = nullptr;
  vendorPrice = 0;
  vendorName.clear();
  status = 0;
  layer = 0;
  torn_ = false;
  teardownBegun_ = false;
  windowsOwed_ = false;
}

void CDynamicObj::BeginTeardown() {
  if (teardownBegun_) return;
  teardownBegun_ = true;
  windowsOwed_ = !notInWorld || container;
  if (windowsOwed_) LeaveHolder();
  if (inDrawList) RemoveFromDrawList();
  WorldLists::UnlinkAll(this);
  RemoveMultiComp(this);
  if (IsMobile()) {
    WorldLists::UnlinkMobile(static_cast<CMobile*>(this));
    CObjectManager::ForgetMobile(static_cast<CMobile*>(this));
  }
}

void CDynamicObj::LeaveWorldForGood() {
  if (!notInWorld || container)
    RemoveFromWorld();
  else if (windowsOwed_)
    CloseShowingWindows();
  windowsOwed_ = false;
}

void CDynamicObj::TearDown() {
  if (torn_) return;
  torn_ = true;
  BeginTeardown();
  std::free(name);
  name = nullptr;
  FreeMultiComponents(this);
  // A message's title line leaves its board with it (its replies then stand
  // on their own); other windows only forget the object.
  if (CGump* g = statusGump.get(); g && ObjectMenus().IsBulletinLine(g)) ObjectMenus().RemoveBulletinLine(g);
  if (CGump* g = statusGump.get()) ShownWindows().DetachGump(g, this);
  if (CGump* g = secondGump.get()) ShownWindows().DetachGump(g, this);
  statusGump = secondGump = nullptr;
  ShownWindows().ForgetContainerItem(this);
  LeaveWorldForGood();
  if (inDrawList) RemoveFromDrawList();
  WorldLists::UnlinkAll(this);
  DeleteAllBarks();
  RemoveMultiComp(this);
}

void CDynamicObj::Release() { ReleaseDynamicObj(this); }

void CDynamicObj::SetSerial(uint32_t newSerial) {
  const uint32_t old = serial_;
  serial_ = newSerial;
  WorldLists::IndexSerialChange(this, old);
}

void CDynamicObj::SetIdentity(uint32_t newSerial, uint16_t newGraphic, int8_t increment) {
  SetSerial(newSerial);
  graphic = newGraphic & 0x3FFF;
  graphicIncrement = increment;
  ApplyArtSubstitution(false);
}

bool CDynamicObj::CanRelease() { return multiComponents == nullptr; }

bool CDynamicObj::IsEquipped() {
  if (!container || !container->IsMobile()) return false;
  auto* wearer = static_cast<CMobile*>(container);
  for (CDynamicObj* worn : wearer->layers)
    if (worn == this) return true;
  return false;
}

bool CDynamicObj::IsMovable() {
  return (status & 0x20) || GetTileWeight(uint32_t(graphic + graphicIncrement)) <= kMaxMovableTileWeight;
}

void CDynamicObj::GetScreenAnchor(int32_t* outX, int32_t* outY) {
  if (outX) *outX = left + (right - left) / 2;
  if (outY) *outY = top + (bottom - top) / 2;
}

CDynamicObj* CDynamicObj::Outermost() {
  CDynamicObj* o = this;
  // Bounded: a container chain never holds more objects than exist.
  for (int guard = 0; o->container && guard < 65536; ++guard) o = o->container;
  return o;
}

bool CDynamicObj::IsInside(CDynamicObj* object) {
  int guard = 0;
  for (CDynamicObj* c = container; c && guard < 65536; c = c->container, ++guard)
    if (c == object) return true;
  return false;
}

bool CDynamicObj::IsWithinRange(int32_t range, int32_t tileX, int32_t tileY) {
  if (IsPlayer()) return true;
  if (multiComponents) range += multiComponents->extent;
  int32_t refX = x, refY = y;
  if (IsMobile()) {
    auto* m = static_cast<CMobile*>(this);
    if (m->stepCount > 0 && m->stepCount <= kMaxQueuedSteps) {
      refX = m->steps[m->stepCount - 1].x;
      refY = m->steps[m->stepCount - 1].y;
    }
  } else if (container) {
    CDynamicObj* outer = Outermost();
    refX = outer->x;
    refY = outer->y;
  }
  return std::abs(tileX - refX) <= range && std::abs(tileY - refY) <= range;
}

void CDynamicObj::RemoveFromWorld() {
  LeaveHolder();
  CloseShowingWindows();
}

void CDynamicObj::LeaveHolder() {
  // An object leaves its holder as its teardown begins, and a holder's
  // teardown takes out what it holds, so the link names a live holder.
  CDynamicObj* old = container;
  if (old && old->IsMobile()) CDrawItem::InvalidateRect(old);
  if (inDrawList) RemoveFromDrawList();
  LeaveFlagLists();

  bool vendorStock = false;
  if (old) {
    if (old->IsCorpse()) CDrawItem::InvalidateRect(old);
    if (IsEquipped()) {
      auto* wearer = static_cast<CMobile*>(old);
      // What it wears decides the frames its action shows.
      AnimatingMobiles::Unpark(wearer);
      for (CDynamicObj*& worn : wearer->layers)
        if (worn == this) worn = nullptr;
      ShownWindows().RedrawPaperdolls(wearer);
    }
    vendorStock = old->graphic == kVendorStockGraphic;
  } else if (personalLight != 0 && !notInWorld) {
    WorldLists::AddLightLevel(-personalLight);
    ShownWindows().RebuildRadar();
    RequestFullRedraw();
  }

  // What lay under it in its container's window shows where it was.
  const uint32_t under = old && old->IsContainer() && next ? static_cast<CDynamicObj*>(next)->serial() : 0;
  if (old && old->IsContainer())
    UnlinkFromContents(static_cast<CContainerObj*>(old), this);
  else if (!old)
    WorldLists::UnlinkWorld(this);
  next = prev = nullptr;
  container = nullptr;
  notInWorld = 1;
  // Loose now, where its place was its holder's: the next frame's range
  // check looks at it; what it wore on it may change how a wearer stands.
  CObjectManager::NoteRangeChange(this);
  if (old && old->IsMobile()) CObjectManager::StirMobile(static_cast<CMobile*>(old));

  if (old && old->IsContainer() && !Emptying(old)) {
    ContainerItemPicture picture;
    if (InRange(graphic, 13700, 13729)) {
      picture.gumpArt = true;
      picture.id = graphic - 11369;
    } else {
      picture.id = GetArt();
    }
    picture.leaving = serial_;
    picture.under = under;
    if (picture.id >= 0) ShownWindows().RedrawContainerItem(static_cast<CContainerObj*>(old), x, y, picture);
  }
  if (vendorStock) ObjectMenus().VendorStockChanged(static_cast<CContainerObj*>(old), serial_);
}

void CDynamicObj::CloseShowingWindows() {
  if (CGump* status = statusGump.get()) {
    if (ObjectMenus().IsBulletinLine(status)) {
      ObjectMenus().RemoveBulletinLine(status);
      statusGump = nullptr;
    } else if (ShownWindows().IsStatusBar(status) &&
               (ShownWindows().IsPartyMember(serial_) || (WorldLists::player && WorldLists::player->serial() == serial_))) {
      return;
    } else {
      ShownWindows().CloseGump(status);
      statusGump = nullptr;
    }
  }
  if (CGump* g = secondGump.get()) ShownWindows().CloseGump(g);
  if (CGump* g = thirdGump.get()) ShownWindows().CloseGump(g);
  secondGump = thirdGump = nullptr;
}

void CDynamicObj::SetStatusFlags(CDynamicObj* object, uint8_t newStatus) {
  if (!IsLivePointer(object)) return;
  if (!object->IsMobile()) {
    object->status = newStatus;
    return;
  }
  auto* m = static_cast<CMobile*>(object);
  if (!m->IsPlayer() && (newStatus & 0x80) && !(m->status & 0x80)) ShownWindows().CloseWindowsOf(m);
  m->warMode = (newStatus & 0x40) ? 1 : 0;
  m->status = newStatus;
  if (m->IsGhost()) m->warMode = 0;
}

void CDynamicObj::SetPersonalLight(int32_t value) {
  if (!IsPlayer() || value == personalLight) return;
  // Only a placed player counts in the light level: PlaceAt adds the whole
  // value and RemoveFromWorld takes it away again.
  if (!notInWorld && !container) {
    WorldLists::AddLightLevel(value - personalLight);
    ShownWindows().RebuildRadar();
    RequestFullRedraw();
  }
  personalLight = value;
}

bool CDynamicObj::LoadMultiComponents(int32_t multiId) {
  if (!multiComponents) ::LoadMultiComponents(multiId, this);
  return multiComponents != nullptr;
}

void CDynamicObj::MoveMultiComponents(int32_t tileX, int32_t tileY, int32_t tileZ) {
  if (multiComponents) multiComponents->moveTo(tileX, tileY, tileZ);
}

void CDynamicObj::AddToContainer(CContainerObj* into, int16_t tileX, int16_t tileY, int16_t tileZ) {
  if (!IsLivePointer(into) || into == this || into->IsInside(this)) {
    KOReport::error("CDynamicObj::AddToContainer: an object cannot go into itself or into nothing; it stays where "
                    "it is.\n");
    return;
  }
  if (!notInWorld || container) RemoveFromWorld();
  if (into->graphic == kVendorStockGraphic) {
    CDynamicObj* before = into->contents;
    while (before && before->x < tileX) before = static_cast<CDynamicObj*>(before->next);
    InsertIntoContents(into, before, this);
  } else if (into->graphic == kDescendingYGraphic) {
    CDynamicObj* before = into->contents;
    while (before && before->y > tileY) before = static_cast<CDynamicObj*>(before->next);
    InsertIntoContents(into, before, this);
  } else if (into->IsSpellScrollBook()) {
    CDynamicObj* before = into->contents;
    while (before && before->amount < amount) before = static_cast<CDynamicObj*>(before->next);
    InsertIntoContents(into, before, this);
  } else {
    InsertIntoContents(into, into->contents, this);
  }
  container = into;
  x = tileX;
  y = tileY;
  z = tileZ;
  notInWorld = 0;
  ContainerItemPicture picture;
  picture.id = GetArt();
  if (picture.id >= 0) ShownWindows().RedrawContainerItem(into, x, y, picture);
  if (into->graphic == kVendorStockGraphic) ObjectMenus().VendorStockChanged(into, serial_);
  const ContainerWindowKind window = ShownWindows().OpenContainerWindow(into);
  if (window == ContainerWindowKind::kSpellbook) ObjectMenus().RefreshSpellbookWindow(into);
  // A new message on an open board: the board asks for its summary.
  if (window == ContainerWindowKind::kBulletinBoard && into->graphic != kVendorStockGraphic &&
      into->graphic != kDescendingYGraphic && !into->IsSpellScrollBook())
    NetServicesSlot::Get().SendPacket(BuildBulletinBoardRequestPacket(4, into->serial(), serial_));
  // A corpse shows some of what it holds: its drawing is rebuilt.
  if (into->IsCorpse() && !into->container && !into->notInWorld) into->AddToDrawList();
}

void CDynamicObj::EquipOn(CMobile* mobile, uint8_t onLayer) {
  if (!IsLivePointer(mobile) || onLayer >= kMobileLayerCount || mobile == this) {
    KOReport::error("CDynamicObj::EquipOn: layer %u is outside 0-%d or there is no wearer; the object stays where "
                    "it is.\n",
                    unsigned(onLayer), kMobileLayerCount - 1);
    return;
  }
  if (!notInWorld || container) RemoveFromWorld();
  // A slot holds one object: what was worn there comes off.
  if (CDynamicObj* worn = mobile->layers[onLayer]; worn && worn != this) worn->RemoveFromWorld();
  // What it wears decides the frames its action shows.
  AnimatingMobiles::Unpark(mobile);
  layer = onLayer;
  mobile->layers[onLayer] = this;
  container = mobile;
  // What it wears may make it animate where it stands.
  CObjectManager::StirMobile(mobile);
  next = prev = nullptr;
  notInWorld = 0;
  if (onLayer == kMountLayer) {
    mobile->mounted = 1;
    // Stopping a dying mobile's action ends its death, which would release
    // it: not while it is being put on.
    if (IsMobile() && static_cast<CMobile*>(this)->actionPlaying) {
      DeathLinkKeep keep(this);
      ObjectRender().StopAction(static_cast<CMobile*>(this));
    }
  }
  if (onLayer == 0) return;
  if (IsLightSource() && !inLightList) {
    WorldLists::PushLight(this);
    inLightList = 1;
    World().DirtyLightArea(this);
  }
  ShownWindows().RedrawPaperdolls(mobile);
}

// ---- CContainerObj

CContainerObj::CContainerObj(uint32_t newSerial, uint16_t newGraphic, int8_t increment, bool keepInList) {
  SetIdentity(newSerial, newGraphic, increment);
  if (!keepInList) WorldLists::UnlinkAll(this);
}

CContainerObj::~CContainerObj() {
  ReleaseContainerParts();
}

void CContainerObj::ReleaseContainerParts() {
  LeaveWorldForGood();
  if (inDrawList) RemoveFromDrawList();
  if (reinterpret_cast<uintptr_t>(bigMobComponents) == kFreedPointer || !bigMobComponents) {
    if (bigMobComponents)
      KOReport::warning("CContainerObj::~CContainerObj: bigMobComponents is NULL or 0xdddddddd \n");
    bigMobComponents = nullptr;
  } else if (!VALIDATE_OBJECT(bigMobComponents)) {
    KOReport::warning("CContainerObj::~CContainerObj: either pointer 'bigMobComponents' is not valid, or the data "
                      "it points to is not valid. breaking out of loop.\n");
    bigMobComponents = nullptr;
  } else {
    CBigMobComponent::ReleaseComponents(this);
  }
  if (CGump* g = containerGump.get()) ShownWindows().CloseContainerWindow(this, g);
  containerGump = nullptr;
  DeleteContents();
}

void CContainerObj::Release() { CDrawItem::Release(); }

bool CContainerObj::IsSpellScrollBook() { return graphic == 3834 || graphic == 3643; }

void CContainerObj::DeleteContents() {
  // Each release takes its item out of the contents as the item's teardown
  // begins; what that teardown sets off (its trade closing, which empties
  // this very container again) releases only items still listed, so the
  // head is read afresh each time. It may also release this container
  // itself (a trade's offer view that closes empties its container, which
  // may hold this one): the emptying stops there. A container in its own
  // teardown has left every container and list, so nothing its items set
  // off reaches it.
  const bool live = !TeardownBegun(this);
  const LiveRef<CContainerObj> self(this);
  const bool outer = !Emptying(this), had = contents != nullptr;
  if (outer) EmptyingContainers().push_back(this);
  // Off the list on every way out, a release of the container itself too
  // (the address is only compared then).
  struct Leave {
    const CDynamicObj* container;
    bool outer;
    ~Leave() {
      if (outer) std::erase(EmptyingContainers(), container);
    }
  } leave{this, outer};
  while (CDynamicObj* item = contents) {
    auto* after = static_cast<CDynamicObj*>(item->next);
    item->Release();
    if (live && !self) return;
    // A release while the program quits leaves the list alone: the item is
    // dropped from it here (only compared, it may be gone), so that the loop
    // never meets it again.
    if (contents == item) contents = after;
  }
  if (outer && had && live) ShownWindows().RedrawContainerWindow(this);
}

int32_t CContainerObj::CountContents() {
  int32_t n = 0;
  for (CObj* c = contents; c; c = c->next) ++n;
  return n;
}

// ---- CCorpse

CCorpse::CCorpse(uint32_t newSerial, uint16_t newGraphic) : CContainerObj(newSerial, newGraphic, 0, true) {
  direction = 0;
}

void CCorpse::AddToDrawList() {
  if (inDrawList) RemoveFromDrawList();
  if (notInWorld) return;
  drawZ = z + 1;
  SetIsoPosition();
  int32_t column = 0, row = 0;
  LinkAtShiftedCell(x, y, &column, &row);
  CBigMobComponent::MakeComponents(this, column, row, baseLine, bottom, false);
}

void CCorpse::RemoveFromDrawList() {
  if (reinterpret_cast<uintptr_t>(bigMobComponents) == kFreedPointer) {
    KOReport::warning("CCorpse::RemoveFromDrawList: bigMobComponents == reinterpret_cast<CBigMobComponent*>"
                      "(0xdddddddd). code would have crashed. continuing...\n");
    bigMobComponents = nullptr;
  }
  CBigMobComponent::ReleaseComponents(this);
  if (!inDrawList) return;
  RemoveFromCell(x + cellShift, y - cellShift,
                 "CCorpse::RemoveFromDrawList: code would have asserted because 'DrawMapThingie::table[locY][locX] "
                 "== this' evaluates to 0. The corpse was not the head of its cell; the whole table was searched.\n");
}

// ---- CSpellbookObj, CMapObj

CSpellbookObj::CSpellbookObj(uint32_t newSerial, uint16_t newGraphic, int8_t increment, bool keepInList)
    : CContainerObj(newSerial, newGraphic, increment, keepInList) {}

CMapObj::CMapObj(uint32_t newSerial, uint16_t newGraphic, int8_t increment, bool keepInList) {
  SetIdentity(newSerial, newGraphic, increment);
  if (!keepInList) WorldLists::UnlinkAll(this);
}

CMapObj::~CMapObj() {
  EditPins(5, 0, 0, 0);
  if (CGump* g = mapGump.get()) ShownWindows().CloseGump(g);
  mapGump = nullptr;
}

void CMapObj::Release() { CDrawItem::Release(); }

MapPin* CMapObj::PinAt(int32_t index) {
  MapPin* p = pins;
  for (int32_t i = 0; p && i < index; ++i) p = p->next;
  return index >= 0 ? p : nullptr;
}

int32_t CMapObj::EditPins(int32_t op, int32_t index, int16_t pinX, int16_t pinY, MapPin** outPin) {
  if (outPin) *outPin = nullptr;
  switch (op) {
    case 1:
    case 2: {
      if (pinCount >= kMaxPins) return pinCount;
      auto* pin = new MapPin{pinX, pinY, nullptr};
      MapPin** at = &pins;
      // Append, or insert so that the pin becomes number `index`.
      for (int32_t i = 0; *at && (op == 1 || i < index); ++i) at = &(*at)->next;
      pin->next = *at;
      *at = pin;
      return ++pinCount;
    }
    case 3: {
      MapPin* pin = PinAt(index);
      if (!pin) return -1;
      pin->x = pinX;
      pin->y = pinY;
      if (outPin) *outPin = pin;
      return index;
    }
    case 4: {
      if (index < 0) return pinCount;
      MapPin** at = &pins;
      for (int32_t i = 0; *at && i < index; ++i) at = &(*at)->next;
      if (MapPin* gone = *at) {
        *at = gone->next;
        delete gone;
        --pinCount;
      }
      return pinCount;
    }
    case 5:
      while (MapPin* gone = pins) {
        pins = gone->next;
        delete gone;
      }
      pinCount = 0;
      return 0;
    default:
      return op - 1;
  }
}
