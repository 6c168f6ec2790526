// Writes IFF files in the layout the client's IFF reader reads: FORM blocks
// ("FORM", u32 BE size, form type, blocks) holding CHUNK blocks (tag, u32 BE
// size, data, a zero pad byte when the size is odd). Sizes are filled in
// when a block is closed; a FORM's size counts the pad bytes of the chunks
// inside it, so the reader's pad step never leaves the FORM.
//
// Misuse (data outside a chunk, a block inside a chunk, closing the wrong
// kind of block, a block over 4 GB) is not written: the writer records the
// first such mistake in error() and ok() turns false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/ByteReader.h"
#include "src/IffReader.h"

class IffWriter {
 public:
  void beginForm(IffTag type);
  bool endForm();
  void beginChunk(IffTag tag);
  bool endChunk();
  // A whole chunk at once.
  void chunk(IffTag tag, const void* data, size_t size);

  // Data of the open chunk.
  void writeInt32(int32_t value, bool bigEndian);
  void writeU16LE(uint16_t value);
  // The text and its zero byte (the reader's readString layout).
  void writeString(const std::string& text);
  // UTF-16 little-endian units and a zero unit.
  void writeUtf16String(const std::u16string& text);
  void writeBytes(const void* data, size_t size);

  bool ok() const { return error_.empty(); }
  // ok and every block closed: the bytes are a whole file.
  bool complete() const { return ok() && open_.empty(); }
  const std::string& error() const { return error_; }
  int depth() const { return int(open_.size()); }

  const std::string& bytes() const { return out_.bytes(); }
  std::vector<uint8_t> data() const { return std::vector<uint8_t>(bytes().begin(), bytes().end()); }

 private:
  struct Open {
    size_t sizeAt;   // offset of the size field
    bool isForm;
    IffTag tag;
  };

  bool fail(const char* what);
  bool inChunk(const char* what);
  void openBlock(bool isForm, IffTag tag);
  bool closeBlock(bool isForm, const char* what);

  ByteWriter out_;
  std::vector<Open> open_;
  std::string error_;
};
