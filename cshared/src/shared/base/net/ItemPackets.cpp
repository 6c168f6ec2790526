/*
 * Applies item-related server packets to the world model and asks the window services for the
 * visible part. A handler with fields to use reads them in wire order through a running position,
 * turns serials into live objects with ObjectOf or a typed variant of it, and drops or narrows its
 * work when an object is missing. State that outlasts a packet sits in three places: the
 * contents-loading flag, the held object of CObjectManager with its pending lift, and the set of
 * marked serials. Because window calls can release objects, some handlers look a serial up again
 * after such a call.
 */
#include "net/ItemPackets.h"

#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "automation/AutomationServices.h"
#include "comm/CommServices.h"
#include "menus/ObjectMenuServices.h"
#include "net/PacketFields.h"
#include "windows/ObjectWindowServices.h"
#include "world/DeathLinks.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

// 1 while HandleContainerContents adds its records, 0 otherwise.
int32_t g_ContentsLoading = 0;

const char* const kLiftRejectTexts[5] = {
    "You can not pick that up.",
    "That is too far away.",
    "That is out of sight.",
    "That item does not belong to you.  You'll have to steal it.",
    "You are already holding an item.",
};

namespace {

constexpr uint32_t kAllSerials = 0xFFFFFFFFu;
constexpr uint16_t kSpellbookGumpId = 0xFFFF;
constexpr uint16_t kShopGumpId = 48;
constexpr uint16_t kRadarLarge = 5010, kRadarSmall = 5011;
constexpr uint16_t kMobileOnlyGumpA = 500, kMobileOnlyGumpB = 501;
// Reason 5 skips putting the held object back. It also lies past the five texts, so it shows no
// message.
constexpr uint8_t kLiftRejectRestoresNothing = 5;
// 4 + 2 + 1 + 2 + 2 + 2 + 4 + 2 bytes, the fields ReadContentRecord takes; the two must change
// together.
constexpr int kContentRecordBytes = 19;
constexpr int kCorpseRecordLimit = 40;
constexpr uint16_t kFirstCourseArt = 5021;
constexpr int32_t kMissileSpeed = 5, kMissileFixed = 1, kMissileExplodes = 0;
constexpr int32_t kEventCorpseEquipment = 18, kEventDropAnswer = 14;

ItemPacketServices& Windows() { return ItemPacketServicesSlot::Get(); }


CPlayerMobile* Player() { return WorldLists::player; }

// The object of a serial: the player for the player's own serial.
CDynamicObj* ObjectOf(uint32_t serial) {
  // The player is matched first, so its serial resolves without the lookup and its live check.
  CPlayerMobile* player = Player();
  if (player && player->serial() == serial) return player;
  CDynamicObj* obj = FindObjectBySerial(serial);
  return IsLivePointer(obj) ? obj : nullptr;
}

CMobile* MobileOf(uint32_t serial) {
  CDynamicObj* obj = ObjectOf(serial);
  return obj && obj->IsMobile() ? static_cast<CMobile*>(obj) : nullptr;
}

// Each read moves pos on, so the statements must stay in wire order. The increment and the
// coordinates are signed: an increment byte of 0xFF becomes -1.
ContainerContentRecord ReadContentRecord(const PacketView& packet, int32_t& pos) {
  ContainerContentRecord r;
  r.serial = FieldU32(packet, pos);
  r.graphic = FieldU16(packet, pos);
  r.graphicIncrement = int8_t(FieldU8(packet, pos));
  r.amount = FieldU16(packet, pos);
  r.x = int16_t(FieldU16(packet, pos));
  r.y = int16_t(FieldU16(packet, pos));
  r.containerSerial = FieldU32(packet, pos);
  r.hue = FieldU16(packet, pos);
  return r;
}

CContainerObj* ContainerOf(uint32_t serial) {
  CDynamicObj* obj = ObjectOf(serial);
  return obj && obj->IsContainer() ? static_cast<CContainerObj*>(obj) : nullptr;
}

// A mobile that changes what it wears leaves the draw list meanwhile, so
// that its picture is built again from what it then wears.
void EquipRedrawn(CDynamicObj* item, CMobile* wearer, uint8_t layer) {
  // Taken before the removal, so that the last step still knows whether to link the wearer again.
  // A wearer that was not linked but is in the world is linked as well.
  const bool linked = wearer->inDrawList != 0;
  if (linked) wearer->RemoveFromDrawList();
  item->EquipOn(wearer, layer);
  if (linked || !wearer->notInWorld) wearer->AddToDrawList();
}

}  // namespace

