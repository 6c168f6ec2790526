// The client in the world through sequences of what the server and the
// player do to a few of the world's objects: windows opened on them (a
// container, a paperdoll, a shop, a trade, a book, a spellbook), then the
// objects deleted, dragged, left behind out of range, or the player's death,
// with frames of the world and its movement between them. The input is a
// list of actions of two bytes: what happens, and which of the small set of
// serials it happens to (or a point on the screen), so that the states
// where a window outlives what it shows are reached within a few actions.
// The game window switches between its sizes and the client window is
// resized under the texts over the objects, and objects move between the
// containers and the ground.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/App.h"
#include "gumps/GumpManager.h"
#include "menus/BookWindows.h"
#include "menus/SpellbookWindows.h"
#include "menus/TradeWindows.h"
#include "net/GameSock.h"
#include "net/ShardConnections.h"
#include "render/GraphicManager.h"
#include "support/DrawnWorld.h"
#include "support/FuzzSupport.h"
#include "support/WindowInput.h"
#include "support/WindowedWorld.h"
#include "tools/datakit/TileDataWriter.h"
#include "tools/datakit/UniFontWriter.h"
#include "tools/datakit/WorldKit.h"
#include "tools/datakit/WorldPicture.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardPaperdoll.h"
#include "tools/shard/ShardTrade.h"
#include "windows/CharacterWindows.h"
#include "windows/ItemWindows.h"
#include "windows/MapGump.h"
#include "windows/WindowSeams.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// The world's objects the actions name: two mobiles (one with a stock
// container, as a merchant wears it), a chest on the ground with an item
// and a mobile inside, a spellbook, and the two offer containers of a trade.
constexpr uint32_t kMerchant = 0x00005001, kPartner = 0x00005002, kCarried = 0x00005003;
constexpr uint32_t kStock = 0x40005001, kChest = 0x40005002, kCandle = 0x40005003, kBook = 0x40005004,
                   kOwnOffer = 0x40005005, kPartnerOffer = 0x40005006, kOffered = 0x40005007;
constexpr uint32_t kSerials[] = {kMerchant, kPartner, kCarried, kStock,     kChest,
                                 kCandle,   kBook,    kOwnOffer, kPartnerOffer, kOffered};
constexpr uint16_t kShopGump = 0x30, kBagGump = 0x3C, kSpellbookGump = 0xFFFF;
constexpr uint8_t kStockLayer = 26;

using shard::Packet;
using fuzz::Deliver;
using fuzz::MobileAt;

// Every object of the set, made again where it is missing.
void Populate() {
  const CPlayerMobile* player = WorldLists::player;
  if (!player) return;
  const uint32_t own = player->serial();
  shard::Mobile merchant = MobileAt(kMerchant, 2, -1);
  merchant.worn = {{kStock, 0x2AF8, kStockLayer, 0}};
  Deliver(shard::BuildMobile(merchant));
  Deliver(shard::BuildMobile(MobileAt(kPartner, -2, 1)));
  Deliver(shard::BuildWorldItem(
      {kChest, datakit::kKitChest, 1, uint16_t(player->x + 1), uint16_t(player->y + 1), int8_t(player->z)}));
  Deliver(shard::BuildWorldItem(
      {kBook, datakit::kKitSpellbook, 1, uint16_t(player->x - 1), uint16_t(player->y), int8_t(player->z)}));
  Deliver(shard::BuildAddToContainer({kCandle, datakit::kKitCandle, 1, 30, 30, kChest, 0}));
  Deliver(shard::BuildAddToContainer({kCarried, 400, 1, 50, 40, kChest, 0}));
  Deliver(shard::BuildAddToContainer({kStock + 0x100, datakit::kKitCandle, 5, 1, 1, kStock, 0}));
  Deliver(shard::BuildAddToContainer({kOwnOffer, datakit::kKitBag, 1, 0, 0, own, 0}));
  Deliver(shard::BuildAddToContainer({kPartnerOffer, datakit::kKitBag, 1, 0, 0, kPartner, 0}));
  Deliver(shard::BuildAddToContainer({kOffered, 400, 1, 20, 20, kPartnerOffer, 0}));
}

