// The shard's half of the wire: the Huffman encoder against encodings
// worked out by hand from the code table, the table's own shape, the login
// key words and stream for a fixed seed, the game-traffic key bytes, the
// key stream's continuity, and agreement with the client's ciphers and decoder.
#include <gtest/gtest.h>

#include <nettle/md5.h>
#include <nettle/twofish.h>

#include "net/GameCipher.h"
#include "net/Huffman.h"
#include "net/LoginCipher.h"
#include "tools/shard/HuffmanEncoder.h"
#include "tools/shard/ShardCiphers.h"
#include "tools/shard/ShardPackets.h"

namespace {

using shard::Packet;

struct HuffmanCase {
  const char* what;
  Packet packet;
  Packet encoded;
};

// Worked by hand: the codes of the bytes, then END (1101), then zero bits
// to the byte boundary.
const HuffmanCase kHuffmanCases[] = {
    // END alone: 1101 0000.
    {"empty packet", {}, {0xD0}},
    // 0x55 = 010001000, END: 01000100 01101000.
    {"login complete", {0x55}, {0x44, 0x68}},
    // 0x22 = 01101111, 0x01 = 11111, 0x00 = 00, END: 01101111 11111001 10100000.
    {"walk confirm", {0x22, 0x01, 0x00}, {0x6F, 0xF9, 0xA0}},
    // 0x00 x4 = 00000000, END: 00000000 11010000.
    {"four zero bytes", {0, 0, 0, 0}, {0x00, 0xD0}},
    // 0xFF = 1100010, 0xA6 = 01110101110 (11 bits), END:
    // 11000100 11101011 10110100.
    {"longest code", {0xFF, 0xA6}, {0xC4, 0xEB, 0xB4}},
};

TEST(ShardHuffman, EncodesHandWorkedPackets) {
  for (const HuffmanCase& c : kHuffmanCases) EXPECT_EQ(shard::HuffmanEncodePacket(c.packet), c.encoded) << c.what;
}

TEST(ShardHuffman, TableIsCompletePrefixFreeAndTwoToElevenBits) {
  // Kraft sum exactly 1 (in units of 2^-11) and no code a prefix of another.
  uint32_t kraft = 0;
  for (int s = 0; s < shard::kHuffmanSymbols; ++s) {
    const shard::HuffmanCode c = shard::HuffmanCodeOf(s);
    ASSERT_GE(c.length, 2) << s;
    ASSERT_LE(c.length, 11) << s;
    EXPECT_EQ(strlen(shard::HuffmanCodeText(s)), c.length) << s;
    kraft += 1u << (11 - c.length);
    for (int t = 0; t < shard::kHuffmanSymbols; ++t) {
      const std::string a = shard::HuffmanCodeText(s), b = shard::HuffmanCodeText(t);
      if (s == t) continue;
      EXPECT_NE(b.compare(0, a.size(), a), 0) << s << " is a prefix of " << t;
    }
  }
  EXPECT_EQ(kraft, 1u << 11);
  EXPECT_STREQ(shard::HuffmanCodeText(shard::kHuffmanEnd), "1101");
}

TEST(ShardHuffman, ClientDecoderReadsEveryByteValueAndPacketBoundaries) {
  Packet all;
  for (int i = 0; i < 256; ++i) all.push_back(uint8_t(i));
  const Packet two = {0x1B, 0x00, 0xFF};
  Packet stream = shard::HuffmanEncodePacket(all);
  const Packet second = shard::HuffmanEncodePacket(two);
  stream.insert(stream.end(), second.begin(), second.end());
  size_t bit = 0;
  for (const Packet& expected : {all, two}) {
    uint8_t out[512];
    size_t outSize = 0;
    ASSERT_EQ(HuffmanDecode(stream.data(), stream.size(), bit, out, outSize, sizeof out), HuffmanResult::kEnd);
    EXPECT_EQ(Packet(out, out + outSize), expected);
  }
  EXPECT_EQ(bit, stream.size() * 8);
}

TEST(ShardLoginCipher, KeyWordsAndStreamForALoopbackSeed) {
  // Worked from the generator's formula: k1 = 0x3718 << 16 | 0x2E93;
  // k2 = 0xCA750000 | (0x7F00 ^ 0x86787B4A).
  shard::LoginKeyStream k;
  k.Start(0x7F000001);
  EXPECT_EQ(k.word1(), 0x37182E93u);
  EXPECT_EQ(k.word2(), 0xCE7D044Au);
  const uint8_t expected[8] = {0x93, 0x8D, 0x02, 0xC5, 0x26, 0xD7, 0x2F, 0xD3};
  for (uint8_t e : expected) EXPECT_EQ(k.Next(), e);
  EXPECT_EQ(k.word1(), 0x3AF1F6ADu);
  EXPECT_EQ(k.word2(), 0xBD21D5BAu);
}

TEST(ShardLoginCipher, DecipheringUndoesTheSameStream) {
  shard::LoginKeyStream a, b;
  a.Start(0x0A000005);
  b.Start(0x0A000005);
  Packet p = {0x80, 'a', 'b', 'c', 0, 0, 0x2A};
  const Packet plain = p;
  a.Apply(p.data(), p.size());
  EXPECT_NE(p, plain);
  b.Apply(p.data(), p.size());
  EXPECT_EQ(p, plain);
}

TEST(ShardTrafficCipher, KeyBytesFollowTheSeedAndTheLoginMask) {
  const auto login = shard::TrafficKeyBytes(0x7F000001, false);
  const auto relay = shard::TrafficKeyBytes(0x7F000001, true);
  const uint8_t loginWord[4] = {0x7F ^ 0x85, 0x00 ^ 0x1A, 0x00 ^ 0x3F, 0x01 ^ 0x6D};
  const uint8_t relayWord[4] = {0x7F, 0x00, 0x00, 0x01};
  for (size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(login[i], loginWord[i % 4]) << i;
    EXPECT_EQ(relay[i], relayWord[i % 4]) << i;
  }
}

TEST(ShardTrafficCipher, StreamIsTheChainOfTablesInAnyChunks) {
  const auto key = shard::TrafficKeyBytes(0x12345678, true);
  // T0 = E(00..FF), T1 = E(T0), straight from the block cipher.
  twofish_ctx ctx;
  twofish128_set_key(&ctx, key.data());
  uint8_t counting[256], t0[256], t1[256];
  for (int i = 0; i < 256; ++i) counting[i] = uint8_t(i);
  twofish_encrypt(&ctx, 256, t0, counting);
  twofish_encrypt(&ctx, 256, t1, t0);

  shard::TrafficKeyStream whole, parts;
  whole.Start(key);
  parts.Start(key);
  uint8_t a[300] = {}, b[300] = {};
  whole.Apply(a, 300);
  parts.Apply(b, 100);
  parts.Apply(b + 100, 200);
  EXPECT_EQ(0, memcmp(a, b, 300));
  EXPECT_EQ(0, memcmp(a, t0, 256));
  EXPECT_EQ(a[256], t1[0]);
  EXPECT_EQ(0, memcmp(whole.firstTable().data(), t0, 256));
}

TEST(ShardTrafficCipher, OutputMaskRepeatsTheDigestOfTheFirstTable) {
  shard::TrafficKeyStream k;
  k.Start(shard::TrafficKeyBytes(0x0A000005, false));
  uint8_t digest[16];
  md5_ctx md5;
  md5_init(&md5);
  md5_update(&md5, 256, k.firstTable().data());
  md5_digest(&md5, 16, digest);
  shard::OutputMask mask;
  mask.Start(k.firstTable());
  uint8_t bytes[17] = {};
  mask.Apply(bytes, 10);
  mask.Apply(bytes + 10, 7);
  for (int i = 0; i < 17; ++i) EXPECT_EQ(bytes[i], digest[i % 16]) << i;
}

// The client's ciphers, written on the other side, run the same streams.
TEST(ShardCiphers, AgreeWithTheClientsCiphersForManySeeds) {
  const uint32_t seeds[] = {0, 1, 0x7F000001, 0x0A000005, 0x2B5EED01, 0x80000000, 0xFFFFFFFF, 0xC0A80164};
  for (uint32_t seed : seeds) {
    SCOPED_TRACE(seed);
    shard::LoginKeyStream server;
    server.Start(seed);
    LoginStreamCipher client;
    client.Init(seed);
    uint8_t bytes[600] = {};
    client.Encipher(bytes, sizeof bytes);
    server.Apply(bytes, sizeof bytes);
    for (uint8_t b : bytes) ASSERT_EQ(b, 0);

    for (bool relay : {false, true}) {
      const auto key = shard::TrafficKeyBytes(seed, relay);
      const GameKeyBytes word = GameKeyFromSeed(seed, relay);
      for (size_t i = 0; i < 16; ++i) ASSERT_EQ(key[i], word[i % 4]);
      shard::TrafficKeyStream serverStream;
      serverStream.Start(key);
      GameStreamCipher clientStream;
      clientStream.Init(word);
      GameInputCipher clientInput;
      clientInput.Init(clientStream.GetTable());
      shard::OutputMask serverMask;
      serverMask.Start(serverStream.firstTable());
      uint8_t traffic[600] = {}, input[40] = {};
      clientStream.Crypt(traffic, sizeof traffic);
      serverStream.Apply(traffic, sizeof traffic);
      serverMask.Apply(input, sizeof input);
      clientInput.Decipher(input, sizeof input);
      for (uint8_t b : traffic) ASSERT_EQ(b, 0);
      for (uint8_t b : input) ASSERT_EQ(b, 0);
    }
  }
}

}  // namespace
