#include <string>
#include <vector>

#include "app/TextFilters.h"
#include "app/WideText.h"
#include "support/TestSupport.h"

namespace {

std::vector<ObsceneWord> List(std::initializer_list<std::u16string> words) {
  std::vector<ObsceneWord> list;
  for (const std::u16string& w : words) {
    ObsceneWord entry{};
    WideCopyN(entry.data(), w.c_str(), kObsceneWordUnits - 1);
    list.push_back(entry);
  }
  return list;
}

std::u16string Masked(std::u16string text, const std::vector<ObsceneWord>& list) {
  MaskObsceneWords(text.data(), list);
  return text;
}

}  // namespace

TEST(TextFilters, MaskObsceneWords) {
  struct Case {
    std::u16string text, masked;
  } cases[] = {
      {u"Very bad, Bad", u"Very !*#, $*#"},   // b by '!', a by '*', d by '#', B by '$'
      {u"badge", u"!*#ge"},                   // inside another word too
      {u"nothing here", u"nothing here"},
      {u"", u""},
      {u"bbad", u"b!*#"},
  };
  const auto list = List({u"bad"});
  for (const Case& c : cases) EXPECT_EQ(Masked(c.text, list), c.masked);

  // List order, and folding beyond ASCII: U+00C9 matches U+00E9.
  EXPECT_EQ(Masked(u"CAF\u00C9 ok", List({u"caf\u00E9", u"ok"})), u"%#!& *#");
}

TEST(TextFilters, AWordThatMasksToItselfEnds) {
  // '@' (64) masks to '@' itself; the search goes on after each occurrence.
  EXPECT_EQ(Masked(u"a@@@@@b", List({u"@@"})), u"a@@@@@b");
  // An empty entry would match everywhere: it is passed over.
  EXPECT_EQ(Masked(u"abc", List({u"", u"b"})), u"a!c");
}

TEST(TextFilters, AFullEntryWithoutTerminatorIsReadAsTwentyNineUnits) {
  ObsceneWord entry;
  entry.fill(u'x');
  const std::vector<ObsceneWord> list{entry};
  std::u16string text(29, u'x');
  MaskObsceneWords(text.data(), list);
  EXPECT_EQ(text, std::u16string(29, kObscenityMask[u'x' % 7]));
}

TEST(TextFilters, FilterAnsiTextReadsLatin1AndAnyLength) {
  const auto list = List({u"caf\u00E9", u"bad"});
  std::string text = "un CAF\xC9 bad";
  FilterAnsiText(text.data(), list);
  EXPECT_EQ(text, "un %#!& !*#");

  std::string longText(9000, '-');   // longer than the old fixed buffer
  longText += "bad";
  FilterAnsiText(longText.data(), list);
  EXPECT_EQ(longText.substr(9000), "!*#");
  EXPECT_EQ(longText.size(), 9003u);
  FilterAnsiText(nullptr, list);
}

TEST(TextFilters, FilterWideTextReadsNonAsciiAsSpaces) {
  const auto list = List({u"bad word"});
  std::u16string text = u"bad\u263Aword";
  EXPECT_EQ(Masked(text, list), text);   // the plain search finds nothing
  FilterWideText(text.data(), list);
  EXPECT_EQ(text, u"!*#\u263A!*##");
  FilterWideText(nullptr, list);

  std::u16string both = u"\u00E9 Bad \u4E00 bad";
  FilterWideText(both.data(), List({u"bad"}));
  EXPECT_EQ(both, u"\u00E9 $*# \u4E00 !*#");
}

TEST(TextFilters, SanitizeFileName) {
  struct Case {
    std::string name, sanitized;
  } cases[] = {
      {"My Char", "My Char"},
      {"Name.", "Name_"},
      {"Name ", "Name_"},
      {"...", ""},
      {"", ""},
      {"a.b", "a_b_"},
      {".x", "x_"},
      {"a\\b/c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j_"},
      {"a..b", "a_b_"},
      {"a. ", "a_ _"},
      {std::string(40, 'n'), std::string(29, 'n')},                // read as its first 29 characters
      {std::string(28, 'n') + ".", std::string(28, 'n') + "_"},
      {"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o", "a_b_c_d_e_f_g_h_i_j_k_l_m_n_o_"},   // 30: the longest result
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SanitizeFileName(c.name), c.sanitized) << c.name;
    std::vector<char> buffer(c.name.begin(), c.name.end());
    buffer.push_back(0);
    SanitizeFileName(buffer.data(), buffer.size());
    // In place the result is cut to the buffer, which it may outgrow by one.
    EXPECT_EQ(std::string(buffer.data()), c.sanitized.substr(0, buffer.size() - 1)) << c.name;
  }
  char room[40] = "a.b";
  SanitizeFileName(room, sizeof room);
  EXPECT_STREQ(room, "a_b_");
  char tiny[2] = {'.', 'x'};   // not even terminated: read no further than the buffer
  SanitizeFileName(tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "x");
}
