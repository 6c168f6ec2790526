// The game-master chat connection's line protocol: the outgoing lines of
// every command number, and the dispatch of incoming lines (commands told
// apart by two units, case aside; arguments from the fifth unit, the fourth
// for "/K"; short lines with an empty argument).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SpeechFixture.h"
#include "comm/MessengerConnection.h"
#include "comm/MessengerProtocol.h"
#include "comm/MessengerState.h"
#include "net/GMSSock.h"
#include "support/LoopbackPeer.h"

namespace {

// Drives the chat formatter and line handler with UTF-16 text and checks what they leave in the
// send buffer, the journal and the shared globals. Text goes in as raw bytes, low byte first, and
// queued output is decoded back from the socket's buffer the same way. The formatting tests need
// no socket. The dispatch tests get a fresh unconnected one from their fixture and must connect it
// before any line can be queued. MessengerListState and GMChatSession outlive a test, so the
// fixtures reset them.
std::vector<uint8_t> Bytes(const std::u16string& text) {
  std::vector<uint8_t> out;
  for (char16_t c : text) {
    out.push_back(uint8_t(c & 0xFF));
    out.push_back(uint8_t(c >> 8));
  }
  return out;
}

// The handler gets a byte count, twice the number of units, and no terminator: "/p" arrives as 4
// bytes.
void Dispatch(const std::u16string& line) {
  const std::vector<uint8_t> bytes = Bytes(line);
  GMChatHandleLine(bytes.data(), bytes.size());
}

// The units queued on the socket, as lines without their terminators.
std::vector<std::u16string> Queued() {
  // Empty both without a socket and with nothing queued. Reading does not drain the buffer, so a
  // second call returns the same lines again.
  std::vector<std::u16string> out;
  if (!gGMSSock) return out;
  std::u16string line;
  const uint8_t* b = gGMSSock->sendBuffer();
  // Testing i + 1 keeps the high byte inside the buffer and also holds for length 0, where
  // subtracting from the unsigned length would wrap. Units after the last terminator are dropped.
  for (size_t i = 0; i + 1 < gGMSSock->sendLength(); i += 2) {
    const char16_t unit = char16_t(b[i] | b[i + 1] << 8);
    if (unit == 0) {
      out.push_back(line);
      line.clear();
    } else {
      line.push_back(unit);
    }
  }
  return out;
}

struct Format {
  int command;
  const char16_t* expected;
};

class MessengerFormatTest : public ::testing::TestWithParam<Format> {
 protected:
  // Formatting command 9 sets this global to 1, which would otherwise leak into later tests.
  void TearDown() override { MessengerListState = 0; }
};

TEST_P(MessengerFormatTest, EveryCommandHasItsExactPrefixAndEndsWithCrLf) {
  std::u16string line;
  ASSERT_TRUE(GMChatFormatCommand(&line, GetParam().command, u"T"));
  EXPECT_EQ(line, GetParam().expected);
}

// Commands 2, 9 and 13 drop the text but keep the space after the prefix, 7 puts the text on a
// second line, and 14 appends " 1". Numbers outside 1 to 15, here 0, 16 and -1, fall back to the
// echo form.
INSTANTIATE_TEST_SUITE_P(Commands, MessengerFormatTest,
                         ::testing::Values(Format{1, u"/g T\r\n"}, Format{2, u"/b \r\n"}, Format{3, u"/a T\r\n"},
                                           Format{4, u"/d T\r\n"}, Format{5, u"/v T\r\n"}, Format{6, u"/r T\r\n"},
                                           Format{7, u"/x\r\nT\r\n"}, Format{8, u"/o T\r\n"},
                                           Format{9, u"/s \r\n"}, Format{10, u"/i T\r\n"},
                                           Format{11, u"/e T\r\n"}, Format{12, u"/m T\r\n"},
                                           Format{13, u"/y \r\n"}, Format{14, u"/j T 1\r\n"},
                                           Format{15, u"/q T\r\n"}, Format{0, u"ECHO: T\r\n"},
                                           Format{16, u"ECHO: T\r\n"}, Format{-1, u"ECHO: T\r\n"}));

TEST_F(MessengerFormatTest, CommandNineIgnoresItsTextAndAsksForTheList) {
  MessengerListState = 0;
  std::u16string line;
  ASSERT_TRUE(GMChatFormatCommand(&line, gmcmd::kMessageList, u"anything at all"));
  EXPECT_EQ(line, u"/s \r\n");
  EXPECT_EQ(MessengerListState, 1);
}

TEST_F(MessengerFormatTest, ALineNeverPassesItsBufferAndANullOneIsLeftAlone) {
  EXPECT_FALSE(GMChatFormatCommand(nullptr, 1, u"x"));
  // Prefix 3, CR LF 2 and the terminator leave 31,994 units of text.
  std::u16string line;
  EXPECT_TRUE(GMChatFormatCommand(&line, gmcmd::kWebPage, std::u16string(kGMChatLineUnits - 6, u'a')));
  // size() leaves out the terminator, so adding 1 shows the line filling the limit exactly.
  EXPECT_EQ(line.size() + 1, kGMChatLineUnits);
  line.clear();
  // One unit more is refused outright, not cut: the call returns false and the cleared string
  // stays empty.
  EXPECT_FALSE(GMChatFormatCommand(&line, gmcmd::kWebPage, std::u16string(kGMChatLineUnits - 5, u'a')));
  EXPECT_TRUE(line.empty());
}

TEST_F(MessengerFormatTest, SessionTextsAndTheOwnAddressWriteNumbersInDecimal) {
  EXPECT_EQ(GMChatSessionText(42, u"Ann"), u"42 Ann");
  EXPECT_EQ(GMChatSessionText(-7, u"Ann"), u"-7 Ann");
  MessengerSettings settings;
  settings.mailHost = u"kestra.mail";
  SetMessengerSettingsForTests(settings);
  MessengerAccountNumber = 12;
  EXPECT_EQ(MessengerOwnAddress(), u"<12@kestra.mail> ");
  // The account number and the settings are global, so both are put back by hand; this fixture's
  // TearDown resets only the list state.
  MessengerAccountNumber = -1;
  SetMessengerSettingsForTests(MessengerSettings());
}

TEST(MessengerSettingsTest, TheDirectivesAreReadIgnoringCaseAndBadNumbersKeepTheDefaults) {
  // The unrelated "Sound" directive is skipped, and the blank before the first server line's CR is
  // not part of the value.
  const MessengerSettings s = ParseMessengerSettings(
      "Sound=on\r\nmessengerserver=chat.example \r\nMessengerPort=6001\r\nMessengerAccount=17\r\n"
      "MessengerMailHost=kestra.mail\r\nMessengerWebPage=http://127.0.0.1/\r\n");
  EXPECT_EQ(s.server, "chat.example");
  EXPECT_EQ(s.port, 6001);
  EXPECT_EQ(s.account, 17);
  EXPECT_EQ(s.mailHost, u"kestra.mail");
  EXPECT_EQ(s.webPage, u"http://127.0.0.1/");
  // 70000 does not fit a 16-bit port and "x12" does not start with a digit, so 5300 and -1 remain.
  const MessengerSettings bad = ParseMessengerSettings("MessengerPort=70000\nMessengerAccount=x12\n");
  EXPECT_EQ(bad.port, 5300);
  EXPECT_EQ(bad.account, -1);
  EXPECT_TRUE(bad.server.empty());
}

class MessengerDispatch : public speechtest::SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    MessengerListState = 0;
    GMChatSession = GMChatSessionState();
    CreateGMSSock();
  }
  void TearDown() override {
    DeleteGMSSock();
    MessengerListState = 0;
    GMChatSession = GMChatSessionState();
    SpeechTest::TearDown();
  }
  // The socket connected to a loopback peer standing for the server: only
  // a connected socket queues lines.
  bool ConnectSocket() {
    // The peer has to accept before the polling starts. Each round waits for the socket and then
    // polls it, which moves it out of the connecting state; after 100 rounds the result is simply
    // whatever IsConnected reports.
    if (!gGMSSock->Connect(test::kLoopback, peer.port()) || !peer.Accept()) return false;
    for (int i = 0; i < 100 && gGMSSock->connecting(); ++i) {
      plat::SocketReady ready;
      plat::SelectSocket(gGMSSock->handle(), true, &ready, 50);
      gGMSSock->Poll();
    }
    return gGMSSock->IsConnected();
  }

  test::LoopbackPeer peer;
};

