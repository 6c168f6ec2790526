// A data file mapped for one reading: its bytes, an empty file, a missing one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/GameFiles.h"
#include "platform/platform.h"
#include "support/TestSupport.h"

namespace {

TEST(GameFilesMap, HoldsTheFilesBytesUntilItGoes) {
  test::TempFolder folder;
  const std::vector<uint8_t> bytes = {1, 2, 3, 250, 0, 7};
  ASSERT_TRUE(plat::WriteWholeFile(folder.file("some.mul"), bytes.data(), bytes.size()));
  // A count of 0 leaves a file with no bytes, which exists on disk and so must map differently
  // from the missing one.
  ASSERT_TRUE(plat::WriteWholeFile(folder.file("empty.mul"), bytes.data(), 0));
  {
    const gamefiles::MappedFile file(folder.file("some.mul"));
    ASSERT_TRUE(file.ok());
    // The bytes are copied out and compared before the block ends and takes the mapping with it.
    EXPECT_EQ(std::vector<uint8_t>(file.data(), file.data() + file.size()), bytes);
  }
  const gamefiles::MappedFile empty(folder.file("empty.mul"));
  EXPECT_TRUE(empty.ok());
  EXPECT_EQ(empty.size(), 0u);
  const gamefiles::MappedFile missing(folder.file("missing.mul"));
  // Both sizes are 0, so only ok() tells a missing file from an empty one.
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(missing.size(), 0u);
  EXPECT_EQ(missing.data(), nullptr);
}

}  // namespace
