/*
 * Shows the held item as a small window centred on the pointer and decides where the item goes
 * when the left button is released. The constructor draws the picture, joins the window list and
 * takes the mouse capture; moves then recentre the window and light a free layer on a paperdoll
 * beneath it. A release looks up the window under the pointer and tries the world, a container, a
 * paperdoll or a spellbook. A drop that succeeds deletes this object, so callers must return at
 * once; a refused one plays a sound and leaves the item in hand. The item's data is shared through
 * CObjectManager::held.
 */
#include "gumps/DragGump.h"

#include <algorithm>
#include <cstdlib>

#include "app/KOCfg.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "render/DrawManager.h"
#include "render/GraphicManager.h"
#include "render/ObjectDraw.h"
#include "render/SkipDraw.h"
#include "render/WorldPick.h"
#include "windows/ContainerGump.h"
#include "windows/MapGump.h"
#include "windows/PaperdollGump.h"
#include "world/MapManager.h"
#include "world/Mobile.h"
#include "world/ObjectManager.h"
#include "world/TileData.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

constexpr int32_t kFirstGumpArtGraphic = 13700, kLastGumpArtGraphic = 13729;
constexpr int32_t kGumpArtGraphicBase = 11369;
constexpr uint16_t kDropAnywhere = 0xFFFF;
constexpr uint32_t kGround = 0xFFFFFFFFu;
constexpr int32_t kEyeHeight = 12;
constexpr uint32_t kSightMask = kTileFlagImpassable;

bool IsPileGraphic(int32_t g) { return g == 654 || g == 3821 || g == 3824; }

// The world view under a screen point, in its own coordinates.
CMapGump* WorldViewAt(int32_t sx, int32_t sy, int32_t* gx, int32_t* gy) {
  CMapGump* view = GraphicManager::pMapGump;
  if (!view || !view->visible) return nullptr;
  *gx = sx;
  *gy = sy;
  view->ScreenToGumpCoords(gx, gy);
  // The coordinates may already be written when the hit test fails, so they count only if a view
  // is returned.
  return view->HitTest(*gx, *gy) ? view : nullptr;
}

int32_t LandAverage(int32_t x, int32_t y) {
  int8_t corners[4] = {};
  MapManager::GetCornerHeights(x, y, corners);
  // Uses just corners 1 and 3. The sum is an int, so it cannot overflow int8_t, and halves are cut
  // toward zero: 5 and 10 give 7, -5 and -10 give -7.
  return (corners[1] + corners[3]) / 2;
}

}  // namespace

int32_t CDragGump::PictureFor(const HeldObject& held, bool* gumpArt, bool* doubled) {
  const int32_t g = held.remappedGraphic;
  *gumpArt = false;
  *doubled = false;
  if (g >= kFirstGumpArtGraphic && g <= kLastGumpArtGraphic) {
    *gumpArt = true;
    // Shifts the item graphic into the gump art numbers: 13700 becomes 2331 and 13729 becomes
    // 2360.
    return g - kGumpArtGraphicBase;
  }
  // The next two graphics show larger amounts: for 3821, an amount of 1 gives 3821, 4 gives 3822
  // and 6 gives 3823, each added to the art base. Returning here keeps doubled false, so a pile is
  // drawn once.
  if (IsPileGraphic(g)) return kStaticArtBase + g + (held.amount <= 1 ? 0 : held.amount <= 5 ? 1 : 2);
  *doubled = held.amount > 1 && (GetItemTileFlags(uint32_t(held.graphic + held.graphicIncrement)) & kTileFlagStackable);
  if (g_Config.censorFlesh && IsCensoredGraphic(g)) return kCensoredArt;
  return kStaticArtBase + g;
}

