/*
 * Connects the item packets to the windows. One stateless service object, installed in a slot,
 * forwards the packet code's requests to the gump manager, the shop, target and drag windows, the
 * effects and the automation library. The free functions below it answer questions about a
 * container's window and redraw the part of it that an added or removed item touched. Containers
 * are checked for being live before their window is read, and a container without a window is
 * simply skipped.
 */
#include "windows/ItemWindows.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/MemoryManager.h"
#include "automation/AutomationServices.h"
#include "gumps/DragGump.h"
#include "gumps/GumpManager.h"
#include "house/HouseDesignManager.h"
#include "menus/TradeWindows.h"
#include "menus/SpellbookGump.h"
#include "net/ItemPackets.h"
#include "render/DirtyRect.h"
#include "render/DrawItem.h"
#include "render/Effects.h"
#include "render/GumpArt.h"
#include "render/SkipDraw.h"
#include "windows/ContainerGump.h"
#include "windows/CourseGump.h"
#include "windows/ObjectWindowServices.h"
#include "windows/TargetGump.h"
#include "windows/WorldEntryServices.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

// Gives null for a dead container, for one with no window, and for one whose window is of another
// kind, such as a spellbook, so callers need only one test before drawing.
CContainerGump* WindowOf(CContainerObj* container) {
  if (!IsLivePointer(container)) return nullptr;
  CGump* g = container->containerGump.get();
  return g && g->IsContainer() ? static_cast<CContainerGump*>(g) : nullptr;
}

class ItemWindowServices : public ItemPacketServices {
 public:
  CGump* OpenGump(CDynamicObj* object, uint16_t id, bool container) override {
    return CGumpManager::OpenGump(object, id, nullptr, container, false);
  }
  void RedrawContainerWindow(CContainerObj* container) override {
    if (CContainerGump* window = WindowOf(container)) window->DrawAllItems();
  }
  // The leading :: matters here and in the shop, target and missile methods: the member hides the
  // free function of the same name, and an unqualified call would look up the member instead.
  void CloseDragGump(CGump* gump) override { ::CloseDragGump(gump); }
  CGump* OpenSpellbook(CDynamicObj* book) override { return OpenSpellbookWindow(book); }
  void OpenCourseMap(CDynamicObj* object, uint16_t art, const uint16_t values[6]) override {
    // An object that is not a map, or a null one, opens nothing.
    if (auto* map = dynamic_cast<CMapObj*>(object)) OpenCourseGump(map, art, values);
  }
  bool DesktopLoading() override { return CGumpManager::DesktopLoading(); }
  // The item packets' events reach the automation library with their values.
  void AutomationEvent(int32_t number, const char* format, int32_t a, int32_t b) override {
    // The format's length decides how many values go out: one character passes only a, an empty
    // format passes none, and more than two characters still pass two.
    std::vector<AutomationServices::Value> values = {{a, {}}, {b, {}}};
    values.resize(std::min(values.size(), std::strlen(format)));
    AutomationServicesSlot::Get().NotifyEventValues(number, format, values);
  }
  void OnStatusArrived(uint32_t serial, CGump* window, CGump* spellbookWindow) override {
    CGumpManager::OnStatusArrived(serial, window, spellbookWindow);
  }
  void CloseRadar() override {
    if (CGumpManager::CheckStored(&CGumpManager::radarGump, "CloseRadar", "CGumpManager::radarGump"))
      delete CGumpManager::radarGump;
  }
  void InvalidateObject(CDynamicObj* object) override { CDrawItem::InvalidateRect(object); }
  void HouseDeleted(uint32_t serial) override {
    if (g_HouseDesign) g_HouseDesign->HouseDeleted(serial);
  }
  bool HasShopWindow(CDynamicObj* vendor) override { return ::HasShopWindow(vendor); }
  void CloseShopWindows(CDynamicObj* vendor) override { ::CloseShopWindows(vendor); }
  void ClearShopChoices(CDynamicObj* vendor) override { ShopWindowsAnswered(vendor); }
  // The last target leaving the world takes its bars with it, of every kind.
  uint32_t LastTargetSerial() override { return g_LastTarget.serial; }
  // The serial is ignored; the bars are closed by kind, 1 to 3.
  void CloseTargetGumpOf(uint32_t) override {
    for (int32_t kind = 1; kind <= 3; ++kind) ::CloseTargetGumpOf(kind);
  }
  // The drag animation's missile: the effects make it and the window list
  // steps it with the others.
  void NewMissileObjToObj(CMobile* from, CMobile* to, int32_t art, int32_t speed, int32_t fixed,
                          int32_t explode) override {
    ::NewMissileObjToObj(uint16_t(art), from, to, uint8_t(speed), fixed != 0, explode != 0);
  }
  // The effects take the art first and in narrower types: art is cut to 16 bits and speed to 8,
  // and any nonzero fixed or explode counts as true.
  void NewMissileObjToLoc(CMobile* from, int32_t x, int32_t y, int32_t z, int32_t art, int32_t speed, int32_t fixed,
                          int32_t explode) override {
    ::NewMissileObjToLoc(uint16_t(art), from, EffectPoint{x, y, z}, uint8_t(speed), fixed != 0, explode != 0);
  }
  void NewMissileLocToObj(int32_t x, int32_t y, int32_t z, CMobile* to, int32_t art, int32_t speed, int32_t fixed,
                          int32_t explode) override {
    ::NewMissileLocToObj(uint16_t(art), EffectPoint{x, y, z}, to, uint8_t(speed), fixed != 0, explode != 0);
  }
  void NewMissileLocToLoc(int32_t fromX, int32_t fromY, int32_t fromZ, int32_t toX, int32_t toY, int32_t toZ,
                          int32_t art, int32_t speed, int32_t fixed, int32_t explode) override {
    ::NewMissileLocToLoc(uint16_t(art), EffectPoint{fromX, fromY, fromZ}, EffectPoint{toX, toY, toZ},
                         uint8_t(speed), fixed != 0, explode != 0);
  }
};
// The slot keeps a plain pointer to this object, so it has static lifetime and is never deleted.
ItemWindowServices g_itemWindows;

}  // namespace

