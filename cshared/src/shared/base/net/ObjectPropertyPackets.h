// Object property lists: the server's 0xD6 with an object's list, and the
// client's request for one (0xBF sub-command 0x10). The lists go to the
// property cache (windows/ItemPropManager.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/PacketCodec.h"

// Argument texts are copied into a buffer of this many units whose last
// unit is always 0, so at most kPropertyArgumentUnits - 1 survive.
constexpr size_t kPropertyArgumentUnits = 512;
constexpr uint16_t kInfoOutObjectProperties = 0x10;

// 0xD6 (variable): u16 version (0 and 1), u32 serial, u16 unused, u32
// revision, then records {u32 string number (0 ends), u16 argument bytes,
// little-endian UTF-16 arguments separated by tabs, no terminator}.
void HandleObjectPropertyList(const PacketView& packet);

// 0xBF, u16 length, u16 0x0010, u32 serial.
PacketBuilder BuildObjectPropertyRequest(uint32_t serial);
bool SendObjectPropertyRequest(uint32_t serial);
