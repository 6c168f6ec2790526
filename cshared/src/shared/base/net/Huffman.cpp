#include "net/Huffman.h"

#include <array>
#include <cstring>

const char* const kHuffmanCodes[kHuffmanSymbols] = {
    "00", "11111", "100010", "0110100", "1110101", "101000", "111011", "0110010",
    "11100000", "01100010", "1010110", "01111001", "110011101", "10010111", "101010", "1010111",
    "01110001", "01011011", "111001100", "10100111", "0100101", "1001111", "01100110", "01111101",
    "110010001", "111001110", "0111111", "010010000", "01011001", "01111011", "10010001", "11000110",
    "101101", "110000110", "01101111", "010010011", "0111001100", "01011010", "0110101110", "0111000000",
    "101001000", "101001010", "010000010", "0110011111", "101110001", "100100000", "011100111", "0111110011",
    "101001011", "100000000", "110010000", "010011", "101100001", "100100101", "100110011", "110010101",
    "101110011", "111001010", "010000110", "111101001", "011011011", "111101100", "010001011", "010000101",
    "01010", "10010110", "10011100", "111000011", "110011100", "010001111", "110001111", "010010001",
    "010000111", "011000110", "101110111", "010001001", "011010110", "010001100", "111101110", "111101011",
    "010000100", "101100100", "101110101", "111001101", "01011110", "010001000", "100101011", "101110010",
    "100001010", "010001101", "100111010", "100011100", "0111100001", "0111100000", "110000111", "0111011100",
    "0111011111", "1110100", "110011111", "10001101", "11100100", "1111001", "011101010", "011100001",
    "01000000", "1000001", "100001011", "010110000", "01101010", "11000001", "1110001", "1111000",
    "10110001", "101001100", "1000011", "01110110", "1100110", "1001101", "010001010", "101111",
    "11001001", "011001110", "101001001", "101100000", "0110111010", "0110011110", "1110011111", "011100101",
    "110010100", "110000100", "100100110", "0110000", "01101100", "100100001", "111101000", "0111000001",
    "0100011101", "0101100011", "1110000101", "1111011011", "0101111101", "0100000110", "1110010111", "1001001110",
    "0101110", "10011000", "1100111100", "1100101110", "0111101001", "010111111", "1111011111", "0111011101",
    "1100101101", "1011101101", "1100001011", "0100000111", "1011101000", "1111011110", "0100100101", "0111101000",
    "011101001", "0111001101", "0110110101", "101100101", "1000110010", "1011100001", "01110101110", "01111000110",
    "01111100010", "1000000101", "1010011010", "1001001000", "1011001101", "1000111011", "01111000101", "1001010001",
    "1011101001", "1001010010", "111101010", "01110100000", "01110010001", "1000111100", "01110010010", "01111010101",
    "1000110011", "1011001100", "01110010000", "0110111011", "01110100001", "01111000100", "1000010001", "1000000011",
    "100101010", "1000110001", "01111100000", "1010011011", "01111010111", "1000000010", "01110101101", "1000010011",
    "1001010011", "1100101100", "1000111101", "1000111111", "1100101111", "0100011100", "1110000100", "1100011100",
    "0101111100", "1100001010", "1011100000", "1001110110", "1001010000", "01111100011", "1110010110", "0110001111",
    "1000000100", "1000000110", "1000110000", "1001100101", "1000010010", "1000111110", "01110101100", "01110010011",
    "01111100001", "0111011110", "01111010110", "1100011101", "01111100101", "01111100100", "1000000111", "01111000111",
    "1001110111", "01111010100", "11000000", "0101100010", "1111011010", "0100100100", "0110110100", "1001100100",
    "1100111101", "0111010001", "0110101111", "1110011110", "1001001111", "01101110011", "1001001001", "01101110010",
    "101100111", "1000010000", "1000111010", "0110111000", "01110101111", "0110001110", "1011101100", "1100010",
    "1101",
};

HuffmanTree BuildHuffmanTree() {
  HuffmanTree tree;
  for (int symbol = 0; symbol < kHuffmanSymbols; ++symbol) {
    int node = 0;
    for (const char* bit = kHuffmanCodes[symbol]; *bit; ++bit) {
      int16_t& child = *bit == '1' ? tree.nodes[size_t(node)].right : tree.nodes[size_t(node)].left;
      if (child < 0) child = int16_t(tree.used++);
      node = child;
    }
    tree.nodes[size_t(node)].symbol = symbol;
  }
  return tree;
}

