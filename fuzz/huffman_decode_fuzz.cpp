// The table-driven Huffman decoder against the bit-by-bit one over arbitrary
// bits: the first byte chooses the output's room, the second how the input
// is cut into reads; the rest is the stream. Both are driven the same way
// and must agree on every call's result, position and bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/PacketFramer.h"
#include "tests/net/HuffmanReference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t capacity = data[0] < 64 ? size_t(1) + data[0] : PacketFramer::kDecodedBufferSize;
  const size_t chunk = 1 + data[1] % 128;
  const std::vector<uint8_t> stream(data + 2, data + size);
  std::vector<size_t> cuts;
  for (size_t at = chunk; at < stream.size(); at += chunk) cuts.push_back(at);
  const auto expected = huffmantest::DriveDecoder(huffmantest::ReferenceDecode, stream, cuts, capacity);
  const auto actual = huffmantest::DriveDecoder(HuffmanDecode, stream, cuts, capacity);
  if (!(actual == expected)) __builtin_trap();
  return 0;
}
