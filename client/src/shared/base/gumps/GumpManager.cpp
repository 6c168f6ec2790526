#include "gumps/GumpManager.h"

#include <algorithm>
#include <vector>

#include "LanguageSection.h"
#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOCfg.h"
#include "app/KOReport.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "app/UniString.h"
#include "comm/MailStore.h"
#include "data/LanguageManager.h"
#include "gumps/DragGump.h"
#include "gumps/GumpServices.h"
#include "gumps/MenubarClearance.h"
#include "windows/ContainerPlaces.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "gumps/TooltipGump.h"
#include "login/MainMenuGump.h"
#include "menus/HelpTextGump.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "render/DrawManager.h"
#include "render/EffectSequence.h"
#include "render/GraphicManager.h"
#include "windows/ItemPropGump.h"
#include "windows/ItemPropManager.h"
#include "windows/MapGump.h"
#include "world/WorldObject.h"

CGump* CGumpManager::head = nullptr;
CGump* CGumpManager::tail = nullptr;
CGump* CGumpManager::focus = nullptr;
CGump* CGumpManager::modal = nullptr;
CGump* CGumpManager::mouseonGump = nullptr;
CGump* CGumpManager::closeCursor = nullptr;
CGump* CGumpManager::updateCursor = nullptr;
bool CGumpManager::deletingChildren = false;
bool CGumpManager::noSurface = true;
int32_t CGumpManager::cascadeX = CGumpManager::kCascadeStart;
int32_t CGumpManager::cascadeY = CGumpManager::kCascadeStart;
CWaitingGump* CGumpManager::loginWaitingGump = nullptr;
CGump* CGumpManager::openMessageBox = nullptr;
CGump* CGumpManager::helpTextGump = nullptr;
TooltipGump* CGumpManager::tooltip = nullptr;
CGump* CGumpManager::optionsGump = nullptr;
CGump* CGumpManager::radarGump = nullptr;
CGump* CGumpManager::menubarGump = nullptr;
CGump* CGumpManager::pointerGump = nullptr;
CGump* CGumpManager::partyChatGump = nullptr;
CGump* CGumpManager::skillsGump = nullptr;
CGump* CGumpManager::fightingGump = nullptr;
CGump* CGumpManager::gmChatGump = nullptr;
CGump* CGumpManager::messengerListGump = nullptr;
CGump* CGumpManager::messengerStartGump = nullptr;
CGump* CGumpManager::desktopRestoreGumps[2] = {};
CGump* CGumpManager::tooltipGump = nullptr;
std::u16string CGumpManager::tooltipText;
uint32_t CGumpManager::tooltipStart = 0;

