// The server's half of the connection ciphers.
//
// The client sends a 4-byte seed (big-endian) first. From it both sides
// derive the login key stream, which the client XORs over every byte it
// queues in login mode, and the game-traffic key: a Twofish key stream the
// client XORs over what it sends in game mode, and the MD5 digest of the
// stream's first table, which the server XORs over what it sends in game
// mode (after Huffman coding). Each stream here is the server's mirror of
// the client's: the same generator, applied to undo or to make.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <nettle/twofish.h>

namespace shard {

// The rolling login key: two 32-bit words set from the seed, advanced once
// per byte.
class LoginKeyStream {
 public:
  void Start(uint32_t seed);
  // The next key byte; advances the words.
  uint8_t Next();
  void Apply(uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) bytes[i] ^= Next();
  }
  uint32_t word1() const { return k1_; }
  uint32_t word2() const { return k2_; }

 private:
  uint32_t k1_ = 0, k2_ = 0;
};

// The login-server connection keys its game traffic with the seed XOR this
// word, taken on the word as the client's processor holds it (its low byte
// first over the seed's high byte).
constexpr uint32_t kLoginTrafficMask = 0x6D3F1A85;

// The 16 Twofish key bytes of a connection: the seed's bytes most
// significant first, XORed with the mask's bytes least significant first on
// the login-server connection (relayKey false), repeated four times.
std::array<uint8_t, 16> TrafficKeyBytes(uint32_t seed, bool relayKey);

// The key stream of the client's game traffic: T0 = E(00..FF), then each
// table is the encryption of the one before, consumed byte by byte.
class TrafficKeyStream {
 public:
  static constexpr size_t kTableSize = 256;
  void Start(const std::array<uint8_t, 16>& key);
  uint8_t Next();
  void Apply(uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) bytes[i] ^= Next();
  }
  // The first table, as the client keyed it (the source of the digest).
  const std::array<uint8_t, kTableSize>& firstTable() const { return first_; }

 private:
  twofish_ctx ctx_{};
  std::array<uint8_t, kTableSize> table_{};
  std::array<uint8_t, kTableSize> first_{};
  size_t index_ = kTableSize;
};

// What the server XORs over its game-mode output: the MD5 digest of the
// first key-stream table, repeated, one byte per byte sent.
class OutputMask {
 public:
  void Start(const std::array<uint8_t, TrafficKeyStream::kTableSize>& firstTable);
  void Apply(uint8_t* bytes, size_t n);
  const std::array<uint8_t, 16>& digest() const { return digest_; }

 private:
  std::array<uint8_t, 16> digest_{};
  uint32_t counter_ = 0;
};

}  // namespace shard
