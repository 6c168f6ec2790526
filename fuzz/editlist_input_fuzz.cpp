// The 8-bit and the Unicode edit lists driven by input: typing into the
// trailing row makes rows, emptying one removes it, Delete removes the
// selected row, Tab and the arrow buttons move through the rows and a press
// on the background drags the list. The first bytes choose the list and the
// rows it starts with.
#include <string>

#include "gumps/EditList.h"
#include "support/WindowInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint8_t kind = in.TakeU8();
  const int32_t maximumRows = in.TakeU8() % 40;
  const int32_t rows = in.TakeU8() % 12;
  fuzz::BeginDesk();
  fuzz::Run([&] {
    CEditListGump* list = nullptr;
    if (kind & 1)
      list = new CUnicodeEditListGump(20, 20, 0, 0, 9390, maximumRows, 40);
    else
      list = new CEditListGump(20, 20, 0, 0, 9390, maximumRows);
    list->newRowMode = (kind & 2) != 0;
    CGumpManager::AddGump(list, nullptr);
    for (int32_t r = 0; r < rows && in.size > 0; ++r) {
      std::string text;
      const size_t length = in.TakeU8() % 40;
      for (size_t i = 0; i < length && in.size > 0; ++i) text.push_back(char(in.TakeU8()));
      list->AddItem(text.c_str(), r);
    }
    list->AddItem("", 0);
    const ScreenRect area = list->ScreenRectangle();
    fuzz::PlayActions(in, area);
  });
  fuzz::EndDesk();
  return 0;
}
