// The translation-engine client against a stand-in engine on loopback: who
// installs and connects, which languages count as the user's, the request
// record on the wire, answers matched by text id however the engine splits,
// joins, delays or reorders them, answers given twice, answers of no request,
// garbage, a dropped connection, the text id's wrap, the end of the client,
// and incoming speech handed to the engine and shown translated.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "SpeechFixture.h"
#include "app/KOReport.h"
#include "data/DataServices.h"
#include "data/LanguageManager.h"
#include "data/LanguageTranslationServer.h"
#include "tools/shard/ShardTranslation.h"

namespace speechtest {
namespace {

using Server = LanguageTranslationServer;
using shard::TranslationEngine;

constexpr uint32_t kLoopback = 0x7F000001;

// One call of the callback, with both texts copied into strings so that a test can read them after
// the call has returned.
struct Answer {
  void* user;
  uint32_t second;
  std::u16string prefix;
  std::u16string text;
};
// The answers in the order they arrive. SetUp empties the list; a test that runs several rounds
// has to empty it itself, because AnswersCome counts from the last clear.
std::vector<Answer> g_answers;

// A null prefix is stored as "(none)", so a test can tell it from an empty one, and because a
// string must not be built from a null pointer. The text has no such guard and must not be null.
void Record(void* user, uint32_t second, const char16_t* prefix, const char16_t* text) {
  g_answers.push_back({user, second, prefix ? prefix : u"(none)", text});
}

// A port nothing listens on: bound, read and let go.
uint16_t ClosedPort() {
  plat::SocketHandle s = plat::OpenTcpSocket();
  // Port 0 lets the system pick a free port, so the number can be read only after the bind, and
  // has to be read before the socket is closed.
  plat::BindSocket(s, kLoopback, 0);
  const uint16_t port = plat::SocketLocalPort(s);
  plat::CloseSocket(s);
  return port;
}

std::vector<uint8_t> ToBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

class TranslationClient : public SpeechTest {
 protected:
  void SetUp() override {
    SpeechTest::SetUp();
    Server::resetForTests();
    plat::ClearRecordedBoxes();
    g_answers.clear();
    ASSERT_TRUE(engine.Listen(0, nullptr));
  }
  // The user's language string is global and the base fixture does not restore it, so it is
  // emptied here; otherwise the "deu" of the directives test would reach later tests.
  void TearDown() override {
    Server::resetForTests();
    LanguageManager::setUserLanguageCodeString("");
    SpeechTest::TearDown();
  }

  // Enabled, aimed at the engine, installed, the user reading `user`.
  void Connect(const char* user = "enu") {
    // Enabling has to come before install, which does nothing for a client that is not enabled,
    // and the address has to be known by then too. The client counts as connected at once, while
    // the engine needs turns of its own to notice, hence the pumping at the end.
    Server::enable();
    Server::setAddress(kLoopback, engine.port());
    Server::install();
    Server::setUserLanguageCode(user);
    ASSERT_TRUE(Server::isConnected());
    ASSERT_TRUE(PumpUntil([&] { return engine.connected(); }));
  }

  // Engine and client take turns until the condition holds (bounded in
  // real time, so a fault fails instead of hanging).
  template <class F>
  bool PumpUntil(F done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
      engine.Serve(2);
      Server::Packet::update();
      // The condition is tested after a turn, so even one that already holds costs one turn of
      // both sides.
      if (done()) return true;
    }
    return false;
  }
  // Waits for at least n answers since the last clear; more than n also satisfies it, so callers
  // check the entries by index.
  bool AnswersCome(size_t n) {
    return PumpUntil([&] { return g_answers.size() >= n; });
  }
  // The engine's list of requests grows through the whole test, so n is a total. A caller in a
  // later round adds the size it noted before asking.
  bool EngineRead(size_t n) {
    return PumpUntil([&] { return engine.requests().size() >= n; });
  }
  // A few turns in which nothing should happen.
  void Idle() {
    // An absence cannot be waited for, so a fixed number of turns runs and the caller then checks
    // that nothing came.
    for (int i = 0; i < 20; ++i) {
      engine.Serve(1);
      Server::Packet::update();
    }
  }

