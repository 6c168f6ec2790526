// The conference chat's server packets (0xB2 chat commands, 0xB3 chat
// texts) through their handlers, with and without the chat window. The
// first byte steers: the window opened first (sub-command 1005), minimised,
// a flood of conference additions; then the input is cut into packets, each
// led by a byte that picks 0xB2 or 0xB3 and, for 0xB2, one of the table's
// sub-commands or the raw one, and a length byte pair. Last, the window (or
// a dialog a packet opened) takes a few of the inputs a person gives. The
// conference menu never holds more than its limit, item 0 stays, and the
// chat window the protocol knows is always a live window.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "comm/ChatGump.h"
#include "comm/ChatProtocol.h"
#include "support/WindowInput.h"

namespace {

constexpr uint16_t kSubs[] = {1,    2,    3,    4,    20,   36,   37,   38,   39,   40,   41,   42,  999,
                              1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 0};

void Deliver(const std::vector<uint8_t>& p) {
  const PacketView view(p.data(), p.size());
  if (p[0] == kPacketChatCommand)
    HandleChatCommand(view);
  else
    HandleChatText(view);
}

std::vector<uint8_t> ChatCommandPacket(uint16_t sub, const std::u16string& one, const std::u16string& two) {
  std::vector<uint8_t> p = {kPacketChatCommand, 0, 0, uint8_t(sub >> 8), uint8_t(sub), 'e', 'n', 'u', 0};
  for (const std::u16string* s : {&one, &two}) {
    for (char16_t u : *s) p.insert(p.end(), {uint8_t(u >> 8), uint8_t(u)});
    p.insert(p.end(), {0, 0});
  }
  p[1] = uint8_t(p.size() >> 8);
  p[2] = uint8_t(p.size());
  return p;
}

void Check() {
  ChatGump* chat = TheChatGump();
  if (!chat) return;
  if (!IsLiveGump(chat)) std::abort();
  if (chat->conferences.empty() || chat->conferences.size() > kMaxConferences) std::abort();
  if (!chat->conferences[0].command.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::BeginDesk();
  fuzz::Input in{data, size};
  const uint8_t steer = in.TakeU8();

  fuzz::Run([&] {
    if (steer & 1) Deliver(ChatCommandPacket(1005, u"Aldric", u""));
    if ((steer & 2) && TheChatGump()) TheChatGump()->Minimize();
    if (steer & 4)
      for (int n = 0; n < 3000; ++n) Deliver(ChatCommandPacket(1000, u"c" + std::u16string(1, char16_t(n)), u"1"));
    Check();
    for (int n = 0; n < 64 && in.size > 0; ++n) {
      const uint8_t kind = in.TakeU8();
      const size_t length = std::min<size_t>(in.TakeU16() % 12000u, in.size);
      const uint8_t id = (kind & 1) ? kPacketChatText : kPacketChatCommand;
      std::vector<uint8_t> packet = fuzz::PacketFromInput(id, in.data, length, true, kMaxPacketLength);
      in.data += length;
      in.size -= length;
      // Most commands carry a sub-command of the table, so that its rows are
      // met; the others keep the raw one.
      if (id == kPacketChatCommand && (kind & 2) && packet.size() >= 5) {
        const uint16_t sub = kSubs[(kind >> 2) % (sizeof kSubs / sizeof kSubs[0])];
        packet[3] = uint8_t(sub >> 8);
        packet[4] = uint8_t(sub);
      }
      Deliver(packet);
      Check();
    }
    if (ChatGump* chat = TheChatGump()) {
      fuzz::PlayActions(in, chat->ScreenRectangle(), 60);
      Check();
    } else if (CGumpManager::head) {
      fuzz::PlayActions(in, CGumpManager::head->ScreenRectangle(), 60);
    }
  });

  fuzz::EndDesk();
  SetChatGump(nullptr);
  return 0;
}
