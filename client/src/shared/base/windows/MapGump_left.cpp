// The world view's left button, its hover tracking and help.
//
// A press is not acted on at once: a second press within the double-click
// time makes it a double click (use, open, attack), the time running out
// with the button up makes it a single click (look, or answer a target
// cursor), and the time running out with the button down, or the pointer
// moving more than kClickSlop pixels, makes it a drag out of the world.
// Under a target cursor the release answers at once. The highlighted mobile
// and object are plain pointers into the world model, so each use checks
// them with the memory manager first.
#include <cstdint>

#include "app/App.h"
#include "app/Facet.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/ServerFeatures.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "gumps/PopupMenu.h"
#include "house/HouseServices.h"
#include "login/ConfirmGumps.h"
#include "net/ClientPackets.h"
#include "net/CombatPackets.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "render/DrawItem.h"
#include "render/WorldPick.h"
#include "windows/ItemPropGump.h"
#include "windows/ItemPropManager.h"
#include "windows/MapGump.h"
#include "windows/MapGump_local.h"
#include "windows/StatusBarTable.h"
#include "windows/StatusGump.h"
#include "windows/WorldActions.h"
#include "world/Mobile.h"
#include "world/MultiPreview.h"
#include "world/ObjectManager.h"
#include "world/PathManager.h"
#include "world/WorldLists.h"

namespace {

// The follow texts over the player: font 3 in the overhead default hue.
constexpr int32_t kFollowFont = 3;
constexpr uint16_t kFollowHue = 0x3B2;
// A place target may be answered with the land under the pointer.
constexpr uint8_t kPlaceTarget = 1;

uint32_t g_questionSerial = 0;

bool Targeting() { return g_App.targeting && g_App.targetCallback; }

CDynamicObj* AsDynamic(CDrawItem* item) {
  return item && item->IsDropOnScroll() ? static_cast<CDynamicObj*>(item) : nullptr;
}

CDynamicObj* LiveObject(uint32_t serial) {
  CDynamicObj* object = serial ? CObjectManager::FindObjectBySerial(serial) : nullptr;
  return IsLivePointer(object) ? object : nullptr;
}

void Redraw(CDrawItem* item) {
  if (IsLivePointer(item)) CDrawItem::InvalidateRect(item);
}

void OverPlayer(const char16_t* text) {
  if (CPlayerMobile* player = WorldLists::player) player->AddBark(text, kFollowFont, kFollowHue);
}

// Alt+click: on the player ends following (and a path walk), on another
// mobile starts following it at the present distance.
void ToggleFollow(CMobile* mobile) {
  CPlayerMobile* player = WorldLists::player;
  if (!player) return;
  if (mobile == player) {
    OverPlayer(player->following ? u"Stopped following." : u"Not following.");
    player->following = 0;
    if (g_PathWalker.active) EndPathWalk();
    return;
  }
  OverPlayer(u"Now following.");
  player->following = 1;
  player->followSerial = mobile->serial();
  player->followOffsetX = player->x - mobile->x;
  player->followOffsetY = player->y - mobile->y;
}

void AskQuestion(uint32_t serial, const char* text, GumpCommand yes, GumpCommand no) {
  g_questionSerial = serial;
  CYesNoGump::Open(text, yes, no, nullptr);
}

}  // namespace

void CMapGump::OnLButtonDown(int32_t px, int32_t py) {
  CGumpManager::ReleaseFocus();
  // A placement preview that is not a loaded list keeps the click.
  if (g_MultiPreview && g_MultiPreview->Reset()) return;
  leftHeld = 1;
  // A drag that ended over another window (a status bar out of the world)
  // never came back here.
  dragging = 0;
  // Only the state decides a double click: a first press whose time ran out
  // before CheckClick saw it still pairs with this one.
  if (leftClickState == kClickPending) {
    leftClickState = kClickDouble;
  } else {
    leftClickState = kClickPending;
    firstLeftPress = plat::Ticks();
    pressShift = plat::KeyHeld(plat::kKeyShift);
    CDynamicObj* pressed = AsDynamic(CObjectManager::GetObjAtScreenLoc(px, py));
    pressedSerial = pressed ? pressed->serial() : 0;
  }
  leftPressX = px;
  leftPressY = py;
  mapgump::HouseDesignClick();
}

