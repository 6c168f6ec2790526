// The HTML box driven as a person drives it: an editable box (one of a few
// flag words, sometimes one line, sometimes narrower than its scroll bar)
// takes typed characters, editing keys with and without Shift, clicks,
// drags and pastes, frame after frame. The first bytes choose the box, the
// rest are the actions.
#include <string>

#include "gumps/HTMLBox.h"
#include "support/WindowInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint32_t flagWords[] = {kHtmlPlainText,
                                kHtmlPlainText | kHtmlBoxSingleLine,
                                kHtmlFill | kHtmlOutline,
                                kHtmlBoxNoFrame | kHtmlBoxNoScrollBar,
                                kHtmlPlainText | kHtmlBoxSmallFrame | kHtmlFill,
                                kHtmlBoxCommandClick | kHtmlReadOnly};
  const uint8_t choice = in.TakeU8();
  const uint32_t flags = flagWords[choice % (sizeof flagWords / sizeof flagWords[0])];
  const int32_t width = 4 + in.TakeU8() % 300, height = 4 + in.TakeU8() % 200;
  std::u16string text;
  const size_t length = in.TakeU8() % 64;
  for (size_t i = 0; i < length && in.size > 0; ++i) text.push_back(char16_t(in.TakeU16()));
  fuzz::BeginDesk();
  fuzz::Run([&] {
    auto* box = new HTMLBox(nullptr, 7, flags, (choice & 0x40) != 0, false);
    CGumpManager::AddGump(box, nullptr);
    box->SetRect(40, 30, width, height);
    box->SetText(text.c_str(), 0x7FFF);
    box->movable = (choice & 0x10) != 0;
    box->resizable = (choice & 0x20) != 0;
    if (choice & 0x80) box->StartEditing();
    fuzz::PlayActions(in, ScreenRect{40, 30, 40 + width, 30 + height});
    if (IsLiveGump(box)) box->SetRect(40, 30, 2, 2);
  });
  fuzz::EndDesk();
  HTMLDocument::ForgetHistory();
  return 0;
}
