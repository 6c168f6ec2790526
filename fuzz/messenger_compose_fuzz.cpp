// The compose windows driven by a person and by their boxes: a reply, a
// forward, a new message or the game server's window over a message whose
// body is a little under or over what one line holds, then typed text,
// pastes, keys, clicks, the windows' commands (Discard, Send, the check
// box, the recipient box) and pickers' answers in any order. Every mail
// line that reaches the connection fits its line buffer; a longer one is
// refused, never cut or written past.
#include <cstdlib>
#include <string>

#include "comm/CommServices.h"
#include "comm/ContactList.h"
#include "comm/MailStore.h"
#include "comm/MailWindows.h"
#include "comm/MessengerComposeGump.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "gumps/HTMLBox.h"
#include "support/WindowInput.h"

namespace {

// The mail lines as the socket would take them; each must fit.
struct CheckingComm : CommServices {
  void GMChatSendCommandW(int command, const std::u16string& text) override { Check(command, text); }
  int GMChatQueueCommandW(int command, const std::u16string& text) override {
    Check(command, text);
    return queued;
  }
  static void Check(int command, const std::u16string& text) {
    std::u16string line;
    if (!GMChatFormatCommand(&line, command, text) || line.size() + 1 > kGMChatLineUnits) std::abort();
  }
  int queued = 1;
};
CheckingComm g_comm;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint8_t kind = in.TakeU8();
  // Bodies from 31,800 to 32,310 units: around the line's 32,000.
  const size_t bodyUnits = 31800 + size_t(in.TakeU16() % 511);
  g_comm.queued = (kind & 0x80) ? 0 : 1;
  CommServicesSlot::Set(&g_comm);
  MessengerAccountNumber = 7;
  MessengerMailHost = u"h";
  MessengerResetMessages();
  MessengerResetContacts();
  MessengerParseContacts(u"<ann@h> \"Ann\" (friend)\n<help@h> \"Help\" (\u0003)\n");
  MessengerParseList(u"1\nTo: <me@h> \"\"\nFrom: <ann@h> \"Ann\"\nSubject: Hi\n");
  MessengerAttachBody(u"1\r\n\r\n" + std::u16string(bodyUnits, u'q'));
  fuzz::BeginDesk();
  fuzz::Run([&] {
    auto* opener = new HTMLGump;
    CGumpManager::AddGump(opener, nullptr);
    switch (kind % 4) {
      case 0: OpenMessengerCompose(opener, 5, 5, 500, 400, -1, 0, -1); break;
      case 1: OpenMessengerCompose(opener, 5, 5, 500, 400, -1, -1, 0); break;
      case 2: OpenMessengerCompose((kind & 4) ? opener : nullptr, 5, 5, 500, 400, 0, -1, -1); break;
      default: {
        // One flag at least: the window, not the mail sent at once.
        const bool choose = (kind & 4) != 0, subject = (kind & 16) != 0;
        GMChatSendMail(choose, u"gm@h", u"GM", (kind & 8) != 0, subject, u"", (kind & 32) != 0 || !(choose || subject),
                       std::u16string(bodyUnits, u'b'), u"", u"");
        break;
      }
    }
    const ScreenRect area{5, 5, 505, 405};
    for (int n = 0; n < 64 && in.size > 0 && MessengerComposeWindow; ++n) {
      const uint8_t op = in.TakeU8();
      HTMLGump* window = MessengerComposeWindow.get();
      if (op % 4 == 0) {
        static const int32_t kCommands[] = {kHtmlCancel, kHtmlSend, kHtmlToggle, 50};
        window->OnCommand(kCommands[(op >> 2) % 4]);
      } else if (op % 4 == 1) {
        static const int32_t kCodes[] = {kResultNotice, kResultDiscard, kResultRecipient, kResultDelete};
        window->OnDialogResult(kCodes[(op >> 2) % 4], u"", int32_t(in.TakeU8() % 5) - 2);
      } else {
        fuzz::PlayActions(in, area, 8);
      }
    }
  });
  fuzz::EndDesk();
  CommServicesSlot::Set(nullptr);
  HTMLDocument::ForgetHistory();
  return 0;
}
