// The spells' data table: the kit's "spells.dat" read back whole, and the
// lines a reader must refuse.
#include <gtest/gtest.h>

#include "tools/datakit/SpellDataWriter.h"
#include "world/SpellData.h"
#include "world/Spells.h"

namespace {

// Every test runs between startup and shutdown of the spell table, because the first test also
// asks that table for ids and name numbers to compare with the parsed lines.
class SpellDataTest : public ::testing::Test {
 protected:
  void SetUp() override { SpellTable::startup(); }
  void TearDown() override { SpellTable::shutdown(); }

  // The length goes along with the pointer, so a zero byte inside the text reaches the reader
  // instead of ending the input there.
  static std::vector<SpellDataLine> Read(const std::string& text) {
    return ReadSpellData(reinterpret_cast<const uint8_t*>(text.data()), text.size(), "spells.dat");
  }
};

TEST_F(SpellDataTest, TheKitsTableGivesEverySpellItsWordsAndReagents) {
  const std::vector<SpellDataLine> lines = Read(datakit::BuildSpellData());
  ASSERT_EQ(lines.size(), 90u);
  for (size_t n = 0; n < lines.size(); ++n) {
    const int32_t id = GetSpellIdByIndex(int32_t(n));
    SCOPED_TRACE(id);
    EXPECT_EQ(lines[n].id, id);
    EXPECT_EQ(lines[n].words, datakit::KitSpellWords(id));
    std::string reagents;
    // Joins the kit's list the way the reader returns it, with a line break between two reagents
    // and none before the first or after the last.
    for (const std::string& r : datakit::KitSpellReagents(id)) reagents += (reagents.empty() ? "" : "\n") + r;
    EXPECT_EQ(lines[n].reagents, reagents);
    EXPECT_EQ(datakit::KitSpellNameString(id), GetSpellClilocId(id));
  }
  EXPECT_TRUE(lines.back().reagents.empty());
}

TEST_F(SpellDataTest, LinesThatDoNotFitAreSkipped) {
  // The field taken is how many lines the reader keeps. Number 65 is refused because the ids jump
  // from 64 to 101. The zero-byte row states its length of 6, since a plain literal would end at
  // the zero.
  struct Case {
    const char* name;
    std::string text;
    size_t taken;
  } cases[] = {
      {"words only", "201\tOr Ka\n", 1},
      {"no words", "5\t\tAsh\n", 1},
      {"no tab", "5 Ka Ru\n", 0},
      {"a number outside the table", "65\tKa\tAsh\n", 0},
      {"a negative number", "-1\tKa\n", 0},
      {"a number too large", "99999999999\tKa\n", 0},
      {"no number", "\tKa\n", 0},
      {"a number with more after it", "5x\tKa\n", 0},
      {"a zero byte", std::string("5\tK\0a\n", 6), 0},
      {"words too long", "5\t" + std::string(256, 'a') + "\n", 0},
      {"blank lines and CR", "\r\n\n5\tKa\r\n", 1},
      {"no line end", "5\tKa\tAsh,Dew", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Read(c.text).size(), c.taken);
  }
  const std::vector<SpellDataLine> lines = Read("5\tKa Ru\tAsh,Dew,Salt\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].reagents, "Ash\nDew\nSalt");
}

}  // namespace
