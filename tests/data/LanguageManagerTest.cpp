/*
 * Checks how the program settles on a language and loads its texts, mostly by starting
 * LanguageManager on small files built in memory and written to the test's folder. The
 * configuration or the system locale gives a code, the language list or a fallback decides which
 * one is used, and that code selects the string table laid over the English one. Files and locale
 * must be in place before startup(), which reads them and does nothing when called again. The
 * manager's state is static, so a test that needs another full start calls resetForTests() first.
 * Results are read through the manager's accessors, Text() and the log.
 */
#include <string>
#include <vector>

#include "LanguageSection.h"
#include "app/WideText.h"
#include "data/LanguageTestSupport.h"
#include "options/SkillNames.h"

namespace {

using langtest::Block;
using langtest::Form;
using langtest::Int;
using langtest::LanguageFixture;
using langtest::Str;

// The order of the fields is the format: code, id, name, country. A chunk that stops before the
// last of them is passed over, as LanguageListFaults shows.
std::string CodeChunk(const std::string& code, int32_t id, const std::string& name,
                      const std::string& country) {
  return Block("CODE", Str(code) + Int(id) + Str(name) + Str(country));
}

// The list's chunks lie three forms deep, in DATA, LANG and WIN3, while a section file such as
// chat.enu holds its chunks directly in LANG.
std::string LangCodeFile(const std::string& body) {
  return Form("DATA", Form("LANG", Form("WIN3", body)));
}

// A missing number gives the lookup's error text when quiet is 0 or 2 and an empty text when it is
// 1. The check on c_str() matters because a u16string must not be built from a null pointer.
std::u16string Text(int32_t number, int quiet = 0) {
  UniString s;
  GetClilocString(s, number, quiet);
  return s.c_str() ? s.c_str() : u"";
}

class LanguageManagerTest : public LanguageFixture {
 protected:
  // The list holds German and Japanese only, so a test can pick a locale that has no node. The
  // upper-case "DEU", the four-letter "jpnx" and the '?' passed as an id are there to be
  // normalised on loading.
  void WriteCodes() {
    Write("language/langcode.iff",
          LangCodeFile(CodeChunk("DEU", 102, "German", "Germany") +
                       CodeChunk("jpnx", '?', "Japanese", "Japan")));
  }
};

// The mapping is made from the locale text alone, without the installed list. The encoding and the
// "@" part are dropped and case is ignored, so "EN_us" gives "enu". "C" and "POSIX" name no
// language and give an empty code, while an unknown "xx_YY" keeps its language part, "xx".
TEST(LanguageFromLocale, SystemLocalesToLanguageCodes) {
  const std::pair<const char*, const char*> cases[] = {
      {"en_US.UTF-8", "enu"}, {"en_GB.UTF-8", "eng"}, {"en", "enu"},       {"de", "deu"},
      {"de_DE@euro", "deu"},  {"de_AT", "dea"},       {"ja_JP.eucJP", "jpn"}, {"fr_CA", "frc"},
      {"pt_BR", "ptb"},       {"zh_TW.Big5", "cht"},  {"zh_CN", "chs"},    {"ko_KR", "kor"},
      {"EN_us", "enu"},       {"C", ""},              {"POSIX", ""},       {"C.UTF-8", ""},
      {"", ""},               {"xx_YY", "xx"},        {"tlh", "tlh"},
  };
  for (const auto& [locale, code] : cases) EXPECT_EQ(LanguageFromLocale(locale), code) << locale;
  EXPECT_EQ(LanguageFromLocale(nullptr), "");
}

TEST_F(LanguageManagerTest, LanguageFromTheLocaleTheConfigurationOrEnglish) {
  WriteCodes();
  struct Case {
    const char* locale;
    const char* configured;
    const char* user;
    bool warned;
  } cases[] = {
      {"de_DE.UTF-8", nullptr, "deu", false},
      {"C", nullptr, "enu", false},          // no language: the default, quietly
      {"fr_FR", nullptr, "enu", true},       // not in the list: English, with the warning
      {"de_DE", "jpn", "jpn", false},        // the configuration wins
      {"de_DE", "ita", "enu", true},         // a configured language no node has
      {"de_DE", "DEUTSCH", "DEU", false},    // first three letters, any case
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    // Without the reset, startup() would return at once from the second case on and the language
    // of the first would stay.
    LanguageManager::resetForTests();
    LanguageManager::setSystemLocaleForTests(c.locale);
    if (c.configured)
      Write("ko.cfg", std::string("UserLanguageCodeString=") + c.configured + "\n");
    else
      plat::RemoveFile(folder_.file("ko.cfg"));
    // The log keeps growing over the cases. Searching from this length on keeps the warning of the
    // "fr_FR" case from being counted for the "jpn" case after it.
    const size_t before = NewLog().size();
    LanguageManager::startup();
    // The comparison minds case: "DEUTSCH" is matched to the node "deu" whatever its letters, but
    // the user code keeps those of the configuration, "DEU".
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), c.user);
    EXPECT_EQ(NewLog().find("Your O.S. is currently running in a language not supported",
                            before) != std::string::npos,
              c.warned);
  }
}

