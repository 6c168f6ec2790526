/*
 * Builds outgoing packets and takes incoming ones apart, with one length table deciding each
 * packet's size and header. Writes get their room from PacketBuilder::Grow, which enforces the
 * limit and keeps the length word current, until SendPacket queues a finished copy. On the way in,
 * PacketView trims the bytes to the header's length. The field readers then share ReadField, which
 * moves the position only on success and leaves the first failure on the view for
 * ReportReadPastEnd.
 */
#include "net/PacketCodec.h"

#include "app/KOReport.h"
#include "net/NetServices.h"

namespace {

constexpr uint16_t kVar = kPacketVariable;

// Total length of each packet by id, id byte included; kVar: the length
// follows the id as a big-endian 16-bit word.
constexpr uint16_t kPacketLengths[kPacketTableRows] = {
    104, 5, 7, kVar, 2, 5, 5, 7,  // 0x00
    14, 5, 11, 266, kVar, 3, kVar, 61,  // 0x08
    215, kVar, kVar, 10, 6, 9, 1, kVar,  // 0x10
    kVar, kVar, kVar, 37, kVar, 5, 4, 8,  // 0x18
    19, 8, 3, 26, 7, 20, 5, 2,  // 0x20
    5, 1, 5, 2, 2, 17, 15, 10,  // 0x28
    5, 1, 2, 2, 10, 653, kVar, 8,  // 0x30
    7, 9, kVar, kVar, kVar, 2, 37, kVar,  // 0x38
    201, kVar, kVar, 553, 713, 5, kVar, 11,  // 0x40
    73, 93, 5, 9, kVar, kVar, 6, 2,  // 0x48
    kVar, kVar, kVar, 2, 12, 1, 11, 110,  // 0x50
    106, kVar, kVar, 4, 2, 73, kVar, 49,  // 0x58
    5, 9, 15, 13, 1, 4, kVar, 21,  // 0x60
    kVar, kVar, 3, 9, 19, 3, 14, kVar,  // 0x68
    28, kVar, 5, 2, kVar, 35, 16, 17,  // 0x70
    kVar, 9, kVar, 2, kVar, 13, 2, kVar,  // 0x78
    62, kVar, 2, 39, 69, 2, kVar, kVar,  // 0x80
    66, kVar, kVar, kVar, 11, kVar, kVar, kVar,  // 0x88
    19, 65, kVar, 99, kVar, 9, kVar, 2,  // 0x90
    kVar, 26, kVar, 258, 309, 51, kVar, kVar,  // 0x98
    3, 9, 9, 9, 149, kVar, kVar, 4,  // 0xA0
    kVar, kVar, 5, kVar, kVar, kVar, kVar, 13,  // 0xA8
    kVar, kVar, kVar, kVar, kVar, 64, 9, kVar,  // 0xB0
    kVar, 3, 6, 9, 3, kVar, kVar, kVar,  // 0xB8
    36, kVar, kVar, kVar, 6, 203, 1, 49,  // 0xC0
    2, 6, 6, 7, kVar, 1, kVar, 78,  // 0xC8
    kVar, 2, 25, kVar, kVar, kVar, kVar, kVar,  // 0xD0
    kVar, 204,  // 0xD8
};

// The most bytes a packet with this id may hold while it is built.
size_t BuildLimit(uint8_t id) {
  // Id 0x02 has a row of 7, so its builder takes 6 bytes after the id.
  if (PacketHasRow(id) && !PacketIsVariable(id)) return PacketTableLengthWord(id);
  return kMaxPacketLength;
}

}  // namespace

int PacketTableRowCount() { return kPacketTableRows; }

uint16_t PacketTableLengthWord(uint8_t id) { return id < kPacketTableRows ? kPacketLengths[id] : 0; }

bool PacketHasRow(uint8_t id) { return id < kPacketTableRows; }

// An id without a row gives 0 here, which differs from kPacketVariable, so it counts as not
// variable. Callers that need a real row must ask PacketHasRow as well.
bool PacketIsVariable(uint8_t id) { return PacketTableLengthWord(id) == kPacketVariable; }

size_t PacketHeaderSize(uint8_t id) {
  if (!PacketHasRow(id)) return 0;
  return PacketIsVariable(id) ? kVariableHeader : kFixedHeader;
}