// Built on first use, so it does not depend on the order in which globals are initialised.
std::set<uint32_t>& MarkedSerials() {
  static std::set<uint32_t> marked;
  return marked;
}

bool IsMarkedSerial(uint32_t serial) { return MarkedSerials().count(serial) != 0; }

void HandleDeleteObject(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  CPlayerMobile* player = Player();
  // The player's own object is not deleted by this packet.
  if (player && player->serial() == serial) return;
  CDynamicObj* obj = ObjectOf(serial);
  if (!obj) return;
  // A mobile still listed in the death table keeps its object, and the packet does nothing more.
  if (obj->IsMobile() && IsInDeathTable(-1, int32_t(serial))) return;
  // Deleting what the player has in layer slot 0 ends the wait for a lift answer.
  if (player && player->layers[0] == obj) CObjectManager::held.liftPending = false;
  if (serial == Windows().LastTargetSerial()) Windows().CloseTargetGumpOf(serial);
  // What needs the object or its data is done before Release, after which obj must not be used.
  SaveBarks(obj);
  if (obj->multiComponents) Windows().HouseDeleted(serial);
  obj->Release();
}

void HandleOpenGump(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint16_t id = FieldU16(packet, pos);
  ItemPacketServices& w = Windows();
  CGump* window = nullptr;
  CGump* spellbookWindow = nullptr;
  // The all-serials value opens a gump that belongs to no object. The spellbook id takes its own
  // path, and other ids may try more than one of the steps below.
  if (serial == kAllSerials) {
    window = w.OpenGump(nullptr, id, false);
  } else if (id == kSpellbookGumpId) {
    // A serial of nothing opens no book.
    if (CDynamicObj* obj = ObjectOf(serial)) spellbookWindow = w.OpenSpellbook(obj);
  } else {
    CDynamicObj* obj = ObjectOf(serial);
    if (obj && (id == 10 || id == kShopGumpId)) window = w.OpenGump(obj, id, false);
    // For the radar ids the serial is a command: 1 opens, 0 closes, and another value does
    // neither.
    if (id == kRadarLarge || id == kRadarSmall) {
      if (serial == 1)
        window = w.OpenGump(nullptr, id, false);
      else if (serial == 0)
        w.CloseRadar();
    }
    // These two ids open with the object as it is and skip the container window below.
    if (id == kMobileOnlyGumpA || id == kMobileOnlyGumpB) {
      if (obj) window = w.OpenGump(obj, id, false);
    } else if (!(id == kShopGumpId && window)) {
      // The window just opened may have released objects: found again. A
      // vendor is a container too, but a second shop would close the first
      // and take the stock it showed with it.
      obj = ObjectOf(serial);
      if (obj && obj->IsContainer()) window = w.OpenGump(obj, id, true);
    }
  }
  // Either window may be null here: the arrival is reported even when nothing opened, but not
  // while the desktop is loading.
  if (!w.DesktopLoading()) w.OnStatusArrived(serial, window, spellbookWindow);
}

void HandleAddToContainer(const PacketView& packet) {
  int32_t pos = 0;
  // A single item is not part of a batch, so container windows may react to it at once.
  g_ContentsLoading = 0;
  NewDynamicObjByKind(ReadContentRecord(packet, pos));
}

void HandleContainerContents(const PacketView& packet) {
  int32_t pos = 0;
  const uint16_t count = FieldU16(packet, pos);
  // An empty list returns before anything is deleted, so the packet leaves existing contents
  // alone.
  if (count == 0) return;
  // Every record must lie inside the packet: a count past the data names
  // records that were never sent.
  const size_t payload = packet.Payload().size();
  size_t records = count;
  // The 2 is the count field itself. With 5 records announced and a payload of 59 bytes, 97 are
  // needed, so (59 - 2) / 19 = 3 records are read.
  if (payload < 2 + size_t(count) * kContentRecordBytes) {
    records = (payload - 2) / kContentRecordBytes;
    KOReport::warning("HandleContainerContents: %u records announced, the packet holds %zu; the rest is dropped.\n",
                      unsigned(count), records);
    if (records == 0) return;
  }
  g_ContentsLoading = 1;
  uint32_t lastContainer = 0;
  for (size_t i = 0; i < records; ++i) {
    const ContainerContentRecord r = ReadContentRecord(packet, pos);
    // The old contents go before the first record is added; later they would take new items with
    // them. The container named by the first record is the one emptied.
    if (i == 0) {
      if (CContainerObj* c = ContainerOf(r.containerSerial)) {
        CDynamicObj* owner = c->Outermost();
        if (owner->IsMobile() && Windows().HasShopWindow(owner)) Windows().CloseShopWindows(owner);
        // Looked up again, since closing the shop windows may have released the container.
        c = ContainerOf(r.containerSerial);
        if (c) c->DeleteContents();
      }
    }
    NewDynamicObjByKind(r);
    lastContainer = r.containerSerial;
  }
  g_ContentsLoading = 0;
  // Runs after the flag is cleared, and by serial again, so the window is refreshed once with the
  // full contents.
  if (CContainerObj* c = ContainerOf(lastContainer)) {
    const ContainerWindowKind kind = ShownWindows().OpenContainerWindow(c);
    if (kind == ContainerWindowKind::kSpellbook)
      ObjectMenus().RefreshSpellbookWindow(c);
    else if (kind == ContainerWindowKind::kContainer)
      Windows().RedrawContainerWindow(c);
  }
}

