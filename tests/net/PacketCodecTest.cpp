/*
 * Tests the packet codec from the length table up. A row in the table decides whether a packet is
 * fixed or variable, and so how long its header is; the builder lays out that header, appends
 * fields and keeps the length right, and SendPacket hands the result to whatever NetServices sits
 * in the slot. In the other direction a PacketView limits raw bytes to one packet, and the readers
 * move a position held by the caller, counted from the first byte after the header. The view
 * itself remembers the first read that ran past its end.
 */
#include <gtest/gtest.h>

#include <functional>

#include "app/KOReport.h"
#include "net/NetServices.h"
#include "net/PacketCodec.h"

namespace {

// Ids 0x00 to 0xD9 have rows, which is 218 ids, and the counts of fixed and variable rows must add
// up to that: 136 + 82.
TEST(PacketTable, EveryRowIsFixedOrVariableAndIdsPastTheTableHaveNone) {
  int fixed = 0, variable = 0;
  // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int id = 0; id < 256; ++id) {
    const uint16_t word = PacketTableLengthWord(uint8_t(id));
    if (id >= 0xDA) {
      EXPECT_FALSE(PacketHasRow(uint8_t(id))) << id;
      EXPECT_EQ(word, 0) << id;
      EXPECT_EQ(PacketHeaderSize(uint8_t(id)), 0u) << id;
      continue;
    }
    ASSERT_TRUE(PacketHasRow(uint8_t(id)));
    if (word == kPacketVariable) {
      ++variable;
      // The id byte and a two-byte length word; a fixed packet has the id alone.
      EXPECT_EQ(PacketHeaderSize(uint8_t(id)), 3u);
    } else {
      ++fixed;
      EXPECT_GE(word, 1) << id;
      // The variable marker shares the word with real lengths, so a fixed length has to stay below
      // it.
      EXPECT_LT(word, kPacketVariable) << id;
      EXPECT_EQ(PacketHeaderSize(uint8_t(id)), 1u);
    }
  }
  EXPECT_EQ(fixed, 136);
  EXPECT_EQ(variable, 82);
  EXPECT_EQ(PacketTableRowCount(), 218);
}

// The word counts the whole packet with its id: 0x06 has 5, which is the id and one four-byte int.
TEST(PacketTable, RowsOfPacketsTheClientBuilds) {
  const struct { uint8_t id; uint16_t word; } rows[] = {
      {0x00, 104}, {0x02, 7}, {0x06, 5}, {0x08, 14}, {0x2C, 2}, {0x33, 2}, {0x35, 653}, {0x44, 713},
      {0x72, 5},   {0x73, 2}, {0x9C, 309}, {0xC5, 203}, {0xD9, 204}, {0x12, kPacketVariable},
      {0x71, kPacketVariable}, {0xBF, kPacketVariable}, {0xD8, kPacketVariable}};
  // The cast makes a failure print the id as a number; a uint8_t would be streamed as a character.
  for (const auto& row : rows) EXPECT_EQ(PacketTableLengthWord(row.id), row.word) << int(row.id);
}

TEST(PacketBuilder, VariableLengthWordFollowsTheWritesAndIsBigEndian) {
  PacketBuilder p;
  PacketBegin(p, 0xBF);
  // The length word is already right before any field is written: 3 is the bare header.
  EXPECT_EQ(p.bytes(), (ClientPacket{0xBF, 0x00, 0x03}));
  PacketWriteShort(p, 0x1234);
  PacketWriteInt(p, 0xA1B2C3D4);
  // 3 header bytes, 2 for the short and 4 for the int make 9.
  EXPECT_EQ(p.Finish(), (ClientPacket{0xBF, 0x00, 0x09, 0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4}));
  EXPECT_EQ(PacketGetLength(p.bytes()), 9);
}

// Text goes the other way round from the big-endian shorts and ints: 0x20AC is written AC 20. Two
// units take 4 bytes, so the length is 3 + 4 = 7, with nothing added for a terminator.
TEST(PacketBuilder, UnicodeIsWrittenLowByteFirstWithoutTerminator) {
  PacketBuilder p(0xAD);
  const char16_t text[] = u"A\u20AC";
  PacketWriteUnicode(p, text, 2);
  EXPECT_EQ(p.Finish(), (ClientPacket{0xAD, 0x00, 0x07, 'A', 0x00, 0xAC, 0x20}));
}

TEST(PacketBuilder, FixedPacketIsExactlyItsRowLong) {
  PacketBuilder report(0xD9);
  PacketWriteInt(report, 7);
  const ClientPacket finished = report.Finish();
  ASSERT_EQ(finished.size(), 204u);
  // The int fills bytes 1 to 4 with its high byte first, so the 7 lands in byte 4. The rest of the
  // row is filled with zeros up to byte 203.
  EXPECT_EQ(finished[4], 7);
  EXPECT_EQ(finished[203], 0);
  EXPECT_EQ(PacketGetLength(finished), 204);
}

