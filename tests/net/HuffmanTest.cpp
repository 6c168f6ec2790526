/*
 * Checks the Huffman code table, the tree built from it, and HuffmanDecode. Hand-worked encodings
 * pin the decoder's results first; then HuffmanDecode and ReferenceDecode go through the same
 * DriveDecoder loop with the same cuts and output size, and each call's result, bit position and
 * decoded bytes must agree. Both decoders take the bit position and output size by reference, so a
 * caller going on with a packet passes the same two variables again.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "net/FramerTestSupport.h"
#include "net/HuffmanReference.h"

namespace {

using framertest::Bytes;
using framertest::Encode;

TEST(HuffmanCode, IsCompletePrefixFreeAndTwoToElevenBitsLong) {
  std::map<std::string, int> codes;
  // Sum of 2 to the minus length over the codes. For a prefix-free code, a sum of 1 means no bit
  // sequence is left without a symbol. Lengths up to 11 give fractions that a double holds
  // exactly.
  double kraft = 0;
  for (int s = 0; s < kHuffmanSymbols; ++s) {
    const std::string code = kHuffmanCodes[s];
    ASSERT_GE(code.size(), 2u) << s;
    ASSERT_LE(code.size(), 11u) << s;
    ASSERT_EQ(code.find_first_not_of("01"), std::string::npos) << s;
    kraft += 1.0 / double(1u << code.size());
    codes[code] = s;
  }
  // Two symbols with the same text would share one map entry and make the count fall short.
  ASSERT_EQ(codes.size(), size_t(kHuffmanSymbols));
  // The map is sorted, so a code that starts a longer one also starts its direct successor.
  // Comparing neighbours is therefore enough.
  for (auto it = codes.begin(); std::next(it) != codes.end(); ++it)
    EXPECT_NE(std::next(it)->first.rfind(it->first, 0), 0u) << it->first << " starts " << std::next(it)->first;
  EXPECT_DOUBLE_EQ(kraft, 1.0);
  // The checks above would also pass with codes handed to the wrong symbols; these four pin the
  // assignment.
  EXPECT_STREQ(kHuffmanCodes[kHuffmanEnd], "1101");
  EXPECT_STREQ(kHuffmanCodes[0x00], "00");
  EXPECT_STREQ(kHuffmanCodes[0xA6], "01110101110");
  EXPECT_STREQ(kHuffmanCodes[0xFF], "1100010");
}

TEST(HuffmanTree, HasALeafPerSymbolReachedByItsCode) {
  const HuffmanTree tree = BuildHuffmanTree();
  ASSERT_EQ(tree.used, kHuffmanNodes);
  int inner = 0;
  std::set<int> leaves;
  for (const HuffmanNode& node : tree.nodes) {
    if (node.symbol < 0) {
      ++inner;
      // Index 0 is the root, where the walk below starts, and no node's child, so links must be
      // above 0.
      EXPECT_TRUE(node.left > 0 && node.right > 0);
    } else {
      EXPECT_TRUE(leaves.insert(node.symbol).second) << node.symbol;
      EXPECT_TRUE(node.left < 0 && node.right < 0);
    }
  }
  EXPECT_EQ(inner, kHuffmanSymbols - 1);
  EXPECT_EQ(leaves.size(), size_t(kHuffmanSymbols));
  for (int s = 0; s < kHuffmanSymbols; ++s) {
    int node = 0;
    // The walk stops at a negative link, so a leaf met too early fails the assertion below and is
    // not used as an index.
    for (const char* bit = kHuffmanCodes[s]; *bit && node >= 0; ++bit)
      node = *bit == '1' ? tree.nodes[size_t(node)].right : tree.nodes[size_t(node)].left;
    ASSERT_GE(node, 0) << s;
    EXPECT_EQ(tree.nodes[size_t(node)].symbol, s);
  }
}

// Encodings worked out by hand from the code table, each ending with END and
// zero filler bits.
struct Golden {
  Bytes packet;
  Bytes encoded;
};

// The first pair as bits: 0x76 0x34 is 01110110 00 1101 00, the codes of 0x73 and 0x00, then END
// and two filler bits.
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
  // This pair holds 0xA6 with its eleven-bit code, and its END lies wholly in the last byte, so
  // every shorter cut must ask for more input.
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
  // 0x00 has the two-bit code 00, so 16 output bytes use 32 bits and the position stands before
  // the seventeenth code.
  EXPECT_EQ(bitPos, 32u);
}

TEST(HuffmanDecode, EverySymbolRoundTripsInLongRuns) {
  Bytes all;
  // 37 is odd, so b * 37 modulo 256 takes each byte value once a round, in a scattered order.
  for (int r = 0; r < 3; ++r)
    for (int b = 0; b < 256; ++b) all.push_back(uint8_t(b * 37 + r));
  const Bytes encoded = Encode(all);
  // The spare byte is needed to reach END: a full output stops the decoder before the next code,
  // whatever that code is.
  std::vector<uint8_t> out(all.size() + 1);
  size_t bitPos = 0, size = 0;
  EXPECT_EQ(HuffmanDecode(encoded.data(), encoded.size(), bitPos, out.data(), size, out.size()), HuffmanResult::kEnd);
  out.resize(size);
  EXPECT_EQ(out, all);
}

// Streams for the differential runs against the bit-by-bit decoder, each a
// few hundred bytes so that the table path runs between the cuts.
std::vector<std::pair<const char*, Bytes>> DifferentialStreams() {
  std::mt19937 rng(20261213);
  // pick is taken by value, so passing rng itself draws from a copy and leaves the outer generator
  // where it was; the lambdas that capture rng move it on.
  auto bytes = [&](size_t n, auto pick) {
    Bytes b(n);
    for (uint8_t& x : b) x = uint8_t(pick());
    return b;
  };
  auto encodeSymbols = [&](size_t n, const std::vector<uint8_t>& from) {
    Bytes packet(n);
    for (uint8_t& x : packet) x = from[rng() % from.size()];
    return Encode(packet);
  };
  std::vector<uint8_t> longest, shortest;
  for (int s = 0; s < 256; ++s) {
    const size_t length = strlen(kHuffmanCodes[s]);
    if (length == kHuffmanMaxBits) longest.push_back(uint8_t(s));
    if (length <= 6) shortest.push_back(uint8_t(s));
  }
  std::vector<Bytes> packets;
  for (int i = 0; i < 12; ++i) packets.push_back(framertest::RandomPacket(rng));
  Bytes mixed;
  for (int i = 0; i < 30; ++i) {
    const Bytes run = encodeSymbols(1 + rng() % 12, rng() % 2 ? longest : shortest);
    mixed.insert(mixed.end(), run.begin(), run.end());
  }
  // In the 00 00 stream, 0x0D is 00 00 1101 and 0x00 is four whole codes, so each END finishes
  // exactly on a byte boundary.
  return {
      {"encoded packets", framertest::EncodeAll(packets)},
      {"random bytes", bytes(300, rng)},
      {"all zero bits: four codes a byte", Bytes(300, 0x00)},
      {"all one bits", Bytes(300, 0xFF)},
      // 1101 1101: END, then END again after a byte boundary.
      {"END after END", Bytes(300, 0xDD)},
      {"END after 00 00", bytes(300, [&] { return rng() % 2 ? 0x0D : 0x00; })},
      {"eleven-bit codes only", encodeSymbols(250, longest)},
      {"short and long runs, packets ending anywhere", mixed},
      {"sparse ones", bytes(300, [&] { return rng() % 8 ? 0x00 : 1u << (rng() % 8); })},
  };
}

// Output sizes: one byte, around the room the table path keeps free, and the
// framer's buffer.
constexpr size_t kCapacities[] = {1, 2, 15, 16, 17, 18, 19, 31, PacketFramer::kDecodedBufferSize};

// cuts must not be empty, since the failure texts read cuts[0].
void ExpectSameAsReference(const char* what, const Bytes& stream, const std::vector<size_t>& cuts,
                           size_t capacity) {
  const auto expected = huffmantest::DriveDecoder(huffmantest::ReferenceDecode, stream, cuts, capacity);
  const auto actual = huffmantest::DriveDecoder(HuffmanDecode, stream, cuts, capacity);
  ASSERT_EQ(actual.size(), expected.size()) << what << " capacity " << capacity << " cut " << cuts[0];
  for (size_t i = 0; i < expected.size(); ++i)
    ASSERT_TRUE(actual[i] == expected[i]) << what << " capacity " << capacity << " cut " << cuts[0] << " call " << i
                                          << " bit " << actual[i].bitPos << " vs " << expected[i].bitPos;
}

// The stream split in two at every byte boundary, so that every code and
// every table lookup is cut somewhere and finished in the next call.
TEST(HuffmanDecode, MatchesTheBitByBitDecoderWhereverTheInputIsCut) {
  // Cut 0 is skipped by DriveDecoder and gives one pass over everything; a cut at the full size
  // adds a last pass that brings no new bytes.
  for (const auto& [what, stream] : DifferentialStreams())
    for (size_t capacity : {size_t(17), PacketFramer::kDecodedBufferSize})
      for (size_t cut = 0; cut <= stream.size(); ++cut) ExpectSameAsReference(what, stream, {cut}, capacity);
}

TEST(HuffmanDecode, MatchesTheBitByBitDecoderOneByteAPassAndWithLittleRoom) {
  for (const auto& [what, stream] : DifferentialStreams()) {
    std::vector<size_t> everyByte(stream.size());
    for (size_t i = 0; i < everyByte.size(); ++i) everyByte[i] = i + 1;
    for (size_t capacity : kCapacities) {
      ExpectSameAsReference(what, stream, everyByte, capacity);
      ExpectSameAsReference(what, stream, {stream.size()}, capacity);
    }
  }
}

TEST(HuffmanDecode, MatchesTheBitByBitDecoderOnLongRandomStreams) {
  std::mt19937 rng(5);
  for (int round = 0; round < 4; ++round) {
    Bytes stream(20000);
    // Byte values lean to zero bits, so that long runs of short codes and
    // long packets come up as well as random ones.
    for (uint8_t& b : stream) b = uint8_t(rng() & rng() & (round % 2 ? rng() : 0xFF));
    std::vector<size_t> cuts;
    // Pieces are 1 to 1500 bytes long. The first cut, 0, starts no pass.
    for (size_t at = 0; at < stream.size(); at += 1 + rng() % 1500) cuts.push_back(at);
    for (size_t capacity : {size_t(16), size_t(1000), PacketFramer::kDecodedBufferSize})
      ExpectSameAsReference("long random", stream, cuts, capacity);
  }
}

}  // namespace
