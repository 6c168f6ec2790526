#include "net/WorldPackets.h"

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "data/MultiCache.h"
#include "house/HouseDesignPacket.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "net/PacketFields.h"
#include "net/PacketManager.h"
#include "render/ObjectRenderServices.h"
#include "windows/ObjectWindowServices.h"
#include "world/Abilities.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/PathManager.h"
#include "world/Spells.h"
#include "world/UpdateRange.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

namespace {

constexpr uint16_t kHueFollows = 0x8000;
constexpr uint8_t kStatusHidden = 0x80;
constexpr uint8_t kStatusRequestMobile = 4;
// 0xD3 carries three more u16 after the fields of 0x78 (0xD2 after those
// of 0x77, where nothing follows).
constexpr uint8_t kPacketMobileIncomingLong = 0xD3;
constexpr int32_t kLongFormExtra = 6;

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

// The fields 0x77, 0x78 and their longer forms share.
struct MobileFields {
  MoveRecord move;
  int8_t notoriety = 0;
};

MobileFields ReadMobileFields(const PacketView& packet, int32_t& pos) {
  MobileFields f;
  f.move.serial = FieldU32(packet, pos);
  f.move.graphic = FieldU16(packet, pos);
  f.move.x = FieldU16(packet, pos);
  f.move.y = FieldU16(packet, pos);
  f.move.z = int8_t(FieldU8(packet, pos));
  f.move.direction = FieldU8(packet, pos);
  f.move.hue = FieldU16(packet, pos);
  f.move.status = FieldU8(packet, pos);
  f.notoriety = int8_t(FieldU8(packet, pos));
  return f;
}

// The player's own status flags: changed out of the draw list, so that the
// drawing follows; the status bars show them. The server repeats them in
// every move of the player: unchanged flags redraw nothing, unless the
// player would come back in another place among the items of its cell (it
// is put back after the last of its height).
void SetPlayerStatus(CPlayerMobile* player, uint8_t status) {
  if (player->status == status && (!player->nextDraw || player->nextDraw->drawZ > player->drawZ)) return;
  const bool linked = player->inDrawList != 0;
  if (linked) player->RemoveFromDrawList();
  const bool changed = player->status != status;
  player->status = status;
  if (linked) player->AddToDrawList();
  if (changed) ShownWindows().RedrawStatusBars(player);
}

void RefreshDrawState(CMobile* m) {
  if (!m->inDrawList) return;
  m->RemoveFromDrawList();
  m->AddToDrawList();
}

// One worn object of 0x78 on the mobile: an existing one leaves where it
// was, a new one is made by its kind.
void Equip(CMobile* wearer, uint32_t serial, uint16_t graphic, uint8_t layer, uint16_t hue) {
  CDynamicObj* item = FindObjectBySerial(serial);
  // The wearer itself, the player, or something the wearer lies inside
  // cannot be put on it.
  if (item == wearer || (item && item->IsPlayer()) || (IsLivePointer(item) && wearer->IsInside(item))) {
    KOReport::warning("HandleMobileIncoming: object 0x%08x cannot be worn by 0x%08x; the record is dropped.\n",
                      unsigned(serial), unsigned(wearer->serial()));
    return;
  }
  if (IsLivePointer(item)) {
    if (!item->notInWorld || item->container) item->RemoveFromWorld();
  } else {
    item = NewObjectOfKind(serial, graphic, 0);
    if (!item) return;
  }
  SetObjectHueFromPacket(item, hue);
  item->EquipOn(wearer, layer);
}

}  // namespace

void HandleWorldItem(const PacketView& packet) {
  int32_t pos = 0;
  MoveRecord r;
  const uint32_t serial = FieldU32(packet, pos);
  const uint16_t graphic = FieldU16(packet, pos);
  r.serial = serial & 0x7FFFFFFF;
  r.graphic = graphic & 0x7FFF;
  r.graphicIncrement = (graphic & 0x8000) ? int8_t(FieldU8(packet, pos)) : 0;
  r.amount = (serial & 0x80000000u) ? int16_t(FieldU16(packet, pos)) : 1;
  const uint16_t x = FieldU16(packet, pos);
  const uint16_t y = FieldU16(packet, pos);
  r.x = x & 0x7FFF;
  r.y = y & 0x3FFF;
  r.direction = (x & 0x8000) ? FieldU8(packet, pos) : 0;
  r.z = int8_t(FieldU8(packet, pos));
  r.hue = (y & 0x8000) ? FieldU16(packet, pos) : 0;
  r.status = (y & 0x4000) ? FieldU8(packet, pos) : 0;
  ReportReadPastEnd(packet, "HandleWorldItem");
  CPlayerMobile* player = WorldLists::player;
  if (player && player->serial() == r.serial) return;
  CObjectManager::HandleMove(r);
}

void HandleMobileMoving(const PacketView& packet) {
  int32_t pos = 0;
  MobileFields f = ReadMobileFields(packet, pos);
  CDynamicObj* obj = FindObjectBySerial(f.move.serial);
  if (!IsLivePointer(obj)) return;
  if (obj->IsMobile()) static_cast<CMobile*>(obj)->SetNotoriety(f.notoriety);
  if (obj->IsPlayer()) {
    SetPlayerStatus(static_cast<CPlayerMobile*>(obj), f.move.status);
    return;
  }
  if (obj->IsMobile()) RefreshDrawState(static_cast<CMobile*>(obj));
  CObjectManager::HandleMove(f.move);
}