// Each packet keeps its own write position, so two fixed packets built at
// the same time do not disturb each other.
TEST(PacketBuilder, InterleavedBuildersStayApart) {
  PacketBuilder first(0x06), second(0x2C);
  PacketWriteByte(second, 2);
  PacketWriteInt(first, 0x01020304);
  EXPECT_EQ(first.Finish(), (ClientPacket{0x06, 1, 2, 3, 4}));
  EXPECT_EQ(second.Finish(), (ClientPacket{0x2C, 2}));
}

// A fixed packet is limited by its row, a variable one by what its 16-bit length word can hold.
// The write that would cross the limit is left out and only sets the overflow flag, so the bytes
// before it stay as they were.
TEST(PacketBuilder, WritesPastWhatTheLengthCanSayOverflow) {
  PacketBuilder fixed(0x2C);
  PacketWriteByte(fixed, 1);
  EXPECT_FALSE(fixed.overflowed());
  PacketWriteByte(fixed, 2);
  EXPECT_TRUE(fixed.overflowed());
  EXPECT_EQ(fixed.Finish(), (ClientPacket{0x2C, 1}));

  PacketBuilder variable(0x12);
  // With the 3 header bytes this fills the packet to exactly 0xFFFF, the last length that still
  // fits.
  std::vector<uint8_t> big(kMaxPacketLength - 3, 'x');
  PacketWriteBytes(variable, big.data(), big.size());
  EXPECT_FALSE(variable.overflowed());
  EXPECT_EQ(PacketGetLength(variable.bytes()), 0xFFFF);
  PacketWriteByte(variable, 0);
  EXPECT_TRUE(variable.overflowed());
  EXPECT_EQ(variable.position(), kMaxPacketLength);
}

// Keeps a copy of each packet, so the test can look at it after the builder is done.
struct CapturingNet : NetServices {
  std::vector<ClientPacket> sent;
  bool SendPacket(const ClientPacket& packet) override {
    sent.push_back(packet);
    return true;
  }
};

TEST(PacketBuilder, SendPacketQueuesTheFinishedPacketAndRefusesAnOverflowed) {
  CapturingNet net;
  NetServicesSlot::Set(&net);
  PacketBuilder keepAlive(0x73);
  EXPECT_TRUE(SendPacket(keepAlive));
  PacketBuilder broken(0x73);
  // The row of 0x73 is 2 bytes long, leaving one byte after the id, and a short needs two.
  PacketWriteShort(broken, 1);
  EXPECT_FALSE(SendPacket(broken));
  // The slot outlives this test while net is a local, so it is emptied before the ASSERT below,
  // which could return early.
  NetServicesSlot::Set(nullptr);
  ASSERT_EQ(net.sent.size(), 1u);
  // No field was written to this packet; Finish supplied the zero.
  EXPECT_EQ(net.sent[0], (ClientPacket{0x73, 0x00}));
}

TEST(PacketReaders, FixedSizeReadsStopAtThePacketEnd) {
  const uint8_t bytes[] = {0x06, 0x11, 0x22, 0x33, 0x44};
  const PacketView p(bytes, sizeof bytes);
  int32_t pos = 0;
  uint32_t value = 0;
  EXPECT_TRUE(PacketReadInt(p, pos, value));
  EXPECT_EQ(value, 0x11223344u);
  EXPECT_EQ(pos, 4);

  // Starts at 9 so that the 0 below proves the failed read cleared the value rather than left it
  // alone.
  uint8_t byte = 9;
  EXPECT_FALSE(PacketReadByte(p, pos, byte));
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(pos, 4);

  // One payload byte is left at position 3. The short takes none of it: the value is 0 and the
  // position stays put.
  pos = 3;
  uint16_t word = 9;
  EXPECT_FALSE(PacketReadShort(p, pos, word));
  EXPECT_EQ(word, 0);
  EXPECT_EQ(pos, 3);

  pos = -1;
  EXPECT_FALSE(PacketReadByte(p, pos, byte));
  EXPECT_EQ(pos, -1);
}

// The view ends where the length word says, not where the buffer does, so the four 0xEE bytes
// cannot be reached.
TEST(PacketReaders, VariablePacketOfLengthThreeHasNoPayload) {
  const uint8_t bytes[] = {0xBF, 0x00, 0x03, 0xEE, 0xEE, 0xEE, 0xEE};
  const PacketView p(bytes, sizeof bytes);
  EXPECT_EQ(p.size(), 3u);
  int32_t pos = 0;
  uint8_t b = 0;
  uint16_t s = 0;
  uint32_t i = 0;
  EXPECT_FALSE(PacketReadByte(p, pos, b));
  EXPECT_FALSE(PacketReadShort(p, pos, s));
  EXPECT_FALSE(PacketReadInt(p, pos, i));
  EXPECT_EQ(pos, 0);
}

