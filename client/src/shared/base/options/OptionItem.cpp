/*
 * Turns a layout's type text into option rows and gives each kind of row its size, picture, mouse
 * handling and save step. MakeOptionItem splits the text into kind, bracketed arguments and key,
 * and loads the saved value into the new row unless it is a dummy. Clicks, the hue picker and
 * ResetToDefault change that copy, and Apply hands it to the option tables. In rows with listed
 * choices, Draw and OnClick both count back from GetHeight, so the three must change together.
 * Text goes through shared font settings, which drawing and measuring borrow through RowTextStyle.
 */
#include "options/OptionItem.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/KOReport.h"
#include "app/UniString.h"
#include "app/WideText.h"
#include "data/DataServices.h"
#include "data/HueManager.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "options/OptionTables.h"
#include "options/OptionsGump.h"
#include "render/GraphicManager.h"

namespace {

constexpr uint16_t kInk = 0x0421;
constexpr char16_t kSample[] = u"This Font";

// The rows' text style for the life of a scope: font 0, space width 6, no
// shading; the caller's style comes back afterwards.
class RowTextStyle {
 public:
  // The old settings are read in the initialiser list, before the body overwrites them. The font
  // row passes its own number to show a sample in that font.
  explicit RowTextStyle(int32_t font = 0)
      : font_(UnicodeGetFont()), space_(UnicodeGetSpaceWidth()), shaded_(UnicodeGetShadedText()) {
    UnicodeSetFont(font);
    UnicodeSetSpaceWidth(6);
    UnicodeSetShadedText(false);
  }
  // Scopes can nest, since each object puts back what it found, the innermost first.
  ~RowTextStyle() {
    UnicodeSetFont(font_);
    UnicodeSetSpaceWidth(space_);
    UnicodeSetShadedText(shaded_);
  }

 private:
  int32_t font_;
  int space_;
  bool shaded_;
};

void DrawArt(Image16& image, int32_t art, int32_t x, int32_t y, const ScreenRect& clip) {
  DrawGumpArtClipped(SpanCopyTransparent, art, clip, x, y, image.data(), image.width, image.height);
}

// Draws without wrapping and in whatever text style is current, so callers hold a RowTextStyle
// first.
void DrawText(Image16& image, const std::u16string& text, int32_t x, int32_t y, const ScreenRect& clip) {
  UnicodeDrawString(image.data(), image.width, text.c_str(), x, y, kInk, clip);
}

// Must count the same pieces as the slider's Draw: one left end, three middles, one right end.
// Clicks and the thumb are scaled to this width, so a different count here would put them out of
// step with the picture.
int32_t TrackWidth() {
  return GumpArtWidth(OptionItem::kTrackLeft) + 3 * GumpArtWidth(OptionItem::kTrackMiddle) +
         GumpArtWidth(OptionItem::kTrackRight);
}

// What the layout's type text holds after its first "%": the option key.
std::u16string KeyOf(const std::u16string& type) {
  // "#SLIDER[0-255]%SoundVol" gives "SoundVol"; without a "%" the key is empty.
  const size_t at = type.find(u'%');
  return at == std::u16string::npos ? std::u16string() : type.substr(at + 1);
}

// The text between the first "[" and the next "]", or nothing.
bool Bracketed(const std::u16string& type, std::u16string* inside) {
  const size_t open = type.find(u'[');
  if (open == std::u16string::npos) return false;
  // The search starts after the "[", so an earlier "]" is ignored. "[]" succeeds with an empty
  // text, while a failed search leaves the caller's string untouched.
  const size_t close = type.find(u']', open + 1);
  if (close == std::u16string::npos) return false;
  *inside = type.substr(open + 1, close - open - 1);
  return true;
}

// A row takes its option's default; a change marks the window changed.
template <typename T>
void TakeDefault(T* value, const T& byDefault, OptionsGump* owner) {
  // Both arguments must deduce the same T, hence the callers' casts. Equal values return early, so
  // resetting an untouched row does not mark the window changed. Nothing is saved here; that waits
  // for Apply.
  if (*value == byDefault) return;
  *value = byDefault;
  owner->changed = true;
}

std::u16string Widen(const std::string& text) {
  std::u16string out;
  // Each byte becomes one character, with no UTF-8 decoding. The uint8_t step stops sign extension
  // where char is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
  for (char ch : text) out.push_back(char16_t(uint8_t(ch)));
  return out;
}

bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
  // A text shorter than the prefix compares unequal, so no length check is needed.
  return text.compare(0, prefix.size(), prefix) == 0;
}

