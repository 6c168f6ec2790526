// The effect, action, death, sequence, sound, music and weather packets
// through their handlers, several to an input, with frames of the windows
// and the actions between them, so that effects fly, home in, explode and
// end, sequences record and replay, and mobiles die while effects fly to
// them. Each packet takes a steering byte (its id, whether its serials name
// the mobiles, whether a frame follows) and then its bytes, cut where the
// input ends. Everything is emptied after each input.
#include <vector>

#include "gumps/GumpManager.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "render/AnimatingMobiles.h"
#include "render/EffectSequence.h"
#include "render/Effects.h"
#include "render/Weather.h"
#include "support/FuzzSupport.h"
#include "tests/support/EffectServices.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

struct Kind {
  uint8_t id;
  size_t length;
};
constexpr Kind kKinds[] = {{0x70, 28}, {0xC0, 36}, {0xC7, 49}, {0x6E, 14}, {0xAF, 13},
                           {0x7B, 2},  {0x54, 12}, {0x6D, 3},  {0x65, 4}};
constexpr uint32_t kMobiles[] = {0x00002000, 0x00002001};

test::WithEffects<ObjectRenderServices> g_services;
test::EffectActionListServices g_movement;

void Start() {
  fuzz::Ready();
  AllocateTileData();
  RegisterPacketHandlers();
  ObjectRenderServicesSlot::Set(&g_services);
  ActionListServicesSlot::Set(&g_movement);
  WeatherManager::startup();
}

void Frame() {
  AnimatingMobiles::UpdateAll();
  CGumpManager::Update();
  WeatherManager::Update();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (Start(), true);
  (void)ready;
  fuzz::Input in{data, size};
  for (int i = 0; i < 2; ++i) {
    auto* m = static_cast<CMobile*>(NewObjectOfKind(kMobiles[i], 400, 0));
    m->PlaceAt(int16_t(100 + 3 * i), 100, 0);
  }
  int packets = 0;
  while (in.size > 0 && packets++ < 64) {
    const uint8_t steer = in.TakeU8();
    const Kind& kind = kKinds[steer % (sizeof kKinds / sizeof kKinds[0])];
    std::vector<uint8_t> packet = {kind.id};
    const size_t n = std::min(kind.length - 1, in.size);
    packet.insert(packet.end(), in.data, in.data + n);
    in.data += n;
    in.size -= n;
    // The serials name the mobiles: the first (at 1 for actions and deaths,
    // 2 for effects) and an effect's target (at 6).
    const bool effect = kind.id == 0x70 || kind.id == 0xC0 || kind.id == 0xC7;
    if (steer & 0x10) fuzz::PutU32(packet, effect ? 2 : 1, kMobiles[(steer >> 5) & 1]);
    if ((steer & 0x40) && effect) fuzz::PutU32(packet, 6, kMobiles[(steer >> 7) & 1]);
    fuzz::Run([&] { GetPacketHandler(kind.id)(PacketView(packet.data(), packet.size())); });
    if (steer & 0x08)
      for (int f = 0; f < (steer & 7) * 4 + 1; ++f) Frame();
    // Now and then a mobile leaves while effects may fly to it.
    if ((steer & 0x0F) == 0x0F)
      if (CDynamicObj* m = FindObjectBySerial(kMobiles[0])) m->Release();
  }
  for (int f = 0; f < 8; ++f) Frame();
  CObjectManager::ClearWorld();
  CMissileGump::DeleteAll();
  CSequence::Shutdown();
  WeatherManager::DeleteParticles();
  AnimatingMobiles::Clear();
  while (CGumpManager::head) delete CGumpManager::head;
  return 0;
}