namespace {

bool g_started = false;
// The close cursors of the walks under way outside the innermost one.
std::vector<CGump*> g_savedCloseCursors;
// A text field shows art 2444 while it is being edited, 2443 when idle.
constexpr int32_t kEditedFieldArt = 2444;
constexpr int32_t kIdleFieldArt = 2443;

// What the application shell asks of the framework: the pointer kind, the
// main menu of the start-up, the world view and the help windows' switches.
class ManagerServices : public GumpServices {
 public:
  void SetCursorType(int type) override { MouseManager::SetCursorType(type); }
  void OpenMainMenuGump() override { OpenMainMenu(); }
  // The help texts' language test leaves a configured switch alone.
  void DisablePopupHelp() override { g_HelpText.configured = true; }
  void SetPopupHelpSticky() override { g_HelpText.sticky = true; }
  void ClearPopupHelpPersistent() override { g_HelpText.persistent = false; }
  void StorePopupHelpSticky(bool on) override { g_HelpText.sticky = on; }
  void StorePopupHelpPersistent(bool on) override { g_HelpText.persistent = on; }
  // Behind every window made after it; hidden until the world is entered.
  void CreateWorldViewGump() override {
    if (!GraphicManager::pMapGump) GraphicManager::pMapGump = new CMapGump;
  }
};
ManagerServices g_services;


// The window list's frame and keys, and the mouse's buttons and pointer,
// for the main loop, the window procedure and the presentation.
class ManagerWindowList : public WindowListServices {
 public:
  void GumpUpdate() override { CGumpManager::Update(); }
  // Only the managers' own steps are known to change nothing at rest: a
  // mouse step put in the mouse's place (a test's driver) keeps every frame.
  bool WindowsRestAt(uint32_t at) override {
    return MouseStepServicesSlot::Get().StepRestsAt(at) && CGumpManager::RestsAt(at);
  }
  bool DrawAllGumps(int left, int top, int right, int bottom, int flag) override {
    CGumpManager::DrawAllGumps(ScreenRect{left, top, right, bottom}, flag != 0);
    return true;
  }
  bool ComposeFrame(bool worldDrawn) override {
    CGumpManager::ComposeFrame(worldDrawn);
    return true;
  }
  bool ResetDrawSurface() override {
    CGumpManager::ResetDrawSurface();
    return true;
  }
  bool HasFocusedGump() override { return CGumpManager::focus != nullptr; }
  void FocusedGumpKey(uint32_t code) override {
    if (CGumpManager::CheckStored(&CGumpManager::focus, "FocusedGumpKey", "CGumpManager::focus"))
      CGumpManager::focus->OnKey(code);
  }
  void FocusedGumpText(char16_t unit) override {
    if (CGumpManager::CheckStored(&CGumpManager::focus, "FocusedGumpText", "CGumpManager::focus"))
      CGumpManager::focus->OnText(unit);
  }
  // A paste into a text field takes one line of it.
  bool FocusedGumpIsOneLineText() override {
    CGump* focused = CGumpManager::focus;
    return focused && (focused->IsInputControl() || focused->IsUnicodeInputControl());
  }
  // The window procedure's simple message is the manager's modal box, in
  // front of every window.
  bool MessageWindow(const char* text) override {
    CGumpManager::OpenMessageBox(text, nullptr, false, false, false);
    return true;
  }
};
ManagerWindowList g_windowList;

// The window list's desktop for the loop and the window procedure.
class ManagerDesktop : public DesktopWindowServices {
 public:
  // This is the save made while leaving the world (quit, closing the
  // window); only that one empties the messenger's stores, not a save the
  // player asks for and plays on after.
  void SaveDesktop() override {
    CGumpManager::SaveDesktop();
    MessengerEmptyStores();
  }
  bool StatusRequestsDone() override { return CGumpManager::StatusRequestsDone(); }
  void ProcessStatusRequests() override { CGumpManager::ProcessStatusRequests(); }
  void OpenGump(int gumpId) override { CGumpManager::OpenGump(nullptr, gumpId, nullptr, false, false); }
};
ManagerDesktop g_desktop;

class ManagerMouse : public MouseServices {
 public:
  void LButtonDown(int x, int y, bool secondOfDouble) override { MouseManager::OnLButtonDown(x, y, secondOfDouble); }
  void LButtonUp(int x, int y) override { MouseManager::OnLButtonUp(x, y); }
  void RButtonDown(int x, int y) override { MouseManager::OnRButtonDown(x, y); }
  void RButtonUp(int x, int y) override { MouseManager::OnRButtonUp(x, y); }
  // The pointer is polled before each present.
  void DrawSoftwareCursor() override { MouseManager::DrawCursorIntoFrame(); }
  void RestoreSoftwareCursor() override { MouseManager::RestoreUnderCursor(); }
  // What the world's redraw asks for the placement preview: whether the
  // pointer is over the world view (the window under it answers IsMapGump),
  // where the pointer is, and the land tile under a point.
  bool PointerOverWorldView() override {
    int32_t x = 0, y = 0;
    MouseManager::GetHotspotPosition(&x, &y);
    CGump* g = CGumpManager::GetGumpAt(x, y, nullptr, false);
    return g && g->IsMapGump();
  }
  void HotspotPosition(int32_t* x, int32_t* y) override { MouseManager::GetHotspotPosition(x, y); }
  bool ObjectOffsetAt(int32_t x, int32_t y, int32_t* mapX, int32_t* mapY) override {
    MouseManager::GetTileAt(x - g_Screen.viewOffsetX, y - g_Screen.viewOffsetY, mapX, mapY);
    return *mapX != -1;
  }
};
ManagerMouse g_mouse;

class ManagerWalk : public GumpWalkServices {
 public:
  bool IsPointerNearCentre() override { return MouseManager::IsPointerNearCentre(); }
  void RepositionBarks() override { CGumpManager::RepositionBarks(); }
};
ManagerWalk g_walk;

// The pick-up's windows: the stack split, the drag window; the window that
// shows an object.
class ManagerObjectGumps : public ObjectGumpServices {
 public:
  bool OpenStackSplit(CDynamicObj* stack) override {
    return CGumpManager::OpenGump(stack, CGumpManager::kStackSplitId, nullptr, false, false) != nullptr;
  }
  CGump* CreateDragGump(const HeldObject& held) override { return ::CreateDragGump(held); }
  void CloseDragGump(CGump* gump) override { ::CloseDragGump(gump); }
  CGump* FindGumpForObject(CDynamicObj* object) override {
    return CGumpManager::FindGumpForObject(object, false, false, CGumpManager::head, false);
  }
  // The window is the one FindGumpForObject has just answered, in the
  // same step: nothing closes it in between.
  void BringToFront(CGump* gump) override {
    if (gump) gump->BringToFront(false);
  }
};
ManagerObjectGumps g_objectGumps;


template <typename Pred>
void CloseWhere(Pred shouldClose) {
  CGumpManager::SaveCloseCursor();
  for (CGump* g = CGumpManager::head; g; g = CGumpManager::closeCursor) {
    CGumpManager::closeCursor = g->next;
    if (shouldClose(g)) delete g;
  }
  CGumpManager::RestoreCloseCursor();
}

uint32_t SerialOf(CObj* object) {
  auto* dynamic = dynamic_cast<CDynamicObj*>(object);
  return dynamic ? dynamic->serial() : 0;
}

}  // namespace