class OptionItemCheckbox : public OptionItem {
 public:
  using OptionItem::OptionItem;
  int32_t GetHeight() override { return OptionLabelHeight(label, kLabelWrap) + 1; }
  void Draw(Image16& image, int32_t top, const ScreenRect& clip) override {
    DrawArt(image, value ? kBoxOn : kBoxOff, kLeft, top, clip);
    DrawOptionLabel(image, label, kLabelLeft, top, kLabelWrap, clip);
  }
  int32_t OnClick(int32_t x, int32_t y, int32_t top) override {
    // Only the box reacts, not the label beside it. The "off" art gives the hit area in both
    // states.
    if (x >= kLeft && x <= kLeft + GumpArtWidth(kBoxOff) && y >= top && y <= top + GumpArtHeight(kBoxOff)) {
      value = !value;
      owner->Redraw();
    }
    // Zero declines the held mouse, so one press toggles once.
    return 0;
  }
  void Apply() override {
    KOReport::print("OptionItemCheckbox::Apply: begin.\n");
    SetSavedBoolConfigOption(key, value);
    // This one option is also handed to the data services at once, besides being saved like the
    // others.
    if (key == u"TranslationServerAutomatic") DataServicesSlot::Get().SetTranslationAutomatic(value, !value);
  }
  void ResetToDefault() override {
    TakeDefault(&value, bool(GetDefaultBoolConfigOption(key)), owner);
  }
  bool value = false;
};