void HandleMobileIncoming(const PacketView& packet) {
  int32_t pos = 0;
  MobileFields f = ReadMobileFields(packet, pos);
  if (packet.id() == kPacketMobileIncomingLong) pos += kLongFormExtra;
  const uint32_t serial = f.move.serial;
  const bool known = FindObjectBySerial(serial) != nullptr;
  CPlayerMobile* player = WorldLists::player;
  const bool isPlayer = player && player->serial() == serial;
  if (isPlayer)
    SetPlayerStatus(player, f.move.status);
  else
    CObjectManager::HandleMove(f.move);

  // The move may have released what it placed out of range.
  CDynamicObj* obj = FindObjectBySerial(serial);
  CMobile* mobile = IsLivePointer(obj) && obj->IsMobile() ? static_cast<CMobile*>(obj) : nullptr;
  if (mobile) {
    mobile->StopAction();
    mobile->RemoveFromDrawList();
    mobile->SetNotoriety(f.notoriety);
  }
  for (;;) {
    const uint32_t itemSerial = FieldU32(packet, pos);
    if (itemSerial == 0) break;
    const uint16_t graphic = FieldU16(packet, pos);
    const uint8_t layer = FieldU8(packet, pos);
    const uint16_t hue = (graphic & kHueFollows) ? FieldU16(packet, pos) : 0;
    if (mobile) Equip(mobile, itemSerial, graphic & 0x7FFF, layer, hue);
  }
  if (mobile) {
    mobile->AddToDrawList();
    // A mount that no longer carries its mount item stands on its own again.
    if (mobile->container && !mobile->GetLayer(kMountLayer)) {
      if (mobile->container->IsMobile()) static_cast<CMobile*>(mobile->container)->mounted = 0;
      mobile->RemoveFromWorld();
      mobile->PlaceAt(mobile->x, mobile->y, mobile->z);
    }
    if (mobile->statusGump) Send(BuildStatusRequestPacket(kStatusRequestMobile, serial));
  }
  if (player && !player->GetLayer(kMountLayer)) player->mounted = 0;
  if (g_Config.showIncomingNames && mobile && !known && !(f.move.status & kStatusHidden) && f.move.graphic != 0 &&
      !isPlayer)
    Send(BuildSingleClickPacket(serial));
}

void HandlePlayerUpdate(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint16_t graphic = FieldU16(packet, pos);
  (void)FieldU8(packet, pos);
  const uint16_t hue = FieldU16(packet, pos);
  const uint8_t status = FieldU8(packet, pos);
  const uint16_t x = FieldU16(packet, pos);
  const uint16_t y = FieldU16(packet, pos);
  const uint16_t area = FieldU16(packet, pos);
  const uint8_t direction = FieldU8(packet, pos);
  const int8_t z = int8_t(FieldU8(packet, pos));
  CPlayerMobile* player = WorldLists::player;
  if (!player || player->serial() != serial) return;

  // The server has put the player somewhere else: what walking would have
  // closed goes, and a path being walked no longer starts from here.
  ContainerWalkServicesSlot::Get().CloseBankBox();
  EndPathWalk();
  MapManager::SetCenter(x, y, z, area);
  const bool linked = player->inDrawList != 0;
  if (linked) player->RemoveFromDrawList();
  player->x = int16_t(x);
  player->y = int16_t(y);
  player->z = z;
  player->graphic = graphic & 0x3FFF;
  // A facing: whatever else the byte carries would index past the
  // direction tables.
  player->direction = direction & 7;
  player->stepOffsetX = player->stepOffsetY = 0;
  if (linked) player->AddToDrawList();
  SetObjectHueFromPacket(player, hue);
  player->ApplyArtSubstitution(false);
  const bool statusChanged = player->status != status;
  player->status = status;

  // The queue's predictions are void; the position just set is kept.
  ResetWalk(-1, -1, -1, -1);
  RenderWalkServicesSlot::Get().DeleteWeatherParticles();
  // A chosen floor arrives this way: the house shows it as after a step.
  FollowDesignFloor();
  if (statusChanged) ShownWindows().RedrawStatusBars(player);
  // This is the answer a resynchronisation waits for: the next one may be
  // asked again.
  g_Walk.resyncRequested = 0;
}

void HandleWalkRefusedPacket(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t sequence = FieldU8(packet, pos);
  const uint16_t x = FieldU16(packet, pos);
  const uint16_t y = FieldU16(packet, pos);
  const uint8_t direction = FieldU8(packet, pos);
  const int8_t z = int8_t(FieldU8(packet, pos));
  WalkRefused(sequence, x, y, direction, z);
}

void HandleUpdateRange(const PacketView& packet) {
  int32_t pos = 0;
  const uint8_t* range = nullptr;
  PacketReadBytes(packet, pos, range, 1);
  HandleUpdateRangePacket(range);
}

void HandleHouseDesignPacket(const PacketView& packet) {
  const ByteReader design = packet.Payload();
  HandleHouseDesign(design.data(), design.size());
}
