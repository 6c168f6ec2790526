// The drawn world with the windows its objects open: containers, paperdolls,
// books and boards, trades and the services their packets ask, over the
// desk's fonts; and its view shown when an input enters it.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "menus/BookWindows.h"
#include "menus/TradeWindows.h"
#include "render/GraphicManager.h"
#include "support/DrawnWorld.h"
#include "support/WindowInput.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/UniFontWriter.h"
#include "windows/CharacterWindows.h"
#include "windows/ItemWindows.h"
#include "windows/MapGump.h"
#include "windows/WindowSeams.h"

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

}  // namespace fuzz
