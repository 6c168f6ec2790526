// The context menu 0xBF sub-command 0x14 through its reader, for the object
// whose menu was asked for, with the fonts and gump art of a kit
// installation so that an accepted menu is built and drawn. The count and
// every optional field come from the input; a menu that opens is closed
// after each input, so memory stays flat.
#include <vector>

#include "app/ServerFeatures.h"
#include "data/CDHDCache.h"
#include "data/FontManager.h"
#include "data/GameFiles.h"
#include "data/HueManager.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/PopupMenu.h"
#include "support/FuzzSupport.h"
#include "tools/datakit/DemoInstallation.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"

namespace {

constexpr uint32_t kMobile = 0x00002301;

void StartMenus() {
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
  SetCharacterListFlags(kCharListContextMenus);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = (StartMenus(), true);
  (void)ready;
  fuzz::Input in{data, size};
  const uint8_t steer = in.TakeU8();
  auto* mobile = new CMobile(kMobile, 400, 0);
  mobile->PlaceAt(100, 100, 0);
  g_ContextMenu.serial = kMobile;
  std::vector<uint8_t> menu(in.data, in.data + in.size);
  // Most inputs name the asked-for object, so the entries are read.
  if ((steer & 1) && menu.size() >= 6) fuzz::PutU32(menu, 2, kMobile);
  fuzz::Run([&] { HandleContextMenuPacket(menu.data(), menu.size()); });
  if (CPopupMenuMgr* open = OpenContextMenuGump()) {
    open->OnMouseOver(steer, steer / 2);
    if (steer & 2) OpenContextMenu(CPopupMenuMgr::kFull);
  }
  CloseContextMenu();
  CObjectManager::ClearWorld();
  return 0;
}
