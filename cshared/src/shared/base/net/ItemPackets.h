// The server packets that create, move, equip and delete items and open
// windows for them: the world item 0x1A (WorldPackets.h), deletion 0x1D,
// the window-open request 0x24, one item into a container 0x25, a
// container's contents 0x3C, an item worn 0x2E, a corpse's equipment 0x89,
// the drag animation 0x23, the answers to a lift and a drop (0x27, 0x28,
// 0x29), the vendor purchase answer 0x3B, the course map 0x90 and the
// marked object 0xC4. The world model owns the objects; the windows these
// open or refresh are reached through ItemPacketServices, so that the
// handlers run and are tested without them.
#pragma once

#include <cstdint>
#include <set>

#include "app/ServiceSlot.h"
#include "net/PacketCodec.h"

class CGump;
class CDynamicObj;
class CContainerObj;
class CMobile;

// Set while the records of a contents packet go into their container:
// container windows do not redraw for each one, the handler redraws once.
extern int32_t g_ContentsLoading;

// The serials the server marked (0xC4); the object drawing hues them 8.
// Kept per shard connection: the connection's reset empties it.
std::set<uint32_t>& MarkedSerials();
bool IsMarkedSerial(uint32_t serial);

// What the handlers ask of the windows, the target bars, the effects and the
// automation interface. Defaults do nothing (or answer "none").
class ItemPacketServices {
 public:
  virtual ~ItemPacketServices() = default;
  // CGumpManager::OpenGump (object or null, gump id, container flag).
  virtual CGump* OpenGump(CDynamicObj*, uint16_t /*gumpId*/, bool /*container*/) { return nullptr; }
  // The spellbook window of a book: refreshed when one is open, else made.
  virtual CGump* OpenSpellbook(CDynamicObj*) { return nullptr; }
  virtual void CloseRadar() {}
  // The restored desktop places a window that a request of its own opened.
  virtual bool DesktopLoading() { return false; }
  virtual void OnStatusArrived(uint32_t /*serial*/, CGump* /*window*/, CGump* /*spellbookWindow*/) {}
  // A container whose contents arrived: its open window redraws.
  virtual void RedrawContainerWindow(CContainerObj*) {}
  // The shop windows of a vendor: closed, or their chosen items cleared.
  virtual bool HasShopWindow(CDynamicObj*) { return false; }
  virtual void CloseShopWindows(CDynamicObj*) {}
  virtual void ClearShopChoices(CDynamicObj*) {}
  // The last-target serial and the closing of the target bars of kinds
  // 1, 2 and 3 that follow it.
  virtual uint32_t LastTargetSerial() { return 0; }
  virtual void CloseTargetGumpOf(uint32_t /*serial*/) {}
  // A missile of an art from a mobile or a place to a mobile or a place,
  // with the speed, fixed-direction and explode values.
  virtual void NewMissileObjToObj(CMobile*, CMobile*, int32_t /*art*/, int32_t, int32_t, int32_t) {}
  virtual void NewMissileObjToLoc(CMobile*, int32_t, int32_t, int32_t, int32_t /*art*/, int32_t, int32_t, int32_t) {}
  virtual void NewMissileLocToObj(int32_t, int32_t, int32_t, CMobile*, int32_t /*art*/, int32_t, int32_t, int32_t) {}
  virtual void NewMissileLocToLoc(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t /*art*/, int32_t,
                                  int32_t, int32_t) {}
  virtual void OpenCourseMap(CDynamicObj*, uint16_t /*art*/, const uint16_t /*values*/[6]) {}
  // The drag window of a refused lift closes.
  virtual void CloseDragGump(CGump*) {}
  virtual void AutomationEvent(int32_t /*number*/, const char* /*format*/, int32_t /*a*/, int32_t /*b*/) {}
  // The object's picture on screen is drawn again (a mark changed).
  virtual void InvalidateObject(CDynamicObj*) {}
  // A house the server deletes ends a design of it (its floor markers are
  // not the house's components and would stay).
  virtual void HouseDeleted(uint32_t /*serial*/) {}
};
using ItemPacketServicesSlot = ServiceSlot<ItemPacketServices>;

// 0x1D (5 bytes): u32 serial of the object deleted.
void HandleDeleteObject(const PacketView& packet);
// 0x24 (7 bytes): u32 serial, u16 gump id.
void HandleOpenGump(const PacketView& packet);
// 0x25 (20 bytes): u32 serial, u16 graphic, u8 increment, u16 amount, u16
// x, u16 y, u32 container serial, u16 hue.
void HandleAddToContainer(const PacketView& packet);
// 0x3C (variable): u16 count, then count records of the 19 bytes of 0x25
// after its id.
void HandleContainerContents(const PacketView& packet);
// 0x2E (15 bytes): u32 item serial, u16 graphic, u8 increment, u8 layer,
// u32 mobile serial, u16 hue.
void HandleEquipItem(const PacketView& packet);
// 0x89 (variable): u32 corpse serial, then up to 40 records {u8 layer (0
// ends the list), u32 item serial}.
void HandleCorpseEquipment(const PacketView& packet);
// 0x23 (26 bytes): u16 graphic, u8 increment, u16 hue, u16 amount (neither
// used), u32 source serial, u16 x, u16 y, u8 z, u32 target serial, u16 x,
// u16 y, u8 z.
void HandleDragAnimation(const PacketView& packet);
// 0x27 (2 bytes): u8 reason the lift was refused.
void HandleLiftRejected(const PacketView& packet);
// 0x28 (5 bytes, two u16 not used) and 0x29 (1 byte): the drop answered.
void HandleDropRefused(const PacketView& packet);
void HandleDropAccepted(const PacketView& packet);
// 0x3B (variable): u32 vendor serial, u8 result.
void HandleVendorBuyAnswer(const PacketView& packet);
// 0x90 (19 bytes): u32 map item serial, u16 gump art, six u16 values.
void HandleCourseMap(const PacketView& packet);
// 0xC4 (6 bytes): u32 serial (0xFFFFFFFF: all), u8 mark.
void HandleMarkedObject(const PacketView& packet);

// The texts of the refused lift, by reason 0-4.
extern const char* const kLiftRejectTexts[5];