CDragGump::CDragGump(const HeldObject& held) {
  className = "drag gump";
  bool gumpArt = false, doubled = false;
  int32_t art = PictureFor(held, &gumpArt, &doubled);
  SkipImage image;
  int32_t w = 0, h = 0;
  if (gumpArt) {
    GetGumpArtSize(art, &w, &h);
  } else {
    image = GetArtImage(art);
    // A picture without width is replaced by art 0, so the carried item still has something to
    // show.
    if (image.width == 0) image = GetArtImage(0);
    w = image.width;
    h = image.height;
  }
  // Room for the second copy, which is drawn shifted right and down by the same offset.
  if (doubled) {
    w += kDoubledOffset;
    h += kDoubledOffset;
  }
  // Keeps the frame at least 1 by 1 even when no art gave a size.
  width = std::max(w, 1);
  height = std::max(h, 1);
  rowLength = width;
  Image16& frame = MakeFrameBitmap(0, width, height);
  if (gumpArt) {
    DrawGumpArt(SpanCopyTransparent, art, 0, 0, frame.data(), frame.width, frame.height);
  } else {
    SpanRoutine span = SpanCopyTransparent;
    // The blood filter comes before the hue, so a filtered graphic ignores its hue.
    if (g_Config.censorBlood && IsFilteredGraphicId(held.remappedGraphic)) {
      span = SpanCensorBlood;
    } else if (held.hue != 0) {
      // Held hues count from 1, with 0 meaning none, so hue 1 selects entry 0. The span routine
      // reads this global, which must be set before drawing.
      CurrentSpanHue = held.hue - 1;
      span = (GetItemTileFlags(held.remappedGraphic) & kTileFlagPartialHue) ? SpanPartialHue : SpanHueRamp;
    }
    // The draw target is global. It is pointed at this frame for the item and put back afterwards,
    // or later drawing would land in this window's bitmap.
    uint16_t* savedBase = DrawTargetBase();
    const int32_t savedPitch = DrawTargetPitch();
    SetDrawTarget(frame.data(), frame.width);
    const ScreenRect all{0, 0, frame.width, frame.height};
    DrawSkipImageClipped(span, image, all, 0, 0);
    if (doubled) DrawSkipImageClipped(span, image, all, kDoubledOffset, kDoubledOffset);
    SetDrawTarget(savedBase, savedPitch);
    // Converts in place once both copies are drawn; converting between them would run the first
    // copy's pixels through it twice.
    if (g_Config.use565) Convert555To565(frame.data(), frame.data(), int32_t(frame.pixels.size()));
  }
  int32_t px = 0, py = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  x = px - width / 2;
  y = py - height / 2;
  CGumpManager::AddGump(this, nullptr);
  MouseManager::SetCapture(this);
  MouseManager::SetCursorType(0);
  // The window's own centre gives a move of 0, 0, so this lights a paperdoll already under the
  // pointer without waiting for the mouse to move.
  OnMouseMove(width / 2, height / 2);
}

CDragGump::~CDragGump() {
  // Clears the shared pointer only while it still names this window, so a newer drag window keeps
  // its entry. The capture below is treated the same way.
  if (CObjectManager::held.dragGump == this) CObjectManager::held.dragGump = nullptr;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  SetPaperdollHighlight(nullptr, -1);
}

// The highlight and the wear packet both take their layer from here, so the layer shown and the
// layer sent agree.
int32_t CDragGump::HeldLayer() {
  const HeldObject& held = CObjectManager::held;
  const uint32_t tile = uint32_t(held.graphic + held.graphicIncrement);
  const ItemTileData& data = GetItemTileData(tile);
  if (!CharListExpansionFeatures()) {
    // Older bodies wear the newer pieces in the layers they know.
    if (data.animation >= kNewerShirtFirst && data.animation <= kNewerShirtLast) return kShirtLayer;
    if (data.animation == kNewerCloak) return kCloakLayer;
    if (data.animation == kNewerSkirt) return kSkirtLayer;
  }
  return data.layer;
}

