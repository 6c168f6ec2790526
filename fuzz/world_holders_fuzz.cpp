// The client in a little world through sequences of what the server and the
// player do over the world's own serials: a mobile put into a chest (the
// server may put any serial anywhere), trades that offer that chest or a
// mobile's own pack, a mobile or a chest a level below an offer (in a chest
// in it, worn by a mobile in it, in the player's bank box offered), a
// notice board whose messages answer each other, go
// and come back under new serials, and the player's presses, releases,
// moves and double clicks over the screen, with frames between them. Texts
// over the objects (kept, ordinary, tall, replacing, labels of the older
// form) meet the game window switched between its two sizes, the client
// window resized, and items moved between containers and the ground; the
// player opens a container from the window that shows it and closes
// container windows with a right click, two levels inside a trade's offer
// as anywhere. The
// input is a list of actions of three bytes: what happens, and two choices
// among the small set of serials (or a point on the screen), so that a
// window or a line that outlives what it names is reached within a few
// actions.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/App.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/GameSock.h"
#include "net/ShardConnections.h"
#include "support/FuzzSupport.h"
#include "support/WindowInput.h"
#include "support/WindowedWorld.h"
#include "tools/datakit/WorldKit.h"
#include "tools/datakit/WorldPicture.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPackets.h"
#include "tools/shard/ShardPaperdoll.h"
#include "tools/shard/ShardTrade.h"
#include "windows/ContainerGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;

// Two mobiles, a chest and a bag on the ground, a board and four messages
// in it, and a trading partner's offer container.
constexpr uint32_t kWanderer = 0x00006001, kPartner = 0x00006002;
constexpr uint32_t kChest = 0x40006001, kBag = 0x40006002, kBoard = 0x40006003, kOffer = 0x40006004;
constexpr uint32_t kBankBox = 0x40006005;
constexpr uint32_t kMessages[] = {0x40006010, 0x40006011, 0x40006012, 0x40006013};
constexpr uint32_t kSerials[] = {kWanderer,    kPartner,     kChest,       kBag,         kBoard, kOffer,
                                 kMessages[0], kMessages[1], kMessages[2], kMessages[3], kBankBox};
constexpr uint32_t kContainers[] = {kChest, kBag, kOffer, kBoard, kBankBox};
// The worn layers that matter here: a shirt's and the bank box's.
constexpr uint8_t kWornLayer = 4, kBankLayer = 29;
constexpr uint16_t kBagGump = 0x3C;

using shard::Packet;
using fuzz::Deliver;
using fuzz::MobileAt;

template <size_t N>
uint32_t Pick(const uint32_t (&set)[N], uint8_t choice) {
  return set[choice % N];
}

// Every object of the set, made again where it is missing.
void Populate() {
  const CPlayerMobile* player = WorldLists::player;
  if (!player) return;
  Deliver(shard::BuildMobile(MobileAt(kWanderer, 2, -1)));
  Deliver(shard::BuildMobile(MobileAt(kPartner, -2, 1)));
  const auto ground = [player](uint32_t serial, uint16_t graphic, int32_t dx, int32_t dy) {
    Deliver(shard::BuildWorldItem(
        {serial, graphic, 1, uint16_t(player->x + dx), uint16_t(player->y + dy), int8_t(player->z)}));
  };
  ground(kChest, datakit::kKitChest, 1, 1);
  ground(kBag, datakit::kKitBag, 0, 2);
  ground(kBoard, datakit::kKitBoard, -1, 1);
  Deliver(shard::BuildAddToContainer({kOffer, datakit::kKitBag, 1, 0, 0, kPartner, 0}));
  Deliver(shard::BuildEquipItem(kBankBox, datakit::kKitBag, kBankLayer, player->serial(), 0));
}

// A message item in the board and its summary, answering another message
// of the set or none.
void Post(uint32_t message, uint8_t parentChoice) {
  Deliver(shard::BuildAddToContainer({message, 0x0EB0, 1, 20, 20, kBoard, 0}));
  const uint32_t parent = parentChoice & 4 ? Pick(kMessages, parentChoice) : 0;
  Deliver(shard::BuildBoardSummary(kBoard, shard::BoardPost{message, parent, "someone", "a subject", "a day", {}}));
}

// A button or a move of the player's pointer at a point of the screen.
void Pointer(uint8_t how, uint8_t a, uint8_t b) {
  const int32_t x = int32_t(a) * kWidth / 256, y = int32_t(b) * kHeight / 256;
  if (how == 3) {
    MouseManager::SetPosition(x, y);
    MouseManager::Update();
    return;
  }
  static const plat::EventType kTypes[] = {plat::EventType::MouseDown, plat::EventType::MouseUp,
                                           plat::EventType::MouseDoubleClick};
  fuzz::InjectButton(kTypes[how % 3], x, y);
}