// The windows that show world objects answer the objects, and the windows
// that world entry sets up answer it, with the item packets' windows.
void InstallItemWindows() {
  ItemPacketServicesSlot::Set(&g_itemWindows);
  InstallObjectWindows();
  InstallWorldEntryWindows();
}

// Takes things down in the reverse order of InstallItemWindows, with the item packets' slot
// emptied last.
void RemoveItemWindows() {
  RemoveWorldEntryWindows();
  RemoveObjectWindows();
  ItemPacketServicesSlot::Set(nullptr);
}

// A window of a kind not tested here counts as kNone, just like no window at all.
ContainerWindowKind OpenContainerWindowKind(CContainerObj* container) {
  CGump* g = IsLivePointer(container) ? container->containerGump.get() : nullptr;
  if (!g) return ContainerWindowKind::kNone;
  if (g->IsContainer()) return ContainerWindowKind::kContainer;
  if (g->IsSpellbook()) return ContainerWindowKind::kSpellbook;
  if (g->IsBBoard()) return ContainerWindowKind::kBulletinBoard;
  return ContainerWindowKind::kNone;
}

void RedrawContainerItemWindow(CContainerObj* container) {
  if (CContainerGump* window = WindowOf(container)) window->DrawAllItems();
}

// The pointer is cleared only if it still names this gump, so a window that is closing can't
// detach a newer one the container has been given since.
void ForgetContainerWindow(CContainerObj* container, CGump* gump) {
  if (IsLivePointer(container) && container->containerGump == gump) container->containerGump = nullptr;
}

// Picks the smallest redraw that is still right: an item sharing the place is redrawn together
// with it, a leaving item is replaced by what lay under it, and anything else redraws the whole
// place.
void RedrawContainerItemAt(CContainerObj* container, int32_t x, int32_t y, const ContainerItemPicture& picture) {
  CContainerGump* window = WindowOf(container);
  if (!window) return;
  // An item that shares the place is pulled into the item area and drawn
  // again with the place: the window is drawn once for both.
  ScreenRect shared;
  // Only the first item in the contents list with exactly these coordinates is pulled in. With no
  // match, shared stays empty and the test further down fails.
  for (CObj* o = container->contents; o; o = o->next)
    if (o->x == x && o->y == y) {
      shared = window->PlaceItem(static_cast<CDynamicObj*>(o));
      break;
    }
  // The size comes from the gump art or the item art, as the picture says. A 44 by 30 picture at
  // (40, 60) covers 40 to 84 across and 60 to 90 down, plus the pile offset on the right and
  // bottom. A picture without a size makes the place the whole window.
  int32_t w = 0, h = 0;
  if (picture.gumpArt) {
    GetGumpArtSize(picture.id, &w, &h);
  } else {
    const SkipImage image = GetArtImage(picture.id);
    w = image.width;
    h = image.height;
  }
  // A pile is drawn twice, the second picture a little down and right.
  const ScreenRect place = w <= 0 || h <= 0 ? ScreenRect{0, 0, window->width, window->height}
                                            : ScreenRect{x, y, x + w + CObj::kPileOffset, y + h + CObj::kPileOffset};
  if (shared.right > shared.left) {
    window->DrawItemsIn({shared, place});
    return;
  }
  // An item that left with none pulled to its place: only the pixels it
  // showed change.
  if (picture.leaving) {
    // The item beneath is looked up again by serial, and it counts only while it still lies in
    // this container.
    CDynamicObj* under = picture.under ? FindObjectBySerial(picture.under) : nullptr;
    if (under && under->container != container) under = nullptr;
    // A serial of 0 means nothing lay beneath, and the short way may be tried with null. A serial
    // that no longer leads to an item here skips it, and so the place is drawn in full, as it also
    // is when DrawUnderLeaving returns false.
    if ((under || !picture.under) && window->DrawUnderLeaving(picture.leaving, under, place)) return;
  }
  window->DrawItems(place);
}