TEST_F(MessengerDispatch, WithoutAConnectionNothingIsSentAndWithOneTheLineIsQueued) {
  DeleteGMSSock();
  EXPECT_EQ(GMChatSendCommandW(gmcmd::kChatLine, u"42 Ann hi"), 0);
  CreateGMSSock();
  EXPECT_EQ(GMChatSendCommandW(gmcmd::kChatLine, u"42 Ann hi"), 0) << "not connected";
  ASSERT_TRUE(ConnectSocket());
  // The result counts bytes, terminator included: 14 units of line plus 1 make 30.
  EXPECT_EQ(GMChatSendCommandW(gmcmd::kChatLine, u"42 Ann hi"), int(2 * (std::u16string_view(u"/m 42 Ann hi\r\n").size() + 1)));
  // Each narrow byte becomes one unit, \xE9 turning into U+00E9, so prefix 3, text 3, CR LF 2 and
  // terminator 1 give 18 bytes.
  EXPECT_EQ(GMChatSendCommand(gmcmd::kQuery, "\xE9t\xE9"), int(2 * (3 + 3 + 2 + 1)));
  EXPECT_EQ(Queued(), (std::vector<std::u16string>{u"/m 42 Ann hi\r\n", u"/q \u00E9t\u00E9\r\n"}));
}

