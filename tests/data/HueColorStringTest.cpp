// Colour values of the configuration text.
#include <cstring>
#include <memory>
#include <string>

#include "data/HueManager.h"
#include "support/TestSupport.h"

TEST(HueColorString, Forms) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"#FF0000", 0x7C00}, {"#ffffff", 0x7FFF}, {"#0g0000", 0},     {"#00ff00", 0x03E0},
      {"16711680", 0x7C00},   // 255 x 65536: red only
      {"-1153", -1153},       // a hue number given directly, unchanged
      {"", 0},             {"garbage", 0},     {"#", 0},
      // The text ends early: the missing digits count as 0, nothing past
      // the end is read.
      {"#FFF", 0x7FC0},    {"#ff", 0x7C00},    {"#f", 0x7800},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColorString(c.text), c.value) << c.text;
  EXPECT_EQ(ParseColorString(nullptr), 0);
}

TEST(HueColorString, ShortTextsReadNothingPastTheirEnd) {
  // Each text sits at the very end of its own allocation, so a read past the
  // terminator is caught by the address checker.
  for (const char* text : {"#", "#1", "#12", "#123", "#1234", "#12345"}) {
    std::string s(text);
    std::unique_ptr<char[]> exact(new char[s.size() + 1]);
    memcpy(exact.get(), s.c_str(), s.size() + 1);
    // The missing digits count as 0.
    const std::string whole = s + std::string(7 - s.size(), '0');
    EXPECT_EQ(ParseColorString(exact.get()), ParseColorString(whole.c_str())) << text;
  }
  EXPECT_EQ(ParseColorString("#12345"), ParseColorString("#123450"));
  EXPECT_EQ(ParseColorString("#123450"), (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | (0x50 >> 3));
}