void HandleEquipItem(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t itemSerial = FieldU32(packet, pos);
  const uint16_t graphic = FieldU16(packet, pos);
  const int8_t increment = int8_t(FieldU8(packet, pos));
  const uint8_t layer = FieldU8(packet, pos);
  const uint32_t mobileSerial = FieldU32(packet, pos);
  const uint16_t hue = FieldU16(packet, pos);
  CMobile* wearer = MobileOf(mobileSerial);
  if (!wearer) return;
  // The layer comes from the packet and selects a slot on the wearer, so it is checked before the
  // item is touched.
  if (layer >= kMobileLayerCount) {
    KOReport::warning("HandleEquipItem: layer %u of object 0x%08x is outside 0-%d; ignored.\n", unsigned(layer),
                      unsigned(itemSerial), kMobileLayerCount - 1);
    return;
  }
  CDynamicObj* item = FindObjectBySerial(itemSerial);
  if (!IsLivePointer(item)) item = nullptr;
  // The wearer itself, the player, or something the wearer lies inside
  // cannot be put on it.
  if (item && (item == wearer || item->IsPlayer() || wearer->IsInside(item))) {
    KOReport::warning("HandleEquipItem: object 0x%08x cannot be worn by 0x%08x; ignored.\n", unsigned(itemSerial),
                      unsigned(mobileSerial));
    return;
  }
  const bool onPlayer = wearer->IsPlayer();
  if (item) {
    // An item lying in the world or in a container is taken out first, so that it is not in two
    // places.
    if (!item->notInWorld || item->container) item->RemoveFromWorld();
    // An existing item takes the packet's graphic when the player wears it; on another mobile it
    // keeps its own. The mask keeps the low 14 bits: 0x4E20 becomes 0x0E20.
    if (onPlayer) {
      item->graphic = graphic & 0x3FFF;
      item->graphicIncrement = increment;
      item->ApplyArtSubstitution(false);
    }
  } else {
    item = NewItemOfKind(itemSerial, graphic & 0x3FFF, increment, false);
    if (!item) return;
  }
  // The hue is set before equipping, so the wearer's rebuilt picture already has it.
  SetObjectHueFromPacket(item, hue);
  EquipRedrawn(item, wearer, layer);
}

void HandleCorpseEquipment(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t corpseSerial = FieldU32(packet, pos);
  CDynamicObj* obj = ObjectOf(corpseSerial);
  CCorpse* corpse = obj && obj->IsCorpse() ? static_cast<CCorpse*>(obj) : nullptr;
  // The list ends at layer 0, at the end of the data or after 40 records. Records are read even
  // without a corpse, since the event below is sent either way.
  for (int i = 0; i < kCorpseRecordLimit; ++i) {
    uint8_t layer = 0;
    if (!PacketReadByte(packet, pos, layer) || layer == 0) break;
    uint32_t itemSerial = 0;
    if (!PacketReadInt(packet, pos, itemSerial)) break;
    // Layer 1 goes to slot 0. A layer above the limit is skipped after its serial was read, which
    // keeps the next record aligned. Serials are stored, so the items need not exist yet.
    if (corpse && layer >= 1 && layer <= CCorpse::kLayerCount) corpse->layerSerials[layer - 1] = int32_t(itemSerial);
  }
  Windows().AutomationEvent(kEventCorpseEquipment, "ii", int32_t(corpseSerial), ObjectHandle(corpse));
}

