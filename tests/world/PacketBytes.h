// Server packets written by hand for the world's packet tests: numbers
// big-endian, as the wire has them.
#pragma once

#include <cstdint>
#include <vector>

#include "net/PacketCodec.h"

namespace test {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes* b, uint16_t v) {
  b->push_back(uint8_t(v >> 8));
  b->push_back(uint8_t(v));
}

inline void Put32(Bytes* b, uint32_t v) {
  Put16(b, uint16_t(v >> 16));
  Put16(b, uint16_t(v));
}

// A whole packet: the id, the length word when the id is variable, the
// payload.
inline Bytes Framed(uint8_t id, const Bytes& payload) {
  Bytes p = {id};
  if (PacketIsVariable(id)) Put16(&p, uint16_t(payload.size() + 3));
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

}  // namespace test
