// The server's answers to walking, in any order and with any values: the
// input is a script of operations (one byte picks the operation, the next
// is its argument) run against a player standing in the kit's town:
// acknowledgements, refusals, forced steps, path requests, key presses and
// world frames; and the server's packets through the dispatcher (the
// player's update, the refusal, the confirmation), their fields the bytes
// that follow (the update always names the player). The queue must stay
// within its four entries and every direction a table index.
#include <cstdlib>

#include "app/App.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "render/DrawItem.h"
#include "support/FuzzSupport.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/PathManager.h"
#include "world/TileData.h"
#include "world/Walking.h"
#include "world/WorldLists.h"

namespace {

// Operations 8-10 are packets, 0-7 the calls below.
constexpr uint8_t kPackets[] = {0x20, 0x21, 0x22};
constexpr size_t kPacketLengths[] = {19, 8, 3};
constexpr uint8_t kFirstPacketOp = 8, kOps = 11;

// The world goes the way a logout and a facet switch take it.
void ReleaseWorld() {
  PathManager::FreeLists();
  g_PathWalker = PathWalker{};
  CObjectManager::ClearWorld();
  delete WorldLists::player;
  ResetWorld();
  DrawMapThingie::Clear();
}

void Step(uint8_t op, uint8_t arg) {
  CPlayerMobile* player = WorldLists::player;
  switch (op % kOps) {
    case 0: QueueWalkStep(int32_t(arg % 12) - 1, int32_t(arg >> 6) - 1, arg & 1); break;
    case 1: HandleWalkAck(arg); break;
    case 2:
      if (g_Walk.count > 0) HandleWalkAck(g_Walk.queue[arg % g_Walk.count].sequence);
      break;
    case 3: HandleForcedStep(arg); break;
    case 4: WalkRefused(arg, uint16_t(16 + arg % 8), uint16_t(18 + arg / 32), arg, int8_t(arg % 16)); break;
    case 5: PathfindTo(16 + arg % 16, 18 + arg / 16, 0); break;
    case 6: RequestWalk(arg % 9, (arg & 0x80) ? 1u << 30 : 0u); break;
    default:
      if (arg & 1) ResetWalk(-1, -1, -1, -1);
      WalkUpdate();
      break;
  }
  if (g_Walk.count < 0 || g_Walk.count > kWalkQueueSize || g_Walk.animatedIndex > g_Walk.count) std::abort();
  for (int32_t i = 0; i < g_Walk.count; ++i)
    if (g_Walk.queue[i].direction > 7) std::abort();
  if (player && player->direction > 7) std::abort();
}

// One packet of the operation's kind, its fields from `data` (cut short
// where the input ends); returns the input bytes it took.
size_t Deliver(uint8_t op, const uint8_t* data, size_t left) {
  const size_t which = size_t(op % kOps - kFirstPacketOp);
  const size_t length = kPacketLengths[which];
  std::vector<uint8_t> packet = {kPackets[which]};
  const size_t taken = left < length - 1 ? left : length - 1;
  packet.insert(packet.end(), data, data + taken);
  if (packet[0] == 0x20) fuzz::PutU32(packet, 1, WorldLists::player ? WorldLists::player->serial() : 0);
  GetPacketHandler(packet[0])(PacketView(packet.data(), packet.size()));
  return taken;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::StartKitInstallation();
  static bool tiles = [] {
    AllocateTileData();
    CObjectManager::LoadTileData();
    PathManager::startup();
    RegisterPacketHandlers();
    return true;
  }();
  (void)tiles;
  fuzz::Run([&] {
    DrawMapThingie::Clear();
    MapManager::startup();
    MapManager::blockCheck.enabled = false;
    g_Walk = WalkState{};
    auto* player = new CPlayerMobile(5, 400, 0);
    g_App.playerSerial = 5;
    player->direction = 2;
    player->PlaceAt(18, 20, 0);
    MapManager::SetCenter(18, 20, 0, 0);
    ResetWalk(-1, -1, -1, -1);
    // Bounded, so that one input cannot run long.
    for (size_t i = 0; i + 1 < size && i < 4096;) {
      if (data[i] % kOps >= kFirstPacketOp) {
        i += 1 + Deliver(data[i], data + i + 1, size - i - 1);
        continue;
      }
      Step(data[i], data[i + 1]);
      i += 2;
    }
  });
  ReleaseWorld();
  g_Walk = WalkState{};
  return 0;
}
