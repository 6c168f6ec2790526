// The skill-group file: the written form and its size, the wide form read
// and written back narrow, the hostile forms (a count outside 1..12, names
// without terminators, indexes naming no group, short files) refused or
// mended without losing the groups held, and the group operations.
#include <gtest/gtest.h>

#include <cstring>

#include "src/ByteReader.h"
#include "windows/SkillGroups.h"
#include "windows/SkillValues.h"

namespace {

// Builds skill-group files as raw bytes or through WriteSkillGroups, reads them with
// ReadSkillGroups and checks the resulting store. Stores for the file tests are local, while the
// group operations work on the global g_SkillGroups, which their test resets at both ends because
// there is no fixture. The last test follows the skill change reports, which also keep state
// between calls and are reset around it.
std::vector<uint8_t> Bytes(const ByteWriter& w) { return std::vector<uint8_t>(w.bytes().begin(), w.bytes().end()); }

// A store with one made group beside the default one. Skill 51 is the last of the 52, so a reader
// or writer that stops one short shows up.
SkillGroupStore TwoGroups() {
  SkillGroupStore s;
  s.count = 2;
  // strncpy writes at most 16 bytes here; the seventeenth stays the zero it was and ends even a
  // name of full length.
  strncpy(s.names[1], "Combat", kGroupNameBytes - 1);
  s.group[5] = 1;
  s.group[51] = 1;
  return s;
}

// 4 bytes of count and 52 indexes of 4 bytes make 212. The first group's name is not written, so a
// second group adds just its own 17 bytes: 229.
TEST(SkillGroupsTest, TheDefaultStoreWritesTwoHundredTwelveBytes) {
  const std::vector<uint8_t> bytes = WriteSkillGroups(SkillGroupStore{});
  ASSERT_EQ(bytes.size(), 212u);
  EXPECT_EQ(bytes[0], 1);
  // The count is stored with the low byte first, so 1 leaves the other three bytes zero.
  EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
  EXPECT_EQ(WriteSkillGroups(TwoGroups()).size(), 4u + 17u + 208u);
}

TEST(SkillGroupsTest, AGroupOfSixteenCharactersSurvivesASaveAndALoad) {
  SkillGroupStore s = TwoGroups();
  // Fills all 16 usable characters and copies no terminator, the longest name the field can keep.
  memcpy(s.names[1], "ABCDEFGHIJKLMNOP", kGroupNameBytes - 1);
  const std::vector<uint8_t> bytes = WriteSkillGroups(s);
  SkillGroupStore read;
  EXPECT_EQ(ReadSkillGroups(bytes.data(), bytes.size(), &read), SkillGroupRead::kOk);
  EXPECT_EQ(read.count, 2);
  // This name is not in the file; it comes from the store being read into.
  EXPECT_STREQ(read.names[0], "Miscellaneous");
  EXPECT_STREQ(read.names[1], "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(read.group[5], 1);
  EXPECT_EQ(read.group[51], 1);
  EXPECT_EQ(read.group[6], 0);
}

TEST(SkillGroupsTest, TheWideFormIsReadNarrowKeepsSixteenUnitsAndIsWrittenBackNarrow) {
  ByteWriter w;
  // A first value of all ones marks the wide form, and the real count follows it.
  w.U32LE(0xFFFFFFFFu);
  w.U32LE(2);
  // All 17 units are used and none is zero. The unit 0x0169 does not fit a byte; its low byte 0x69
  // is the letter i.
  const char16_t name[17] = {u'M', u'a', u'g', 0x0169, u'c', u'k', u'l', u'm', u'n', u'o',
                             u'p', u'q', u'r', u's', u't', u'u', u'v'};
  for (char16_t c : name) w.U16LE(c);
  for (int i = 0; i < 52; ++i) w.U32LE(i == 3 ? 1 : 0);
  const std::vector<uint8_t> bytes = Bytes(w);
  SkillGroupStore read;
  ASSERT_EQ(ReadSkillGroups(bytes.data(), bytes.size(), &read), SkillGroupRead::kOk);
  EXPECT_EQ(read.count, 2);
  // The low byte of each unit; the seventeenth unit gives way to the end.
  EXPECT_EQ(std::string(read.names[1]), std::string("Mag\x69" "cklmnopqrstu"));
  EXPECT_EQ(read.group[3], 1);
  const std::vector<uint8_t> again = WriteSkillGroups(read);
  // 4 + 17 + 208 bytes again: the name has shrunk from 34 bytes to 17, and the file starts with
  // the count instead of the marker.
  EXPECT_EQ(again.size(), 229u);
  EXPECT_EQ(again[0], 2);
}

TEST(SkillGroupsTest, HostileFilesAreRefusedOrMendedWithoutLosingTheGroupsHeld) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    SkillGroupRead result;
    int32_t count;
  };
  // Takes the claimed count apart from the number of names really written, so the two can
  // disagree. The index goes to skill 7, all others get 0.
  auto file = [](int32_t count, size_t names, int32_t index) {
    ByteWriter w;
    w.U32LE(uint32_t(count));
    for (size_t n = 0; n < names; ++n) w.Bytes("XXXXXXXXXXXXXXXXX", 17);   // no terminator
    for (int i = 0; i < 52; ++i) w.U32LE(uint32_t(i == 7 ? index : 0));
    return Bytes(w);
  };
  const std::vector<uint8_t> whole = file(2, 1, 1);
  // The count in each row is the one expected in the store afterwards; 2 after a refusal is what
  // TwoGroups held before. The count of 13 comes with its 12 names, so nothing but the limit
  // speaks against it. The cut file ends 19 bytes into the indexes: 40 - 4 - 17.
  const Case cases[] = {
      {"a count of 0", file(0, 0, 0), SkillGroupRead::kBadCount, 2},
      {"a count of 13", file(13, 12, 0), SkillGroupRead::kBadCount, 2},
      {"a negative count", file(-5, 0, 0), SkillGroupRead::kBadCount, 2},
      {"a huge count", file(0x7FFFFFFF, 0, 0), SkillGroupRead::kBadCount, 2},
      {"an empty file", {}, SkillGroupRead::kShort, 2},
      {"names without an end", file(3, 2, 2), SkillGroupRead::kOk, 3},
      {"an index past the groups", file(2, 1, 9), SkillGroupRead::kOk, 2},
      {"a negative index", file(2, 1, -1), SkillGroupRead::kOk, 2},
      {"cut inside the indexes", std::vector<uint8_t>(whole.begin(), whole.begin() + 40),
       SkillGroupRead::kShort, 2},
  };
  for (const Case& c : cases) {
    // Each case starts from groups already held, or a refusal that wiped them would go unseen.
    SkillGroupStore store = TwoGroups();
    EXPECT_EQ(ReadSkillGroups(c.bytes.data(), c.bytes.size(), &store), c.result) << c.what;
    EXPECT_EQ(store.count, c.count) << c.what;
    // strnlen returns the full 17 when there is no terminator, so a smaller result proves the name
    // ends inside its field.
    for (int32_t g = 0; g < kMaxSkillGroups; ++g) EXPECT_LT(strnlen(store.names[g], kGroupNameBytes), kGroupNameBytes);
    // Whatever the result, no skill may point outside the groups, since the index is used to find
    // its group.
    for (int32_t index : store.group) {
      EXPECT_GE(index, 0) << c.what;
      EXPECT_LT(index, store.count) << c.what;
    }
    if (c.result == SkillGroupRead::kBadCount) {
      EXPECT_STREQ(store.names[1], "Combat") << c.what;
    }
  }
}

