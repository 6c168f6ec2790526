/*
 * Builds language section files as byte strings, writes them into the test's data folder, loads
 * them through LanguageManager and checks the resulting LanguageSection, the log and the fatal
 * reports. The builders nest: Info makes the INFO block, Section puts it ahead of the other chunks
 * inside LANG and DATA forms, and the fixture writes and loads the result. A fatal load ends in a
 * test::ExitCalled exception, after which its message is read from KOReport. The later tests turn
 * from file contents to the manager's cache: which language answers a request, and under which
 * language a section is kept.
 */
#include <string>
#include <vector>

#include "LanguageSection.h"
#include "data/LanguageTestSupport.h"

namespace {

using langtest::Block;
using langtest::Form;
using langtest::Int;
using langtest::LanguageFixture;
using langtest::Str;
using langtest::Wide;

// The 7 and 9 are markers that the first test reads back as info2 and info3, so a loader that
// mixed up or skipped a field would show it. Keep the field order: code, character size, info2,
// name, info3, count.
std::string Info(const std::string& code, int32_t charSize, const std::string& name, int32_t count) {
  return Block("INFO", Str(code) + Int(charSize) + Int(7) + Str(name) + Int(9) + Int(count));
}

std::string Section(const std::string& info, const std::string& chunks) {
  return Form("DATA", Form("LANG", info + chunks));
}

// Adds no count or separator of its own, so a chunk that stores a count, as TKEY does, needs it
// written among the values.
std::string Ints(std::initializer_list<int32_t> values) {
  std::string s;
  for (int32_t v : values) s += Int(v);
  return s;
}

// Gives a missing string a visible text, so that it differs from an empty one and a failed
// comparison prints instead of reading through null.
std::u16string U(const UniString* s) { return s && s->c_str() ? s->c_str() : u"<null>"; }

// A test calls Start before Load or FatalOf, because both go through the running LanguageManager.
class LangSection : public LanguageFixture {
 protected:
  // English and German are known; the user reads German.
  void Start(const char* locale = "de_DE") {
    Write("langcode.iff",
          Form("DATA", Form("LANG", Form("WIN3", Block("CODE", Str("deu") + Int(102) + Str("German") +
                                                                   Str("Germany"))))));
    // The table and the locale are both in place before startup runs. The fallback test depends on
    // de_DE making German the user's language.
    LanguageManager::setSystemLocaleForTests(locale);
    LanguageManager::startup();
  }

  // Loads a section file written under name and returns it, or null.
  LanguageSection* Load(const std::string& bytes, const char* code = "enu") {
    Write(std::string("language/test.") + code, bytes);
    // The three flags force a fresh load, make a missing section fatal, and refuse other
    // languages. Forcing matters here: tests write the same file several times, and a cached
    // section would hide the new bytes.
    return LanguageManager::loadSection("test", code, "test", true, false, true);
  }

