// The object manager: objects by serial, new objects of the right class,
// containers, picking up, using and pruning.
//
// Every object it makes or releases goes through the pools and lists of
// WorldObject/ObjectPools; a release can take other objects along (a
// container its contents, a mobile what it wears), so walks that release
// re-read their lists instead of keeping pointers across a release.
#include "world/ObjectManager.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "app/App.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "data/DefTables.h"
#include "data/LanguageManager.h"
#include "gumps/GumpServices.h"
#include "net/NetServices.h"
#include "render/DrawView.h"
#include "render/ObjectRenderServices.h"
#include "windows/ObjectWindowServices.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/MultiComponents.h"
#include "world/MultiPreview.h"
#include "world/ObjectPools.h"
#include "world/TileData.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"
#include "world/WorldServices.h"

HeldObject CObjectManager::held;
uint32_t CObjectManager::lastObjectSerial = 0;
uint16_t CObjectManager::lastObjectGraphic = 0;
int32_t CObjectManager::lastSkill = -1;

namespace {

constexpr uint32_t kMobileSerialBit = 0x40000000u;
constexpr int32_t kReachTiles = 3;
constexpr int32_t kReachEyeHeight = 12;
constexpr int32_t kMultiRangeTiles = 18;
constexpr int kLastClearedPlayerLayer = 25;   // layers 26-29 stay through a world clear
constexpr uint16_t kLabelHue = 995;
constexpr int16_t kLabelFont = 3;
constexpr int kStackSplitGumpKind = 49;
constexpr uint8_t kTextCommandUseSkill = 0x24;

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

bool InRange(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// The container a record names: the player when it names the player's
// serial from the login, else the object of that serial.
CDynamicObj* FindContainer(uint32_t containerSerial) {
  if (WorldLists::player && containerSerial == g_App.playerSerial) return WorldLists::player;
  return FindObjectBySerial(containerSerial);
}

bool IsPlayerSerial(uint32_t serial) {
  return serial == g_App.playerSerial || (WorldLists::player && WorldLists::player->serial() == serial);
}

void KeepComponents(CDynamicObj* obj) {
  if (obj->multiComponents) obj->multiComponents->setKeepComponents(true);
}

// What an object's range test measures against, apart from the object:
// while the key stays, an object that did not change stays in range or
// out of it.
struct RangeKey {
  int32_t centreX = 0, centreY = 0, range = 0;
  bool operator==(const RangeKey&) const = default;
};

RangeKey CurrentRangeKey() { return RangeKey{DrawView::centreX, DrawView::centreY, PlayerUpdateRange()}; }

// The key of the last look at every object (none before the first), and
// the objects noted since.
struct RangeChecks {
  std::optional<RangeKey> lookedAtAllFor;
  std::vector<LiveRef<CDynamicObj>> changed;
  // WorldLists::multiChanges when the multi components were last looked at.
  std::optional<uint64_t> multisLookedAt;
};
// Past this many notes before a frame looks at them (a world filled while
// no frame runs), every object is looked at once instead.
constexpr size_t kMaxRangeNotes = 4096;
// Made once and never destroyed: an object torn down at exit still notes.
RangeChecks& Checks() {
  static RangeChecks* checks = new RangeChecks;
  return *checks;
}

}  // namespace

void ResetObjectManagerState() {
  Checks() = RangeChecks{};
  CObjectManager::held = HeldObject{};
  CObjectManager::lastObjectSerial = 0;
  CObjectManager::lastObjectGraphic = 0;
  CObjectManager::lastSkill = -1;
}

CDynamicObj* CObjectManager::FindObjectBySerial(uint32_t serial) { return ::FindObjectBySerial(serial); }

int32_t GetSpellbookType(uint16_t graphic) {
  switch (graphic) {
    case 3643:
    case 3834: return 1;
    case 8787: return 2;
    case 8786: return 3;
    default: return 0;
  }
}

bool IsSpellbookGraphic(uint16_t graphic) { return GetSpellbookType(graphic) != 0; }
bool IsCoinGraphic(uint16_t graphic) { return graphic == 654 || graphic == 3821 || graphic == 3824; }
bool IsScrollGraphic(uint16_t graphic) { return InRange(graphic, 3827, 3833) || InRange(graphic, 7981, 8044); }

CDynamicObj* NewItemOfKind(uint32_t serial, uint16_t graphic, int8_t increment, bool corpseAndMap) {
  if (corpseAndMap && graphic == CCorpse::kGraphic) return new CCorpse(serial, graphic);
  if (corpseAndMap && IsMapGraphic(graphic)) return new CMapObj(serial, graphic, increment, true);
  if (IsSpellbookGraphic(graphic)) return new CSpellbookObj(serial, graphic, increment, true);
  if (IsContainerGraphic(graphic)) return new CContainerObj(serial, graphic, increment, true);
  return NewDynamicObj(serial, graphic, increment);
}

CDynamicObj* NewObjectOfKind(uint32_t serial, uint16_t graphic, int8_t increment) {
  if (!(serial & kMobileSerialBit)) return new CMobile(serial, graphic, increment);
  return NewItemOfKind(serial, graphic, increment, true);
}

void SetObjectHueFromPacket(CObj* object, uint16_t packetHue) {
  object->hue = NormalizeHue(packetHue);
  object->effectiveHue = object->hue;
  ArtTable* art = GetDefTable(kDefArt);
  const uint16_t key = uint16_t(object->graphic + 0x4000);
  if (art && object->hue == 0 && art->contains(key)) {
    const DefEntry* entry = art->find(key);
    object->effectiveHue = uint16_t(entry ? entry->hue : 0);
  }
}

CDynamicObj* NewDynamicObjByKind(const ContainerContentRecord& record) {
  CDynamicObj* container = FindContainer(record.containerSerial);
  if (!IsLivePointer(container) || !container->IsContainer()) return nullptr;
  CDynamicObj* old = FindObjectBySerial(record.serial);
  // Replacing the container itself, the player, or something the container
  // lies inside would free what this record is about to go into.
  if (record.serial == container->serial() || IsPlayerSerial(record.serial) ||
      (IsLivePointer(old) && container->IsInside(old))) {
    KOReport::warning("NewDynamicObjByKind: object 0x%08x cannot go into container 0x%08x, which is itself or lies "
                      "inside it; the record is dropped.\n",
                      unsigned(record.serial), unsigned(record.containerSerial));
    return nullptr;
  }
  if (IsLivePointer(old)) {
    old->Release();
    // A release can take other objects along: the container is found again.
    container = FindContainer(record.containerSerial);
    if (!IsLivePointer(container) || !container->IsContainer()) return nullptr;
  }
  CDynamicObj* obj = NewObjectOfKind(record.serial, record.graphic, record.graphicIncrement);
  if (!obj) return nullptr;
  SetObjectHueFromPacket(obj, record.hue);
  obj->amount = record.amount;
  obj->AddToContainer(static_cast<CContainerObj*>(container), record.x, record.y, 0);
  return obj;
}

void CObjectManager::ClearWorld() {
  CPlayerMobile* player = WorldLists::player;
  if (player) {
    if (!player->notInWorld) player->RemoveFromWorld();
    for (int layer = 0; layer <= kLastClearedPlayerLayer; ++layer)
      if (CDynamicObj* worn = player->layers[layer]) worn->Release();
  }
  // The world list first (statics and placed objects), then whatever dynamic
  // object is neither placed nor the player's: contents of closed containers
  // and the like would otherwise outlive the connection and still be found
  // by serial on the next shard. A release may take others
  // along, so the lists are read again after every one; a multi's list
  // keeps its components, which the world list releases itself.
  while (CObj* obj = WorldLists::world.head) {
    if (obj->IsDropOnScroll()) KeepComponents(static_cast<CDynamicObj*>(obj));
    obj->Release();
    if (WorldLists::world.head == obj) WorldLists::UnlinkWorld(obj);
  }
  CDynamicObj* obj = WorldLists::all.head;
  while (obj) {
    if (obj == player || (player && obj->IsInside(player))) {
      obj = obj->allNext;
      continue;
    }
    KeepComponents(obj);
    obj->Release();
    // Only compared: a released heap object is gone.
    if (WorldLists::all.head == obj) WorldLists::UnlinkAll(obj);
    obj = WorldLists::all.head;
  }
}

CDrawItem* CObjectManager::GetObjAtScreenLoc(int32_t x, int32_t y) {
  CDrawItem* item = WorldView().PickDrawItemAtScreenPoint(x, y);
  if (item && !VALIDATE_OBJECT(item)) {
    KOReport::error("CObjectManager::GetObjAtScreenLoc: either pointer 'pItem' is not valid, or the data it points "
                    "to is not valid. setting 'pItem = 0'.\n");
    return nullptr;
  }
  return item;
}

bool CObjectManager::CanReach(CObj* object) {
  CPlayerMobile* player = WorldLists::player;
  if (!IsLivePointer(object) || !player) return false;
  if (!object->IsInRangeOfPlayer(kReachTiles)) return false;
  CObj* at = object;
  if (object->IsDropOnScroll()) at = static_cast<CDynamicObj*>(object)->Outermost();
  const MapPoint from{at->x, at->y, at->z};
  const MapPoint to{player->x, player->y, int16_t(player->z + kReachEyeHeight)};
  return HasLineOfSight(from, to, kTileFlagImpassable);
}

void CObjectManager::GetObject(CDynamicObj* object, uint16_t amount) {
  // One item in hand at a time: a lift while one is held, or while the
  // answer to the last lift is awaited, would send a second request and
  // overwrite the record of the first, which would then never come back.
  if (held.dragGump || held.liftPending) return;
  if (!CanReach(object)) return;
  const uint32_t flags = object->GetTileFlags();
  if (amount == 0 && object->amount >= 2 && (flags & kTileFlagStackable)) {
    if (!ObjectGumps().OpenStackSplit(object))
      KOReport::warning("CObjectManager::GetObject: Prevented client crash by testing for return value from "
                        "'(CStackGump*)CGumpManager::OpenGump(pObj, %d, NULL, FALSE);'. It is NULL! Returning from "
                        "function.\n",
                        kStackSplitGumpKind);
    return;
  }
  HeldObject h;
  h.x = object->x;
  h.y = object->y;
  h.z = object->z;
  h.graphic = object->graphic;
  h.remappedGraphic = object->remappedGraphic;
  h.graphicIncrement = object->graphicIncrement;
  h.serial = object->serial();
  h.hue = NormalizeHue(object->hue);
  h.effectiveHue = NormalizeHue(object->effectiveHue);
  h.amount = amount != 0 ? amount : object->amount;
  h.status = object->status;
  h.tileFlags = flags;
  if (CDynamicObj* from = object->container) {
    if (object->IsEquipped()) {
      auto* wearer = static_cast<CMobile*>(from);
      h.wornBySerial = wearer->serial();
      for (int layer = 1; layer < kMobileLayerCount; ++layer)
        if (wearer->layers[layer] == object) h.wornLayer = uint8_t(layer);
    } else {
      h.containerSerial = from->serial();
    }
  }
  object->Release();
  WorldView().ClearHighlightedObject();
  h.liftPending = true;
  held = h;
  Send(BuildPickUpItemPacket(h.serial, h.amount));
  held.dragGump = ObjectGumps().CreateDragGump(held);
}

void UseObject(CObj* object) {
  if (!IsLivePointer(object) || !object->IsDropOnScroll()) return;
  auto* dyn = static_cast<CDynamicObj*>(object);
  CObjectManager::lastObjectSerial = dyn->serial();
  CObjectManager::lastObjectGraphic = dyn->graphic;
  if (dyn->IsMapItem()) {
    if (CGump* open = ObjectGumps().FindGumpForObject(dyn))
      ObjectGumps().BringToFront(open);
    else
      dyn->RequestUse();
    return;
  }
  // Scrolls of these graphics wait for a target first (kind 2: an object,
  // 1: a place, 0: none).
  int32_t scrollKind = -1;
  switch (dyn->graphic) {
    case 899:
    case 3831:
    case 3832: scrollKind = 2; break;
    case 3827:
    case 3828: scrollKind = 1; break;
    case 3829:
    case 3830:
    case 3833: scrollKind = 0; break;
    default: break;
  }
  if (scrollKind >= 0)
    CApp::StartTargeting("scroll", scrollKind, int32_t(dyn->serial()));
  else
    dyn->RequestUse();
}

void CDynamicObj::RequestUse() { Send(BuildDoubleClickPacket(serial_)); }

void CDynamicObj::DropInto(uint32_t containerSerial) { DropSerialInto(serial_, containerSerial); }

void DropSerialInto(uint32_t itemSerial, uint32_t containerSerial) {
  CGump* drag = CObjectManager::held.dragGump;
  CDynamicObj* into = FindObjectBySerial(containerSerial);
  if (!drag || !IsLivePointer(into) || !into->IsContainer()) return;
  Send(BuildDropItemPacket(itemSerial, 0xFFFF, 0xFFFF, 255, containerSerial));
  CObjectManager::held.dragGump = nullptr;
  ObjectGumps().CloseDragGump(drag);
}

void CObj::AddUnicodeBark(const std::u16string& text, int16_t font, int16_t barkHue, const std::string& language) {
  TrimBarks();
  ShownWindows().AddUnicodeBark(this, text, font, barkHue, language);
}

void CObj::ReplaceUnicodeBarks(const std::u16string& text, int16_t font, int16_t barkHue, const std::string& language) {
  RemoveLooseBarks();
  ShownWindows().AddUnicodeBark(this, text, font, barkHue, language);
}

void GetLabelGump(CObj* object) {
  if (!IsLivePointer(object) || object->barks || object->IsDropOnScroll()) return;
  const char* language = LanguageManager::getUserLanguageCodeString();
  object->AddUnicodeBark(object->GetDisplayName(), kLabelFont, int16_t(kLabelHue), language ? language : "");
}

CObj* FindWorldObjectAt(int32_t x, int32_t y, int32_t z) {
  for (CObj* obj = WorldLists::world.tail; obj; obj = obj->prev)
    if (obj->IsAt(x, y) && obj->z <= z && z < obj->z + obj->GetHeight()) return obj;
  return nullptr;
}

void SendUseSkillRequest(int32_t skill) {
  char text[32];
  snprintf(text, sizeof text, "%d %d", int(skill), 0);
  Send(BuildTextCommandPacket(kTextCommandUseSkill, text));
  CObjectManager::lastSkill = skill;
}

namespace {

// Multi components come back into the world within 18 tiles and leave it
// beyond (both lists are exact: an object leaves them as its teardown
// begins).
void PlaceMultiComponentsInRange() {
  for (CObj* obj = WorldLists::multi.head; obj;) {
    CObj* next = obj->multiNext;
    const bool near = obj->IsInRangeOfPlayer(kMultiRangeTiles);
    if (near && obj->notInWorld)
      obj->PlaceAt(obj->x, obj->y, obj->z);
    else if (!near && !obj->notInWorld)
      obj->RemoveFromWorld();
    obj = next;
  }
  Checks().multisLookedAt = WorldLists::multiChanges;
}

}  // namespace

void CObjectManager::NoteRangeChange(CDynamicObj* object) {
  RangeChecks& checks = Checks();
  if (!checks.lookedAtAllFor) return;
  if (checks.changed.size() >= kMaxRangeNotes) {
    checks.lookedAtAllFor.reset();
    checks.changed.clear();
    return;
  }
  checks.changed.emplace_back(object);
}

void CObjectManager::PruneWhatLeftRange() {
  RangeChecks& checks = Checks();
  if (checks.lookedAtAllFor != CurrentRangeKey()) return PruneOutOfRange();
  // A component moves only when it is placed or taken out, or put on the
  // list: the pass is not needed otherwise.
  if (checks.multisLookedAt != WorldLists::multiChanges) PlaceMultiComponentsInRange();
  // Taken first: a release notes what it takes along.
  static std::vector<LiveRef<CDynamicObj>> changed;
  changed.clear();
  changed.swap(checks.changed);
  for (const LiveRef<CDynamicObj>& ref : changed)
    if (CDynamicObj* obj = ref.get(); obj && !obj->container && !obj->IsInUpdateRange()) obj->Release();
}

void CObjectManager::PruneOutOfRange() {
  RangeChecks& checks = Checks();
  checks.lookedAtAllFor = CurrentRangeKey();
  checks.changed.clear();
  PlaceMultiComponentsInRange();
  for (CDynamicObj* obj = WorldLists::all.head; obj;) {
    CDynamicObj* next = obj->allNext;
    if (obj->container || obj->IsInUpdateRange()) {
      obj = next;
      continue;
    }
    // Releasing a container releases its contents: the walk goes on past
    // the objects inside something.
    while (next && next->container) next = next->allNext;
    obj->Release();
    obj = next;
  }
}

namespace {

// The application's world requests, answered by the object and map
// managers.
class ManagedWorldServices : public WorldServices {
 public:
  bool CreatePlayerObject(uint32_t serial) override {
    if (CPlayerMobile* player = WorldLists::player)
      player->SetSerial(serial);
    else
      new CPlayerMobile(serial, 0, 0);
    return VALIDATE_OBJECT(WorldLists::player);
  }
  bool HasPlayer() override { return WorldLists::player != nullptr; }
  bool IsPlayerDead() override { return WorldLists::player && WorldLists::player->IsGhost(); }
  bool PlayerWarMode() override { return WorldLists::player && WorldLists::player->warMode != 0; }
  void SetPlayerWarMode(bool war) override {
    CPlayerMobile* player = WorldLists::player;
    if (!player) return;
    player->warMode = war ? 1 : 0;
    if (player->inDrawList) player->AddToDrawList();   // re-inserted: its drawing follows the mode
  }
  void SetFacet(int facet) override { MapManager::SetFacet(facet); }
  void ClearWorld() override { CObjectManager::ClearWorld(); }
  void InvalidateBlocks() override { MapManager::InvalidateBlocks(); }
  void ClearPendingMoves() override { ::ClearPendingMoves(); }
  void ResetWalkState() override { ::ResetWalkState(); }
  bool ResetMultiPreview() override { return g_MultiPreview && g_MultiPreview->Reset(); }
  void ClearPlacedPreviewObjects() override { ClearMultiPreviewObjects(); }
  void SetRangeColoring(bool on) override { SetRangeColor(on); }
  void ResetUpdateRange() override { ::ResetUpdateRange(); }
};

ManagedWorldServices g_worldServices;

}  // namespace

void InstallWorldServices() { WorldServicesSlot::Set(&g_worldServices); }