uint16_t PacketGetLength(const uint8_t* packet, size_t available) {
  if (!packet || available == 0) return 0;
  const uint8_t id = packet[0];
  if (!PacketIsVariable(id)) return PacketTableLengthWord(id);
  if (available < kVariableHeader) return 0;
  // Bytes 01 05 give 261. The word is returned as received: it may be below 3 or above
  // `available`, so callers check it themselves.
  return uint16_t((packet[1] << 8) | packet[2]);
}

PacketBuilder::PacketBuilder(uint8_t id) { PacketBegin(*this, id); }

uint8_t* PacketBuilder::Grow(size_t n) {
  // Comparing n with the room left avoids a sum that could wrap. The subtraction cannot wrap
  // either, because a packet starts within its limit and grows only by what fits. Once overflowed,
  // later writes are refused too, even small ones, so no packet continues after a gap.
  if (overflowed_ || bytes_.empty() || n > BuildLimit(bytes_[0]) - bytes_.size()) {
    overflowed_ = true;
    return nullptr;
  }
  const size_t at = bytes_.size();
  bytes_.resize(at + n);
  if (PacketIsVariable(bytes_[0])) {
    bytes_[1] = uint8_t(bytes_.size() >> 8);
    bytes_[2] = uint8_t(bytes_.size());
  }
  // Taken after the resize, which may move the bytes; the next growth may move them again, so the
  // pointer is for immediate use.
  return bytes_.data() + at;
}

ClientPacket PacketBuilder::Finish() const {
  ClientPacket out = bytes_;
  // Works on a copy, so the builder stays as written. A 0x02 packet with 4 bytes so far leaves as
  // 7, the last 3 zero.
  if (!out.empty() && PacketHasRow(out[0]) && !PacketIsVariable(out[0])) out.resize(PacketTableLengthWord(out[0]), 0);
  return out;
}

void PacketBegin(PacketBuilder& packet, uint8_t id) {
  packet.overflowed_ = false;
  packet.bytes_.assign(1, id);
  // The length word counts the header itself, so an empty variable-length packet already says 3.
  if (PacketIsVariable(id)) packet.bytes_.insert(packet.bytes_.end(), {0, uint8_t(kVariableHeader)});
}

void PacketWriteByte(PacketBuilder& packet, uint8_t value) { PacketWriteBytes(packet, &value, 1); }

void PacketWriteShort(PacketBuilder& packet, uint16_t value) {
  const uint8_t b[2] = {uint8_t(value >> 8), uint8_t(value)};
  PacketWriteBytes(packet, b, sizeof b);
}