// "/i" reads its argument from the fifth unit: the server writes two
// separators; a line of one separator reads its session from the second
// digit. A line shorter than that has an empty argument.
struct Offer {
  const char16_t* line;
  int32_t session;
  const char16_t* name;
};

class MessengerOfferTest : public MessengerDispatch, public ::testing::WithParamInterface<Offer> {};

TEST_P(MessengerOfferTest, TheSessionAndTheNameComeFromTheFifthUnitOn) {
  // Stale values prove that a short line overwrites the session with 0 and the name with an empty
  // one, and does not just leave them alone.
  GMChatSession.session = 99;
  GMChatSession.name = u"old";
  Dispatch(GetParam().line);
  EXPECT_EQ(GMChatSession.session, GetParam().session);
  EXPECT_EQ(GMChatSession.name, GetParam().name);
}

// In "/i 42 Ann" the fifth unit is the "2", hence session 2. The name is everything after the
// number's separator, so "Ann Lee" keeps its inner space.
INSTANTIATE_TEST_SUITE_P(Lines, MessengerOfferTest,
                         ::testing::Values(Offer{u"/i: 42 Ann", 42, u"Ann"}, Offer{u"/i 42 Ann", 2, u"Ann"},
                                           Offer{u"/I: 42 Ann Lee", 42, u"Ann Lee"}, Offer{u"/i: -5 Bo", -5, u"Bo"},
                                           Offer{u"/i: 42", 42, u""}, Offer{u"/i", 0, u""},
                                           Offer{u"/i:", 0, u""}));

TEST_F(MessengerDispatch, TheOfferedNameIsCutTo255Units) {
  Dispatch(u"/i: 1 " + std::u16string(300, u'n'));
  EXPECT_EQ(GMChatSession.name, std::u16string(255, u'n'));
}

TEST_F(MessengerDispatch, ANoticeShowsItsFirstLineFromTheFourthUnitInHue43) {
  const int32_t before = TextManager::Count();
  Dispatch(u"/K Welcome\r\nback");
  // The third unit is skipped whatever it is, so "x" serves as well as a space. The bare "/K" that
  // follows has no text and adds no journal entry, hence before + 2.
  Dispatch(u"/kxNotice");
  Dispatch(u"/K");
  const std::vector<std::string> lines = speechtest::JournalLines();
  ASSERT_EQ(TextManager::Count(), before + 2);
  EXPECT_EQ(lines[lines.size() - 2], "Welcome");
  EXPECT_EQ(lines.back(), "Notice");
  EXPECT_EQ(TextManager::Newest()->hue, 43u);
}

TEST_F(MessengerDispatch, MailWaitingAsksForTheListWhenTheSocketExists) {
  ASSERT_TRUE(ConnectSocket());
  Dispatch(u"/p");
  EXPECT_EQ(MessengerListState, 1);
  EXPECT_EQ(Queued(), std::vector<std::u16string>{u"/s \r\n"});
  DeleteGMSSock();
  // Starting from 2 makes the change visible: even with no socket to send on, the state still goes
  // to 1.
  MessengerListState = 2;
  Dispatch(u"/P");
  EXPECT_EQ(MessengerListState, 1);
}

TEST_F(MessengerDispatch, UnknownAndShortLinesChangeNothing) {
  const int32_t before = TextManager::Count();
  for (const char16_t* line : {u"/x\r\nTo: x", u"hello", u"/", u"", u"/z: 1", u"ECHO: x"}) Dispatch(line);
  EXPECT_EQ(TextManager::Count(), before);
  EXPECT_EQ(MessengerListState, 0);
  EXPECT_TRUE(Queued().empty());
  EXPECT_EQ(GMChatSession.session, 0);
}

TEST_F(MessengerDispatch, ALineEndsAtItsFirstZeroUnitAndAnOddByteIsNotRead) {
  std::vector<uint8_t> bytes = Bytes(u"/p");
  // The fifth byte has no partner to form a unit, so the line is still read as "/p".
  bytes.push_back(0x41);
  GMChatHandleLine(bytes.data(), bytes.size());
  EXPECT_EQ(MessengerListState, 1);
  MessengerListState = 0;
  // The explicit length 5 keeps the zero inside the string. Had the handler read past it, the
  // second "/p" could have set the state to 1.
  bytes = Bytes(std::u16string(u"/z\0/p", 5));
  GMChatHandleLine(bytes.data(), bytes.size());
  EXPECT_EQ(MessengerListState, 0);
}

}  // namespace