void CGumpManager::startup() {
  KOReport::message("CGumpManager::startup(): begin.\n");
  ResetState();
  AllocateSaveBuffer();
  g_started = true;
  InstallGumpServices();
}

void CGumpManager::shutdown() {
  KOReport::message("CGumpManager::shutdown(): begin.\n");
  while (head) delete head;
  if (tooltip) delete tooltip;
  tooltip = nullptr;
  DeleteBackBufferBitmap();
  FreeSaveBuffer();
  FreeGumpTexts();
  WindowListServicesSlot::Set(nullptr);
  MouseServicesSlot::Set(nullptr);
  GumpWalkServicesSlot::Set(nullptr);
  ObjectGumpServicesSlot::Set(nullptr);
  // A step put in the mouse's place stays with whoever put it there.
  if (&MouseStepServicesSlot::Get() == &MouseManager::OwnFrameStep()) MouseStepServicesSlot::Set(nullptr);
  GumpServicesSlot::Set(nullptr);
  DesktopWindowServicesSlot::Set(nullptr);
  g_started = false;
}

bool CGumpManager::started() { return g_started; }

void CGumpManager::ResetForTests() {
  ResetState();
  MouseManager::ResetForTests();
}

void CGumpManager::ResetState() {
  head = tail = focus = modal = mouseonGump = closeCursor = updateCursor = nullptr;
  g_savedCloseCursors.clear();
  deletingChildren = false;
  noSurface = true;
  cascadeX = cascadeY = kCascadeStart;
  ForgetContainerWindowPlaces();
  loginWaitingGump = nullptr;
  GraphicManager::pMapGump = nullptr;
  openMessageBox = nullptr;
  helpTextGump = nullptr;
  tooltip = nullptr;
  optionsGump = radarGump = menubarGump = pointerGump = partyChatGump = skillsGump = fightingGump = gmChatGump =
      messengerListGump = messengerStartGump = nullptr;
  desktopRestoreGumps[0] = desktopRestoreGumps[1] = nullptr;
  tooltipGump = nullptr;
  tooltipText.clear();
  tooltipStart = 0;
  ForgetComposition();
  TooltipGump::ForgetLayout();
  FreeGumpTexts();
}

void InstallGumpServices() {
  GumpServicesSlot::Set(&g_services);
  WindowListServicesSlot::Set(&g_windowList);
  MouseServicesSlot::Set(&g_mouse);
  GumpWalkServicesSlot::Set(&g_walk);
  ObjectGumpServicesSlot::Set(&g_objectGumps);
  // The mouse's frame step, unless a fuller one is already in place.
  if (!MouseStepServicesSlot::Installed()) MouseStepServicesSlot::Set(&MouseManager::OwnFrameStep());
  if (!DesktopWindowServicesSlot::Installed()) DesktopWindowServicesSlot::Set(&g_desktop);
}

