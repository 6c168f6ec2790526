// The world's surroundings from the server: the light level, the game time
// and the season; and the data-update packets of an edit server, which
// rewrite tile data, art, multi layouts and skill records in the installed
// files (without an edit server they are read and dropped). Offsets count
// from the packet's first byte.
#pragma once

#include <cstdint>

#include "net/PacketCodec.h"

// The season a facet change or a season change redraws with; sound 581
// greets the desolate season in the world.
constexpr int32_t kDesolationSound = 581;
// Sizes of a tile-data group after its u32 group number: a u32 header and
// 32 records (land groups are numbered below 512).
constexpr int32_t kFirstItemGroup = 512;
constexpr size_t kLandGroupRecord = 26;
constexpr size_t kItemGroupRecord = 37;
constexpr size_t kGroupRecords = 32;

// 0x4F (2): u8 light level.
void HandleLightLevel(const PacketView& packet);
// 0x5B (4): u8 hour, u8 minute, u8 second.
void HandleGameTime(const PacketView& packet);
// 0xBC (3): u8 season, u8 play-sound flag.
void HandleSeason(const PacketView& packet);
// 0x41 (variable): u32 group, u32 header, 32 records, big-endian.
void HandleTileDataUpdate(const PacketView& packet);
// 0x42 (variable): u32 art id, u32 extra, u32 length (0xFFFFFFFF deletes),
// the image.
void HandleArtUpdate(const PacketView& packet);
// 0x92 (variable): u32 multi id, u32 extra, 12-byte component records.
void HandleMultiUpdate(const PacketView& packet);
// 0x94 (variable): u8 skill id, u32 extra, the record's bytes.
void HandleSkillUpdate(const PacketView& packet);
// 0x3E, 0x3F, 0x40, 0x43, 0x44, 0x45, 0x57: the other edit-server updates,
// which change nothing a client shows.
void HandleIgnoredEditUpdate(const PacketView& packet);

// True while the client runs against an edit server.
bool EditServerMode();
