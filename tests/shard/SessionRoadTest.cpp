// A whole session in the program a user runs, against the loopback shard
// that keeps the client's files, by injected input only: the login screens,
// then in the world the paperdoll and the backpack opened, the candle moved
// in the backpack, a word said, two ingots bought, war mode and a blow at the
// foe through the target cursor, a spell cast from the spellbook, the
// almanac read, and the close, which logs out (the request answered before
// the program ends). The shard checks every client packet and reports none
// malformed, the client's log none "not valid"; a picture of every step
// stays beside the test program (pictures/session-*.bmp).
#include <string>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadLog.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "app/ServerConfigFiles.h"
#include "menus/ShopGump.h"
#include "tools/shard/ShardEnvironment.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 60000;
constexpr uint32_t kLogoutAnswerDelayMs = 300;
// Frames between the logout request and its picture, so that the waiting
// box is drawn.
constexpr int kLogoutPictureFrames = 3;

class SessionRoad : public RoadFixture {
 protected:
  void TearDown() override {
    ServerConfigFiles::Reset();
    RoadFixture::TearDown();
  }
};

TEST_F(SessionRoad, LogInOpenMoveTalkBuyFightCastReadAndLogOut) {
  // The logout's answer waits a while, so that the screen shows the program
  // waiting for it.
  shard::ShardOptions options = StoredConfigOptions(shard::RelayPath::NewConnection);
  options.script.responders.erase(0xD1);
  options.script.steps.push_back(shard::Expect(0xD1, {shard::FieldEquals("logout", 1, 1, 1)}));
  options.script.steps.push_back(shard::Wait(kLogoutAnswerDelayMs));
  options.script.steps.push_back(shard::Send(shard::BuildLogoutReply()));
  StartShard(std::move(options));
  RoadPlayer player(shard_->loginPort(), "session-");
  // Its windows open under where the menu bar would stand.
  player.HideMenubar();
  StepRunner run(SessionSteps(*shard_), "session-");
  // The close after the last step logs out: the screen is kept while the
  // program waits for the answer.
  int logoutFrames = 0;
  PlaySteps(player, run, kFrameLimit, [&] {
    if (shard_->CountReceived(0xD1) == 0 || ++logoutFrames != kLogoutPictureFrames) return;
    KeepShownFrame("session-" + std::to_string(StepPace{}.firstNumber + int(run.size())) + "-log-out");
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());

  // Nothing the client sent was malformed (the fixture fails the test for
  // any other report too).
  for (const shard::ShardReport& r : shard_->Reports())
    EXPECT_NE(r.kind, shard::ReportKind::Malformed) << r.text << " [" << shard::HexBytes(r.bytes) << "]";

  // The candle lifted whole and put down in the backpack.
  const std::vector<Packet> lifts = ReceivedOf(*shard_, 0x07);
  ASSERT_EQ(lifts.size(), 1u);
  EXPECT_EQ(U32At(lifts[0], 1), shard::kDemoCandle);
  EXPECT_EQ(U16At(lifts[0], 5), 1);
  const std::vector<Packet> drops = ReceivedOf(*shard_, 0x08);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_EQ(U32At(drops[0], 1), shard::kDemoCandle);
  EXPECT_EQ(U32At(drops[0], 10), shard::kDemoBackpack);
  // Two ingots bought from the merchant.
  const std::vector<Packet> purchases = ReceivedOf(*shard_, 0x3B);
  ASSERT_EQ(purchases.size(), 1u);
  ExpectIngotsBought(purchases[0], 2);
  // War and peace, and the target reply naming the foe.
  const std::vector<Packet> war = ReceivedOf(*shard_, 0x72);
  ASSERT_EQ(war.size(), 2u);
  EXPECT_EQ(war[0][1], 1);
  EXPECT_EQ(war[1][1], 0);
  const std::vector<Packet> targets = ReceivedOf(*shard_, 0x6C);
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(U32At(targets[0], 2), shard::kDemoTargetCursor);
  EXPECT_EQ(U32At(targets[0], 7), shard::kDemoFoe);
  // One spell cast: the first of the third circle.
  const std::vector<shard::CastRequest> casts = Casts(*shard_);
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(casts[0].spell, 17);
  // The almanac's pages asked for as its spreads showed them.
  std::vector<uint16_t> pages;
  for (const Packet& p : ReceivedOf(*shard_, 0x66))
    if (U32At(p, 3) == shard::kDemoAlmanac) pages.push_back(U16At(p, 9));
  EXPECT_EQ(pages, (std::vector<uint16_t>{1, 2, 3}));
  // The close logged out: one request, followed only by the status bars'
  // closing as the answer took the windows down.
  EXPECT_EQ(shard_->CountReceived(0xD1), 1u);
  EXPECT_GE(logoutFrames, kLogoutPictureFrames) << "the program waited for the answer";
  bool loggedOut = false;
  for (const shard::ReceivedPacket& p : shard_->Received()) {
    if (loggedOut && p.bytes[0] != 0x73) {
      EXPECT_TRUE(p.bytes.size() >= 5 && p.bytes[0] == 0xBF && p.bytes[4] == 0x0C) << shard::HexBytes(p.bytes);
    }
    loggedOut = loggedOut || p.bytes[0] == 0xD1;
  }
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
  EXPECT_TRUE(plat::RecordedBoxes().empty());
  // No walk met a window or an object on its way out.
  const std::vector<std::string> notValid = NotValidReports();
  EXPECT_TRUE(notValid.empty()) << notValid.size() << " reports, the first: " << notValid.front();
}

}  // namespace
