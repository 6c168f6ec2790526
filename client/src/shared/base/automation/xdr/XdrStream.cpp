/*
 * Keeps a queue of bytes in one heap buffer: writes append at the end, reads take from the front
 * and move the rest down, so data_ points at the next unread byte. The integer, text and block
 * methods are built on Write and Read, which do the growing and the short-read check. A reader can
 * therefore run several reads in a row and test Failed() once afterwards.
 */
#include "automation/xdr/XdrStream.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "automation/xdr/XdrValues.h"

XdrStream::XdrStream() : data_(new uint8_t[kInitialCapacity]), capacity_(kInitialCapacity) {}

XdrStream::XdrStream(const XdrStream& other)
    : data_(new uint8_t[other.capacity_ ? other.capacity_ : kInitialCapacity]),
      size_(other.size_),
      capacity_(other.capacity_ ? other.capacity_ : kInitialCapacity),
      failed_(other.failed_) {
  if (size_) std::memcpy(data_, other.data_, size_);
}

XdrStream& XdrStream::operator=(const XdrStream& other) {
  if (this != &other) {
    // The copy is made first, so a failed allocation leaves this stream as it was.
    XdrStream copy(other);
    *this = std::move(copy);
  }
  return *this;
}

XdrStream::XdrStream(XdrStream&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      failed_(std::exchange(other.failed_, false)) {}

XdrStream& XdrStream::operator=(XdrStream&& other) noexcept {
  if (this != &other) {
    delete[] data_;
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    failed_ = std::exchange(other.failed_, false);
  }
  return *this;
}

XdrStream::~XdrStream() { delete[] data_; }

XdrStream2::~XdrStream2() = default;

void XdrStream::Write(const void* bytes, uint32_t n) {
  if (n == 0) return;
  // Summed in 64 bits, since a 32-bit sum could wrap and pass the capacity test.
  const uint64_t needed = uint64_t(size_) + n;
  if (needed > UINT32_MAX) throw std::bad_alloc();
  if (needed > capacity_) {
    // A stream emptied by a move starts again from the first capacity.
    uint64_t capacity = capacity_ ? capacity_ : kInitialCapacity;
    while (capacity < needed) capacity += capacity / 4;
    // The last quarter step may overshoot 32 bits; needed does not, so the clamped buffer still
    // holds it.
    if (capacity > UINT32_MAX) capacity = UINT32_MAX;
    uint8_t* grown = new uint8_t[capacity];
    if (size_) std::memcpy(grown, data_, size_);
    delete[] data_;
    data_ = grown;
    capacity_ = uint32_t(capacity);
  }
  if (bytes)
    std::memcpy(data_ + size_, bytes, n);
  else
    std::memset(data_ + size_, 0, n);
  size_ += n;
}

uint32_t XdrStream::Read(void* destination, uint32_t n) {
  if (failed_ || n > size_) {
    // Only the first short read empties the stream; one marked by Fail() keeps its bytes and its
    // size.
    if (!failed_) size_ = 0;
    failed_ = true;
    if (destination && n) std::memset(destination, 0, n);
    return size_;
  }
  if (destination && n) std::memcpy(destination, data_, n);
  size_ -= n;
  // The two ranges may overlap, which memcpy does not allow.
  if (size_) std::memmove(data_, data_ + n, size_);
  return size_;
}

void XdrStream::WritePadding(uint32_t n) {
  static constexpr uint8_t kZeros[4] = {};
  Write(kZeros, XdrPadding(n));
}

XdrStream& XdrStream::WriteInt(int32_t value) {
  const uint32_t v = uint32_t(value);
  // Shifts fix the order whatever the processor's: 258 goes out as 00 00 01 02.
  const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  Write(bytes, 4);
  return *this;
}

XdrStream& XdrStream::ReadInt(int32_t& value) {
  uint8_t b[4];
  Read(b, 4);
  value = int32_t(uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]));
  return *this;
}

XdrStream& XdrStream::ReadIntAlias(uint32_t& handle) {
  int32_t value = 0;
  ReadInt(value);
  handle = uint32_t(value);
  return *this;
}

XdrStream& XdrStream::WriteString(const char* text) {
  if (!text) return WriteInt(-1);
  const size_t length = std::strlen(text);
  if (length > INT32_MAX) throw std::bad_alloc();
  return WriteOpaque(text, uint32_t(length));
}

// Five bytes take twelve: four of length, the five, three zeros.
XdrStream& XdrStream::WriteOpaque(const void* bytes, uint32_t n) {
  WriteInt(int32_t(n));
  Write(bytes, n);
  WritePadding(n);
  return *this;
}

// No length goes out, so the reader must know the width: a six-byte position takes eight bytes.
XdrStream& XdrStream::WriteBlob(const XDRType& value) {
  const uint32_t size = value.GetSize();
  Write(value.GetData(), size);
  WritePadding(size);
  return *this;
}

XdrStream& XdrStream::ReadInto(XDRType& value) {
  int32_t kind = 0;
  ReadInt(kind);
  // A request already cut short gives the value nothing to read.
  if (!failed_) value.Set(*this, kind);
  return *this;
}