void CGumpManager::Forget(CGump* gump) {
  CGump** references[] = {&mouseonGump,      &modal,         &tooltipGump,  &helpTextGump,  &openMessageBox,
                          &optionsGump,      &radarGump,     &menubarGump,  &pointerGump,
                          &partyChatGump,    &skillsGump,    &fightingGump, &gmChatGump,
                          &messengerListGump, &messengerStartGump, &desktopRestoreGumps[0],
                          &desktopRestoreGumps[1]};
  for (CGump** r : references)
    if (*r == gump) *r = nullptr;
  if (static_cast<CGump*>(tooltip) == gump) tooltip = nullptr;
  if (static_cast<CGump*>(loginWaitingGump) == gump) loginWaitingGump = nullptr;
}

bool CGumpManager::CheckStored(CGump** gump, const char* where, const char* name) {
  if (!*gump) return false;
  if (ValidateGump(*gump, where, name, "setting it to NULL.")) return true;
  *gump = nullptr;
  return false;
}

void CGumpManager::SaveCloseCursor() { g_savedCloseCursors.push_back(closeCursor); }

void CGumpManager::RestoreCloseCursor() {
  if (g_savedCloseCursors.empty()) return;
  closeCursor = g_savedCloseCursors.back();
  g_savedCloseCursors.pop_back();
}

void CGumpManager::MoveSavedCursorsPast(const CGump* gump, CGump* next) {
  for (CGump*& saved : g_savedCloseCursors)
    if (saved == gump) saved = next;
}

void CGumpManager::Unlink(CGump* gump) {
  CGump*& first = gump->parent ? gump->parent->firstChild : head;
  CGump*& last = gump->parent ? gump->parent->lastChild : tail;
  if (!(gump->prev || gump->next || first == gump)) return;
  if (gump->prev)
    gump->prev->next = gump->next;
  else if (first == gump)
    first = gump->next;
  if (gump->next)
    gump->next->prev = gump->prev;
  else if (last == gump)
    last = gump->prev;
  gump->prev = gump->next = nullptr;
}

void CGumpManager::AddGump(CGump* gump, CGump* parent, int32_t) {
  if (!gump) return;
  const bool opening = !gump->prev && !gump->next && !gump->parent && head != gump;
  // A window added again moves to the front of its new list: listed twice,
  // it would close the list into a ring that every walk follows for ever.
  Unlink(gump);
  CGump*& first = parent ? parent->firstChild : head;
  CGump*& last = parent ? parent->lastChild : tail;
  gump->prev = nullptr;
  gump->parent = parent;
  gump->next = first;
  if (first) first->prev = gump;
  first = gump;
  if (!last) last = gump;
  if (opening && !parent) PlaceClearOfMenubar(gump);
}

void CGumpManager::AddGumpAtBack(CGump* gump) {
  if (!gump) return;
  AddGump(gump, nullptr);
  Unlink(gump);
  gump->prev = tail;
  if (tail) tail->next = gump;
  tail = gump;
  if (!head) head = gump;
}

void CGumpManager::AddGumpOverWorld(CGump* gump) {
  if (!gump) return;
  AddGump(gump, nullptr);
  CGump* world = head;
  while (world && !world->IsMapGump()) world = world->next;
  if (!world || gump->next == world) return;
  Unlink(gump);
  gump->next = world;
  gump->prev = world->prev;
  if (world->prev)
    world->prev->next = gump;
  else
    head = gump;
  world->prev = gump;
}

void CGumpManager::SetFocus(CGump* gump) {
  if (focus == gump) return;
  ReleaseFocus();
  focus = gump;
  CApp::DrawSpeechInputLine();
}

void CGumpManager::ReleaseFocus() {
  if (!focus) return;
  CGump* old = focus;
  focus = nullptr;
  if (deletingChildren) return;
  // A window gives its focus up from its own destructor, its teardown begun
  // (so no longer live): it is told nothing, the speech line is drawn again.
  // The focus is exact (a window's teardown clears it), so `old` is whole.
  if (TeardownBegun(old)) {
    if (Application().InGame()) CApp::DrawSpeechInputLine();
    return;
  }
  if (!ValidateGump(old, "CGumpManager::ReleaseFocus", "pGump", "returning.")) return;
  // Each kind of edited field commits what was typed; a text field also
  // shows its idle frame again.
  if ((old->IsInputControl() || old->IsUnicodeInputControl()) && old->gumpArtId == kEditedFieldArt)
    old->gumpArtId = kIdleFieldArt;
  if (old->IsGenericGump() || old->IsHTMLFamily() || old->IsChatPart() || old->IsGMChatPart() || old->IsProfile() || old->IsEscalate() || old->IsStack() ||
      old->IsInputControl() || old->IsUnicodeInputControl() || old->IsBook() || old->IsBBMsg() ||
      old->IsSkillGump() || old->IsEditList() || old->IsUnicodeEditList())
    old->OnFocusLost();
  if (Application().InGame()) CApp::DrawSpeechInputLine();
}