void CDragGump::SetPaperdollHighlight(CGump* doll, int32_t layer) {
  CGump* old = highlightedPaperdoll.get();
  // Moves call this constantly; leaving when neither the doll nor the layer changed avoids
  // needless redraws.
  if (old == doll && (!doll || static_cast<CPaperdollGump*>(doll)->pressedLayer == layer)) return;
  if (old && old->IsPaperdoll()) {
    auto* p = static_cast<CPaperdollGump*>(old);
    p->pressedLayer = -1;
    p->Invalidate();
  }
  highlightedPaperdoll = doll;
  if (IsLiveGump(doll) && doll->IsPaperdoll()) {
    auto* p = static_cast<CPaperdollGump*>(doll);
    p->pressedLayer = layer;
    p->dragSource = nullptr;
    p->Invalidate();
  }
}

// The paperdoll under the pointer shows where a wearable held item would
// go, when that layer of its mobile is free.
void CDragGump::HighlightPaperdollAt(int32_t sx, int32_t sy) {
  const HeldObject& held = CObjectManager::held;
  // The drag window lies under the pointer itself, so it is passed in to be left out. The hit may
  // be a child, hence the climb to the top-level window below.
  CGump* g = CGumpManager::GetGumpAt(sx, sy, this, false);
  while (g && g->parent) g = g->parent;
  if (held.serial && g && g->IsPaperdoll() &&
      (GetItemTileFlags(uint32_t(held.graphic + held.graphicIncrement)) & kTileFlagWearable)) {
    CMobile* mobile = static_cast<CPaperdollGump*>(g)->Mobile();
    const int32_t layer = HeldLayer();
    // The range test guards the array index. An occupied layer gets no highlight, and
    // DropOnPaperdoll then refuses to wear the item there.
    if (mobile && layer > 0 && layer < kMobileLayerCount && !mobile->layers[layer]) {
      SetPaperdollHighlight(g, layer);
      return;
    }
  }
  SetPaperdollHighlight(nullptr, -1);
}

void CDragGump::OnMouseMove(int32_t px, int32_t py) {
  // The pointer is relative to the window, so its distance from the centre is the shift: at width
  // 44, a pointer at 30 moves the window 8 to the right.
  Move(px - width / 2, py - height / 2, true, nullptr, true);
  {
    // After the move the pointer is over the window's centre, so the centre is looked up instead
    // of the old px, py.
    int32_t sx = width / 2, sy = height / 2;
    GumpToScreenCoords(&sx, &sy);
    HighlightPaperdollAt(sx, sy);
  }
  if (!rightHeld) return;
  int32_t sx = px, sy = py;
  GumpToScreenCoords(&sx, &sy);
  int32_t gx = 0, gy = 0;
  if (CMapGump* view = WorldViewAt(sx, sy, &gx, &gy)) view->OnMouseMove(gx, gy);
}

void CDragGump::OnMouseOver(int32_t px, int32_t py) {
  MouseManager::SetCapture(this);
  OnMouseMove(px, py);
}

namespace {

// A right button over the world view while carrying: the world view gets
// the pointer and the button in its own coordinates, so that the player
// walks with the item in hand.
void ForwardRightButton(CGump* drag, int32_t px, int32_t py, void (CGump::*button)(int32_t, int32_t)) {
  int32_t sx = px, sy = py;
  drag->GumpToScreenCoords(&sx, &sy);
  int32_t gx = 0, gy = 0;
  if (CMapGump* view = WorldViewAt(sx, sy, &gx, &gy)) {
    // The view learns the pointer position first, so that its button handler acts on the current
    // place.
    view->OnMouseOver(gx, gy);
    (view->*button)(gx, gy);
  }
  // The handlers above may have taken the capture. Without it back, this window could miss the
  // left release that drops the item.
  MouseManager::SetCapture(drag);
}

}  // namespace

void CDragGump::OnRButtonDown(int32_t px, int32_t py) {
  // While this is set, OnMouseMove also passes moves on to the world view.
  rightHeld = 1;
  ForwardRightButton(this, px, py, &CGump::OnRButtonDown);
}

