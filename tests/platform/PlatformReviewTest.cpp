#include "support/TestSupport.h"

namespace {

// Every character a string value or a name may hold comes back after a new
// start, the line ends included.
TEST(Registry, EveryCharacterSurvivesARestart) {
  test::TempFolder dir;
  plat::SetRegistryFile(dir.file("registry"));
  const std::string key = "Key\r\nWith\\Ends";
  const std::string values[] = {"a\rb", "line\r\n", "\r", "back\\r", "tab\tand\\n"};
  for (size_t i = 0; i < std::size(values); ++i)
    ASSERT_TRUE(plat::RegistrySetString(key, "v\r" + std::to_string(i), values[i]));
  plat::RegistryReload();
  for (size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE(i);
    std::string s;
    ASSERT_TRUE(plat::RegistryGetString(key, "v\r" + std::to_string(i), &s));
    EXPECT_EQ(s, values[i]);
  }
  plat::SetRegistryFile(test::WorkFolder() + "/registry");
}

}  // namespace
