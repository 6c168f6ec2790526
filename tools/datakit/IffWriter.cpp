/*
 * Builds nested blocks in one output buffer, with a stack of open blocks whose top decides what
 * may come next. Opening a block leaves a zero size field that closing patches, so blocks must
 * close in reverse order of opening. After the first error every later open, write and close does
 * nothing, so a caller can check once at the end.
 */
#include "tools/datakit/IffWriter.h"

#include <cstring>

bool IffWriter::fail(const char* what) {
  if (error_.empty()) error_ = what;
  return false;
}

// Chunks hold data only; FORMs hold blocks only.
bool IffWriter::inChunk(const char* what) {
  if (!ok()) return false;
  if (open_.empty() || open_.back().isForm) return fail(what);
  return true;
}

void IffWriter::openBlock(bool isForm, IffTag tag) {
  if (!ok()) return;
  if (!open_.empty() && !open_.back().isForm) {
    fail(isForm ? "FORM begun inside a CHUNK" : "CHUNK begun inside a CHUNK");
    return;
  }
  out_.U32BE(isForm ? kIffForm : tag);
  open_.push_back({out_.size(), isForm, tag});
  out_.U32BE(0);
  // Written after the size field, so the type counts towards the size: an empty FORM has size 4.
  if (isForm) out_.U32BE(tag);
}

void IffWriter::beginForm(IffTag type) { openBlock(true, type); }

void IffWriter::beginChunk(IffTag tag) { openBlock(false, tag); }

bool IffWriter::closeBlock(bool isForm, const char* what) {
  if (!ok()) return false;
  if (open_.empty() || open_.back().isForm != isForm) return fail(what);
  Open b = open_.back();
  size_t size = out_.size() - (b.sizeAt + 4);
  if (size > 0xFFFFFFFFu) return fail("block larger than 4 GB");
  out_.PatchU32BE(b.sizeAt, uint32_t(size));
  // Added after the size is patched, so 5 data bytes record size 5 but take 6. A FORM's contents
  // are already even.
  if (!isForm && (size & 1)) out_.U8(0);
  open_.pop_back();
  return true;
}

bool IffWriter::endForm() { return closeBlock(true, "endForm without an open FORM"); }

bool IffWriter::endChunk() { return closeBlock(false, "endChunk without an open CHUNK"); }

void IffWriter::chunk(IffTag tag, const void* data, size_t size) {
  beginChunk(tag);
  writeBytes(data, size);
  endChunk();
}

void IffWriter::writeInt32(int32_t value, bool bigEndian) {
  if (!inChunk("data written outside a CHUNK")) return;
  if (bigEndian)
    out_.U32BE(uint32_t(value));
  else
    out_.U32LE(uint32_t(value));
}

void IffWriter::writeU16LE(uint16_t value) {
  if (inChunk("data written outside a CHUNK")) out_.U16LE(value);
}

void IffWriter::writeString(const std::string& text) {
  if (!inChunk("data written outside a CHUNK")) return;
  // A zero inside the text would end it early for the reader.
  out_.CString(std::string(text.c_str()));
}

void IffWriter::writeUtf16String(const std::u16string& text) {
  if (!inChunk("data written outside a CHUNK")) return;
  for (char16_t c : text) {
    // Stops at the first zero unit, as writeString does.
    if (c == 0) break;
    out_.U16LE(uint16_t(c));
  }
  out_.U16LE(0);
}

void IffWriter::writeBytes(const void* data, size_t size) {
  if (!inChunk("data written outside a CHUNK")) return;
  // An empty write may pass null data, since Bytes is then not called.
  if (size) out_.Bytes(data, size);
}
