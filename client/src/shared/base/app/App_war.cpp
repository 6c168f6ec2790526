// War mode, the use-with-target requests and the world resets.
#include "app/App.h"
#include "app/Facet.h"
#include "automation/AutomationServices.h"
#include "comm/GMTools.h"
#include "gumps/GumpServices.h"
#include "net/NetServices.h"
#include "render/RenderServices.h"
#include "windows/WindowServices.h"
#include "world/WorldServices.h"

namespace {

constexpr int kCursorNormal = 17;
constexpr int kCursorTarget = 19;
constexpr uint8_t kCommandUseValue = 0x2F;   // the use named by a number
constexpr uint8_t kCommandUseName = 0x27;    // the use named by a text
constexpr int kWarButtonArts[2][3] = {{2021, 2022, 2023}, {2024, 2025, 2026}};   // peace, war

void Send(const ClientPacket& packet) { NetServicesSlot::Get().SendPacket(packet); }

// The placed preview objects are cleared only when ResetMultiPreview reports false, so one call is
// enough whichever kind of preview is up.
void ResetPreview() {
  WorldServices& world = WorldServicesSlot::Get();
  if (!world.ResetMultiPreview()) world.ClearPlacedPreviewObjects();
}

// The weather steps with every frame, in the world or not: a world left in
// rain would go on raining over the main menu and the next login.
void ResetWorldCommon() {
  WeatherStepServicesSlot::Get().EndWeather();
  WorldServices& world = WorldServicesSlot::Get();
  // The global and the world's own facet are set together. Code that reads the facet table through
  // g_CurrentFacetId would otherwise answer for a different facet than the world.
  g_CurrentFacetId = 0;
  world.SetFacet(0);
  world.ClearPendingMoves();
  world.ClearWorld();
  world.InvalidateBlocks();
  world.ResetWalkState();
  world.ResetUpdateRange();
  ResetHelpQueue();
}

}  // namespace

// Only asks for the change. The player's mode stays as it is until SetWarModeFlag applies it, and
// requestedWarMode holds the wish in between.
void CApp::SetWarMode(int flag) {
  WorldServices& world = WorldServicesSlot::Get();
  // A dead player first leaves the death screen.
  if (world.HasPlayer() && world.IsPlayerDead()) Send(BuildDeathScreenPacket(0));
  // The toggle must be resolved before it is stored, because -1 in requestedWarMode means that no
  // request is pending.
  if (flag == -1) flag = world.PlayerWarMode() ? 0 : 1;
  g_App.requestedWarMode = flag;
  Send(BuildWarModePacket(uint8_t(flag), g_App.warModeBytes));
  WindowServicesSlot::Get().ClearWorldViewHighlight();
}

// Applies a mode and brings everything that shows it into step. A flag equal to the requested mode
// settles the request; a different one leaves it pending.
void CApp::SetWarModeFlag(int flag) {
  if (flag == g_App.requestedWarMode) g_App.requestedWarMode = -1;
  WorldServicesSlot::Get().SetPlayerWarMode(flag != 0);
  WindowServices& windows = WindowServicesSlot::Get();
  windows.RedrawPlayerStatusBars();
  const int* arts = kWarButtonArts[flag != 0 ? 1 : 0];
  windows.SetPaperdollWarButton(arts[0], arts[1], arts[2]);
  AutomationServicesSlot::Get().NotifyEvent(0, "i", flag);
}

void BeginTargeting() {
  g_App.targeting = true;
  GumpServicesSlot::Get().SetCursorType(kCursorTarget);
}

// Leaves pendingUse and useArmed alone; RunPendingUse disarms the use itself before it calls this.
void EndTargeting() {
  g_App.targeting = false;
  g_App.targetCallback = nullptr;
  g_App.targetKind = 0;
  GumpServicesSlot::Get().SetCursorType(kCursorNormal);
  ResetPreview();
}

// Kind 0 needs no target and is sent at once. Any other kind is stored and armed, and waits under
// the target cursor until RunPendingUse gets the target.
void CApp::StartTargeting(const char* name, int kind, int32_t value) {
  g_App.pendingUse = PendingUse{name ? name : "", kind, value};
  if (kind == 0) {
    g_App.useArmed = false;
    RunPendingUse(nullptr);
    return;
  }
  g_App.useArmed = true;
  BeginTargeting();
}

// Kind 1 needs a target with a location, kind 2 a dynamic object. A target that does not fit sends
// nothing, yet the use is still disarmed and targeting still ends.
void CApp::RunPendingUse(const TargetInfo* target) {
  const PendingUse& use = g_App.pendingUse;
  bool usable = use.kind == 0 || (use.kind == 1 && target && target->hasLocation) ||
                (use.kind == 2 && target && target->isDynamic);
  if (usable) {
    char text[256];
    const char* name = use.name.c_str();
    int serial = target ? int(target->serial) : 0;
    // A nonzero value takes precedence over the name. Value 12 of kind 1 at x 100, y 200, z 5
    // sends "12 100 200 5"; with value 0 the name takes the place of the 12 and the other command
    // type is used.
    if (use.value != 0) {
      if (use.kind == 1) snprintf(text, sizeof text, "%d %d %d %d", use.value, target->x, target->y, target->z);
      else if (use.kind == 2) snprintf(text, sizeof text, "%d %d", use.value, serial);
      else snprintf(text, sizeof text, "%d", use.value);
      SendCommandText(kCommandUseValue, text);
    } else {
      if (use.kind == 1) snprintf(text, sizeof text, "%s %d %d %d", name, target->x, target->y, target->z);
      else if (use.kind == 2) snprintf(text, sizeof text, "%s %d", name, serial);
      else snprintf(text, sizeof text, "%s", name);
      SendCommandText(kCommandUseName, text);
    }
  }
  g_App.useArmed = false;
  EndTargeting();
}

void CApp::SendCommandText(uint8_t type, const char* text) {
  Send(BuildTextCommandPacket(type, text ? text : ""));
}

void CApp::ResetWorldForLogin() { ResetWorldCommon(); }

// Unlike the reset for a login, this one also ends the IGR sessions, and does so before the world
// is cleared.
void CApp::ResetWorldState() {
  NetServicesSlot::Get().StopAllIGRSessions();
  ResetWorldCommon();
}
