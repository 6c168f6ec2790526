// Icons: small free-standing windows the player drags out of the spellbook
// (a spell), the ability book (the weapon's primary or secondary ability) or
// the skills window (a skill) and leaves on the desktop. A double click
// casts the spell, uses the skill or arms the ability; a right click closes
// the icon. Each icon composes its look into one frame once (the ability
// icon again whenever the weapon or the armed ability changes).
//
// Clicks: a press grabs the icon (it follows the pointer while the button is
// held) and counts the click; a first click left pending longer than the
// system's double-click time while the button is still held is a drag, and
// its release does nothing; a second press within the time makes the
// release run the icon's action. Main thread only.
#pragma once

#include <cstdint>

#include "gumps/Gump.h"
#include "gumps/ClickState.h"

class CIconGump : public CGump {
 public:
  CIconGump(int32_t x, int32_t y, int32_t id, int32_t width, int32_t height, const char* name);

  void Draw(const ScreenRect& dirty) override { DrawOwnBitmap(dirty); }
  bool HitTest(int32_t x, int32_t y) override { return InsideOwnRectangle(x, y); }
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void CheckClick() override;
  bool IsPixelHit() override { return true; }

  // The double-click action.
  virtual void Activate() {}

  // Taken over by a drag out of a book: dragging, grabbed at the centre of
  // its art, holding the mouse capture.
  void FollowPointer();

  int32_t handled = 0;
  int32_t dragging = 0;
  ClickCount click;
  int32_t id = 0;
};

class CSpellIconGump : public CIconGump {
 public:
  CSpellIconGump(int32_t x, int32_t y, int32_t spell);
  bool IsSpellIcon() override { return true; }
  void Activate() override;
};

class CSkillIconGump : public CIconGump {
 public:
  static constexpr int32_t kSizeArt = 2241;
  static constexpr int32_t kFrameArt = 9400;
  static constexpr uint16_t kNameColour = 0x7FFF;
  static constexpr int32_t kLineStep = 18;

  CSkillIconGump(int32_t x, int32_t y, int32_t skill);
  bool IsSkillIcon() override { return true; }
  void Activate() override;
};

class CAbilityIconGump : public CIconGump {
 public:
  enum Kind : int32_t { kPrimary = 1, kSecondary = 2 };
  static constexpr int32_t kArmedHue = 33;

  CAbilityIconGump(int32_t x, int32_t y, int32_t kind);
  bool IsAbilityIcon() override { return true; }
  void Activate() override;
  // The weapon's ability of the icon's kind, its art and tooltip; hued
  // while it is the armed one.
  void Redraw();
  // The weapon's ability of this kind.
  int32_t Ability() const;
};

// The top-level icon of a kind (CGump::IsSpellIcon, IsAbilityIcon) with the
// id, or null.
CIconGump* FindSpellIcon(int32_t spell);
CIconGump* FindAbilityIcon(int32_t kind);
// Every open ability icon redraws (the weapon or the armed ability changed).
void RedrawAbilityIcons();
