// The server's menus and notes through their handlers: the item or text
// menu (0x7C), the tip or notice (0xA6), the text query (0xAB), the dye
// request (0x95) and the prompts (0x9A, 0xC2). The first byte picks the
// packet, the second how much of the input is its payload; the rest drives
// the window that opens as a person would. Every count and length these
// carry is bounded by the packet.
#include <algorithm>
#include <vector>

#include "data/HueManager.h"
#include "data/UniFont.h"
#include "net/MenuPackets.h"
#include "net/PacketCodec.h"
#include "support/WindowInput.h"
#include "tools/datakit/UniFontWriter.h"
#include "world/TileData.h"

namespace {

constexpr uint8_t kIds[] = {0x7C, 0xA6, 0xAB, 0x95, 0x9A, 0xC2};
using Handler = void (*)(const PacketView&);
constexpr Handler kHandlers[] = {HandleMenu, HandleTip, HandleTextQuery, HandleHuePicker, HandlePrompt,
                                 HandleUnicodePrompt};

void StartData() {
  HueManager::startup();
  // The kit's installation holds no Unicode fonts; the kit's writer puts
  // them beside it.
  if (!datakit::WriteUniFonts(fuzz::InstallFolder(), 11)) abort();
  LoadUnicodeFont();
  AllocateTileData();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint8_t which = in.TakeU8() % sizeof kIds;
  const size_t payload = std::min<size_t>(in.TakeU16(), in.size);
  fuzz::BeginDesk();
  static const bool ready = (StartData(), true);
  (void)ready;
  const uint8_t id = kIds[which];
  std::vector<uint8_t> packet = fuzz::PacketFromInput(id, in.data, payload, PacketIsVariable(id), kMaxPacketLength);
  in.data += payload;
  in.size -= payload;
  fuzz::Run([&] {
    kHandlers[which](PacketView(packet.data(), packet.size()));
    if (CGump* g = CGumpManager::head) fuzz::PlayActions(in, g->ScreenRectangle(), 200);
  });
  fuzz::EndDesk();
  return 0;
}
