// The panel-choice list: the fixed, unscrolled sibling of the scroll-choice
// list. A rectangle of text rows without frame art, arrows or thumb that
// lights up as a whole while the pointer is over it and tells its owner of
// every press and every chosen row; the appearance window's colour labels
// are one-row panels.
#pragma once

#include "login/ChoiceList.h"

class CPanelChoiceGump : public CChoiceListGump {
 public:
  static constexpr int32_t kRowFont = 9;
  static constexpr uint16_t kLitHue = 33;

  CPanelChoiceGump(int32_t x, int32_t y, int32_t width, int32_t height, CGump* owner, CGump* target,
                   int32_t frameArt, int32_t wideMode);
  ~CPanelChoiceGump() override;

  void Redraw() override;
  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnRButtonDown(int32_t, int32_t) override {}
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t px, int32_t py) override;
  void OnMouseLeave() override;
  void OnMouseMove(int32_t px, int32_t py) override;
  bool IsClosable() override { return false; }

  int32_t frameArt = 0;
  int32_t panelHover = 0;

 protected:
  void ChooseRowAt(int32_t px, int32_t py) override;
};
