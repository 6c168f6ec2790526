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
    // Port 0 lets the system choose a free one, which port() then gives to the client.
    ASSERT_TRUE(standIn.Listen(0, nullptr));
    client = plat::OpenTcpSocket();
    ASSERT_TRUE(plat::ConnectSocket(client, test::kLoopback, standIn.port()));
    for (int i = 0; i < 50 && !standIn.connected(); ++i) standIn.Serve(20);
    ASSERT_TRUE(standIn.connected());
  }
  void TearDown() override { plat::CloseSocket(client); }

  // Lines from the stand-in, without their terminators.
  std::vector<std::u16string> Heard() {
    // Reading ends at the first 50 ms without data, so a test that expects no answer waits only
    // briefly.
    for (int i = 0; i < 5; ++i) {
      plat::SocketReady ready;
      if (plat::SelectSocket(client, false, &ready, 50) <= 0 || !ready.read) break;
      uint8_t buffer[65536];
      const int n = plat::ReceiveOnSocket(client, buffer, sizeof buffer);
      if (n <= 0) break;
      // The bytes are never cleared, so every call returns all lines since the connection began.
      // This is why the tests find the two greeting lines at 0 and 1 and their first answer at 2.
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    std::vector<std::u16string> out;
    std::u16string line;
    // An odd last byte and a line whose zero unit has not come yet are left out of the result.
    // They stay in the bytes, so a later call can complete them.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      // Units come low byte first: 0x4B 0x00 is "K".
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

  // Lines said one by one, each with the one fault it must raise, or none.
  struct LineCase {
    std::u16string line;
    const char* fault;
  };
  void SayAll(const std::vector<LineCase>& cases) {
    for (const LineCase& c : cases) {
      const size_t before = standIn.faults().size();
      Say(c.line);
      if (!c.fault) {
        // The message is built from the last fault, and back() must not be called on an empty
        // list.
        EXPECT_EQ(standIn.faults().size(), before) << (standIn.faults().empty() ? "" : standIn.faults().back());
      } else {
        ASSERT_EQ(standIn.faults().size(), before + 1) << c.fault;
        EXPECT_EQ(standIn.faults().back(), c.fault);
      }
    }
  }

  shard::MessengerStandIn standIn;
  // TearDown runs even when SetUp stopped at a failed ASSERT, so the handle needs a defined value
  // from the start.
  plat::SocketHandle client = plat::kNoSocket;
  std::vector<uint8_t> bytes;
};

TEST_F(StandInTest, OnConnectANoticeOfTwoLinesAndMailWaiting) {
  const std::vector<std::u16string> heard = Heard();
  // The notice has a CR LF of its own inside; only the zero unit ends a line, so this is two lines
  // and not three.
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], u"/K Welcome\r\nback");
  EXPECT_EQ(heard[1], u"/p");
  EXPECT_EQ(standIn.connections(), 1u);
}

TEST_F(StandInTest, TheMailboxTheAddressNoticeAndTheContacts) {
  Say(u"/s \r\n");
  // Gets no answer, which is why three lines said bring only two heard. It comes after "/s", so
  // the list was still made with the message in it.
  Say(u"/o 4\r\n");
  Say(u"/b \r\n");
  const std::vector<std::u16string> heard = Heard();
  ASSERT_EQ(heard.size(), 4u);
  // With 0 as the start, rfind can match only at the front, so this asks whether the line begins
  // with the text.
  EXPECT_EQ(heard[2].rfind(u"/s: 1\r\nTo: ", 0), 0u);
  EXPECT_NE(heard[2].find(u"From: \"0\"<0@0>(0)\r\nDate: "), std::u16string::npos);
  EXPECT_EQ(heard[3].substr(heard[3].size() - 5), u"\r\n.\r\n");
  EXPECT_EQ(standIn.mailbox().size(), 4u) << "the notice answered with /o is gone";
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
  // Two greeting lines and three of the chat: the repeated "/i" brings one greeting, not two, and
  // the "bye" and the client's own "/e" together bring one "/e:".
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
  ASSERT_EQ(standIn.faults().size(), 3u);
  EXPECT_EQ(standIn.faults()[0], "a line without CR LF before its terminator");
  EXPECT_EQ(standIn.faults()[1], "a line with an unknown command");
  EXPECT_EQ(standIn.faults()[2], "a mail (\"/x\") that does not parse");
  // A mail that does not parse is reported and still kept as text, without the "/x" line before it
  // and the CR LF at its end.
  ASSERT_EQ(standIn.mails().size(), 1u);
  EXPECT_EQ(standIn.mails()[0], u"Subject: Help Email\r\n\r\nhelp");
}

