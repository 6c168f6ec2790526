// The skills window's scroll bar and its groups, in the program a user runs
// against the loopback shard, by injected input only: the window opened
// from the paperdoll shows its arrows and thumb on its own frame (not over
// whatever lies beside it); the ▼ arrow scrolls the list a row at a time and
// the thumb goes down with it; "New Group" adds a group that shows below the
// others, and the groups before it stay in view. Pictures of each step are
// kept (skills-scroll-*).
#include <memory>
#include <vector>

#include "ClientRoadPackets.h"
#include "OptionsSteps.h"
#include "RoadInput.h"
#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "gumps/ButtonGump.h"
#include "windows/PaperdollGump.h"
#include "windows/SkillGroups.h"
#include "windows/SkillGump.h"
#include "windows/SkillValues.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 30000;
constexpr int32_t kPaperdollSkillsArt = 2015;
constexpr int32_t kDownArrowArt = 2085, kUpArrowArt = 2084;
constexpr int32_t kNewGroupX = 56;

class SkillsScrollRoad : public RoadFixture {};

CSkillGump* Skills() { return OwnSkillGump(); }

CGump* ChildWhere(CGump* window, bool (*is)(CGump*)) {
  for (CGump* c = window ? window->firstChild : nullptr; c; c = c->next)
    if (is(c)) return c;
  return nullptr;
}
CGump* DownArrow() {
  return ChildWhere(Skills(), [](CGump* c) { return c->IsButton() && c->gumpArtId == kDownArrowArt; });
}
CGump* UpArrow() {
  return ChildWhere(Skills(), [](CGump* c) { return c->IsButton() && c->gumpArtId == kUpArrowArt; });
}
CGump* NewGroupButton() {
  return ChildWhere(Skills(), [](CGump* c) { return c->IsButton() && c->x == kNewGroupX; });
}

// Every pixel of the child's rectangle lies on the window's own frame: its
// picture is drawn there, not transparent.
bool OnTheFrame(CGump* child) {
  CSkillGump* s = Skills();
  const Image16* frame = s ? s->FrameBitmap(0) : nullptr;
  if (!child || !frame) return false;
  for (int32_t y = child->y; y < child->y + child->height; ++y)
    for (int32_t x = child->x; x < child->x + child->width; ++x)
      if (x < 0 || y < 0 || x >= frame->width || y >= frame->height || frame->pixels[size_t(y * frame->width + x)] == 0)
        return false;
  return true;
}

bool HeaderShown(int32_t group) {
  for (const CSkillGump::Row& row : Skills()->ShownRows())
    if (row.header && row.group == group) return true;
  return false;
}

TEST_F(SkillsScrollRoad, TheBarLiesOnTheFrameItsThumbFollowsAndANewGroupShowsAmongTheOthers) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "skills-scroll-");
  // Its windows open under where the menu bar would stand.
  player.HideMenubar();
  g_SkillGroups = SkillGroupStore{};
  auto thumbAtTop = std::make_shared<int32_t>(0);
  auto groupsBefore = std::make_shared<int32_t>(0);
  const std::vector<Step> steps = {
      OpenOwnPaperdollStep(),
      {"the skills window", [] { return ClickPaperdollButton(kPaperdollSkillsArt); },
       [] { return Skills() && g_SkillValues.value[0] != 0; }},
      {"the bar on the frame", [] { return true; },
       [thumbAtTop] {
         CSkillGump* s = Skills();
         if (!s->thumb) return false;
         *thumbAtTop = s->thumb->y;
         return OnTheFrame(UpArrow()) && OnTheFrame(DownArrow()) && OnTheFrame(s->thumb.get()) &&
                s->firstRow == 0;
       }},
      {"the group opened",
       [] {
         CSkillGump* s = Skills();
         ClickAt(s->x + CSkillGump::kListLeft + 6, s->y + CSkillGump::kListTop + 8);
         return true;
       },
       [] { return Skills()->ShownRows().size() > 2; }},
      {"one row down",
       [] {
         if (!DownArrow()) return false;
         ClickOn(DownArrow());
         return true;
       },
       [thumbAtTop] { return Skills()->firstRow == 1 && Skills()->thumb->y > *thumbAtTop; }},
      {"another row down",
       [] {
         ClickOn(DownArrow());
         return true;
       },
       [thumbAtTop] {
         CSkillGump* s = Skills();
         return s->firstRow == 2 && s->thumb->y > *thumbAtTop && OnTheFrame(s->thumb.get());
       }},
      {"back to the top",
       [] {
         ClickOn(UpArrow());
         ClickOn(UpArrow());
         return true;
       },
       [thumbAtTop] { return Skills()->firstRow == 0 && Skills()->thumb->y == *thumbAtTop; }},
      {"a new group",
       [groupsBefore] {
         if (!NewGroupButton()) return false;
         *groupsBefore = g_SkillGroups.count;
         ClickOn(NewGroupButton());
         return true;
       },
       [groupsBefore] {
         // The new group's header is shown below the rows before it, not
         // alone at the top of the list.
         const std::vector<CSkillGump::Row>& shown = Skills()->ShownRows();
         return g_SkillGroups.count == *groupsBefore + 1 && HeaderShown(*groupsBefore) && shown.size() > 1 &&
                !(shown.front().header && shown.front().group == *groupsBefore);
       }},
  };
  StepRunner run(steps, "skills-scroll-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  EXPECT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());
  g_SkillGroups = SkillGroupStore{};
}

}  // namespace
