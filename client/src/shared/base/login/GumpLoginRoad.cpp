/*
 * Carries out the login road's window requests through the gump manager's shared pointers. Each
 * way of showing a status box ends in OpenStatus, and the box's owner comes from the virtual
 * OwnerGump, so a derived class changes ownership in that one place. The world view and drag calls
 * do nothing when their window doesn't exist.
 */
#include "login/GumpLoginRoad.h"

#include "gumps/DesktopFile.h"
#include "gumps/DragGump.h"
#include "gumps/GumpManager.h"
#include "gumps/SimpleGumps.h"
#include "login/ConfirmGumps.h"
#include "platform/platform.h"
#include "render/GraphicManager.h"
#include "windows/ItemPropGump.h"
#include "windows/MapGump.h"
#include "world/ObjectManager.h"

void GumpLoginRoad::OpenStatus(const char* text, CGump* owner) {
  // The old box must go first: its destructor clears the shared reference, which would wipe out
  // the new box if it ran after the assignment below.
  CloseStatus();
  // The busy variant of the box: its button stands for giving up the step.
  auto* box = new CWaitingGump(-1, -1, text, owner, true, false, false, false);
  CGumpManager::AddGump(box, nullptr);
  CGumpManager::loginWaitingGump = box;
}

void GumpLoginRoad::ShowStatus(const char* text) { OpenStatus(text, OwnerGump(MessageOwner::None)); }

void GumpLoginRoad::CloseStatus() {
  // The destructor clears the manager's reference.
  delete CGumpManager::loginWaitingGump;
}

void GumpLoginRoad::ShowStatusOnAccountGump(const char* text) { ShowStatusOwnedBy(text, MessageOwner::AccountGump); }

void GumpLoginRoad::ShowStatusOwnedBy(const char* text, MessageOwner owner) { OpenStatus(text, OwnerGump(owner)); }

void GumpLoginRoad::OpenMessageBox(const char* text, MessageOwner owner, bool disconnect) {
  CGumpManager::openMessageBox = CGumpManager::OpenMessageBox(text, OwnerGump(owner), false, disconnect, false);
}

bool GumpLoginRoad::MessageBoxOpen() { return CGumpManager::openMessageBox != nullptr; }

void GumpLoginRoad::CloseItemDrag() {
  // The drag window's destructor forgets it and the pending lift.
  if (CGump* drag = CObjectManager::held.dragGump) CloseDragGump(drag);
}

void GumpLoginRoad::ClosePreGameWindows() { CloseStatus(); }

void GumpLoginRoad::ShowWorldView() {
  if (CMapGump* view = GraphicManager::pMapGump) view->Show(true);
}

void GumpLoginRoad::HideWorldView() {
  if (CMapGump* view = GraphicManager::pMapGump) view->Show(false);
}

bool GumpLoginRoad::CloseWorldGumpsAndLoadDesktop() {
  // Closing comes before loading, so that the windows the desktop file restores aren't closed with
  // the old ones.
  CGumpManager::CloseWorldGumps();
  return CGumpManager::LoadDesktopFile();
}

void GumpLoginRoad::PlaceDefaultDesktopWindows() {
  const DesktopState& desktop = Desktop();
  for (CGump* restored : {desktop.restoredRadar.get(), desktop.restoredStatus.get()})
    if (restored) restored->PlaceBesideGameArea();
}

// The menu answers with a position, which is turned back into an id: with ids 7 and 9, position 1
// gives 9. Greyed items are passed on too, which keeps positions in step with the items. A
// dismissed menu gives 0, so 0 can't serve as the id of a real item.
int32_t GumpLoginRoad::TrackShardMenu(const std::vector<ShardMenuItem>& items) {
  std::vector<plat::MenuChoice> choices;
  choices.reserve(items.size());
  for (const ShardMenuItem& item : items) choices.push_back({item.text, item.greyed});
  const int chosen = plat::TrackMenu(choices);
  return chosen < 0 ? 0 : items[size_t(chosen)].id;
}

void GumpLoginRoad::OpenMetricsQuestion() {
  const char16_t* text = GetGumpText(kMetricsQuestionText);
  // Without the localised text the question still opens, with an empty body.
  CGumpManager::AddGump(CYesNoGump::CYesNoGumpHtml(text ? text : u"", CloseOwnerGump, nullptr), nullptr);
}

CGump* GumpLoginRoad::OwnerGump(MessageOwner owner) {
  (void)owner;
  return nullptr;
}

// The leading "::" picks the free function; without it the method would call itself without end.
void GumpLoginRoad::OpenItemPropWindowIfNone() { ::OpenItemPropWindowIfNone(); }
