// The appearance window: the second step of character creation. The
// player types the name, picks the gender, a hair and a facial-hair style
// from drop-down lists and the colours of skin, shirt, pants or skirt, hair
// and facial hair from hue controls; a layered preview in the middle shows
// the result. The creation request reads its choices.
#pragma once

#include <cstdint>

#include "gumps/ButtonGump.h"

class CInputControlGump;
class CInputControlSub;
class CHueControlGump;
class CPanelChoiceGump;

struct HairStyle {
  const char* name;
  uint16_t item;
  int32_t maleArt, femaleArt;
};

class CharCreationGump : public CGump {
 public:
  static constexpr int32_t kHairStyles = 11, kFacialStyles = 8;
  static constexpr int32_t kBuns = 10;
  static constexpr HairStyle kHair[kHairStyles] = {
      {"NONE", 0, 0, 0},          {"Short", 8251, 1875, 1847},   {"Long", 8252, 1876, 1842},
      {"Pony Tail", 8253, 1879, 1845}, {"Mohawk", 8260, 1877, 1843}, {"Pageboy", 8261, 1871, 1844},
      {"Topknot", 8266, 1874, 1840}, {"Curly", 8263, 1873, 1839},  {"Receding", 8264, 1880, 1846},
      {"2 Tails", 8265, 1870, 1836}, {"Buns", 8262, 0, 1841}};
  static constexpr HairStyle kFacial[kFacialStyles] = {
      {"NONE", 0, 0, 0},           {"Goatee", 8256, 1881, 0},      {"Long beard", 8254, 1883, 0},
      {"Short beard", 8255, 1885, 0}, {"Moustache", 8257, 1884, 0}, {"Short beard/moustache", 8267, 1886, 0},
      {"Long beard/moustache", 8268, 1882, 0}, {"Vandyke", 8269, 1887, 0}};
  static constexpr int32_t kPreviewX = 238, kPreviewY = 98;
  static constexpr int32_t kSwatchX = 490, kSwatchWidth = 121, kSwatchHeight = 24;
  static constexpr int32_t kSkinSwatchY = 154, kShirtSwatchY = 199, kPantsSwatchY = 244, kHairSwatchY = 289,
                           kFacialSwatchY = 334;

  CharCreationGump();
  ~CharCreationGump() override;

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t px, int32_t py) override { return InsideOwnRectangle(px, py); }
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnChildKey(CGump* child) override;
  void OnChildEnter() override;
  void OnChildEscape() override;
  void OnChildTargetRequest(CGump* field) override;
  std::u16string& GetTooltip(std::u16string& text, int32_t, int32_t) override {
    text.clear();
    return text;
  }
  bool IsInGameArea() override { return true; }
  bool IsClosable() override { return false; }
  bool IsCharCreation() override { return true; }

  void RedrawPreview();
  // Flips the gender and shows or hides what depends on it.
  void ToggleGender();
  // The name as typed.
  const char* Name() const;
  // Writes the appearance into the creation values.
  void StoreChoice() const;

  int32_t pressed = 0, pressX = 0, pressY = 0;
  CInputControlSub* hairField = nullptr;
  CInputControlSub* facialField = nullptr;
  CInputControlSub* nameField = nullptr;
  CButtonGump* maleButton = nullptr;
  CButtonGump* femaleButton = nullptr;
  CHueControlGump* skinControl = nullptr;
  CHueControlGump* hairControl = nullptr;
  CHueControlGump* facialControl = nullptr;
  CHueControlGump* shirtControl = nullptr;
  CHueControlGump* pantsControl = nullptr;
  CPanelChoiceGump* hairLabel = nullptr;
  CPanelChoiceGump* facialLabel = nullptr;
  CPanelChoiceGump* skinLabel = nullptr;
  CPanelChoiceGump* shirtLabel = nullptr;
  CPanelChoiceGump* pantsLabel = nullptr;
  CPanelChoiceGump* skirtLabel = nullptr;
  CInputControlGump* facialStyleLabel = nullptr;
  int32_t skinHue = 0, hairHue = 0, facialHue = 0, pantsHue = 0, shirtHue = 0;
  int32_t hairStyle = 1, facialStyle = 0;
  uint16_t hairItem = 8251, facialItem = 0;
  int32_t gender = 0;
};

// The open appearance window, or null.
CharCreationGump* GetCharCreationGump();