// A regional form the installation lacks reads its base language, then
// English; the log says which and why, once per start.
TEST_F(LanguageManagerTest, ARegionalLanguageFallsBackToItsBaseThenToEnglish) {
  WriteCodes();
  struct Case {
    const char* locale;
    const char* configured;
    const char* user;
    const char* line;   // the fallback's log line
    bool warned;
  } cases[] = {
      {"de_AT.UTF-8", nullptr, "deu",
       "LanguageManager::setLanguageDefaults: language 'dea' is not installed; using its base language 'deu'.\n",
       false},
      {"de_CH.UTF-8", nullptr, "deu", "language 'des' is not installed; using its base language 'deu'", false},
      {"de_LU", nullptr, "deu", "language 'del' is not installed; using its base language 'deu'", false},
      {"de_LI", nullptr, "deu", "language 'dec' is not installed; using its base language 'deu'", false},
      {"en_US", "dea", "deu", "language 'dea' is not installed; using its base language 'deu'", false},
      {"en_GB", nullptr, "enu", "language 'eng' is not installed; using its base language 'enu'", false},
      // No node for the base either: English, with the warning and the line
      // naming both.
      {"fr_CA", nullptr, "enu",
       "LanguageManager::setLanguageDefaults: language 'frc' (nor its base language 'fra') is not installed; "
       "using 'enu'.\n",
       true},
      {"fr_FR", nullptr, "enu", "language 'fra' is not installed; using 'enu'", true},
      // One of the list's own codes needs no fallback.
      {"de_DE", nullptr, "deu", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    LanguageManager::resetForTests();
    LanguageManager::setSystemLocaleForTests(c.locale);
    // The file must go when a case has no configured language: the "dea" written for "en_US" would
    // otherwise still win in the "en_GB" case that follows.
    if (c.configured)
      Write("ko.cfg", std::string("UserLanguageCodeString=") + c.configured + "\n");
    else
      plat::RemoveFile(folder_.file("ko.cfg"));
    const size_t before = NewLog().size();
    LanguageManager::startup();
    // Only this case's part of the log is kept, since the last case expects no "is not installed"
    // at all and the cases before it have all logged one.
    const std::string log = NewLog().substr(before);
    EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), c.user);
    EXPECT_EQ(log.find("Your O.S. is currently running in a language not supported") != std::string::npos, c.warned);
    if (c.line)
      EXPECT_NE(log.find(c.line), std::string::npos) << log;
    else
      EXPECT_EQ(log.find("is not installed"), std::string::npos) << log;
    // The fallback changes the user's code only. With "dea" configured, the user code becomes
    // "deu" and the configured one stays "dea".
    EXPECT_STREQ(LanguageManager::getConfiguredLanguageCodeString(), c.configured ? c.configured : "");
  }
}

// The language choice shows languages by their own names; the list's names
// serve too.
TEST_F(LanguageManagerTest, ALanguageIsFoundByItsOwnNameOrTheListsName) {
  WriteCodes();
  LanguageManager::startup();
  const std::pair<std::u16string, std::string> cases[] = {
      {u"Deutsch", "deu"}, {u"deutsch", "deu"}, {u"German", "deu"}, {u"English", "enu"},
      {u"Japanese", "jpn"}, {u"Fran\u00E7ais", "fra"}, {u"Klingon", ""}, {u"", ""},
  };
  // A code found by name need not be installed: "Français" gives "fra" although the list written
  // here has no such node. An unknown or empty name gives an empty code.
  for (const auto& [name, code] : cases)
    EXPECT_EQ(LanguageManager::codeOfLanguageName(name), code) << std::string(name.begin(), name.end());
}

