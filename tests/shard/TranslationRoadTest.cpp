// Translation on the road a user takes: the configuration names a local
// engine (the shard's stand-in, on a free port), the real start-up connects
// to it, the player walks into the world and says "translate"; a visitor
// steps up and greets in another language, the client hands the greeting to
// the engine and shows the answer over the visitor and in the journal. Then
// the engine holds its answer to the next greeting and goes away: the
// greeting is shown as it was said. Pictures of each screen are kept.
#include <chrono>
#include <thread>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "comm/TextManager.h"
#include "data/LanguageManager.h"
#include "data/LanguageTranslationServer.h"
#include "gumps/MouseManager.h"
#include "windows/BarkGump.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"
#include "tools/shard/ShardTranslation.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr uint8_t kSpeechRequest = 0xAD;

std::string Narrow(const std::u16string& wide) {
  std::string out;
  for (char16_t c : wide) out += c < 0x80 ? char(c) : '?';
  return out;
}

bool JournalHas(const std::string& line) {
  for (JournalEntry* e = TextManager::Oldest(); e; e = e->next)
    if ((e->unicode ? Narrow(e->wide) : e->text) == line) return true;
  return false;
}

// The newest text over the object, and its hue.
std::pair<std::string, uint16_t> Overhead(uint32_t serial) {
  CDynamicObj* o = FindObjectBySerial(serial);
  if (!o || !o->barks) return {"", 0};
  CBarkGump* b = o->barks;
  return {b->IsAsciiText() ? b->text : Narrow(static_cast<CUnicodeBarkGump*>(b)->wide), b->hue};
}

class TranslationRoad : public RoadFixture {
 protected:
  void SetUp() override {
    RoadFixture::SetUp();
    LanguageManager::setSystemLocaleForTests("en_US.UTF-8");
    ASSERT_TRUE(engine.Listen(0, nullptr));
    cfg = test::DemoInstallation() + "/ko.cfg";
    savedCfg = test::ReadText(cfg);
    std::string error;
    ASSERT_TRUE(shard::PointConfigAtEngine(cfg, engine.port(), &error)) << error;
  }
  void TearDown() override {
    test::WriteText(cfg, savedCfg);
    LanguageTranslationServer::resetForTests();
    LanguageManager::setSystemLocaleForTests(nullptr);
    RoadFixture::TearDown();
  }
  // Runs the program over the steps; the engine answers between the
  // client's frames.
  void PlayWithEngine(RoadPlayer& player, StepRunner& run) {
    PlaySteps(player, run, 30000);
    test::DriveFrames([this, frame = test::CurrentFrameStep()] {
      engine.Serve(0);
      frame();
    });
    EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  }
  shard::TranslationEngine engine;
  std::string cfg, savedCfg;
};

TEST_F(TranslationRoad, AForeignGreetingIsShownTranslatedAndUntranslatedOnceTheEngineIsGone) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "translation-road-");
  bool connectedAtStart = false;
  std::pair<std::string, uint16_t> translated, untranslated;
  std::vector<Step> steps = {
      {"greeting translated",
       [&] {
         connectedAtStart = LanguageTranslationServer::isConnected() && engine.connected();
         Say(u"translate");
         return true;
       },
       [&] {
         translated = Overhead(shard::kDemoVisitor);
         return translated.first == "Good day, traveller!";
       }},
      {"greeting held",
       [&] {
         engine.Hold(true);
         Say(u"translate");
         return true;
       },
       [&] { return engine.requests().size() == 2 && Overhead(shard::kDemoVisitor) == translated; }},
      {"engine gone",
       [&] {
         engine.Disconnect(false);
         return true;
       },
       [&] {
         untranslated = Overhead(shard::kDemoVisitor);
         return untranslated.first == "Guten Tag, Reisender!";
       }},
  };
  StepRunner run(steps, "translation-road-");
  PlayWithEngine(player, run);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped after " << run.reached().size() << " steps";
  EXPECT_TRUE(connectedAtStart) << "the start-up connects to the configured engine";

  // The greeting went to the engine as the visitor said it, from the
  // user's language to the visitor's.
  ASSERT_EQ(engine.requests().size(), 2u);
  const shard::TranslationRequestRecord& asked = engine.requests()[0];
  EXPECT_EQ(asked.text, shard::kDemoVisitorGreeting);
  EXPECT_EQ(asked.targetLetter, 'u');
  EXPECT_EQ(asked.sourceLetter, 'u');
  EXPECT_EQ(asked.textId, 1);
  EXPECT_EQ(engine.requests()[1].textId, 2);
  EXPECT_TRUE(engine.faults().empty());

  EXPECT_EQ(translated.second, CBarkGump::kHighlightHue);
  EXPECT_TRUE(JournalHas("Wanderer: Good day, traveller!"));
  EXPECT_TRUE(JournalHas("Wanderer: Guten Tag, Reisender!"));
  EXPECT_GE(shard_->CountReceived(kSpeechRequest), 2u);
  // The end of the program ended the client.
  EXPECT_FALSE(LanguageTranslationServer::isInstalled());
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

// With translation on request only, the visitor's greeting is shown as it
// was said; a click on it hands it to the engine, and the answer stands
// over the visitor.
TEST_F(TranslationRoad, AClickOnAForeignGreetingHandsItToTheEngine) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "translation-click-");
  std::pair<std::string, uint16_t> translated;
  std::vector<Step> steps = {
      {"greeting as said",
       [] {
         LanguageTranslationServer::setAutomatic(false, true);
         Say(u"translate");
         return true;
       },
       [] { return Overhead(shard::kDemoVisitor).first == "Guten Tag, Reisender!"; }},
      {"click the greeting",
       [] {
         int32_t x = 0, y = 0;
         if (!BarkPointOf(shard::kDemoVisitor, &x, &y)) return false;
         ClickAt(x, y);
         return true;
       },
       [&] {
         translated = Overhead(shard::kDemoVisitor);
         return translated.first == "Good day, traveller!";
       }},
  };
  StepRunner run(steps, "translation-click-");
  PlayWithEngine(player, run);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  // Only the click asked: the greeting as the visitor said it.
  ASSERT_EQ(engine.requests().size(), 1u);
  EXPECT_EQ(engine.requests()[0].text, shard::kDemoVisitorGreeting);
  EXPECT_EQ(translated.second, CBarkGump::kHighlightHue);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
