// The stand-in game-master chat and mail server against a raw client
// socket: what it says on connect, what it answers, and the lines it reports
// as the protocol does not allow them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LoopbackPeer.h"
#include "tools/shard/ShardMessenger.h"

namespace {

class StandInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(standIn.Listen(0, nullptr));
    client = plat::OpenTcpSocket();
    ASSERT_TRUE(plat::ConnectSocket(client, test::kLoopback, standIn.port()));
    for (int i = 0; i < 50 && !standIn.connected(); ++i) standIn.Serve(20);
    ASSERT_TRUE(standIn.connected());
  }
  void TearDown() override { plat::CloseSocket(client); }

  // Lines from the stand-in, without their terminators.
  std::vector<std::u16string> Heard() {
    for (int i = 0; i < 5; ++i) {
      plat::SocketReady ready;
      if (plat::SelectSocket(client, false, &ready, 50) <= 0 || !ready.read) break;
      uint8_t buffer[65536];
      const int n = plat::ReceiveOnSocket(client, buffer, sizeof buffer);
      if (n <= 0) break;
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::vector<std::u16string> out;
    std::u16string line;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const char16_t unit = char16_t(bytes[i] | bytes[i + 1] << 8);
      if (unit == 0) {
        out.push_back(line);
        line.clear();
      } else {
        line.push_back(unit);
      }
    }
    return out;
  }
  void Say(std::u16string_view line) {
    const std::vector<uint8_t> b = shard::EncodeMessengerLine(line);
    ASSERT_EQ(plat::SendOnSocket(client, b.data(), b.size()), int(b.size()));
    for (int i = 0; i < 5; ++i) standIn.Serve(20);
  }

  shard::MessengerStandIn standIn;
  plat::SocketHandle client = plat::kNoSocket;
  std::vector<uint8_t> bytes;
};

TEST_F(StandInTest, OnConnectANoticeOfTwoLinesAndMailWaiting) {
  const std::vector<std::u16string> heard = Heard();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], u"/K Welcome\r\nback");
  EXPECT_EQ(heard[1], u"/p");
  EXPECT_EQ(standIn.connections(), 1u);
}

TEST_F(StandInTest, TheMailboxTheAddressNoticeAndTheContacts) {
  Say(u"/s \r\n");
  Say(u"/o 4\r\n");
  Say(u"/b \r\n");
  const std::vector<std::u16string> heard = Heard();
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(heard[2].rfind(u"/s: 1\r\nTo: ", 0), 0u);
  EXPECT_NE(heard[2].find(u"From: \"0\"<0@0>(0)\r\nDate: "), std::u16string::npos);
  EXPECT_EQ(heard[3].substr(heard[3].size() - 5), u"\r\n.\r\n");
  EXPECT_EQ(standIn.mailbox().size(), 3u) << "the notice answered with /o is gone";
  EXPECT_TRUE(standIn.faults().empty());
}

TEST_F(StandInTest, TheChatOpensOnTheSecondAcceptanceAndEndsOnBye) {
  shard::DemoMessengerCues().Push(shard::MessengerCue::OfferChat);
  standIn.Serve(0);
  Say(u"/i 42 Ann\r\n");
  Say(u"/i 42 Ann\r\n");
  Say(u"/m 42 Ann bye\r\n");
  Say(u"/e 42 Ann\r\n");
  const std::vector<std::u16string> heard = Heard();
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_EQ(heard[2], u"/i: 42 Ann");
  EXPECT_EQ(heard[3], std::u16string(u"/m: 42 Ann ") + shard::kDemoGreeting);
  EXPECT_EQ(heard[4], u"/e: 42 Ann");
  EXPECT_TRUE(standIn.faults().empty());
}

TEST_F(StandInTest, ALineWithoutCrLfAndAnUnknownCommandAreReported) {
  Say(u"/s ");
  Say(u"/z 1\r\n");
  Say(u"/x\r\nSubject: Help Email\r\n\r\nhelp\r\n");
  ASSERT_EQ(standIn.faults().size(), 2u);
  EXPECT_EQ(standIn.faults()[0], "a line without CR LF before its terminator");
  EXPECT_EQ(standIn.faults()[1], "a line with an unknown command");
  ASSERT_EQ(standIn.mails().size(), 1u);
  EXPECT_EQ(standIn.mails()[0], u"Subject: Help Email\r\n\r\nhelp");
}

}  // namespace
