#include "windows/WorldActions.h"

#include "app/App.h"
#include "app/Facet.h"
#include "app/KOCfg.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "render/DrawItem.h"
#include "render/MobileFrames.h"
#include "windows/MapGump.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/WorldLists.h"

namespace {
// The use request with this bit asks for the player's own paperdoll.
constexpr uint32_t kOwnPaperdollBit = 0x80000000u;
// The notoriety hue of an innocent, whose attack is questioned.
constexpr int32_t kInnocentHue = 0x59;
// Target kinds of the request and the notoriety codes they are weighed by.
constexpr uint8_t kHarmfulTarget = 1, kBeneficialTarget = 2;
constexpr int32_t kInnocent = 1, kCriminal = 4, kEnemy = 5, kMurderer = 6;

// The notoriety rules of a target pick: a harmful act on an innocent by a
// player who is not already a criminal, or a helpful one on a criminal,
// enemy or murderer, may flag the player.
bool TargetWarningDue(CMobile* target) {
  const int32_t theirs = target->GetNotoriety();
  if (g_App.targetKind == kHarmfulTarget) {
    CPlayerMobile* player = WorldLists::player;
    const int32_t own = player ? player->GetNotoriety() : 0;
    return own != kCriminal && theirs == kInnocent;
  }
  if (g_App.targetKind == kBeneficialTarget) return theirs == kCriminal || theirs == kEnemy || theirs == kMurderer;
  return false;
}

// Corpses piled on one spot are opened together: every corpse of the draw
// cell at exactly the same place, walked from the cell's head.
void UseCorpsePile(CDynamicObj* corpse) {
  if (!corpse->inDrawList) {
    UseObject(corpse);
    return;
  }
  // A cell's links are exact: an item leaves them as it leaves the list, and
  // a use only sends a request, so the walk meets no item gone.
  CDrawItem* head = corpse;
  while (head->prevDraw) head = head->prevDraw;
  const int16_t x = corpse->x, y = corpse->y, z = corpse->z;
  for (CDrawItem* item = head; item;) {
    CDrawItem* next = item->nextDraw;
    auto* object = dynamic_cast<CObj*>(item);
    if (object && object->IsCorpse() && item->x == x && item->y == y && item->z == z) UseObject(object);
    item = next;
  }
}
}  // namespace

void DoubleClickObject(CObj* object) {
  if (!IsLivePointer(object) || !object->IsDropOnScroll() || g_App.targeting) return;
  auto* dynamic = static_cast<CDynamicObj*>(object);
  NetServices& net = NetServicesSlot::Get();
  CPlayerMobile* player = WorldLists::player;
  if (!dynamic->IsMobile()) {
    if (dynamic->IsCorpse())
      UseCorpsePile(dynamic);
    else
      UseObject(dynamic);
    return;
  }
  const bool isPlayer = player && player == dynamic;
  const bool playerAtWar = player && player->warMode;
  if (isPlayer || !playerAtWar) {
    const bool own = isPlayer && !player->IsMounted();
    net.SendPacket(BuildDoubleClickPacket(own ? dynamic->serial() | kOwnPaperdollBit : dynamic->serial()));
    return;
  }
  if (GetUsesNotoQueryByFacetId() && g_Config.notorietyQuery &&
      GetNotorietyHue(static_cast<CMobile*>(dynamic)) == kInnocentHue) {
    ShowAttackWarning(dynamic->serial());
    return;
  }
  net.SendPacket(BuildAttackPacket(dynamic->serial()));
}

bool AnswerTargetWith(CDrawItem* target) {
  if (!g_App.targeting || !g_App.targetCallback) return false;
  if (g_Config.notorietyQuery && target && target->IsMobile() && g_App.targetKind != 0 &&
      TargetWarningDue(static_cast<CMobile*>(target))) {
    g_App.targeting = false;
    g_App.targetKind = 0;
    SetCursorForKind(0);
    ShowCriminalTargetWarning(static_cast<CMobile*>(target)->serial());
    return true;
  }
  g_App.targetCallback(target);
  return false;
}
