// One row of the options window: a label and a control for one option of the
// option tables, by key. Rows are plain objects, not windows: the window asks
// each for its height, draws it into its own picture, passes clicks to it
// and, at Apply, tells it to write its value back. Until then the value a
// row shows is its own copy.
//
// Labels and texts are drawn in Unicode font 0 with a space width of 6 and
// no shading; the text state is given back after each row.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/DirtyRect.h"
#include "render/GumpArt.h"

class OptionsGump;

class OptionItem {
 public:
  static constexpr int32_t kLeft = 70, kLabelLeft = 96;
  static constexpr int32_t kLabelWrap = 434, kWideLabelWrap = 460;
  static constexpr int32_t kChoiceStep = 25;
  static constexpr int32_t kMaxChoices = 12;
  static constexpr int32_t kBoxOff = 210, kBoxOn = 211, kSwatch = 212;
  static constexpr int32_t kTrackLeft = 213, kTrackMiddle = 214, kTrackRight = 215, kThumb = 216;
  static constexpr int32_t kRadioOff = 208, kRadioOn = 209;
  // Entry 16 of a hue's 32 colours stands for the hue.
  static constexpr int32_t kHueSwatchEntry = 16;

  OptionItem(int32_t tab, std::u16string label, std::u16string key, OptionsGump* owner)
      : tab(tab), label(std::move(label)), key(std::move(key)), owner(owner) {}
  virtual ~OptionItem() = default;

  virtual int32_t GetHeight() = 0;
  virtual void Draw(Image16& image, int32_t top, const ScreenRect& clip) = 0;
  virtual void Apply() = 0;
  // Nonzero when the row wants the mouse while the button stays down.
  virtual int32_t OnClick(int32_t x, int32_t y, int32_t top) = 0;
  virtual void ResetToDefault() = 0;
  virtual bool IsDummy() const { return false; }

  int32_t tab = 0;
  std::u16string label;
  std::u16string key;
  OptionsGump* owner = nullptr;
};

// The row a layout's type text names ("#CHECKBOX%Sound", "#SLIDER[0-255]%SoundVol",
// "#RADIO[640x480|800x600]%GamePlayWindowSize"...), or null: an unknown
// type, or a check box or colour whose key the tables do not know.
std::unique_ptr<OptionItem> MakeOptionItem(int32_t tab, const std::u16string& label, const std::u16string& type,
                                           OptionsGump* owner);
// The hue picker's hue into a colour row (a hue row takes the number, an RGB
// row the hue's colour); true when the value changed.
bool TakePickedHue(OptionItem* colourRow, int32_t hue);
// True when the type text starts with one of the seven row types.
bool IsOptionRowType(const std::u16string& type);

// The label a layout text gives: "#" and a string number names a localised
// string, anything else is the text itself.
std::u16string OptionLabelText(const std::u16string& text);

// The height of a label wrapped at `width` in the rows' text style.
int32_t OptionLabelHeight(const std::u16string& text, int32_t width);
// Draws a label in the rows' text style at (x, y) wrapped at `width`.
void DrawOptionLabel(Image16& image, const std::u16string& text, int32_t x, int32_t y, int32_t width,
                     const ScreenRect& clip);

// The slider's value for a point: at or left of the track's start the
// minimum, inside the track the proportion of the range, past it the maximum.
int32_t SliderValueAt(int32_t x, int32_t minimum, int32_t maximum, int32_t trackWidth);
// Where the thumb stands for a value; an empty range puts it at the start.
int32_t SliderThumbX(int32_t value, int32_t minimum, int32_t maximum, int32_t trackWidth, int32_t thumbWidth);
