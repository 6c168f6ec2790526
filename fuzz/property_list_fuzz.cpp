// The object property list 0xD6 through its handler into the property
// cache, then the cache's title and body texts of the object: every record
// length, count and argument text comes from the input. The cache is
// emptied after each input, so memory stays flat.
#include <string>
#include <vector>

#include "net/ObjectPropertyPackets.h"
#include "support/FuzzSupport.h"
#include "windows/ItemPropManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (fuzz::Ready(), true);
  (void)ready;
  std::vector<uint8_t> packet = {0xD6, 0, 0};
  packet.insert(packet.end(), data, data + std::min(size, kMaxPacketLength - 3));
  packet[1] = uint8_t(packet.size() >> 8);
  packet[2] = uint8_t(packet.size());
  fuzz::Run([&] { HandleObjectPropertyList(PacketView(packet.data(), packet.size())); });
  // The serial the packet named, as the handler read it.
  const uint32_t serial =
      packet.size() >= 9 ? uint32_t(packet[5]) << 24 | uint32_t(packet[6]) << 16 | uint32_t(packet[7]) << 8 | packet[8]
                         : 0;
  std::u16string title, body;
  CItemPropManager::GetPropertyText(serial, title, true, false);
  CItemPropManager::GetTooltipText(serial, body, true, false);
  CItemPropManager::shutdown();
  return 0;
}
