// Speech on the road a user takes, against the loopback shard: in the world
// the demo's mobile speaks over its head, a localised message and a system
// message appear at the lower left; the player types a line that holds a
// keyword and presses Enter; the request goes out in the keyword form, the
// shard's echo shows over the player's head and every text lands in the
// journal, which the player scrolls with its arrow. Pictures of each screen
// are kept.
#include <chrono>
#include <thread>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/Presentation.h"
#include "comm/InputWindow.h"
#include "comm/TextManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/MouseManager.h"
#include "menus/TextGump.h"
#include "net/PacketManager.h"
#include "windows/BarkGump.h"
#include "windows/InputGump.h"
#include "world/Mobile.h"
#include "tools/shard/ShardSpeech.h"
#include "world/WorldLists.h"
#include "support/FrameDriver.h"

namespace {

using namespace test::road;

constexpr uint8_t kSpeechRequest = 0xAD;
constexpr uint32_t kDemoMobile = 0x00001002;

std::string OverheadOf(uint32_t serial) {
  CDynamicObj* o = FindObjectBySerial(serial);
  if (!o || !o->barks) return "";
  CBarkGump* b = o->barks;
  if (b->IsAsciiText()) return b->text;
  std::string narrow;
  for (char16_t c : static_cast<CUnicodeBarkGump*>(b)->wide) narrow += c < 0x80 ? char(c) : '?';
  return narrow;
}

class SpeechRoad : public RoadFixture {};

TEST_F(SpeechRoad, ALineTypedInTheWorldIsSpokenEchoedAndJournaled) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "");
  enum class Step { Arriving, Typing, Sent, Echoed, Journal, Done } step = Step::Arriving;
  int stepFrame = 0;
  std::string mobileSaid, playerSaid;
  bool sawTypingLine = false;
  CTextGump* journal = nullptr;
  const JournalEntry* journalTop = nullptr;
  bool followedNewest = false, scrolledAway = false;
  auto next = [&](Step s) {
    step = s;
    stepFrame = player.frames();
  };
  test::DriveFrames([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    const RoadScreen screen = player.Frame();
    const int since = player.frames() - stepFrame;
    if (screen == RoadScreen::World) switch (step) {
        case Step::Arriving:
          if (JournalHas("Brenna: Hail, traveller!") && JournalHas("Brenna: Fine weather for a walk.") &&
              JournalHas("Brenna has 42 coins.") && JournalHas("[System]: The loopback shard greets you.")) {
            mobileSaid = OverheadOf(kDemoMobile);
            next(Step::Typing);
          }
          break;
        case Step::Typing:
          if (since == RoadPlayer::kLookFrames) {
            KeepShownFrame("speech-1-demo-talk");
            plat::InjectText(u"Which way to the BANK?");
          }
          if (since == 2 * RoadPlayer::kLookFrames) {
            sawTypingLine = g_InputWindow && g_InputWindow->inputGump && g_InputWindow->inputGump->width > 50;
            KeepShownFrame("speech-2-typing-line");
            PressKey(plat::kKeyEnter);
            next(Step::Sent);
          }
          break;
        case Step::Sent:
          if (shard_->CountReceived(kSpeechRequest) > 0 && JournalHas("Aldric: Which way to the BANK?")) {
            playerSaid = OverheadOf(WorldLists::player ? WorldLists::player->serial() : 0);
            next(Step::Echoed);
          }
          break;
        case Step::Echoed:
          if (since == RoadPlayer::kLookFrames) {
            KeepShownFrame("speech-3-echo-over-player");
            journal = new CTextGump(340, 40);
            next(Step::Journal);
          }
          break;
        case Step::Journal:
          if (since == RoadPlayer::kLookFrames) {
            KeepShownFrame("speech-4-journal");
            journalTop = journal->firstVisible;
            followedNewest = !journal->IsScrolledAway();
            // The up arrow, clicked where it is drawn.
            int32_t ax = 249 + 4, ay = 56 + 4;
            journal->GumpToScreenCoords(&ax, &ay);
            ClickAt(ax, ay);
          }
          if (since == 2 * RoadPlayer::kLookFrames) {
            KeepShownFrame("speech-5-journal-scrolled");
            scrolledAway = journal->IsScrolledAway();
            next(Step::Done);
          }
          break;
        case Step::Done: break;
      }
    if (step == Step::Done || player.frames() > 30000) {
      plat::Event e;
      e.type = plat::EventType::Close;
      plat::InjectEvent(e);
    }
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(step, Step::Done);
  EXPECT_EQ(mobileSaid, "Fine weather for a walk.");
  EXPECT_EQ(playerSaid, "Which way to the BANK?");
  EXPECT_TRUE(sawTypingLine);

  // The request: the keyword form with the bank's number, the text as typed.
  const std::vector<shard::ReceivedPacket> got = shard_->Received();
  const shard::ReceivedPacket* said = nullptr;
  for (const shard::ReceivedPacket& r : got)
    if (r.bytes[0] == kSpeechRequest) said = &r;
  ASSERT_NE(said, nullptr);
  const std::vector<uint8_t>& p = said->bytes;
  ASSERT_GE(p.size(), 15u);
  EXPECT_EQ(p[3], 0xC0);
  EXPECT_EQ((std::vector<uint8_t>(p.begin() + 12, p.begin() + 15)), (std::vector<uint8_t>{0x00, 0x10, 0x02}));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.data() + 15)), "Which way to the BANK?");
  // The journal opened on the newest texts; the arrow took it away from them.
  EXPECT_NE(journalTop, nullptr);
  EXPECT_TRUE(followedNewest);
  EXPECT_TRUE(scrolledAway);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

// The player's line is 8-bit (the demo's configuration leaves Unicode
// speech off): its Latin-1 letters go out as their bytes in a prompt's
// answer and stay in a note to self.
TEST_F(SpeechRoad, AnEightBitLineKeepsItsLatin1Letters) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "speech-8bit-");
  bool eightBit = false;
  std::vector<Step> steps = {
      {"a prompt",
       [&] {
         eightBit = g_InputWindow && !g_InputWindow->unicode;
         Say(u"rename");
         return true;
       },
       [] { return g_PendingPrompt.pending; }},
      {"answer it", [] { Say(u"Caf\u00e9"); return true; },
       [this] { return !ReceivedOf(*shard_, 0x9A).empty(); }},
      {"a note to self", [] { Say(u"/caf\u00e9 au lait"); return true; },
       [] { return JournalHas("Note to self: caf\xe9 au lait"); }},
  };
  StepRunner run(std::move(steps), "speech-8bit-");
  PlaySteps(player, run, 30000);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  EXPECT_TRUE(eightBit);
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());

  // The answer: serial, prompt id and response 1, then the text's bytes.
  const std::vector<shard::Packet> answers = ReceivedOf(*shard_, 0x9A);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(std::string(answers[0].begin() + 15, answers[0].end()), std::string("Caf\xe9", 5));
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

// A mobile's 8-bit speech that gives no name still stands over it.
TEST_F(SpeechRoad, EightBitSpeechWithoutANameIsShown) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "speech-nameless-");
  std::vector<Step> steps = {
      {"she mutters", [] { Say(u"mutter"); return true; },
       [] { return OverheadOf(kDemoMobile) == shard::kDemoMutter; }},
  };
  StepRunner run(std::move(steps), "speech-nameless-");
  PlaySteps(player, run, 30000);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_EQ(run.reached().size(), run.size()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
