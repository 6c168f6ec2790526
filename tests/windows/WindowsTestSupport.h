// What the character windows' tests share: the network services that keep
// every packet the windows send, and the desk with the kit's data started.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/NetServices.h"
#include "support/GumpHarness.h"

namespace windowstest {

struct RecordingNet : NetServices {
  bool SendPacket(const ClientPacket& p) override {
    sent.push_back(p);
    return true;
  }
  std::vector<ClientPacket> sent;
};

// A test on the headless desk with the sent packets recorded.
class DeskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    NetServicesSlot::Set(&net);
  }
  void TearDown() override {
    desk.End();
    NetServicesSlot::Set(nullptr);
  }
  gumptest::GumpHarness desk;
  RecordingNet net;
};

}  // namespace windowstest