  // The fatal report a load ends with.
  std::string FatalOf(const std::string& bytes) {
    // If the load returns normally, the placeholder text below contains none of the messages
    // searched for, so the caller's check fails.
    try {
      Load(bytes);
    } catch (const test::ExitCalled&) {
      return KOReport::lastText();
    }
    return "(no fatal report)";
  }
};

TEST_F(LangSection, EveryChunkOfAHandWrittenFile) {
  Start();
  // With a count of 3, COLR holds three numbers for each string, POSN and TIME two, and FONT one.
  const std::string bytes = Section(
      Info("enu", 2, "test", 3),
      Block("TEXT", Wide(u"zero") + Wide(u"\u00FCber") + Wide(u"")) +
          Block("COLR", Ints({1, 2, 3, 255, 0, 0, 0, 0, 255})) + Block("FONT", Ints({0, 1, 2})) +
          Block("POSN", Ints({10, 20, 30, 40, 50, 60})) +
          Block("TIME", Ints({100, 199, 200, 200, 300, 310})));
  LanguageSection* s = Load(bytes);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->loaded);
  EXPECT_EQ(s->fileName, "test");
  EXPECT_EQ(s->languageCode, "enu");
  EXPECT_EQ(s->sectionName, "test");
  EXPECT_EQ(s->charSize, 2);
  EXPECT_EQ(s->info2, 7);
  EXPECT_EQ(s->info3, 9);
  EXPECT_EQ(s->getCount(), 3);
  EXPECT_EQ(U(s->getStr(0, false)), u"zero");
  EXPECT_EQ(U(s->getStr(1, false)), u"\u00FCber");
  EXPECT_EQ(U(s->getStr(2, false)), u"");
  // Each group of three numbers is packed with the first in the highest byte: 1, 2, 3 becomes
  // 0x010203.
  EXPECT_EQ(s->colours, (std::vector<int32_t>{0x010203, 0xFF0000, 0x0000FF}));
  EXPECT_EQ(s->fonts, (std::vector<int32_t>{0, 1, 2}));
  // POSN alternates x and y, so 10, 20, 30, 40 splits into x 10, 30 and y 20, 40.
  EXPECT_EQ(s->x, (std::vector<int32_t>{10, 30, 50}));
  EXPECT_EQ(s->y, (std::vector<int32_t>{20, 40, 60}));
  // Without a TKEY chunk there are no key lists, and getStr takes its number as a plain index.
  EXPECT_TRUE(s->keyLists.empty());

  // Frames: both ends included; a gap gives nothing.
  const std::pair<int32_t, int32_t> frames[] = {{99, -1}, {100, 0}, {199, 0}, {200, 1},
                                                {201, -1}, {310, 2}, {311, -1}};
  for (const auto& [frame, index] : frames) {
    // Starts at a value that no lookup gives, so the -1 for a frame without text has to be written
    // by the call.
    int32_t got = 99;
    UniString* text = s->getStrForFrame(frame, &got);
    EXPECT_EQ(got, index) << frame;
    EXPECT_EQ(text != nullptr, index >= 0) << frame;
  }
}

TEST_F(LangSection, OneByteTextAndIndexErrors) {
  Start();
  LanguageSection* s = Load(Section(Info("enu", 1, "test", 2), Block("TEXT", Str("a\xE9") + Str("b"))));
  ASSERT_NE(s, nullptr);
  // Byte E9 must widen to 00E9. Widened as a signed char it would become FFE9.
  EXPECT_EQ(U(s->getStr(0, false)), u"a\u00E9");
  const size_t before = NewLog().size();
  EXPECT_EQ(s->getStr(-1, true), nullptr);
  EXPECT_EQ(NewLog().size(), before);   // quiet: nothing reported
  EXPECT_EQ(s->getStr(2, false), nullptr);
  EXPECT_NE(NewLog().find("FILE:LanguageSection, Function:LanguageSection::getStr: given string "
                          "number (2) out of range (0-1)\n"),
            std::string::npos);
  EXPECT_NE(NewLog().find("LanguageSection::getStr:string number (2) is NULL !\n"), std::string::npos);

  // No TIME chunk.
  int32_t index = 5;
  // The index is set to -1 even on this early way out, replacing the 5 it held.
  EXPECT_EQ(s->getStrForFrame(1, &index), nullptr);
  EXPECT_EQ(index, -1);
  EXPECT_NE(NewLog().find("FILE:LanguageSection, Function:LanguageSection::getStrForFrame: no frame "
                          "timing information\n"),
            std::string::npos);
}

