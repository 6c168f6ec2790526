// The messenger roads' fixture: the stand-in game-master chat and mail
// server listening on a free port, the demo's configuration pointed at it
// for the run (and given back after), and whatever the stand-in found wrong
// reported as a failure.
#pragma once

#include <string>

#include "RoadState.h"
#include "ShardFixture.h"
#include "net/GMSSock.h"
#include "tools/shard/ShardMessenger.h"

namespace test::road {

class MessengerRoadFixture : public RoadFixture {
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