class OptionItemColor : public OptionItem {
 public:
  OptionItemColor(int32_t tab, std::u16string label, std::u16string key, OptionsGump* owner, bool hue)
      : OptionItem(tab, std::move(label), std::move(key), owner), isHue(hue) {}
  int32_t GetHeight() override { return OptionLabelHeight(label, kLabelWrap) + 1; }
  void Draw(Image16& image, int32_t top, const ScreenRect& clip) override {
    // The swatch's transparent inside takes the colour.
    int32_t w = 0, h = 0;
    GetGumpArtSize(kSwatch, &w, &h);
    uint16_t colour = uint16_t(value);
    if (isHue) {
      // A hue number is not itself a colour, so one entry of its ramp is shown; a hue without a
      // ramp shows as black.
      const uint16_t* ramp = HueManager::GetHueColours(uint32_t(value));
      colour = ramp ? ramp[kHueSwatchEntry] : 0;
    }
    // Moves red and green up one bit to make room for the sixth green bit, which stays 0, and
    // leaves blue in place: 0x7FFF becomes 0xFFDF.
    if (Use565()) colour = uint16_t(((colour & 0x7FE0) << 1) | (colour & 0x1F));
    // Keeps the fill from ever being 0, the value the art uses for transparent; black is stored as
    // 1.
    colour |= 1;
    const ScreenRect box{std::max(clip.left, kLeft), std::max(clip.top, top), std::min(clip.right, kLeft + w),
                         std::min(clip.bottom, top + h)};
    // The fill writes straight into the pixel array, so it must be held inside the image as well
    // as the clip. Starting no lower than the swatch's own corner also keeps the art coordinates
    // from going negative.
    for (int32_t y = std::max(box.top, 0); y < std::min(box.bottom, image.height); ++y)
      for (int32_t x = std::max(box.left, 0); x < std::min(box.right, image.width); ++x)
        if (GetGumpArtPixel(kSwatch, x - kLeft, y - top) == 0) image.pixels[size_t(y) * size_t(image.width) + size_t(x)] = colour;
    DrawArt(image, kSwatch, kLeft, top, clip);
    DrawOptionLabel(image, label, kLabelLeft, top, kLabelWrap, clip);
  }
  int32_t OnClick(int32_t x, int32_t y, int32_t top) override {
    // While the picker is open, a click reaching this row only closes it, wherever in the row it
    // lands.
    if (owner->HuePickerOpen()) {
      owner->CloseHuePicker();
      return 0;
    }
    // An RGB row's value is a colour, not a hue number, so its picker starts from hue 0. The
    // choice comes back later through TakePickedHue.
    if (x >= kLeft && x <= kLeft + GumpArtWidth(kSwatch) && y >= top && y <= top + GumpArtHeight(kSwatch))
      owner->PickColourFor(this, isHue ? value : 0);
    return 0;
  }
  void Apply() override {
    KOReport::print("OptionItemColor::Apply: begin.\n");
    SetSavedColorConfigOption(key, value);
  }
  void ResetToDefault() override {
    TakeDefault(&value, int32_t(GetDefaultColorConfigOption(key)), owner);
  }
  // The picker's hue: a hue row takes the number, an RGB row its colour.
  bool TakeHue(int32_t hue) {
    int32_t next = hue;
    if (!isHue) {
      const uint16_t* ramp = HueManager::GetHueColours(uint32_t(hue));
      // Without a ramp there is no colour to take, so the row keeps its old value and reports no
      // change.
      if (!ramp) return false;
      next = ramp[kHueSwatchEntry];
    }
    if (next == value) return false;
    value = next;
    return true;
  }
  // A hue number when isHue is set, otherwise a 15-bit colour. Both kinds are saved through the
  // same calls, so the flag alone tells them apart.
  int32_t value = 0;
  bool isHue = false;
};

class OptionItemSlider : public OptionItem {
 public:
  OptionItemSlider(int32_t tab, std::u16string label, std::u16string key, OptionsGump* owner, int32_t lo, int32_t hi)
      : OptionItem(tab, std::move(label), std::move(key), owner), minimum(lo), maximum(hi) {}
  // The 21 under the label is the track's strip; Draw subtracts the same 21 to find it.
  int32_t GetHeight() override { return OptionLabelHeight(label, kLabelWrap) + 21; }
  void Draw(Image16& image, int32_t top, const ScreenRect& clip) override {
    DrawOptionLabel(image, label, kLeft, top, kWideLabelWrap, clip);
    const int32_t trackY = top + GetHeight() - 21;
    int32_t x = kLeft;
    DrawArt(image, kTrackLeft, x, trackY, clip);
    x += GumpArtWidth(kTrackLeft);
    for (int i = 0; i < 3; ++i, x += GumpArtWidth(kTrackMiddle)) DrawArt(image, kTrackMiddle, x, trackY, clip);
    DrawArt(image, kTrackRight, x, trackY, clip);
    x += GumpArtWidth(kTrackRight);
    char number[16];
    // The longest int32_t, "-2147483648", needs 12 bytes with its terminator, so the buffer always
    // suffices.
    snprintf(number, sizeof number, "%d", value);
    RowTextStyle style;
    DrawText(image, std::u16string(number, number + strlen(number)), x + 6, trackY, clip);
    // Drawn after the track pieces so that the thumb lies on top. SliderThumbX counts from the
    // track's start, so kLeft is added here.
    DrawArt(image, kThumb, kLeft + SliderThumbX(value, minimum, maximum, TrackWidth(), GumpArtWidth(kThumb)), trackY,
            clip);
  }
  int32_t OnClick(int32_t x, int32_t, int32_t) override {
    // The height of the click is ignored, so pressing on the label moves the slider too.
    const int32_t next = SliderValueAt(x, minimum, maximum, TrackWidth());
    if (next != value) {
      value = next;
      owner->Redraw();
    }
    // Asks to keep the mouse while the button is down, which is what lets the thumb be dragged.
    return 1;
  }
  void Apply() override {
    KOReport::print("OptionItemSlider::Apply: begin.\n");
    SetSavedSliderConfigOption(key, value);
  }
  void ResetToDefault() override {
    TakeDefault(&value, int32_t(GetDefaultSliderConfigOption(key)), owner);
  }
  int32_t value = 0, minimum = 0, maximum = 0;
};