  // Here "target" is the language the foreign text is in: for a user reading "enu", a German text
  // sent with "deu" comes back in English. The result is the text id, -1 if the client did not
  // send, or -2 if the language was refused first. A null target keeps the one set before.
  int32_t Translate(const char* target, const char16_t* text, uint32_t second = 0,
                    const char16_t* prefix = nullptr) {
    if (target && !Server::setTargetLanguageCode(target)) return -2;
    return Server::translate(prefix, text, Record, this, second);
  }

  TranslationEngine engine;
};

TEST_F(TranslationClient, InstalledOnlyWhenEnabledAndConnectedOnlyToTheLocalEngine) {
  struct Case {
    const char* what;
    bool enabled;
    uint32_t address;
    int port;   // -1: the engine's, -2: one nobody listens on
    bool installed, connected;
    const char* box;
  } cases[] = {
      {"off unless configured", false, kLoopback, -1, false, false, nullptr},
      {"the local engine", true, kLoopback, -1, true, true, nullptr},
      {"no engine listening", true, kLoopback, -2, true, false, nullptr},
      {"another machine", true, 0x0A000001, -1, true, false,
       "currently no support for translationServerIPAddress != 0x7f000001 (127.0.0.1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Server::resetForTests();
    // Emptied for each case, so the single box expected below belongs to the case at hand.
    plat::ClearRecordedBoxes();
    if (c.enabled) Server::enable();
    Server::setAddress(c.address, uint16_t(c.port == -1 ? engine.port() : ClosedPort()));
    Server::install();
    Server::setUserLanguageCode("enu");
    EXPECT_EQ(Server::isInstalled(), c.installed);
    EXPECT_EQ(Server::isConnected(), c.connected);
    if (c.box) {
      ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
      EXPECT_EQ(plat::RecordedBoxes()[0].text, c.box);
      EXPECT_EQ(plat::RecordedBoxes()[0].caption, "LanguageTranslationServer::install:");
    } else {
      EXPECT_TRUE(plat::RecordedBoxes().empty());
    }
    // Whatever went wrong, a text is simply not sent.
    if (!c.connected) {
      // "deu" is accepted as a language, since the user reads "enu", so the -1 comes from
      // translate itself and not from the helper's refusal, which would be -2.
      EXPECT_EQ(Translate("deu", u"Hallo"), -1);
    }
  }
}

// Zero and an unset name mean "use the default", which is in place once install returns. No engine
// has to listen on the default port, since the test checks the stored values and not the
// connection.
TEST_F(TranslationClient, ZeroAddressAndPortAndNoNameTakeTheDefaults) {
  Server::enable();
  Server::setAddress(0, 0);
  Server::install();
  EXPECT_EQ(Server::address(), kLoopback);
  EXPECT_EQ(Server::port(), 28888);
  EXPECT_EQ(Server::translatorName(), "Systran");
  Server::uninstall();
  EXPECT_EQ(Server::translatorName(), "");
}

TEST_F(TranslationClient, TheDirectivesReachTheClient) {
  DataServices& data = DataServicesSlot::Get();
  data.SetTranslationServer(kLoopback, engine.port());
  data.SetTranslatorName("Babel");
  // The marker has 19 characters, so the last four, "fXYZ", are cut off.
  data.SetNFWMarker("0123456789abcdefXYZ");
  data.SetTranslationAutomatic(false, true);
  EXPECT_EQ(Server::port(), engine.port());
  EXPECT_EQ(Server::marker(), "0123456789abcde") << "at most 15 characters";
  EXPECT_FALSE(TranslationEnabled());
  EXPECT_TRUE(Server::manualOffered());
  // The variable starts on, but no configuration file names the client.
  g_Config.translationServer = 1;
  LanguageManager::setUserLanguageCodeString("deu");
  StartTranslationServer();
  // Put back at once, because the configuration is global and the fixture's SetUp does not set
  // this variable.
  g_Config.translationServer = 0;
  EXPECT_FALSE(Server::isInstalled());
  EXPECT_FALSE(Server::isConnected());
  EXPECT_STREQ(Server::userLanguageCode(), "deu");
}

// The rows build on each other, as a refused code leaves the former target standing: "en" is too
// short and keeps the "deu" of the row before. With the user at "eng", both "enu" and "ENA" are
// refused, so the third letter and the case do not matter. A longer code is cut to three letters,
// "fraXYZ" to "fra".
TEST_F(TranslationClient, LanguagesOfTheUserAreNotTranslated) {
  Connect("eng");
  struct Case {
    const char* code;
    bool accepted;
    const char* target;   // after the call
  } cases[] = {
      {nullptr, false, ""}, {"", false, ""},       {"enu", false, ""},   {"ENA", false, ""},
      {"deu", true, "deu"}, {"en", false, "deu"},  {"fraXYZ", true, "fra"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code ? c.code : "null");
    EXPECT_EQ(Server::setTargetLanguageCode(c.code), c.accepted);
    EXPECT_STREQ(Server::targetLanguageCode(), c.target);
  }
  // The user's language changes under a target already set: nothing goes.
  Server::setUserLanguageCode("FRC");
  // The null target keeps "fra", which was accepted for an English reader but now belongs to the
  // user's own language. So translate has to compare the two again at each call, not rely on the
  // check made when the target was set.
  EXPECT_EQ(Translate(nullptr, u"Bonjour"), -1);
  Idle();
  EXPECT_TRUE(engine.requests().empty());

  // The box count of one also shows that the refused codes above raised no box.
  Server::setUserLanguageCode(nullptr);
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text, "! ul. not setting user language code");
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "LanguageTranslationServer::setUserLanguageCode:");
}

