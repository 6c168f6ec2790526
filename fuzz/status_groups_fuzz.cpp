// Status bars of creatures snapped into groups by the player's drags, then
// broken up in any order: creatures leaving (0x1D) or stepping out of range,
// bars closed one at a time or a whole group by a right click, a bar let go
// with Alt held (it leaves its group), combatant bars opening and closing in
// front of them, the player's pointer anywhere, frames between. The input is
// a list of actions of three bytes: what happens and two choices among the
// creatures (or a point of the screen). After each action every group must
// read whole: each bar's chain from its head reaches it, and no link of the
// group (its chain, its head, the head's extreme members) leads to a bar
// that is gone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/App.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "support/FuzzSupport.h"
#include "support/WindowInput.h"
#include "support/WindowedWorld.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardPackets.h"
#include "windows/StatusGump.h"
#include "windows/TargetGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kWidth = 640, kHeight = 480;
constexpr uint32_t kCreatures[] = {0x00006101, 0x00006102, 0x00006103, 0x00006104, 0x00006105};
constexpr size_t kCount = sizeof kCreatures / sizeof kCreatures[0];
// More members than this in one chain is a ring.
constexpr int kLongestChain = 64;

using fuzz::Deliver;
using fuzz::MobileAt;

uint32_t Creature(uint8_t choice) { return kCreatures[choice % kCount]; }

void Populate() {
  for (size_t i = 0; i < kCount; ++i) Deliver(shard::BuildMobile(MobileAt(kCreatures[i], int32_t(i) - 2, 2)));
}

// A bar of the creature, opened as the player's pull out of the world opens
// it, and placed at a point of the screen.
void OpenBar(uint32_t serial, uint8_t a, uint8_t b) {
  CDynamicObj* creature = FindObjectBySerial(serial);
  if (!creature || !creature->IsMobile()) return;
  OpenStatusGump(creature);
  if (CStatusGump* bar = FindStatusGumpBySerial(serial))
    bar->MoveTo(int32_t(a) * kWidth / 256, int32_t(b) * kHeight / 256, true, nullptr, false);
}

void AltKey(bool down) {
  plat::Event e;
  e.type = down ? plat::EventType::KeyDown : plat::EventType::KeyUp;
  e.key = plat::kKeyAlt;
  plat::InjectEvent(e);
  fuzz::PumpEvents();
}

void PointerTo(int32_t x, int32_t y) {
  MouseManager::SetPosition(x, y);
  MouseManager::Update();
}

// The player drags one creature's bar onto a side of another's (`side`
// picks it, with a few pixels of slack), in steps, and lets go; with Alt
// held when asked.
void DragOnto(uint32_t dragged, uint32_t onto, uint8_t side, bool alt) {
  CStatusGump* from = FindStatusGumpBySerial(dragged);
  CStatusGump* to = FindStatusGumpBySerial(onto);
  if (!from) return;
  const int32_t px = from->x + from->width / 2, py = from->y + from->height / 2;
  int32_t tx = px + 40, ty = py;
  if (to && to != from) {
    const int32_t slack = int32_t(side >> 2) % 9 - 4;
    switch (side & 3) {
      case 0: tx = to->x + to->width + slack, ty = to->y + slack; break;
      case 1: tx = to->x - from->width + slack, ty = to->y + slack; break;
      case 2: tx = to->x + slack, ty = to->y + to->height + slack; break;
      default: tx = to->x + slack, ty = to->y - from->height + slack; break;
    }
    tx += px - from->x;
    ty += py - from->y;
  }
  fuzz::InjectButton(plat::EventType::MouseDown, px, py);
  for (int i = 1; i <= 3; ++i) PointerTo(px + (tx - px) * i / 3, py + (ty - py) * i / 3);
  if (alt) AltKey(true);
  fuzz::InjectButton(plat::EventType::MouseUp, tx, ty);
  if (alt) AltKey(false);
}

// A link that was set and reads as gone leads to a bar that is gone.
bool Dangles(const LiveRef<CStatusGump>& link) { return link.raw() && !link; }

void CheckGroups() {
  for (CGump* g = CGumpManager::head; g; g = g->next) {
    if (!g->IsStatus()) continue;
    auto* bar = static_cast<CStatusGump*>(g);
    for (const LiveRef<CStatusGump>* link :
         {&bar->groupHead, &bar->groupNext, &bar->leftmost, &bar->rightmost, &bar->topmost, &bar->bottommost})
      if (Dangles(*link)) std::abort();
    CStatusGump* head = bar->groupHead.get();
    if (!head) continue;
    bool reached = false;
    int members = 0;
    for (CStatusGump* m = head; m; m = m->groupNext.get()) {
      if (++members > kLongestChain) std::abort();
      if (m->groupHead.get() != head) std::abort();
      reached = reached || m == bar;
    }
    if (!reached) std::abort();
  }
}

void Act(uint8_t op, uint8_t a, uint8_t b) {
  const uint32_t one = Creature(a), other = Creature(b);
  switch (op % 12) {
    case 0: Populate(); break;
    case 1:
    case 2: OpenBar(one, b, a); break;
    case 3:
    case 4: DragOnto(one, other, b, false); break;
    case 5: DragOnto(one, other, b, true); break;
    case 6: Deliver(shard::BuildDeleteObject(one)); break;
    case 7:
      if (CStatusGump* bar = FindStatusGumpBySerial(one)) delete bar;
      break;
    case 8:
      // A right click on a bar closes its whole group.
      if (CStatusGump* bar = FindStatusGumpBySerial(one)) {
        const int32_t x = bar->x + bar->width / 2, y = bar->y + bar->height / 2;
        fuzz::InjectButton(plat::EventType::MouseDown, x, y, plat::MouseButton::Right);
        fuzz::InjectButton(plat::EventType::MouseUp, x, y, plat::MouseButton::Right);
      }
      break;
    case 9: {
      // The server names a combatant (or none).
      shard::Packet p = {0xAA, 0, 0, 0, 0};
      const uint32_t serial = b & 0x80 ? 0 : one;
      for (int i = 0; i < 4; ++i) p[size_t(1 + i)] = uint8_t(serial >> (24 - 8 * i));
      Deliver(p);
      break;
    }
    case 10: {
      // The player steps far away (the creatures go out of range), or back.
      const uint32_t own = WorldLists::player ? WorldLists::player->serial() : 0;
      Deliver(shard::BuildPlayerUpdate(MobileAt(own, a & 0x80 ? 40 : -40, 0), 0));
      break;
    }
    default: {
      const int32_t x = int32_t(a) * kWidth / 256, y = int32_t(b) * kHeight / 256;
      if (op & 0x40)
        PointerTo(x, y);
      else
        fuzz::InjectButton(op & 0x20 ? plat::EventType::MouseDown : plat::EventType::MouseUp, x, y);
      break;
    }
  }
  CheckGroups();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::PlayThreeByteActions(data, size, kWidth, kHeight, Populate, Act);

  // The pointer and the keys let go, the windows gone with the world; the
  // world view stays for the next input.
  AltKey(false);
  MouseManager::ResetForTests();
  CGumpManager::CloseWorldGumps();
  CloseAllTargetGumps();
  fuzz::DisconnectDrawnWorld();
  return 0;
}
