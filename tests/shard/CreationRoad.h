// A custom character made by injected input from the loopback shard's empty
// character list: the profession window (a custom character, three skills
// picked from the list, a stat and a skill slider dragged), the appearance
// window (a name typed, the gender switched, shirt and skirt colours
// picked), the starting-city map (a city clicked, Next) and the world.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "RoadPlayer.h"
#include "ShardFixture.h"
#include "gumps/GumpManager.h"
#include "login/CharCreationGump.h"
#include "login/ElanMapGump.h"
#include "login/HueControlGump.h"
#include "login/PanelChoiceGump.h"
#include "login/ProfessionGump.h"
#include "login/SliderGump.h"
#include "tools/shard/ShardCreation.h"

namespace test::road {

// The cell of a hue control under a point of it: its hue as the request
// carries it (the table index + 1).
inline uint16_t SentHueAt(int32_t kind, int32_t px, int32_t py) {
  const int32_t columns = kind == 0 ? 8 : kind <= 2 ? 6 : 20, rows = kind == 0 ? 8 : kind <= 2 ? 8 : 50;
  const int32_t first = kind == 0 ? 1001 : kind <= 2 ? 1101 : 1;
  const int32_t cell = (py * rows / 280) * columns + px * columns / 125;
  return uint16_t(first + cell);
}

// The points of the hue controls the player clicks (inside the control).
constexpr int32_t kShirtCellX = 30, kShirtCellY = 56, kSkirtCellX = 60, kSkirtCellY = 100;
constexpr int32_t kChosenSkills[3] = {1, 3, 5};

// The request the road's character makes.
inline shard::NewCharacterFields CustomCharacter() {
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

// The creation screens played in order, each once ready and shown for a
// moment, a picture kept of those that name one. It stays where it was
// made: its steps look at its own members.
class CreationPlay {
 public:
  // `create`: what makes the character once the map's city is chosen (by
  // default a click on the map's Next).
  explicit CreationPlay(std::string prefix, std::function<void()> create = {})
      : prefix_(std::move(prefix)), create_(std::move(create)) {
    Build();
  }
  CreationPlay(const CreationPlay&) = delete;
  CreationPlay& operator=(const CreationPlay&) = delete;

  // One frame of the road; true once the world is reached.
  bool Tick(const RoadPlayer& player) {
    if (Done()) return true;
    if (player.screen() < RoadScreen::ServerList) return false;
    if (!steps_[step_].ready()) {
      held_ = 0;
      return false;
    }
    if (++held_ < RoadPlayer::kLookFrames) return false;
    if (look_ && !steps_[step_].picture.empty() && !look_(steps_[step_].picture)) return false;
    held_ = 0;
    if (!steps_[step_].picture.empty()) KeepShownFrame(prefix_ + steps_[step_].picture);
    steps_[step_].act();
    ++step_;
    return Done();
  }
  // Before acting on each screen that keeps a picture, `look` (told the
  // picture's name) is asked every frame until it answers true.
  void LookFirst(std::function<bool(const std::string&)> look) { look_ = std::move(look); }
  bool Done() const { return step_ == steps_.size(); }
  size_t step() const { return step_; }
  size_t size() const { return steps_.size(); }

 private:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> act;
    std::string picture;
  };

  static ProfessionGump* Profession() { return GetProfessionGump(); }
  static CharCreationGump* Appearance() { return GetCharCreationGump(); }

  // The row of the skill the current chooser takes (-1 if the list lacks
  // it): the list is sorted by the names of the language in use.
  int32_t SkillRow() const {
    const CSkillScrollChoiceGump* list = Profession()->skillList;
    for (int32_t r = 0; r < list->count; ++r)
      if (list->ids[size_t(r)] == kChosenSkills[slot_]) return r;
    return -1;
  }
  // True once the skill's row stands wholly in the list's view. Until then,
  // as a player scrolls, one click on the arrow toward it, the next only
  // once the list has moved.
  bool SkillRowInView() {
    CSkillScrollChoiceGump* list = Profession()->skillList;
    const int32_t row = SkillRow();
    if (!list->visible || row < 0) return false;
    const int32_t shown = (list->listBottom - list->listTop) / list->RowHeight();
    const int32_t toward = row < list->firstVisible ? -1 : row >= list->firstVisible + shown ? 1 : 0;
    if (toward == 0) return true;
    if (scrollFrom_ == list->firstVisible) return false;
    // The arrows are the list's two buttons: the up one at its top, the
    // down one at its foot.
    CGump* arrow = nullptr;
    for (CGump* c = list->firstChild; c; c = c->next)
      if (c->IsButton() && (!arrow || (toward > 0 ? c->y > arrow->y : c->y < arrow->y))) arrow = c;
    if (!arrow) return false;
    scrollFrom_ = list->firstVisible;
    ClickOn(arrow);
    return false;
  }
  void SkillRowClick() {
    CSkillScrollChoiceGump* list = Profession()->skillList;
    const int32_t row = SkillRow();
    const ScreenRect rect = list->ScreenRectangle();
    scrollFrom_ = -1;
    ClickAt(rect.left + list->listLeft + 10,
            rect.top + list->listTop + (row - list->firstVisible) * list->RowHeight() + list->RowHeight() / 2);
  }
  void ThumbDrag(SliderGump* s, int32_t dx) {
    const ScreenRect r = s->thumb->ScreenRectangle();
    drag_ = Drag{s->thumb, (r.left + r.right) / 2, (r.top + r.bottom) / 2, dx};
  }
  static void ControlCell(CHueControlGump* c, int32_t x, int32_t y) {
    const ScreenRect r = c->ScreenRectangle();
    ClickAt(r.left + x, r.top + y);
  }
  static bool SkillChosen(int k) {
    return !Profession()->skillList->visible && Profession()->chosenSkills[k] == kChosenSkills[k];
  }

  void Build() {
    steps_ = {
        {[] { return Profession() && Profession()->visible && Profession()->buttons.size() == 5; },
         [] { ClickOn(Profession()->buttons.back().get()); }, "1-professions"},
        {[] { return IsCustomCharacter() && Profession()->choosers[0]->visible; },
         [this] { ClickOn(Profession()->choosers[slot_]); }, ""},
        {[this] { return SkillRowInView(); }, [this] { SkillRowClick(); }, "2-skill-list"},
        {[] { return SkillChosen(0); }, [this] { ClickOn(Profession()->choosers[++slot_]); }, ""},
        {[this] { return SkillRowInView(); }, [this] { SkillRowClick(); }, ""},
        {[] { return SkillChosen(1); }, [this] { ClickOn(Profession()->choosers[++slot_]); }, ""},
        {[this] { return SkillRowInView(); }, [this] { SkillRowClick(); }, ""},
        {[] { return SkillChosen(2); }, [this] { ThumbDrag(Profession()->statSliders[1], 27); }, ""},
        {[this] { return drag_.Frame(); }, [this] { ThumbDrag(Profession()->skillSliders[2], 40); }, ""},
        {[this] { return drag_.Frame(); }, [] { ClickAt(615, 450); }, "3-custom-view"},
        {[] { return Appearance() && Appearance()->visible; }, [] { ClickOn(Appearance()->nameField); },
         "4-appearance"},
        {[] { return true; }, [] { plat::InjectText(u"Rowan"); }, ""},
        {[] { return std::string(Appearance()->Name()) == "Rowan"; }, [] { ClickOn(Appearance()->maleButton); },
         ""},
        {[] { return Appearance()->gender == 1; }, [] { ClickOn(Appearance()->shirtLabel); }, ""},
        {[] { return Appearance()->shirtControl->visible; },
         [] { ControlCell(Appearance()->shirtControl, kShirtCellX, kShirtCellY); }, "5-shirt-hues"},
        {[] { return !Appearance()->shirtControl->visible; }, [] { ClickOn(Appearance()->skirtLabel); }, ""},
        {[] { return Appearance()->pantsControl->visible; },
         [] { ControlCell(Appearance()->pantsControl, kSkirtCellX, kSkirtCellY); }, ""},
        {[] { return !Appearance()->pantsControl->visible; }, [] { ClickAt(615, 450); }, "6-appearance-chosen"},
        {[] { return GetElanMapGump() && GetElanMapGump()->visible; },
         [] {
           const StartingCity& c = CElanMapGump::kCityTable[1];
           ClickAt(c.labelX + 3, c.labelY - 3);
         },
         "7-map"},
        {[] { return GetElanMapGump()->lastSelectedCity == 1; },
         [this] {
           if (create_)
             create_();
           else
             ClickAt(615, 450);
         },
         "8-map-city-chosen"},
        {[] { return gInWorld; }, [] {}, "9-world"},
    };
  }

  std::string prefix_;
  std::function<void()> create_;
  std::function<bool(const std::string&)> look_;
  std::vector<Step> steps_;
  size_t step_ = 0;
  int held_ = 0;
  int slot_ = 0;
  int32_t scrollFrom_ = -1;   // the list's first row when the arrow was last clicked
  Drag drag_;
};

}  // namespace test::road
