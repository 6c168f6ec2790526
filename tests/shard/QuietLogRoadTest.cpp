// An ordinary session's log, in the program a user runs against the
// loopback shard (the demo with the house), by injected input only: the
// program starts on the demo's installation, the objects' property lists
// come in, the pointer rests on the merchant while the shard takes her out
// of the world and moves on, the player walks to the house, opens the
// designer and turns to two of its tabs, and ends the design. Nothing of it is
// a fault: the log holds no error line, and no line names a folder of the
// machine the program was built on (the property manager's trace names
// its source file alone). Pictures of each step are kept (quiet-log-*).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadInput.h"
#include "RoadLog.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "house/HouseComponentsGump.h"
#include "house/HouseDesignManager.h"
#include "tools/shard/ShardHouse.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardSpeech.h"
#include "windows/ItemPropManager.h"
#include "windows/MapGump.h"
#include "world/Mobile.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 40000;
constexpr uint32_t kMerchant = 0x00001002;
// How far the pointer moves once the merchant is gone, in pixels.
constexpr int32_t kNudge = 3;

// "vanish": the merchant leaves the world.
shard::ShardOptions Options() {
  shard::ShardOptions o = HouseDemoOptions();
  shard::AddResponder(o.script, 0xAD, [](const shard::Packet& request) {
    std::vector<shard::Packet> out;
    if (shard::ReadSpeechRequest(request).text == u"vanish") out.push_back(shard::BuildDeleteObject(kMerchant));
    return out;
  });
  return o;
}

CMapGump* Map() { return FrontWindow<CMapGump>(&CGump::IsMapGump); }
CHouseComponentsGump* Designer() { return HouseComponentsWindow(); }

bool ClickTab(int32_t tab) {
  CButtonGump* button = Designer() ? Designer()->TabButton(tab) : nullptr;
  if (!button || !button->visible) return false;
  ClickOn(button);
  return true;
}

Step TabStep(const char* name, int32_t tab) {
  return {name, [tab] { return ClickTab(tab); }, [tab] { return Designer() && Designer()->Tab() == tab; }};
}

// The folder part of the source-file tag that starts a trace line
// ("File.cpp(12): text"): empty when the tag is a file name alone.
std::string FolderOfTag(const std::string& line) {
  const size_t tagEnd = line.find("): ");
  const std::string tag = line.substr(0, tagEnd == std::string::npos ? 0 : tagEnd);
  const size_t cut = tag.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : tag.substr(0, cut + 1);
}

class QuietLogRoad : public RoadFixture {};

TEST_F(QuietLogRoad, AnOrdinarySessionLogsNoErrorAndNoFolderOfTheBuildMachine) {
  StartShard(Options());
  RoadPlayer player(shard_->loginPort(), "quiet-log-");
  player.HideMenubar();
  auto at = std::make_shared<std::pair<int32_t, int32_t>>();
  auto walk = std::make_shared<std::optional<HeldWalk>>();
  const std::vector<Step> steps = {
      {"lists arrive", [] { return true; }, [] { return CItemPropManager::PendingCount() == 0; }},
      // At war the mobile under the pointer is highlighted.
      {"war mode",
       [] {
         HoldTabBeforeWar() = g_Config.holdTabForCombat;
         g_Config.holdTabForCombat = 0;
         PressKey(plat::kKeyTab);
         return true;
       },
       [] { return WorldLists::player && WorldLists::player->warMode; }},
      {"rest on the merchant",
       [at] {
         CDynamicObj* merchant = FindObjectBySerial(kMerchant);
         if (!merchant || !WorldPointOf(merchant, &at->first, &at->second)) return false;
         MovePointer(at->first, at->second);
         return true;
       },
       [] { return Map() && Map()->onMobile && Map()->onMobile->serial() == kMerchant; }},
      SayStep("she vanishes", u"vanish", [] { return FindObjectBySerial(kMerchant) == nullptr; }),
      {"the pointer moves on",
       [at] {
         MovePointer(at->first + kNudge, at->second + kNudge);
         return true;
       },
       [] { return Map() && !Map()->onMobile.raw(); }},
      {"back to peace",
       [] {
         PressKey(plat::kKeyTab);
         return true;
       },
       [] {
         if (!WorldLists::player || WorldLists::player->warMode) return false;
         if (HoldTabBeforeWar()) g_Config.holdTabForCombat = *HoldTabBeforeWar();
         HoldTabBeforeWar().reset();
         return true;
       }},
      {"walk to the house",
       [walk] {
         *walk = ArrowWalk(plat::kKeyRight, 3);
         return true;
       },
       [walk] {
         CDynamicObj* house = FindObjectBySerial(shard::kDemoHouse);
         return (*walk)->Frame(g_Walk.sequence) && house && house->multiComponents;
       }},
      SayStep("say design", u"design", [] { return Designer() && g_HouseDesign->IsDesignActive(); }),
      TabStep("the floors", CHouseComponentsGump::kFloorsTab),
      TabStep("the stairs", CHouseComponentsGump::kStairsTab),
      {"the design ended",
       [] {
         CHouseComponentsGump* w = Designer();
         if (!w) return false;
         RightClickAt(w->x + 300, w->y + 24);
         return true;
       },
       [] { return !Designer() && !g_HouseDesign->IsDesignActive(); }},
  };
  StepRunner run(steps, "quiet-log-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());

  for (const std::string& line : ErrorReports()) ADD_FAILURE() << line;
  EXPECT_EQ(ErrorReports().size(), 0u);
  // The property manager traced its work, by file name alone.
  const std::vector<std::string> traces = LogLinesHolding("ItemProp Todo:");
  EXPECT_FALSE(traces.empty());
  for (const std::string& line : traces) EXPECT_EQ(FolderOfTag(line), "") << line;
  // Nor does any other line name the folder this program's sources lie in,
  // when the compiler gave it.
  const std::string here = __FILE__;
  const size_t tests = here.rfind("tests/shard/");
  if (here.starts_with("/") && tests != std::string::npos) {
    const std::string root = here.substr(0, tests);
    for (const std::string& line : LogLinesHolding(root)) ADD_FAILURE() << line;
  }
}

}  // namespace