void CDragGump::OnRButtonUp(int32_t px, int32_t py) {
  rightHeld = 0;
  ForwardRightButton(this, px, py, &CGump::OnRButtonUp);
}

void CDragGump::CheckClick() {
  if (CMapGump* view = GraphicManager::pMapGump) view->CheckClick();
}

void CDragGump::Refuse() { PlayGumpSound(kRefusalSound); }

// The target is kGround with a map position, a container's or mobile's serial with kDropAnywhere
// for both coordinates, or a matching stack's serial with that stack's own position.
void CDragGump::SendDrop(uint16_t dx, uint16_t dy, uint8_t dz, uint32_t container) {
  NetServicesSlot::Get().SendPacket(BuildDropItemPacket(CObjectManager::held.serial, dx, dy, dz, container));
}

// False asks the caller for the refusal sound. True means either that the drop was sent and this
// object is gone, or that nothing was picked and the item stays in hand.
bool CDragGump::DropOnGround(int32_t px, int32_t py) {
  CPlayerMobile* player = WorldLists::player;
  if (!player) return false;
  // Aims near the picture's lower right corner instead of the pointer: pointer 100 and width 44
  // give 122 less the inset.
  const int32_t ax = px + width / 2 - kDropPointInset, ay = py + height / 2 - kDropPointInset;
  CDrawItem* picked = PickDrawItemAtScreenPoint(ax, ay, false);
  if (!picked) return true;   // nothing there: nothing happens, no refusal
  const int32_t tx = picked->x, ty = picked->y;
  // Each axis is tested alone, so the reach is a square around the player.
  if (std::abs(tx - player->x) > kGroundReach || std::abs(ty - player->y) > kGroundReach) return false;
  const MapPoint from{player->x, player->y, int16_t(player->z + kEyeHeight)};
  const MapPoint to{int16_t(tx), int16_t(ty), 0};
  if (!HasLineOfSight(from, to, kSightMask)) return false;
  // The height: down the draw list from the picked item, the first of the
  // tile's land (its corners' average), a surface (its top) or an
  // impassable object (no drop) decides; 0 when none does.
  int32_t z = 0;
  for (CDrawItem* item = picked; item; item = item->prevDraw) {
    if (item->x != tx || item->y != ty) continue;
    if (item->IsLand() || item->IsStretchedLand()) {
      z = LandAverage(tx, ty);
      break;
    }
    const uint32_t flags = item->GetTileFlags();
    // Tested before the impassable flag, so an object with both flags takes the item on top: z 5
    // and height 6 give 11.
    if (item->IsObj() && (flags & kTileFlagSurface)) {
      z = item->z + static_cast<CObj*>(item)->GetHeight();
      break;
    }
    if (flags & kTileFlagImpassable) return false;
  }
  // Negative heights travel as their two's complement byte: -5 is sent as 251.
  SendDrop(uint16_t(tx), uint16_t(ty), uint8_t(int8_t(z)), kGround);
  delete this;
  return true;
}

bool CDragGump::DropOnWorld(int32_t px, int32_t py) {
  CDrawItem* o = CObjectManager::GetObjAtScreenLoc(px, py);
  CObj* obj = o && o->IsObj() ? static_cast<CObj*>(o) : nullptr;
  if (obj && !CObjectManager::CanReach(obj)) return false;
  const HeldObject& held = CObjectManager::held;
  if (obj && obj->IsDropOnScroll()) {
    auto* dyn = static_cast<CDynamicObj*>(obj);
    if (dyn->IsMobile() || dyn->IsContainer()) {
      SendDrop(kDropAnywhere, kDropAnywhere, 0, dyn->serial());
      MouseManager::SetCapture(nullptr);
      delete this;
      return true;
    }
    // Only stacks with the same graphic and hue are joined. Anything else goes on to the ground
    // test below, which still accepts it if the object is a surface.
    if (dyn->amount && (GetItemTileFlags(uint32_t(dyn->graphic + dyn->graphicIncrement)) & kTileFlagStackable) &&
        held.amount && (held.tileFlags & kTileFlagStackable) && dyn->graphic == held.graphic && dyn->hue == held.hue) {
      SendDrop(uint16_t(dyn->x), uint16_t(dyn->y), uint8_t(dyn->z), dyn->serial());
      delete this;
      return true;
    }
  }
  if (!o || o->IsLand() || o->IsStretchedLand() || (o->GetTileFlags() & kTileFlagSurface)) return DropOnGround(px, py);
  return false;
}

