// The packet codec: the length table that decides every packet's size, the
// writers with which senders build packets and the readers with which
// handlers take them apart.
//
// Every packet starts with its one-byte id. The id alone decides the size: a
// row of the table gives either the fixed total length (id included) or
// "variable", in which case bytes 1-2 hold the total length. Ids 0xDA-0xFF
// have no row and are a protocol error. All numbers are big-endian on the
// wire; UTF-16 text is written as the program holds it, low byte first.
//
// The length word of a variable-length packet stays in wire order for the
// whole life of the packet (building, queueing, framing and handling), so a
// built packet can be queued twice and every reader reads it one way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "net/ClientPackets.h"
#include "src/ByteReader.h"

// One row per id 0x00-0xD9. A row is a 16-bit length word: the fixed length,
// or exactly kPacketVariable for a variable-length id.
constexpr int kPacketTableRows = 218;
constexpr uint16_t kPacketVariable = 0x8000;
// The largest packet the 16-bit length word can describe.
constexpr size_t kMaxPacketLength = 0xFFFF;
// Header sizes: the id, plus the length word of a variable-length packet.
constexpr size_t kFixedHeader = 1;
constexpr size_t kVariableHeader = 3;

// The table's row count (also used by the configuration-file packets).
int PacketTableRowCount();
// The row's length word, or 0 for an id without a row.
uint16_t PacketTableLengthWord(uint8_t id);
bool PacketHasRow(uint8_t id);
bool PacketIsVariable(uint8_t id);
// Bytes before the payload: 3 for a variable-length id, 1 for a fixed one,
// 0 for an id without a row.
size_t PacketHeaderSize(uint8_t id);

// The packet's total length as its header says: the length word of a
// variable-length packet (0 when fewer than 3 bytes are given), the row's
// length of a fixed one, 0 for an id without a row.
uint16_t PacketGetLength(const uint8_t* packet, size_t available);
inline uint16_t PacketGetLength(const ClientPacket& packet) {
  return PacketGetLength(packet.data(), packet.size());
}

// A packet being built. Each packet keeps its own write position (the size of
// its bytes), so builders may interleave freely. A variable-length packet's
// length word always equals the bytes written so far. Writes that would make
// the packet longer than its length word can say are dropped and mark the
// packet overflowed; SendPacket refuses an overflowed packet.
class PacketBuilder {
 public:
  PacketBuilder() = default;
  explicit PacketBuilder(uint8_t id);

  uint8_t id() const { return bytes_.empty() ? 0 : bytes_[0]; }
  size_t position() const { return bytes_.size(); }
  bool overflowed() const { return overflowed_; }
  const ClientPacket& bytes() const { return bytes_; }
  // The finished packet: a fixed-length packet is cut or padded with zeros to
  // its row's length, so what leaves is exactly what the table promises.
  ClientPacket Finish() const;

 private:
  friend void PacketBegin(PacketBuilder& packet, uint8_t id);
  friend void PacketWriteBytes(PacketBuilder& packet, const void* source, size_t n);
  friend void PacketWriteUnicode(PacketBuilder& packet, const char16_t* text, size_t n);
  // Room for n more bytes, or null (and overflowed) when they do not fit.
  uint8_t* Grow(size_t n);

  ClientPacket bytes_;
  bool overflowed_ = false;
};

// The id at byte 0; a variable-length packet's length word starts at 3.
void PacketBegin(PacketBuilder& packet, uint8_t id);
void PacketWriteByte(PacketBuilder& packet, uint8_t value);
void PacketWriteShort(PacketBuilder& packet, uint16_t value);
void PacketWriteInt(PacketBuilder& packet, uint32_t value);
// n raw bytes; fixed-width text fields are written this way from a buffer
// padded with zero bytes.
void PacketWriteBytes(PacketBuilder& packet, const void* source, size_t n);
// n UTF-16 code units, low byte first, no terminator added.
void PacketWriteUnicode(PacketBuilder& packet, const char16_t* text, size_t n);

// Queues a finished packet on the game connection; false when there is no
// usable game connection or the packet overflowed while it was built.
bool SendPacket(const PacketBuilder& packet);

// A received packet as its handler sees it: the bytes framed for it, cut to
// the length its header gives. Its fields are read through ByteReader on the
// payload; a read past the end gives 0 and is remembered on the view, so a
// handler asks once, after its last field, whether the packet held them all.
class PacketView {
 public:
  PacketView(const uint8_t* bytes, size_t size);
  explicit PacketView(const ClientPacket& packet) : PacketView(packet.data(), packet.size()) {}

  uint8_t id() const { return size_ ? bytes_[0] : 0; }
  const uint8_t* data() const { return bytes_; }
  size_t size() const { return size_; }
  size_t header() const { return header_; }

  // The payload (the bytes after the header) as a reader at its start.
  ByteReader Payload() const { return ByteReader(bytes_ + header_, size_ - header_); }

  // The first read that asked for bytes past the end: where in the payload
  // it began and how many bytes it wanted (a text without its terminator
  // wants one more than were left).
  struct PastEnd {
    int64_t at = 0;
    size_t width = 0;
  };
  bool readPastEnd() const { return readPastEnd_; }
  PastEnd firstPastEnd() const { return firstPastEnd_; }
  // Kept by the readers below: reading leaves the bytes as they are, so the
  // record of it is mutable on a const view.
  void NotePastEnd(int64_t at, size_t width) const;

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t header_;
  mutable bool readPastEnd_ = false;
  mutable PastEnd firstPastEnd_;
};

// The handlers' readers, thin over ByteReader. pos counts from the start of
// the payload (after the header) and starts at 0. A read that would pass the
// end of the packet (or start at a negative pos) fails: numbers give 0,
// pointers null, pos stays, and the view remembers it (readPastEnd).
bool PacketReadByte(const PacketView& packet, int32_t& pos, uint8_t& out);
bool PacketReadShort(const PacketView& packet, int32_t& pos, uint16_t& out);
bool PacketReadInt(const PacketView& packet, int32_t& pos, uint32_t& out);
// ptr = the n bytes at pos; returns n, or 0 (ptr null, pos unchanged) when
// fewer than n bytes are left.
size_t PacketReadBytes(const PacketView& packet, int32_t& pos, const uint8_t*& ptr, size_t n);
// The text at pos up to its NUL or to the end of the packet, whichever comes
// first; pos moves past the NUL (or to the end).
void PacketReadString(const PacketView& packet, int32_t& pos, std::string_view& text);
// A NUL-terminated text that must end inside the packet: found, ptr = the
// text and pos moves past its NUL; not found, ptr = null and pos stays.
bool PacketReadStringBounded(const PacketView& packet, int32_t& pos, const char*& ptr);
// The payload as a reader at pos, for a handler that measures or takes the
// rest of the packet: failed (nothing left) when pos is negative or past the
// end. Looking is not reading: the view's record stays as it is.
ByteReader PacketReaderAt(const PacketView& packet, int32_t pos);
// The bytes from pos to the end of the payload, for a handler that takes
// what is there: pos outside the payload gives none, at the payload's end.
ByteReader PacketRestAt(const PacketView& packet, int32_t pos);

// A handler's question after its last field: when one of its reads asked for
// bytes past the end, it reports the handler, the packet and the first field
// that was not there, and returns true. The fields read as 0 either way.
bool ReportReadPastEnd(const PacketView& packet, const char* handler);
