// The server's compression of game-mode output: every packet becomes the
// codes of its bytes followed by the end-of-packet code, and the next packet
// starts on the next byte boundary (the rest of the last byte is zero).
// Codes are written most significant bit first within each byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shard {

constexpr int kHuffmanSymbols = 257;
constexpr int kHuffmanEnd = 256;

struct HuffmanCode {
  uint16_t bits;    // the code, its first bit in the highest of `length` bits
  uint8_t length;   // 2-11
};

// The code of a byte value, or of kHuffmanEnd.
HuffmanCode HuffmanCodeOf(int symbol);
// The code as the table writes it, bits in the order they are sent.
const char* HuffmanCodeText(int symbol);

// Appends the encoding of one packet (its bytes, then the end code, then
// zero bits to the byte boundary).
void HuffmanEncodePacket(const uint8_t* packet, size_t size, std::vector<uint8_t>* out);
std::vector<uint8_t> HuffmanEncodePacket(const std::vector<uint8_t>& packet);

}  // namespace shard
