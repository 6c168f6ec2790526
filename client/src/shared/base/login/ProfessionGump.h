// The profession window: the first step of character creation. A page of
// profession buttons built from the profession file (the top-level entries,
// or the children of a chosen category) ends with a button for a custom
// character. A profession takes its stats and three skills from the file
// and goes straight on to the appearance window; the custom character shows
// three stat sliders and three skill sliders with skill choosers, and the
// Next arrow goes on. What the window settles lands in the creation values
// (login/CreationFlow.h) that the creation request carries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gumps/ButtonGump.h"
#include "gumps/InputControl.h"
#include "login/ProfessionFile.h"
#include "login/ScrollChoiceGump.h"
#include "login/SliderGump.h"

class HTMLBox;
class ProfessionGump;

// One button of a page; a null record is the custom character.
class ProfessionButtonGump : public CGump {
 public:
  static constexpr int32_t kWidth = 195, kHeight = 60;
  static constexpr int32_t kFaceArt = 3000;
  static constexpr int32_t kCustomArt = 5504, kCustomPressedArt = 5506;

  ProfessionButtonGump(ProfessionGump* owner, const ProfessionRecord* record);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t px, int32_t py) override { return InsideOwnRectangle(px, py); }
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t px, int32_t py) override;
  void OnMouseLeave() override;
  bool IsClosable() override { return false; }
  void Redraw();

  ProfessionGump* owner = nullptr;
  const ProfessionRecord* record = nullptr;
  uint8_t pressed = 0;
};

// A "Click here" field above a skill slider: a release tells the window
// which slot the skill list chooses for.
class SkillChooserGump : public CInputControlSub {
 public:
  SkillChooserGump(int32_t x, int32_t y, ChoiceListener* listener, int32_t code);
  void OnLButtonUp(int32_t px, int32_t py) override;
  bool IsClosable() override { return false; }

  ChoiceListener* listener = nullptr;
  int32_t code = 0;
};

// A three-state art button that reports its command value to a listener
// (the skills window uses it too).
class SimpleButton : public CGump {
 public:
  SimpleButton();

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t px, int32_t py) override { return px > 0 && py > 0 && px < width && py < height; }
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t, int32_t) override { hovered = 1; }
  void OnMouseLeave() override { hovered = 0; }
  bool IsClosable() override { return false; }
  int32_t CurrentArt() const { return pressed ? pressedArt : hovered ? hoverArt : normalArt; }

  ChoiceListener* listener = nullptr;
  int32_t commandValue = 0;
  uint8_t pressed = 0;
  uint8_t hovered = 0;
  int32_t pressedArt = 0, hoverArt = 0, normalArt = 0;

 private:
  void PaintFace(int32_t art);
};

class ProfessionGump : public CGump, public ChoiceListener {
 public:
  static constexpr int32_t kUpCode = 0;
  static constexpr int32_t kFirstChooserCode = 7;
  static constexpr int32_t kSkillListCode = 10;
  static constexpr int32_t kStatsCode = 11, kSkillsCode = 12;
  static constexpr int32_t kUpArt = 5545, kUpX = 231, kUpY = 51;
  static constexpr int32_t kGeneralText = 1061225, kCustomText = 1061226;
  static constexpr int32_t kRestrictedText = 1062042;
  static constexpr int32_t kButtonLeftX = 135, kButtonRightX = 330, kButtonTop = 137, kButtonStep = 70;
  static constexpr uint32_t kRestrictedFeature = 0x10;

  ProfessionGump();
  ~ProfessionGump() override;

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t, int32_t) override { return true; }
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  bool IsClosable() override { return false; }
  bool IsInGameArea() override { return true; }
  void OnChoiceNotify(int32_t code) override { Notify(code); }

  void Notify(int32_t code);
  void ShowPage(const ProfessionRecord* record);
  void ProfessionChosen(ProfessionButtonGump* button);
  void ShowDescription(int32_t number);
  void RedrawPanel();
  void StoreCreationValues();
  // Which skills a new character may take (by the skill-name table).
  static bool IsSkillAvailable(int32_t skill);

  HTMLBox* description = nullptr;
  CSkillScrollChoiceGump* skillList = nullptr;
  int32_t currentSlot = 0;
  SkillChooserGump* choosers[3] = {};
  std::unique_ptr<SliderGroup> statsGroup;
  SliderGump* statSliders[3] = {};
  std::unique_ptr<SliderGroup> skillsGroup;
  SliderGump* skillSliders[3] = {};
  int32_t chosenSkills[3] = {};
  int32_t professionNumber = 0;
  uint8_t statsView = 0;
  const ProfessionRecord* currentRecord = nullptr;
  const ProfessionRecord* previousRecord = nullptr;
  std::vector<LiveRef<ProfessionButtonGump>> buttons;

 private:
  void DeleteButtons();
  void ShowCustomView();
};

// The open profession window, or null; the custom-character flag (set
// while the custom view is shown).
ProfessionGump* GetProfessionGump();
bool IsCustomCharacter();