// The window that shows a container, a top-level one or a trade's offer.
CContainerGump* WindowShowing(uint32_t serial) {
  CDynamicObj* o = FindObjectBySerial(serial);
  if (!o || !o->IsContainer()) return nullptr;
  CGump* g = static_cast<CContainerObj*>(o)->containerGump.get();
  return g && g->IsContainer() ? static_cast<CContainerGump*>(g) : nullptr;
}

// The player opens a container from the window of the container it lies
// in (a double click on it there, which the server answers), or closes its
// window with a right click.
void OpenOrCloseByHand(uint32_t serial, bool open) {
  if (!open) {
    if (CContainerGump* w = WindowShowing(serial)) {
      const ScreenRect r = w->ScreenRectangle();
      fuzz::InjectButton(plat::EventType::MouseDown, r.left + 2, r.top + 2, plat::MouseButton::Right);
      fuzz::InjectButton(plat::EventType::MouseUp, r.left + 2, r.top + 2, plat::MouseButton::Right);
    }
    return;
  }
  CDynamicObj* o = FindObjectBySerial(serial);
  if (!o || !o->container || !o->container->IsDropOnScroll()) return;
  CContainerGump* w = WindowShowing(static_cast<CDynamicObj*>(o->container)->serial());
  if (!w) return;
  const ScreenRect r = w->ScreenRectangle();
  for (int32_t y = 0; y < w->height; y += 4)
    for (int32_t x = 0; x < w->width; x += 4)
      if (w->GetItemAt(x, y) == o) {
        fuzz::InjectButton(plat::EventType::MouseDoubleClick, r.left + x, r.top + y);
        Deliver(shard::BuildOpenContainer(serial, kBagGump));
        return;
      }
}

void Act(uint8_t op, uint8_t a, uint8_t b) {
  const uint32_t serial = Pick(kSerials, a);
  const uint32_t container = Pick(kContainers, b);
  switch (op % 22) {
    case 0: Populate(); break;
    case 1:
      // Anything into a container, a mobile as well.
      Deliver(shard::BuildAddToContainer({serial, uint16_t(serial < 0x40000000 ? 400 : datakit::kKitCandle), 1,
                                          uint16_t(b % 60), uint16_t(a % 60), container, 0}));
      break;
    case 2: Deliver(shard::BuildOpenContainer(serial, kBagGump)); break;
    case 3:
      Deliver(shard::BuildSecureTrade(0, b & 0x80 ? serial : kPartner, container, Pick(kContainers, a >> 2),
                                      "someone"));
      break;
    case 4: Deliver(shard::BuildSecureTrade(uint8_t(1 + (b & 1)), container, b >> 1, 0, "")); break;
    case 5: Deliver(shard::BuildDeleteObject(serial)); break;
    case 6: Deliver(shard::BuildBoardOpen(kBoard, "the board")); break;
    case 7: Post(Pick(kMessages, a), b); break;
    case 8:
      Deliver(shard::BuildBoardBody(kBoard, shard::BoardPost{Pick(kMessages, a), 0, "someone", "a subject", "a day",
                                                             {"a line"}}));
      break;
    case 9:
      Deliver(shard::BuildContainerContents({{Pick(kSerials, a), datakit::kKitCandle, 1, 10, 10, container, 0},
                                             {Pick(kSerials, b), 400, 1, 20, 20, container, 0}}));
      break;
    case 10: {
      // The player steps far away (what is left behind goes out of range),
      // or back.
      const uint32_t own = WorldLists::player ? WorldLists::player->serial() : 0;
      Deliver(shard::BuildPlayerUpdate(MobileAt(own, a & 0x80 ? 40 : -40, 0), 0));
      break;
    }
    case 11: Deliver(shard::Packet{0x2C, uint8_t(a & 1)}); break;
    case 12: CGumpManager::CloseWorldGumps(); break;
    case 13: {
      // Anything worn by a mobile of the set or the player: on a shirt's
      // layer, or as the bank box.
      const uint32_t own = WorldLists::player ? WorldLists::player->serial() : 0;
      const uint32_t wearer = b & 2 ? own : b & 1 ? kPartner : kWanderer;
      Deliver(shard::BuildEquipItem(serial, uint16_t(serial < 0x40000000 ? 400 : datakit::kKitBag),
                                    b & 4 ? kBankLayer : kWornLayer, wearer, 0));
      break;
    }
    case 14: fuzz::Speak(serial, b, a); break;
    case 15: fuzz::PickGameWindowSize(b & 1); break;
    case 16: fuzz::ResizeClient(a, b); break;
    case 17: fuzz::PutOnGround(serial, b); break;
    case 18: OpenOrCloseByHand(Pick(kContainers, a), b & 1); break;
    default: Pointer(uint8_t((op % 22 - 19 + (op & 0x20 ? 3 : 0)) % 4), a, b); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PlayThreeByteActions(data, size, kWidth, kHeight, Populate, Act);

  // The pointer let go, the windows gone with the world; the world view
  // stays for the next input.
  MouseManager::ResetForTests();
  CGumpManager::CloseWorldGumps();
  fuzz::RestoreSizes(kWidth, kHeight);
  fuzz::DisconnectDrawnWorld();
  return 0;
}
