// The scroll-choice list: a framed, scrollable list of up to 100 rows from
// which the player picks one. In server-list mode it is the shard list of the
// server-list window, with ping and loss columns and the three sort buttons;
// picking a row there selects the shard. Given a target text control it acts
// as a drop-down list: the picked row is written into the control and the
// list closes. The profession window's skill list reports its pick to a
// listener instead.
#pragma once

#include "gumps/ButtonGump.h"
#include "login/ChoiceList.h"

class CScrollChoiceGump : public CChoiceListGump {
 public:
  static constexpr int32_t kThumbArt = 254;
  static constexpr int32_t kNormalHighlightHue = 53;
  static constexpr int32_t kServerHighlightHue = 33;

  CScrollChoiceGump(CGump* owner, int32_t frameArt, int32_t x, int32_t y, int32_t width, int32_t height,
                    CGump* target, bool serverMode, bool wideMode);
  ~CScrollChoiceGump() override;

  void Redraw() override;
  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnRButtonUp(int32_t px, int32_t py) override;
  void OnMouseOver(int32_t px, int32_t py) override;
  void OnMouseLeave() override;
  void OnMouseMove(int32_t px, int32_t py) override;
  // The pointer resting on the list changes nothing while it lights the
  // row under it already and no press or click is pending.
  bool StepsUnderPointer() override;

  // One row up or down (the arrows' commands), the thumb following.
  void ScrollBy(int32_t rows);

  int32_t frameArt = 0;
  CThumbGump* thumb = nullptr;
  int32_t columnX = 0, columnTop = 1, columnBottom = 0;
  int32_t serverMode = 0;
  ScreenRect secondColumn{}, thirdColumn{};
  uint8_t closeOnRightClick = 0;
  // Where the hover last found the pointer.
  int32_t hoverX = 0, hoverY = 0;

 protected:
  // The plain construction the skill list shares: nothing laid out yet.
  CScrollChoiceGump(CGump* owner, int32_t frameArt, int32_t width, int32_t height);
  // The thumb and the two arrows down the scroll column.
  void AddScrollColumn();
  void ChooseRowAt(int32_t px, int32_t py) override;
  void PaintFrameAndColumn(Image16& image, int32_t frameHeight);
};

// What the skill list tells its owner: the notification code and the row.
class ChoiceListener {
 public:
  virtual ~ChoiceListener() = default;
  virtual void OnChoiceNotify(int32_t code) = 0;
};

// The profession window's skill list: shown and hidden with its window; a
// pick hides it, stores the row and notifies the listener with code 10.
class CSkillScrollChoiceGump : public CScrollChoiceGump {
 public:
  static constexpr int32_t kChosenCode = 10;

  CSkillScrollChoiceGump(CGump* owner, int32_t frameArt, int32_t width, int32_t height, int32_t rowFont);

  void Draw(const ScreenRect& dirty) override;
  void OnRButtonUp(int32_t px, int32_t py) override;

  ChoiceListener* listener = nullptr;
  int32_t notificationCode = kChosenCode;
  int32_t chosenRow = -1;

 protected:
  void ChooseRowAt(int32_t px, int32_t py) override;
};
