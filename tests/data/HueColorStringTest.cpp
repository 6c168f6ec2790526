#include "data/HueManager.h"
#include "support/TestSupport.h"

TEST(ColorString, Forms) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"#FF0000", 0x7C00}, {"#ffffff", 0x7FFF}, {"#0g0000", 0}, {"#00ff00", 0x03E0},
      {"16711680", 0x7C00}, {"-1153", -1153}, {"#ff", 0x7C00}, {"", 0}, {"garbage", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColorString(c.text), c.value) << c.text;
}