TEST_F(TranslationClient, TheRequestRecordOnTheWire) {
  Connect("enu");
  EXPECT_EQ(Translate("fra", u"Hallo", 77, u"Tag: "), 1);
  EXPECT_EQ(Translate("deu", u"", 78), 2);
  ASSERT_TRUE(EngineRead(2));
  const shard::TranslationRequestRecord& r = engine.requests()[0];
  EXPECT_EQ(r.bytes, 24u) << "12 bytes and 5 units with their terminator";
  EXPECT_EQ(r.textId, 1);
  EXPECT_EQ(r.targetId, LanguageManager::getLanguageId("fra"));
  // A language travels as its id and the third letter of its code: "fra" gives 'a', "enu" and
  // "deu" give 'u'.
  EXPECT_EQ(r.targetLetter, 'a');
  EXPECT_EQ(r.sourceId, LanguageManager::getLanguageId("enu"));
  EXPECT_EQ(r.sourceLetter, 'u');
  EXPECT_EQ(r.text, u"Hallo");
  // An empty text is still sent, as the 12 bytes and a terminator of 2.
  EXPECT_EQ(engine.requests()[1].bytes, 14u);
  EXPECT_EQ(engine.requests()[1].targetLetter, 'u');
  EXPECT_TRUE(engine.faults().empty());

  // Each answer goes to its own requester, the prefix before the text.
  ASSERT_TRUE(AnswersCome(2));
  EXPECT_EQ(g_answers[0].user, this);
  EXPECT_EQ(g_answers[0].second, 77u);
  EXPECT_EQ(g_answers[0].prefix, u"Tag: ");
  EXPECT_EQ(g_answers[0].text, u"Tag: [a] Hallo");
  EXPECT_EQ(g_answers[1].second, 78u);
  EXPECT_EQ(g_answers[1].prefix, u"(none)");
  EXPECT_EQ(g_answers[1].text, u"[u] ");
  // Answered requests stay, marked, with their results.
  ASSERT_EQ(Server::requests().size(), 2u);
  // New requests are put at the front, so this is the second one, with the empty text.
  EXPECT_TRUE(Server::requests().front().answered);
  EXPECT_EQ(Server::requests().front().result, u"[u] ");
}