namespace {

// One entry per value of the next 11 input bits: the symbol whose code those
// bits start with (low 9 bits) and that code's length (high bits). The code
// is complete and no code is longer than 11 bits, so every value starts with
// exactly one code.
constexpr int kLengthShift = 9;
constexpr uint16_t kSymbolMask = (1 << kLengthShift) - 1;
using DecodeTable = std::array<uint16_t, 1 << kHuffmanMaxBits>;

// The fast path looks the next 15 bits up, which hold about two codes of
// game traffic and up to seven. Each lookup waits for the one before it (it
// needs to know how far to move), so what that wait takes decides the speed,
// and the tables are split by what the next lookup needs: `shape` (one byte
// an entry, 32 KB, small enough to stay in the first-level cache) holds how
// far the window moves and whether the codes end with END; `bytes` (256 KB)
// holds the decoded bytes and their count, which only go to the output and
// so never hold up the next lookup. 15 bits is the widest whose shape table
// still fits beside the input and the output in that cache.
// A shape's bits 0-5: the bits the codes take (the shift count, so that the
// window shifts by the entry itself); bit 6: the last code is END. A bytes
// entry: the bytes, first in the lowest, and their count in the top byte.
// Codes are taken while they end within the 15 bits and up to an END, so
// that a lookup never passes a packet's end.
constexpr int kRunBits = 15;
constexpr int kRunMaxSymbols = 7;
// Lookups between refills. A refill leaves at least 56 bits, and the lookup
// after it reads the window as it was before the refill (so that it does not
// wait for the refill), which must then still hold a whole lookup.
constexpr int kRunLookups = (56 - kRunBits) / kRunBits;
constexpr uint32_t kRunShiftMask = 63;
constexpr uint32_t kRunEnd = 64;
constexpr int kRunCountShift = 56;
// The room a round of lookups needs: each stores eight bytes and keeps
// those it decoded.
constexpr size_t kRunRoom = (kRunLookups - 1) * kRunMaxSymbols + 8;

struct Tables {
  DecodeTable single{};
  std::array<uint8_t, 1 << kRunBits> shape{};
  std::array<uint64_t, 1 << kRunBits> bytes{};
};

void BuildHuffmanTables(Tables& t) {
  const HuffmanTree tree = BuildHuffmanTree();
  for (unsigned v = 0; v < t.single.size(); ++v) {
    // The code is complete, so every walk ends on a leaf within 11 bits.
    int node = 0;
    unsigned length = 0;
    while (tree.nodes[size_t(node)].symbol < 0) {
      const HuffmanNode& inner = tree.nodes[size_t(node)];
      node = (v >> (kHuffmanMaxBits - 1 - length)) & 1 ? inner.right : inner.left;
      ++length;
    }
    t.single[v] = uint16_t(unsigned(tree.nodes[size_t(node)].symbol) | (length << kLengthShift));
  }
  constexpr unsigned kMask = (1u << kRunBits) - 1;
  for (unsigned v = 0; v <= kMask; ++v) {
    // Codes are taken from the front of v while they end within its bits
    // (the bits not looked at read as zeros, so a code that reaches past them
    // is not known yet).
    uint64_t bytes = 0;
    unsigned used = 0, count = 0, end = 0;
    while (count < kRunMaxSymbols) {
      const unsigned rest = (v << used) & kMask;
      const uint16_t code = t.single[rest >> (kRunBits - kHuffmanMaxBits)];
      const unsigned length = code >> kLengthShift;
      const unsigned symbol = code & kSymbolMask;
      if (used + length > kRunBits) break;
      used += length;
      if (symbol == kHuffmanEnd) {
        end = kRunEnd;
        break;
      }
      bytes |= uint64_t(symbol) << (8 * count);
      ++count;
    }
    t.shape[v] = uint8_t(used | end);
    t.bytes[v] = bytes | uint64_t(count) << kRunCountShift;
  }
}

// Built by the first decode, so that a program that never reaches the game
// does not spend its start-up on them, and shared by every connection from
// then on (the guard is one test a packet).
const Tables& HuffmanTables() {
  static Tables tables;
  static const bool built = (BuildHuffmanTables(tables), true);
  (void)built;
  return tables;
}

inline uint64_t LoadBE64(const uint8_t* p) {
  uint64_t v;
  memcpy(&v, p, sizeof v);
  return __builtin_bswap64(v);
}

inline size_t NextByteBoundary(size_t bit) { return (bit + 7) & ~size_t(7); }

// The shape of the lookup at `index`. This load is the wait between one
// lookup and the next, and on x86-64 a load addressed by a base and an index
// alone comes back a cycle sooner than one that also has a displacement,
// which the compiler adds when it reaches the table through the start of
// Tables or picks a base register whose encoding always carries one
// (rbp, r13): a seventh of each lookup. So there the load is written out,
// with the table's address in rbx.
inline uint32_t LoadShape(const uint8_t* shapes, size_t index) {
#if defined(__x86_64__) && defined(__GNUC__)
  uint32_t shape;
  asm("movzbl (%[base],%[index]), %[shape]"
      : [shape] "=r"(shape)
      : [base] "b"(shapes), [index] "r"(index), "m"(*reinterpret_cast<const uint8_t(*)[1 << kRunBits]>(shapes)));
  return shape;
#else
  return shapes[index];
#endif
}

}  // namespace

