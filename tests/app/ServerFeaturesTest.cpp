/*
 * Checks how flag words from the server, together with local facts, switch client features on.
 * Expansion animations need both a feature bit and their files, while character list flags drive
 * the list options and the server-kept configuration files. All of this is global state, so the
 * fixture puts it back to a known start before each test.
 */
#include "app/ServerConfigFiles.h"
#include "app/ServerFeatures.h"
#include "support/TestSupport.h"

namespace {

class ServerFeaturesTest : public testing::Test {
 protected:
  void SetUp() override {
    SetExpansionAnimFilesPresent(1, false);
    SetExpansionAnimFilesPresent(2, false);
    SetEditServerConfigured(false);
    ResetServerFeatures();
    SetCharacterListFlags(0);
  }
};

TEST_F(ServerFeaturesTest, BeforeAnyFeaturePacket) {
  EXPECT_EQ(GetServerFeatures(), 1u);
  EXPECT_TRUE(HasFeatureFlags(1));
  EXPECT_FALSE(HasFeatureFlags(0x18));
}

TEST_F(ServerFeaturesTest, ExpansionAnimationsNeedFilesAndBit) {
  // 0x18 is 0x10 plus 0x08. The later switch to 0x10 alone turns expansion 1 off with its files
  // still present, so that one depends on 0x08.
  SetServerFeatures(0x18);
  EXPECT_FALSE(IsExpansionAnimEnabled(1));   // bit set, files missing
  SetExpansionAnimFilesPresent(1, true);
  EXPECT_TRUE(IsExpansionAnimEnabled(1));
  EXPECT_FALSE(IsExpansionAnimEnabled(2));
  SetExpansionAnimFilesPresent(2, true);
  EXPECT_TRUE(IsExpansionAnimEnabled(2));
  SetServerFeatures(0x10);
  EXPECT_FALSE(IsExpansionAnimEnabled(1));
  EXPECT_FALSE(IsExpansionAnimEnabled(3));
  EXPECT_FALSE(IsExpansionAnimEnabled(0));
}

TEST_F(ServerFeaturesTest, CharacterListFlags) {
  // 0x3C sets bits 2 to 5 and leaves bit 1 clear, hence the four options without the configuration
  // files.
  SetCharacterListFlags(0x3C);
  EXPECT_TRUE(CharListNotoQueryEveryFacet());
  EXPECT_TRUE(CharListContextMenus());
  EXPECT_TRUE(CharListOneCharacter());
  EXPECT_TRUE(CharListExpansionFeatures());
  EXPECT_FALSE(ServerConfigFiles::IsEnabled());
  // Bit 1 alone: server-stored configuration on, flags 2-5 cleared.
  SetCharacterListFlags(0x02);
  EXPECT_TRUE(ServerConfigFiles::IsEnabled());
  EXPECT_FALSE(CharListNotoQueryEveryFacet());
  EXPECT_FALSE(CharListContextMenus());
  EXPECT_FALSE(CharListOneCharacter());
  EXPECT_FALSE(CharListExpansionFeatures());
  SetCharacterListFlags(0x20);
  EXPECT_FALSE(ServerConfigFiles::IsEnabled());
}

// The character list word is still 0 from SetUp, so the two options seen here come from the edit
// server alone.
TEST_F(ServerFeaturesTest, EditServerCountsAsFlagsThreeAndFive) {
  SetEditServerConfigured(true);
  EXPECT_TRUE(CharListContextMenus());
  EXPECT_TRUE(CharListExpansionFeatures());
  EXPECT_FALSE(CharListNotoQueryEveryFacet());
  EXPECT_FALSE(CharListOneCharacter());
  SetEditServerConfigured(false);
}

}  // namespace
