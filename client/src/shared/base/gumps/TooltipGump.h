// The small window that shows a window's tooltip text near the pointer. The
// gump manager makes one for a frame once the pointer has rested over a
// window with a tooltip long enough, and places it.
//
// The text is shown centred in the font size of the `ToolTipFont` setting,
// outlined, through an HTML text box over a whole background. The
// tooltip sizes itself to a pleasant shape for its text: it is laid out at
// widths 65, 81, 97, ... until the width is at least twice the height. The
// layout of the last text is kept, so a tooltip shown frame after frame for
// the same text is not laid out again. A text that lays out to no height
// (no fonts, nothing to show) gives no tooltip.
#pragma once

#include <string>

#include "gumps/Gump.h"

class HTMLBox;

class TooltipGump : public CGump {
 public:
  static constexpr int32_t kBackgroundArt = 9274;
  static constexpr int32_t kFirstWidth = 65;
  static constexpr int32_t kWidthStep = 16;

  // Builds the tooltip at screen position (x, y) and adds it at the front of
  // the top-level list.
  TooltipGump(int32_t x, int32_t y, const std::u16string& text);

  // False when the text laid out to no height: nothing to show.
  bool HasLayout() const { return height > 0; }

  void OnLButtonDown(int32_t x, int32_t y) override;
  void OnRButtonUp(int32_t x, int32_t y) override;
  void OnMouseLeave() override;
  bool IsTooltip() override { return true; }

  // The text as the box shows it: below 1000 characters centred and sized
  // by the `ToolTipFont` setting, else as it is.
  static std::u16string MarkedUp(const std::u16string& text);

  HTMLBox* textBox = nullptr;

  // How many texts were laid out (the size search run), and forgetting the
  // kept layout.
  static int32_t LayoutCount();
  static void ForgetLayout();
};
