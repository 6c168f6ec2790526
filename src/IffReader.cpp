#include "src/IffReader.h"

#include <cstdarg>
#include <cstring>

#include "app/KOReport.h"
#include "src/ByteReader.h"

namespace {

// The name of this source in the "no current data" report.
constexpr const char* kSourceName = "Iff";

// Appends to a zero-terminated line held in a buffer of size bytes, after
// its current text; whatever does not fit is cut. Appending after the text
// (not after the last write) keeps a zero byte inside a piece, such as a
// tag character 0, from hiding the pieces that follow it.
void Append(char* line, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Append(char* line, size_t size, const char* format, ...) {
  size_t len = strnlen(line, size);
  if (len + 1 >= size) return;
  va_list args;
  va_start(args, format);
  vsnprintf(line + len, size - len, format, args);
  va_end(args);
}

char TagChar(IffTag tag, int i) { return char(uint8_t(tag >> (24 - 8 * i))); }

}  // namespace

Iff::Iff(const uint8_t* buffer, size_t size)
    : stackCapacity_(kInitialStackCapacity),
      data_(buffer),
      size_(buffer ? size : 0),
      stack_(size_t(kInitialStackCapacity)) {}

Iff::~Iff() {
  fileName_.clear();
  hasFileName_ = false;
  stack_.clear();
  stackCapacity_ = 0;
  data_ = nullptr;
  size_ = position_ = 0;
  lastFormSize_ = lastChunkSize_ = 0;
  depth_ = 0;
}

void Iff::setFileName(const char* name) {
  hasFileName_ = name != nullptr;
  fileName_ = name ? name : "";
}

size_t Iff::limit() const { return depth_ > 0 ? stack_[size_t(depth_ - 1)].end() : size_; }

IffTag Iff::tagAt(size_t at, size_t end) const {
  if (!data_ || at > end || end - at < 4) return 0;
  ByteReader r(data_ + at, 4);
  return r.ReadU32BE();
}

IffTag Iff::getCurrentTag() const { return tagAt(position_, limit()); }

const uint8_t* Iff::getCurrentPosition() const { return data_ ? data_ + position_ : nullptr; }

bool Iff::noCurrentData() const {
  if (data_) return false;
  KOReport::fatal("FILE:%s, Function:Iff::isForm: no current data!\n", kSourceName);
}

bool Iff::isForm(IffTag tag) {
  if (noCurrentData()) return false;
  if (getCurrentTag() != kIffForm) return false;
  // The form type sits after "FORM" and the size, inside the same block.
  if (limit() - position_ < 12) return false;
  return tag == 0 || tag == tagAt(position_ + 8, limit());
}

bool Iff::isChunk(IffTag tag) {
  if (noCurrentData()) return false;
  if (tag == 0) return false;
  return getCurrentTag() == tag;
}

bool Iff::push(IffTag tag, const char* what, size_t headerSize, uint32_t minSize,
               const char* function) {
  if (depth_ >= kMaxDepth) {
    char text[96];
    snprintf(text, sizeof text, "nesting deeper than %d blocks", int(kMaxDepth));
    error(function, text, 1);
    return false;
  }
  size_t room = limit() - position_;   // at least the 4 bytes of the tag
  if (room < headerSize) {
    char text[96];
    snprintf(text, sizeof text, "%s header cut short: expected %zu bytes, found %zu", what,
             headerSize, room);
    error(function, text, 1);
    return false;
  }
  ByteReader sizeField(data_ + position_ + 4, 4);
  uint32_t size = sizeField.ReadU32BE();
  // The block must lie inside the block around it; a larger size would have
  // every later read run past the buffer.
  if (size < minSize || size > room - 8) {
    char text[128];
    snprintf(text, sizeof text, "%s size %u does not fit: expected %u to %zu", what, unsigned(size),
             unsigned(minSize), room - 8);
    error(function, text, 1);
    return false;
  }
  if (depth_ >= stackCapacity_) {
    stackCapacity_ *= 2;
    stack_.resize(size_t(stackCapacity_));
  }
  IffEntry& e = stack_[size_t(depth_)];
  e = IffEntry{};
  e.start = position_;
  e.size = size;
  for (int i = 0; i < 4; ++i) e.tag[i] = TagChar(tag, i);
  position_ += headerSize;
  ++depth_;
  return true;
}

bool Iff::refuse(const char* function, const char* text, IffTag tag, bool namesTag) {
  char line[96];
  if (namesTag)
    snprintf(line, sizeof line, "%s '%c%c%c%c'", text, TagChar(tag, 0), TagChar(tag, 1),
             TagChar(tag, 2), TagChar(tag, 3));
  else
    snprintf(line, sizeof line, "%s", text);
  error(function, line, 1);
  return false;
}

bool Iff::enterForm(IffTag tag) {
  static const char* const kFunction = "bool Iff::enterForm (IffTag tag)";
  if (noCurrentData()) return false;
  if (!isForm(tag)) return refuse(kFunction, "Cannot enter FORM", tag, true);
  if (!push(tagAt(position_ + 8, limit()), "FORM", 12, 4, kFunction)) return false;
  lastFormSize_ = stack_[size_t(depth_ - 1)].size;
  return true;
}

bool Iff::enterChunk(IffTag tag) {
  static const char* const kFunction = "bool Iff::enterChunk (IffTag tag)";
  if (noCurrentData()) return false;
  if (!isChunk(tag)) return refuse(kFunction, "Cannot enter CHUNK", tag, true);
  if (!push(tag, "CHUNK", 8, 0, kFunction)) return false;
  lastChunkSize_ = stack_[size_t(depth_ - 1)].size;
  return true;
}

bool Iff::exitChunk(IffTag tag, int check) {
  static const char* const kFunction = "bool Iff::exitChunk (IffTag tag)";
  if (depth_ <= 0) return refuse(kFunction, "depth <= 0. Cannot exit CHUNK", tag, tag != 0);
  const IffEntry e = stack_[size_t(depth_ - 1)];
  if (check == 1 && position_ != e.end()) error(kFunction, "extra data in CHUNK", 1);
  --depth_;
  // The pad byte of an odd chunk belongs to the block around it; a writer
  // that left it out of that block's size gets the block's end instead.
  position_ = e.end() + (e.size & 1);
  if (position_ > limit()) position_ = limit();
  return true;
}

bool Iff::exitForm(IffTag tag) {
  static const char* const kFunction = "bool Iff::exitForm (IffTag tag)";
  if (depth_ <= 0) return refuse(kFunction, "depth <= 0. Cannot exit FORM", tag, tag != 0);
  --depth_;
  position_ = stack_[size_t(depth_)].end();
  return true;
}

bool Iff::atEndOfForm() const {
  if (depth_ <= 0) return false;
  return position_ == limit();
}

uint32_t Iff::charsLeft() {
  if (depth_ <= 0) {
    error("unsigned int Iff::charsLeft (void)", "depth <= 0", 1);
    return 0;
  }
  return uint32_t(limit() - position_);
}

size_t Iff::roomForRead(size_t need, const char* function) {
  size_t left = charsLeft();
  if (depth_ <= 0 || left < need) error(function, "At end of CHUNK. Not enough data ?", 1);
  // Only reached when the report returned: the read stays inside the block
  // (the buffer at depth 0).
  return limit() - position_;
}

void Iff::readString(char* buffer, size_t bufferSize) {
  static const char* const kFunction = "void Iff::readString";
  size_t room = roomForRead(1, kFunction);
  const uint8_t* p = data_ ? data_ + position_ : nullptr;
  size_t len = 0;
  while (len < room && p[len] != 0) ++len;
  if (len == room && room > 0) error(kFunction, "At end of CHUNK. Not enough data ?", 1);
  if (buffer && bufferSize > 0) {
    size_t copy = len < bufferSize - 1 ? len : bufferSize - 1;
    if (copy) memcpy(buffer, p, copy);
    buffer[copy] = 0;
    if (copy < len) {
      char text[96];
      snprintf(text, sizeof text, "String of %zu bytes cut to %zu.", len, copy);
      error(kFunction, text, 0);
    }
  }
  position_ += len < room ? len + 1 : room;
}

int32_t Iff::readInt32(int bigEndian) {
  size_t room = roomForRead(4, "int Iff::readInt32");
  if (room < 4) {
    position_ += room;
    return 0;
  }
  ByteReader r(data_ + position_, 4);
  position_ += 4;
  return bigEndian ? r.ReadS32BE() : r.ReadS32LE();
}

void Iff::error(const char* function, const char* text, int fatal) {
  char line[kErrorLineSize];
  line[0] = 0;
  Append(line, sizeof line, "File:%s, Path:", hasFileName_ ? fileName_.c_str() : "(null)");
  // The path, outermost first. One too long for half the line keeps its
  // outer blocks and the innermost one, with "/..." for those between, so
  // that the text of the report still shows.
  size_t pathLength = 0;
  for (int32_t i = 0; i < depth_; ++i) pathLength += 1 + strlen(stack_[size_t(i)].tag);
  if (pathLength <= kErrorLineSize / 2) {
    for (int32_t i = 0; i < depth_; ++i) Append(line, sizeof line, "/%s", stack_[size_t(i)].tag);
  } else {
    const char* innermost = stack_[size_t(depth_ - 1)].tag;
    size_t used = 4 + 1 + strlen(innermost);
    for (int32_t i = 0; i < depth_ - 1; ++i) {
      size_t n = 1 + strlen(stack_[size_t(i)].tag);
      if (used + n > kErrorLineSize / 2) break;
      Append(line, sizeof line, "/%s", stack_[size_t(i)].tag);
      used += n;
    }
    Append(line, sizeof line, "/.../%s", innermost);
  }
  Append(line, sizeof line, ": %s", text ? text : "");
  // The bytes at the position as they are, even past the innermost block;
  // past the buffer they show as zero.
  IffTag here = tagAt(position_, size_);
  Append(line, sizeof line, " Tag at current position = '%c%c%c%c'.", TagChar(here, 0),
         TagChar(here, 1), TagChar(here, 2), TagChar(here, 3));
  if (fatal)
    KOReport::fatal("%s %s\n", line, function ? function : "");
  else
    KOReport::warning("%s %s\n", line, function ? function : "");
}
