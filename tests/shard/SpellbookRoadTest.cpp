// The spellbook and the ability book in the program a user runs, against
// the loopback shard, by injected input only: the spellbook in the backpack
// opens on its index, a click on the corner turns to the next circles and a
// click on an index row to the spell's page; a double click on the spell
// casts it (the shard checks the request and names the spell) and puts the
// book down; restored, the spell's icon is dragged onto the desktop and the
// spell cast again from there; the ability book opens from the paperdoll,
// its primary ability is armed by a double click and its icon dragged out.
// Pictures of the screens stay beside the test program
// (pictures/spellbook-*.bmp).
#include <cstdlib>
#include <string>
#include <vector>

#include "RoadInput.h"
#include "RoadPlayer.h"
#include "RoadSteps.h"
#include "ShardFixture.h"
#include "app/EntryTestSupport.h"
#include "data/FontManager.h"
#include "gumps/GumpManager.h"
#include "menus/IconGump.h"
#include "menus/SpellbookGump.h"
#include "render/GumpArt.h"
#include "tools/shard/ShardItems.h"
#include "tools/shard/ShardSpellbook.h"
#include "windows/PaperdollLayers.h"
#include "world/Abilities.h"
#include "world/Mobile.h"
#include "world/Spells.h"
#include "world/WorldLists.h"
#include "world/WorldObject.h"

namespace {

using namespace test::road;

constexpr int kFrameLimit = 40000;
// Where the icons are left on the desktop.
// The first spell of the third circle: the row clicked, shown on the right
// page of its spread.
constexpr uint16_t kCastSpell = 17;
constexpr int32_t kSpellIconX = 60, kSpellIconY = 330, kAbilityIconX = 60, kAbilityIconY = 400;

CAbilityBookGump* AbilityBook() { return FrontWindow<CAbilityBookGump>(&CGump::IsAbilityBook); }

std::vector<int32_t> ArmedAbilities(const shard::Shard& s) {
  std::vector<int32_t> out;
  for (const Packet& p : ReceivedOf(s, 0xD7))
    if (const int32_t a = shard::ReadArmAbility(p); a >= 0) out.push_back(a);
  return out;
}

// A press at `from`, the pointer carried a few pixels at a time and then to
// `to`, and the release there: one call per frame until it answers true.
// Each position is held for a few frames, so that the mouse update has
// passed it to the window before the next one (or the release) comes.
class Drag {
 public:
  bool Step(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
    const int phase = frame_++ / kHold;
    if (frame_ % kHold != 1) return false;
    switch (phase) {
      case 0: Button(plat::EventType::MouseDown, fromX, fromY); return false;
      case 1:
      case 2:
      case 3: plat::SetMousePosition(fromX + 4 * phase, fromY); return false;
      case 4: plat::SetMousePosition((fromX + toX) / 2, (fromY + toY) / 2); return false;
      case 5: plat::SetMousePosition(toX, toY); return false;
      default:
        Button(plat::EventType::MouseUp, toX, toY);
        frame_ = 0;
        return true;
    }
  }

