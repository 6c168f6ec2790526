#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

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

  // German texts: the kit writes every one of its texts in German too.
  EXPECT_EQ(Text(1044060), u"Alchemie");
  EXPECT_EQ(Text(1043323), u"Die Kopien der Konfigurationsdateien auf dem Server verwenden");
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
  Install("en_GB");   // British English: not in the list, so its base, US English
  EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "enu");
  EXPECT_EQ(Text(1044060), u"Alchemy");
  EXPECT_EQ(std::u16string(GetSkillName(0)), u"Alchemy");
  LanguageSection* options = LanguageManager::findSection("optnkovl", "enu", "optnkovl", true);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(std::u16string(options->getStr(options->getCount() - 1, false)->c_str()), u"#END");
}

// Austrian German: the installation has German only, which it reads.
TEST_F(LanguageKit, AnAustrianInstallationReadsGerman) {
  Install("de_AT.UTF-8");
  EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "deu");
  EXPECT_EQ(Text(1044060), u"Alchemie");
  LanguageSection* tips = LanguageManager::loadSection("tooltips", "deu", "tooltips", false, true, false);
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(std::u16string(tips->getStr(0, false)->c_str()), u"Mit deinem Konto anmelden");
}

// Texts that read the same in both languages: names, borrowed words, forms
// without words.
bool SameInBothLanguages(const std::string& text) {
  static const std::set<std::string> kSame = {
      "OK",         "Chat",       "Status", "Messenger", "Kestra Online", "Name:",
      "Meditation", "Navigation", "Teleporter", "Alt", "Text",
  };
  bool letters = false;
  for (char c : text) letters = letters || isalpha(uint8_t(c));
  // Tokens and section grammar ("~1_val~: ~2_val~", "#TAB0", "%1: %2").
  const bool form = text.empty() || text[0] == '#' || text[0] == '/' || text[0] == '~' || text[0] == '%' ||
                    text == "##" || text == "-" || text == ".END";
  return !letters || form || kSame.count(text) || text.rfind("Chat", 0) == 0;
}

// Every number and entry the kit writes in English it writes in German, and
// in other words, except for what reads the same in both; the German texts
// carry their umlauts.
TEST(LanguageKitTables, EveryEnglishTextHasItsGermanWords) {
  const ClilocEntries english = KitClilocTable("enu"), german = KitClilocTable("deu");
  std::vector<std::string> missing, same;
  for (const auto& [number, text] : english) {
    auto it = german.find(number);
    if (it == german.end())
      missing.push_back(std::to_string(number) + " " + text);
    else if (it->second == text && !SameInBothLanguages(text))
      same.push_back(std::to_string(number) + " " + text);
  }
  const std::vector<LanguageSectionData> en = KitLanguageSections("enu"), de = KitLanguageSections("deu");
  ASSERT_EQ(en.size(), de.size());
  for (size_t k = 0; k < en.size(); ++k) {
    ASSERT_EQ(en[k].name, de[k].name);
    ASSERT_EQ(en[k].texts.size(), de[k].texts.size()) << en[k].name;
    for (size_t i = 0; i < en[k].texts.size(); ++i) {
      const std::u16string& e = en[k].texts[i];
      const std::string narrow(e.begin(), e.end());
      // Numbers no window asks for say their number in each language.
      if (narrow.rfind("Gump text ", 0) == 0 || narrow.rfind("Tooltip ", 0) == 0) continue;
      if (e == de[k].texts[i] && !SameInBothLanguages(narrow))
        same.push_back(en[k].name + "[" + std::to_string(i) + "] " + narrow);
    }
  }
  for (const std::string& m : missing) ADD_FAILURE() << "no German: " << m;
  for (const std::string& m : same) ADD_FAILURE() << "English in German: " << m;

  // Umlauts are written as UTF-16 letters, not as two bytes widened.
  auto options = std::find_if(de.begin(), de.end(), [](const LanguageSectionData& s) { return s.name == "options"; });
  ASSERT_NE(options, de.end());
  const std::vector<std::u16string>& texts = options->texts;
  for (const std::u16string word : {u"Lautst\u00E4rke der Kl\u00E4nge", u"Oberfl\u00E4che", u"M\u00F6rder"})
    EXPECT_NE(std::find(texts.begin(), texts.end(), word), texts.end()) << std::string(word.begin(), word.end());
  for (const std::u16string& text : texts)
    for (const char16_t* spelled : {u"Lautstaerke", u"Oberflaeche", u"Moerder", u"fuer ", u"Menueleiste"})
      EXPECT_EQ(text.find(spelled), std::u16string::npos) << std::string(text.begin(), text.end());
}

// The kit's one decoder of its UTF-8 texts: every sequence length, a
// surrogate pair past the basic plane, and stray bytes kept as Latin-1.
TEST(LanguageWriter, TextsAreDecodedFromUtf8) {
  const std::pair<std::string, std::u16string> cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"Gr\xC3\xB6\xC3\x9F" "e", u"Gr\u00F6\u00DFe"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xC3", u"\u00C3"},             // cut short at the end
      {"\xE2\x82" "x", u"\u00E2\u0082x"},  // a continuation missing
      {"\x80", u"\u0080"},             // a lone continuation byte
  };
  for (const auto& [utf8, utf16] : cases) EXPECT_EQ(Utf16FromUtf8(utf8), utf16) << utf8;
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
