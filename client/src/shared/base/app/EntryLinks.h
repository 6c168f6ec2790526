// What the program entry, the main loop, the window procedure and the
// presentation ask of the application object. (The directive values they act
// on are the configuration's, app/KOCfg.h.)
//
// Each other owner (the weather, the sound, the macros, the speech line, ...)
// declares the interface it answers beside its own code, in its folder's
// services header, and fills it at its start-up step (app/WinMain.cpp); the
// step of the shut-down takes it back. An operation's default skips, and a
// query's default answers as if the thing asked about were absent (not in
// the game, no focused gump, no macro). That way the loop and the window run whole from
// the first day and each manager joins in at its place.
#pragma once

#include <cstdint>
#include <vector>

#include "app/ServiceSlot.h"
#include "platform/platform.h"

// The application object (CApp), from CApp::Init to its shut-down: the game
// state the loop, the window and the windows ask about.
class ApplicationServices {
 public:
  virtual ~ApplicationServices() = default;
  virtual bool InGame() { return false; }
  // Every 100 passes of the loop.
  virtual void RefreshPlayerSerial() {}
  // -1 when no request is pending.
  virtual int RequestedWarMode() { return -1; }
  // CApp::SetWarMode: 1 war, 0 peace, -1 toggle.
  virtual void SetWarMode(int flag) { (void)flag; }
  virtual bool Targeting() { return false; }
  // SendTargetCancel, from Escape under a target cursor.
  virtual void SendTargetCancel() {}
  virtual bool ServerConfigInUse() { return false; }
  // ServerConfigFiles::Poll with force 0.
  virtual void ServerConfigPoll() {}
};
using ApplicationServicesSlot = ServiceSlot<ApplicationServices>;
inline ApplicationServices& Application() { return ApplicationServicesSlot::Get(); }
// Whether the player is in the game, as every window and manager asks it.
inline bool InGame() { return Application().InGame(); }

// Every slot the entry asks back at its default (a test's fresh start).
void ResetEntryServices();
