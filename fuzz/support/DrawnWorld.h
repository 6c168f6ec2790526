// What the targets that fuzz the client in a drawn world share: the
// drawing's tables over the kit installation, every packet handler, and
// around each input the game connection in game mode and, after it, the
// connection, the login values, the effects and the sequences gone.
#pragma once

#include "data/DefTables.h"
#include "data/HueManager.h"
#include "net/ClientSock.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "render/GraphicManager.h"
#include "render/Lights.h"
#include "support/FuzzSupport.h"
#include "tools/datakit/WorldPicture.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"

namespace fuzz {

// Once, after the kit installation started. The small kit's tile data is
// shorter than a full one: the records it holds are read and the rest stay
// empty (LoadTileData reports that).
inline void StartDrawnWorld() {
  gamefiles::SetDataFolder(InstallFolder());
  AllocateTileData();
  CObjectManager::LoadTileData();
  LoadDefTables();
  HueManager::startup();
  GraphicManager::BuildGreyTable();
  thelightthingie::startup();
  RegisterPacketHandlers();
}

// The kit's first town built around the player and drawn, the client in
// the world.
inline void EnterDrawnWorld(int32_t width, int32_t height) {
  datakit::DrawWorldPicture(datakit::kWorldScenes[0], width, height);
  gInWorld = 1;
  gWorldEntered = 1;
}

inline void ConnectDrawnWorld() {
  EnsureGameSock();
  gGameSock->gameMode = 1;
  AddShardConnection("", gGameSock);
}

// The world itself goes when the next input's scene is built; effects and
// effect sequences live outside the world lists.
inline void DisconnectDrawnWorld() {
  gInWorld = 0;
  gWorldEntered = 0;
  ClearShardConnections();
  DestroyAllSockets();
  ResetLoginValues();
  CMissileGump::DeleteAll();
  CSequence::Shutdown();
  gConnectSeed = 0;
}

}  // namespace fuzz
