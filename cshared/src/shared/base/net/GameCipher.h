// The game-traffic ciphers. In game mode traffic is enciphered both ways:
// bytes to the server are XORed with a key stream of 256-byte tables made by
// the Twofish block cipher (T0 = E(0, 1, ..., 255), Tn+1 = E(Tn)); bytes from
// the server are XORed with a fixed 16-byte pattern, the MD5 digest of T0.
// Both are keyed from the connection seed when the connection opens.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <nettle/twofish.h>

// The 32-bit key word as its four bytes are held in memory.
using GameKeyBytes = std::array<uint8_t, 4>;
constexpr size_t kGameStreamTableSize = 256;
constexpr size_t kInputDigestSize = 16;

// The key word for a seed: the seed's bytes most significant first; for the
// login server (no relay key) they are XORed with the bytes of 0x6D3F1A85,
// least significant first.
GameKeyBytes GameKeyFromSeed(uint32_t seed, bool useRelayKey);

// The key stream for traffic to the server.
class GameStreamCipher {
 public:
  GameStreamCipher();
  // Keys the cipher (a 128-bit key: the key word's bytes four times) and
  // fills the first table; the index starts at 0.
  void Init(const GameKeyBytes& keyWord);
  // XORs n bytes in place with the key stream; a new table is made only when
  // a byte needs it.
  void Crypt(uint8_t* bytes, size_t n);
  // The current table (right after Init: T0, from which the input digest is
  // made).
  const uint8_t* GetTable() const { return table_; }
  void ResetIndex() { index_ = 0; }
  size_t index() const { return index_; }

 private:
  twofish_ctx context_;
  uint8_t table_[kGameStreamTableSize];
  // 0 to 256; 256 means the table is used up.
  size_t index_ = 0;
};

// The XOR pattern for traffic from the server.
class GameInputCipher {
 public:
  // The digest of the first key-stream table; the counter starts at 0.
  void Init(const uint8_t* firstTable);
  void Reset();
  // XORs n received bytes in place, advancing the counter by n.
  void Decipher(uint8_t* bytes, size_t n);

  const uint8_t* digest() const { return digest_; }
  // Bytes received in game mode since Init. It wraps at 2^32, a multiple of
  // 16, so the pattern never skips.
  uint32_t counter() const { return counter_; }

 private:
  uint8_t digest_[kInputDigestSize] = {};
  uint32_t counter_ = 0;
};