TEST_F(TranslationClient, AnswersAreMatchedByTextIdHoweverTheyTravel) {
  struct Case {
    const char* what;
    bool split, join;
    std::chrono::milliseconds delay;
  } cases[] = {
      {"one send each", false, false, std::chrono::milliseconds(0)},
      {"a few bytes at a time", true, false, std::chrono::milliseconds(0)},
      {"all in one send", false, true, std::chrono::milliseconds(0)},
      {"late", false, false, std::chrono::milliseconds(150)},
  };
  Connect();
  uint32_t second = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_answers.clear();
    // All three settings are made for each case, so none carries over from the case before.
    engine.SplitReplies(c.split);
    engine.JoinReplies(c.join);
    engine.SetDelay(c.delay);
    const uint32_t first = second;
    for (const char16_t* text : {u"Wo ist die Bank?", u"eins", u"zwei"}) Translate("deu", text, second++);
    ASSERT_TRUE(AnswersCome(3));
    EXPECT_EQ(g_answers[0].text, u"Where is the bank?");
    EXPECT_EQ(g_answers[1].text, u"[u] eins");
    EXPECT_EQ(g_answers[2].text, u"[u] zwei");
    // The numbers run on through the cases: the first expects 0, 1, 2 and the second 3, 4, 5. An
    // answer left over from an earlier case would show here.
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(g_answers[i].second, first + i);
  }

  // Answers in another order than asked still find their requesters.
  engine.Hold(true);
  g_answers.clear();
  const size_t before = engine.requests().size();
  const int32_t a = Translate("deu", u"a", 100);
  const int32_t b = Translate("deu", u"b", 200);
  // Four cases of three texts make 12 earlier requests, so this waits for 14. The engine holds its
  // own replies, and the two built by hand go out with the later request first.
  ASSERT_TRUE(EngineRead(before + 2));
  engine.SendRaw(shard::BuildTranslationReply(b, u"B"));
  engine.SendRaw(shard::BuildTranslationReply(a, u"A"));
  ASSERT_TRUE(AnswersCome(2));
  EXPECT_EQ(g_answers[0].second, 200u);
  EXPECT_EQ(g_answers[0].text, u"B");
  EXPECT_EQ(g_answers[1].second, 100u);
  EXPECT_EQ(g_answers[1].text, u"A");
}

int g_askAgain = 0;
// Calls translate from inside the delivery of an answer, so the client's list of requests grows
// while the client is still busy with one of them.
void AskAgain(void* user, uint32_t second, const char16_t* prefix, const char16_t* text) {
  Record(user, second, prefix, text);
  // The count is tested before it is lowered: with 1, the first answer asks again and leaves 0,
  // and the second answer stops the chain.
  if (g_askAgain-- > 0) Server::translate(nullptr, u"noch einmal", AskAgain, user, second + 1);
}

TEST_F(TranslationClient, AnAnswerMayAskForAnother) {
  Connect();
  g_askAgain = 1;
  ASSERT_TRUE(Server::setTargetLanguageCode("deu"));
  // Called directly, since the Translate helper would pass Record as the callback.
  Server::translate(nullptr, u"einmal", AskAgain, this, 1);
  ASSERT_TRUE(AnswersCome(2));
  EXPECT_EQ(g_answers[0].text, u"[u] einmal");
  EXPECT_EQ(g_answers[1].text, u"[u] noch einmal");
  EXPECT_EQ(g_answers[1].second, 2u);
}

TEST_F(TranslationClient, AHeldAnswerKeepsTheCallerWaitingUntilItComes) {
  Connect();
  engine.Hold(true);
  ASSERT_EQ(Translate("deu", u"Hallo"), 1);
  ASSERT_TRUE(EngineRead(1));
  Idle();
  EXPECT_TRUE(g_answers.empty());
  EXPECT_FALSE(Server::requests().front().answered);
  // Letting go sends the reply the engine has kept back; the request is not asked again.
  engine.Hold(false);
  ASSERT_TRUE(AnswersCome(1));
  EXPECT_EQ(g_answers[0].text, u"[u] Hallo");
}

TEST_F(TranslationClient, AnAnswerGivenTwiceReplacesTheResultWithAWarning) {
  Connect();
  const int32_t id = Translate("deu", u"Hallo", 5, u"> ");
  ASSERT_TRUE(AnswersCome(1));
  // The answered request is still in the list, so its id matches once more: the callback runs a
  // second time and the stored prefix goes before the new text.
  engine.SendRaw(shard::BuildTranslationReply(id, u"Hello"));
  ASSERT_TRUE(AnswersCome(2));
  EXPECT_STREQ(KOReport::lastText(), "LanguageTranslationServer::Packet::update: Packet already translated!\n");
  EXPECT_EQ(g_answers[1].text, u"> Hello");
  EXPECT_EQ(Server::requests().front().result, u"> Hello");
}

