// Typed values of automation commands. The library sends a kind before each
// argument: 0 an XDR integer, 1 a text, 2 the value's raw bytes (its width,
// in the order it is held, then padding). One class per carried type; they
// differ only in their width, and the text class owns its text.
#pragma once

#include <cstdint>
#include <cstring>

#include "automation/xdr/XdrStream.h"

enum XdrKind : int32_t { kXdrKindInteger = 0, kXdrKindText = 1, kXdrKindRaw = 2 };

class XDRType {
 public:
  virtual ~XDRType() = default;
  // Fills the value from the stream according to the kind the library sent.
  virtual void Set(XdrStream& stream, int32_t kind) = 0;
  virtual uint32_t GetSize() const = 0;
  virtual void* GetData() = 0;
  const void* GetData() const { return const_cast<XDRType*>(this)->GetData(); }
};

// What a text sent for a fixed-width value ends in. The client installs one
// that shows the box and ends the process; without one the stream is only
// marked failed.
using XdrTypeFaultHandler = void (*)(const char* caption, const char* text);
void SetXdrTypeFaultHandler(XdrTypeFaultHandler handler);
extern const char kXdrTypeFaultCaption[];
extern const char kXdrTypeFaultText[];

// Shared by every fixed-width class: kind 0 stores the integer over the
// first four bytes (fewer for narrower values), kind 2 reads the width and
// its padding, kind 1 is the library's fault, any other kind fails the
// stream.
constexpr uint32_t kXdrMaxWidth = 16;
void XdrSetFixed(XdrStream& stream, int32_t kind, void* data, uint32_t width);

template <typename T, typename Carried>
class XdrFixed final : public XDRType {
 public:
  XdrFixed() = default;
  explicit XdrFixed(const T& value) : value_(value) {}

  static_assert(sizeof(T) <= kXdrMaxWidth);
  void Set(XdrStream& stream, int32_t kind) override { XdrSetFixed(stream, kind, &value_, sizeof(T)); }
  uint32_t GetSize() const override { return sizeof(T); }
  void* GetData() override { return &value_; }

  const T& Get() const { return value_; }
  void Put(const T& value) { value_ = value; }

 private:
  T value_{};
};

struct XdrPositionValue {
  int16_t x = 0, y = 0, z = 0;
};
struct XdrRectValue {
  int32_t x = 0, y = 0, width = 0, height = 0;
};
static_assert(sizeof(XdrPositionValue) == 6 && sizeof(XdrRectValue) == 16);

// 32-bit numbers and flags.
using XdrInt = XdrFixed<int32_t, struct XdrIntCarried>;
using XdrUInt = XdrFixed<uint32_t, struct XdrUIntCarried>;
using XdrFlag = XdrFixed<uint32_t, struct XdrFlagCarried>;
using XdrSerial = XdrFixed<uint32_t, struct XdrSerialCarried>;
using XdrCount = XdrFixed<int32_t, struct XdrCountCarried>;
using XdrIndex = XdrFixed<int32_t, struct XdrIndexCarried>;
using XdrCoord = XdrFixed<int32_t, struct XdrCoordCarried>;
using XdrLength = XdrFixed<uint32_t, struct XdrLengthCarried>;
using XdrVolume = XdrFixed<int32_t, struct XdrVolumeCarried>;
using XdrAddress = XdrFixed<uint32_t, struct XdrAddressCarried>;
using XdrColor = XdrFixed<uint32_t, struct XdrColorCarried>;
using XdrTime = XdrFixed<uint32_t, struct XdrTimeCarried>;
using XdrSkillValue = XdrFixed<int32_t, struct XdrSkillValueCarried>;
using XdrMessageNumber = XdrFixed<uint32_t, struct XdrMessageNumberCarried>;
using XdrDirection = XdrFixed<int32_t, struct XdrDirectionCarried>;
using XdrKey = XdrFixed<int32_t, struct XdrKeyCarried>;
using XdrId = XdrFixed<uint32_t, struct XdrIdCarried>;
using XdrCode = XdrFixed<int32_t, struct XdrCodeCarried>;
// Handles of client objects (32-bit tokens).
using XdrObjectHandle = XdrFixed<uint32_t, struct XdrObjectHandleCarried>;
using XdrPlayerHandle = XdrFixed<uint32_t, struct XdrPlayerHandleCarried>;
using XdrWindowHandle = XdrFixed<uint32_t, struct XdrWindowHandleCarried>;
using XdrElementHandle = XdrFixed<uint32_t, struct XdrElementHandleCarried>;
using XdrHtmlHandle = XdrFixed<uint32_t, struct XdrHtmlHandleCarried>;
using XdrJournalHandle = XdrFixed<uint32_t, struct XdrJournalHandleCarried>;
using XdrListHandle = XdrFixed<uint32_t, struct XdrListHandleCarried>;
using XdrMacroHandle = XdrFixed<uint32_t, struct XdrMacroHandleCarried>;
using XdrMacroActionHandle = XdrFixed<uint32_t, struct XdrMacroActionHandleCarried>;
using XdrTextHandle = XdrFixed<uint32_t, struct XdrTextHandleCarried>;
using XdrBlockHandle = XdrFixed<uint32_t, struct XdrBlockHandleCarried>;
// Truth values and bytes.
using XdrBool = XdrFixed<uint8_t, struct XdrBoolCarried>;
using XdrByte = XdrFixed<uint8_t, struct XdrByteCarried>;
// 16-bit numbers: graphics, hues, skill and song numbers.
using XdrShort = XdrFixed<uint16_t, struct XdrShortCarried>;
// A map position (x, y, z) and a window rectangle (x, y, width, height).
using XdrPosition = XdrFixed<XdrPositionValue, struct XdrPositionCarried>;
using XdrRect = XdrFixed<XdrRectValue, struct XdrRectCarried>;

// An 8-bit text owned by the value (null until one is read). It reads a
// length whatever the kind; a length of -1 or one beyond the bytes held
// fails the stream and allocates nothing.
class XdrText final : public XDRType {
 public:
  XdrText() = default;
  XdrText(const XdrText&) = delete;
  XdrText& operator=(const XdrText&) = delete;
  ~XdrText() override;

  void Set(XdrStream& stream, int32_t kind) override;
  // The width of the pointer field as the library sees it.
  uint32_t GetSize() const override { return 4; }
  void* GetData() override { return &text_; }

  const char* Get() const { return text_; }
  // The bytes the library sent, zero bytes among them (a raw block).
  uint32_t Length() const { return length_; }

 private:
  char* text_ = nullptr;
  uint32_t length_ = 0;
};
