/*
 * Checks the login cipher, the game stream cipher and the input cipher against fixed vectors, all
 * from one seed. The seed becomes key words for the login cipher and key bytes for the game
 * cipher; the game cipher's table in turn initialises the input cipher, so a wrong key shows in
 * all that follows. The other tests split the data into pieces, because each cipher has to carry
 * its position from one call to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "net/GameCipher.h"
#include "net/LoginCipher.h"

namespace {

constexpr uint32_t kSeed = 0x7F000001;

// The second word takes the 32-bit C4 whole, so its high half is not just
// NOT seed XOR C3 (that would be 0xCA75044A).
TEST(LoginCipher, KeyWordsForAFixedSeed) {
  // The login cipher steps its pair of words once per byte, so these three pairs stand behind the
  // first three bytes of the next test.
  const LoginKeyWords key = LoginKeyWordsFromSeed(kSeed);
  EXPECT_EQ(key.k1, 0x37182E93u);
  EXPECT_EQ(key.k2, 0xCE7D044Au);
  const LoginKeyWords next = NextLoginKeyWords(key);
  EXPECT_EQ(next.k1, 0x2113118Du);
  EXPECT_EQ(next.k2, 0xA20A8DB1u);
  const LoginKeyWords third = NextLoginKeyWords(next);
  EXPECT_EQ(third.k1, 0xAA168E02u);
  EXPECT_EQ(third.k2, 0xB9176FCFu);
}

TEST(LoginCipher, EnciphersWithTheLowByteOfTheRollingWord) {
  LoginStreamCipher cipher;
  cipher.Init(kSeed);
  uint8_t bytes[8] = {0x80, 0, 0, 0, 0, 0, 0, 0};
  cipher.Encipher(bytes, sizeof bytes);
  // Each byte is XORed with the low byte of k1, then the words step: 0x80 ^ 0x93 = 0x13, and the
  // zero bytes after it show the key stream itself, 0x8D and 0x02 from the second and third k1
  // above.
  const uint8_t expected[8] = {0x13, 0x8D, 0x02, 0xC5, 0x26, 0xD7, 0x2F, 0xD3};
  EXPECT_EQ(0, memcmp(bytes, expected, sizeof bytes));
}

TEST(LoginCipher, StreamRunsOnAcrossPacketsAndResetClearsIt) {
  std::vector<uint8_t> whole(300);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = uint8_t(i * 7);
  std::vector<uint8_t> split = whole;
  LoginStreamCipher a, b;
  a.Init(kSeed);
  b.Init(kSeed);
  a.Encipher(whole.data(), whole.size());
  b.Encipher(split.data(), 100);
  b.Encipher(split.data() + 100, 200);
  EXPECT_EQ(whole, split);
  b.Reset();
  EXPECT_EQ(b.key().k1, 0u);
  EXPECT_EQ(b.key().k2, 0u);
}

TEST(GameCipher, KeyWordIsTheSeedsBytesXoredForTheLoginServer) {
  EXPECT_EQ(GameKeyFromSeed(kSeed, true), (GameKeyBytes{0x7F, 0x00, 0x00, 0x01}));
  // With true the key is the seed's bytes, high byte first. With false each is changed by XOR:
  // 0x7F ^ 0x85 = 0xFA, 0x01 ^ 0x6D = 0x6C, and the two zero bytes turn into 0x1A and 0x3F.
  EXPECT_EQ(GameKeyFromSeed(kSeed, false), (GameKeyBytes{0xFA, 0x1A, 0x3F, 0x6C}));
}

// The expected stream for one key form: the first 16 bytes and the last byte of the first 256-byte
// table, the first four of the table that replaces it, and the input digest made from the first
// table.
struct StreamVector {
  bool useRelayKey;
  uint8_t t0[16];
  uint8_t t0Last;
  uint8_t t1[4];
  uint8_t digest[16];
};

// The order matters: the input test below takes entry 1 as the one with useRelayKey set.
const StreamVector kStreams[] = {
    {false,
     {0xB3, 0xCD, 0xC6, 0x16, 0xF9, 0x47, 0x41, 0x18, 0x52, 0x9E, 0xF4, 0xD4, 0xBB, 0x05, 0xDE, 0xD7},
     0xE7,
     {0x60, 0xAB, 0x9D, 0x1F},
     {0xA4, 0x3A, 0xD4, 0xEE, 0xEB, 0xB8, 0x9B, 0x34, 0xC3, 0x61, 0xEF, 0xD2, 0x72, 0x06, 0x62, 0xCB}},
    {true,
     {0xB3, 0x1D, 0xD9, 0x50, 0x46, 0xC7, 0x64, 0x88, 0x7D, 0xE8, 0x30, 0x57, 0xED, 0x45, 0x6F, 0xFC},
     0x4D,
     {0x50, 0x3B, 0x42, 0x6C},
     {0x05, 0x92, 0x66, 0x23, 0x67, 0x14, 0xE3, 0x62, 0xDC, 0x60, 0x8C, 0xD6, 0xFE, 0x7C, 0x25, 0x69}},
};

TEST(GameCipher, FirstKeyStreamBytesAndDigestForAFixedSeed) {
  for (const StreamVector& v : kStreams) {
    GameStreamCipher cipher;
    cipher.Init(GameKeyFromSeed(kSeed, v.useRelayKey));
    EXPECT_EQ(0, memcmp(cipher.GetTable(), v.t0, 16)) << v.useRelayKey;

    GameInputCipher input;
    // The digest is taken before any byte is enciphered, while the cipher still holds its first
    // table.
    input.Init(cipher.GetTable());
    EXPECT_EQ(0, memcmp(input.digest(), v.digest, 16)) << v.useRelayKey;

    // 256 zero bytes take T0 exactly; the 257th is XORed with T1[0].
    std::vector<uint8_t> zeros(260, 0);
    cipher.Crypt(zeros.data(), zeros.size());
    EXPECT_EQ(0, memcmp(zeros.data(), v.t0, 16));
    EXPECT_EQ(zeros[255], v.t0Last);
    EXPECT_EQ(0, memcmp(zeros.data() + 256, v.t1, 4));
  }
}

TEST(GameCipher, HundredThenTwoHundredBytesEqualThreeHundredAtOnce) {
  std::vector<uint8_t> whole(300);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = uint8_t(i * 13 + 5);
  std::vector<uint8_t> split = whole;
  GameStreamCipher a, b;
  a.Init(GameKeyFromSeed(kSeed, false));
  b.Init(GameKeyFromSeed(kSeed, false));
  a.Crypt(whole.data(), whole.size());
  b.Crypt(split.data(), 100);
  b.Crypt(split.data() + 100, 200);
  EXPECT_EQ(whole, split);
  // The 300 bytes use up one table of 256 and 44 bytes of the next, so the split at 100 is tested
  // across a table change too.
  EXPECT_EQ(b.index(), 300u - 256u);
}

TEST(GameCipher, InputPatternRepeatsEverySixteenBytesAcrossReads) {
  GameStreamCipher stream;
  stream.Init(GameKeyFromSeed(kSeed, true));
  GameInputCipher input;
  input.Init(stream.GetTable());
  std::vector<uint8_t> bytes(17, 0);
  // Zero bytes show the pattern itself. Reads of 5 and 12 make 17 bytes, one more than the period,
  // so the last must equal the first.
  input.Decipher(bytes.data(), 5);
  input.Decipher(bytes.data() + 5, 12);
  EXPECT_EQ(0, memcmp(bytes.data(), kStreams[1].digest, 16));
  EXPECT_EQ(bytes[16], kStreams[1].digest[0]);
  // The counter runs past 16; only the place in the digest wraps.
  EXPECT_EQ(input.counter(), 17u);

  // Any split of the reads gives the same bytes.
  std::vector<uint8_t> whole(100), split(100);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = split[i] = uint8_t(i * 31);
  GameInputCipher a, b;
  a.Init(stream.GetTable());
  b.Init(stream.GetTable());
  a.Decipher(whole.data(), whole.size());
  // Reads of 1, 4, 7, 10 and so on start at changing places in the 16-byte pattern. After eight
  // reads 92 bytes are done, and the minimum cuts the next read from 25 to the 8 that are left.
  for (size_t at = 0, n = 1; at < split.size(); at += n, n += 3)
    b.Decipher(split.data() + at, std::min(n, split.size() - at));
  EXPECT_EQ(whole, split);
  // Equality of the two runs would also hold if both were wrong in the same way, so the bytes are
  // checked against the digest directly.
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_EQ(whole[i], uint8_t(i * 31) ^ kStreams[1].digest[i % 16]) << i;
}

}  // namespace