TEST_F(LanguageManagerTest, LanguageListFromTheFile) {
  WriteCodes();
  // The locale gives "jpn", which meets the file's "jpnx" only because that code is cut to three
  // letters on loading.
  LanguageManager::setSystemLocaleForTests("ja_JP");
  LanguageManager::startup();
  // File nodes stand before the built-in English one, newest first; codes
  // are lower-cased and cut to three letters, an id of '?' is 0.
  const LanguageCode* n = LanguageManager::languages();
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->code, "jpn");
  EXPECT_EQ(n->id, 0);
  EXPECT_EQ(n->name, "Japanese");
  n = n->next;
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->code, "deu");
  EXPECT_EQ(n->country, "Germany");
  n = n->next;
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(n->code, "enu");
  EXPECT_EQ(n->id, 101);
  EXPECT_EQ(n->next, nullptr);

  EXPECT_STREQ(LanguageManager::getUserLanguageCode()->code, "jpn");
  EXPECT_STREQ(LanguageManager::getLanguageName(), "Japanese");
  // The default extension stays that of English, whatever the user's language is; here that is
  // Japanese.
  EXPECT_STREQ(LanguageManager::getDefaultFileExtension(), "enu");
  EXPECT_EQ(LanguageManager::getLanguageId("DEU"), 102);
  // An unknown code gets the id of the built-in English node, 101, and not 0.
  EXPECT_EQ(LanguageManager::getLanguageId("xyz"), 101);
  EXPECT_EQ(LanguageManager::getLanguageId(nullptr), 0);   // the user's: jpn has id 0
  EXPECT_NE(NewLog().find("loaded language codes."), std::string::npos);
}

TEST_F(LanguageManagerTest, LanguageListFaults) {
  // A CODE chunk over 1024 bytes, an unexpected chunk, a FORM and a cut
  // CODE chunk are passed over; the good entry is kept.
  const std::string big = Block("CODE", Str("big") + Int(1) + Str(std::string(1100, 'x')) + Str("c"));
  // Three letters with their terminator and a four-byte id make the 8 bytes that the log names;
  // name and country are absent.
  const std::string cut = Block("CODE", Str("cut") + Int(3));
  // The good entry stands last, so it is reached only if each faulty chunk before it is skipped by
  // exactly its own length. The file lies at the folder's root here, not under language/ as in
  // WriteCodes(): the list is found in both places.
  Write("langcode.iff", LangCodeFile(big + Block("XTRA", "ab") + Form("ZZZZ", "") + cut +
                                     CodeChunk("deu", 102, "German", "Germany")));
  LanguageManager::setSystemLocaleForTests("de");
  LanguageManager::startup();
  std::vector<std::string> codes;
  for (const LanguageCode* n = LanguageManager::languages(); n; n = n->next) codes.push_back(n->code);
  EXPECT_EQ(codes, (std::vector<std::string>{"deu", "enu"}));
  const std::string log = NewLog();
  EXPECT_NE(log.find("Ignoring Unusually large CHUNK CODE."), std::string::npos);
  EXPECT_NE(log.find("Ignoring Unexpected FORM or CHUNK."), std::string::npos);
  EXPECT_NE(log.find("CHUNK CODE of 8 bytes does not hold"), std::string::npos);
}

TEST_F(LanguageManagerTest, NoLanguageFile) {
  LanguageManager::setSystemLocaleForTests("de_DE");
  LanguageManager::startup();
  EXPECT_NE(NewLog().find("LanguageManager::loadLanguageCodes: file 'langcode.iff'. no bytes read.\n"),
            std::string::npos);
  // With no file the list has just its built-in English node, so "deu" finds neither itself nor a
  // base language and English is used.
  EXPECT_STREQ(LanguageManager::getUserLanguageCodeString(), "enu");
  EXPECT_STREQ(LanguageManager::getLanguageName(), "English");
  EXPECT_EQ(LanguageManager::getLanguageId(nullptr), 101);
}

TEST_F(LanguageManagerTest, TheUserTableWinsOverEnglish) {
  WriteCodes();
  Write("cliloc.enu", langtest::ClilocBytes({{500000, "one"}, {500001, "two"}, {500002, "three"}}));
  // One number is in both tables and one in German only, so the checks below can tell replacing
  // from adding: 500001 becomes "zwei", 600000 is added, and 500000 stays English.
  Write("cliloc.deu", langtest::ClilocBytes({{500001, "zwei"}, {600000, "nur deutsch"}}));
  LanguageManager::setSystemLocaleForTests("de_DE");
  LanguageManager::startup();
  EXPECT_EQ(Text(500000), u"one");
  EXPECT_EQ(Text(500001), u"zwei");
  EXPECT_EQ(Text(600000), u"nur deutsch");
  EXPECT_EQ(Text(123), u"Error (MegaCliloc) : StringId Not Found : 123");
  EXPECT_EQ(Text(123, 1), u"");
  EXPECT_EQ(Text(123, 2), u"Error (MegaCliloc) : StringId Not Found : 123");
  EXPECT_EQ(Text(-5, 0), u"Error (MegaCliloc) : StringId Not Found : -5");
}