void HandleDragAnimation(const PacketView& packet) {
  int32_t pos = 0;
  const uint16_t graphic = FieldU16(packet, pos);
  const uint8_t increment = FieldU8(packet, pos);
  (void)FieldU16(packet, pos);   // hue
  (void)FieldU16(packet, pos);   // amount
  const uint32_t sourceSerial = FieldU32(packet, pos);
  int32_t from[3], to[3];
  from[0] = FieldU16(packet, pos);
  from[1] = FieldU16(packet, pos);
  // Height is signed: a byte of 0xFB is -5.
  from[2] = int8_t(FieldU8(packet, pos));
  const uint32_t targetSerial = FieldU32(packet, pos);
  to[0] = FieldU16(packet, pos);
  to[1] = FieldU16(packet, pos);
  to[2] = int8_t(FieldU8(packet, pos));
  // An end that is no known mobile, such as a container, falls back to the packet's coordinates
  // for that end.
  CMobile* source = MobileOf(sourceSerial);
  CMobile* target = MobileOf(targetSerial);
  const int32_t art = graphic + increment;
  ItemPacketServices& w = Windows();
  if (source && target)
    w.NewMissileObjToObj(source, target, art, kMissileSpeed, kMissileFixed, kMissileExplodes);
  else if (source)
    w.NewMissileObjToLoc(source, to[0], to[1], to[2], art, kMissileSpeed, kMissileFixed, kMissileExplodes);
  else if (target)
    w.NewMissileLocToObj(from[0], from[1], from[2], target, art, kMissileSpeed, kMissileFixed, kMissileExplodes);
  else
    w.NewMissileLocToLoc(from[0], from[1], from[2], to[0], to[1], to[2], art, kMissileSpeed, kMissileFixed,
                         kMissileExplodes);
}

void HandleLiftRejected(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t reason = FieldU8(packet, pos);
  HeldObject& held = CObjectManager::held;
  // The object is put back before the drag window goes. Reasons above 5 also restore it, but
  // silently.
  if (reason != kLiftRejectRestoresNothing && held.serial != 0) RestoreLiftedObject(held);
  CGump* drag = held.dragGump;
  // Cleared before the window is closed, so that code run by the closing does not find the old
  // pointer in the held object.
  held.dragGump = nullptr;
  held.liftPending = false;
  if (drag) Windows().CloseDragGump(drag);
  if (reason < 5) SpeechOut().SystemMessage(kLiftRejectTexts[reason], 0, 3);
}

void HandleDropRefused(const PacketView& packet) {
  (void)packet;
  // Only the pending flag changes; the held serial and the drag window are left as they are.
  // HandleDropAccepted differs just in the 1 it reports.
  CObjectManager::held.liftPending = false;
  Windows().AutomationEvent(kEventDropAnswer, "i", 0, 0);
}

void HandleDropAccepted(const PacketView& packet) {
  (void)packet;
  CObjectManager::held.liftPending = false;
  Windows().AutomationEvent(kEventDropAnswer, "i", 1, 0);
}

void HandleVendorBuyAnswer(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t vendorSerial = FieldU32(packet, pos);
  const uint8_t result = FieldU8(packet, pos);
  CDynamicObj* vendor = ObjectOf(vendorSerial);
  if (!vendor) return;
  // 0 closes the shop, 1 keeps it open with its choices cleared, and other results change nothing.
  if (result == 0)
    Windows().CloseShopWindows(vendor);
  else if (result == 1)
    Windows().ClearShopChoices(vendor);
}

void HandleCourseMap(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint16_t art = FieldU16(packet, pos);
  uint16_t values[6];
  for (uint16_t& v : values) v = FieldU16(packet, pos);
  CDynamicObj* obj = ObjectOf(serial);
  // An unknown serial, an object that is no map item or an art below 5021 opens nothing.
  if (!obj || !obj->IsMapItem() || art < kFirstCourseArt) return;
  Windows().OpenCourseMap(obj, art, values);
}

void HandleMarkedObject(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint8_t mark = FieldU8(packet, pos);
  std::set<uint32_t>& marked = MarkedSerials();
  if (serial == kAllSerials) {
    // The redraws come before the clear, because the set is what names the objects to redraw.
    for (uint32_t s : marked)
      if (CDynamicObj* obj = ObjectOf(s)) Windows().InvalidateObject(obj);
    marked.clear();
    return;
  }
  CDynamicObj* obj = ObjectOf(serial);
  // Marks are kept by serial, yet a serial without a live object is neither marked nor unmarked.
  if (!obj) return;
  if (mark)
    marked.insert(serial);
  else
    marked.erase(serial);
  Windows().InvalidateObject(obj);
}
