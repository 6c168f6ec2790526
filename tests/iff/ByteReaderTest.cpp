/*
 * Checks the bounded reader over a byte buffer, and the writer paired with it, on small literal
 * arrays. Each read moves one shared position, so the expected values depend on the order of the
 * calls. A read that cannot be met marks the reader failed, and later reads then yield zero.
 */
#include "src/ByteReader.h"
#include "support/TestSupport.h"

TEST(ByteReader, ReadsBothByteOrders) {
  const uint8_t b[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFF, 0xFE};
  ByteReader r(b, sizeof b);
  EXPECT_EQ(r.ReadU16LE(), 0x0201);
  EXPECT_EQ(r.ReadU16BE(), 0x0304);
  EXPECT_EQ(r.ReadU32LE(), 0x08070605u);
  // The reads take 2 + 2 + 4 + 2 bytes, which uses up all ten, so atEnd holds without a failure.
  EXPECT_EQ(r.ReadS16BE(), int16_t(0xFFFE));
  EXPECT_TRUE(r.atEnd());
  EXPECT_TRUE(r.ok());
}

TEST(ByteReader, ShortReadFailsAndStaysFailed) {
  const uint8_t b[] = {1, 2, 3};
  ByteReader r(b, sizeof b);
  EXPECT_EQ(r.ReadU32BE(), 0u);
  EXPECT_TRUE(r.failed());
  EXPECT_EQ(r.ReadU8(), 0);   // even though a byte is left
  EXPECT_EQ(r.remaining(), 0u);
}

TEST(ByteReader, StringsAreBounded) {
  const uint8_t b[] = {'a', 'b', 0, 'x', 'y', 'z', 'w'};
  ByteReader r(b, sizeof b);
  EXPECT_EQ(r.ReadCString(8), "ab");
  EXPECT_EQ(r.ReadCString(8), "");   // no terminator before the end
  EXPECT_TRUE(r.failed());

  ByteReader f(b, sizeof b);
  // A fixed field consumes its full five bytes though the text stops at the zero.
  EXPECT_EQ(f.ReadFixedString(5), "ab");
  EXPECT_EQ(f.position(), 5u);
  ByteReader tooLong(b + 3, 4);
  EXPECT_EQ(tooLong.ReadCString(2), "");
  EXPECT_TRUE(tooLong.failed());
}

TEST(ByteReader, Utf16CountBeyondTheEndFails) {
  const uint8_t b[] = {'h', 0, 'i', 0};
  ByteReader r(b, sizeof b);
  EXPECT_EQ(r.ReadUtf16LE(2), u"hi");
  ByteReader big(b, sizeof b);
  // 2^62 units would need 2^63 bytes, and four are there.
  EXPECT_TRUE(big.ReadUtf16LE(size_t(1) << 62).empty());
  EXPECT_TRUE(big.failed());
}

TEST(ByteReader, WordArraysReadWholeOrNotAtAll) {
  const uint8_t b[] = {0x34, 0x12, 0xCD, 0xAB, 0x01};
  ByteReader r(b, sizeof b);
  uint16_t words[3] = {7, 7, 7};
  EXPECT_TRUE(r.ReadU16LEArray(words, 2));
  EXPECT_EQ(words[0], 0x1234);
  EXPECT_EQ(words[1], 0xABCD);
  EXPECT_EQ(r.position(), 4u);
  // One byte is left: a word more fails and writes nothing.
  EXPECT_FALSE(r.ReadU16LEArray(words + 2, 1));
  EXPECT_EQ(words[2], 7);
  EXPECT_TRUE(r.failed());
  ByteReader huge(b, sizeof b);
  EXPECT_FALSE(huge.ReadU16LEArray(words, size_t(1) << 62));
}

TEST(ByteWriter, RoundTripsThroughTheReader) {
  ByteWriter w;
  w.U32BE(0xA1B2C3D4);
  w.U16LE(0x1234);
  w.FixedString("name", 6);
  // Patching offset 0 replaces the big-endian word in place, so the size stays 4 + 2 + 6 = 12.
  w.PatchU32LE(0, 7);
  ByteReader r(reinterpret_cast<const uint8_t*>(w.bytes().data()), w.size());
  EXPECT_EQ(r.ReadU32LE(), 7u);
  EXPECT_EQ(r.ReadU16LE(), 0x1234);
  EXPECT_EQ(r.ReadFixedString(6), "name");
  EXPECT_TRUE(r.atEnd());
}
