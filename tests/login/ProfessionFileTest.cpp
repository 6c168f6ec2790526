// The profession file: keys and their separators, the skill-name table,
// blocks that do not close, parent links made after the whole file is read,
// and the kit's own file read back.
#include <gtest/gtest.h>

#include <string>

#include "app/KOReport.h"
#include "login/ProfessionFile.h"
#include "tools/datakit/CreationWriter.h"

namespace {

std::vector<ProfessionRecord> Parse(const std::string& text) {
  return ParseProfessions(text.data(), text.size(), "prof.txt");
}

// Wraps key lines in a block that already has a name, since a nameless block is skipped. If the
// count is not one, the failure is recorded and an empty record returned, so callers never index
// an empty vector.
ProfessionRecord One(const std::string& keys) {
  const std::vector<ProfessionRecord> r = Parse("Begin\nName x\n" + keys + "\nEnd\n");
  EXPECT_EQ(r.size(), 1u);
  return r.empty() ? ProfessionRecord() : r[0];
}

TEST(ProfessionFileTest, StatLinesNameTheirStatInAnyCaseWithOrWithoutAComma) {
  // A number is read up to its first other character, so "2x" gives 2 and "none" gives 0. An
  // unknown stat or a missing value leaves the three stats at 0.
  const struct {
    const char* line;
    uint16_t str, dex, intel;
  } cases[] = {
      {"Stat dex 35", 0, 35, 0},      {"Stat DEX, 35", 0, 35, 0}, {"stat Str\t60", 60, 0, 0},
      {"STAT int,12", 0, 0, 12},      {"Stat Luck 40", 0, 0, 0},  {"Stat Dex", 0, 0, 0},
      {"Stat Dex 2x", 0, 2, 0},       {"Stat Dex none", 0, 0, 0},
  };
  for (const auto& c : cases) {
    const ProfessionRecord r = One(c.line);
    // The three stats are compared for every line, so a value that lands in the wrong one fails
    // too.
    EXPECT_EQ(r.strength, c.str) << c.line;
    EXPECT_EQ(r.dexterity, c.dex) << c.line;
    EXPECT_EQ(r.intelligence, c.intel) << c.line;
  }
}

TEST(ProfessionFileTest, SkillLinesGiveIndexAndValuePairsInFileOrder) {
  // Five lines give four pairs. The repeated Magery is kept twice, Juggling is kept under the
  // unknown index with its value, and Alchemy is dropped because it has no value.
  const ProfessionRecord r = One("Skill Magery 50\nSkill magery,50\nSkill CHIVALRY 10\nSkill Juggling 5\nSkill Alchemy");
  ASSERT_EQ(r.skills.size(), 4u);
  EXPECT_EQ(r.skills[0].index, 25);
  EXPECT_EQ(r.skills[0].value, 50);
  EXPECT_EQ(r.skills[1].index, 25);
  EXPECT_EQ(r.skills[1].value, 50);
  EXPECT_EQ(r.skills[2].index, 51);
  EXPECT_EQ(r.skills[3].index, kUnknownSkillIndex);
  EXPECT_EQ(r.skills[3].value, 5);
}

TEST(ProfessionFileTest, TheSkillTableHoldsFiftyTwoNamesMatchedIgnoringCase) {
  EXPECT_EQ(SkillIndexFromName("Alchemy"), 0);
  EXPECT_EQ(SkillIndexFromName("evaluateintelligence"), 16);
  EXPECT_EQ(SkillIndexFromName("Chivalry"), 51);
  // A name that is one letter short finds nothing: the whole name must match.
  EXPECT_EQ(SkillIndexFromName("Chivalr"), -1);
  EXPECT_EQ(SkillIndexFromName(""), -1);
  // The round trip through name and index would also fail if two entries differed in case alone,
  // as one of them would come back with the other's index.
  for (int i = 0; i < kProfessionSkillCount; ++i) EXPECT_EQ(SkillIndexFromName(ProfessionSkillName(i)), i);
  // The last valid index is 51, so 52 is the first one past the table.
  EXPECT_EQ(ProfessionSkillName(52), nullptr);
}

TEST(ProfessionFileTest, KeysTakeTheirValuesWithTheirOwnSeparators) {
  // The quotes around 12 do not stop it from being read as a number, and 3001x stops at the x.
  // Children are split at commas, blanks, dots and quotes, and the unknown key changes nothing.
  const ProfessionRecord r = One(
      "TrueName \"Brave Knight\"\nDesc \"12\"\nNameId 3000\nDescId 3001x\nGump 5571\nTopLevel TRUE\n"
      "Type category\nChildren a, b.c \"d\"\nUnknown 5");
  EXPECT_EQ(r.name, "x");
  EXPECT_EQ(r.trueName, "Brave Knight");
  EXPECT_EQ(r.number, 12);
  EXPECT_EQ(r.nameTextNumber, 3000);
  EXPECT_EQ(r.descriptionTextNumber, 3001);
  EXPECT_EQ(r.buttonArt, 5571);
  EXPECT_EQ(r.topLevel, 1);
  EXPECT_EQ(r.category, 1);
  EXPECT_EQ(r.children, (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(One("TopLevel yes").topLevel, 0);
  EXPECT_EQ(One("Type Profession").category, 0);
  // Two blanks before the quote: the text up to the quote is the blank.
  EXPECT_EQ(One("TrueName  \"Far\"").trueName, " ");
  // The second Name replaces the "x" from the wrapper. The line has 305 characters and is cut at
  // 254, which leaves 249 letters for the name, still well over the 127 that are kept.
  EXPECT_EQ(One("Name " + std::string(300, 'n')).name.size(), 127u);
}

TEST(ProfessionFileTest, BlocksThatDoNotCloseOrHaveNoNameAreReportedAndSkipped) {
  // The stray End opens nothing, "first" is dropped when another Begin arrives, the block with
  // just a Desc has no name, and "last" meets the end of the text. That leaves "second".
  const std::vector<ProfessionRecord> r =
      Parse("End\nBegin\nName first\nBegin\nName second\nEnd\nBegin\nDesc 3\nEnd\nBegin\nName last\n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].name, "second");
  // The last report is the one about the block still open when the text ran out.
  EXPECT_NE(std::string(KOReport::lastText()).find("no End"), std::string::npos) << KOReport::lastText();
  EXPECT_TRUE(Parse("").empty());
  // "End" inside a key line closes the block: names must avoid it.
  EXPECT_TRUE(Parse("Begin\nName TheEnd\nDesc 9\nEnd\n").empty());
}

TEST(ProfessionFileTest, ALongLineContinuesAsTheNextLine) {
  // 254 characters make one line; the rest is read as a line of its own.
  const std::string text = "Begin\nName a" + std::string(252, ' ') + "Desc 7\nEnd\n";
  const std::vector<ProfessionRecord> r = Parse(text);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].number, 7);
}

TEST(ProfessionFileTest, TheKitsFileReadsBackWithItsStatsAndSkills) {
  const std::vector<ProfessionRecord> parsed = Parse(datakit::KitProfessionText());
  ASSERT_EQ(parsed.size(), 6u);
  for (const ProfessionRecord& r : parsed) {
    // A category is a node that leads to others, so it must name children; the stat and skill
    // rules below apply to the remaining records.
    if (r.category) {
      EXPECT_FALSE(r.children.empty()) << r.name;
      continue;
    }
    // 80 is also the total that the stat sliders are tested with.
    EXPECT_EQ(r.strength + r.dexterity + r.intelligence, 80) << r.name;
    ASSERT_EQ(r.skills.size(), 3u) << r.name;
    for (const ProfessionSkill& s : r.skills) EXPECT_NE(s.index, kUnknownSkillIndex) << r.name;
  }
  EXPECT_EQ(parsed[0].name, "warrior");
  EXPECT_EQ(parsed[0].dexterity, 30);
}

}  // namespace
