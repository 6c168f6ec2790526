#include <string>

#include "LanguageSection.h"
#include "data/LanguageTestSupport.h"
#include "options/SkillNames.h"
#include "tools/datakit/LanguageWriter.h"

namespace {

using langtest::LanguageFixture;

class LanguageKit : public LanguageFixture {
 protected:
  void Install(const char* locale) {
    std::string error;
    ASSERT_TRUE(WriteLanguageFolder(folder_.path(), &error)) << error;
    LanguageManager::setSystemLocaleForTests(locale);
    LanguageManager::startup();
  }
  static std::u16string Text(int32_t number) {
    UniString s;
    GetClilocString(s, number, 0);
    return s.c_str();
  }
};

TEST_F(LanguageKit, AGermanInstallation) {
  Install("de_DE.UTF-8");
  EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "deu");
  EXPECT_STREQ(LanguageManager::getLanguageName(), "German");
  EXPECT_EQ(LanguageManager::getLanguageId("jpn"), 104);

  // German texts where the German table has them, English under them.
  EXPECT_EQ(Text(1044060), u"Alchemie");
  EXPECT_EQ(Text(1043323), u"Use the server's copies of the configuration files");
  EXPECT_EQ(std::u16string(GetSkillName(51)), u"Holzf\u00E4llen");
  UniString t;
  GetClilocString(t, 1000002, 0);
  ClilocFormatTabArgs(t, u"x", 1000002);
  EXPECT_EQ(std::u16string(t.c_str()), u"Du lernst Alchemie.");

  // Every preloaded section is there, in German.
  EXPECT_EQ(LanguageManager::sectionCount(), 10);
  for (const char* name : {"intro", "gt_0000", "gt_1010", "gt_2000", "gt_2310", "gt_2400", "gt_5000",
                           "gt_5400", "chat", "optnkovl"}) {
    LanguageSection* s = LanguageManager::findSection(name, "deu", name, true);
    ASSERT_NE(s, nullptr) << name;
    EXPECT_EQ(s->charSize, 2);
  }
  LanguageSection* gt5000 = LanguageManager::findSection("gt_5000", "deu", "gt_5000", true);
  EXPECT_EQ(gt5000->getCount(), 400);
  EXPECT_EQ(std::u16string(gt5000->getStr(399, false)->c_str()), u"Fenstertext 5399");
  LanguageSection* chat = LanguageManager::findSection("chat", "deu", "chat", true);
  EXPECT_EQ(chat->getCount(), 106);
  EXPECT_EQ(std::u16string(chat->getStr(65, false)->c_str()), u"/join ");

  // The subtitles carry their frames; the tooltips load on demand.
  LanguageSection* intro = LanguageManager::findSection("intro", "deu", "intro", true);
  int32_t index = -1;
  EXPECT_NE(intro->getStrForFrame(127 + 554, &index), nullptr);
  EXPECT_EQ(index, 0);
  LanguageSection* tips = LanguageManager::loadSection("tooltips", "deu", "tooltips", false, true, false);
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(std::u16string(tips->getStr(27, false)->c_str()), u"Spielen");
  EXPECT_NE(LanguageManager::loadSection("gt_4000", "deu", "gt_4000", false, true, false), nullptr);
}

TEST_F(LanguageKit, AnEnglishInstallation) {
  Install("en_GB");   // British English: not in the list, so US English with the warning
  EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "enu");
  EXPECT_EQ(Text(1044060), u"Alchemy");
  EXPECT_EQ(std::u16string(GetSkillName(0)), u"Alchemy");
  LanguageSection* options = LanguageManager::findSection("optnkovl", "enu", "optnkovl", true);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(std::u16string(options->getStr(options->getCount() - 1, false)->c_str()), u"#END");
}

TEST(LanguageWriter, SectionArraysMustMatchTheTexts) {
  LanguageSectionData section;
  section.code = "enu";
  section.name = "x";
  section.texts = {u"a", u"b"};
  EXPECT_FALSE(BuildLanguageSection(section).empty());
  section.fonts = {1};
  EXPECT_TRUE(BuildLanguageSection(section).empty());
}

TEST(LanguageWriter, StringTableLayout) {
  // Header, then {i32 number, u8 flag, u16 length, text} in number order.
  const std::vector<uint8_t> bytes = BuildClilocFile({{500001, "b"}, {500000, "ab"}});
  const std::string expected =
      std::string("\x02\x00\x00\x00\x01\x00", 6) + std::string("\x20\xA1\x07\x00\x00\x02\x00" "ab", 9) +
      std::string("\x21\xA1\x07\x00\x00\x01\x00" "b", 8);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

}  // namespace