class OptionItemUnifont : public OptionItem {
 public:
  using OptionItem::OptionItem;
  int32_t GetHeight() override { return OptionLabelHeight(label, kLabelWrap) + 76; }
  void Draw(Image16& image, int32_t top, const ScreenRect& clip) override {
    DrawOptionLabel(image, label, kLeft, top, kWideLabelWrap, clip);
    const int32_t first = top + GetHeight() - 76;
    for (int32_t font = 0; font < kUniFontCount; ++font) {
      const int32_t y = first + font * kChoiceStep;
      DrawArt(image, font == value ? kRadioOn : kRadioOff, kLeft, y, clip);
      // Made anew in each pass, so each sample appears in its own font and the caller's style is
      // back before the next pass.
      RowTextStyle style(font);
      DrawText(image, kSample, kLeft + GumpArtWidth(kRadioOff) + 6, y, clip);
    }
  }
  int32_t OnClick(int32_t, int32_t y, int32_t top) override {
    // Adding 76 back cancels it inside GetHeight and leaves the distance below the label. With a
    // label 18 high, a click 45 below the top gives 27 / 25 = 1, the second font. Clicks on the
    // label clamp to the first.
    const int32_t next = std::clamp((y - top - GetHeight() + 76) / kChoiceStep, 0, kUniFontCount - 1);
    if (next != value) {
      value = next;
      owner->Redraw();
    }
    return 1;
  }
  void Apply() override {
    KOReport::print("OptionItemUnifont::Apply: begin.\n");
    SetSavedUnifontConfigOption(key, value);
  }
  void ResetToDefault() override {
    TakeDefault(&value, int32_t(GetDefaultUnifontConfigOption(key)), owner);
  }
  int32_t value = 0;
};

class OptionItemRadio : public OptionItem {
 public:
  using OptionItem::OptionItem;
  int32_t Count() const { return int32_t(choices.size()); }
  int32_t GetHeight() override { return OptionLabelHeight(label, kLabelWrap) + kChoiceStep * Count() + 1; }
  void Draw(Image16& image, int32_t top, const ScreenRect& clip) override {
    DrawOptionLabel(image, label, kLeft, top, kWideLabelWrap, clip);
    const int32_t first = top + GetHeight() - kChoiceStep * Count();
    RowTextStyle style;
    for (int32_t i = 0; i < Count(); ++i) {
      const int32_t y = first + i * kChoiceStep;
      DrawArt(image, choices[size_t(i)] == value ? kRadioOn : kRadioOff, kLeft, y, clip);
      DrawText(image, choices[size_t(i)], kLeft + GumpArtWidth(kRadioOff) + 6, y, clip);
    }
  }
  int32_t OnClick(int32_t, int32_t y, int32_t top) override {
    // With no choices the upper clamp bound would be -1, below the lower one, and there would be
    // nothing to index.
    if (choices.empty()) return 1;
    // The Count() terms and the 1 cancel against GetHeight, leaving the distance below the label.
    // With three choices and a label 18 high, the height is 94; a click 70 below the top gives (75
    // + 70 - 94 + 1) / 25 = 2, the third choice.
    const int32_t index = std::clamp((kChoiceStep * Count() + y - top - GetHeight() + 1) / kChoiceStep, 0, Count() - 1);
    if (choices[size_t(index)] != value) {
      value = choices[size_t(index)];
      owner->Redraw();
    }
    return 1;
  }
  void Apply() override {
    KOReport::print("OptionItemRadio::Apply: begin.\n");
    SetSavedRadioConfigOption(key, value);
  }
  void ResetToDefault() override {
    TakeDefault(&value, Widen(GetDefaultRadioConfigOption(key)), owner);
  }
  // The choice's own text, not its index, so reordering the layout's list does not change what a
  // saved value means.
  std::u16string value;
  std::vector<std::u16string> choices;
};

