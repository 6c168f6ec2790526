// The server's encoded command in the program a user runs, against the
// loopback shard, by injected input only: "automate" said in the world
// brings 0xD7 sub-command 17 with an integer, a byte string, a UTF-16 text
// and a nested list of two integers; the client decodes it and hands the
// whole tree to the automation library as request 9, once.
#include <string>
#include <vector>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "automation/AutomationServices.h"
#include "tools/shard/ShardAutomation.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;

struct Request {
  int id;
  EncodedValueArray values;
};

class RecordedRequests : public AutomationServices {
 public:
  std::vector<Request> requests;
  void HandRequest(int request, const EncodedValueArray& block) override { requests.push_back({request, block}); }
};

std::vector<uint8_t> Held(const EncodedValue& v) { return {v.bytes.Data(), v.bytes.Data() + v.bytes.Size()}; }

std::vector<uint8_t> LowFirst(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

class AutomateRoad : public RoadFixture {
 protected:
  void TearDown() override {
    AutomationServicesSlot::Set(nullptr);
    RoadFixture::TearDown();
  }
  RecordedRequests automation_;
};

TEST_F(AutomateRoad, SubCommand17ReachesTheLibraryAsItsValueTree) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "automate-");
  std::vector<Step> steps = {
      // The start-up installs the automation host: the recorder takes its
      // place once the client runs.
      {"automate",
       [this] {
         AutomationServicesSlot::Set(&automation_);
         Say(u"automate");
         return true;
       },
       [this] { return !automation_.requests.empty(); }},
  };
  StepRunner run(steps, "automate-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));

  ASSERT_EQ(automation_.requests.size(), 1u);
  EXPECT_EQ(automation_.requests[0].id, 9);
  const EncodedValueArray& v = automation_.requests[0].values;
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].type, kEncodedInteger);
  EXPECT_EQ(Held(v[0]), LowFirst(shard::kAutomateInteger));
  EXPECT_EQ(v[1].type, kEncodedBytes);
  EXPECT_EQ(Held(v[1]), shard::AutomateBytes());
  EXPECT_EQ(v[2].type, kEncodedBytes);
  const std::string utf8 = "Kestra \xC3\xA9t\xC3\xA9 \xE2\x86\x92 ok";
  EXPECT_EQ(Held(v[2]), std::vector<uint8_t>(utf8.begin(), utf8.end()));
  EXPECT_EQ(v[3].type, kEncodedList);
  EXPECT_EQ(v[3].bytes.Size(), 0u);
  ASSERT_EQ(v[3].children.size(), 2u);
  EXPECT_EQ(Held(v[3].children[0]), LowFirst(shard::kAutomateListFirst));
  EXPECT_EQ(Held(v[3].children[1]), LowFirst(shard::kAutomateListSecond));
}

}  // namespace
