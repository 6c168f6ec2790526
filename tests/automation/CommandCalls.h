// Commands called as the library calls them: a request written into a
// stream, the command's handler run on it, and the bytes it answered.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "automation/AutomationCommands.h"
#include "automation/xdr/XdrStream.h"

namespace commandcalls {

using Bytes = std::vector<uint8_t>;

// 32-bit words as the stream writes them, most significant byte first.
inline Bytes Words(std::initializer_list<int32_t> words) {
  Bytes out;
  for (int32_t w : words)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(uint32_t(w) >> shift));
  return out;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// An argument of kind 0, and a text (kind 1, its length, its bytes padded).
inline Bytes Int(int32_t value) { return Words({0, value}); }
inline Bytes Text(const std::string& text) {
  Bytes out = Words({1, int32_t(text.size())});
  out.insert(out.end(), text.begin(), text.end());
  while (out.size() % 4) out.push_back(0);
  return out;
}

inline const AutomationCommandEntry& Entry(int number) { return GetAutomationCommandTable()[number - 1]; }

inline Bytes Call(int number, const Bytes& request) {
  XdrStream s;
  s.Write(request.data(), uint32_t(request.size()));
  Entry(number).handler(&s);
  return Bytes(s.Data(), s.Data() + s.Size());
}

// The i-th word of an answer, -1 past its end.
inline int32_t WordAt(const Bytes& bytes, size_t i) {
  if (bytes.size() < (i + 1) * 4) return -1;
  return int32_t(uint32_t(bytes[i * 4]) << 24 | uint32_t(bytes[i * 4 + 1]) << 16 | uint32_t(bytes[i * 4 + 2]) << 8 |
                 bytes[i * 4 + 3]);
}

inline const Bytes kRefused = Words({1, 1, 1});
inline const Bytes kDone = Words({1, 1, 0});

}  // namespace commandcalls
