#include <gtest/gtest.h>

#include <map>
#include <string>

#include "net/FramerTestSupport.h"

namespace {

using framertest::Bytes;
using framertest::Encode;

TEST(HuffmanCode, IsCompletePrefixFreeAndTwoToElevenBitsLong) {
  std::map<std::string, int> codes;
  double kraft = 0;
  for (int s = 0; s < kHuffmanSymbols; ++s) {
    const std::string code = kHuffmanCodes[s];
    ASSERT_GE(code.size(), 2u) << s;
    ASSERT_LE(code.size(), 11u) << s;
    ASSERT_EQ(code.find_first_not_of("01"), std::string::npos) << s;
    kraft += 1.0 / double(1u << code.size());
    codes[code] = s;
  }
  ASSERT_EQ(codes.size(), size_t(kHuffmanSymbols));
  for (auto it = codes.begin(); std::next(it) != codes.end(); ++it)
    EXPECT_NE(std::next(it)->first.rfind(it->first, 0), 0u) << it->first << " starts " << std::next(it)->first;
  EXPECT_DOUBLE_EQ(kraft, 1.0);
  EXPECT_STREQ(kHuffmanCodes[kHuffmanEnd], "1101");
  EXPECT_STREQ(kHuffmanCodes[0x00], "00");
  EXPECT_STREQ(kHuffmanCodes[0xA6], "01110101110");
  EXPECT_STREQ(kHuffmanCodes[0xFF], "1100010");
}

// Encodings worked out by hand from the code table, each ending with END and
// zero filler bits.
struct Golden {
  Bytes packet;
  Bytes encoded;
};

const Golden kGolden[] = {
    {{0x73, 0x00}, {0x76, 0x34}},
    {{0x55}, {0x44, 0x68}},
    {{0x33, 0x01}, {0x4F, 0xFA}},
    {{0x33, 0x00}, {0x4C, 0xD0}},
    {{0xBF, 0x00, 0x07, 0x00, 0x04, 0x12, 0x34}, {0x80, 0xC6, 0x47, 0x5E, 0x65, 0x87, 0x40}},
    {{0x1D, 0x40, 0x00, 0x12, 0x34}, {0x7B, 0x51, 0xCC, 0xB0, 0xE8}},
    {{0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xFF},
     {0x74, 0xB9, 0xAD, 0xAD, 0x96, 0x32, 0xB8, 0x5D, 0x73, 0xC6, 0x7C, 0x58, 0xB4}},
};

TEST(HuffmanDecode, GoldenEncodingsDecodeToTheirPackets) {
  for (const Golden& g : kGolden) {
    EXPECT_EQ(Encode(g.packet), g.encoded);
    uint8_t out[64];
    size_t bitPos = 0, size = 0;
    EXPECT_EQ(HuffmanDecode(g.encoded.data(), g.encoded.size(), bitPos, out, size, sizeof out), HuffmanResult::kEnd);
    EXPECT_EQ(Bytes(out, out + size), g.packet);
    EXPECT_EQ(bitPos, g.encoded.size() * 8);
  }
}

// Whatever the cut, the position stays before the first incomplete code, so
// decoding the same bytes again with more behind them gives the same packet.
TEST(HuffmanDecode, ACutCodeIsDecodedAgainWhenMoreBytesArrive) {
  const Golden& g = kGolden[6];
  for (size_t cut = 0; cut < g.encoded.size(); ++cut) {
    uint8_t out[64];
    size_t bitPos = 0, size = 0;
    EXPECT_EQ(HuffmanDecode(g.encoded.data(), cut, bitPos, out, size, sizeof out), HuffmanResult::kNeedInput);
    EXPECT_LE(bitPos, cut * 8);
    EXPECT_EQ(Bytes(out, out + size), Bytes(g.packet.begin(), g.packet.begin() + long(size)));
    EXPECT_EQ(HuffmanDecode(g.encoded.data(), g.encoded.size(), bitPos, out, size, sizeof out), HuffmanResult::kEnd);
    EXPECT_EQ(Bytes(out, out + size), g.packet) << cut;
  }
}

TEST(HuffmanDecode, StopsWhenTheOutputIsFull) {
  const Bytes encoded = Encode(Bytes(40, 0x00));
  uint8_t out[16];
  size_t bitPos = 0, size = 0;
  EXPECT_EQ(HuffmanDecode(encoded.data(), encoded.size(), bitPos, out, size, sizeof out), HuffmanResult::kFull);
  EXPECT_EQ(size, 16u);
  EXPECT_EQ(bitPos, 32u);
}

TEST(HuffmanDecode, EverySymbolRoundTripsInLongRuns) {
  Bytes all;
  for (int r = 0; r < 3; ++r)
    for (int b = 0; b < 256; ++b) all.push_back(uint8_t(b * 37 + r));
  const Bytes encoded = Encode(all);
  std::vector<uint8_t> out(all.size() + 1);
  size_t bitPos = 0, size = 0;
  EXPECT_EQ(HuffmanDecode(encoded.data(), encoded.size(), bitPos, out.data(), size, out.size()), HuffmanResult::kEnd);
  out.resize(size);
  EXPECT_EQ(out, all);
}

}  // namespace
