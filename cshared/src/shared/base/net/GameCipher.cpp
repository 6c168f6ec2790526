/*
 * Turns a connection seed into a key word and enciphers game traffic in place by XOR. The key word
 * keys GameStreamCipher, whose first table GameInputCipher hashes into its repeating pattern. That
 * table must therefore be hashed before Crypt replaces it. Both ciphers keep their position
 * between calls, so bytes must pass through in stream order, though they may be split anywhere.
 */
#include "net/GameCipher.h"

#include <nettle/md5.h>

namespace {

constexpr uint32_t kLoginServerKeyMask = 0x6D3F1A85;

// bytes ^= key, eight bytes at a time where it can.
void XorBytes(uint8_t* bytes, const uint8_t* key, size_t n) {
  // memcpy lets either pointer be unaligned.
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t a, b;
    memcpy(&a, bytes + i, 8);
    memcpy(&b, key + i, 8);
    a ^= b;
    memcpy(bytes + i, &a, 8);
  }
  for (; i < n; ++i) bytes[i] ^= key[i];
}

}  // namespace

GameKeyBytes GameKeyFromSeed(uint32_t seed, bool useRelayKey) {
  const uint32_t mask = useRelayKey ? 0 : kLoginServerKeyMask;
  // With the mask, seed 0x01020304 gives 84 18 3C 69 in hex; without it, 01 02 03 04.
  return {uint8_t((seed >> 24) ^ mask), uint8_t((seed >> 16) ^ (mask >> 8)),
          uint8_t((seed >> 8) ^ (mask >> 16)), uint8_t(seed ^ (mask >> 24))};
}

GameStreamCipher::GameStreamCipher() {
  memset(&context_, 0, sizeof context_);
  memset(table_, 0, sizeof table_);
}

void GameStreamCipher::Init(const GameKeyBytes& keyWord) {
  index_ = 0;
  uint8_t key[TWOFISH_KEY_SIZE / 2];
  static_assert(sizeof key == 16);
  for (size_t i = 0; i < sizeof key; ++i) key[i] = keyWord[i % keyWord.size()];
  twofish128_set_key(&context_, key);
  for (size_t i = 0; i < kGameStreamTableSize; ++i) table_[i] = uint8_t(i);
  // Encrypting in place works because each 16-byte block is independent and 256 is a multiple of
  // 16.
  twofish_encrypt(&context_, kGameStreamTableSize, table_, table_);
}

void GameStreamCipher::Crypt(uint8_t* bytes, size_t n) {
  while (n > 0) {
    if (index_ == kGameStreamTableSize) {
      twofish_encrypt(&context_, kGameStreamTableSize, table_, table_);
      index_ = 0;
    }
    // A run stops at the table's end: at index 250, 10 bytes take 6, then 4 from the next table.
    const size_t run = n < kGameStreamTableSize - index_ ? n : kGameStreamTableSize - index_;
    XorBytes(bytes, table_ + index_, run);
    bytes += run;
    n -= run;
    index_ += run;
  }
}

void GameInputCipher::Init(const uint8_t* firstTable) {
  md5_ctx md5;
  md5_init(&md5);
  md5_update(&md5, kGameStreamTableSize, firstTable);
  md5_digest(&md5, kInputDigestSize, digest_);
  counter_ = 0;
}

void GameInputCipher::Reset() {
  memset(digest_, 0, sizeof digest_);
  counter_ = 0;
}

void GameInputCipher::Decipher(uint8_t* bytes, size_t n) {
  // The pattern turned to start at the counter's place; every 16 bytes
  // start there again.
  uint8_t pattern[kInputDigestSize];
  const size_t start = counter_ % kInputDigestSize;
  for (size_t i = 0; i < sizeof pattern; ++i) pattern[i] = digest_[(start + i) % kInputDigestSize];
  for (size_t done = 0; done < n; done += kInputDigestSize)
    XorBytes(bytes + done, pattern, n - done < kInputDigestSize ? n - done : kInputDigestSize);
  // After 5 bytes, a 20-byte call starts at digest byte 5 and the next at 25 % 16 = 9.
  counter_ += uint32_t(n);
}
