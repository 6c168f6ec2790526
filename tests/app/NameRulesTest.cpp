#include "tests/app/AppTestSupport.h"
#include "tools/datakit/NameRulesWriter.h"

using apptest::AppFixture;

namespace {

class NameRules : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The data table as the data kit writes it, by hand: list, space, word.
    write("namerule.dat", "0 QX\r\n1 ZZ\r\n2 Rotten\r\n3 Vile\r\n");
    CApp::LoadNameRules();
  }
};

}  // namespace

TEST_F(NameRules, TableOfCases) {
  struct Case {
    const char* name;
    int rejected;
  } cases[] = {
      {"Bob", 0},
      {"Bob  Smith", 1},         // two separators in a row
      {"Bob Stone", 0},
      {"Bob Smith", 1},
      {"Lordbob", 1},            // title prefix
      {"lady Jane", 1},
      {"GMike", 1},
      {"Seerah", 1},
      {"Mage Bob", 1},           // title word standing alone
      {"Bob the Mage", 1},
      {"Magentha", 0},           // inside a longer word
      {"1Bob", 1},
      {"Ann-Marie", 0},
      {"O'Neil", 0},
      {"Bob.-Smith", 1},
      {"Bob3", 1},
      {"Bob_Smith", 1},
      {"", 1},
      {"-Bob", 1},
      {"Corvid", 1},
      {"Frozen Bob", 1},
      {"Ann QX", 1},             // initials from the data table
      {"Bob zz", 1},
      {"Rotten Bob", 1},
      {"Vile", 1},
      {"Vileness", 0},
      {"Grandmaster", 1},
      {"Greymarche", 1},
      {"Smithy Smith", 0},       // only the first occurrence counts
  };
  for (const Case& c : cases) EXPECT_EQ(CApp::IsAcceptableName(c.name), c.rejected) << c.name;
  EXPECT_EQ(CApp::IsAcceptableName(nullptr), 1);
}

TEST_F(NameRules, CharacterClasses) {
  for (int c : {' ', '-', '.', '\''}) {
    EXPECT_TRUE(IsNameSeparatorChar(c));
    EXPECT_FALSE(IsInvalidNameChar(c));
  }
  EXPECT_FALSE(IsInvalidNameChar('a'));
  EXPECT_FALSE(IsInvalidNameChar('Z'));
  EXPECT_TRUE(IsInvalidNameChar('0'));
  EXPECT_TRUE(IsInvalidNameChar(0xE9));
  EXPECT_FALSE(IsNameSeparatorChar('_'));
}

TEST_F(NameRules, DataTableIsBoundedAndCheckedLineByLine) {
  NameRulesTable table;
  table.lists[0] = {"AB", "CD"};   // 31 written titles + 1 fits, the second does not
  table.lists[2] = {"Foul"};
  ASSERT_TRUE(WriteNameRulesTable(folder.path(), table));
  EXPECT_EQ(read("namerule.dat"), "0 AB\r\n0 CD\r\n2 Foul\r\n");
  CApp::LoadNameRules();
  EXPECT_EQ(g_App.reservedWords[0], std::vector<std::string>{"AB"});
  EXPECT_NE(std::string(KOReport::lastText()).find("list 0 is full (32 words); 'CD' ignored"), std::string::npos);
  EXPECT_EQ(CApp::IsAcceptableName("Foul Bob"), 1);
  EXPECT_EQ(CApp::IsAcceptableName("Cd Bob"), 0);

  write("namerule.dat", "7 Word\nnonsense\n2 Fine\n");
  CApp::LoadNameRules();
  EXPECT_EQ(g_App.reservedWords[2], std::vector<std::string>{"Fine"});
  EXPECT_EQ(CApp::IsAcceptableName("Foul Bob"), 0);
}

// A word with a zero byte in it is refused when the table is read: the
// search would stop at the zero and the end check read past the name.
TEST_F(NameRules, WordHoldingAZeroByteIsRefused) {
  write("namerule.dat", std::string("2 Ab\0cdefghijklmnopqrstuvwxyz\r\n3 Vile\r\n", 39));
  CApp::LoadNameRules();
  EXPECT_TRUE(g_App.reservedWords[2].empty());
  EXPECT_EQ(g_App.reservedWords[3], std::vector<std::string>{"Vile"});
  EXPECT_NE(std::string(KOReport::lastText()).find("line 1: expected"), std::string::npos) << KOReport::lastText();
  EXPECT_EQ(CApp::IsAcceptableName("Ab"), 0);
  EXPECT_EQ(CApp::IsAcceptableName("Vile Ab"), 1);
}
