// The Huffman decoder at its plainest, for differential checks of the
// table-driven one: it reads one bit at a time and matches the bits read so
// far against the code table's texts. It keeps the same contract as
// HuffmanDecode (the position only moves past complete codes, END moves it
// to the next byte boundary, a full output stops before the next code).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "net/Huffman.h"

namespace huffmantest {

inline const std::map<std::string, int>& CodesByText() {
  static const std::map<std::string, int> codes = [] {
    std::map<std::string, int> m;
    for (int s = 0; s < kHuffmanSymbols; ++s) m[kHuffmanCodes[s]] = s;
    return m;
  }();
  return codes;
}

inline HuffmanResult ReferenceDecode(const uint8_t* raw, size_t rawSize, size_t& bitPos, uint8_t* out,
                                     size_t& outSize, size_t outCapacity) {
  const auto& codes = CodesByText();
  for (;;) {
    if (outSize >= outCapacity) return HuffmanResult::kFull;
    std::string bits;
    size_t at = bitPos;
    auto found = codes.end();
    while (found == codes.end()) {
      if (at >= rawSize * 8) return HuffmanResult::kNeedInput;
      bits += (raw[at / 8] >> (7 - at % 8)) & 1 ? '1' : '0';
      ++at;
      found = codes.find(bits);
    }
    if (found->second == kHuffmanEnd) {
      bitPos = (at + 7) / 8 * 8;
      return HuffmanResult::kEnd;
    }
    bitPos = at;
    out[outSize++] = uint8_t(found->second);
  }
}

// One call's outcome as a driver sees it.
struct DecodeStep {
  HuffmanResult result;
  size_t bitPos;
  std::vector<uint8_t> decoded;
  bool operator==(const DecodeStep&) const = default;
};

using DecodeFunction = HuffmanResult (*)(const uint8_t*, size_t, size_t&, uint8_t*, size_t&, size_t);

// Drives a decoder as the framer does over a stream whose bytes arrive in
// pieces: each piece is copied behind the unread ones into a buffer of
// exactly that size (so that a sanitizer sees any read past it), whole
// consumed bytes are dropped, and the output buffer holds exactly
// `outCapacity` bytes. A packet's bytes are kept across calls until its END
// (or a full buffer, which drops them); every call's outcome is recorded.
inline std::vector<DecodeStep> DriveDecoder(DecodeFunction decode, const std::vector<uint8_t>& stream,
                                            const std::vector<size_t>& cuts, size_t outCapacity) {
  std::vector<DecodeStep> steps;
  std::vector<uint8_t> pending;
  std::vector<uint8_t> out(outCapacity);
  size_t bitPos = 0, size = 0, from = 0;
  auto pass = [&](size_t to) {
    pending.insert(pending.end(), stream.begin() + long(from), stream.begin() + long(to));
    from = to;
    for (;;) {
      const std::vector<uint8_t> raw(pending);
      const HuffmanResult result = decode(raw.data(), raw.size(), bitPos, out.data(), size, out.size());
      steps.push_back({result, bitPos, std::vector<uint8_t>(out.begin(), out.begin() + long(size))});
      pending.erase(pending.begin(), pending.begin() + long(bitPos / 8));
      bitPos %= 8;
      if (result == HuffmanResult::kNeedInput) return;
      size = 0;
    }
  };
  for (size_t cut : cuts)
    if (cut > from && cut <= stream.size()) pass(cut);
  pass(stream.size());
  return steps;
}

}  // namespace huffmantest