HuffmanResult HuffmanDecode(const uint8_t* raw, size_t rawSize, size_t& bitPos, uint8_t* out, size_t& outSize,
                            size_t outCapacity) {
  const Tables& tables = HuffmanTables();
  const size_t totalBits = rawSize * 8;
  size_t pos = bitPos;
  size_t size = outSize;
  HuffmanResult result = HuffmanResult::kNeedInput;
  // Fast path: a 64-bit window refilled without waiting for the decoding.
  // `valid` bits of the window are the input's; a refill ORs in the next
  // eight bytes below them and keeps the whole bytes that fit (56 to 63
  // bits then), and the load's address depends only on how many bits were
  // used, not on the window itself. The bits below the valid ones are the
  // next byte's first bits, the same that the next refill ORs in. Two
  // lookups of at most 15 bits each between refills.
  if ((pos >> 3) + 8 <= rawSize) {
    constexpr int kIndexShift = 64 - kRunBits;
    const uint8_t* p = raw + (pos >> 3);
    uint64_t window = LoadBE64(p) << (pos & 7);
    unsigned valid = 64 - unsigned(pos & 7);
    size_t index = size_t(window >> kIndexShift);
    p += 8;
    const uint8_t* const lastLoad = raw + rawSize - 8;
    const uint8_t* const shapes = tables.shape.data();
    while (size + kRunRoom <= outCapacity) {
#pragma GCC unroll 4
      for (int k = 0; k < kRunLookups; ++k) {
        const uint32_t shape = LoadShape(shapes, index);
        const uint64_t bytes = tables.bytes[index];
        memcpy(out + size, &bytes, sizeof bytes);
        size += bytes >> kRunCountShift;
        if (shape & kRunEnd) {
          bitPos = NextByteBoundary(size_t(p - raw) * 8 - valid + (shape & kRunShiftMask));
          outSize = size;
          return HuffmanResult::kEnd;
        }
        // The shift takes the entry as it is (the instruction masks the
        // count): keeping the mask off the window's chain.
        uint32_t shift = shape;
        asm("" : "+r"(shift));
        window <<= (shift & 63);
        valid -= shape;
        index = size_t(window >> kIndexShift);
      }
      if (p > lastLoad) break;
      // The refill goes below the next lookup's bits: that lookup has its
      // index already and does not wait for it.
      window |= LoadBE64(p) >> valid;
      p += (63 - valid) >> 3;
      valid |= 56;
    }
    pos = size_t(p - raw) * 8 - valid;
  }
  // The last few bytes of input or room, one code at a time: bits past the
  // end read as 0, and a code longer than the bits left is cut and waits for
  // more input.
  for (;;) {
    if (size >= outCapacity) {
      result = HuffmanResult::kFull;
      break;
    }
    if (pos >= totalBits) break;
    const size_t byte = pos >> 3;
    uint32_t bits = 0;
    for (size_t i = 0; i < 3; ++i) bits = (bits << 8) | (byte + i < rawSize ? raw[byte + i] : 0);
    const uint16_t entry =
        tables.single[(bits >> (24 - kHuffmanMaxBits - (pos & 7))) & ((1u << kHuffmanMaxBits) - 1)];
    const unsigned length = entry >> kLengthShift;
    if (length > totalBits - pos) break;
    pos += length;
    if ((entry & kSymbolMask) == kHuffmanEnd) {
      pos = NextByteBoundary(pos);
      result = HuffmanResult::kEnd;
      break;
    }
    out[size++] = uint8_t(entry);
  }
  bitPos = pos;
  outSize = size;
  return result;
}
