#include "support/TestSupport.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  test::StartWorkFolder("test");
  // Every test runs on the virtual clock, which moves only when told to.
  plat::UseVirtualClockWhenHeadless(true);
  plat::Init(plat::Backend::Headless);
  plat::SetExitHook([](int code, bool runs) { throw test::ExitCalled{code, runs}; });
  int result = RUN_ALL_TESTS();
  test::EndWorkFolder();
  return result;
}
