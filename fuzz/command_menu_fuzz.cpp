// The popup command menu driven by the pointer: moves over its rows open
// and leave submenus, presses and releases of either button inside and
// outside its boxes pick a command or close it. The menu is the tools menu
// of the help-queue page, opened at a point the input chooses (near the
// screen's edges too).
#include "comm/GMTools.h"
#include "gumps/CommandMenu.h"
#include "support/WindowInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const int32_t x = in.TakeU16() % 660, y = in.TakeU16() % 500;
  int32_t picked = -1;
  fuzz::BeginDesk();
  fuzz::Run([&] {
    new CCommandMenu(GMToolsMenu(), x, y, [&picked](int32_t command) { picked = command; });
    fuzz::PlayActions(in, ScreenRect{0, 0, 640, 480}, 300);
  });
  fuzz::EndDesk();
  (void)picked;
  return 0;
}
