// The application object's answers to the window, the loop and the windows
// about the game state, installed with CApp::Init.
#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/ServerConfigFiles.h"
#include "data/HueManager.h"
#include "house/HouseDesignManager.h"
#include "net/CombatPackets.h"
#include "net/PacketManager.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"
#include "world/WorldServices.h"

namespace {

// War mode, targeting, the server-kept configuration and whether the player
// is in the game: from world entry until the main menu is built again
// (logout, a lost connection), so the keys of the game, the pointer kinds
// over the world and the update range act only there.
class GameState : public ApplicationServices {
 public:
  bool InGame() override { return gInWorld != 0; }
  // A serial the server changed reaches the player object within 100
  // passes of the loop.
  void RefreshPlayerSerial() override {
    CPlayerMobile* player = WorldLists::player;
    if (player && g_App.playerSerial != 0 && player->serial() != g_App.playerSerial)
      player->SetSerial(g_App.playerSerial);
  }
  int RequestedWarMode() override { return g_App.requestedWarMode; }
  void SetWarMode(int flag) override { CApp::SetWarMode(flag); }
  bool Targeting() override { return g_App.targeting; }
  // Escape under a target cursor answers the server's request with a cancel.
  // The house designer's own target asks nobody: the tool is put down by
  // the designer's cancel that follows.
  void SendTargetCancel() override {
    if (g_App.targetCallback != &HouseDesignManager::OnTarget) ::SendTargetCancel();
  }
  bool ServerConfigInUse() override { return ServerConfigFiles::IsEnabled(); }
  void ServerConfigPoll() override { ServerConfigFiles::Poll(false); }
};
GameState g_gameState;

}  // namespace

// The hue table converted its highlight colours before the configuration
// was read; once more now, so that configured colours become hues.
void StartApplication() {
  CApp::Init();
  ApplicationServicesSlot::Set(&g_gameState);
  HueManager::ConvertHighlightColors();
}

void StopApplication() {
  ApplicationServicesSlot::Set(nullptr);
  CApp::shutdown();
}
