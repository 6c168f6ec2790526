// The skill names read from the data files' skill records.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "data/CDHDCache.h"
#include "data/DataTestSupport.h"
#include "data/FileManager.h"
#include "options/SkillNames.h"
#include "tools/datakit/RecordWriter.h"
#include "windows/SkillStore.h"

namespace {

class SkillNamesTest : public datatest::DataFixture {
 protected:
  // The data files of windows tests run before in this program are closed,
  // so that this installation's are the ones read.
  void SetUp() override {
    CDHDCache::shutdown();
    FileManager::shutdown();
    DataFixture::SetUp();
  }
  void TearDown() override {
    g_SkillNames = SkillNameTable();
    DataFixture::TearDown();
  }
};

TEST_F(SkillNamesTest, MissingRecordsLeaveNoGapsAndTheOrderIsAlphabetical) {
  // Records 3 and 7 are taken out of the index.
  std::string index = kit.files.at("skills.idx").bytes;
  ASSERT_GE(index.size(), 8u * 12u);
  for (size_t record : {3u, 7u}) memset(index.data() + record * 12, 0xFF, 4);
  Write("skills.idx", index);
  ASSERT_TRUE(Start());

  LoadSkillNames();
  ASSERT_EQ(g_SkillNames.count, datakit::kKitSkillCount - 2);
  EXPECT_STREQ(g_SkillNames.names[2], datakit::KitSkillName(2));
  EXPECT_STREQ(g_SkillNames.names[3], datakit::KitSkillName(4));
  EXPECT_STREQ(g_SkillNames.names[6], datakit::KitSkillName(8));
  EXPECT_EQ(g_SkillNames.flags[3], datakit::KitSkillFlags(4));

  const uint8_t* order = SkillNameOrder();
  std::set<int> seen;
  for (int i = 0; i < g_SkillNames.count; ++i) {
    ASSERT_LT(order[i], g_SkillNames.count);
    seen.insert(order[i]);
    if (i > 0) {
      EXPECT_LE(strcmp(g_SkillNames.names[order[i - 1]], g_SkillNames.names[order[i]]), 0);
    }
  }
  EXPECT_EQ(seen.size(), size_t(g_SkillNames.count));
}

}  // namespace