 private:
  static constexpr int kHold = 4;
  int frame_ = 0;
};

// The icon put down with its centre on the point.
bool DroppedAt(CIconGump* icon, int32_t x, int32_t y) {
  return icon && !icon->dragging && std::abs(icon->x + icon->width / 2 - x) <= 1 &&
         std::abs(icon->y + icon->height / 2 - y) <= 1;
}

// Where the first letters of the spell's words stand on its page, against
// the rule under its icon, measured as the book places them: below the
// spell's name by the height its drawing reports, their capitals standing
// on the baseline of the syllables' font.
struct SyllablesPlace {
  int32_t baseline = 0, rule = 0;
};
SyllablesPlace SyllablesOf(int32_t spell) {
  const int32_t iconW = GumpArtWidth(CSpellbookGump::kIconSizeArt);
  const int32_t textWidth = 127 - (iconW + 4);
  Image16 scratch(400, 240);
  const int32_t used = FontManager::DrawstringBuf(0, 0, CSpellbookGump::kHeadingFont, 0, GetSpellName(spell),
                                                  textWidth, scratch.data(), scratch.width, {0, 0, 400, 240}, 0, 0,
                                                  false);
  int32_t w = 0, h = 0, baseline = 0;
  FontManager::CalcInfo(CSpellbookGump::kSyllableFont, "VR", &w, &h, &baseline);
  return {38 + used + baseline, GumpArtHeight(CSpellbookGump::kIconSizeArt) + 44};
}

class SpellbookRoad : public RoadFixture {};

TEST_F(SpellbookRoad, SpellsAreCastFromTheBookAndAnIconAndAnAbilityArmed) {
  StartShard(DemoOptions(shard::RelayPath::NewConnection));
  RoadPlayer player(shard_->loginPort(), "spellbook-");
  player.HideMenubar();
  Drag spellDrag, abilityDrag;
  std::u16string iconTip;
  SyllablesPlace syllables;
  std::vector<Step> steps = {
      OpenOwnPaperdollStep(),
      OpenBackpackStep(shard::kDemoBackpack, shard::kDemoSpellbook),
      OpenSpellbookStep(shard::kDemoBackpack),
      TurnToThirdCircleStep(),
      TurnToSpellStep(),
      // The spell's icon names it as the page does.
      {"rest on the spell's icon",
       [&] {
         CSpellbookGump* b = Spellbook();
         MovePointer(b->x + CSpellbookGump::kRightPageX + 10, b->y + CSpellbookGump::kIconY + 10);
         syllables = SyllablesOf(kCastSpell);
         return true;
       },
       [&, frames = 0]() mutable {
         // The tooltip follows the pointer a few frames after it moved.
         if (++frames < 10) return false;
         iconTip = CGumpManager::tooltipText;
         return !iconTip.empty();
       }},
      CastByDoubleClickStep(*shard_),
      RestoreSpellbookStep(),
      {"drag the spell icon onto the desktop",
       [&] {
         CSpellbookGump* b = Spellbook();
         return spellDrag.Step(b->x + CSpellbookGump::kRightPageX + 10, b->y + CSpellbookGump::kIconY + 10,
                               kSpellIconX, kSpellIconY);
       },
       [&] { return DroppedAt(FindSpellIcon(kCastSpell), kSpellIconX, kSpellIconY); }},
      {"cast from the icon",
       [&] {
         DoubleClickAt(kSpellIconX, kSpellIconY);
         return true;
       },
       [&] { return Casts(*shard_).size() == 2; }},
      CloseSpellbookStep(),
      {"open the ability book",
       [&] {
         CPaperdollGump* doll = FindPaperdoll(WorldLists::player);
         DoubleClickAt(doll->x + 156 + 4, doll->y + 198 + 4);
         return true;
       },
       [&] { return AbilityBook() != nullptr; }},
      {"arm the primary ability",
       [&] {
         CAbilityBookGump* b = AbilityBook();
         DoubleClickAt(b->x + CAbilityBookGump::kRightPageX + 6, b->y + CAbilityBookGump::kPrimaryY + 6);
         return true;
       },
       [&] { return g_Abilities.armed == GetAbilityPrimary() && ArmedAbilities(*shard_).size() == 1; }},
      {"drag the ability icon onto the desktop",
       [&] {
         CAbilityBookGump* b = AbilityBook();
         return abilityDrag.Step(b->x + CAbilityBookGump::kRightPageX + 6, b->y + CAbilityBookGump::kPrimaryY + 6,
                                 kAbilityIconX, kAbilityIconY);
       },
       [&] { return DroppedAt(FindAbilityIcon(CAbilityIconGump::kPrimary), kAbilityIconX, kAbilityIconY); }},
  };
  StepRunner run(steps, "spellbook-");
  PlaySteps(player, run, kFrameLimit);
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  ASSERT_EQ(player.screen(), RoadScreen::World) << "stopped at the " << RoadScreenName(player.screen());
  ASSERT_TRUE(run.Finished()) << "stopped before: " << run.NameAt(run.reached().size());

  const std::string name = GetSpellName(kCastSpell);
  EXPECT_EQ(iconTip, std::u16string(name.begin(), name.end()));
  // The syllables under the name stand above the rule, not on it.
  EXPECT_LT(syllables.baseline, syllables.rule);

  // Both casts asked for the spell turned to, without a book serial.
  const std::vector<shard::CastRequest> casts = Casts(*shard_);
  ASSERT_EQ(casts.size(), 2u);
  for (const shard::CastRequest& c : casts) {
    EXPECT_EQ(c.spell, kCastSpell);
    EXPECT_EQ(c.book, 0u);
  }
  // Bare hands arm their primary ability.
  EXPECT_EQ(ArmedAbilities(*shard_), (std::vector<int32_t>{kAbilityDisarm}));
  EXPECT_TRUE(shard_->WaitUntilFinished(test::kShardPatienceMs));
}

}  // namespace
