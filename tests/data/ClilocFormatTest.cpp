#include <string>
#include <vector>

#include "app/WideText.h"
#include "data/LanguageTestSupport.h"

namespace {

using langtest::LanguageFixture;

class ClilocFormat : public LanguageFixture {
 protected:
  void SetUp() override {
    LanguageFixture::SetUp();
    Write("cliloc.enu", langtest::ClilocBytes({{1044060, "Alchemy"}, {1999999, "Last"}}));
    LanguageManager::startup();
  }

  static std::u16string Format(const std::u16string& tpl, const char16_t* args) {
    UniString text(tpl.c_str());
    ClilocFormatTabArgs(text, args, 1000001);
    return text.c_str() ? text.c_str() : u"";
  }
};

TEST_F(ClilocFormat, TokensArgumentsAndErrors) {
  struct Case {
    std::u16string tpl;
    const char16_t* args;
    std::u16string expected;
  } cases[] = {
      {u"~1_NAME~ has ~2_COUNT~ coins.", u"Bob\t5", u"Bob has 5 coins."},
      // Arguments that name a string.
      {u"You learn ~1_SKILL~.", u"#1044060", u"You learn Alchemy."},
      {u"~1_SKILL~", u"#42", u"Error (TID): Provided Token Out of Range : 42 : 1000001"},
      {u"~1_SKILL~", u"#499999", u"Error (TID): Provided Token Out of Range : 499999 : 1000001"},
      {u"~1_SKILL~", u"#2000000", u"Error (TID): Provided Token Out of Range : 2000000 : 1000001"},
      {u"~1_SKILL~", u"#1999999", u"Last"},
      {u"~1_SKILL~", u"#500000", u"Error (MegaCliloc) : StringId Not Found : 500000"},
      // Tokens that name a string.
      {u"Learn ~#1044060~!", u"x", u"Learn Alchemy!"},
      {u"~#123~", u"x", u"Error (TID): Token Out of Range : 123 : 1000001"},
      {u"~#1500000~", u"x", u"Error (MegaCliloc) : StringId Not Found : 1500000"},
      // Token numbers outside the arguments.
      {u"~3_X~", u"a\tb", u"Error (TID): Token Out of Range : 3 : 1000001"},
      {u"~0_X~", u"a\tb", u"Error (TID): Token Out of Range : 0 : 1000001"},
      {u"~NAME~", u"a", u"Error (TID): Token Out of Range : 0 : 1000001"},
      // The escaped tilde keeps its backslash.
      {u"a\\~b", u"x", u"a\\~b"},
      // Splitting: adjacent tabs give an empty argument, a trailing tab none.
      {u"~1~|~2~|~3~", u"a\t\tb", u"a||b"},
      {u"[~1~]", u"a\t", u"[a]"},
      {u"~2~", u"a\t", u"Error (TID): Token Out of Range : 2 : 1000001"},
      {u"[~1~]", u"\t", u"[]"},
      // No arguments: the template is left as it is.
      {u"~1_NAME~", u"", u"~1_NAME~"},
      {u"~1_NAME~", nullptr, u"~1_NAME~"},
      // A token without its closing tilde ends the template after its value.
      {u"x ~1_A", u"v", u"x v"},
      // Signs are read as the number reader reads them.
      {u"~+1~", u"v", u"v"},
      {u"~-1~", u"v", u"Error (TID): Token Out of Range : -1 : 1000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tpl.begin(), c.tpl.end()));
    EXPECT_EQ(Format(c.tpl, c.args), c.expected);
  }
}

TEST_F(ClilocFormat, AtMostThirtyTwoArgumentsTheLastTakesTheRest) {
  std::u16string args;
  for (int i = 1; i <= 34; ++i) {
    if (i > 1) args += u'\t';
    for (char c : std::to_string(i)) args += char16_t(c);
  }
  EXPECT_EQ(Format(u"~31~", args.c_str()), u"31");
  EXPECT_EQ(Format(u"~32~", args.c_str()), u"32\t33\t34");
  EXPECT_EQ(Format(u"~33~", args.c_str()), u"Error (TID): Token Out of Range : 33 : 1000001");
}

TEST_F(ClilocFormat, LongTemplatesAndArgumentsGrowTheResult) {
  // A server may send arguments of any length; the result grows to hold
  // them, however much longer than the template it becomes.
  const std::u16string longArg(6000, u'z');
  std::u16string tpl(700, u'-');
  tpl += u"~1_A~~1_A~";
  const std::u16string out = Format(tpl, longArg.c_str());
  EXPECT_EQ(out, std::u16string(700, u'-') + longArg + longArg);

  // Through the argument-array form as well.
  const char16_t* list[] = {longArg.c_str()};
  UniString text(u"<~1~>");
  ClilocFormatArgs(text, list, 1, 7);
  EXPECT_EQ(text.Length(), 6002);
}

TEST_F(ClilocFormat, TemplatesFromTheTable) {
  Write("cliloc.enu", langtest::ClilocBytes({{1000001, "~1_NAME~ has ~2_COUNT~ coins."}}));
  LanguageManager::preLoad();
  UniString text;
  GetClilocString(text, 1000001, 0);
  ClilocFormatTabArgs(text, u"Ann\t12", 1000001);
  EXPECT_EQ(std::u16string(text.c_str()), u"Ann has 12 coins.");
}

}  // namespace
