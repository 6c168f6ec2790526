// A strength requirement in the program a user runs, against the loopback
// shard, by injected input only: the shard reports the player's strength
// (60) and gives the chest a requirement of 80 and the almanac one of 40.
// The pointer resting on the chest shows its requirement in red; resting on
// the almanac shows its own as the other lines. Pictures of each step are
// kept (strength-*).
#include <string>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "net/StatusPackets.h"
#include "tools/shard/ShardBooks.h"
#include "tools/shard/ShardCombat.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardProperties.h"
#include "tools/shard/ShardSpeech.h"
#include "windows/ItemPropGump.h"
#include "windows/ItemPropManager.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;
constexpr int32_t kPlayerStrength = 60;   // as the shard's status reports it
constexpr uint32_t kNameLine = 1042971;
constexpr int32_t kRequirementRevision = 2;
constexpr const char16_t* kRed = u"<BASEFONT COLOR=#FF0000>";

struct Requirement {
  uint32_t serial;
  const char16_t* name;
  const char16_t* strength;
  bool red;
};
constexpr Requirement kRequirements[] = {
    {shard::kDemoChest, u"a heavy chest", u"80", true},
    {shard::kDemoAlmanac, u"a light almanac", u"40", false},
};

// "heavy": the player's status, then the lists with the requirements.
void AnswerHeavy(shard::Script& script) {
  const uint32_t player = shard::BuildDemoWorld().player.serial;
  shard::AddResponder(script, 0xAD, [player](const shard::Packet& request) {
    std::vector<shard::Packet> out;
    if (shard::ReadSpeechRequest(request).text != u"heavy") return out;
    out.push_back(shard::BuildStatus(player, "Aldric", shard::kDemoPlayerMaxHits, shard::kDemoPlayerMaxHits, 4));
    for (const Requirement& r : kRequirements)
      out.push_back(shard::BuildPropertyList(r.serial, kRequirementRevision,
                                             {{kNameLine, r.name}, {CItemPropManager::kStrengthLine, r.strength}}));
    return out;
  });
}

class StrengthRequirementRoad : public RoadFixture {};

// The pointer rests on the object until the property window shows its
// list; done with the body the window shows.
Step RestOnStep(const char* name, const Requirement& r, std::u16string* shown) {
  return {name,
          [serial = r.serial] {
            int32_t x = 0, y = 0;
            CDynamicObj* o = FindObjectBySerial(serial);
            if (!o || !WorldPointOf(o, &x, &y)) return false;
            MovePointer(x, y);
            return true;
          },
          [serial = r.serial, shown] {
            CNewItemPropGump* w = ItemPropWindow();
            if (!w || w->Collapsed() || g_ItemProps.shownSerial != serial) return false;
            *shown = w->body;
            return shown->find(u"Requires") != std::u16string::npos;
          }};
}

TEST_F(StrengthRequirementRoad, ARequirementAboveThePlayersStrengthIsRed) {
  StartShard(DemoOptionsAnswering(AnswerHeavy));
  RoadPlayer player(shard_->loginPort(), "strength-");
  std::u16string chest, almanac;
  const std::vector<Step> steps = {
      {"lists arrive", [] { return true; }, [] { return CItemPropManager::PendingCount() == 0; }},
      SayStep("say heavy", u"heavy",
              [] {
                return g_PlayerStats.strength == kPlayerStrength &&
                       CItemPropManager::GetLineCount(shard::kDemoChest) == 2 &&
                       CItemPropManager::GetLineCount(shard::kDemoAlmanac) == 2;
              }),
      RestOnStep("rest on the chest", kRequirements[0], &chest),
      RestOnStep("rest on the almanac", kRequirements[1], &almanac),
  };
  StepRunner run(steps, "strength-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  for (const auto& [r, body] : {std::pair{kRequirements[0], chest}, std::pair{kRequirements[1], almanac}}) {
    const std::u16string line = std::u16string(u"Requires ") + r.strength;
    const size_t at = body.find(line);
    ASSERT_NE(at, std::u16string::npos) << r.serial;
    const std::u16string before = body.substr(0, at);
    const bool red = before.size() >= std::char_traits<char16_t>::length(kRed) && before.ends_with(kRed);
    EXPECT_EQ(red, r.red) << r.serial;
  }
}

}  // namespace