namespace {

// The box made modal and put in front of every window.
template <typename Text>
CWaitingGump* OpenModalBox(const Text* text, CGump* owner, bool large, bool disconnect, bool innerPanel) {
  auto* box = new CWaitingGump(-1, -1, text, owner, false, large, disconnect, innerPanel);
  CGumpManager::modal = box;
  CGumpManager::AddGump(box, nullptr);
  return box;
}

}  // namespace

CWaitingGump* CGumpManager::OpenMessageBox(const char* text, CGump* owner, bool large, bool disconnect,
                                           bool innerPanel) {
  return OpenModalBox(text, owner, large, disconnect, innerPanel);
}

CWaitingGump* CGumpManager::OpenMessageBox(const char16_t* text, CGump* owner, bool large, bool disconnect,
                                           bool innerPanel) {
  return OpenModalBox(text, owner, large, disconnect, innerPanel);
}

bool CGumpManager::IsBarkSolid(CGump* bark) {
  if (bark->IsItemPropTooltip()) return true;
  CObj* o = bark->object.get();
  return o && (o->IsMobile() || o->IsCorpse());
}

namespace {
// The window taking a screen point: the modal window alone when there is
// one, else the first visible top-level window from the front whose hit
// test passes and which the rule does not pass over, through its own
// GetGumpAt. The walk starts at `from` (the front when null) and leaves in
// `top`, when given, the top-level window it stopped at.
template <typename PassOver>
CGump* TopLevelAt(int32_t x, int32_t y, CGump* excluded, PassOver passOver, CGump* from = nullptr,
                  CGump** top = nullptr) {
  if (CGumpManager::CheckStored(&CGumpManager::modal, "CGumpManager::GetGumpAt", "CGumpManager::modal")) {
    CGump* modal = CGumpManager::modal;
    int32_t mx = x, my = y;
    modal->ScreenToGumpCoords(&mx, &my);
    if (!modal->HitTest(mx, my)) return nullptr;
    return modal->GetGumpAt(mx, my, excluded);
  }
  for (CGump* g = from ? from : CGumpManager::head; g; g = g->next) {
    if (g == excluded || !g->visible) continue;
    int32_t gx = x, gy = y;
    g->ScreenToGumpCoords(&gx, &gy);
    if (!g->HitTest(gx, gy)) continue;
    if (passOver(g)) continue;
    if (top) *top = g;
    return g->GetGumpAt(gx, gy, excluded);
  }
  return nullptr;
}

bool IsThinBark(CGump* g) { return g->IsBark() && !CGumpManager::IsBarkSolid(g); }
}  // namespace

CGump* CGumpManager::GetGumpAt(int32_t x, int32_t y, CGump* excluded, bool barksSolid) {
  return TopLevelAt(x, y, excluded, [barksSolid](CGump* g) { return barksSolid && IsThinBark(g); });
}

CGump* CGumpManager::GetGumpsAt(int32_t x, int32_t y, CGump** solidOnly) {
  CGump* top = nullptr;
  CGump* any = TopLevelAt(x, y, nullptr, [](CGump*) { return false; }, nullptr, &top);
  // Only a thin bark in front can make the two differ: the walk that passes
  // over it goes on behind it instead of walking every window again.
  if (!top || !IsThinBark(top))
    *solidOnly = any;
  else
    *solidOnly = top->next ? TopLevelAt(x, y, nullptr, IsThinBark, top->next) : nullptr;
  return any;
}

CGump* CGumpManager::GetRightButtonTarget(int32_t x, int32_t y) {
  // Overhead speech never takes a right press, not even over a mobile; the
  // object-property tooltip is a window.
  return TopLevelAt(x, y, nullptr, [](CGump* g) { return g->IsBark() && !g->IsItemPropTooltip(); });
}