void CDragGump::OnLButtonUp(int32_t px, int32_t py) {
  int32_t sx = px, sy = py;
  GumpToScreenCoords(&sx, &sy);
  CGump* g = CGumpManager::GetGumpAt(sx, sy, this, true);
  // No window, or one that takes no drops, leaves the item in hand without a sound.
  if (!g || !g->AcceptsDrop()) return;
  const HeldObject& held = CObjectManager::held;
  int32_t gx = sx, gy = sy;
  g->ScreenToGumpCoords(&gx, &gy);
  if (held.serial == 0) {
    // With serial 0 there is nothing to send. A release over an object in the world just closes
    // the window; elsewhere it stays.
    if (g->IsMapGump() && CObjectManager::GetObjAtScreenLoc(gx, gy)) delete this;
    return;
  }
  if (g->IsMapGump()) {
    if (!DropOnWorld(gx, gy)) Refuse();
    return;
  }
  if (g->IsContainer()) {
    auto* window = static_cast<CContainerGump*>(g);
    CContainerObj* container = window->Container();
    // The order matters: DropItem runs only once the container is known to exist and to be within
    // reach.
    if (container && CObjectManager::CanReach(container) && window->DropItem(gx, gy)) {
      delete this;
      return;
    }
    Refuse();
    return;
  }
  // A paperdoll that does not take the item falls through to the refusal at the end.
  if (g->IsPaperdoll() && DropOnPaperdoll(static_cast<CPaperdollGump*>(g), gx, gy)) return;
  if (g->IsSpellbook() && IsScrollGraphic(held.graphic)) {
    CDynamicObj* book = dynamic_cast<CDynamicObj*>(g->object.get());
    if (book) {
      SendDrop(kDropAnywhere, kDropAnywhere, 0, book->serial());
      MouseManager::SetCapture(nullptr);
      delete this;
      return;
    }
  }
  Refuse();
}

bool CDragGump::DropOnPaperdoll(CPaperdollGump* doll, int32_t gx, int32_t gy) {
  CMobile* mobile = doll->Mobile();
  if (!mobile) return false;
  // The worn backpack takes the item into it.
  const int32_t under = doll->GetLayerAt(gx, gy, true);
  CDynamicObj* worn = under > 0 ? mobile->layers[under] : nullptr;
  // A worn container under the pointer comes before wearing, so the item goes into it even if its
  // own layer is lit.
  if (worn && worn->IsContainer()) {
    SendDrop(kDropAnywhere, kDropAnywhere, 0, worn->serial());
    SetPaperdollHighlight(nullptr, -1);
    delete this;
    return true;
  }
  // The highlight stands for the earlier checks that the item is wearable and its layer free, so a
  // doll that is not lit is refused.
  if (highlightedPaperdoll != doll) return false;
  SetPaperdollHighlight(nullptr, -1);
  NetServicesSlot::Get().SendPacket(
      BuildWearItemPacket(CObjectManager::held.serial, uint8_t(HeldLayer()), mobile->serial()));
  delete this;
  return true;
}

CGump* CreateDragGump(const HeldObject& held) { return new CDragGump(held); }

void CloseDragGump(CGump* gump) {
  // Checked for life first, because a successful drop has already deleted the window and the
  // caller's pointer may be stale.
  if (IsLiveGump(gump) && gump->IsDragGump()) delete gump;
}