void PacketWriteInt(PacketBuilder& packet, uint32_t value) {
  const uint8_t b[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
  PacketWriteBytes(packet, b, sizeof b);
}

void PacketWriteBytes(PacketBuilder& packet, const void* source, size_t n) {
  if (n == 0) return;
  if (uint8_t* at = packet.Grow(n)) memcpy(at, source, n);
}

void PacketWriteUnicode(PacketBuilder& packet, const char16_t* text, size_t n) {
  // The bound on n comes before 2 * n is computed: a wrapped product could get a small room from
  // Grow while the loop still wrote n units.
  if (n == 0 || n > kMaxPacketLength) {
    if (n) packet.overflowed_ = true;
    return;
  }
  uint8_t* at = packet.Grow(2 * n);
  if (!at) return;
  for (size_t i = 0; i < n; ++i) {
    at[2 * i] = uint8_t(text[i]);
    at[2 * i + 1] = uint8_t(text[i] >> 8);
  }
}

bool SendPacket(const PacketBuilder& packet) {
  if (packet.overflowed() || packet.bytes().empty()) return false;
  return NetServicesSlot::Get().SendPacket(packet.Finish());
}

PacketView::PacketView(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(bytes ? size : 0), header_(0) {
  if (size_ == 0) return;
  // An id without a row has header 0 and length 0, so its view ends up empty and id() gives 0.
  header_ = PacketHeaderSize(bytes_[0]);
  // A variable-length packet whose header is cut is read as holding no payload.
  if (header_ > size_) header_ = size_;
  const size_t length = PacketGetLength(bytes_, size_);
  // Ten bytes with a length word of 8 give size 8 and a payload of 5. A word below the header size
  // keeps just the header, and one beyond the bytes given leaves the size alone.
  if (length < size_) size_ = length < header_ ? header_ : length;
}

void PacketView::NotePastEnd(int64_t at, size_t width) const {
  if (readPastEnd_) return;
  readPastEnd_ = true;
  firstPastEnd_ = {at, width};
}

ByteReader PacketReaderAt(const PacketView& packet, int32_t pos) {
  ByteReader r = packet.Payload();
  // Cast to size_t, a negative pos would become a huge offset, so it fails explicitly.
  if (pos < 0)
    r.fail();
  else
    r.seek(size_t(pos));
  return r;
}

ByteReader PacketRestAt(const PacketView& packet, int32_t pos) {
  ByteReader r = packet.Payload();
  // Clamped before the seek, so a bad pos yields an empty rest instead of a failed reader.
  r.seek(pos < 0 || size_t(pos) > r.size() ? r.size() : size_t(pos));
  return r;
}

namespace {

// One field of `width` bytes at pos through `read`: read, pos moves past it;
// past the end, pos stays and the view remembers the read.
template <class Read>
bool ReadField(const PacketView& packet, int32_t& pos, size_t width, Read read) {
  // Each field gets a fresh reader, so one failed read does not make the next one fail; only the
  // view's record lasts.
  ByteReader r = PacketReaderAt(packet, pos);
  read(r);
  if (r.failed()) {
    packet.NotePastEnd(pos, width);
    return false;
  }
  pos = int32_t(r.position());
  return true;
}

}  // namespace

bool PacketReadByte(const PacketView& packet, int32_t& pos, uint8_t& out) {
  return ReadField(packet, pos, 1, [&](ByteReader& r) { out = r.ReadU8(); });
}

bool PacketReadShort(const PacketView& packet, int32_t& pos, uint16_t& out) {
  return ReadField(packet, pos, 2, [&](ByteReader& r) { out = r.ReadU16BE(); });
}

bool PacketReadInt(const PacketView& packet, int32_t& pos, uint32_t& out) {
  return ReadField(packet, pos, 4, [&](ByteReader& r) { out = r.ReadU32BE(); });
}

size_t PacketReadBytes(const PacketView& packet, int32_t& pos, const uint8_t*& ptr, size_t n) {
  ptr = nullptr;
  ReadField(packet, pos, n, [&](ByteReader& r) {
    // The address is taken before the skip moves the reader and kept only if all n bytes are
    // there. It points into the packet's own bytes, so it lives no longer than they do.
    const uint8_t* at = r.data() + r.position();
    if (r.skip(n)) ptr = at;
  });
  return ptr ? n : 0;
}

void PacketReadString(const PacketView& packet, int32_t& pos, std::string_view& text) {
  text = {};
  // A missing terminator is accepted here, so `terminated` is ignored and the width is given as 0.
  ReadField(packet, pos, 0, [&](ByteReader& r) {
    bool terminated = false;
    text = r.ReadTextView(&terminated);
  });
}

bool PacketReadStringBounded(const PacketView& packet, int32_t& pos, const char*& ptr) {
  ptr = nullptr;
  // With 4 bytes left and no NUL among them, the recorded width is 5. Failing the reader by hand
  // keeps pos in place although the text was scanned.
  ReadField(packet, pos, PacketReaderAt(packet, pos).remaining() + 1, [&](ByteReader& r) {
    bool terminated = false;
    const std::string_view text = r.ReadTextView(&terminated);
    if (terminated)
      ptr = text.data();
    else
      r.fail();
  });
  return ptr != nullptr;
}

bool ReportReadPastEnd(const PacketView& packet, const char* handler) {
  if (!packet.readPastEnd()) return false;
  const PacketView::PastEnd first = packet.firstPastEnd();
  // Size and offset count from the payload: in a variable-length packet, field byte 4 is packet
  // byte 7.
  KOReport::warning("%s: packet 0x%02X holds %zu bytes of fields; its field at byte %lld (%zu bytes) is past the "
                    "end and read as 0.\n",
                    handler, unsigned(packet.id()), packet.Payload().size(), static_cast<long long>(first.at),
                    first.width);
  return true;
}