TEST_F(LangSection, KeyLists) {
  Start();
  // List 0 points outside the section: it never matches, even for key 5.
  // Key 5 is in lists 1 and 2: the first wins.
  const std::string keys = Ints({7, 1, 5}) + Ints({2, 2, 5, 6}) + Ints({1, 1, 5});
  // Each list is a string index, a key count and that many keys: {2, 2, 5, 6} gives string 2 the
  // keys 5 and 6. There is one list for each of the section's three strings.
  LanguageSection* s = Load(Section(Info("enu", 1, "test", 3),
                                    Block("TEXT", Str("zero") + Str("one") + Str("two")) +
                                        Block("TKEY", keys)));
  ASSERT_NE(s, nullptr);
  // List 0 holds key 5 but names string 7 of 3, so the search goes on. List 1 names string 2,
  // "two", before list 2 could offer "one".
  EXPECT_EQ(U(s->getStr(5, false)), u"two");
  EXPECT_EQ(U(s->getStr(6, false)), u"two");
  EXPECT_EQ(s->getStr(0, true), nullptr);   // by key only, not by index
  // 7 appears in the chunk as a string index, not as a key, so it finds nothing.
  EXPECT_EQ(s->getStr(7, false), nullptr);
  EXPECT_NE(NewLog().find("LanguageSection::getStr:string number (7) is NULL !\n"), std::string::npos);

  // A negative index is no match either.
  s = Load(Section(Info("enu", 1, "test", 1), Block("TEXT", Str("x")) + Block("TKEY", Ints({-1, 1, 4}))));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->getStr(4, true), nullptr);
}

TEST_F(LangSection, TextCountMismatch) {
  Start();
  // 1-byte text: warnings; the strings that are there are kept.
  LanguageSection* s = Load(Section(Info("enu", 1, "test", 3), Block("TEXT", Str("a") + Str("b"))));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(U(s->getStr(1, false)), u"b");
  // Index 2 is within the stated count of 3, but the chunk held two strings, so its slot is null.
  EXPECT_EQ(s->getStr(2, true), nullptr);
  EXPECT_NE(NewLog().find("NOT ENOUGH DATA! Check string count."), std::string::npos);
  EXPECT_NE(NewLog().find("LanguageSection::loadText:"), std::string::npos);
  s = Load(Section(Info("enu", 1, "test", 1), Block("TEXT", Str("a") + Str("b"))));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(U(s->getStr(0, false)), u"a");
  EXPECT_NE(NewLog().find("TOO MUCH DATA! Check string count."), std::string::npos);

  // 2-byte text: fatal.
  EXPECT_NE(FatalOf(Section(Info("enu", 2, "test", 3), Block("TEXT", Wide(u"a")))).find("NOT ENOUGH DATA!"),
            std::string::npos);
  EXPECT_NE(FatalOf(Section(Info("enu", 2, "test", 1), Block("TEXT", Wide(u"a") + Wide(u"b"))))
                .find("TOO MUCH DATA!"),
            std::string::npos);
}

TEST_F(LangSection, FatalDataErrors) {
  Start();
  const std::string text = Block("TEXT", Str("a"));
  // Each case breaks one rule and keeps the rest valid. The first writes INFO by hand because Info
  // cannot append the extra 99 after the count. The POSN case needs four numbers for two strings
  // and has three.
  const std::pair<std::string, const char*> cases[] = {
      {Section(Block("INFO", Str("enu") + Ints({1, 0}) + Str("t") + Ints({0, 1, 99})), text),
       "Extra data in CHUNK INFO."},
      {Section(Info("enu", 3, "test", 1), text), "Illegal character size."},
      {Section(Info("enu", 1, "test", 0), text), "stringCount <= 0."},
      {Section(Info("enu", 1, "test", 1), text + Block("FONT", Ints({1, 2}))), "extra data in CHUNK"},
      {Section(Info("enu", 1, "test", 2), Block("POSN", Ints({1, 2, 3}))), "Not enough data"},
      // A count that no chunk could fill is refused before any allocation.
      {Section(Info("enu", 1, "test", 0x7FFFFFFF), Block("COLR", Ints({1, 2, 3}))), "Not enough data"},
      {Section(Info("enu", 1, "test", 1), Block("TKEY", Ints({0, 1001}))), "key count 1001 out of range"},
  };
  for (const auto& [bytes, expected] : cases) {
    const std::string report = FatalOf(bytes);
    EXPECT_NE(report.find(expected), std::string::npos) << expected << " in: " << report;
  }
}