TEST_F(TranslationClient, AnAnswerOfNoRequestIsASystemMessage) {
  Connect();
  engine.SendRaw(shard::BuildTranslationReply(4242, u"Nobody asked"));
  // An id that matches no request has no callback to go to, so the text appears in the journal,
  // which the test can wait on.
  ASSERT_TRUE(PumpUntil([] { return !JournalLines().empty(); }));
  EXPECT_EQ(JournalLines(), std::vector<std::string>{"Nobody asked"});
  ASSERT_NE(TextManager::Newest(), nullptr);
  EXPECT_EQ(TextManager::Newest()->hue, 946u);
  EXPECT_TRUE(g_answers.empty());
}

TEST_F(TranslationClient, GarbageIsDroppedAndTheNextAnswerStillArrives) {
  Connect();
  engine.Hold(true);
  const int32_t id = Translate("deu", u"Hallo", 9);
  ASSERT_TRUE(EngineRead(1));
  // As much as a reply may hold, without a terminator anywhere: the stream
  // has no record in it and is dropped whole.
  engine.SendRaw(std::vector<uint8_t>(Server::kMaxReply, 0x41));
  // The report is awaited before the proper reply is sent; sent earlier, its bytes could join the
  // garbage and be dropped with it.
  ASSERT_TRUE(PumpUntil([] { return strstr(KOReport::lastText(), "without its terminator") != nullptr; }));
  EXPECT_TRUE(g_answers.empty());
  engine.SendRaw(shard::BuildTranslationReply(id, u"Hello"));
  ASSERT_TRUE(AnswersCome(1));
  EXPECT_EQ(g_answers[0].text, u"Hello");
  EXPECT_TRUE(Server::isConnected());
}

// Runs once with an orderly close and once with a reset, and both must end alike: each waiting
// callback gets its original text, with its prefix if it had one, so no line is lost.
TEST_F(TranslationClient, AnEngineThatGoesAwayHandsTheWaitingTextsBackUntranslated) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    Server::resetForTests();
    g_answers.clear();
    Connect();
    engine.Hold(true);
    // The second round starts with the 2 requests of the first, and so waits for 4.
    const size_t before = engine.requests().size();
    Translate("deu", u"eins", 1, u"A: ");
    Translate("deu", u"zwei", 2);
    ASSERT_TRUE(EngineRead(before + 2));
    engine.Disconnect(reset);
    ASSERT_TRUE(AnswersCome(2));
    EXPECT_FALSE(Server::isConnected());
    EXPECT_EQ(g_answers[0].text, u"A: eins");
    EXPECT_EQ(g_answers[1].text, u"zwei");
    EXPECT_NE(strstr(KOReport::lastText(), "the engine closed the connection"), nullptr);
    // From then on the callers show their texts themselves.
    EXPECT_EQ(Translate("deu", u"drei"), -1);
    engine.Hold(false);
  }
}

TEST_F(TranslationClient, TheTextIdWrapsBackToOneWithAWarning) {
  Connect();
  // INT_MAX itself is still given out without a warning. The next id would overflow, so counting
  // restarts at 1, with one box, and ids stay clear of the negative results that mean "not sent".
  Server::setNextIdForTests(INT_MAX);
  EXPECT_EQ(Translate("deu", u"a"), INT_MAX);
  EXPECT_TRUE(plat::RecordedBoxes().empty());
  EXPECT_EQ(Translate("deu", u"b"), 1);
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text, "Warning. Text Id has wrapped. Restarting at id=1.");
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "LanguageTranslationServer::Packet::generateId:");
  EXPECT_EQ(Translate("deu", u"c"), 2);
  ASSERT_TRUE(AnswersCome(3));
  EXPECT_EQ(g_answers[1].text, u"[u] b");
}

