// The one byte reader for files and packets: a span, a position and a
// sticky failure flag. Every read checks the bytes left before it reads; a
// read past the end sets the flag, returns 0 (or an empty string) and every
// later read fails too, so a record is read field by field and checked once
// at the end. Numbers are built from shifts in the byte order asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  size_t size() const { return size_; }
  size_t position() const { return pos_; }
  size_t remaining() const { return failed_ ? 0 : size_ - pos_; }
  bool failed() const { return failed_; }
  bool ok() const { return !failed_; }
  bool atEnd() const { return failed_ || pos_ == size_; }
  const uint8_t* data() const { return data_; }
  // The bytes from the position on (null when none are left).
  const uint8_t* current() const { return remaining() ? data_ + pos_ : nullptr; }

  // Marks the reader failed: a check of the caller's found the record bad.
  void fail() { failed_ = true; }

  // True (and nothing read) when n bytes are left; else fails.
  bool need(size_t n) {
    if (failed_ || n > size_ - pos_) {
      failed_ = true;
      return false;
    }
    return true;
  }

  bool skip(size_t n) {
    if (!need(n)) return false;
    pos_ += n;
    return true;
  }

  // Moves to an absolute position (at most the size).
  bool seek(size_t at) {
    if (failed_ || at > size_) {
      failed_ = true;
      return false;
    }
    pos_ = at;
    return true;
  }

  uint8_t ReadU8() {
    if (!need(1)) return 0;
    return data_[pos_++];
  }
  int8_t ReadS8() { return int8_t(ReadU8()); }

  uint16_t ReadU16LE() {
    if (!need(2)) return 0;
    uint16_t v = uint16_t(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  uint16_t ReadU16BE() {
    if (!need(2)) return 0;
    uint16_t v = uint16_t((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  int16_t ReadS16LE() { return int16_t(ReadU16LE()); }
  int16_t ReadS16BE() { return int16_t(ReadU16BE()); }

  uint32_t ReadU32LE() {
    if (!need(4)) return 0;
    uint32_t v = uint32_t(data_[pos_]) | (uint32_t(data_[pos_ + 1]) << 8) |
                 (uint32_t(data_[pos_ + 2]) << 16) | (uint32_t(data_[pos_ + 3]) << 24);
    pos_ += 4;
    return v;
  }
  uint32_t ReadU32BE() {
    if (!need(4)) return 0;
    uint32_t v = (uint32_t(data_[pos_]) << 24) | (uint32_t(data_[pos_ + 1]) << 16) |
                 (uint32_t(data_[pos_ + 2]) << 8) | uint32_t(data_[pos_ + 3]);
    pos_ += 4;
    return v;
  }
  int32_t ReadS32LE() { return int32_t(ReadU32LE()); }
  int32_t ReadS32BE() { return int32_t(ReadU32BE()); }

  // Copies n bytes out; fails (copying nothing) when fewer are left.
  bool ReadBytes(void* out, size_t n) {
    if (!need(n)) return false;
    if (n) memcpy(out, data_ + pos_, n);
    pos_ += n;
    return true;
  }

  // n little-endian 16-bit words into out; fails (writing nothing) when
  // fewer are left. One bound check for the lot: pixel tables read this way.
  template <class Word>
  bool ReadU16LEArray(Word* out, size_t n) {
    static_assert(sizeof(Word) == 2);
    if (failed_ || n > (size_ - pos_) / 2) {
      failed_ = true;
      return false;
    }
    const uint8_t* p = data_ + pos_;
    for (size_t i = 0; i < n; ++i) out[i] = Word(p[2 * i] | (p[2 * i + 1] << 8));
    pos_ += 2 * n;
    return true;
  }

  // A fixed-size text field of n bytes: the text up to the first 0 byte.
  std::string ReadFixedString(size_t n) {
    if (!need(n)) return {};
    size_t len = 0;
    while (len < n && data_[pos_ + len] != 0) ++len;
    std::string s(reinterpret_cast<const char*>(data_ + pos_), len);
    pos_ += n;
    return s;
  }

  // A 0-terminated text of at most maxLen bytes before the terminator. Fails
  // when no terminator comes within maxLen + 1 bytes or before the end.
  std::string ReadCString(size_t maxLen) {
    if (failed_) return {};
    size_t len = 0;
    while (pos_ + len < size_ && len <= maxLen && data_[pos_ + len] != 0) ++len;
    if (pos_ + len >= size_ || len > maxLen) {
      failed_ = true;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(data_ + pos_), len);
    pos_ += len + 1;
    return s;
  }

  // The text up to its 0 byte, or to the end when none comes; moves past the
  // 0 byte, or to the end. The view points into the bytes read. Tells in
  // *terminated whether the 0 byte came; a text running to the end is not a
  // failure, the caller decides whether it needed the terminator.
  std::string_view ReadTextView(bool* terminated) {
    *terminated = false;
    if (failed_) return {};
    const char* start = reinterpret_cast<const char*>(data_ + pos_);
    const size_t left = size_ - pos_;
    const void* nul = left ? memchr(start, 0, left) : nullptr;
    const size_t len = nul ? size_t(static_cast<const char*>(nul) - start) : left;
    *terminated = nul != nullptr;
    pos_ += nul ? len + 1 : len;
    return std::string_view(start, len);
  }

  // n UTF-16 units in the byte order asked for.
  std::u16string ReadUtf16LE(size_t units) {
    std::u16string s;
    if (units > (size_ - pos_) / 2 || !need(units * 2)) {
      failed_ = true;
      return s;
    }
    s.resize(units);
    ReadU16LEArray(s.data(), units);
    return s;
  }
  std::u16string ReadUtf16BE(size_t units) {
    std::u16string s;
    if (units > (size_ - pos_) / 2 || !need(units * 2)) {
      failed_ = true;
      return s;
    }
    s.resize(units);
    for (size_t i = 0; i < units; ++i) s[i] = char16_t(ReadU16BE());
    return s;
  }

  // A sub-reader over the next n bytes, which this reader skips.
  ByteReader Sub(size_t n) {
    if (!need(n)) return ByteReader();
    ByteReader r(data_ + pos_, n);
    pos_ += n;
    return r;
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool failed_ = false;
};

// The matching writer: appends fixed-width fields in the byte order asked
// for. Used by the data kit and by tests that build fixtures.
class ByteWriter {
 public:
  std::string& bytes() { return out_; }
  const std::string& bytes() const { return out_; }
  size_t size() const { return out_.size(); }

  void U8(uint8_t v) { out_.push_back(char(v)); }
  void U16LE(uint16_t v) { U8(uint8_t(v)); U8(uint8_t(v >> 8)); }
  void U16BE(uint16_t v) { U8(uint8_t(v >> 8)); U8(uint8_t(v)); }
  void U32LE(uint32_t v) { U16LE(uint16_t(v)); U16LE(uint16_t(v >> 16)); }
  void U32BE(uint32_t v) { U16BE(uint16_t(v >> 16)); U16BE(uint16_t(v)); }
  void Bytes(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
  void Zeros(size_t n) { out_.append(n, '\0'); }
  // A fixed field of n bytes: the text, cut or padded with zeros.
  void FixedString(const std::string& s, size_t n) {
    size_t k = s.size() < n ? s.size() : n;
    out_.append(s, 0, k);
    Zeros(n - k);
  }
  void CString(const std::string& s) { out_.append(s); U8(0); }
  // Overwrites 4 bytes at an earlier position (for sizes known later).
  void PatchU32LE(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = char(uint8_t(v >> (8 * i)));
  }
  void PatchU32BE(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out_[at + i] = char(uint8_t(v >> (24 - 8 * i)));
  }

 private:
  std::string out_;
};
