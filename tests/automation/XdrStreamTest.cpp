// The automation stream's encodings, byte for byte, and its buffer: growth
// by quarters, reads from the front, and reads past the end refused.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "automation/xdr/XdrStream.h"
#include "automation/xdr/XdrValues.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes still unread, so after a read it shows only what is left, and later writes do
// not change the copy.
Bytes Held(const XdrStream& s) { return Bytes(s.Data(), s.Data() + s.Size()); }

// The count is the text's own length, without the padding: five letters count 5 but take 4 + 8 =
// 12 bytes. A null text is the count -1 with nothing after it, which keeps it apart from the empty
// text's count 0.
TEST(XdrStream, TextsAndOpaqueBlocksAreCountedAndPaddedToFour) {
  struct Case {
    const char* name;
    const char* text;
    Bytes expected;
  } cases[] = {
      {"three letters", "abc", {0, 0, 0, 3, 'a', 'b', 'c', 0}},
      {"four letters", "abcd", {0, 0, 0, 4, 'a', 'b', 'c', 'd'}},
      {"five letters", "abcde", {0, 0, 0, 5, 'a', 'b', 'c', 'd', 'e', 0, 0, 0}},
      {"empty", "", {0, 0, 0, 0}},
      {"absent", nullptr, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    XdrStream s;
    s.WriteString(c.text);
    EXPECT_EQ(Held(s), c.expected) << c.name;
    // The null case stops here, since strlen needs a real pointer.
    if (c.text) {
      XdrStream opaque;
      opaque.WriteOpaque(c.text, uint32_t(std::strlen(c.text)));
      EXPECT_EQ(Held(opaque), c.expected) << c.name << " as an opaque block";
    }
  }
}

TEST(XdrStream, IntegersAreBigEndianAndBlobsKeepTheValuesOwnOrder) {
  XdrStream s;
  s.WriteInt(0x01020304).WriteInt(-2);
  EXPECT_EQ(Held(s), (Bytes{1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE}));

  XdrStream blobs;
  // No kind or length goes before a blob, and the expected order holds on a little-endian
  // processor.
  blobs.WriteBlob(XdrInt(0x01020304));
  EXPECT_EQ(Held(blobs), (Bytes{4, 3, 2, 1})) << "a 4-byte value as the processor holds it";
}

TEST(XdrStream, BlobsArePaddedByTheirWidth) {
  XdrPosition position(XdrPositionValue{0x0102, 0x0304, 0x0506});
  XdrRect rect(XdrRectValue{1, 2, 3, 4});
  XdrShort narrow(0xBEEF);
  XdrByte byte(0x5A);
  struct Case {
    const char* name;
    // A reference, so the values above must outlive the table.
    const XDRType& value;
    Bytes expected;
  } cases[] = {
      {"1 byte", byte, {0x5A, 0, 0, 0}},
      {"2 bytes", narrow, {0xEF, 0xBE, 0, 0}},
      {"6 bytes", position, {0x02, 0x01, 0x04, 0x03, 0x06, 0x05, 0, 0}},
      {"16 bytes", rect, {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    XdrStream s;
    s.WriteBlob(c.value);
    EXPECT_EQ(Held(s), c.expected) << c.name;
  }
}

// Each step adds a quarter of the current capacity: 1024 + 256 = 1280, then + 320 = 1600, + 400 =
// 2000, + 500 = 2500. An exact fit does not grow, and 1281 bytes take two steps in one write.
TEST(XdrStream, CapacityGrowsByQuartersUntilTheDataFits) {
  struct Case {
    uint32_t bytes;
    uint32_t capacity;
  } cases[] = {
      {0, 1024}, {1024, 1024}, {1025, 1280}, {1100, 1280}, {1281, 1600}, {2000, 2000}, {2001, 2500},
  };
  for (const Case& c : cases) {
    XdrStream s;
    const Bytes data(c.bytes, 0x11);
    s.Write(data.data(), uint32_t(data.size()));
    EXPECT_EQ(s.Capacity(), c.capacity) << c.bytes << " bytes at once";
    EXPECT_EQ(s.Size(), c.bytes);
  }
  // Byte by byte the same sizes are passed through.
  XdrStream s;
  std::vector<uint32_t> seen = {s.Capacity()};
  for (int i = 0; i < 2001; ++i) {
    const uint8_t b = uint8_t(i);
    s.Write(&b, 1);
    if (s.Capacity() != seen.back()) seen.push_back(s.Capacity());
  }
  EXPECT_EQ(seen, (std::vector<uint32_t>{1024, 1280, 1600, 2000, 2500}));
  // This last byte is the one that forced the growth from 2000 to 2500; 2000 cut to 8 bits is 208.
  EXPECT_EQ(s.Data()[2000], uint8_t(2000));
}

TEST(XdrStream, ReadingRemovesFromTheFront) {
  XdrStream s;
  s.WriteInt(21).WriteInt(0).WriteString("abc");
  int32_t command = 0;
  s.ReadInt(command);
  EXPECT_EQ(command, 21);
  EXPECT_EQ(Held(s), (Bytes{0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 0}));
  uint32_t handle = 1;
  s.ReadIntAlias(handle);
  EXPECT_EQ(handle, 0u);
  uint8_t four[4];
  EXPECT_EQ(s.Read(four, 4), 4u);
  // Four bytes are still held here (16 written, 12 read), so the 0 comes from the null
  // destination, which does not count as a failure.
  EXPECT_EQ(s.Read(nullptr, 4), 0u);
  EXPECT_FALSE(s.Failed());
}

TEST(XdrStream, AReadPastTheEndFailsAndYieldsZeros) {
  XdrStream s;
  s.Write("\x01\x02", 2);
  int32_t value = -1;
  s.ReadInt(value);
  EXPECT_TRUE(s.Failed());
  EXPECT_EQ(value, 0);
  EXPECT_EQ(s.Size(), 0u) << "the broken request is dropped";
  // The failure sticks, and a value written after it is not read.
  s.WriteInt(5);
  // The 5 stays in the stream while the failure stands, so it can still be read once the failure
  // is cleared.
  s.ReadInt(value);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(s.Size(), 4u);
  s.ClearFailure();
  s.ReadInt(value);
  EXPECT_EQ(value, 5);
}

TEST(XdrStream, CopiesAndTheSecondStreamHoldTheSameBytes) {
  XdrStream2 second;
  second.WriteString("abc");
  // The target is a plain XdrStream, and it takes over the capacity as well as the bytes.
  XdrStream copy(second);
  EXPECT_EQ(Held(copy), Held(second));
  EXPECT_EQ(copy.Capacity(), second.Capacity());
  XdrStream moved(std::move(copy));
  EXPECT_EQ(Held(moved), Held(second));
  // A stream emptied by a move is usable again.
  copy.WriteInt(1);
  EXPECT_EQ(Held(copy), (Bytes{0, 0, 0, 1}));
  EXPECT_EQ(copy.Capacity(), XdrStream::kInitialCapacity);
}

}  // namespace