TEST_F(TranslationClient, AnsweredRequestsAreKeptUpToALimitAndWaitingOnesAlways) {
  Connect();
  engine.Hold(true);
  // With 40 requests over the limit, the full list stands while nothing is answered. Once all are,
  // the 40 oldest, numbered 0 to 39, are gone and number 40 is the last in the list.
  const size_t n = Server::kKeptRequests + 40;
  for (size_t i = 0; i < n; ++i) Translate("deu", u"x", uint32_t(i));
  EXPECT_EQ(Server::requests().size(), n) << "none answered yet";
  engine.Hold(false);
  ASSERT_TRUE(AnswersCome(n));
  EXPECT_EQ(Server::requests().size(), Server::kKeptRequests);
  EXPECT_EQ(Server::requests().back().secondValue, 40u) << "the oldest answered went first";
}

TEST_F(TranslationClient, UninstallEndsTheConnectionAndTheClient) {
  Connect();
  Server::uninstall();
  EXPECT_FALSE(Server::isInstalled());
  EXPECT_FALSE(Server::isConnected());
  EXPECT_STREQ(Server::userLanguageCode(), "");
  // The engine learns of the closed connection only in its own turns.
  EXPECT_TRUE(PumpUntil([&] { return !engine.connected(); }));
  EXPECT_EQ(Translate("deu", u"Hallo"), -1);
  // A second uninstall and an update without a client must both do nothing; the test passes if
  // they simply return.
  Server::uninstall();
  Server::Packet::update();
}

// Incoming speech, as the dispatcher delivers it.
std::vector<uint8_t> Speech(uint32_t serial, uint8_t type, const char* language, const std::u16string& text) {
  ByteWriter w;
  w.U8(0xAE);
  // The length counts the whole packet: 3 for the command byte and the length itself, 4 for the
  // serial, 7 for the four numbers after it, 4 for the language, 30 for the name, and the text
  // with its terminator. For the 16 characters of "Wo ist die Bank?" that is 48 + 34 = 82.
  w.U16BE(uint16_t(3 + 4 + 2 + 1 + 2 + 2 + 4 + 30 + 2 * (text.size() + 1)));
  w.U32BE(serial);
  w.U16BE(400);
  w.U8(type);
  w.U16BE(0x22);
  w.U16BE(3);
  w.FixedString(language, 4);
  w.FixedString("Wanderer", 30);
  for (char16_t u : text) w.U16BE(u);
  w.U16BE(0);
  return ToBytes(w.bytes());
}

TEST_F(TranslationClient, SpeechInAnotherLanguageIsShownTranslatedOverItsSpeaker) {
  Connect("enu");
  CMobile* wanderer = MakeMobile(0x2001, 300, 200);
  struct Case {
    const char* what;
    bool automatic;
    uint8_t type;
    const char* language;
    bool sent;
    const char* shown;   // over the speaker when the speech arrives
  } cases[] = {
      {"foreign speech waits for its translation", true, 0, "DEU", true, ""},
      {"the user's own language is shown at once", true, 0, "ENU", false, "Wo ist die Bank?"},
      {"automatic translation off", false, 0, "DEU", false, "Wo ist die Bank?"},
      {"a stand-alone text is not translated", true, 7, "DEU", false, "Wo ist die Bank?"},
      {"a look at an object is not translated", true, 6, "DEU", false, "Wo ist die Bank?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same speaker serves all cases, so the texts over it are removed first; one left from an
    // earlier case would satisfy the checks below too early.
    wanderer->RemoveLooseBarks();
    const size_t asked = engine.requests().size();
    Server::setAutomatic(c.automatic, !c.automatic);
    Deliver(Speech(0x2001, c.type, c.language, u"Wo ist die Bank?"));
    // Nothing may appear yet for speech sent to the engine, as the original would otherwise stand
    // beside its translation.
    EXPECT_EQ(wanderer->barks ? BarkText(wanderer->barks) : "", c.shown);
    if (!c.sent) {
      Idle();
      EXPECT_EQ(engine.requests().size(), asked);
      continue;
    }
    ASSERT_TRUE(PumpUntil([&] { return wanderer->barks != nullptr; }));
    EXPECT_EQ(BarkText(wanderer->barks), "Where is the bank?");
    // The translated text takes the highlight hue, not the 0x22 that the packet carried.
    EXPECT_EQ(wanderer->barks->hue, CBarkGump::kHighlightHue);
    EXPECT_EQ(JournalLines().back(), "Wanderer: Where is the bank?");
  }
}

}  // namespace
}  // namespace speechtest