// What a player is shown for a number the table lacks is the number, never
// a message about the table; the log says once which string is missing.
TEST_F(LanguageManagerTest, AMissingStringShowsItsNumberAndIsReportedOnce) {
  WriteCodes();
  Write("cliloc.enu", langtest::ClilocBytes({{500000, "one"}}));
  LanguageManager::startup();
  // This is the lookup for text shown to the player. Unlike Text(), it yields the bare number for
  // a missing string instead of the error text.
  const auto shown = [](int32_t number) {
    UniString s;
    GetShownClilocString(s, number);
    return std::u16string(s.c_str() ? s.c_str() : u"");
  };
  EXPECT_EQ(shown(500000), u"one");
  const std::string line = "string 1021297 is not in the string table";
  const size_t before = NewLog().size();
  EXPECT_EQ(shown(1021297), u"1021297");
  const size_t reported = NewLog().find(line, before);
  EXPECT_NE(reported, std::string::npos) << NewLog();
  EXPECT_EQ(shown(1021297), u"1021297");
  // The search starts behind the first report, so anything it found would be a second one, made by
  // the repeated lookup.
  EXPECT_EQ(NewLog().find(line, reported + line.size()), std::string::npos);
}

TEST_F(LanguageManagerTest, StringTableRecords) {
  // UTF-8 text, a record of more than 4080 bytes (cut, the next record still
  // read), a number given twice (the later wins).
  const std::string longText(5000, 'q');
  Write("cliloc.enu", langtest::ClilocBytes({{500000, "caf\xC3\xA9"},
                                             {500001, longText},
                                             {500002, "after"},
                                             {500000, "again"}}));
  LanguageManager::startup();
  // The 5000 letters are cut to 4080. The rest of the record must still be skipped, or the record
  // for 500002 would be read from the middle of this text.
  EXPECT_EQ(Text(500001).size(), 4080u);
  EXPECT_EQ(Text(500002), u"after");
  EXPECT_EQ(Text(500000), u"again");
  EXPECT_NE(NewLog().find("LanguageManager::Preload() Error: data size exceeds buffer length!"),
            std::string::npos);

  // The text with the accent was replaced by "again" in the first file, so its decoding is checked
  // with a file of its own: the two bytes C3 A9 become the single unit 00E9.
  Write("cliloc.enu", langtest::ClilocBytes({{500000, "caf\xC3\xA9"}}));
  // preLoad() is called directly because startup() would do nothing on a started manager.
  LanguageManager::preLoad();
  EXPECT_EQ(Text(500000), u"caf\u00E9");
  EXPECT_EQ(Text(500002, 1), u"");   // the table is made afresh
}

TEST_F(LanguageManagerTest, ATruncatedRecordEndsTheTable) {
  // The last record is cut inside its head, then inside its text: loading
  // stops there, and no record is added twice from the fields before it.
  for (size_t cut : {3u, 8u}) {
    std::string bytes = langtest::ClilocBytes({{500000, "first"}, {500001, "second"}});
    // The last record has a head of 7 bytes and 6 letters. Cut by 3 it keeps its head and "sec";
    // cut by 8 it keeps only 5 bytes of the head.
    bytes.resize(bytes.size() - cut);
    Write("cliloc.enu", bytes);
    LanguageManager::resetForTests();
    LanguageManager::startup();
    EXPECT_EQ(LanguageManager::table().size(), 1u) << cut;
    EXPECT_EQ(Text(500000), u"first");
    EXPECT_EQ(Text(500001, 1), u"");
    // The offset is where the cut record begins: 6 bytes of file header, 7 of the first record's
    // head and 5 for "first" make 18.
    EXPECT_NE(NewLog().find("ends inside the record at offset 18"), std::string::npos);
  }
}

