// Windows that show a scrolling HTML box, pressed, dragged and released on
// their scroll bars and their text the way a player does it: the server's
// generic window with a scrolling HTML area (the demo's, or one the input
// places and sizes, over a text of the input), the web window with a long
// page, the yes/no box of the HTML kind and a bare box, read or edited. The
// pointer's moves reach the window that holds it, as the main loop's mouse
// step gives them, so that a press held on a bar and moved is met.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "comm/MessengerWebGump.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "login/ConfirmGumps.h"
#include "net/MenuPackets.h"
#include "net/NetServices.h"
#include "net/PacketCodec.h"
#include "support/FuzzSupport.h"
#include "support/WindowInput.h"
#include "tools/datakit/UniFontWriter.h"
#include "tools/shard/ShardServerGumps.h"

namespace {

struct SilentNet : NetServices {
  bool SendPacket(const ClientPacket&) override { return true; }
};
SilentNet g_net;

// A text many lines long, its words from the input.
std::u16string LongText(fuzz::Input& in, bool html) {
  std::u16string text;
  const int lines = 10 + in.TakeU8() % 60;
  for (int i = 0; i < lines; ++i) {
    text += u"a line of text ";
    if (in.size > 0) text += char16_t(u'a' + in.TakeU8() % 26);
    text += html ? u"<br>" : u"\n";
  }
  return text;
}

void Deliver(const shard::Packet& p) { HandleGenericGump(PacketView(p.data(), p.size())); }

// The window of the input's choice, filed; null when none stands.
CGump* OpenWindow(fuzz::Input& in) {
  const uint8_t choice = in.TakeU8();
  switch (choice % 5) {
    case 0:
      Deliver(shard::BuildGenericGump(shard::kDemoGumpSerial, shard::kDemoGumpId, 40, 30, shard::DemoGumpLayout(),
                                      shard::DemoGumpLines()));
      break;
    case 1: {
      const int w = 20 + in.TakeU8() % 300, h = 20 + in.TakeU8() % 300;
      const std::string layout = "{resizepic 0 0 5054 " + std::to_string(w + 40) + " " + std::to_string(h + 40) +
                                 "}{htmlgump 20 20 " + std::to_string(w) + " " + std::to_string(h) + " 0 " +
                                 std::to_string(choice >> 7) + " 1}";
      Deliver(shard::BuildGenericGump(0x40007001, 0x7001, 40, 30, layout, {LongText(in, true)}));
      break;
    }
    case 2: {
      auto* web = new MessengerWebGump(40, 30, MessengerWebGump::kMinWidth + in.TakeU8(),
                                       MessengerWebGump::kMinHeight + in.TakeU8());
      CGumpManager::AddGump(web, nullptr);
      web->SetPage(u"<TITLE>page</TITLE><BODY>" + LongText(in, true) + u"</BODY>");
      break;
    }
    case 3: {
      const std::u16string text = LongText(in, true);
      CGumpManager::AddGump(CYesNoGump::CYesNoGumpHtml(text.c_str(), CloseOwnerGump, nullptr), nullptr);
      break;
    }
    default: {
      const uint32_t flags = choice & 0x80 ? kHtmlReadOnly : kHtmlPlainText;
      auto* box = new HTMLBox(nullptr, 7, flags, false, false);
      CGumpManager::AddGump(box, nullptr);
      box->SetRect(40, 30, 40 + in.TakeU8(), 40 + in.TakeU8());
      const std::u16string text = LongText(in, false);
      box->SetText(text.c_str(), 0x7FFF);
      box->placeholder = 0;
      break;
    }
  }
  return CGumpManager::head;
}

void Init() {
  fuzz::BeginDesk();
  if (!datakit::WriteUniFonts(fuzz::InstallFolder(), 1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once(Init);
  fuzz::Input in{data, size};
  fuzz::BeginDesk();
  NetServicesSlot::Set(&g_net);
  fuzz::Run([&] {
    CGump* window = OpenWindow(in);
    if (!window) return;
    fuzz::PlayActions(in, window->ScreenRectangle());
  });
  MouseManager::ResetForTests();
  fuzz::EndDesk();
  NetServicesSlot::Set(nullptr);
  HTMLDocument::ForgetHistory();
  return 0;
}