// The front window that answers `is`, closed as its close button would.
void CloseFront(bool (CGump::*is)()) {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if ((g->*is)()) {
      delete g;
      return;
    }
}

void Act(uint8_t op, uint8_t arg) {
  const uint32_t serial = kSerials[arg % (sizeof kSerials / sizeof kSerials[0])];
  const uint32_t own = WorldLists::player ? WorldLists::player->serial() : 0;
  switch (op % 20) {
    case 0: Populate(); break;
    case 1: Deliver(shard::BuildOpenContainer(serial, arg & 0x80 ? kSpellbookGump : kBagGump)); break;
    case 2: Deliver(shard::BuildPaperdoll(serial, "someone", 0)); break;
    case 3:
      Deliver(shard::BuildPriceList(kStock, {{5, "candles"}}));
      Deliver(shard::BuildOpenContainer(arg & 0x80 ? serial : kMerchant, kShopGump));
      break;
    case 4:
      Deliver(shard::BuildSecureTrade(0, arg & 0x80 ? serial : kPartner, kOwnOffer, kPartnerOffer, "someone"));
      break;
    case 5: Deliver(shard::BuildBookHeader(serial, 0, 0, 2, "a title", "an author")); break;
    case 6:
    case 7: Deliver(shard::BuildDeleteObject(serial)); break;
    case 8:
      if (CDynamicObj* o = FindObjectBySerial(serial); o && !o->IsMobile() && !CObjectManager::held.dragGump)
        CObjectManager::GetObject(o, 0);
      break;
    case 9: {
      // The player steps far away (what is left behind goes out of range),
      // or back.
      shard::Mobile self = MobileAt(own, arg & 0x80 ? 40 : -40, 0);
      Deliver(shard::BuildPlayerUpdate(self, 0));
      break;
    }
    case 10: Deliver(shard::Packet{0x2C, uint8_t(arg & 1)}); break;
    case 11: {
      shard::Mobile m = MobileAt(serial, int32_t(arg % 5) - 2, int32_t(arg / 5 % 5) - 2);
      Deliver(shard::BuildMobileMoving(m));
      break;
    }
    case 12: CloseFront(&CGump::IsContainer); break;
    case 13: CloseFront(arg & 1 ? &CGump::IsPaperdoll : &CGump::IsBook); break;
    case 14:
      // A target asked for and a point of the world picked.
      g_App.targeting = true;
      if (CGump* view = GraphicManager::pMapGump; view && g_App.targetCallback) {
        const int32_t x = int32_t(arg % 16) * kWidth / 16, y = int32_t(arg / 16) * kHeight / 16;
        if (CDrawItem* picked = CObjectManager::GetObjAtScreenLoc(x, y)) g_App.targetCallback(picked);
      }
      break;
    case 15: fuzz::PickGameWindowSize(arg & 1); break;
    case 16: fuzz::ResizeClient(arg, uint8_t(arg * 7)); break;
    case 17: fuzz::PutOnGround(serial, arg / 16); break;
    case 18:
      // Anything into the chest or an offer, a mobile as well.
      Deliver(shard::BuildAddToContainer({serial, uint16_t(serial < 0x40000000 ? 400 : datakit::kKitCandle), 1,
                                          uint16_t(arg % 60), 20, arg & 0x80 ? kPartnerOffer : kChest, 0}));
      break;
    case 19: fuzz::Speak(serial, arg >> 4, arg); break;
    default: break;
  }
}

void Init() {
  fuzz::StartWindowedWorld();
  InstallSpellbookWindows();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Once(Init);
  fuzz::ConnectDrawnWorld();

  fuzz::PlayInWindowedWorld(data, size, kWidth, kHeight, Populate, 2,
                            [](uint8_t op, fuzz::Input& in) { Act(op, in.TakeU8()); });

  // The windows go with the world; the world view stays for the next input.
  CGumpManager::CloseWorldGumps();
  g_App.targeting = false;
  fuzz::RestoreSizes(kWidth, kHeight);
  fuzz::DisconnectDrawnWorld();
  return 0;
}