// The length word 7 leaves a payload of 4 bytes. From position 1 three remain, found at bytes + 4
// (3 header bytes plus 1); asking for four would take in the 0xEE behind the packet, and gives
// nothing at all rather than a shorter run.
TEST(PacketReaders, BytesStopAtThePacketEnd) {
  const uint8_t bytes[] = {0xBF, 0x00, 0x07, 1, 2, 3, 4, 0xEE};
  const PacketView p(bytes, sizeof bytes);
  int32_t pos = 1;
  const uint8_t* ptr = nullptr;
  EXPECT_EQ(PacketReadBytes(p, pos, ptr, 3), 3u);
  EXPECT_EQ(ptr, bytes + 4);
  EXPECT_EQ(pos, 4);
  pos = 1;
  EXPECT_EQ(PacketReadBytes(p, pos, ptr, 4), 0u);
  EXPECT_EQ(ptr, nullptr);
  EXPECT_EQ(pos, 1);
}

// The view covers 9 bytes, so the payload is "ab", a zero and "cde"; the 'X' and the last zero lie
// outside. The position steps over a terminator that is there, from 0 to 3, and otherwise stops at
// the end, 6, where a further read gives empty text.
TEST(PacketReaders, StringEndsAtItsTerminatorOrAtThePacketEnd) {
  const uint8_t bytes[] = {0xBF, 0x00, 0x09, 'a', 'b', 0, 'c', 'd', 'e', 'X', 0};
  const PacketView p(bytes, sizeof bytes);
  int32_t pos = 0;
  std::string_view text;
  PacketReadString(p, pos, text);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(pos, 3);
  PacketReadString(p, pos, text);
  EXPECT_EQ(text, "cde");  // no terminator before the end: stops there
  EXPECT_EQ(pos, 6);
  PacketReadString(p, pos, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(pos, 6);
}

// The length word 8 leaves the final zero outside the packet, so "no" has no end within it. Since
// the caller gets a plain C string, the read fails with a null pointer instead of handing out text
// that runs on past the packet.
TEST(PacketReaders, BoundedStringNeedsATerminatorInsideThePacket) {
  const uint8_t bytes[] = {0xBF, 0x00, 0x08, 'h', 'i', 0, 'n', 'o', 0};
  const PacketView p(bytes, sizeof bytes);
  int32_t pos = 0;
  const char* text = nullptr;
  EXPECT_TRUE(PacketReadStringBounded(p, pos, text));
  EXPECT_STREQ(text, "hi");
  EXPECT_EQ(pos, 3);
  EXPECT_FALSE(PacketReadStringBounded(p, pos, text));
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(pos, 3);
}

TEST(PacketReaders, ViewIsCutToTheGivenBytesAndTheHeader) {
  const uint8_t cutHeader[] = {0xBF, 0x00};
  EXPECT_EQ(PacketView(cutHeader, sizeof cutHeader).header(), 2u);
  // The word claims 0x4000 bytes, but only 4 were given, and the smaller number wins.
  const uint8_t longWord[] = {0xBF, 0x40, 0x00, 1};
  EXPECT_EQ(PacketView(longWord, sizeof longWord).size(), 4u);
  const uint8_t noRow[] = {0xEE, 1, 2};
  const PacketView p(noRow, sizeof noRow);
  EXPECT_EQ(p.header(), 0u);
  EXPECT_EQ(PacketGetLength(noRow, sizeof noRow), 0);
}

// Each reader once on {'a', 'b', 0, 'c'} after the header: whether it read
// past the end, and where the view says the first such read began.
TEST(PacketReaders, TheViewRemembersTheFirstReadPastTheEnd) {
  const uint8_t bytes[] = {0xBF, 0x00, 0x07, 'a', 'b', 0, 'c'};
  struct Case {
    const char* name;
    int32_t pos;
    std::function<void(const PacketView&, int32_t&)> read;
    bool pastEnd;
    // Bytes the failed read asked for. Plain text past the end reports 0, and bounded text at
    // position 3 reports 2, one more than the single byte left there.
    size_t width;
  };
  const Case cases[] = {
      {"byte inside", 3, [](const PacketView& p, int32_t& pos) { uint8_t v; PacketReadByte(p, pos, v); }, false, 0},
      {"byte at the end", 4, [](const PacketView& p, int32_t& pos) { uint8_t v; PacketReadByte(p, pos, v); }, true, 1},
      {"short over the end", 3, [](const PacketView& p, int32_t& pos) { uint16_t v; PacketReadShort(p, pos, v); },
       true, 2},
      {"int inside", 0, [](const PacketView& p, int32_t& pos) { uint32_t v; PacketReadInt(p, pos, v); }, false, 0},
      {"int over the end", 1, [](const PacketView& p, int32_t& pos) { uint32_t v; PacketReadInt(p, pos, v); }, true,
       4},
      {"negative pos", -1, [](const PacketView& p, int32_t& pos) { uint8_t v; PacketReadByte(p, pos, v); }, true, 1},
      {"bytes to the end", 1,
       [](const PacketView& p, int32_t& pos) { const uint8_t* at; PacketReadBytes(p, pos, at, 3); }, false, 0},
      {"bytes over the end", 1,
       [](const PacketView& p, int32_t& pos) { const uint8_t* at; PacketReadBytes(p, pos, at, 4); }, true, 4},
      {"text running to the end", 3,
       [](const PacketView& p, int32_t& pos) { std::string_view t; PacketReadString(p, pos, t); }, false, 0},
      {"empty text at the end", 4,
       [](const PacketView& p, int32_t& pos) { std::string_view t; PacketReadString(p, pos, t); }, false, 0},
      {"text past the end", 5,
       [](const PacketView& p, int32_t& pos) { std::string_view t; PacketReadString(p, pos, t); }, true, 0},
      {"bounded text ended", 0,
       [](const PacketView& p, int32_t& pos) { const char* t; PacketReadStringBounded(p, pos, t); }, false, 0},
      {"bounded text without its end", 3,
       [](const PacketView& p, int32_t& pos) { const char* t; PacketReadStringBounded(p, pos, t); }, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh view for each case, because the record stays with the view and would carry over.
    const PacketView p(bytes, sizeof bytes);
    int32_t pos = c.pos;
    c.read(p, pos);
    EXPECT_EQ(p.readPastEnd(), c.pastEnd);
    // With no overrun the position is 0, which an overrun at 0 would give too; readPastEnd tells
    // the two apart.
    EXPECT_EQ(p.firstPastEnd().at, c.pastEnd ? c.pos : 0);
    EXPECT_EQ(p.firstPastEnd().width, c.width);
  }
}

// The record is only a record: the reads after one past the end read what is
// there as before, and the first overrun stays the one reported.
TEST(PacketReaders, ReadsAfterOnePastTheEndAreUnchangedAndTheFirstIsReported) {
  const uint8_t bytes[] = {0xBF, 0x00, 0x06, 0x12, 0x34, 0x56};
  const PacketView p(bytes, sizeof bytes);
  int32_t pos = 1;
  uint32_t wide = 7;
  // Two bytes remain at position 1 and the int needs four. The position stays at 1, so the short
  // below still reads 0x34 0x56.
  EXPECT_FALSE(PacketReadInt(p, pos, wide));
  EXPECT_EQ(wide, 0u);
  uint16_t word = 0;
  EXPECT_TRUE(PacketReadShort(p, pos, word));
  EXPECT_EQ(word, 0x3456);
  pos = 0;
  uint8_t byte = 0;
  EXPECT_TRUE(PacketReadByte(p, pos, byte));
  EXPECT_EQ(byte, 0x12);
  // A second overrun, at another position and width; the report below must still name byte 1 and 4
  // bytes.
  pos = 9;
  EXPECT_FALSE(PacketReadByte(p, pos, byte));

  EXPECT_TRUE(ReportReadPastEnd(p, "HandleSomething"));
  EXPECT_STREQ(KOReport::lastText(),
               "HandleSomething: packet 0xBF holds 3 bytes of fields; its field at byte 1 (4 bytes) is past the end "
               "and read as 0.\n");
  // A new view over the same bytes starts without a record, so the report returns false.
  const PacketView whole(bytes, sizeof bytes);
  pos = 0;
  EXPECT_TRUE(PacketReadShort(whole, pos, word));
  EXPECT_FALSE(whole.readPastEnd());
  EXPECT_FALSE(ReportReadPastEnd(whole, "HandleSomething"));
}

// Position 3 equals the payload size and is valid with nothing remaining, while 4 and -1 fail.
// Unlike a failed read, a failed look leaves no record on the view.
TEST(PacketReaders, ReaderAtPosLooksWithoutReading) {
  const uint8_t bytes[] = {0xBF, 0x00, 0x06, 1, 2, 3};
  const PacketView p(bytes, sizeof bytes);
  EXPECT_EQ(PacketReaderAt(p, 1).remaining(), 2u);
  EXPECT_EQ(PacketReaderAt(p, 1).current(), bytes + 4);
  EXPECT_EQ(PacketReaderAt(p, 3).remaining(), 0u);
  EXPECT_TRUE(PacketReaderAt(p, 4).failed());
  EXPECT_TRUE(PacketReaderAt(p, -1).failed());
  EXPECT_FALSE(p.readPastEnd());
}

}  // namespace
