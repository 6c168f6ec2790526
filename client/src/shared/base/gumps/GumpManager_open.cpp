// The one entry through which packets, the menu bar, the desktop and the
// pick-up open a window by its gump id: a window already showing the object
// is raised and restored; the singletons (journal, options, radar, ability
// book) are raised or rebuilt; otherwise the window of the id is made, a
// container window for a container, or a plain art window.
#include <algorithm>

#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "gumps/GumpManager.h"
#include "gumps/MenubarClearance.h"
#include "menus/SpellbookWindows.h"
#include "menus/TextGump.h"
#include "menus/TradeWindows.h"
#include "options/OptionServices.h"
#include "windows/CharacterWindows.h"
#include "windows/ContainerGump.h"
#include "windows/ContainerPlaces.h"
#include "windows/PointerGump.h"
#include "windows/RadarGump.h"
#include "windows/StackGump.h"
#include "world/WorldObject.h"

namespace {

constexpr int32_t kJournalId = 7, kStatusId = 8, kPaperdollId = 10, kShopId = 48;
constexpr int32_t kOptionsId = 5000, kOptionsSecondArt = 5001;
constexpr int32_t kAbilityBookId = 11010;
constexpr int32_t kShopX = 150, kShopY = 5;
// How far a new container window steps away from the ones standing where it
// would open.
constexpr int32_t kMostCascadeSteps = 16;

// A window that already stands is brought forward, restored from its
// minimised face and kept on the screen.
CGump* Raise(CGump* g) {
  g->BringToFront(false);
  if (g->altSize) g->Maximize();
  g->ClampToScreen();
  return g;
}

template <typename Pred>
CGump* FirstTopLevel(Pred pred) {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (pred(g)) return g;
  return nullptr;
}

template <typename Pred>
void DeleteTopLevel(Pred pred) {
  CGumpManager::SaveCloseCursor();
  for (CGump* g = CGumpManager::head; g; g = CGumpManager::closeCursor) {
    CGumpManager::closeCursor = g->next;
    if (pred(g)) delete g;
  }
  CGumpManager::RestoreCloseCursor();
}

CContainerGump* OpenContainer(CObj* object, int32_t id, int32_t artWidth, int32_t artHeight) {
  auto* box = dynamic_cast<CContainerObj*>(object);
  if (!IsLivePointer(box)) return nullptr;
  int32_t px = 0, py = 0;
  const int32_t sw = CGumpManager::ScreenWidth(), sh = CGumpManager::ScreenHeight();
  if (g_Config.offsetGumps) {
    int32_t& cx = CGumpManager::cascadeX;
    int32_t& cy = CGumpManager::cascadeY;
    cx += CGumpManager::kCascadeStart;
    cy += CGumpManager::kCascadeStart;
    if (cx + artWidth >= sw - CGumpManager::kCascadeStart) cx = CGumpManager::kCascadeStart;
    if (cy + artHeight >= sh - CGumpManager::kCascadeStart) cy = CGumpManager::kCascadeStart;
    px = cx;
    py = cy;
  } else {
    px = sw - artWidth - 10;
    py = 10;
    // A window opening exactly over another container's would look like it
    // and hide it (the chest over the backpack): each one standing there,
    // or lowered from there clear of the menu bar, moves the new one down
    // and to the left.
    auto standsThere = [&px, &py](CGump* g) {
      return g->IsContainer() && g->x == px && g->y >= py && g->y <= py + MenubarBottom();
    };
    for (int32_t step = 0; step < kMostCascadeSteps && FirstTopLevel(standsThere); ++step) {
      px = std::max(px - CGumpManager::kCascadeStart, 0);
      py = std::min(py + CGumpManager::kCascadeStart, std::max(sh - artHeight, 0));
    }
  }
  return new CContainerGump(px, py, nullptr, box, 1, artWidth, artHeight, id);
}

}  // namespace

