#include "automation/xdr/XdrValues.h"

#include <algorithm>
#include <bit>

static_assert(std::endian::native == std::endian::little,
              "a value sent as kind 0 lands in the low bytes of the value field");

const char kXdrTypeFaultCaption[] = "XDRType::Set";
const char kXdrTypeFaultText[] =
    "The operation failed because the HIVE attempted to pop a string into a non-string type.\n"
    "The HIVE server will now be terminated.";

namespace {
XdrTypeFaultHandler g_faultHandler = nullptr;
}

void SetXdrTypeFaultHandler(XdrTypeFaultHandler handler) { g_faultHandler = handler; }

void XdrSetFixed(XdrStream& stream, int32_t kind, void* data, uint32_t width) {
  switch (kind) {
    case kXdrKindInteger: {
      int32_t value = 0;
      stream.ReadInt(value);
      if (stream.Failed()) return;
      // The integer's bytes as the processor holds them: a narrow value
      // keeps the low bits, a position takes x and y, a rectangle its x.
      std::memcpy(data, &value, std::min<uint32_t>(width, 4));
      return;
    }
    case kXdrKindRaw: {
      // Read aside first: a value cut short stays as it was.
      uint8_t bytes[kXdrMaxWidth];
      stream.Read(bytes, width);
      stream.Read(nullptr, XdrPadding(width));
      if (!stream.Failed()) std::memcpy(data, bytes, width);
      return;
    }
    case kXdrKindText:
      // The library broke the command's contract; the handler (the
      // client's: a box, then the end of the process) does not return.
      if (g_faultHandler) g_faultHandler(kXdrTypeFaultCaption, kXdrTypeFaultText);
      stream.Fail();
      return;
    default:
      stream.Fail();
      return;
  }
}

XdrText::~XdrText() { delete[] text_; }

void XdrText::Set(XdrStream& stream, int32_t kind) {
  (void)kind;  // a text is read as one whatever the library called it
  int32_t length = 0;
  stream.ReadInt(length);
  if (stream.Failed()) return;
  // Nothing is allocated from a length the stream cannot hold.
  if (length < 0 || uint32_t(length) > stream.Size()) {
    stream.Fail();
    return;
  }
  const uint32_t n = uint32_t(length);
  char* text = new char[n + 1];
  stream.Read(text, n);
  text[n] = 0;
  delete[] text_;
  text_ = text;
  length_ = n;
  stream.Read(nullptr, XdrPadding(n));
}
