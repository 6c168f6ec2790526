// The escalation window driven as a person drives it: clicks that start and
// stop the editing, typed characters and Enter up to the 255 limit, editing
// keys, the focus taken away, and resizes between the least height and
// past the screen. OK and Cancel are among the clicks; what OK sends goes
// nowhere (no connection).
#include "comm/EscalateGump.h"
#include "gumps/GumpManager.h"
#include "support/WindowInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint8_t choice = in.TakeU8();
  const int32_t resized = 220 + in.TakeU16() % 400;
  const size_t prefill = (choice & 1) ? 250 + in.TakeU8() % 10 : 0;
  fuzz::BeginDesk();
  fuzz::Run([&] {
    auto* window = new EscalateGump(choice >> 4, nullptr);
    const ScreenRect area = window->ScreenRectangle();
    for (size_t i = 0; i < prefill && IsLiveGump(window); ++i) window->OnKey(i % 7 ? u'x' : 13);
    fuzz::PlayActions(in, area, 200);
    if (IsLiveGump(window) && (choice & 2)) window->SetSize(window->width, resized, 0);
    if (IsLiveGump(window) && (choice & 4)) CGumpManager::ReleaseFocus();
    if (IsLiveGump(window)) fuzz::PlayActions(in, window->ScreenRectangle(), 200);
  });
  fuzz::EndDesk();
  return 0;
}
