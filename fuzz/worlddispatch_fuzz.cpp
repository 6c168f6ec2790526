// Arbitrary server packets through the dispatcher with the client in the
// world, and frames of the world drawn between them: the kit's town is built
// around the player and drawn, then the input is cut into packets by the
// length table (a variable packet's length word as it stands, cut to the
// bytes left); a packet whose first byte is odd is followed by a frame, so
// that what a handler left in the world (objects made, moved or deleted, a
// facet or a light changed) is drawn before the next packet comes.
#include <cstddef>
#include <cstdint>

#include "app/App.h"
#include "render/GraphicManager.h"
#include "login/LoginRoadServices.h"
#include "net/GameSock.h"
#include "net/PacketCodec.h"
#include "net/ShardConnections.h"
#include "platform/platform.h"
#include "support/DrawnWorld.h"
#include "support/FuzzSupport.h"
#include "tools/datakit/WorldPicture.h"
#include "world/MapManager.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
// Frames are the slow part: a few per input.
constexpr int kMaxFrames = 6;

// What the world's drawing needs, over the kit installation the shared
// set-up started (the file manager and the data-file table are running).
void Init() {
  fuzz::StartKitInstallation();
  fuzz::StartDrawnWorld();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once(Init);
  fuzz::ConnectDrawnWorld();

  fuzz::Run([&] {
    fuzz::EnterDrawnWorld(kWidth, kHeight);
    int frames = 0;
    fuzz::ForEachPacket(data, size, [&](const uint8_t* packet, size_t length) {
      // The connection may be gone after a handler closed it.
      if (!gGameSock || !FindShardConnection(gGameSock)) return;
      gGameSock->DispatchPacket(packet, length);
      if ((packet[0] & 1) && frames < kMaxFrames) {
        ++frames;
        datakit::RedrawWorldPicture(kWidth, kHeight);
      }
    });
  });

  fuzz::DisconnectDrawnWorld();
  return 0;
}
