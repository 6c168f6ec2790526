// The 8-bit and the Unicode text fields driven by input: typed characters
// (any UTF-16 unit, the navigation keys' codes among them), editing keys,
// clicks, double clicks and pastes, in one of the fields' modes and with
// their filters, inside an owner window.
#include "gumps/InputControl.h"
#include "gumps/UnicodeInputControl.h"
#include "support/WindowInput.h"

namespace {

// The owner: a window behind the field that takes the field's notices.
class Owner : public CGump {
 public:
  Owner() {
    width = 400;
    height = 200;
    rowLength = RowLengthFor(width);
    MakeFrameBitmap(0, rowLength, height);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint8_t kind = in.TakeU8();
  const uint8_t options = in.TakeU8();
  const int32_t mode = (kind >> 1) % 3;
  const int32_t maximum = in.TakeU8();
  const int32_t width = 8 + in.TakeU8() % 300, height = 8 + in.TakeU8() % 60;
  fuzz::BeginDesk();
  fuzz::Run([&] {
    auto* owner = new Owner;
    CGumpManager::AddGump(owner, nullptr);
    CInputFieldGump* field = nullptr;
    if (kind & 1) {
      field = CUnicodeInputControlGump::CUnicodeInputControlGumpPlain(10, 10, owner, width, height, mode, maximum, 1,
                                                                     902, 1, (options & 1) != 0, 0);
    } else {
      field = CInputControlGump::CInputControlGumpPlain(10, 10, owner, width, height, mode, maximum, 1, 902, 1,
                                                        (options & 1) != 0, 0);
    }
    CGumpManager::AddGump(field, owner);
    field->password = (options & 2) != 0;
    field->multiLine = (options & 4) != 0;
    field->fitToBox = (options & 8) != 0;
    field->alphanumericOnly = (options & 16) != 0;
    field->nameCharsOnly = (options & 32) != 0;
    field->readOnly = (options & 64) != 0;
    field->Redraw();
    if (options & 128) CGumpManager::SetFocus(field);
    fuzz::PlayActions(in, ScreenRect{10, 10, 10 + width, 10 + height});
  });
  fuzz::EndDesk();
  return 0;
}
