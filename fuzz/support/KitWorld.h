// The world the packet targets fuzz in: the kit's small installation
// written and opened, its tile data loaded, every packet handler registered
// and the player standing at (100, 100).
#pragma once

#include <cstdint>
#include <string>

#include "data/CDHDCache.h"
#include "net/PacketManager.h"
#include "support/FuzzSupport.h"
#include "tools/datakit/RecordWriter.h"
#include "world/Mobile.h"
#include "world/Spells.h"
#include "world/TileData.h"

namespace fuzz {

inline void StartKitWorld(uint32_t playerSerial) {
  Ready();
  datakit::KitOptions options;
  options.smallWorld = true;
  std::string error;
  datakit::WriteInstallation(datakit::BuildInstallation(options), InstallFolder(), &error);
  gamefiles::SetDataFolder(InstallFolder());
  StartFileManager();
  CDHDCache::startup();
  CDHDCache::Init();
  AllocateTileData();
  RegisterPacketHandlers();
  auto* player = new CPlayerMobile(playerSerial, 400, 0);
  player->PlaceAt(100, 100, 0);
}

// Without the kit's files: the tile data and spell tables empty, every
// packet handler registered, the player standing at (100, 100).
inline void StartPacketWorld(uint32_t playerSerial) {
  Ready();
  AllocateTileData();
  SpellTable::startup();
  RegisterPacketHandlers();
  auto* player = new CPlayerMobile(playerSerial, 400, 0);
  player->PlaceAt(100, 100, 0);
}

}  // namespace fuzz