void CGumpManager::Update() {
  UpdateBarks();
  for (CGump* g = head; g; g = updateCursor) {
    updateCursor = g->next;
    CGump::StepUpdate(g);
  }
  updateCursor = nullptr;
  // The effect sequences whose event ended in this walk play on, outside it.
  CSequence::RunReady();
  for (CGump* g = tail; g;) {
    CGump* before = g->prev;
    if (g->IsDamageNumbers()) {
      g->Reposition();
      NoteFrameStep();
    }
    g = before;
  }
}

bool CGumpManager::RestsAt(uint32_t at) {
  if (CSequence::AnyReady()) return false;
  for (CGump* g = head; g; g = g->next) {
    if (g->StepsOnItsOwn() || g->IsDamageNumbers()) return false;
    if ((g->IsBark() || g->IsItemPropTooltip()) && g->BarkExpired(at)) return false;
  }
  return true;
}

void CGumpManager::UpdateBarks() {
  const uint32_t now = plat::Ticks();
  SaveCloseCursor();
  for (CGump* g = head; g; g = closeCursor) {
    closeCursor = g->next;
    if ((g->IsBark() || g->IsItemPropTooltip()) && g->BarkExpired(now)) delete g;
  }
  RestoreCloseCursor();
}

void CGumpManager::RepositionBarks() {
  SaveCloseCursor();
  for (CGump* g = head; g; g = closeCursor) {
    closeCursor = g->next;
    if (g->IsBark() || g->IsDamageNumbers()) g->Reposition();
  }
  RestoreCloseCursor();
}

CGump* CGumpManager::FindGumpForObject(CObj* object, bool wantPaperdoll, bool wantShop, CGump* list,
                                       bool wantStatus) {
  if (!object) return nullptr;
  const bool none = !wantPaperdoll && !wantShop && !wantStatus;
  for (CGump* g = list; g; g = g->next) {
    if (g->object == object) {
      if (g->IsCourse() || g->IsStack()) return g;
      if (g->IsContainer() && object->IsContainer() && none) return g;
      if (object->IsMobile()) {
        if (g->IsPaperdoll()) {
          if (wantPaperdoll) return g;
        } else if (g->IsShop()) {
          if (wantShop) return g;
        } else if (g->IsStatus()) {
          if (wantStatus) return g;
        } else if (none) {
          return g;
        }
      }
    } else if (!g->object && g->objectSerial != 0 && g->objectSerial == SerialOf(object) && g->IsStatus() &&
               object->IsMobile()) {
      // A status bar whose mobile went away and came back.
      return g;
    }
    if (CGump* found = FindGumpForObject(object, wantPaperdoll, wantShop, g->firstChild, wantStatus)) return found;
  }
  return nullptr;
}

CGump* CGumpManager::FindOwnerGump(CObj* object) {
  auto* dynamic = dynamic_cast<CDynamicObj*>(object);
  CDynamicObj* holder = dynamic ? dynamic->container : nullptr;
  if (!holder) return nullptr;
  const bool onMobile = holder->IsMobile();
  if (!onMobile && !holder->IsContainer()) return nullptr;
  for (CGump* g = head; g; g = g->next) {
    if (g->object == holder && (onMobile ? g->IsPaperdoll() : g->IsContainer())) return g;
  }
  return nullptr;
}

void CGumpManager::CloseAllGumps() {
  CloseWhere([](CGump* g) { return g->IsClosable(); });
}

void CGumpManager::CloseGumpsForLogout() {
  CloseWhere(
      [](CGump* g) {
        return g->IsClosable() && g != CGumpManager::partyChatGump && !g->IsTextGump() && !g->IsSkillGump() && !g->IsRadar() &&
               !g->IsPaperdoll() && !g->IsNewItemProp();
      });
}

void CGumpManager::CloseObjectGumps() {
  CloseWhere(
      [](CGump* g) {
        return g->IsClosable() && (g->IsContainer() || g->IsBook() || g->IsShop() || g->IsBill() ||
                                   g->IsPaperdoll() || g->IsSkillGump() || g->IsStatus() || g->IsTrade() ||
                                   g->IsGenericGump());
      });
}

void CGumpManager::CloseWorldGumps() {
  CloseWhere([](CGump* g) { return !g->IsMapGump() && !g->IsGameAreaEdge() && !g->IsInputGump() && !g->IsPointer(); });
  DrawManager::ClearBackgroundAndRedraw();
}

