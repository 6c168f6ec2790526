// The program-wide state a run of the program leaves behind, put back
// before and after each road test in one call: the entry's, the shard
// connections', the login values' and the login files' choice, the walk's,
// the account the window remembers, the edit server's address, and the last
// spell and target the player picked (which a run in a program of its own
// would start without).
#pragma once

#include <optional>

#include "ClientRoadPackets.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/KOCfg.h"
#include "app/ServerConfigFiles.h"
#include "app/ServerFeatures.h"
#include "login/LoginState.h"
#include "net/ClientSock.h"
#include "net/LoginPackets.h"
#include "net/PacketManager.h"
#include "net/ShardConnections.h"
#include "platform/platform.h"
#include "windows/TargetGump.h"
#include "world/Spells.h"
#include "world/Walking.h"

namespace test::road {

// `clientAddress`: the address the program takes for its own (none: the
// machine's).
inline void ResetRoadState(std::optional<uint32_t> clientAddress) {
  test::ResetEntryState();
  ClearShardConnections();
  ResetLoginValues();
  gInWorld = 0;
  gWorldEntered = 0;
  gConnectSeed = 0;
  g_Walk = WalkState{};
  ServerConfigFiles::SetUseServerCopy(false);
  g_LoginDoNotRemember = false;
  g_Config.acctID[0] = 0;
  g_Config.acctPassword[0] = 0;
  g_Config.rememberAcctPW = 0;
  g_Config.editServerAddress = 0;
  g_Config.editServerPort = 0;
  SetEditServerConfigured(false);
  plat::SetLocalIPv4(clientAddress);
  g_LastSpell = 0;
  g_LastTarget = LastTarget{};
}

// The login key the program's next start reads from the installation's
// settings, as a login of an earlier run would have left it.
inline bool SetStartLoginKey(uint8_t key) {
  return shard::ReplaceConfigLines(test::DemoInstallation() + "/ko.cfg", {"NextLoginKey"},
                                   "NextLoginKey=" + std::to_string(key) + "\n");
}

// A road test: the program-wide state put back around it, the client on its
// own address while it runs and on the machine's after.
class RoadFixture : public test::ShardFixture {
 protected:
  void SetUp() override { ResetRoadState(kClientAddress); }
  void TearDown() override {
    ShardFixture::TearDown();
    ResetRoadState(std::nullopt);
  }

  // Ends this run's shard and program and starts afresh, for the next run
  // in the same test.
  void Restart() {
    ShardFixture::TearDown();
    shard_.reset();
    taken_ = 0;
    test::KeepDemoInstallation() = true;
    TearDown();
    SetUp();
    test::KeepDemoInstallation() = false;
  }
};

}  // namespace test::road
