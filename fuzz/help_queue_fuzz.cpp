// The help queue's packets through their handlers: the count (0xCB) and the
// call (0xC3), short (the missing fields read as 0), with name lengths and
// text counts past the packet's end, and the "nothing to answer" call id
// with whatever follows. The page window the calls make and the journal are
// emptied after each input.
#include <vector>

#include "comm/GMTools.h"
#include "comm/TextManager.h"
#include "gumps/GumpManager.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "support/WindowInput.h"
#include "windows/BarkGump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  static const bool ready = (fuzz::BeginDesk(), TextManager::startup(), RegisterPacketHandlers(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const uint8_t steer = in.TakeU8();
  const uint8_t id = (steer & 1) ? 0xC3 : 0xCB;
  std::vector<uint8_t> packet = fuzz::PacketFromInput(id, in.data, in.size, PacketIsVariable(id), kMaxPacketLength);
  if ((steer & 6) == 6 && packet.size() >= 11) fuzz::PutU32(packet, 7, 0xFFFFFFFF);
  fuzz::Run([&] { GetPacketHandler(id)(PacketView(packet.data(), packet.size())); });
  g_HelpQueue.Reset();
  while (CGumpManager::head) delete CGumpManager::head;
  while (CBarkGump::systemHead) delete CBarkGump::systemHead;
  TextManager::shutdown();
  TextManager::startup();
  return 0;
}
