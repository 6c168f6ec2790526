// The byte stream in which the client and the automation library exchange
// values: 32-bit big-endian integers, and texts and opaque blocks padded
// with zeros to a multiple of four, plus the client's absent text (-1 and
// nothing else). A command reads its request from the front of the stream
// and appends its answer to the same stream.
//
// This folder is one position-independent static library, linked into the
// client and into the automation library our tests build, so both sides
// share one implementation (and the process's one heap).
#pragma once

#include <cstdint>

class XDRType;

class XdrStream {
 public:
  static constexpr uint32_t kInitialCapacity = 1024;

  XdrStream();
  XdrStream(const XdrStream& other);
  XdrStream& operator=(const XdrStream& other);
  // The source is left empty (and still usable).
  XdrStream(XdrStream&& other) noexcept;
  XdrStream& operator=(XdrStream&& other) noexcept;
  virtual ~XdrStream();

  // Appends n bytes, growing the buffer by quarters of its capacity.
  void Write(const void* bytes, uint32_t n);
  // Removes n bytes from the front, copying them to the destination when
  // one is given; answers the bytes left. A read of more than the stream
  // holds drops everything held (the request it belonged to is broken),
  // fills the destination with zeros and marks the stream failed; once
  // failed, reads remove nothing and yield zeros.
  uint32_t Read(void* destination, uint32_t n);

  uint32_t Size() const { return size_; }
  uint32_t Capacity() const { return capacity_; }
  const uint8_t* Data() const { return data_; }

  // Sticky: set by a short read or by a value that the reader refuses (a
  // bad length or kind); the command then answers its refusal.
  bool Failed() const { return failed_; }
  void Fail() { failed_ = true; }
  void ClearFailure() { failed_ = false; }

  XdrStream& WriteInt(int32_t value);
  XdrStream& ReadInt(int32_t& value);
  // Handles are 32-bit tokens, read like any integer.
  XdrStream& ReadIntAlias(uint32_t& handle);
  // Null: the absent text, FF FF FF FF alone.
  XdrStream& WriteString(const char* text);
  XdrStream& WriteOpaque(const void* bytes, uint32_t n);
  // A fixed-width value's own bytes, in the order it holds them, padded.
  XdrStream& WriteBlob(const XDRType& value);
  // Reads a kind, then lets the value read itself with it.
  XdrStream& ReadInto(XDRType& value);

 private:
  void WritePadding(uint32_t n);

  uint8_t* data_ = nullptr;
  uint32_t size_ = 0;
  uint32_t capacity_ = 0;
  bool failed_ = false;
};

// The macro export's stream: the same in all but its type.
class XdrStream2 : public XdrStream {
 public:
  using XdrStream::XdrStream;
  ~XdrStream2() override;
};

// Zero bytes that bring n up to a multiple of four.
constexpr uint32_t XdrPadding(uint32_t n) { return (4 - n % 4) % 4; }
