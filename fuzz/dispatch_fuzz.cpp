// Arbitrary server packets through the dispatcher and every registered
// handler: the input is cut into packets by the length table (a variable
// packet's length word is taken as it stands, and cut to the bytes left),
// and the first byte decides whether the packets arrive on the game socket
// or on a secondary shard connection in game mode.
#include <cstddef>
#include <cstdint>

#include "login/LoginRoadServices.h"
#include "net/GameSock.h"
#include "net/LoginPackets.h"
#include "net/PacketCodec.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "net/Sockets.h"
#include "platform/platform.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "support/FuzzSupport.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"

namespace {

// The windows answer as if each kind were open, so the handlers take their
// longest roads.
struct OpenWindows : LoginRoadServices {
  bool AccountGumpExists() override { return true; }
  bool CharacterGumpExists() override { return true; }
  int CharacterRows() override { return 1; }
};

OpenWindows g_windows;

// World entry (0x55) reads the installation (the Unicode font, the
// character's ko.cfg, the house designs) through the file manager: the
// shared set-up gives it an empty one, where a missing file is an answer.
bool Init() {
  fuzz::Ready();
  fuzz::StartFileManager();
  // The world packets' handlers make objects, which look up tile data.
  AllocateTileData();
  RegisterPacketHandlers();
  LoginRoadServicesSlot::Set(&g_windows);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Init();
  (void)ready;
  if (size < 1) return 0;
  EnsureGameSock();
  AddShardConnection("", gGameSock);
  CGameSock* secondary = new CGameSock;
  secondary->gameMode = 1;
  secondary->addedConnection = 1;
  AddShardConnection("Second", secondary);
  CGameSock* receiver = (data[0] & 1) ? secondary : gGameSock;

  fuzz::Run([&] {
    fuzz::ForEachPacket(data + 1, size - 1, [&](const uint8_t* packet, size_t length) {
      // The connection may be gone after a handler closed it.
      if (FindShardConnection(receiver)) receiver->DispatchPacket(packet, length);
    });
  });

  for (auto& record : ShardConnections())
    if (record->socket != gGameSock) QueueSocketForDelete(record->socket);
  ClearShardConnections();
  DestroyAllSockets();
  // The world packets' objects go with the input.
  CObjectManager::ClearWorld();
  // Effects and effect sequences live outside the world lists.
  CMissileGump::DeleteAll();
  CSequence::Shutdown();
  ResetLoginValues();
  gConnectSeed = 0;
  return 0;
}