// The mail a compose window sends to that contact.
std::u16string MailTo(std::u16string_view contact, std::u16string_view from = u"7") {
  return u"/x\r\nTo: " + std::u16string(contact) + u"\r\nFrom: <" + std::u16string(from) +
         u"@kestra.mail> \"Aldric of Test\"\r\nSubject: The well\r\n\r\nI will come.\r\n";
}
// The contact text as the client sends it, with the address before the name. The list sent for
// "/b" has the name first, and a mail addressed in that order does not parse.
constexpr const char16_t* kBrenna = u"<100@kestra.mail> \"Brenna\" (companion)";

TEST_F(StandInTest, TheMailboxReadsMarksDeletesAndAnswersDeadForAGoneLetter) {
  // The order matters: the list is asked for last so that it shows what the others did. "/j" and
  // "/o" are not answered, so five lines said add three to the two of the greeting.
  for (const char16_t* line : {u"/r 2\r\n", u"/j 2 1\r\n", u"/r 5\r\n", u"/o 1\r\n", u"/s \r\n"}) Say(line);
  const std::vector<std::u16string> heard = Heard();
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_EQ(heard[2], u"/r: 2\r\nSubject: The market\r\n\r\nBring the candles you promised.\r\n.\r\n");
  EXPECT_EQ(heard[3], u"/r: 5\r\nDEAD\r\n");
  // Brenna's mail comes with an empty To name (the list groups it by
  // sender), read now; the letter and the dead one are gone.
  EXPECT_NE(heard[4].find(u"2\r\nTo: <7@kestra.mail>\r\nFrom: \"Brenna\" <100@kestra.mail> (companion)\r\n"
                          u"Date: Sun, Jan 05 08:30:00 2003 GMT\r\nSubject: The market\r\nRead: 1\r\n"),
            std::u16string::npos);
  EXPECT_EQ(heard[4].find(u"Subject: An old letter"), std::u16string::npos);
  EXPECT_EQ(heard[4].find(u"Subject: Welcome to Brightwater"), std::u16string::npos);
  EXPECT_TRUE(standIn.faults().empty());
}

TEST_F(StandInTest, AMailToBrennaIsKeptAndHerAnswerComesAFewSecondsLater) {
  // The virtual clock is shared by the whole process, so its former setting is remembered and put
  // back.
  const bool wasVirtual = plat::VirtualClockOn();
  plat::UseVirtualClock(true);
  Heard();
  Say(MailTo(kBrenna));
  ASSERT_EQ(standIn.sent().size(), 1u);
  EXPECT_EQ(standIn.sent()[0].to.name, u"Brenna");
  EXPECT_EQ(standIn.sent()[0].fromName, u"Aldric of Test");
  EXPECT_EQ(standIn.sent()[0].subject, u"The well");
  EXPECT_EQ(standIn.sent()[0].body, u"I will come.");
  // Only the greeting's two lines are there, because Heard counts from the start of the
  // connection.
  EXPECT_EQ(Heard().size(), 2u) << "no answer at once";
  plat::AdvanceVirtualClock(shard::kDemoAnswerDelayMs);
  standIn.Serve(0);
  Say(u"/s \r\n");
  const std::vector<std::u16string> heard = Heard();
  // Put back before the next ASSERT, since a failed one leaves the test at once.
  plat::UseVirtualClock(wasVirtual);
  ASSERT_EQ(heard.size(), 4u);
  // Sent unasked, the same line that told of waiting mail on connect; the list asked for follows
  // it.
  EXPECT_EQ(heard[2], u"/p");
  EXPECT_NE(heard[3].find(u"From: \"Brenna\" <100@kestra.mail> (companion)\r\nDate: Mon, Jan 06 12:00:00 2003 GMT\r\n"
                          u"Subject: Re: The well\r\nRead: 0"),
            std::u16string::npos);
  EXPECT_TRUE(standIn.faults().empty());
}

TEST_F(StandInTest, MailsThatDoNotParseOrComeFromAnotherAccountAreFaults) {
  // The help mail comes from 1 and not from 7 and still raises nothing, while a mail to Brenna
  // from 8 does. The four that do not parse each break one thing: the name before the address, no
  // From line, no empty line before the body, and a foreign host.
  const std::vector<LineCase> cases = {
      {MailTo(u"<200@kestra.mail> \"Corwin\" (a friend)"), nullptr},
      {u"/x\r\nTo: <1> \"Help Desk\" (dummy)\r\nFrom: <1@kestra.mail> \"Aldric\"\r\nSubject: Help Email\r\n\r\nx\r\n",
       nullptr},
      {MailTo(kBrenna, u"8"), "a mail from 8 rather than the account"},
      {MailTo(u"\"Brenna\" <100@kestra.mail>"), "a mail (\"/x\") that does not parse"},
      {u"/x\r\nTo: " + std::u16string(kBrenna) + u"\r\nSubject: a\r\n\r\nb\r\n", "a mail (\"/x\") that does not parse"},
      {u"/x\r\nTo: " + std::u16string(kBrenna) + u"\r\nFrom: <7@kestra.mail> \"A\"\r\nSubject: a\r\nb\r\n",
       "a mail (\"/x\") that does not parse"},
      {u"/x\r\nTo: " + std::u16string(kBrenna) + u"\r\nFrom: <7@elsewhere> \"A\"\r\nSubject: a\r\n\r\nb\r\n",
       "a mail (\"/x\") that does not parse"},
  };
  SayAll(cases);
}

