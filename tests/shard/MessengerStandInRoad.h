// The roads of the messenger: the demo's configuration pointed at a
// stand-in game-master chat and mail server listening on a free port, put
// back afterwards; every line the stand-in could not allow is a failure.
#pragma once

#include <string>

#include "RoadState.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "net/GMSSock.h"
#include "platform/platform.h"
#include "tools/shard/ShardMessenger.h"

namespace test::road {

// Ctrl+Shift+M, which opens the messenger's web window, as fingers give it.
inline void PressWebChord() {
  const uint8_t chord = plat::kModCtrl | plat::kModShift;
  plat::InjectKey(plat::kKeyControl, plat::kModCtrl, true);
  plat::InjectKey(plat::kKeyShift, chord, true);
  plat::InjectKey(plat::kKeyA + ('M' - 'A'), chord, true);
  plat::InjectKey(plat::kKeyA + ('M' - 'A'), chord, false);
  plat::InjectKey(plat::kKeyShift, plat::kModCtrl, false);
  plat::InjectKey(plat::kKeyControl, 0, false);
}

class MessengerStandInRoad : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    ASSERT_TRUE(messenger.Listen(0, nullptr));
    cfg = test::DemoInstallation() + "/ko.cfg";
    savedCfg = test::ReadText(cfg);
    std::string error;
    ASSERT_TRUE(shard::PointConfigAtMessenger(cfg, messenger.port(), &error)) << error;
  }
  void TearDown() override {
    test::WriteText(cfg, savedCfg);
    RoadFixture::TearDown();
    for (const std::string& f : messenger.faults()) ADD_FAILURE() << "messenger stand-in: " << f;
    gGMSockLastAttempt = 0;
  }

  shard::MessengerStandIn messenger;
  std::string cfg, savedCfg;
};

}  // namespace test::road
