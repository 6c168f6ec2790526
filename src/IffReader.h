// The IFF block reader. Language files are nested FORM blocks holding CHUNK
// blocks; a loader walks one by entering a FORM of the type it expects,
// looking at the tag of the next block, entering, reading and leaving
// CHUNKs and leaving the FORM. The reader keeps a stack of the blocks
// entered so that every misstep is reported with the file name, the path of
// tags from the outermost block and the tag at the current position.
//
// Layouts read:
//   FORM  "FORM", u32 BE size (form type + contents), form type, blocks...
//   CHUNK tag, u32 BE size (data bytes), data, one pad byte when size is odd
//
// The buffer is the caller's and is only read. Every read is bounded by the
// innermost block entered and by the buffer: entering a block whose size
// runs past the end of the block around it (or of the buffer) is reported
// and refused, so no later read can leave the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Four characters, the first in the most significant byte ("FORM" is
// 0x464F524D), so that a tag compares equal to the bytes read big-endian.
using IffTag = uint32_t;

constexpr IffTag IffTagOf(const char (&text)[5]) {
  return (IffTag(uint8_t(text[0])) << 24) | (IffTag(uint8_t(text[1])) << 16) |
         (IffTag(uint8_t(text[2])) << 8) | IffTag(uint8_t(text[3]));
}

constexpr IffTag kIffForm = IffTagOf("FORM");

// One block entered: its first byte (the "FORM" or the chunk tag) as an
// offset into the buffer, its size field and its tag (the form type of a
// FORM), kept zero-terminated so that messages print it as text.
struct IffEntry {
  size_t start = 0;
  uint32_t size = 0;
  char tag[5] = {};

  // The byte after the block (no pad byte).
  size_t end() const { return start + 8 + size; }
};

class Iff {
 public:
  static constexpr int32_t kInitialStackCapacity = 64;
  // The stack doubles from 64 entries as blocks nest deeper, up to this
  // depth; real files nest three or four deep, so a deeper file is broken
  // and is reported rather than allowed to grow the stack without end.
  static constexpr int32_t kMaxDepth = 1024;
  // The error line is built in a buffer of this size (cut, never overrun).
  static constexpr size_t kErrorLineSize = 1024;

  Iff(const uint8_t* buffer, size_t size);
  ~Iff();
  Iff(const Iff&) = delete;
  Iff& operator=(const Iff&) = delete;

  // The name shown in messages (a copy is kept).
  void setFileName(const char* name);

  // The four bytes at the position, first byte most significant; 0 when
  // fewer than four bytes are left in the innermost block.
  IffTag getCurrentTag() const;
  // The position; loaders that read a chunk's data in place use it together
  // with charsLeft. Null when the reader has no buffer.
  const uint8_t* getCurrentPosition() const;

  // True when the position holds "FORM" and tag is 0 or the form type.
  bool isForm(IffTag tag);
  // False for tag 0; else true when the four bytes at the position are tag.
  bool isChunk(IffTag tag);

  // Enter the FORM at the position (tag 0 enters any FORM) or the CHUNK
  // (tag 0 is refused). Both report a wrong block, a size that runs past
  // the block around it and nesting deeper than kMaxDepth.
  bool enterForm(IffTag tag);
  bool enterChunk(IffTag tag);
  // Leave the innermost block; tag is only for messages. With check == 1 a
  // chunk not read to its end is reported ("extra data in CHUNK").
  bool exitChunk(IffTag tag, int check);
  bool exitForm(IffTag tag);

  // True when the position is the end of the innermost block (false at
  // depth 0).
  bool atEndOfForm() const;
  // Bytes left in the innermost block; reported and 0 at depth 0.
  uint32_t charsLeft();

  // Copies the zero-terminated text at the position into buffer (at most
  // bufferSize - 1 characters and the terminator) and moves past it. A text
  // with no zero byte before the end of the block is reported; a longer
  // text than the buffer holds is cut with a warning.
  void readString(char* buffer, size_t bufferSize);
  // Reads four bytes, big-endian when bigEndian is non-zero, else
  // little-endian. Fewer than four bytes left: reported, 0.
  int32_t readInt32(int bigEndian);

  // Reports a misstep as one line: the file, the tag path, text and the tag
  // at the position; through KOReport::fatal when fatal, else a warning.
  void error(const char* function, const char* text, int fatal);

  int32_t depth() const { return depth_; }
  int32_t stackCapacity() const { return stackCapacity_; }
  uint32_t lastFormSize() const { return lastFormSize_; }
  uint32_t lastChunkSize() const { return lastChunkSize_; }
  // The position as an offset into the buffer.
  size_t offset() const { return position_; }
  const IffEntry& entry(int32_t i) const { return stack_[size_t(i)]; }

 private:
  // The end of the innermost block, or of the buffer at depth 0.
  size_t limit() const;
  // The tag at an offset when four bytes lie before end, else 0.
  IffTag tagAt(size_t at, size_t end) const;
  bool noCurrentData() const;
  // Reports text (with the four characters of tag when namesTag) as fatal;
  // false.
  bool refuse(const char* function, const char* text, IffTag tag, bool namesTag);
  bool push(IffTag tag, const char* what, size_t headerSize, uint32_t minSize, const char* function);
  // Room check of the reads: reports when fewer than need bytes are left.
  size_t roomForRead(size_t need, const char* function);

  int32_t stackCapacity_ = 0;
  std::string fileName_;
  bool hasFileName_ = false;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t position_ = 0;
  uint32_t lastFormSize_ = 0;
  uint32_t lastChunkSize_ = 0;
  std::vector<IffEntry> stack_;
  int32_t depth_ = 0;
};
