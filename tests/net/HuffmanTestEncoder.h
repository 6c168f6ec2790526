// A small encoder of the server's Huffman code, written from the code table,
// for round trips in the tests and the benchmarks (the client itself only
// decodes).
#pragma once

#include <cstdint>
#include <vector>

#include "net/Huffman.h"

namespace huffmantest {

using Bytes = std::vector<uint8_t>;

// Appends the code of each byte and END, then fills the last byte with zero
// bits.
inline Bytes Encode(const Bytes& packet) {
  Bytes out;
  unsigned bits = 0, count = 0;
  auto put = [&](int symbol) {
    for (const char* c = kHuffmanCodes[symbol]; *c; ++c) {
      bits = (bits << 1) | unsigned(*c == '1');
      if (++count == 8) {
        out.push_back(uint8_t(bits));
        bits = count = 0;
      }
    }
  };
  for (uint8_t b : packet) put(b);
  put(kHuffmanEnd);
  if (count) out.push_back(uint8_t(bits << (8 - count)));
  return out;
}

inline Bytes EncodeAll(const std::vector<Bytes>& packets) {
  Bytes out;
  for (const Bytes& p : packets) {
    const Bytes e = Encode(p);
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

}  // namespace huffmantest
