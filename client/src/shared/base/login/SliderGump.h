// The stat and skill sliders of the profession window. Each value has a
// horizontal slider whose thumb is dragged along a 96-pixel scale; the three
// sliders of a kind form a group whose values always add up to the group's
// total, so moving one takes the difference from the other two (the stats:
// 80 in all, each 10 to 60; the skills: 100, each 0 to 50).
#pragma once

#include <cstdint>
#include <vector>

#include "gumps/Gump.h"
#include "login/ScrollChoiceGump.h"

class SliderGroup;
class SliderGump;

class SliderThumbGump : public CGump {
 public:
  static constexpr int32_t kArt = 216;

  explicit SliderThumbGump(SliderGump* slider);

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  void OnMouseMove(int32_t px, int32_t py) override;
  bool IsClosable() override { return false; }

  SliderGump* slider = nullptr;
  uint8_t dragging = 0;
};

class SliderGump : public CGump {
 public:
  static constexpr int32_t kLeftArt = 213, kMiddleArt = 214, kRightArt = 215;
  // The value scale, whatever the art's width.
  static constexpr int32_t kScale = 96;

  SliderGump();

  void Draw(const ScreenRect& dirty) override;
  bool HitTest(int32_t px, int32_t py) override;
  void OnLButtonDown(int32_t px, int32_t py) override;
  void OnLButtonUp(int32_t px, int32_t py) override;
  bool IsClosable() override { return false; }

  // The thumb's left edge became x: the value follows and the group
  // rebalances.
  void ThumbMoved(int32_t thumbX);
  // The thumb moved to where the current value puts it.
  void PlaceThumb();
  // The thumb's left edge for the value, and the value for a left edge.
  int32_t ThumbXFor(int32_t v) const;
  int32_t ValueAt(int32_t thumbX) const;
  void SetValue(int32_t v) { value = v; }

  SliderThumbGump* thumb = nullptr;
  int32_t id = 0;
  SliderGroup* group = nullptr;
  int32_t minimum = 0, maximum = 100, value = 0;
  int32_t thumbWidth = 0;
};

class SliderGroup {
 public:
  SliderGroup(int32_t total, int32_t minimumTotal, int32_t code, ChoiceListener* listener, CGump* owner)
      : total(total), minimumTotal(minimumTotal), code(code), listener(listener), owner(owner) {}

  void Add(SliderGump* slider);
  // The slider of that id changed: the other two take up the difference,
  // every thumb is placed and the listener hears the group's code.
  void Changed(int32_t sliderId);
  int32_t Sum() const;

  int32_t total = 0;
  int32_t minimumTotal = 0;
  int32_t code = 0;
  ChoiceListener* listener = nullptr;
  int32_t lastChanged = 0;
  CGump* owner = nullptr;
  std::vector<SliderGump*> sliders;
};