TEST_F(LanguageManagerTest, MissingStringTables) {
  // A missing English table is logged and start-up goes on; lookups then find nothing.
  LanguageManager::startup();
  EXPECT_NE(NewLog().find("LanguageManager::Preload() Error: Couldn't open data file (cliloc.enu)!"),
            std::string::npos);
  EXPECT_EQ(Text(1044060, 1), u"");
  // The skill names carry the lookup's error text.
  EXPECT_EQ(std::u16string(GetSkillName(0)),
            u"Error (MegaCliloc) : StringId Not Found : 1044060");
}

TEST_F(LanguageManagerTest, SkillNamesAndPreloadedSections) {
  std::vector<std::pair<int32_t, std::string>> records;
  // Skill n has the string number 1044060 + n, so 52 records fill the indexes 0 to 51, and index
  // 52 must give a null pointer.
  for (int n = 0; n < 52; ++n) records.push_back({1044060 + n, "Skill " + std::to_string(n)});
  records.back().second = std::string(200, 'L');   // cut to 79 units
  Write("cliloc.enu", langtest::ClilocBytes(records));
  // INFO names the language "enu" and the section "chat", the keys that findSection() is given
  // below; TEXT holds the strings, counted from 0.
  const std::string chat = Form(
      "DATA", Form("LANG", Block("INFO", Str("enu") + Int(1) + Int(0) + Str("chat") + Int(0) + Int(1)) +
                               Block("TEXT", Str("hello"))));
  Write("language/chat.enu", chat);
  LanguageManager::startup();
  EXPECT_EQ(std::u16string(GetSkillName(0)), u"Skill 0");
  EXPECT_EQ(std::u16string(GetSkillName(50)), u"Skill 50");
  EXPECT_EQ(std::u16string(GetSkillName(51)), std::u16string(79, u'L'));
  EXPECT_EQ(GetSkillName(52), nullptr);

  // Only the chat section exists; the others fail quietly (no report flag).
  EXPECT_EQ(LanguageManager::sectionCount(), 1);
  LanguageSection* s = LanguageManager::findSection("chat", "enu", "chat", true);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::u16string(s->getStr(0, false)->c_str()), u"hello");

  // A second start-up does nothing; shut-down forgets the sections.
  LanguageManager::startup();
  EXPECT_EQ(LanguageManager::sectionCount(), 1);
  // Shut-down also clears the started state, so isStarted() turns false.
  LanguageManager::shutdown();
  EXPECT_FALSE(LanguageManager::isStarted());
  EXPECT_EQ(LanguageManager::sectionCount(), 0);
}

TEST_F(LanguageManagerTest, StartUpLogsItsSteps) {
  LanguageManager::setSystemLocaleForTests("en_US");
  LanguageManager::startup();
  const std::string log = NewLog();
  const char* steps[] = {
      "LanguageManager::setLanguageDefaults: start...\n",
      "LanguageManager::setUserLanguageCodeString: userLanguageCodeString='enu'.\n",
      "LanguageManager::setLanguageDefaults: stop...\n",
      "LanguageManager::findSupportedLanguages.\n",
      "LanguageManager::preLoad.\n",
      "LanguageManager::preLoad: user language set to 'enu'.\n",
      "LanguageManager::startup: user language set to 'enu'.\n",
  };
  size_t at = 0;
  for (const char* step : steps) {
    // Each search begins where the step before was found, so the test fails if a line is missing
    // or if the steps come in another order.
    at = log.find(step, at);
    EXPECT_NE(at, std::string::npos) << step;
    // A search from npos finds nothing, so going on would report every later step as missing too.
    if (at == std::string::npos) break;
  }
}

TEST_F(LanguageManagerTest, FatalWithoutTheDefaultLanguage) {
  // startup() has not run, so there is no default language. The fatal report then ends the
  // program, which reaches the test as an ExitCalled exception; FAIL() is reached only if the call
  // returns.
  try {
    LanguageManager::getDefaultFileExtension();
    FAIL();
  } catch (const test::ExitCalled&) {
    EXPECT_STREQ(KOReport::lastText(),
                 "LanguageManager::getDefaultFileExtension: shouldn't really be here. perhaps "
                 "'defaultLanguageCode' was not set?\n");
  }
  try {
    LanguageManager::getLanguageName();
    FAIL();
  } catch (const test::ExitCalled&) {
    EXPECT_STREQ(KOReport::lastText(),
                 "LanguageManager::getLanguageName: cannot get language name. would be returning NULL.\n");
  }
  // The id lookup is not fatal in the same state: with no list to search, even "deu" gets the
  // English id.
  EXPECT_EQ(LanguageManager::getLanguageId("deu"), 101);
}

}  // namespace
