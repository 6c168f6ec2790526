// The general-information packet 0xBF (every sub-command, steered by the
// first byte so that each is reached often) and the configuration-file
// packet 0xD0 (the server's copy of a file inflated and stored in the
// installation folder's common desktop folder), with a player and a second
// mobile in the world and the server-kept files switched on. The world is
// emptied after each input, so memory stays flat; after each 0xD0 nothing
// may have been written outside the installation folder.
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/App.h"
#include "app/ServerConfigFiles.h"
#include "net/ConfigFilePackets.h"
#include "net/GeneralInfoPackets.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "support/FuzzSupport.h"
#include "support/KitWorld.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/Spells.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

constexpr uint32_t kPlayer = 0x00001000, kMobile = 0x00002000;

void StartWorld() {
  fuzz::Ready();
  g_App.installFolder = fuzz::InstallFolder();
  fuzz::StartPacketWorld(kPlayer);
}

// Only the installation folder may hold what a packet wrote.
void CheckNothingOutside() {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(fuzz::folders().root);
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name != "install" && name != "work" && name != "run" && name != "registry") std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (StartWorld(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const uint8_t steer = in.TakeU8();
  const bool configFile = steer & 0x80;
  const uint8_t id = configFile ? 0xD0 : 0xBF;

  if (WorldLists::player->notInWorld) WorldLists::player->PlaceAt(100, 100, 0);
  auto* mobile = static_cast<CMobile*>(NewObjectOfKind(kMobile, 400, 0));
  mobile->PlaceAt(101, 100, 0);
  ServerConfigFiles::SetEnabled(true);

  std::vector<uint8_t> packet = {id, 0, 0};
  if (!configFile) {
    // The sub-command from the steering byte: 0x00-0x23 and beyond.
    packet.push_back(0);
    packet.push_back(uint8_t(steer & 0x3F));
  }
  packet.insert(packet.end(), in.data, in.data + in.size);
  if (packet.size() > kMaxPacketLength) packet.resize(kMaxPacketLength);
  packet[1] = uint8_t(packet.size() >> 8);
  packet[2] = uint8_t(packet.size());
  if (!configFile && (steer & 0x40)) fuzz::PutU32(packet, 6, kMobile);

  fuzz::Run([&] { GetPacketHandler(id)(PacketView(packet.data(), packet.size())); });
  if (configFile) CheckNothingOutside();

  CObjectManager::ClearWorld();
  return 0;
}
