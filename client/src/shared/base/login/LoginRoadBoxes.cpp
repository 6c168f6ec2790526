/*
 * Puts the login road's status and message boxes on the gump manager, with loginWaitingGump as the
 * one record of the status box. OwnerGump decides which window owns a box; here it names none, so
 * the boxes stand alone.
 */
#include "login/LoginRoadBoxes.h"

#include "gumps/GumpManager.h"
#include "gumps/SimpleGumps.h"

namespace {

LoginRoadBoxes g_loginRoadBoxes;

}  // namespace

void LoginRoadBoxes::OpenStatus(const char* text, CGump* owner) {
  // An earlier box has to go before the pointer is overwritten, or CloseStatus could no longer
  // reach it.
  CloseStatus();
  // The busy variant of the box: its button stands for giving up the step.
  auto* box = new CWaitingGump(-1, -1, text, owner, true, false, false, false);
  CGumpManager::AddGump(box, nullptr);
  CGumpManager::loginWaitingGump = box;
}

void LoginRoadBoxes::ShowStatus(const char* text) { OpenStatus(text, OwnerGump(MessageOwner::None)); }

void LoginRoadBoxes::CloseStatus() {
  // The destructor clears the manager's reference.
  delete CGumpManager::loginWaitingGump;
}

void LoginRoadBoxes::ShowStatusOnAccountGump(const char* text) {
  OpenStatus(text, OwnerGump(MessageOwner::AccountGump));
}

void LoginRoadBoxes::OpenMessageBox(const char* text, MessageOwner owner, bool disconnect) {
  CGumpManager::openMessageBox = CGumpManager::OpenMessageBox(text, OwnerGump(owner), false, disconnect, false);
}

bool LoginRoadBoxes::MessageBoxOpen() { return CGumpManager::openMessageBox != nullptr; }

void LoginRoadBoxes::ClosePreGameWindows() { CloseStatus(); }

CGump* LoginRoadBoxes::OwnerGump(MessageOwner owner) {
  (void)owner;
  return nullptr;
}

void InstallLoginRoadBoxes() { LoginRoadServicesSlot::Set(&g_loginRoadBoxes); }

void RemoveLoginRoadBoxes() {
  // Clears the slot only if no other road has replaced this one.
  if (&LoginRoadServicesSlot::Get() == &g_loginRoadBoxes) LoginRoadServicesSlot::Set(nullptr);
}
