#include "net/LoginCipher.h"

namespace {

// First key word.
constexpr uint32_t kC1 = 0x3863C8E6, kC2 = 0xEDDE2E92;
// Second key word.
constexpr uint32_t kC3 = 0x4A8ACCBB, kC4 = 0x86787B4A;
// The per-byte step.
constexpr uint32_t kA1 = 0x2C8E4B70, kA2 = 0x47D2E91B, kB = 0x3A9F06C4;

}  // namespace

// The second word's low half is meant to be the seed's high half XORed with
// C4; the XOR is taken with the whole 32-bit C4, so C4's high half also lands
// in the word's high half. The server keys itself the same way, so that is
// the formula kept here.
LoginKeyWords LoginKeyWordsFromSeed(uint32_t seed) {
  const uint32_t notSeed = ~seed;
  LoginKeyWords key;
  key.k1 = ((notSeed ^ kC1) << 16) | ((seed ^ kC2) & 0xFFFF);
  key.k2 = ((notSeed ^ kC3) & 0xFFFF0000) | ((seed >> 16) ^ kC4);
  return key;
}

LoginKeyWords NextLoginKeyWords(LoginKeyWords key) {
  const uint32_t k1 = key.k1, k2 = key.k2;
  LoginKeyWords next;
  next.k2 = (((((k2 >> 1) | (k1 << 31)) ^ kA1) >> 1) | (k1 << 31)) ^ kA2;
  next.k1 = ((k1 >> 1) | (k2 << 31)) ^ kB;
  return next;
}

void LoginStreamCipher::Encipher(const uint8_t* in, uint8_t* out, size_t n) {
  LoginKeyWords key = key_;
  for (size_t i = 0; i < n; ++i) {
    out[i] = uint8_t(in[i] ^ (key.k1 & 0xFF));
    key = NextLoginKeyWords(key);
  }
  key_ = key;
}