void CMapGump::OnLButtonUp(int32_t px, int32_t py) {
  leftHeld = 0;
  if (dragging) {
    dragging = 0;
    leftClickState = kClickIdle;
  } else if (leftClickState == kClickDouble) {
    leftClickState = kClickIdle;
    CDrawItem* used = LiveObject(pressedSerial);
    if (!used) used = CObjectManager::GetObjAtScreenLoc(px, py);
    DoubleClickObject(static_cast<CObj*>(AsDynamic(used)));
    pressedSerial = 0;
  } else if ((!dragBegun && leftClickState == kClickIdle) || MouseManager::CursorType() == kCursorTarget) {
    // A first click outside targeting waits for CheckClick; under the target
    // cursor the release answers at once.
    leftClickState = kClickIdle;
    SingleClick(px, py);
  }
  dragBegun = 0;
  mapgump::GiveBackCapture();
}

void CMapGump::DecidePendingClick() {
  leftClickState = kClickIdle;
  // A press held past the double-click time becomes a drag.
  if (leftHeld) {
    dragging = 1;
    DragFromWorld(leftPressX, leftPressY);
  } else {
    SingleClick(leftPressX, leftPressY);
  }
  pressedSerial = 0;
}

void CMapGump::SingleClick(int32_t px, int32_t py) {
  if (Targeting()) {
    CDrawItem* target = LiveObject(pressedSerial);
    if (!target) target = LiveObject(MouseManager::GetPressedSerial());
    if (!target) target = PickDrawItemAtScreenPoint(px, py, g_TargetCursor.type != kPlaceTarget);
    // The cursor came down for the question: nothing stays lit under it.
    if (AnswerTargetWith(target)) SetOnMobile(nullptr);
    Redraw(target);
    return;
  }
  CDrawItem* picked = LiveObject(pressedSerial);
  if (!picked) picked = CObjectManager::GetObjAtScreenLoc(px, py);
  if (!picked) return;
  if (plat::KeyHeld(plat::kKeyAlt) && !plat::KeyHeld(plat::kKeyControl) && picked->IsMobile()) {
    ToggleFollow(static_cast<CMobile*>(picked));
    return;
  }
  CDynamicObj* object = AsDynamic(picked);
  if (!object) {
    if (auto* label = dynamic_cast<CObj*>(picked)) GetLabelGump(label);
    return;
  }
  if (pressShift == (g_Config.shiftForContext != 0) && CharListContextMenus()) CPopupMenuMgr::RequestMenu(object);
  SingleClickObject(object);
}

void CMapGump::DragFromWorld(int32_t px, int32_t py) {
  dragBegun = 1;
  CDrawItem* picked = LiveObject(pressedSerial);
  if (!picked) picked = LiveObject(MouseManager::GetPressedSerial());
  if (!picked) picked = CObjectManager::GetObjAtScreenLoc(px, py);
  CDynamicObj* object = AsDynamic(picked);
  const bool member = object && object->IsMobile() && IsPartyMember(object->serial());
  CPlayerMobile* player = WorldLists::player;
  if (player && player->IsGhost() && !member) {
    dragging = 0;
    leftClickState = kClickIdle;
    return;
  }
  if (!object) return;
  if (object->IsMobile()) {
    DragStatusBarFromWorld(static_cast<CMobile*>(object));
    return;
  }
  if (CObjectManager::held.dragGump || CObjectManager::held.liftPending) return;
  if (!object->IsMovable()) return;
  CObjectManager::GetObject(object, 0);
  dragging = 0;
  leftClickState = kClickIdle;
}

// A highlight whose object left the world (its memory perhaps another
// object's by now) is dropped without looking into it. That is an ordinary
// event (the mobile under the pointer walked out of range, died, was
// deleted by the server), not a fault: nothing is reported.
namespace {
template <class T>
bool HighlightGone(const LiveRef<T>& highlight) {
  return highlight.raw() && !highlight.get();
}
}  // namespace

void CMapGump::ValidateHighlights() {
  if (HighlightGone(onMobile)) {
    onMobile = nullptr;
  } else if (onMobile && !onMobile->IsMobile()) {
    KOReport::error("CMapGump::HandleMouseMove: ! onMobile->IsMobile()\n");
    onMobile = nullptr;
  }
  if (HighlightGone(onObj)) onObj = nullptr;
}

void CMapGump::SetOnMobile(CMobile* mobile) {
  ValidateHighlights();
  if (mobile == onMobile.get()) return;
  CMobile* old = onMobile.get();
  onMobile = mobile;
  Redraw(old);
  Redraw(mobile);
}

void CMapGump::SetOnObj(CDynamicObj* object) {
  ValidateHighlights();
  if (object == onObj.get()) return;
  CDynamicObj* old = onObj.get();
  onObj = object;
  Redraw(old);
  Redraw(object);
}

