/*
 * Paints the city map into one frame bitmap and turns mouse input into a chosen city. Painting and
 * hit testing both ask Drawable, so a city that isn't drawn can't be picked. A press selects at
 * once through Select, CheckClick can repeat that selection while the button is held, and the
 * release either ends a long press or, after a double click, starts the creation. A new hover or
 * selection shows only after Redraw, which repaints the whole bitmap.
 */
#include "login/ElanMapGump.h"

#include <strings.h>

#include "data/FontManager.h"
#include "gumps/GumpManager.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "login/CreationFlow.h"
#include "login/ChoiceList.h"
#include "login/CreationText.h"
#include "login/MainMenuGump.h"
#include "login/ProfessionGump.h"
#include "platform/platform.h"
#include "render/GumpArt.h"

namespace {

// A live reference: a window whose construction ended early (a fatal
// report) never ran the destructor that clears it.
LiveRef<CElanMapGump> g_map;
constexpr int32_t kBannerArt = 5536;
constexpr size_t kMaxSelectedName = 64;

// The mark must be the whole string, in either case: ".end" matches, while ".END" with a trailing
// space counts as text.
bool IsEndMark(const std::u16string& s) {
  if (s.size() != 4) return false;
  const char want[] = ".END";
  for (size_t i = 0; i < 4; ++i) {
    const char16_t c = s[i] >= u'a' && s[i] <= u'z' ? char16_t(s[i] - 32) : s[i];
    if (c != char16_t(want[i])) return false;
  }
  return true;
}

}  // namespace

CElanMapGump* GetElanMapGump() { return g_map.get(); }

CElanMapGump::CElanMapGump(CGump* owner0, int32_t mapArt) : owner(owner0) {
  className = "map gump";
  gumpArtId = mapArt;
  g_map = this;
  MakeLoginScreenFrame(this);
  backButton = AddLoginScreenButton(this, 586, 445, MapBack, 5537, 5539, 5538, kNoTooltip);
  nextButton = AddLoginScreenButton(this, 610, 445, MapCreate, 5540, 5542, 5541, kNoTooltip);
  ShowDescription();
  Redraw();
}

CElanMapGump::~CElanMapGump() {
  // A newer map may have registered itself before this one goes; its reference must survive.
  if (g_map.raw() == this) g_map = nullptr;
}

bool CElanMapGump::Drawable(int32_t city) {
  if (city < 0 || city >= kCities) return false;
  return IsCustomCharacter() || (city >= 1 && city <= 4);
}

void CElanMapGump::Draw(const ScreenRect& dirty) {
  if (visible) CGump::Draw(dirty);
}

void CElanMapGump::Redraw() {
  Image16* image = FrameBitmap(0);
  if (!image) return;
  // The map goes down first, then the banner, then markers and labels; another order would paint
  // over the later ones.
  DrawGumpArt(SpanCopy, gumpArtId, 57, 49, image->data(), image->width, image->height);
  DrawGumpArt(SpanCopyTransparent, kBannerArt, 0, 4, image->data(), image->width, image->height);
  for (int32_t c = 0; c < kCities; ++c) {
    if (!Drawable(c)) continue;
    const StartingCity& city = kCityTable[c];
    // Selection outranks hover, so the selected city keeps its colour under the pointer.
    const int32_t hue = c == selectedCity ? kSelectedHue : c == hoveredCity ? kHoverHue : kHue;
    // The marker's hue is one below the number the label's text call takes: a selected city has
    // 1153 there and 1152 here.
    CurrentSpanHue = hue - 1;
    DrawGumpArt(SpanHue, c == selectedCity ? kSelectedMarkerArt : kMarkerArt, city.markerX, city.markerY,
                image->data(), image->width, image->height);
    FontManager::DrawStringBufEllips(city.labelX, city.labelY, kNameFont, hue, city.name, image->data(), image->width,
                                     labelClip);
  }
}

int32_t CElanMapGump::CityAt(int32_t px, int32_t py) {
  for (int32_t c = 0; c < kCities; ++c) {
    if (!Drawable(c)) continue;
    const StartingCity& city = kCityTable[c];
    int32_t w = 0, h = 0, baseline = 0;
    FontManager::CalcInfo(kNameFont, city.name, &w, &h, &baseline);
    // The box reaches one text height both above and below labelY. A label 50 wide and 12 high at
    // (101, 143) takes x 101 to 151 and y 131 to 155. The marker isn't tested, and where boxes
    // overlap the lower index wins.
    if (px >= city.labelX && px <= city.labelX + w && py >= city.labelY - h && py <= city.labelY + h) return c;
  }
  return -1;
}

void CElanMapGump::OnMouseOver(int32_t px, int32_t py) {
  MouseManager::SetCursorType(MouseManager::kCursorNormal);
  hoveredCity = CityAt(px, py);
  Redraw();
}

void CElanMapGump::Select(int32_t px, int32_t py) {
  const int32_t c = CityAt(px, py);
  // A point off every label keeps the old selection. The same city again skips rebuilding the
  // description, which matters because a held button can call this repeatedly.
  if (c != -1 && c != lastSelectedCity) {
    selectedName = std::string(kCityTable[c].name).substr(0, kMaxSelectedName);
    selectedCity = lastSelectedCity = c;
    ShowDescription();
  }
  Redraw();
}

void CElanMapGump::OnLButtonDown(int32_t px, int32_t py) {
  Select(px, py);
  // CheckClick gets no coordinates, so its repeats use the point kept here.
  pressX = px, pressY = py;
  held = 1;
  tickCounter = 1;
  BringToFront(false);
  click.Count(plat::Ticks());
}

void CElanMapGump::CheckClick() {
  const HeldPressStep step = StepHeldPress(&click, held, &tickCounter);
  if (step.longPress) longPress = 1.0f;
  if (step.repeat) Select(pressX, pressY);
}

void CElanMapGump::OnLButtonUp(int32_t, int32_t) {
  held = 0;
  MouseManager::SetCapture(nullptr);
  // Tested before the double click, so a second press that is held too long creates nothing.
  if (longPress != 0.0f) {
    longPress = 0.0f;
    click.state = ClickCount::kIdle;
  } else if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    // The creation may close this window: nothing of it is touched after.
    MapCreate(this);
  }
}

// Passes city + 1 end marks, then joins the strings up to the next mark with blank lines. With
// "intro", ".END", "A", ".END", "B", "C", ".END", city 1 stops after the second mark and gives
// "B", a blank line and "C". Text before the first mark belongs to no city; too few marks give an
// empty string.
std::u16string CElanMapGump::CityText(int32_t city) {
  if (city < 0) return u"";
  const std::vector<std::u16string> strings = SectionStrings("citytext");
  size_t i = 0;
  for (int32_t ends = 0; ends < city + 1; ++i) {
    if (i >= strings.size()) return u"";
    if (IsEndMark(strings[i])) ++ends;
  }
  if (i >= strings.size()) return u"";
  std::u16string text = strings[i++];
  for (; i < strings.size() && !IsEndMark(strings[i]); ++i) text += u"\n\n" + strings[i];
  return text;
}

void CElanMapGump::ShowDescription() {
  if (lastSelectedCity == -1) return;
  const std::u16string text = CityText(lastSelectedCity);
  // Checked before the delete, so a city without text leaves the present box standing.
  if (text.empty()) return;
  delete description;
  description = new HTMLBox(this, 0, kDescriptionFlags, false, true);
  description->SetText(text.c_str(), 1);
  description->SetRect(452, 60, 173, 367);
}