class OptionItemDummy : public OptionItem {
 public:
  using OptionItem::OptionItem;
  // Takes no room and ignores every call; IsDummy lets a caller tell it from a real row.
  int32_t GetHeight() override { return 0; }
  void Draw(Image16&, int32_t, const ScreenRect&) override {}
  int32_t OnClick(int32_t, int32_t, int32_t) override { return 0; }
  void Apply() override {}
  void ResetToDefault() override {}
  bool IsDummy() const override { return true; }
};

}  // namespace

int32_t SliderValueAt(int32_t x, int32_t minimum, int32_t maximum, int32_t trackWidth) {
  // x is in row coordinates and still includes kLeft, unlike the result of SliderThumbX.
  if (x <= OptionItem::kLeft) return minimum;
  if (trackWidth <= 0 || x >= OptionItem::kLeft + trackWidth) return maximum;
  // The 64-bit product cannot overflow for wide ranges, and the division drops the fraction. On a
  // track 200 wide with range 0 to 255, x = 170 gives 100 * 255 / 200 = 127.
  return minimum + int32_t(int64_t(x - OptionItem::kLeft) * (int64_t(maximum) - minimum) / trackWidth);
}

int32_t SliderThumbX(int32_t value, int32_t minimum, int32_t maximum, int32_t trackWidth, int32_t thumbWidth) {
  // An empty range (or a track without arts) has nowhere to move the thumb.
  if (maximum == minimum) return 0;
  // The thumb's left edge travels only the track less the thumb, so at the maximum its right edge
  // meets the track's end. Value 127 of 0 to 255, track 200 and thumb 20 give 127 * 180 / 255 =
  // 89.
  return int32_t((int64_t(value) - minimum) * (trackWidth - thumbWidth) / (int64_t(maximum) - minimum));
}

std::u16string OptionLabelText(const std::u16string& text) {
  if (text.empty() || text[0] != u'#') return text;
  const std::string digits(text.begin() + 1, text.end());
  UniString found;
  // atoi stops at the first character that is not a digit, and a lone "#" asks for string 0.
  GetClilocString(found, int32_t(atoi(digits.c_str())), 0);
  return found.c_str() ? std::u16string(found.c_str()) : std::u16string();
}

int32_t OptionLabelHeight(const std::u16string& text, int32_t width) {
  if (text.empty()) return 0;
  RowTextStyle style;
  int32_t w = 0, h = 0, base = 0;
  // Only the height is used; the width and baseline are outputs the call requires. The style must
  // be the one DrawOptionLabel uses, or rows would be spaced for different text.
  UnicodeCalcInfoWrap(text.c_str(), width, &w, &h, &base);
  return h;
}

void DrawOptionLabel(Image16& image, const std::u16string& text, int32_t x, int32_t y, int32_t width,
                     const ScreenRect& clip) {
  if (text.empty()) return;
  RowTextStyle style;
  UnicodeDrawStringWrap(image.data(), width, image.width, text.c_str(), x, y, kInk, clip, false);
}

bool IsOptionRowType(const std::u16string& type) {
  // Keep this list in step with the branches of MakeOptionItem. A true answer does not promise a
  // row, since an unknown key can still make that function return null.
  for (std::u16string_view t : {u"#CHECKBOX", u"#COLOR", u"#HUE", u"#RADIO", u"#UNIFONT", u"#SLIDER", u"#DUMMY"})
    if (StartsWith(type, t)) return true;
  return false;
}