TEST(SkillGroupsTest, DeletingAGroupMovesItsSkillsHomeAndRenumbersTheGroupsAbove) {
  g_SkillGroups = SkillGroupStore{};
  ASSERT_TRUE(AddSkillGroup("One"));
  ASSERT_TRUE(AddSkillGroup("Two"));
  ASSERT_TRUE(AddSkillGroup("Three"));
  // Skill n goes to group n, so after group 2 is deleted each skill shows one case: below it
  // unchanged, in it sent to 0, above it one lower.
  g_SkillGroups.group[1] = 1;
  g_SkillGroups.group[2] = 2;
  g_SkillGroups.group[3] = 3;
  EXPECT_FALSE(DeleteSkillGroup(0));
  EXPECT_TRUE(DeleteSkillGroup(2));
  EXPECT_EQ(g_SkillGroups.count, 3);
  EXPECT_STREQ(g_SkillGroups.names[2], "Three");
  EXPECT_EQ(g_SkillGroups.group[1], 1);
  EXPECT_EQ(g_SkillGroups.group[2], 0);
  EXPECT_EQ(g_SkillGroups.group[3], 2);
  // An empty name is ignored and the old one stays.
  RenameSkillGroup(1, "");
  EXPECT_STREQ(g_SkillGroups.names[1], "One");
  RenameSkillGroup(1, "A name far longer than sixteen");
  EXPECT_EQ(strlen(g_SkillGroups.names[1]), 16u);
  // The loop ends when AddSkillGroup refuses, so this also checks that a full list returns false.
  while (AddSkillGroup("More")) {
  }
  EXPECT_EQ(g_SkillGroups.count, kMaxSkillGroups);
  g_SkillGroups = SkillGroupStore{};
}

TEST(SkillValuesTest, TenUpdatesOfATenthReportOnceAndNameTheLastStep) {
  ResetSkillReports();
  // The threshold is in tenths of a percent: 10 means that changes are reported once they add up
  // to 1.0%.
  SetSkillReportDiff(10);
  std::vector<std::string> shown;
  for (int step = 1; step <= 10; ++step) {
    const std::string text = ReportSkillChange(4, 500 + step - 1, 500 + step);
    if (!text.empty()) shown.push_back(text);
  }
  ASSERT_EQ(shown.size(), 1u);
  // The tenth step, from 509 to 510, brings the report. It names that step's 0.1% and not the 1.0%
  // gathered since the start.
  EXPECT_NE(shown[0].find("has increased by 0.1%.  It is now 51.0%."), std::string::npos) << shown[0];
  EXPECT_TRUE(ReportSkillChange(4, 510, 510).empty());
  // A single drop of 20 tenths passes the threshold by itself.
  EXPECT_NE(ReportSkillChange(4, 510, 490).find("has decreased by 2.0%.  It is now 49.0%."), std::string::npos);
  // Skills run from 0 to 51, so 52 is refused with an empty text.
  EXPECT_TRUE(ReportSkillChange(52, 0, 10).empty());
  ResetSkillReports();
}

}  // namespace
