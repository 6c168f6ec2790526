#include "tools/shard/ShardPacketTable.h"

namespace shard {

namespace {

constexpr uint16_t V = kVariableLength;

// Eight ids a line; the comment names the first id of the line.
constexpr uint16_t kRows[kPacketRowCount] = {
    104, 5, 7, V, 2, 5, 5, 7,  // 0x00
    14, 5, 11, 266, V, 3, V, 61,  // 0x08
    215, V, V, 10, 6, 9, 1, V,  // 0x10
    V, V, V, 37, V, 5, 4, 8,  // 0x18
    19, 8, 3, 26, 7, 20, 5, 2,  // 0x20
    5, 1, 5, 2, 2, 17, 15, 10,  // 0x28
    5, 1, 2, 2, 10, 653, V, 8,  // 0x30
    7, 9, V, V, V, 2, 37, V,  // 0x38
    201, V, V, 553, 713, 5, V, 11,  // 0x40
    73, 93, 5, 9, V, V, 6, 2,  // 0x48
    V, V, V, 2, 12, 1, 11, 110,  // 0x50
    106, V, V, 4, 2, 73, V, 49,  // 0x58
    5, 9, 15, 13, 1, 4, V, 21,  // 0x60
    V, V, 3, 9, 19, 3, 14, V,  // 0x68
    28, V, 5, 2, V, 35, 16, 17,  // 0x70
    V, 9, V, 2, V, 13, 2, V,  // 0x78
    62, V, 2, 39, 69, 2, V, V,  // 0x80
    66, V, V, V, 11, V, V, V,  // 0x88
    19, 65, V, 99, V, 9, V, 2,  // 0x90
    V, 26, V, 258, 309, 51, V, V,  // 0x98
    3, 9, 9, 9, 149, V, V, 4,  // 0xA0
    V, V, 5, V, V, V, V, 13,  // 0xA8
    V, V, V, V, V, 64, 9, V,  // 0xB0
    V, 3, 6, 9, 3, V, V, V,  // 0xB8
    36, V, V, V, 6, 203, 1, 49,  // 0xC0
    2, 6, 6, 7, V, 1, V, 78,  // 0xC8
    V, 2, 25, V, V, V, V, V,  // 0xD0
    V, 204,  // 0xD8
};

}  // namespace

uint16_t PacketRow(uint8_t id) { return HasPacketRow(id) ? kRows[id] : 0; }

}  // namespace shard
