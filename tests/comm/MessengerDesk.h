// The desk of the messenger window tests: the kit's data and the window
// managers, the desktop's remembered places emptied, and a communication
// service that records the command lines sent ("command text"), queues them
// only while connected, and answers whether the connection is made and how
// much mail is unread.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "comm/CommServices.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "gumps/DesktopFile.h"
#include "support/GumpHarness.h"

namespace messengertest {

struct RecordingComm : CommServices {
  void GMChatSendCommandW(int command, const std::u16string& text) override {
    sent.push_back(std::to_string(command) + " " + std::string(text.begin(), text.end()));
  }
  // As the socket does: a line is queued only while connected, and one
  // refused is not recorded.
  int GMChatQueueCommandW(int command, const std::u16string& text) override {
    if (!connected) return 0;
    GMChatSendCommandW(command, text);
    return int(2 * (text.size() + 1));
  }
  bool GMChatConnected() override { return connected; }
  int MessengerCountUnread() override { return unread; }
  // The lines sent since the last look.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(sent);
    return out;
  }
  std::vector<std::string> sent;
  bool connected = true;
  int unread = 0;
};

// One incoming line as the socket hands it over: two bytes a unit, low
// byte first.
inline void Dispatch(const std::u16string& line) {
  std::vector<uint8_t> bytes;
  for (char16_t c : line) {
    bytes.push_back(uint8_t(c & 0xFF));
    bytes.push_back(uint8_t(c >> 8));
  }
  GMChatHandleLine(bytes.data(), bytes.size());
}

class MessengerDesk : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gumptest::StartWindowData(&error)) << error;
    desk.Begin();
    CommServicesSlot::Set(&comm);
    ResetDesktopState();
    GMChatSession = {};
  }
  void TearDown() override {
    desk.End();
    CommServicesSlot::Set(nullptr);
    ResetDesktopState();
    GMChatSession = {};
  }

  gumptest::GumpHarness desk;
  RecordingComm comm;
};

}  // namespace messengertest
