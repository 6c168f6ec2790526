// A desktop file of any bytes: parsed, written again and parsed again to the
// same records, then restored over the window desk with a player, so that
// every record's restore runs (journal, radar, containers queued, the window
// record refused or applied). Every window is deleted after each input.
#include <cstdlib>

#include "gumps/DesktopFile.h"
#include "support/WindowInput.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Ready();
  fuzz::BeginDesk();
  static CPlayerMobile* player = [] {
    auto* p = new CPlayerMobile(0x1000, 400, 0);
    p->PlaceAt(100, 100, 0);
    WorldLists::player = p;
    return p;
  }();
  (void)player;
  const DesktopFileData first = ParseDesktopFile(data, size);
  if (first.hasSerial) {
    const std::vector<uint8_t> again = WriteDesktopFile(first.serial, first.records);
    const DesktopFileData second = ParseDesktopFile(again.data(), again.size());
    if (second.records.size() != first.records.size() || second.truncated) std::abort();
  }
  ResetDesktopState();
  Desktop().newbie = true;
  fuzz::Run([&] {
    CGumpManager::LoadDesktop(data, size, "desktop.kos");
    (void)CGumpManager::DesktopRecords();
  });
  g_Screen.gameAreaWidth = 640;
  g_Screen.gameAreaHeight = 480;
  g_Screen.viewOffsetX = g_Screen.viewOffsetY = 0;
  ResetDesktopState();
  fuzz::EndDesk();
  return 0;
}
