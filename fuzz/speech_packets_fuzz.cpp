// The speech packets through their handlers, with a speaker in the world:
// 8-bit speech (0x1C), Unicode speech (0xAE), localised messages with
// arguments (0xC1) and with an affix (0xCC), and notices (0x53). The first
// byte picks the packet id, the second may make the packet name the speaker
// or nobody; the rest is the payload. Every text these carry is bounded by
// its field and the packet; the overhead texts and the journal they make
// are emptied after each input, so memory stays flat.
#include <vector>

#include "comm/TextManager.h"
#include "data/FontManager.h"
#include "data/HueManager.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "net/PacketDispatch.h"
#include "net/PacketManager.h"
#include "support/FuzzSupport.h"
#include "tools/datakit/DemoInstallation.h"
#include "windows/BarkGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"

namespace {

constexpr uint8_t kIds[] = {0x1C, 0xAE, 0xC1, 0xCC, 0x53};
constexpr uint32_t kSpeaker = 0x00002000;

void StartSpeech() {
  fuzz::Ready();
  datakit::KitOptions options;
  options.smallWorld = true;
  std::string error;
  datakit::WriteDemoInstallation(options, fuzz::InstallFolder(), &error);
  gamefiles::SetDataFolder(fuzz::InstallFolder());
  fuzz::StartFileManager();
  CDHDCache::startup();
  CDHDCache::Init();
  AllocateTileData();
  HueManager::startup();
  FontManager::startup();
  LoadUnicodeFont();
  LanguageManager::startup();
  CGumpManager::startup();
  TextManager::startup();
  RegisterPacketHandlers();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (StartSpeech(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const uint8_t id = kIds[in.TakeU8() % sizeof kIds];
  const uint8_t steer = in.TakeU8();
  auto* speaker = new CMobile(kSpeaker, 400, 0);
  speaker->PlaceAt(100, 100, 0);

  std::vector<uint8_t> packet = fuzz::PacketFromInput(id, in.data, in.size, PacketIsVariable(id), kMaxPacketLength);
  if (steer & 1) fuzz::PutU32(packet, 3, (steer & 2) ? kSpeaker : 0xFFFFFFFF);

  fuzz::Run([&] { GetPacketHandler(id)(PacketView(packet.data(), packet.size())); });

  CObjectManager::ClearWorld();
  while (CBarkGump::systemHead) delete CBarkGump::systemHead;
  TextManager::shutdown();
  return 0;
}
