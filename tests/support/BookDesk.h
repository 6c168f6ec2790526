// The desk of the book and bulletin-board window tests: the kit's data and
// the window managers (GumpHarness), a network that records what is sent,
// the book and board packets' window services, and a world emptied before
// and after each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/BookWindows.h"
#include "net/NetServices.h"
#include "support/GumpHarness.h"
#include "world/ObjectManager.h"

namespace gumptest {

struct RecordingNet : NetServices {
  bool SendPacket(const ClientPacket& p) override {
    sent.push_back(p);
    return true;
  }
  std::vector<ClientPacket> sent;
};

class BookDesk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(StartWindowData(&error)) << error;
    desk.Begin();
    NetServicesSlot::Set(&net);
    InstallBookWindows();
    ResetObjectManagerState();
  }
  void TearDown() override {
    desk.End();
    RemoveBookWindows();
    CObjectManager::ClearWorld();
    NetServicesSlot::Set(nullptr);
    ResetObjectManagerState();
  }

  GumpHarness desk;
  RecordingNet net;
};

}  // namespace gumptest
