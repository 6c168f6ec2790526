// The login stream cipher: while a connection is in login mode every byte the
// client sends is XORed with the low byte of a rolling key of two 32-bit words.
// The words come from the connection seed (which the server receives as the
// first four bytes of the connection, so it runs the same generator) and
// advance one step per byte, across all packets of the connection.
#pragma once

#include <cstddef>
#include <cstdint>

struct LoginKeyWords {
  uint32_t k1 = 0;
  uint32_t k2 = 0;
};

// The key words for a seed; the one place where their formula lives.
LoginKeyWords LoginKeyWordsFromSeed(uint32_t seed);
// One step of the generator (both new words from both old ones).
LoginKeyWords NextLoginKeyWords(LoginKeyWords key);

class LoginStreamCipher {
 public:
  // Keys the generator from the connection seed.
  void Init(uint32_t seed) { key_ = LoginKeyWordsFromSeed(seed); }
  // Both words back to 0, as after construction.
  void Reset() { key_ = {}; }
  // Enciphers n bytes from in to out (they may be the same), one key step per
  // byte.
  void Encipher(const uint8_t* in, uint8_t* out, size_t n);
  void Encipher(uint8_t* bytes, size_t n) { Encipher(bytes, bytes, n); }

  LoginKeyWords key() const { return key_; }

 private:
  LoginKeyWords key_;
};