CGump* CGumpManager::OpenGump(CObj* object, int32_t id, CGump* parent, bool container, bool wantStatus) {
  if (object) {
    if (CGump* open = FindGumpForObject(object, id == kPaperdollId, id == kShopId, head, wantStatus))
      return Raise(open);
  }
  switch (id) {
    case kOptionsId:
      if (CGump* g = FirstTopLevel([](CGump* g) { return g->IsOptions(); })) return Raise(g);
      break;
    case CRadarGump::kFirstArt:
    case CRadarGump::kSecondArt:
      // The open radar's own width chooses the new form, not the id asked
      // for: each request swaps the two forms.
      if (CGump* old = FirstTopLevel([](CGump* g) { return g->IsRadar(); })) {
        const int32_t oldX = old->x, oldY = old->y;
        const int32_t next = old->width / 2 > CRadarGump::kSmallFormMaxTiles ? CRadarGump::kFirstArt
                                                                              : CRadarGump::kSecondArt;
        delete old;
        CGump* made = OpenGump(nullptr, next, nullptr, false, false);
        if (made) {
          made->MoveTo(oldX, oldY, true, nullptr, false);
          made->ClampToScreen();
        }
        return made;
      }
      break;
    case kJournalId:
      if (CGump* g = FirstTopLevel([](CGump* g) { return g->IsTextGump(); })) return Raise(g);
      break;
    case kShopId:
      DeleteTopLevel([](CGump* g) { return g->IsShop(); });
      break;
    case kAbilityBookId:
      if (CGump* g = FirstTopLevel([](CGump* g) { return g->IsAbilityBook(); })) return Raise(g);
      break;
    default: break;
  }
  int32_t artWidth = 0, artHeight = 0;
  GetGumpArtSize(id, &artWidth, &artHeight);
  CGump* made = nullptr;
  CContainerGump* containerWindow = nullptr;
  // A container's window reopens where the player left it.
  int32_t keptX = 0, keptY = 0;
  bool kept = false;
  switch (id) {
    case kJournalId: made = new CTextGump(0, 0); break;
    case kStatusId:
      // The status owner finds, shows and links its own gump.
      return CharacterWindowOpenersSlot::Get().OpenStatusGump(object);
    case kPaperdollId:
      made = CharacterWindowOpenersSlot::Get().OpenPaperdoll(object, ScreenWidth() - artWidth, 0);
      break;
    case kShopId:
      if (!object) {
        KOReport::warning(
            "CGumpManager::OpenGump, case '48': Prevented client crash by not calling 'NEW CShopGump(150, 5, "
            "pObj);' when pObj==NULL. Return value will also be NULL.\n");
        return nullptr;
      }
      made = ShopWindowServicesSlot::Get().OpenShop(object);
      if (made) made->MoveTo(kShopX, kShopY, true, nullptr, false);
      break;
    case kStackSplitId: {
      auto* stack = dynamic_cast<CDynamicObj*>(object);
      return IsLivePointer(stack) ? OpenStackGump(stack) : nullptr;
    }
    case kOptionsId: {
      int32_t w2 = 0, h2 = 0;
      GetGumpArtSize(kOptionsSecondArt, &w2, &h2);
      if (artWidth == 0 || w2 == 0) {
        ShowMessageBox("Missing ClientCfg GUMP art!", "Error", false);
        return nullptr;
      }
      return OptionsWindowServicesSlot::Get().OpenOptions(parent);
    }
    case CRadarGump::kFirstArt:
    case CRadarGump::kSecondArt: made = new CRadarGump(0, 0, id); break;
    case kAbilityBookId:
      // The book links itself.
      return SpellbookWindowServicesSlot::Get().OpenAbilityBook();
    default:
      if (container) {
        made = containerWindow = OpenContainer(object, id, artWidth, artHeight);
        const auto* box = dynamic_cast<CDynamicObj*>(object);
        kept = made && box && RememberedContainerWindowPlace(box->serial(), &keptX, &keptY);
      } else {
        made = new CGump(ScreenWidth() - artWidth, 0, nullptr, object, 1, artWidth, artHeight);
        made->gumpArtId = id;
      }
      break;
  }
  if (!made) return nullptr;
  AddGump(made, parent);
  if (kept) {
    // Moved once linked, so that the place the player left it in is kept
    // even under the menu bar.
    made->MoveTo(keptX, keptY, true, nullptr, false);
    made->ClampToScreen();
  }
  // Announced once filed, the window may be closed inside the event.
  if (!containerWindow) return made;
  const LiveRef<CGump> filed = made;
  containerWindow->AnnounceOpened();
  return filed.get();
}

CGump* CGumpManager::ShowQuestPointer(int32_t x, int32_t y, bool show) {
  if (!CheckStored(&pointerGump, "CGumpManager::ShowQuestPointer", "CGumpManager::pointerGump")) pointerGump = nullptr;
  if (auto* p = static_cast<CPointerGump*>(pointerGump)) {
    if (show) {
      p->SetTarget(x, y);
      p->visible = 1;
    } else {
      p->visible = 0;
    }
    return p;
  }
  auto* p = new CPointerGump(x, y, show ? 1 : 0);
  p->visible = show ? 1 : 0;
  AddGump(p, nullptr);
  return p;
}
