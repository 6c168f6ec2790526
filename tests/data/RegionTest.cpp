/*
 * Builds regions.mul files of three versions byte by byte, loads them through RegionManager and
 * checks the table that results. RegionBytes collects the records and saves them into the test's
 * temporary folder, which the fixture has made the data folder. RegionManager is shared by the
 * tests, so the fixture shuts it down before and after each one. Further tests cover bad or
 * missing files, the search for the goto command and the files the kit writes.
 */
#include <cstring>
#include <string>
#include <vector>

#include "app/KOReport.h"
#include "data/GameFiles.h"
#include "data/Regions.h"
#include "support/TestSupport.h"
#include "tools/datakit/RegionWriter.h"

namespace {

// regions.mul records built byte by byte from the layouts.
struct RegionBytes {
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  // Low byte first, the byte order of the file.
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  // A text field is always 40 bytes, padded with zeros; a text of 40 characters or more is cut
  // there and has no closing zero.
  void Text(const char* s) {
    size_t n = strlen(s);
    for (size_t i = 0; i < 40; ++i) U8(i < n ? uint8_t(s[i]) : 0);
  }
  // The part every version has: 58 bytes.
  void Common(const char* name, int16_t number, int16_t base) {
    // 40 bytes of name, 2 of number, 6 * 2 of values and 4 that are skipped make the 58.
    Text(name);
    U16(uint16_t(number));
    // The six values count up from the base, so a base of 100 puts 103 in values[3].
    for (int i = 0; i < 6; ++i) U16(uint16_t(base + i));
    for (int i = 0; i < 4; ++i) U8(0x77);   // not kept
  }
  // 58 + 40 + 2 + 2 + 1 = 103 bytes.
  void V1(const char* name, int16_t number, int16_t base, const char* text, uint8_t flag) {
    Common(name, number, base);
    Text(text);
    U16(1001);
    U16(1002);
    U8(flag);
  }
  // 58 + 40 + 3 * 2 + 1 + 2 = 107 bytes; the flag stands between the third extra value and the
  // further one.
  void V2(const char* name, int16_t number, int16_t base, const char* text, uint8_t flag) {
    Common(name, number, base);
    Text(text);
    U16(2001);
    U16(2002);
    U16(2003);
    U8(flag);
    U16(2004);
  }
  void Save(const std::string& path) const { plat::WriteWholeFile(path, bytes.data(), bytes.size()); }
};

class RegionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gamefiles::SetDataFolder(dir.path());
    RegionManager::shutdown();
  }
  void TearDown() override {
    RegionManager::shutdown();
    gamefiles::SetDataFolder("");
  }
  test::TempFolder dir;
};

// A first uint16 below 0xFACE belongs to the first record's name.
TEST_F(RegionTest, Version0IsReadFromTheStart) {
  RegionBytes f;
  // Read low byte first, these two bytes are 0xFACD, one below the lowest mark.
  char name[41] = "\xCD\xFA"
                  "Marsh";
  f.Common(name, 5, 10);
  f.Common("Hill", 6, 20);
  // Two records of 58 bytes and no mark in front.
  ASSERT_EQ(f.bytes.size(), 116u);
  f.Save(dir.file("regions.mul"));
  RegionManager::readRegionsIntoMemory();
  EXPECT_EQ(RegionManager::FileVersion(), 0);
  const RegionRecord* r = RegionManager::GetRegion(5);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->name, name);
  EXPECT_EQ(r->values[0], 10);
  EXPECT_EQ(r->values[5], 15);
  // Version 0 has no such fields, so they must come out empty or zero.
  EXPECT_EQ(r->text, "");
  EXPECT_EQ(r->extra[0], 0);
  EXPECT_EQ(r->flag, 0);
  EXPECT_EQ(RegionManager::GetRegion(6)->name, "Hill");
  EXPECT_EQ(RegionManager::RegionCount(), 2);
}

TEST_F(RegionTest, Version1RecordsFollowTheMark) {
  RegionBytes f;
  f.U16(0xFACE);
  f.V1("Harbour", 0, 100, "Welcome", 0xAB);
  // 8191 is the highest number the table takes; 8192 is ignored in a later test.
  f.V1("Docks", 8191, 200, "Mind the ropes", 7);
  ASSERT_EQ(f.bytes.size(), 2u + 2 * 103);
  f.Save(dir.file("regions.mul"));
  RegionManager::readRegionsIntoMemory();
  EXPECT_EQ(RegionManager::FileVersion(), 1);
  const RegionRecord* r = RegionManager::GetRegion(0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->name, "Harbour");
  EXPECT_EQ(r->text, "Welcome");
  EXPECT_EQ(r->values[3], 103);
  EXPECT_EQ(r->extra[0], 1001);
  EXPECT_EQ(r->extra[1], 1002);
  // Only two extra values are stored in version 1, so the third and the further value stay zero.
  EXPECT_EQ(r->extra[2], 0);
  EXPECT_EQ(r->flag, 0xAB);
  EXPECT_EQ(r->further, 0);
  EXPECT_EQ(RegionManager::GetRegion(8191)->text, "Mind the ropes");
}