TEST_F(StandInTest, TheContactsChangeOnlyForTheTextsItSent) {
  // The cases build on one another: the first "/v" for Brenna takes her out, so the same line
  // again names nobody. The whole text has to match, so "(a companion)" is not her "(companion)",
  // and a description may hold brackets of its own.
  const std::vector<LineCase> cases = {
      {u"/a <7@kestra.mail>  <200@kestra.mail> \"Corwin\" (my (old) friend)\r\n", nullptr},
      {u"/v <100@kestra.mail> \"Brenna\" (a companion)\r\n",
       "\"/v\" with a contact text that names no contact the stand-in sent"},
      {u"/d <1@kestra.mail> \"Help Desk\" (\u0003)\r\n",
       "\"/d\" for the marked contact, which the client does not offer to change"},
      {u"/a <200@kestra.mail> \"Corwin\" (x)\r\n", "an \"/a\" line that does not start with the own address"},
      {u"/d Corwin\r\n", "\"/d\" with a text that is no contact text"},
      {u"/v " + std::u16string(kBrenna) + u"\r\n", nullptr},
      {u"/v " + std::u16string(kBrenna) + u"\r\n",
       "\"/v\" with a contact text that names no contact the stand-in sent"},
  };
  SayAll(cases);
  const std::vector<shard::StandInContact> left = {{u"1@kestra.mail", u"Help Desk", u"\u0003"},
                                                   {u"200@kestra.mail", u"Corwin", u"my (old) friend"}};
  EXPECT_EQ(standIn.contacts(), left);
  Say(u"/b \r\n");
  // The answer to "/b" is the last line heard. It lists the contacts in the order kept, one to a
  // row, and closes with a dot on its own.
  EXPECT_EQ(Heard().back(),
            u"/b: \"Help Desk\" <1@kestra.mail> (\u0003)\r\n\"Corwin\" <200@kestra.mail> (my (old) friend)\r\n.\r\n");
}

TEST_F(StandInTest, HelpPagesLinkEachOtherAndAnUnknownAddressFails) {
  const std::u16string lines[] = {std::u16string(u"/g ") + shard::kDemoWebPage + u"\r\n",
                                  std::u16string(u"/g ") + shard::kDemoWebCardsPage + u"\r\n",
                                  u"/g http://127.0.0.1/nowhere\r\n", u"ECHO: leaving\r\n", u"/y \r\n"};
  for (const std::u16string& line : lines) Say(line);
  const std::vector<std::u16string> heard = Heard();
  // Each page asked for is answered, the unknown one with "/f:", but the last two lines are only
  // counted.
  ASSERT_EQ(heard.size(), 5u);
  EXPECT_EQ(heard[2].rfind(u"/h: <TITLE>Messenger help</TITLE><BODY>", 0), 0u);
  EXPECT_NE(heard[2].find(u"<A HREF=\"http://127.0.0.1/mail\" INT>"), std::u16string::npos);
  EXPECT_NE(heard[2].find(u"<A HREF=\"http://127.0.0.1/cards\" INT>"), std::u16string::npos);
  EXPECT_EQ(heard[3].rfind(u"/h: <TITLE>Greeting cards</TITLE>", 0), 0u);
  EXPECT_EQ(heard[4], u"/f: http://127.0.0.1/nowhere");
  EXPECT_EQ(standIn.pagesAsked().size(), 3u);
  EXPECT_EQ(standIn.Count(u"ECHO: leaving"), 1u);
  // Lines are counted without their CR LF but with the space before it.
  EXPECT_EQ(standIn.Count(u"/y "), 1u);
  EXPECT_TRUE(standIn.faults().empty());
}

TEST_F(StandInTest, ReadMarksAndDeletionsOfMessagesItDoesNotHoldAreFaults) {
  Say(u"/o 99\r\n");
  Say(u"/j 2\r\n");
  Say(u"/j 99 1\r\n");
  Say(u"/r x\r\n");
  // The form is checked before the number: "/j 2" is reported for its ending, and only "/j 99 1",
  // which has the right form, for the message. Comparing the whole list also fixes the order and
  // allows no further fault.
  const std::vector<std::string> expected = {"\"/o\" for message 99, which the mailbox does not hold",
                                             "a \"/j\" line that does not end in \" 1\"",
                                             "\"/j\" for message 99, which the mailbox does not hold",
                                             "an \"/r\" line without a message number"};
  EXPECT_EQ(standIn.faults(), expected);
}

}  // namespace
