// A mail written while the messenger connection goes down, on the road a
// user takes: Brenna's letter answered, the server drops the connection
// before Send; the compose window stays and says "The message could not be
// sent."; "report" then makes the game server ask for a help mail, which
// cannot go either, and the journal says so. A minute later the client is
// connected again and Send goes: the stand-in receives the reply once, and
// nothing of what was refused came through the new connection.
#include <chrono>
#include <thread>

#include "MessengerRoadFixture.h"
#include "RoadSteps.h"
#include "comm/MailStore.h"
#include "comm/MessengerBoxes.h"
#include "gumps/MouseManager.h"

namespace {

using namespace test::road;

constexpr int kGiveUpFrames = 30000;
constexpr uint32_t kMinuteMs = 61 * 1000;

// The notice the compose window shows, or null.
OkBox* NotSentNotice() {
  MessengerComposeGump* compose = OpenCompose();
  for (CGump* c = compose ? compose->firstChild : nullptr; c; c = c->next)
    if (auto* box = dynamic_cast<OkBox*>(c); box && box->prompt == kMessengerNotSent) return box;
  return nullptr;
}

bool PressSend() {
  if (!OpenCompose() || !OpenCompose()->buttons[kHtmlSend]) return false;
  ClickOn(OpenCompose()->buttons[kHtmlSend]);
  return true;
}

class MailNotSentRoad : public MessengerRoadFixture {};

TEST_F(MailNotSentRoad, AMailTheDroppedConnectionCannotTakeStaysAndGoesAfterTheReconnect) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "mail-not-sent-road-");
  size_t linesAtDrop = 0;
  std::vector<Step> steps = ReplyToTheMarketSteps(u"I will bring them.");
  const std::vector<Step> rest = {
      {"the server drops the connection",
       [&] {
         messenger.Disconnect(false);
         return true;
       },
       [&] {
         if (!gGMSSock || gGMSSock->IsOpen()) return false;
         linesAtDrop = messenger.lines().size();
         return true;
       }},
      {"send refused", [] { return PressSend(); }, [] { return OpenCompose() && NotSentNotice(); }},
      {"the notice read",
       [] {
         OkBox* notice = NotSentNotice();
         if (!notice || !notice->buttons[kHtmlOk]) return false;
         ClickOn(notice->buttons[kHtmlOk]);
         return true;
       },
       [] { return OpenCompose() && !NotSentNotice(); }},
      {"report refused",
       [] {
         Say(u"report");
         return true;
       },
       [] { return JournalHas(kHelpMailNoConnection); }},
      {"a minute later",
       [] {
         plat::AdvanceVirtualClock(kMinuteMs);
         return true;
       },
       [&] { return messenger.connections() == 2 && IsGMSockConnected(); }},
      {"the reply sent", [] { return PressSend(); },
       [&] { return !MessengerComposeWindow && messenger.sent().size() == 1; }},
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  StepRunner run(steps, "mail-not-sent-road-");

  g_ManagerHooks.mouseUpdate = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    MouseManager::Update();
    messenger.Serve(0);
    if (run.Tick(player.Frame(), player) || player.frames() > kGiveUpFrames) CloseProgram();
  };
  ASSERT_TRUE(RunProgram(run));

  // Between the drop and the reconnect nothing reached the server; after
  // it, the reply alone, whole, and no help mail.
  ASSERT_EQ(messenger.sent().size(), 1u);
  EXPECT_EQ(messenger.sent()[0].subject, u"Re: The market");
  EXPECT_NE(messenger.sent()[0].body.find(u"I will bring them."), std::u16string::npos);
  EXPECT_EQ(messenger.mails().size(), 1u);
  EXPECT_EQ(messenger.mails()[0].find(u"Help Email"), std::u16string::npos);
  EXPECT_GT(linesAtDrop, 0u);
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
