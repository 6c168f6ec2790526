#include <atomic>
#include <cerrno>
#include <thread>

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

// A folder is no file to map: refused, with the reason.
TEST(Files, MappingAFolderIsRefused) {
  test::TempFolder dir;
  plat::MappedFile map;
  EXPECT_FALSE(plat::MapFileReadOnly(dir.path(), &map));
  EXPECT_EQ(plat::LastFileError(), EISDIR);
  EXPECT_EQ(map.data, nullptr);
  EXPECT_EQ(map.handle, -1);
}

// The software cursor's timer reads the pointer on a thread of its own
// while the main thread takes mouse events and moves the pointer; each read
// gives a pair that was set together.
TEST(Mouse, PositionReadFromAnotherThreadWhileEventsArrive) {
  plat::SetMousePosition(0, 0);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      int x = 0, y = 0;
      plat::GetMousePosition(&x, &y);
      if (x != y) ++torn;
    }
  });
  for (int i = 1; i <= 20000; ++i) {
    if (i % 2) {
      plat::SetMousePosition(i, i);
    } else {
      plat::Event e;
      e.type = plat::EventType::MouseDown;
      e.x = e.y = i;
      plat::InjectEvent(e);
    }
  }
  done = true;
  reader.join();
  plat::Event e;
  while (plat::PollEvent(&e)) {
  }
  EXPECT_EQ(torn, 0);
}

}  // namespace
