// Character creation through the program a user runs, against the loopback
// shard's empty character list: the profession window (a custom character,
// three skills picked from the list, a stat and a skill slider dragged), the
// appearance window (a name typed, the gender switched, shirt and skirt
// colours picked), the starting-city map (a city clicked, Next) and the
// world. The shard checks every field of the creation request; a picture of
// every creation screen is kept.
#include <functional>
#include <string>
#include <vector>

#include "ClientRoadPackets.h"
#include "RoadPlayer.h"
#include "RoadState.h"
#include "ShardFixture.h"
#include "gumps/GumpManager.h"
#include "login/CharCreationGump.h"
#include "login/ElanMapGump.h"
#include "login/HueControlGump.h"
#include "login/PanelChoiceGump.h"
#include "login/ProfessionGump.h"
#include "login/SliderGump.h"
#include "tools/shard/ShardCreation.h"

namespace {

using namespace test::road;

// The cell of a hue control under a point of it: its hue as the request
// carries it (the table index + 1).
uint16_t SentHueAt(int32_t kind, int32_t px, int32_t py) {
  const int32_t columns = kind == 0 ? 8 : kind <= 2 ? 6 : 20, rows = kind == 0 ? 8 : kind <= 2 ? 8 : 50;
  const int32_t first = kind == 0 ? 1001 : kind <= 2 ? 1101 : 1;
  const int32_t cell = (py * rows / 280) * columns + px * columns / 125;
  return uint16_t(first + cell);
}

// The points of the hue controls the player clicks (inside the control).
constexpr int32_t kShirtCellX = 30, kShirtCellY = 56, kSkirtCellX = 60, kSkirtCellY = 100;
constexpr int32_t kChosenSkills[3] = {1, 3, 5};

struct Step {
  std::function<bool()> ready;
  std::function<void()> act;
  std::string picture;
};

class NewCharacterRoad : public RoadFixture {
 protected:
  static shard::NewCharacterFields Expected() {
    shard::NewCharacterFields c;
    c.name = "Rowan";
    c.gender = 1;
    // Dexterity dragged from 10 to 35 takes it from strength; the third
    // skill dragged from 0 to 25 takes it from the other two.
    c.strength = 35, c.dexterity = 35, c.intelligence = 10;
    for (int k = 0; k < 3; ++k) c.skills[k] = uint8_t(kChosenSkills[k]);
    c.values[0] = 38, c.values[1] = 37, c.values[2] = 25;
    c.skinHue = 1001;
    c.hairGraphic = 8251;
    c.hairHue = 1101;
    c.facialHairGraphic = 0;
    c.facialHairHue = 1101;
    c.shirtHue = SentHueAt(3, kShirtCellX, kShirtCellY);
    c.pantsHue = SentHueAt(4, kSkirtCellX, kSkirtCellY);
    c.profession = 0;
    c.startCity = 1;
    c.slot = 0;
    return c;
  }
};

// A thumb dragged by dx pixels: the press, the pointer moved (again each
// frame) until the thumb has followed, the release. True once let go.
struct Drag {
  SliderThumbGump* thumb = nullptr;
  int32_t x = 0, y = 0, dx = 0, startX = 0;
  int stage = 0;
  bool Frame() {
    plat::Event e;
    e.x = x, e.y = y;
    switch (stage) {
      case 0:
        startX = thumb->x;
        plat::SetMousePosition(x, y);
        e.type = plat::EventType::MouseDown;
        plat::InjectEvent(e);
        stage = 1;
        break;
      case 1:
        if (thumb->dragging) stage = 2;
        break;
      case 2:
        plat::SetMousePosition(x + dx, y);
        if (thumb->x != startX) stage = 3;
        break;
      case 3:
        e.x = x + dx;
        e.type = plat::EventType::MouseUp;
        plat::InjectEvent(e);
        stage = 4;
        break;
      default: return !thumb->dragging;
    }
    return false;
  }
};

TEST_F(NewCharacterRoad, ACustomCharacterIsMadeFromAnEmptyListAndEntersTheWorld) {
  shard::DemoOptions demo;
  demo.effects = false;
  demo.emptyCharacterList = true;
  demo.relayKey = kRelayKey;
  demo.creationChecks = shard::CreationRequestChecks(Expected());
  shard::ShardOptions options;
  options.script = shard::DemoScript(demo);
  options.relayPath = shard::RelayPath::NewConnection;
  StartShard(std::move(options));

  RoadPlayer player(shard_->loginPort(), "creation-road-login-");
  auto profession = [] { return GetProfessionGump(); };
  auto appearance = [] { return GetCharCreationGump(); };
  int slot = 0;
  Drag drag;
  auto skillRowClick = [&] {
    CSkillScrollChoiceGump* list = profession()->skillList;
    for (int32_t r = 0; r < list->count; ++r)
      if (list->ids[size_t(r)] == kChosenSkills[slot]) {
        const ScreenRect rect = list->ScreenRectangle();
        ClickAt(rect.left + list->listLeft + 10, rect.top + list->listTop + r * list->RowHeight() + 3);
      }
  };
  auto thumbDrag = [&](SliderGump* s, int32_t dx) {
    const ScreenRect r = s->thumb->ScreenRectangle();
    drag = Drag{s->thumb, (r.left + r.right) / 2, (r.top + r.bottom) / 2, dx};
  };
  auto controlCell = [](CHueControlGump* c, int32_t x, int32_t y) {
    const ScreenRect r = c->ScreenRectangle();
    ClickAt(r.left + x, r.top + y);
  };

  const std::vector<Step> steps = {
      {[&] { return profession() && profession()->visible && profession()->buttons.size() == 5; },
       [&] { ClickOn(profession()->buttons.back()); }, "1-professions"},
      {[&] { return IsCustomCharacter() && profession()->choosers[0]->visible; },
       [&] { ClickOn(profession()->choosers[slot]); }, ""},
      {[&] { return profession()->skillList->visible; }, [&] { skillRowClick(); }, "2-skill-list"},
      {[&] { return !profession()->skillList->visible && profession()->chosenSkills[0] == kChosenSkills[0]; },
       [&] { ClickOn(profession()->choosers[++slot]); }, ""},
      {[&] { return profession()->skillList->visible; }, [&] { skillRowClick(); }, ""},
      {[&] { return !profession()->skillList->visible && profession()->chosenSkills[1] == kChosenSkills[1]; },
       [&] { ClickOn(profession()->choosers[++slot]); }, ""},
      {[&] { return profession()->skillList->visible; }, [&] { skillRowClick(); }, ""},
      {[&] { return !profession()->skillList->visible && profession()->chosenSkills[2] == kChosenSkills[2]; },
       [&] { thumbDrag(profession()->statSliders[1], 27); }, ""},
      {[&] { return drag.Frame(); }, [&] { thumbDrag(profession()->skillSliders[2], 40); }, ""},
      {[&] { return drag.Frame(); }, [] { ClickAt(615, 450); }, "3-custom-view"},
      {[&] { return appearance() && appearance()->visible; }, [&] { ClickOn(appearance()->nameField); },
       "4-appearance"},
      {[] { return true; }, [] { plat::InjectText(u"Rowan"); }, ""},
      {[&] { return std::string(appearance()->Name()) == "Rowan"; }, [&] { ClickOn(appearance()->maleButton); }, ""},
      {[&] { return appearance()->gender == 1; }, [&] { ClickOn(appearance()->shirtLabel); }, ""},
      {[&] { return appearance()->shirtControl->visible; },
       [&] { controlCell(appearance()->shirtControl, kShirtCellX, kShirtCellY); }, "5-shirt-hues"},
      {[&] { return !appearance()->shirtControl->visible; }, [&] { ClickOn(appearance()->skirtLabel); }, ""},
      {[&] { return appearance()->pantsControl->visible; },
       [&] { controlCell(appearance()->pantsControl, kSkirtCellX, kSkirtCellY); }, ""},
      {[&] { return !appearance()->pantsControl->visible; }, [] { ClickAt(615, 450); }, "6-appearance-chosen"},
      {[] { return GetElanMapGump() && GetElanMapGump()->visible; },
       [] {
         const StartingCity& c = CElanMapGump::kCityTable[1];
         ClickAt(c.labelX + 3, c.labelY - 3);
       },
       "7-map"},
      {[] { return GetElanMapGump()->lastSelectedCity == 1; }, [] { ClickAt(615, 450); }, "8-map-city-chosen"},
      {[] { return gInWorld; }, [] {}, "9-world"},
  };

  size_t step = 0;
  int held = 0;
  bool done = false;
  PlayUntil(
      &player, [] {},
      [&] {
        if (done) return true;
        if (player.screen() < RoadScreen::ServerList || step >= steps.size()) return false;
        if (!steps[step].ready()) {
          held = 0;
          return false;
        }
        if (++held < RoadPlayer::kLookFrames) return false;
        held = 0;
        if (!steps[step].picture.empty()) KeepShownFrame("creation-road-" + steps[step].picture);
        steps[step].act();
        ++step;
        done = step == steps.size();
        return false;
      });
  EXPECT_EQ(WinMain(nullptr, nullptr, "", 1), 0);
  EXPECT_EQ(step, steps.size()) << "stopped before step " << step;
  EXPECT_TRUE(shard_->WaitForScript(test::kShardPatienceMs));
  EXPECT_EQ(shard_->CountReceived(0x00), 1u);
  EXPECT_EQ(shard_->CountReceived(0x5D), 0u);
}

}  // namespace
