// The course map's packets: 0x90 opening the window for a map item and 0x56
// editing its pins, in any order with any values, over the window desk. The
// map may never hold more than 50 pins, and a pin number the server names
// beyond the course changes nothing.
#include <cstdlib>
#include <vector>

#include "net/ItemPackets.h"
#include "net/MapPinPackets.h"
#include "net/PacketCodec.h"
#include "support/WindowInput.h"
#include "tools/datakit/TileDataWriter.h"
#include "windows/CourseGump.h"
#include "windows/DesktopWindows.h"
#include "windows/ItemWindows.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldObject.h"

namespace {
constexpr uint32_t kMap = 0x40002401;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::BeginDesk();
  static const bool ready = [] {
    AllocateTileData();
    datakit::ApplyKitItemTiles();
    InstallItemWindows();
    InstallDesktopWindows();
    return true;
  }();
  (void)ready;
  auto* map = new CMapObj(kMap, 0x14EB, 0, true);
  fuzz::Input in{data, size};
  for (int n = 0; n < 64 && in.size >= 2; ++n) {
    const bool open = in.TakeU8() & 1;
    std::vector<uint8_t> packet = {uint8_t(open ? 0x90 : 0x56)};
    const size_t length = open ? 19 : 11;
    for (size_t i = 1; i < length; ++i) packet.push_back(in.TakeU8());
    fuzz::PutU32(packet, 1, kMap);
    if (open) {
      // Sizes the window can take, most of the time.
      packet[15] = 0;
      packet[17] = 0;
    }
    const PacketView view(packet.data(), packet.size());
    fuzz::Run([&] { open ? HandleCourseMap(view) : HandleMapPins(view); });
    if (map->pinCount > CCourseGump::kMaxPins || map->pinCount < 0) std::abort();
  }
  // The windows close first: without the world's services the map does not
  // close its course window when it goes.
  fuzz::EndDesk();
  delete map;
  return 0;
}
