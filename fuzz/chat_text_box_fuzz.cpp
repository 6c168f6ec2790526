// The chat text box driven the way its windows and a person drive it: a
// box (wrapping or not, pickable or not, a few lines or many, a colour or an
// art behind it, from 1 x 1 up) under a window with a scroll bar takes
// typed characters and keys, clicks, drags and frames, and, between them,
// what the windows do to it: lines added and updated up to 1023 units,
// texts set or appended with and without a '$' tail, lines removed, Clear
// in the middle of a scroll, steps and thumb moves with any range, and
// resizes. The window sometimes refuses an entered line and sometimes
// closes itself on one. The first bytes choose the box.
#include <string>

#include "comm/ChatParts.h"
#include "support/WindowInput.h"

namespace {

class FuzzWindow : public ChatPart {
 public:
  FuzzWindow() {
    className = "FuzzWindow";
    x = 40;
    y = 30;
    width = rowLength = 300;
    height = 200;
  }
  void OnScrollChanged(int32_t position, int32_t maximum, int32_t) override {
    if (bar) bar->SetThumbPosition(position, maximum);
  }
  void OnScrollThumb(int32_t position, int32_t range, ChatScrollBar*) override {
    if (box) box->OnThumbMoved(position, range);
  }
  void OnScrollStep(int32_t direction, ChatScrollBar*) override {
    if (box) box->ScrollLine(direction != 0);
  }
  bool OnLineEntered(const std::u16string&, CGump*) override {
    const uint8_t answer = answers.empty() ? 0 : uint8_t(answers[0]);
    if (!answers.empty()) answers.erase(0, 1);
    if (answer == 3) {
      delete this;
      return true;
    }
    return answer != 1;
  }

  ChatTextBox* box = nullptr;
  ChatScrollBar* bar = nullptr;
  std::string answers;
};

std::u16string TakeText(fuzz::Input& in) {
  std::u16string text;
  const uint8_t how = in.TakeU8();
  const size_t length = how & 0x3F;
  for (size_t i = 0; i < length && in.size > 0; ++i) text.push_back(char16_t(in.TakeU16()));
  // Long lines repeat what was read, up to the box's limit and past it.
  if ((how & 0x40) && !text.empty())
    while (text.size() < 1030) text += text;
  if (how & 0x80) text.push_back(u'$');
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint8_t choice = in.TakeU8();
  const int32_t maximumLines = 1 + in.TakeU8() % 40;
  const int32_t width = 1 + in.TakeU8() % 250, height = 1 + in.TakeU8() % 150;
  const int32_t backgrounds[] = {0, 0x7C1F, -2700, -256, -65000};
  const int32_t background = backgrounds[(choice >> 2) % 5];
  fuzz::BeginDesk();
  fuzz::Run([&] {
    g_Config.use565 = (choice & 0x80) != 0;
    auto* window = new FuzzWindow;
    CGumpManager::AddGump(window, nullptr);
    window->box = new ChatTextBox(window, (choice & 1) != 0, (choice & 2) != 0, maximumLines, 2, background);
    window->bar = new ChatScrollBar(window);
    window->bar->SetRect(0, 0, height);
    window->box->SetRect(20, 0, width, height);
    window->box->AddLine(u"", 0x7FFF, 0x001F, -1, -1);
    CGumpManager::SetFocus(window->box);
    window->box->CursorToEnd();
    const ScreenRect area{40, 30, 40 + 20 + width, 30 + height};
    for (int n = 0; n < 300 && in.size > 0 && IsLiveGump(window); ++n) {
      ChatTextBox* box = window->box;
      const uint8_t op = in.TakeU8();
      switch (op % 12) {
        case 0:
          box->AddLine(TakeText(in), in.TakeU16(), in.TakeU16(), int8_t(in.TakeU8()), int8_t(in.TakeU8()),
                       op & 0x80 ? u"ENUX" : nullptr);
          break;
        case 1:
          box->UpdateLine(TakeText(in), in.TakeU16(), 0, -1, -1, op & 0x80 ? u"DE" : nullptr);
          break;
        case 2:
          box->RemoveLine(op & 0x80 && box->oldest ? box->oldest->text : TakeText(in));
          break;
        case 3:
          window->answers.push_back(char(in.TakeU8() % 4));
          if (op & 0x80)
            box->AppendToLastLine(TakeText(in));
          else
            box->SetLastLineText(TakeText(in));
          break;
        case 4:
          box->Clear();
          break;
        case 5:
          box->ScrollLine((op & 0x80) != 0);
          break;
        case 6:
          box->OnThumbMoved(int16_t(in.TakeU16()), int16_t(in.TakeU16()));
          break;
        case 7:
          box->SetScrollPos(int16_t(in.TakeU16()));
          break;
        case 8:
          if (op & 0x80)
            box->SetRect(20, 0, 1, 1);
          else
            box->SetRect(20, 0, int32_t(in.TakeU8()) - 8, int32_t(in.TakeU8()) - 8);
          window->bar->SetRect(0, 0, int32_t(in.TakeU8()) - 8);
          break;
        case 9:
          window->answers.push_back(char(in.TakeU8() % 4));
          box->OnKey(op & 0x80 ? 13 : uint32_t(in.TakeU16()));
          break;
        case 10:
          if (op & 0x80)
            box->CursorToEnd();
          else
            CGumpManager::SetFocus(box);
          break;
        default:
          fuzz::PlayActions(in, area, 1);
          break;
      }
      if (IsLiveGump(window) && IsLiveGump(window->box)) {
        ChatLine* line = window->box->LineAtPointer(nullptr);
        (void)line;
        (void)window->box->GetLastLineWidth();
      }
    }
  });
  fuzz::EndDesk();
  g_Config.use565 = 0;
  return 0;
}