TEST_F(RegionTest, Version2RecordsCarryEveryField) {
  RegionBytes f;
  // One above the version 1 mark selects version 2.
  f.U16(0xFACF);
  f.V2("Vale", 12, 300, "Quiet", 9);
  ASSERT_EQ(f.bytes.size(), 2u + 107);
  f.Save(dir.file("regions.mul"));
  RegionManager::readRegionsIntoMemory();
  EXPECT_EQ(RegionManager::FileVersion(), 2);
  const RegionRecord* r = RegionManager::GetRegion(12);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->extra[0], 2001);
  EXPECT_EQ(r->extra[1], 2002);
  EXPECT_EQ(r->extra[2], 2003);
  EXPECT_EQ(r->flag, 9);
  EXPECT_EQ(r->further, 2004);
}

TEST_F(RegionTest, LaterRecordReplacesTruncatedIsDroppedOutOfRangeIgnored) {
  RegionBytes f;
  // A mark above 0xFACF is still read with the version 2 layout.
  f.U16(0xFFFF);
  f.V2("Old", 3, 0, "", 0);
  f.V2("Outside", 8192, 0, "", 0);
  f.V2("Negative", -1, 0, "", 0);
  f.V2("New", 3, 0, "", 0);
  f.V2("Cut", 4, 0, "", 0);
  // 104 of the 107 bytes remain, and a partly read record must not enter the table.
  for (int i = 0; i < 3; ++i) f.bytes.pop_back();   // the last record is cut short
  f.Save(dir.file("regions.mul"));
  RegionManager::readRegionsIntoMemory();
  EXPECT_EQ(RegionManager::GetRegion(3)->name, "New");
  EXPECT_EQ(RegionManager::GetRegion(4), nullptr);
  EXPECT_EQ(RegionManager::GetRegion(8192), nullptr);
  EXPECT_EQ(RegionManager::GetRegion(-1), nullptr);
  // Of the five records only number 3 remains, counted once although it was read twice.
  EXPECT_EQ(RegionManager::RegionCount(), 1);
  // The 4 fits the cut record both by its place in the file, counted from 0, and by its region
  // number.
  EXPECT_NE(std::string(KOReport::lastText()).find("ends inside record 4"), std::string::npos)
      << KOReport::lastText();
}

TEST_F(RegionTest, MissingFileIsOneWarningAndAnEmptyTable) {
  RegionManager::readRegionsIntoMemory();
  EXPECT_STREQ(KOReport::lastText(), "RegionManager::readRegionsIntoMemory: cannot open file 'regions.mul'.\n");
  EXPECT_EQ(RegionManager::RegionCount(), 0);
  EXPECT_EQ(RegionManager::FileVersion(), -1);
}

TEST_F(RegionTest, OneByteFileReadsNothing) {
  // One byte cannot hold the 16-bit mark.
  test::WriteText(dir.file("regions.mul"), "x");
  RegionManager::readRegionsIntoMemory();
  EXPECT_EQ(RegionManager::RegionCount(), 0);
}

TEST_F(RegionTest, StartupFindsTheGotoCommand) {
  const SpeechCommandEntry withGoto[] = {{0, "help"}, {4, "goto"}, {-1, nullptr}};
  const SpeechCommandEntry without[] = {{0, "help"}, {-1, nullptr}};
  RegionManager::startup(withGoto);
  // The index is the entry's place in the table, not its number 4; the entry with the null name
  // ends the table.
  EXPECT_EQ(RegionManager::RegionCommandIndex(), 1);
  // A second startup must clear the index found by the first.
  RegionManager::startup(without);
  EXPECT_EQ(RegionManager::RegionCommandIndex(), -1);
  RegionManager::startup(nullptr);
  EXPECT_EQ(RegionManager::RegionCommandIndex(), -1);
}

TEST_F(RegionTest, KitFilesOfEveryVersionLoad) {
  for (int version = 0; version <= 2; ++version) {
    ASSERT_TRUE(datakit::WriteRegions(dir.path(), 21, version));
    // startup loads the file itself, so each pass replaces the table of the version before.
    RegionManager::startup(nullptr);
    EXPECT_EQ(RegionManager::FileVersion(), version);
    EXPECT_EQ(RegionManager::RegionCount(), int(datakit::kKitRegionCount));
    for (size_t i = 0; i < datakit::kKitRegionCount; ++i) {
      const RegionRecord* r = RegionManager::GetRegion(datakit::kKitRegions[i].number);
      ASSERT_NE(r, nullptr);
      EXPECT_EQ(r->name, datakit::kKitRegions[i].name);
      // Version 0 has no text field, while each kit region has a text in the other versions.
      EXPECT_EQ(r->text.empty(), version == 0);
    }
  }
}

}  // namespace