void CMapGump::HandleMouseMove(int32_t px, int32_t py) {
  ValidateHighlights();
  MouseManager::SetCursorType(Targeting() ? kCursorTarget : kCursorWalk);
  lastX = px;
  lastY = py;
  CDrawItem* picked = CObjectManager::GetObjAtScreenLoc(px, py);
  CPlayerMobile* player = WorldLists::player;
  // The mobile a harmful or helpful act would go to is shown in its
  // notoriety colour.
  if ((player && player->warMode) || Targeting()) {
    CMobile* candidate = picked && picked->IsMobile() && picked != player ? static_cast<CMobile*>(picked) : nullptr;
    SetOnMobile(candidate);
  }
  CDynamicObj* hovered = AsDynamic(picked);
  if (hovered && !(hovered->IsMovable() || hovered->IsMobile() || hovered->IsCorpse() ||
                   CItemPropManager::HasProperties(hovered)))
    hovered = nullptr;
  if (CharListExpansionFeatures()) {
    if (hovered) {
      if (hovered->serial() != g_ItemProps.shownSerial && hovered->serial() != g_ItemProps.hoverSerial)
        ShowItemProperties(hovered->serial(), false, true);
    } else if (g_ItemProps.shownSerial || g_ItemProps.showPending) {
      CollapseItemProperties();
    }
  }
  SetOnObj(hovered && hovered->IsMovable() ? hovered : nullptr);
  HouseDesignServicesSlot::Get().OnWorldClick(nullptr);
  hoverSeen_ = HoverInputsAt(px, py);
}

CMapGump::HoverInputs CMapGump::HoverInputsAt(int32_t x, int32_t y) const {
  const CPlayerMobile* player = WorldLists::player;
  return HoverInputs{x,
                     y,
                     Targeting(),
                     player && player->warMode,
                     CharListExpansionFeatures(),
                     g_ItemProps.shownSerial,
                     g_ItemProps.hoverSerial,
                     g_ItemProps.showPending};
}

bool CMapGump::StepsUnderPointer() {
  if (leftHeld || rightHeld || rightWalkPending || dragging || leftClickState == kClickPending ||
      rightClickState == kClickPending)
    return true;
  if (HouseDesignServicesSlot::Get().ToolMode() != kToolNone) return true;
  return !(HoverInputsAt(lastX, lastY) == hoverSeen_);
}

void CMapGump::HandleMouseMoveAway() {
  if (onMobile.raw()) {
    // A highlight gone with its object is dropped quietly, as above.
    CMobile* mobile = onMobile.get();
    onMobile = nullptr;
    if (mobile && !mobile->IsMobile())
      KOReport::error("CMapGump::HandleMouseMoveAway: ! test_ptr->IsMobile()\n");
    else if (mobile)
      Redraw(mobile);
  }
  bool hovered = false;
  if (onObj.raw()) {
    CDynamicObj* object = onObj.get();
    onObj = nullptr;
    hovered = true;
    if (object && !object->IsDropOnScroll())
      KOReport::error("CMapGump::HandleMouseMoveAway: ! test_ptr->IsDynamic()\n");
    else if (object)
      Redraw(object);
  }
  if (hovered || g_ItemProps.shownSerial || g_ItemProps.showPending) CollapseItemProperties();
  HouseDesignServicesSlot::Get().OnWorldClick(nullptr);
  if (leftClickState == kClickPending) DecidePendingClick();
}

void CMapGump::RequestHelpAt(int32_t px, int32_t py) {
  if (CDynamicObj* object = AsDynamic(PickDrawItemAtScreenPoint(px, py, true))) SendHelpTextRequest(object->serial());
}

void ShowCriminalTargetWarning(uint32_t serial) {
  AskQuestion(serial, kCriminalWarningText, CriminalTargetYes, CriminalTargetNo);
}

void ShowAttackWarning(uint32_t serial) {
  AskQuestion(serial, g_NoHighNotorietySeen ? kCriminalWarningText : kNotorietyWarningText, CriminalAttackYes,
              CloseOwnerGump);
}

void CriminalAttackYes(CGump* box) {
  NetServicesSlot::Get().SendPacket(BuildAttackPacket(g_questionSerial));
  CloseOwnerGump(box);
}

// The target cursor was taken down when the question opened; the stored
// callback answers the server's request now. A target that left the world
// meanwhile is answered with a cancel, so the server is not left waiting.
void CriminalTargetYes(CGump* box) {
  CDynamicObj* target = LiveObject(g_questionSerial);
  if (target && g_App.targetCallback)
    g_App.targetCallback(target);
  else
    SendTargetCancel();
  CloseOwnerGump(box);
}

void CriminalTargetNo(CGump* box) {
  SendTargetCancel();
  CloseOwnerGump(box);
}

uint32_t CriminalQuestionSerial() { return g_questionSerial; }
