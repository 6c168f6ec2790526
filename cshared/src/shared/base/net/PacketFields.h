// The handlers' reads of fixed fields: each gives the field's value, or 0
// when the packet ends before it, and moves past the field either way, so
// that the fields after a short one keep their offsets. A field the packet
// does not hold is remembered on the view (PacketView::readPastEnd).
#pragma once

#include <algorithm>
#include <string>

#include "net/PacketCodec.h"

inline uint8_t FieldU8(const PacketView& p, int32_t& pos) {
  uint8_t v = 0;
  if (!PacketReadByte(p, pos, v)) pos += 1;
  return v;
}

inline uint16_t FieldU16(const PacketView& p, int32_t& pos) {
  uint16_t v = 0;
  if (!PacketReadShort(p, pos, v)) pos += 2;
  return v;
}

inline uint32_t FieldU32(const PacketView& p, int32_t& pos) {
  uint32_t v = 0;
  if (!PacketReadInt(p, pos, v)) pos += 4;
  return v;
}

// A fixed text field of `size` bytes: the text up to its first 0 byte. A
// field cut by the packet's end gives what is there.
inline std::string FieldText(const PacketView& p, int32_t& pos, size_t size) {
  ByteReader r = PacketReaderAt(p, pos);
  const size_t n = std::min(size, r.remaining());
  std::string text = r.ReadFixedString(n);
  if (n < size) p.NotePastEnd(pos, size);
  pos += int32_t(size);
  return text;
}
