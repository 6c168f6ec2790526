// The fixed Huffman code with which the server compresses its game-mode
// stream, and its decoder. Each packet is a run of codes ending with the END
// code; the next packet starts on the next byte boundary. Codes are read most
// significant bit first from each byte and are 2 to 11 bits long.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kHuffmanSymbols = 257;
constexpr int kHuffmanEnd = 256;
constexpr int kHuffmanMaxBits = 11;

// Each symbol's code as the bits arrive, first bit first: the byte values
// 0x00-0xFF, then END.
extern const char* const kHuffmanCodes[kHuffmanSymbols];

// A node of the code's tree: a leaf holds a symbol, an inner node -1; the
// children are indices into the tree's nodes (-1 for none).
struct HuffmanNode {
  int32_t symbol = -1;
  int16_t left = -1;   // on a 0 bit
  int16_t right = -1;  // on a 1 bit
};

// The code is complete, so its tree has one inner node fewer than leaves.
constexpr int kHuffmanNodes = 2 * kHuffmanSymbols - 1;

struct HuffmanTree {
  std::array<HuffmanNode, kHuffmanNodes> nodes{};  // the root first
  int used = 1;
};

// Walks each symbol's code from the root in symbol order, making the inner
// nodes it lacks, and puts the symbol in the node the code ends on. The
// decoder's tables are read off this tree once, by the first decode.
HuffmanTree BuildHuffmanTree();

enum class HuffmanResult {
  kEnd,        // an END code was decoded
  kNeedInput,  // the input ran out (a cut code is decoded again later)
  kFull,       // the output buffer is full
};

// Decodes from bit bitPos of raw[0, rawSize) into out[outSize, outCapacity)
// until an END, the end of the input or a full output. bitPos only ever moves
// past complete codes: after an END it moves to the next byte boundary (the
// rest of the byte is filler). Decoding looks the next bits up in tables
// read off the tree instead of walking it bit by bit: 15 bits give up to
// seven codes at a time, and near the end of the input or of the room 11
// bits give one.
HuffmanResult HuffmanDecode(const uint8_t* raw, size_t rawSize, size_t& bitPos, uint8_t* out, size_t& outSize,
                            size_t outCapacity);
