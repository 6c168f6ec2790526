// Multi layouts from the kit's "multi.idx" / "multi.mul", and layouts the
// server sends turned into the file's layout.
#include "data/DataTestSupport.h"
#include "data/MultiLayouts.h"
#include "tools/datakit/RecordWriter.h"

namespace {

class MultiLayoutTest : public datatest::DataFixture {};

TEST_F(MultiLayoutTest, TheKitsLayoutsAreReadWholeAndAMissingOneIsNone) {
  ASSERT_TRUE(Start());
  MvizaRenager::startup();
  EXPECT_TRUE(datatest::LogContains("MvizaRenager::startup: begin.\n"));
  for (int32_t multi : {datakit::kKitHouseMulti, datakit::kKitBoatMulti}) {
    std::vector<MultiLayoutRecord> records;
    ASSERT_TRUE(MvizaRenager::getMultiComponents(multi, &records));
    // The expected records come from the kit's own table, so count, order and every field are
    // compared with what was written to the files.
    const std::vector<datakit::MultiRecord> want = datakit::KitMultiLayout(multi);
    ASSERT_EQ(records.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(records[i].graphic, want[i].graphic);
      EXPECT_EQ(std::make_tuple(records[i].x, records[i].y, records[i].z), std::make_tuple(want[i].x, want[i].y, want[i].z));
      EXPECT_EQ(records[i].flags, want[i].flags);
    }
  }
  std::vector<MultiLayoutRecord> none;
  // The number equal to the count and -1 lie just outside both ends of the valid range.
  EXPECT_FALSE(MvizaRenager::getMultiComponents(datakit::kKitMultiCount, &none));
  EXPECT_FALSE(MvizaRenager::getMultiComponents(-1, &none));
}

// One server record: graphic 0x1234, x -2, y 3, z -4, flags 1, big-endian.
const uint8_t kServerRecord[12] = {0x12, 0x34, 0xFF, 0xFE, 0x00, 0x03, 0xFF, 0xFC, 0x00, 0x00, 0x00, 0x01};
// The same record in the file's order, each field little-endian: x = -2 is FF FE from the server
// and FE FF here, and the flags take the last four bytes.
const uint8_t kFileRecord[12] = {0x34, 0x12, 0xFE, 0xFF, 0x03, 0x00, 0xFC, 0xFF, 0x01, 0x00, 0x00, 0x00};

TEST(MultiRecords, ServerRecordsAreConvertedWholeAndAPartialOneIsDropped) {
  struct Case {
    // The input length rounded down to a multiple of 12, so 30 and 35 both give 24 and 5 gives
    // nothing.
    size_t length;
    size_t converted;
  } cases[] = {{0, 0}, {5, 0}, {12, 12}, {24, 24}, {30, 24}, {35, 24}};
  std::vector<uint8_t> in;
  // Three records make 36 bytes, so the longest case, 35, stays inside the buffer.
  for (int i = 0; i < 3; ++i) in.insert(in.end(), kServerRecord, kServerRecord + 12);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::vector<uint8_t> out = ConvertMultiRecords(in.data(), c.length);
    ASSERT_EQ(out.size(), c.converted);
    for (size_t at = 0; at < out.size(); at += 12)
      EXPECT_EQ(std::vector<uint8_t>(out.begin() + ptrdiff_t(at), out.begin() + ptrdiff_t(at) + 12),
                std::vector<uint8_t>(kFileRecord, kFileRecord + 12));
  }
  // A null pointer gives an empty result even with a length that would hold two records.
  EXPECT_TRUE(ConvertMultiRecords(nullptr, 24).empty());
  // Reading the expected bytes back ties them to field values and shows that x and z keep their
  // sign.
  const std::vector<MultiLayoutRecord> read = ReadMultiLayout(kFileRecord, 12);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].graphic, 0x1234);
  EXPECT_EQ(read[0].x, -2);
  EXPECT_EQ(read[0].z, -4);
  EXPECT_EQ(read[0].flags, 1);
}

// A server layout of 30 bytes stores its two whole records and nothing else.
TEST_F(MultiLayoutTest, AServerLayoutIsStoredAsWholeRecordsOnly) {
  ASSERT_TRUE(Start());
  std::vector<uint8_t> sent;
  for (int i = 0; i < 2; ++i) sent.insert(sent.end(), kServerRecord, kServerRecord + 12);
  // Six stray bytes after 2 * 12 bring the layout to 30.
  sent.insert(sent.end(), {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
  StoreServerMultiLayout(7, 3, sent.data(), sent.size());
  int32_t length = 0, extra = 0;
  // The cache row is read directly first, to check the stored bytes and the extra value 3 before
  // the layout reader interprets them.
  const uint8_t* item = CDHDCache::GetCacheItem(kRowMultiIndex, kRowMulti, 7, &length, &extra);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(length, 24);
  EXPECT_EQ(extra, 3);
  std::vector<uint8_t> want(kFileRecord, kFileRecord + 12);
  want.insert(want.end(), kFileRecord, kFileRecord + 12);
  EXPECT_EQ(datatest::Bytes(item, length), want);
  std::vector<MultiLayoutRecord> records;
  ASSERT_TRUE(MvizaRenager::getMultiComponents(7, &records));
  EXPECT_EQ(records.size(), 2u);
}

}  // namespace
