/*
 * Decodes a few server packets that open a window or a web page or switch on a map check, and
 * builds one gump answer. The paperdoll and sign handlers look up their object by serial and test
 * the pointer before using it. A paperdoll needs a live mobile, while a sign also opens without an
 * object.
 */
#include "net/PaperdollPackets.h"

#include <cstring>

#include "app/App.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "comm/TextManager.h"
#include "gumps/GumpManager.h"
#include "gumps/SimpleGumps.h"
#include "net/NetServices.h"
#include "net/PacketCodec.h"
#include "net/PacketFields.h"
#include "windows/PaperdollGump.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"

namespace {

constexpr size_t kWebAddressMax = 1024;

PaperdollPacketServices& Owners() { return PaperdollPacketServicesSlot::Get(); }

// Gives null for an unknown serial, an object no longer live, or one that is not a mobile. The
// live test must come first because IsMobile is called on the pointer, and IsMobile in turn
// justifies the cast.
CMobile* MobileBySerial(uint32_t serial) {
  CDynamicObj* obj = CObjectManager::FindObjectBySerial(serial);
  return IsLivePointer(obj) && obj->IsMobile() ? static_cast<CMobile*>(obj) : nullptr;
}

}  // namespace

// On false the record may be partly filled, so the caller must not use it.
bool ReadPaperdollPacket(const PacketView& packet, PaperdollRecord* out) {
  int32_t pos = 0;
  const uint8_t* title = nullptr;
  if (!PacketReadInt(packet, pos, out->serial)) return false;
  if (!PacketReadBytes(packet, pos, title, kPaperdollTitleBytes)) return false;
  memcpy(out->title, title, kPaperdollTitleBytes);
  // The title field need not contain a zero; the extra 61st byte ends even a title of 60
  // characters.
  out->title[kPaperdollTitleBytes] = 0;
  return PacketReadByte(packet, pos, out->flags);
}

// 0x88: u32 serial, 60 bytes title, u8 flags (bit 0 war, bit 1 items may be
// taken).
void HandlePaperdoll(const PacketView& packet) {
  PaperdollRecord record;
  if (!ReadPaperdollPacket(packet, &record)) return;
  CMobile* mobile = MobileBySerial(record.serial);
  if (!mobile) return;
  // Must be asked before the paperdoll is opened, as afterwards one would be found either way. The
  // event is reported only for a newly opened window.
  const bool wasOpen = FindPaperdoll(mobile) != nullptr;
  CPaperdollGump* doll = OpenPaperdollFor(mobile, record.title, record.flags);
  if (!doll || wasOpen) return;
  Owners().PaperdollOpened(doll, record.serial, record.title, record.flags & 1);
}

// 0xA5: the address to the end of the packet.
void HandleWebPage(const PacketView& packet) {
  int32_t pos = 0;
  std::string_view text;
  PacketReadString(packet, pos, text);
  // Longer addresses are cut at 1024 bytes. The copy also supplies the terminating zero that c_str
  // needs and a string_view lacks.
  const std::string address(text.substr(0, kWebAddressMax));
  if (address.empty()) return;
  LeaveFullScreenForExternal();
  OpenWebPage(address.c_str());
}

// The arrival of the packet is enough; its content is not read.
void HandleBlockReports(const PacketView&) { MapManager::EnableBlockCheck(); }

// 0x69 and 0x6A: two bytes, read and left.
void HandleIgnoredPair(const PacketView& packet) {
  int32_t pos = 0;
  (void)FieldU16(packet, pos);
}

// 0x8B: u32 serial, u16 gump art, u16 title length, title, u16 text
// length, text.
void HandleSignText(const PacketView& packet) {
  int32_t pos = 0;
  const uint32_t serial = FieldU32(packet, pos);
  const uint16_t art = FieldU16(packet, pos);
  const uint8_t* bytes = nullptr;
  const uint16_t titleLength = FieldU16(packet, pos);
  // The title is read only to move pos past it; the text then takes over the same pointer.
  if (!PacketReadBytes(packet, pos, bytes, titleLength)) return;
  const uint16_t textLength = FieldU16(packet, pos);
  if (!PacketReadBytes(packet, pos, bytes, textLength)) return;
  const std::string text(reinterpret_cast<const char*>(bytes),
                         strnlen(reinterpret_cast<const char*>(bytes), textLength));
  CDynamicObj* object = serial ? CObjectManager::FindObjectBySerial(serial) : nullptr;
  if (!IsLivePointer(object)) object = nullptr;
  // A second packet for a sign already open is ignored, text included. Without an object there is
  // nothing to compare, so each packet opens another window.
  if (object)
    for (CGump* g = CGumpManager::head; g; g = g->next)
      if (g->IsSign() && g->object == object) return;
  CGumpManager::AddGump(new CSignGump(100, 100, art, 0, text.c_str(), object), nullptr);
}

ClientPacket BuildVirtueRequestPacket(uint32_t playerSerial, uint32_t gumpId, uint32_t mobileSerial) {
  PacketBuilder p(kPacketGumpAnswer);
  PacketWriteInt(p, playerSerial);
  PacketWriteInt(p, gumpId);
  PacketWriteInt(p, 1);
  // The number of switches, which must match the single serial that follows.
  PacketWriteInt(p, 1);
  PacketWriteInt(p, mobileSerial);
  PacketWriteInt(p, 0);
  return p.Finish();
}
