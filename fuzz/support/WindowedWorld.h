// The drawn world with the windows its objects open: containers, paperdolls,
// books and boards, trades and the services their packets ask, over the
// desk's fonts; and its view shown when an input enters it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/Presentation.h"
#include "menus/BookWindows.h"
#include "net/GameSock.h"
#include "net/ShardConnections.h"
#include "menus/TradeWindows.h"
#include "options/OptionTables.h"
#include "render/GraphicManager.h"
#include "support/DrawnWorld.h"
#include "support/FuzzSupport.h"
#include "support/WindowInput.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/UniFontWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/datakit/WorldPicture.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardProperties.h"
#include "tools/shard/ShardSpeech.h"
#include "windows/CharacterWindows.h"
#include "windows/ItemWindows.h"
#include "windows/MapGump.h"
#include "windows/WindowSeams.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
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

// A text over an object: an ordinary line, one that replaces the loose
// ones, a kept one (each of up to 64 words, some 20 lines), or a label of
// the older form.
inline void Speak(uint32_t serial, uint8_t how, uint8_t words) {
  shard::SpeechLine line;
  line.serial = serial;
  line.name = "someone";
  std::string text;
  for (int i = 0; i <= words % 64; ++i) text += i ? " wordy" : "wordy";
  switch (how % 4) {
    case 0:
    case 1:
      line.type = how % 4 == 0 ? 0 : 7;
      Deliver(shard::BuildUnicodeSpeech(line, "ENU", std::u16string(text.begin(), text.end())));
      break;
    case 2:
      line.type = 10;
      Deliver(shard::BuildAsciiSpeech(line, text));
      break;
    default: Deliver(shard::BuildOlderPropertyLabel(serial, 1020000 + words)); break;
  }
}

// The player picks the game window's size in the options.
inline void PickGameWindowSize(bool large) {
  SetSavedRadioConfigOption(u"GamePlayWindowSize", large ? u"800x600" : u"640x480");
}

// The client window resized by the user, to sizes about the game window's.
inline void ResizeClient(uint8_t a, uint8_t b) {
  plat::Event e;
  e.type = plat::EventType::Resize;
  e.width = 560 + a;
  e.height = 420 + b;
  plat::InjectEvent(e);
  PumpEvents();
}

// An object put on the ground beside the player (out of a container, off a
// wearer, or moved there); `where` picks one of the 25 tiles about him.
inline void PutOnGround(uint32_t serial, uint8_t where) {
  const CPlayerMobile* player = WorldLists::player;
  if (!player) return;
  Deliver(shard::BuildWorldItem({serial, uint16_t(serial < 0x40000000 ? 400 : datakit::kKitCandle), 1,
                                 uint16_t(player->x + where % 5 - 2), uint16_t(player->y + where / 5 % 5 - 2),
                                 int8_t(player->z)}));
}

// The next input starts at the world's own sizes.
inline void RestoreSizes(int32_t width, int32_t height) {
  SetGameWindowSize(width, height);
  g_Screen.gameAreaWidth = width;
  g_Screen.gameAreaHeight = height;
  ResetDrawSurface();
}

// Plays an input in the world entered at `width` x `height` and peopled by
// `populate`: up to 64 actions of `actionBytes` bytes, each handed its
// first byte and the input to take the rest from. An action whose first
// byte has 0x10 set is followed by a frame, and one more ends the play; the
// frames are 8 at the most, each a step of the movement and a redraw.
template <class Act>
void PlayInWindowedWorld(const uint8_t* data, size_t size, int32_t width, int32_t height, void (*populate)(),
                         size_t actionBytes, Act act) {
  constexpr int kMaxActions = 64, kMaxFrames = 8;
  Run([&] {
    EnterWindowedWorld(width, height);
    populate();
    Input in{data, size};
    int frames = 0;
    auto frame = [&] {
      if (frames >= kMaxFrames) return;
      ++frames;
      CObjectManager::UpdateMovement();
      datakit::RedrawWorldPicture(width, height);
    };
    for (int n = 0; n < kMaxActions && in.size >= actionBytes; ++n) {
      const uint8_t op = in.TakeU8();
      act(op, in);
      if (op & 0x10) frame();
    }
    frame();
  });
}

// One input of a target whose actions are three bytes (an operation and two
// values) in the world started once and connected for each input.
inline void PlayThreeByteActions(const uint8_t* data, size_t size, int32_t width, int32_t height,
                                 void (*populate)(), void (*act)(uint8_t op, uint8_t a, uint8_t b)) {
  Once(StartWindowedWorld);
  ConnectDrawnWorld();
  PlayInWindowedWorld(data, size, width, height, populate, 3, [act](uint8_t op, Input& in) {
    const uint8_t a = in.TakeU8(), b = in.TakeU8();
    act(op, a, b);
  });
}

}  // namespace fuzz