TEST_F(LangSection, UnexpectedBlocksAreSkipped) {
  Start();
  // ZZZZ has an odd length of three bytes, so skipping it must still land on the start of the next
  // block.
  LanguageSection* s = Load(Section(Info("enu", 1, "test", 1),
                                    Block("ZZZZ", "abc") + Form("SUBF", "") + Block("TEXT", Str("ok")) +
                                        Block("TEXT", Str("again"))));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(U(s->getStr(0, false)), u"ok");   // the repeated TEXT is not read
  EXPECT_NE(NewLog().find("Ignoring Unexpected FORM or CHUNK."), std::string::npos);
}

TEST_F(LangSection, LanguageFallbackAndTheCache) {
  Start();   // user language German
  const std::string english = Section(Info("enu", 1, "chat", 1), Block("TEXT", Str("hello")));
  const std::string german = Section(Info("deu", 1, "chat", 1), Block("TEXT", Str("hallo")));
  // Only the English file is written for now; the German bytes wait until the second half.
  Write("language/chat.enu", english);

  // Japanese is missing: the user's German is missing too, so English.
  LanguageSection* s = LanguageManager::loadSection("chat", "jpn", "chat", false, false, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->languageCode, "enu");
  // The strict flag refuses the English section even though the request above has just loaded it.
  EXPECT_EQ(LanguageManager::loadSection("chat", "jpn", "chat", false, false, true), nullptr);
  EXPECT_NE(NewLog().find("LanguageSection::load: cannot load from file 'chat'.\n"), std::string::npos);

  // Now German exists: a fresh manager finds the user's language first.
  Write("chat.deu", german);
  // Empties the cache. The English section could otherwise answer the relaxed request below, and
  // the new German file would not be tried.
  LanguageManager::resetForTests();
  Start();
  s = LanguageManager::loadSection("chat", "jpn", "chat", false, false, false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->languageCode, "deu");
  EXPECT_EQ(U(s->getStr(0, false)), u"hallo");
  // Later requests find it in the cache by the language its INFO names.
  EXPECT_EQ(LanguageManager::loadSection("chat", "DEU", "CHAT", false, false, true), s);
  EXPECT_EQ(LanguageManager::findSection("chat", "deutsch", "chat", true), s);
  // With the last argument true the language must match; with it false, as in the next check, the
  // German section serves a Japanese request.
  EXPECT_EQ(LanguageManager::findSection("chat", "jpn", "chat", true), nullptr);
  EXPECT_EQ(LanguageManager::findSection("chat", "jpn", "chat", false), s);
  EXPECT_EQ(LanguageManager::sectionCount(), 1);

  // A forced load replaces the cached section.
  LanguageSection* again = LanguageManager::loadSection("chat", "deu", "chat", true, false, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(LanguageManager::sectionCount(), 1);
  EXPECT_NE(NewLog().find("LanguageManager::loadSection: forcing load of section 'chat' from file 'chat'\n"),
            std::string::npos);
}

TEST_F(LangSection, INFONamingAnotherLanguage) {
  Start();
  // The file is chat.enu but its INFO says French: it is cached as French.
  Write("chat.enu", Section(Info("fra", 1, "chat", 1), Block("TEXT", Str("salut"))));
  LanguageSection* s = LanguageManager::loadSection("chat", "enu", "chat", false, false, true);
  ASSERT_NE(s, nullptr);
  // The strict load accepted the file by its .enu name, but a strict lookup afterwards goes by the
  // language in INFO, so "enu" finds nothing.
  EXPECT_EQ(LanguageManager::findSection("chat", "enu", "chat", true), nullptr);
  EXPECT_EQ(LanguageManager::findSection("chat", "fra", "chat", true), s);
}

TEST_F(LangSection, AMissingSectionWithTheReportFlagIsFatal) {
  Start();
  try {
    LanguageManager::loadSection("nothing", "deu", "nothing", false, true, false);
    // Reached only when the load returns instead of ending through ExitCalled.
    FAIL();
  } catch (const test::ExitCalled&) {
    EXPECT_STREQ(KOReport::lastText(),
                 "LanguageManager::loadSection: no section <nothing> found for language <deu> in file "
                 "<nothing>.\n\n");
  }
  // The failed load must leave no empty section behind in the cache.
  EXPECT_EQ(LanguageManager::sectionCount(), 0);
}

}  // namespace
