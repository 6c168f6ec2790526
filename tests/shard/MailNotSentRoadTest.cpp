// A mail written while the messenger connection goes down, on the road a
// user takes: Brenna's letter answered, the server drops the connection
// before Send; the compose window stays and says "The message could not be
// sent."; "report" then makes the game server ask for a help mail, which
// cannot go either, and the journal says so. A minute later the client is
// connected again and Send goes: the stand-in receives the reply once, and
// nothing of what was refused came through the new connection.
#include <initializer_list>

#include "MessengerRoadFixture.h"
#include "RoadSteps.h"
#include "comm/MailStore.h"
#include "comm/MessengerBoxes.h"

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

// Send pressed on the server's refusal: the notice, then its OK.
std::vector<Step> RefusedSendSteps() {
  return {
      {"send refused", [] { return PressSend(); }, [] { return OpenCompose() && NotSentNotice(); }},
      {"the notice read",
       [] {
         OkBox* notice = NotSentNotice();
         if (!notice || !notice->buttons[kHtmlOk]) return false;
         ClickOn(notice->buttons[kHtmlOk]);
         return true;
       },
       [] { return OpenCompose() && !NotSentNotice(); }},
  };
}

// Send pressed on a connection that takes it: the window goes with the mail.
Step SentStep(const shard::MessengerStandIn& messenger) {
  return {"the reply sent", [] { return PressSend(); },
          [&messenger] { return !MessengerComposeWindow && messenger.sent().size() == 1; }};
}

std::vector<Step> Joined(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const std::vector<Step>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

class MailNotSentRoad : public MessengerRoadFixture {};

TEST_F(MailNotSentRoad, AMailTheDroppedConnectionCannotTakeStaysAndGoesAfterTheReconnect) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "mail-not-sent-road-");
  size_t linesAtDrop = 0;
  StepRunner run(Joined({ReplyToTheMarketSteps(u"I will bring them."),
                         {{"the server drops the connection",
                           [&] {
                             messenger.Disconnect(false);
                             return true;
                           },
                           [&] {
                             if (!gGMSSock || gGMSSock->IsOpen()) return false;
                             linesAtDrop = messenger.lines().size();
                             return true;
                           }}},
                         RefusedSendSteps(),
                         {{"report refused",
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
                          SentStep(messenger)}}),
                 "mail-not-sent-road-");
  PlaySteps(player, run, kGiveUpFrames, [&] { messenger.Serve(0); });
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

// The mail server goes away for good minutes: the compose window keeps the
// reply and says it could not be sent, a retry a minute later finds nothing
// listening, and once the server is back a minute after that the client
// connects again and Send reaches it.
TEST_F(MailNotSentRoad, AServerThatWentAwayIsReachedAgainOnceItIsBack) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "mail-server-back-road-");
  int64_t attemptBefore = 0;
  StepRunner run(Joined({ReplyToTheMarketSteps(u"I will bring them."),
                         {{"the server goes away",
                           [&] {
                             messenger.GoAway();
                             return true;
                           },
                           [] { return gGMSSock && !gGMSSock->IsOpen(); }}},
                         RefusedSendSteps(),
                         {{"a minute later nobody answers",
                           [&] {
                             attemptBefore = gGMSockLastAttempt;
                             plat::AdvanceVirtualClock(kMinuteMs);
                             return true;
                           },
                           [&] {
                             return gGMSockLastAttempt > attemptBefore && gGMSSock && !gGMSSock->lookingUp() &&
                                    !gGMSSock->IsOpen();
                           }},
                          {"the server back a minute later",
                           [&] {
                             if (!messenger.Listen(messenger.port(), nullptr)) return false;
                             plat::AdvanceVirtualClock(kMinuteMs);
                             return true;
                           },
                           [&] { return messenger.connections() == 2 && IsGMSockConnected(); }},
                          SentStep(messenger)}}),
                 "mail-server-back-road-");
  PlaySteps(player, run, kGiveUpFrames, [&] { messenger.Serve(0); });
  ASSERT_TRUE(RunProgram(run));
  ASSERT_EQ(messenger.sent().size(), 1u);
  EXPECT_EQ(messenger.sent()[0].subject, u"Re: The market");
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