std::unique_ptr<OptionItem> MakeOptionItem(int32_t tab, const std::u16string& labelText, const std::u16string& type,
                                           OptionsGump* owner) {
  const std::u16string key = KeyOf(type);
  const std::u16string label = OptionLabelText(labelText);
  if (StartsWith(type, u"#CHECKBOX")) {
    if (!IsSavedBoolConfigOption(key)) return nullptr;
    auto item = std::make_unique<OptionItemCheckbox>(tab, label, key, owner);
    item->value = GetSavedBoolConfigOption(key);
    return item;
  }
  if (StartsWith(type, u"#COLOR") || StartsWith(type, u"#HUE")) {
    if (!IsSavedColorConfigOption(key)) return nullptr;
    auto item = std::make_unique<OptionItemColor>(tab, label, key, owner, StartsWith(type, u"#HUE"));
    item->value = GetSavedColorConfigOption(key);
    return item;
  }
  if (StartsWith(type, u"#SLIDER")) {
    int32_t lo = 0, hi = 0;
    if (std::u16string range; Bracketed(type, &range)) {
      const std::string r(range.begin(), range.end());
      // "-" separates the two ends; a negative minimum keeps its sign.
      const size_t dash = r.find('-', r.empty() || r[0] != '-' ? 0 : 1);
      lo = atoi(r.substr(0, dash).c_str());
      if (dash != std::string::npos) hi = atoi(r.substr(dash + 1).c_str());
    }
    auto item = std::make_unique<OptionItemSlider>(tab, label, key, owner, lo, hi);
    item->value = GetSavedSliderConfigOption(key);
    return item;
  }
  if (StartsWith(type, u"#UNIFONT")) {
    auto item = std::make_unique<OptionItemUnifont>(tab, label, key, owner);
    // A saved number outside the fonts would leave no radio button lit.
    item->value = std::clamp(GetSavedUnifontConfigOption(key), 0, kUniFontCount - 1);
    return item;
  }
  if (StartsWith(type, u"#RADIO")) {
    auto item = std::make_unique<OptionItemRadio>(tab, label, key, owner);
    if (std::u16string list; Bracketed(type, &list)) {
      size_t at = 0;
      // "640x480|800x600" gives two choices, and text after the last bar is one more, even when
      // empty. Entries beyond kMaxChoices are dropped.
      while (int32_t(item->choices.size()) < OptionItem::kMaxChoices) {
        const size_t bar = list.find(u'|', at);
        item->choices.push_back(list.substr(at, bar == std::u16string::npos ? bar : bar - at));
        if (bar == std::u16string::npos) break;
        at = bar + 1;
      }
    }
    item->value = Widen(GetSavedRadioConfigOption(key));
    if (key == u"Language") {
      // The language in use, whatever the row last kept.
      const std::string shown = ShownLanguageCode();
      // Names are compared by language code, ignoring case. If none matches, the saved text stays
      // and the check below decides.
      for (const std::u16string& choice : item->choices)
        if (strcasecmp(LanguageManager::codeOfLanguageName(choice).c_str(), shown.c_str()) == 0) item->value = choice;
    }
    // Runs last so that it also covers the language row: a value not in the list falls back to the
    // first choice. With an empty list the saved text is kept, so Apply writes it back unchanged.
    if (!item->choices.empty() &&
        std::find(item->choices.begin(), item->choices.end(), item->value) == item->choices.end())
      item->value = item->choices[0];
    return item;
  }
  if (StartsWith(type, u"#DUMMY")) return std::make_unique<OptionItemDummy>(tab, label, key, owner);
  return nullptr;
}

// The cast is unchecked, so the item must be a colour or hue row, such as the one given to
// PickColourFor. Other rows would be undefined behaviour.
bool TakePickedHue(OptionItem* item, int32_t hue) { return static_cast<OptionItemColor*>(item)->TakeHue(hue); }
