// The object property window: the title (the object's name) and the body
// (its further property lines) of the object under the pointer, from the
// property cache (ItemPropManager.h). The mode decides when and where it
// shows:
//   0 "At Icon"       after 400 ms of hovering, at its saved place;
//   1 "Always Up"     always open at its saved place, following the hover;
//   2 "Follow Mouse"  after 400 ms, beside the pointer, an icon standing in
//                     for it while collapsed;
//   3 "Single Click"  on a single click, beside the click, for 3000 ms and
//                     500 ms more per property line.
// Between showings the window collapses to a small picture. It is shown
// only to shards with the expansion flag (or an edit server).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "gumps/Gump.h"

class HTMLBox;
class CButtonGump;
class CItemPropertiesIconGump;

enum ItemPropsMode : int32_t { kPropsAtIcon = 0, kPropsAlwaysUp = 1, kPropsFollowMouse = 2, kPropsSingleClick = 3 };

// The program-wide state of the property display.
struct ItemPropsState {
  int32_t mode = kPropsFollowMouse;
  uint32_t shownSerial = 0;
  uint32_t hoverSerial = 0;
  // A show waits until showTime; the flag keeps a show due at tick 0 apart
  // from no show at all.
  bool showPending = false;
  uint32_t showTime = 0;
  uint32_t hideTime = 0;
  // Far beyond the screen: the clamp brings it to the bottom-right corner.
  int32_t savedX = 2000, savedY = 2000;
  bool keepAmount = true;
  HTMLBox* titleBox = nullptr;
  HTMLBox* bodyBox = nullptr;
};
extern ItemPropsState g_ItemProps;

constexpr uint32_t kPropsHoverDelay = 400;
constexpr uint32_t kPropsClickLife = 3000;
constexpr uint32_t kPropsLifePerLine = 500;
// The texts saved in the configuration for each mode.
extern const char* const kItemPropsModeNames[4];

class CNewItemPropGump : public CGump {
 public:
  static constexpr int32_t kArt = 9274;
  static constexpr int32_t kWidth = 270, kHeight = 120;
  static constexpr int32_t kCollapsedArt = 227, kIconArtFollow = 225, kIconArtClick = 236;
  static constexpr int32_t kTitleArt = 9204, kSideArt = 9203;
  static constexpr int32_t kMinimiseUp = 2710, kMinimiseDown = 2711;
  static constexpr uint16_t kBodyColour = 0x7FFF;

  CNewItemPropGump(int32_t x, int32_t y);
  ~CNewItemPropGump() override;

  void Layout();
  void Measure(int32_t* width, int32_t* height);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnItemPropCollapse() override;
  void Update() override;
  bool StepsOnItsOwn() override;
  // The plain hover handler and click check.
  bool StepsUnderPointer() override { return false; }
  bool IsPixelHit() override { return true; }
  bool IsClosable() override { return true; }
  bool IsNewItemProp() override { return true; }

  bool Collapsed() const { return altSize != 0; }
  // Collapses the window (both boxes hidden, the collapsed size).
  void Collapse();
  // The title's colour: by the notoriety of a mobile, else yellow.
  uint16_t TitleColour();

  // A window of its own in the top-level list: it may close apart from
  // this one.
  LiveRef<CItemPropertiesIconGump> icon;
  bool pressed = false;
  bool dragging = false;
  bool hasBody = false;
  uint32_t pressTime = 0;
  int32_t clickState = 0;
  int32_t pressX = 0, pressY = 0;
  CButtonGump* minimise = nullptr;
  std::u16string title;
  std::u16string body;
};

// The small picture standing in for the window in modes 2 and 3.
class CItemPropertiesIconGump : public CGump {
 public:
  CItemPropertiesIconGump(int32_t x, int32_t y, CNewItemPropGump* window);
  ~CItemPropertiesIconGump() override;
  bool HitTest(int32_t x, int32_t y) override;
  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnLButtonUp(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseMove(int32_t x, int32_t y) override;

  LiveRef<CNewItemPropGump> window;
  bool pressed = false;
  bool dragging = false;
  uint32_t pressTime = 0;
  int32_t clickState = 0;
  int32_t pressX = 0, pressY = 0;
};

void ShowItemProperties(uint32_t serial, bool clicked, bool keepAmount);
void CollapseItemProperties();
void SetItemPropsMode(int32_t mode, bool save);
void ItemPropsTick();
void RefreshItemProperties(bool keepPlace);
CNewItemPropGump* ItemPropWindow();
// At world entry: the collapsed window, when there is none.
void OpenItemPropWindowIfNone();
// The property display as the desktop file sees it.
struct CItemPropGump {
  // The position the desktop keeps: the icon's in modes 2 and 3 when there
  // is one, else the window's; (0, 30) without either.
  static void GetSavedPlacement(int32_t* x, int32_t* y);
};
