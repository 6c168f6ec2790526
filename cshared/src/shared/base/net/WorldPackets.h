// The server packets that keep the world's objects in step: mobiles moving
// and appearing with what they wear, the update range the server grants and house designs. Each hands its fields
// to the world model; the dispatcher's table lists them (PacketManager.cpp).
#pragma once

#include <cstdint>

#include "net/PacketCodec.h"

// 0x1A (variable): an item in the world; optional fields follow flag bits:
// u32 serial (bit 31: an amount follows), u16 graphic (bit 15: an increment
// byte follows), [u8 increment], [u16 amount], u16 x (bit 15: a direction
// follows), u16 y (bit 15: a hue follows, bit 14: a flags byte follows),
// [u8 direction], s8 z, [u16 hue], [u8 flags].
void HandleWorldItem(const PacketView& packet);
// 0x77 (17 bytes) and its longer form 0xD2 (25): u32 serial, u16 graphic,
// u16 x, u16 y, s8 z, u8 direction, u16 hue, u8 status flags, s8
// notoriety (0xD2 adds three u16 not used).
void HandleMobileMoving(const PacketView& packet);
// 0x78 and its longer form 0xD3 (variable): the fields of 0x77 (0xD3 adds
// three u16 not used), then what the mobile wears: {u32 item serial (0 ends
// the list), u16 graphic (bit 15: a hue follows), u8 layer, u16 hue}.
void HandleMobileIncoming(const PacketView& packet);
// 0x20 (19 bytes): the player placed by the server: u32 serial, u16
// graphic, u8 not used, u16 hue, u8 status flags, u16 x, u16 y, u16
// map-area id, u8 direction, s8 z. It also answers the walk code's
// resynchronisation request, so it ends any wait for one.
void HandlePlayerUpdate(const PacketView& packet);
// 0x21 (8 bytes): a walk step refused: u8 sequence, u16 x, u16 y, u8
// direction, s8 z (where the server keeps the player).
void HandleWalkRefusedPacket(const PacketView& packet);
// 0xC8 (2 bytes): the range the server grants (18 when the byte is missing).
void HandleUpdateRange(const PacketView& packet);
// 0xD8 (variable): a house design (house/HouseDesignPacket.h).
void HandleHouseDesignPacket(const PacketView& packet);
