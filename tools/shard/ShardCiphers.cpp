/*
 * Produces the key bytes for both directions of a connection. The login stream rolls two words set
 * from the seed; the traffic stream encrypts a 256-byte table over and over, and the digest of its
 * first table masks the server's output. Each object must be started before use and fed every byte
 * in order, since a skipped byte shifts all that follow.
 */
#include "tools/shard/ShardCiphers.h"

#include <nettle/md5.h>

namespace shard {

namespace {

// Constants of the login key generator.
constexpr uint32_t kC1 = 0x3863C8E6, kC2 = 0xEDDE2E92;   // first word
constexpr uint32_t kC3 = 0x4A8ACCBB, kC4 = 0x86787B4A;   // second word
constexpr uint32_t kA1 = 0x2C8E4B70, kA2 = 0x47D2E91B, kB = 0x3A9F06C4;   // per-byte step

}  // namespace

void LoginKeyStream::Start(uint32_t seed) {
  const uint32_t n = ~seed;
  k1_ = ((n ^ kC1) << 16) | ((seed ^ kC2) & 0xFFFF);
  // The second word's constant is taken whole, as the formula writes it:
  // its high half lands on the high half from the complement.
  k2_ = ((n ^ kC3) & 0xFFFF0000) | ((seed >> 16) ^ kC4);
}

uint8_t LoginKeyStream::Next() {
  const uint8_t out = uint8_t(k1_ & 0xFF);
  // Both old words are kept because k2_ is replaced first and k1_ still needs its former value.
  const uint32_t k1 = k1_, k2 = k2_;
  k2_ = ((((((k2 >> 1) | (k1 << 31)) ^ kA1) >> 1) | (k1 << 31)) ^ kA2);
  k1_ = ((k1 >> 1) | (k2 << 31)) ^ kB;
  return out;
}

std::array<uint8_t, 16> TrafficKeyBytes(uint32_t seed, bool relayKey) {
  const uint8_t seedBytes[4] = {uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8), uint8_t(seed)};
  const uint8_t maskBytes[4] = {uint8_t(kLoginTrafficMask), uint8_t(kLoginTrafficMask >> 8),
                                uint8_t(kLoginTrafficMask >> 16), uint8_t(kLoginTrafficMask >> 24)};
  std::array<uint8_t, 16> key{};
  // With seed 0x0A000001 and relayKey false, the first byte is 0x0A ^ 0x85 = 0x8F.
  for (size_t i = 0; i < key.size(); ++i) key[i] = uint8_t(seedBytes[i % 4] ^ (relayKey ? 0 : maskBytes[i % 4]));
  return key;
}

void TrafficKeyStream::Start(const std::array<uint8_t, 16>& key) {
  twofish128_set_key(&ctx_, key.data());
  std::array<uint8_t, kTableSize> counting{};
  for (size_t i = 0; i < kTableSize; ++i) counting[i] = uint8_t(i);
  twofish_encrypt(&ctx_, kTableSize, table_.data(), counting.data());
  // Next overwrites table_ after 256 bytes, so the first table is saved for the digest.
  first_ = table_;
  index_ = 0;
}

uint8_t TrafficKeyStream::Next() {
  if (index_ == kTableSize) {
    std::array<uint8_t, kTableSize> previous = table_;
    twofish_encrypt(&ctx_, kTableSize, table_.data(), previous.data());
    index_ = 0;
  }
  return table_[index_++];
}

void OutputMask::Start(const std::array<uint8_t, TrafficKeyStream::kTableSize>& firstTable) {
  md5_ctx md5;
  md5_init(&md5);
  md5_update(&md5, firstTable.size(), firstTable.data());
  md5_digest(&md5, digest_.size(), digest_.data());
  counter_ = 0;
}

void OutputMask::Apply(uint8_t* bytes, size_t n) {
  // The counter runs on across calls; its wrap at 2^32 is a multiple of 16, so the digest position
  // stays in step.
  for (size_t i = 0; i < n; ++i) bytes[i] ^= digest_[counter_++ % digest_.size()];
}

}  // namespace shard
