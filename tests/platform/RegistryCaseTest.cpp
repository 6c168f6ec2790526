// The settings store's keys and value names ignore the case of the letters
// A-Z, the first and the last of them alike, and of nothing else: the
// characters beside the alphabet in the character table ('@' and '[' before
// and after the capitals, '`' and '{' around the small letters) stay apart.
#include <string>

#include "platform/platform.h"
#include "support/TestSupport.h"

namespace {

TEST(Registry, KeysAndNamesDifferingOnlyInTheCaseOfALetterAreOne) {
  test::TempFolder dir;
  plat::SetRegistryFile(dir.file("registry"));
  const struct Case {
    const char* written;
    const char* asked;
    bool same;
  } cases[] = {
      {"LetterA", "lettera", true}, {"lettera", "LETTERA", true}, {"LetterZ", "letterz", true},
      {"letterz", "LETTERZ", true}, {"Letter@", "Letter`", false}, {"Letter[", "Letter{", false},
      {"Letter`", "Letter@", false}, {"Letter{", "Letter[", false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.written) + " asked as " + c.asked);
    const std::string value = "value " + std::to_string(++n);
    const std::string key = std::string("Software\\Kestra\\") + c.written;
    const std::string askedKey = std::string("Software\\Kestra\\") + c.asked;
    // The letter in the key, then in the value's name.
    ASSERT_TRUE(plat::RegistrySetString(key, "Name", value));
    ASSERT_TRUE(plat::RegistrySetString("Software\\Kestra", c.written, value));
    for (bool reloaded : {false, true}) {
      if (reloaded) plat::RegistryReload();
      std::string found;
      EXPECT_EQ(plat::RegistryGetString(askedKey, "Name", &found) && found == value, c.same) << found;
      EXPECT_EQ(plat::RegistryKeyExists(askedKey), c.same);
      found.clear();
      EXPECT_EQ(plat::RegistryGetString("Software\\Kestra", c.asked, &found) && found == value, c.same) << found;
    }
    ASSERT_TRUE(plat::RegistryDelete(key, "Name"));
    ASSERT_TRUE(plat::RegistryDelete("Software\\Kestra", c.written));
  }
  plat::SetRegistryFile(test::WorkFolder() + "/registry");
}

}  // namespace