void CGumpManager::ForEachGenericGump(uint32_t gumpId, uint32_t buttonId, GenericClose close) {
  if (!close) return;
  SaveCloseCursor();
  for (CGump* g = head; g; g = closeCursor) {
    closeCursor = g->next;
    if (g->IsGenericGump()) close(g, gumpId, buttonId);
  }
  RestoreCloseCursor();
}

// ---------------------------------------------------------------------------
// The windows of world objects

void ObjectWindows::Close(CGump* gump) {
  if (ValidateGump(gump, "ObjectWindows::Close", "pGump", "returning.")) delete gump;
}

void ObjectWindows::Detach(CGump* gump, CDynamicObj* object) {
  if (IsLiveGump(gump) && gump->object == object) gump->object = nullptr;
}

bool ObjectWindows::IsStatusBar(CGump* gump) { return IsLiveGump(gump) && gump->IsStatus(); }

void ObjectWindows::CloseAllOf(CDynamicObj* object) {
  CObj* shown = object;
  CloseWhere([shown](CGump* g) { return g->object == shown; });
}

// ---------------------------------------------------------------------------
// Gump texts

namespace {

struct TextSection {
  const char* name;
  int32_t base;
  bool tried = false;
};
TextSection g_textSections[] = {{"gt_5400", 5400}, {"gt_5000", 5000}, {"gt_4000", 4000},
                                {"gt_2400", 2400}, {"gt_2310", 2310}, {"gt_2000", 2000},
                                {"gt_1010", 1010}, {"gt_0000", 0},    {"tooltips", 100000}};
constexpr int32_t kFirstLocalisedText = 500000;

// The section, loaded once for the user language; null when it cannot be.
// The language manager owns it, so it is looked up each time.
LanguageSection* Section(TextSection& s) {
  const char* code = LanguageManager::getUserLanguageCodeString();
  if (LanguageSection* found = LanguageManager::findSection(s.name, code, s.name, false)) return found;
  if (s.tried) return nullptr;
  s.tried = true;
  return LanguageManager::loadSection(s.name, code, s.name, false, false, false);
}

const char16_t* Entry(TextSection& s, int32_t index) {
  LanguageSection* section = Section(s);
  if (!section || index < 0 || index >= section->getCount()) return nullptr;
  UniString* text = section->getStr(index, true);
  return text ? text->c_str() : nullptr;
}

UniString& LocalisedText() {
  static UniString text;
  return text;
}

}  // namespace

const char16_t* GetGumpText(int32_t number) {
  if (number < 0) return nullptr;
  // The numbered sections first, highest range first, then the tooltips.
  for (TextSection& s : g_textSections) {
    if (s.base == 0 || s.base == 100000) continue;
    if (number < s.base) continue;
    LanguageSection* section = Section(s);
    if (section && number - s.base < section->getCount()) return Entry(s, number - s.base);
  }
  TextSection& first = g_textSections[7];
  if (LanguageSection* section = Section(first); section && number < section->getCount()) return Entry(first, number);
  TextSection& tips = g_textSections[8];
  if (number >= tips.base)
    if (LanguageSection* section = Section(tips); section && number - tips.base < section->getCount())
      return Entry(tips, number - tips.base);
  if (number >= kFirstLocalisedText) {
    UniString& text = LocalisedText();
    GetClilocString(text, number, 1);
    if (!text.IsEmpty()) return text.c_str();
  }
  return nullptr;
}

void FreeGumpTexts() {
  for (TextSection& s : g_textSections) s.tried = false;
}

// ---------------------------------------------------------------------------

void SingleClickObject(CObj* object) {
  if (!object) return;
  const uint32_t serial = SerialOf(object);
  if (CharListExpansionFeatures() || g_Config.editServerAddress != 0) {
    // Objects that carry properties answer with their property list
    // instead; the property windows show it (at once in Single Click).
    const bool cached = serial != 0 && CItemPropManager::HasEntry(serial);
    if (object->IsMobile() || object->IsCorpse() || cached || CItemPropManager::HasProperties(object)) {
      if (cached && g_ItemProps.mode == kPropsSingleClick) ShowItemProperties(serial, true, true);
      return;
    }
  }
  if (serial == 0) return;
  NetServicesSlot::Get().SendPacket(BuildSingleClickPacket(serial));
}
