// The drawn world with the windows its objects open: containers, paperdolls,
// books and boards, trades and the services their packets ask, over the
// desk's fonts; and its view shown when an input enters it.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "menus/BookWindows.h"
#include "net/GameSock.h"
#include "net/ShardConnections.h"
#include "menus/TradeWindows.h"
#include "render/GraphicManager.h"
#include "support/DrawnWorld.h"
#include "support/WindowInput.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/UniFontWriter.h"
#include "tools/shard/ShardPackets.h"
#include "windows/CharacterWindows.h"
#include "windows/ItemWindows.h"
#include "windows/MapGump.h"
#include "windows/WindowSeams.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace fuzz {

// Once. The containers, the spellbook and the candle are what the kit's
// item tiles make them.
inline void StartWindowedWorld() {
  BeginDesk();
  if (!datakit::WriteUniFonts(InstallFolder(), 1)) std::abort();
  StartDrawnWorld();
  datakit::ApplyKitItemTiles();
  InstallItemWindows();
  InstallCharacterWindows();
  InstallBookWindows();
  InstallTradeWindows();
  InstallWindowServices();
}

inline void EnterWindowedWorld(int32_t width, int32_t height) {
  EnterDrawnWorld(width, height);
  if (!GraphicManager::pMapGump) GraphicManager::pMapGump = new CMapGump;
  GraphicManager::pMapGump->Show(true);
}

// A packet as the game connection hands it on, while there is one.
inline void Deliver(const shard::Packet& p) {
  if (gGameSock && FindShardConnection(gGameSock)) gGameSock->DispatchPacket(p.data(), p.size());
}

// A mobile standing beside the player (or where the player would stand).
inline shard::Mobile MobileAt(uint32_t serial, int32_t dx, int32_t dy) {
  const CPlayerMobile* player = WorldLists::player;
  const int32_t x = player ? player->x : 100, y = player ? player->y : 100, z = player ? player->z : 0;
  return shard::Mobile{serial, 400, uint16_t(x + dx), uint16_t(y + dy), int8_t(z), 2, 0, 0, 1, {}};
}

}  // namespace fuzz
