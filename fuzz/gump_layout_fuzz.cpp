// The server's layout window from its packet (0xB0) and then driven as a
// person drives it. The first byte chooses the form: raw, the rest is the
// packet's payload as it comes (the handler's own bounds); shaped, the
// layout text runs to the input's first zero byte, the first byte's low bits
// give the number of text lines, and the rest of the input fills them, so
// that the layout language itself is what the fuzzer works on. The window
// then takes clicks, keys and typing, and its reply is built.
#include <string>
#include <vector>

#include "data/HueManager.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "menus/GenericGump.h"
#include "net/MenuPackets.h"
#include "net/PacketCodec.h"
#include "support/WindowInput.h"
#include "tools/datakit/UniFontWriter.h"

namespace {

void StartData() {
  HueManager::startup();
  // The kit's installation holds no Unicode fonts; the kit's writer puts
  // them beside it.
  if (!datakit::WriteUniFonts(fuzz::InstallFolder(), 11)) abort();
  LoadUnicodeFont();
  LanguageManager::startup();
}

std::vector<uint8_t> ShapedPacket(fuzz::Input& in, uint8_t lineCount) {
  std::string layout;
  while (in.size > 0 && layout.size() < 60000) {
    const uint8_t c = in.TakeU8();
    if (c == 0) break;
    layout += char(c);
  }
  std::vector<uint8_t> p = {0xB0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 10, 0, 0, 0, 10};
  p.push_back(uint8_t((layout.size() + 1) >> 8));
  p.push_back(uint8_t(layout.size() + 1));
  p.insert(p.end(), layout.begin(), layout.end());
  p.push_back(0);
  p.push_back(0);
  p.push_back(lineCount);
  for (uint8_t i = 0; i < lineCount; ++i) {
    const uint8_t length = in.TakeU8() % 48;
    p.push_back(0);
    p.push_back(length);
    for (uint8_t k = 0; k < length; ++k) {
      const uint16_t unit = in.TakeU16();
      p.push_back(uint8_t(unit >> 8));
      p.push_back(uint8_t(unit));
    }
  }
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::Input in{data, size};
  const uint8_t form = in.TakeU8();
  fuzz::BeginDesk();
  static const bool ready = (StartData(), true);
  (void)ready;
  std::vector<uint8_t> packet;
  if (form & 0x80) {
    packet = fuzz::PacketFromInput(0xB0, in.data, in.size, true, 0xFFFF);
    in.size = 0;
  } else {
    packet = ShapedPacket(in, form & 0x0F);
  }
  fuzz::Run([&] {
    HandleGenericGump(PacketView(packet.data(), packet.size()));
    if (CGump* g = CGumpManager::head; g && g->IsGenericGump()) {
      (void)static_cast<GenericGump*>(g)->ReplyBytes(1);
      fuzz::PlayActions(in, g->ScreenRectangle(), 200);
    }
  });
  fuzz::EndDesk();
  return 0;
}
