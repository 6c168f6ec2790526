/*
 * Keeps the state of a new character's look and redraws a layered preview from it. Clicks on
 * colour labels open hue controls and clicks on style fields open drop-down lists; their results
 * come back through OnChildKey, which stores a hue or a style and calls RedrawPreview. The preview
 * is painted from the stored values alone, so each handler changes those first and redraws last.
 * Each style is kept twice, as a table row for the field's name and as an item graphic for drawing
 * and for StoreChoice, and the two must change together.
 */
#include "login/CharCreationGump.h"

#include <algorithm>

#include "data/HueManager.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/ListBox.h"
#include "gumps/MouseManager.h"
#include "login/CreationFlow.h"
#include "login/HueControlGump.h"
#include "login/MainMenuGump.h"
#include "login/PanelChoiceGump.h"
#include "render/GumpArt.h"

namespace {

CharCreationGump* g_charCreationGump = nullptr;

constexpr int32_t kMaleBody = 1889, kFemaleBody = 1888;
constexpr int32_t kMaleUnder = 1890, kFemaleUnder = 1891;
constexpr int32_t kMalePants = 1848, kFemaleSkirt = 1892;
constexpr int32_t kMaleShirt = 1849, kFemaleShirt = 1812;
constexpr int32_t kPanelArt = 3600, kPanelWidth = 151, kPanelHeight = 310;
constexpr int32_t kLeftPanelX = 82, kRightPanelX = 475, kPanelY = 125;
// The five hue controls share this one place, over the right panel: 489 is 14 right of the panel's
// edge at 475, and 138 is 13 below its top at 125. Whichever is brought to the front covers the
// others.
constexpr int32_t kControlX = 489, kControlY = 138, kControlWidth = 125, kControlHeight = 280, kControlArt = 3604;
constexpr int32_t kStyleIconArt = 253;
constexpr int32_t kLabelHue = 1153, kFieldHue = 902;

CPanelChoiceGump* ColourLabel(CGump* owner, int32_t y, const char* text, int32_t tooltip, bool shown) {
  auto* label = new CPanelChoiceGump(490, y, 130, 40, owner, nullptr, 3500, 0);
  label->AddRow(1, text, kLabelHue);
  label->Redraw();
  label->tooltipNumber = tooltip;
  label->visible = shown ? 1 : 0;
  CGumpManager::AddGump(label, owner);
  return label;
}

CInputControlGump* TextLabel(CGump* owner, int32_t x, int32_t y, const char* text, int32_t tooltip) {
  auto* label = CInputControlGump::CInputControlGumpPlain(x, y, owner, 160, 30, CInputFieldGump::kModePicker, 30, 9,
                                                          kLabelHue, 0, 0, 0);
  // A label's text starts at its left edge, aligned with the field below
  // it: the margin a field keeps for its caret pushed "Facial Hair Style"
  // into the panel's frame.
  label->leftMargin = 0;
  label->SetText(text);
  label->readOnly = 1;
  label->tooltipNumber = tooltip;
  label->Redraw();
  CGumpManager::AddGump(label, owner);
  return label;
}

// The field gets no text here; RedrawPreview, at the end of the constructor, writes the style's
// name into it and draws it.
CInputControlSub* StyleField(CGump* owner, int32_t x, int32_t y, int32_t font, int32_t tooltip) {
  auto* field = new CInputControlSub(x, y, owner, CInputControlSub::kFrameArt, 0, CInputFieldGump::kModePicker, 10,
                                     font, kFieldHue, 0, 0, 121);
  field->height = 24;
  field->MakeFrameBitmap(0, field->width, field->height);
  field->iconArt = kStyleIconArt;
  field->tooltipNumber = tooltip;
  CGumpManager::AddGump(field, owner);
  return field;
}

CHueControlGump* HueControl(CGump* owner, int32_t kind, int32_t tooltip, bool randomStart) {
  auto* control = new CHueControlGump(kControlX, kControlY, kControlWidth, kControlHeight, kind, owner, kControlArt,
                                      randomStart);
  control->tooltipNumber = tooltip;
  CGumpManager::AddGump(control, owner);
  return control;
}

// The hued copy of a layer; hue -1 copies it as it is.
void DrawLayer(Image16& image, int32_t art, int32_t hue) {
  // The hue is handed over in a global, not as an argument, so it has to be set before the draw
  // call. Only a negative hue picks the plain copy; 0 still goes through SpanHue.
  CurrentSpanHue = hue;
  DrawGumpArt(hue < 0 ? SpanCopyTransparent : SpanHue, art, CharCreationGump::kPreviewX, CharCreationGump::kPreviewY,
              image.data(), image.width, image.height);
}

void Swatch(Image16& image, int32_t y, int32_t hue) {
  // The table is asked for hue + 1, and one colour of the result stands for the whole hue. When
  // there is no table the swatch is filled with 0.
  const uint16_t* colours = HueManager::GetHueColours(uint32_t(hue + 1));
  // The rectangle is given by its last column and row, hence the -1: the skin swatch runs from 490
  // to 610 across and from 154 to 177 down.
  FillImageRect16(CharCreationGump::kSwatchX, y, CharCreationGump::kSwatchX + CharCreationGump::kSwatchWidth - 1,
                  y + CharCreationGump::kSwatchHeight - 1, colours ? colours[16] : 0, image);
}

void ShowControl(CHueControlGump* control) {
  control->visible = 1;
  control->Refresh();
  control->BringToFront(false);
}

}  // namespace

CharCreationGump* GetCharCreationGump() { return g_charCreationGump; }

// The order matters: the hue controls come first because the starting hues are read from them, and
// RedrawPreview comes last because it uses those hues and writes into both style fields.
CharCreationGump::CharCreationGump() {
  className = "CharCreation gump";
  gumpArtId = 1260;
  tooltipNumber = kNoTooltip;
  g_charCreationGump = this;
  MakeLoginScreenFrame(this);

  hairControl = HueControl(this, 1, 100035, false);
  facialControl = HueControl(this, 2, 100037, false);
  skinControl = HueControl(this, 0, 100039, false);
  shirtControl = HueControl(this, 3, 100040, true);
  pantsControl = HueControl(this, 4, 100041, true);
  // The hues are taken from the controls, so preview and controls agree from the start, also for
  // shirt and pants, whose controls are made with randomStart.
  hairHue = hairControl->CurrentHue();
  facialHue = facialControl->CurrentHue();
  skinHue = skinControl->CurrentHue();
  shirtHue = shirtControl->CurrentHue();
  pantsHue = pantsControl->CurrentHue();

  nameField = new CInputControlSub(250, 63, this, CInputControlSub::kFrameArt, 0, CInputFieldGump::kModeText, 16, 5,
                                   kFieldHue, 1, 0, 210);
  nameField->height = 30;
  nameField->MakeFrameBitmap(0, nameField->width, nameField->height);
  nameField->nameCharsOnly = 1;
  nameField->leftMargin = 7;
  nameField->topMargin = 2;
  nameField->tooltipNumber = 100043;
  nameField->Redraw();
  CGumpManager::AddGump(nameField, this);

  TextLabel(this, 97, 140, "Hair Style", 100036);
  hairField = StyleField(this, 97, 154, 9, 100036);
  facialStyleLabel = TextLabel(this, 97, 185, "Facial Hair Style", 100037);
  facialField = StyleField(this, 97, 199, 1, 100037);

  skinLabel = ColourLabel(this, 140, "Skin Tone", 100039, true);
  shirtLabel = ColourLabel(this, 185, "Shirt Color", 100040, true);
  pantsLabel = ColourLabel(this, 230, "Pants Color", 100041, true);
  // Shares its place with the pants label. It starts hidden because gender starts at 0, and
  // ToggleGender swaps the two.
  skirtLabel = ColourLabel(this, 230, "Skirt Color", 100042, false);
  hairLabel = ColourLabel(this, 275, "Hair Color", 100035, true);
  facialLabel = ColourLabel(this, 320, "Facial Hair Color", 100037, true);

  // Both gender buttons lie on the same spot and run the same action, so just one may be visible
  // at a time. The leading :: picks the free function; inside the class the plain name would find
  // the method.
  maleButton = AddLoginScreenButton(this, 310, 408, ::ToggleGender, 1808, 1810, 1809, 100038);
  femaleButton = AddLoginScreenButton(this, 310, 408, ::ToggleGender, 1805, 1807, 1806, 100038);
  femaleButton->visible = 0;
  AddLoginScreenButton(this, 610, 445, AppearanceNext, 5540, 5542, 5541, 100045);
  AddLoginScreenButton(this, 586, 445, AppearanceBack, 5537, 5539, 5538, 100044);
  AddLoginScreenButtons(this);
  RedrawPreview();
}

CharCreationGump::~CharCreationGump() {
  if (g_charCreationGump == this) g_charCreationGump = nullptr;
}

void CharCreationGump::Draw(const ScreenRect& dirty) {
  if (visible) CGump::Draw(dirty);
}

void CharCreationGump::OnLButtonDown(int32_t px, int32_t py) {
  pressed = 1;
  pressX = px, pressY = py;
}

void CharCreationGump::OnLButtonUp(int32_t, int32_t) {
  pressed = 0;
  MouseManager::SetCapture(nullptr);
}

void CharCreationGump::OnRButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }

// Paints the whole window image anew from the stored values, back to front: panels, backdrop,
// body, underwear, clothes, hair, facial hair, then the swatches. Later layers cover earlier ones,
// so a layer drawn out of turn would be hidden. The end writes the style names into the two
// fields.
void CharCreationGump::RedrawPreview() {
  Image16& image = MakeLoginScreenFrame(this);
  const bool male = gender == 0;
  const int32_t body = male ? kMaleBody : kFemaleBody;
  int32_t bw = 0, bh = 0;
  GetGumpArtSize(body, &bw, &bh);
  // Without body art neither panels nor preview are drawn, but the style fields below are still
  // brought up to date.
  if (bw > 0 && bh > 0) {
    DrawResizePicInRect(kLeftPanelX, kPanelY, kPanelWidth, kPanelHeight, kPanelArt, image);
    DrawResizePicInRect(kRightPanelX, kPanelY, kPanelWidth, kPanelHeight, kPanelArt, image);
    DrawGumpArt(SpanCopyTransparent, 1800, kPreviewX, kPreviewY, image.data(), image.width, image.height);
    DrawGumpArt(SpanCopyTransparent, 1801, 280, 53, image.data(), image.width, image.height);
    DrawGumpArt(SpanCopyTransparent, 1802, 240, 73, image.data(), image.width, image.height);
    DrawGumpArt(SpanCopyTransparent, 1803, 247, 73, image.data(), image.width, image.height);
    DrawGumpArt(SpanCopyTransparent, 1804, 463, 73, image.data(), image.width, image.height);

    // A skin hue of 0 means the body's own colours, which DrawLayer expects as -1.
    DrawLayer(image, body, skinHue != 0 ? skinHue : -1);
    DrawLayer(image, male ? kMaleUnder : kFemaleUnder, -1);
    // Pants and skirt share one hue, so the colour stays when the gender changes.
    DrawLayer(image, male ? kMalePants : kFemaleSkirt, pantsHue);
    DrawLayer(image, male ? kMaleShirt : kFemaleShirt, shirtHue);
    // The style is found by its item graphic, not by its row: 8251 matches "Short" and draws art
    // 1875 for a man or 1847 for a woman. Item 0 is "NONE" and draws nothing.
    if (hairItem != 0)
      for (const HairStyle& style : kHair)
        if (style.item == hairItem) DrawLayer(image, male ? style.maleArt : style.femaleArt, hairHue);
    // The facial style and hue are kept while the gender is female and just not drawn, so they
    // show again after switching back.
    if (male && facialItem != 0)
      for (const HairStyle& style : kFacial)
        if (style.item == facialItem) DrawLayer(image, style.maleArt, facialHue);

    Swatch(image, kSkinSwatchY, skinHue);
    Swatch(image, kShirtSwatchY, shirtHue);
    Swatch(image, kPantsSwatchY, pantsHue);
    Swatch(image, kHairSwatchY, hairHue);
    if (male) Swatch(image, kFacialSwatchY, facialHue);
  }
  hairField->SetText(kHair[hairStyle].name);
  // This overwrites the row number that a list pick left here. After picking "Pony Tail" the field
  // held 3; now it holds 8253, which OnChildKey would refuse as a row.
  hairField->number = kHair[hairStyle].item;
  hairField->Redraw();
  facialField->SetText(kFacial[facialStyle].name);
  facialField->number = kFacial[facialStyle].item;
  facialField->Redraw();
}

// Handles three kinds of children. A label opens its hue control, a hue control hands over its
// current hue, and a style field hands over the row picked from its list. Any other child is
// ignored.
void CharCreationGump::OnChildKey(CGump* child) {
  if (!child) return;
  const bool male = gender == 0;
  if (child == hairLabel) ShowControl(hairControl);
  else if (child == facialLabel) {
    // The braces are needed: without them the next "else" would belong to this inner test.
    if (male) ShowControl(facialControl);
  } else if (child == skinLabel) ShowControl(skinControl);
  else if (child == shirtLabel) ShowControl(shirtControl);
  else if (child == pantsLabel || child == skirtLabel) ShowControl(pantsControl);
  else if (child == hairControl) hairHue = hairControl->CurrentHue();
  else if (child == facialControl) facialHue = facialControl->CurrentHue();
  else if (child == skinControl) skinHue = skinControl->CurrentHue();
  else if (child == shirtControl) shirtHue = shirtControl->CurrentHue();
  else if (child == pantsControl) pantsHue = pantsControl->CurrentHue();
  else if (child == hairField) {
    // A number the list did not put there (it holds the item graphic
    // between picks) names no row.
    if (hairField->number < 0 || hairField->number >= kHairStyles) return;
    // The list's item numbers are the table rows, so the number can be used as an index. Row and
    // item are set together, for instance row 4 with item 8260.
    hairStyle = hairField->number;
    hairItem = kHair[hairStyle].item;
  } else if (child == facialField) {
    if (facialField->number < 0 || facialField->number >= kFacialStyles) return;
    facialStyle = facialField->number;
    facialItem = kFacial[facialStyle].item;
  } else {
    return;
  }
  // Opening a hue control changes no stored value, so labels are left out and only a changed hue
  // or style repaints the preview.
  if (child == hairControl || child == facialControl || child == skinControl || child == shirtControl ||
      child == pantsControl || child == hairField || child == facialField)
    RedrawPreview();
}

// Enter and Escape run the same actions as the next and back arrows.
void CharCreationGump::OnChildEnter() { AppearanceNext(this); }
void CharCreationGump::OnChildEscape() { AppearanceBack(this); }

void CharCreationGump::OnChildTargetRequest(CGump* field) {
  const bool female = gender != 0;
  CListBoxControlGump2* list = nullptr;
  if (field == hairField) {
    list = new CListBoxControlGump2(97, 154, 3000, 130, 30, 0, 1, kFieldHue, 0);
    // Women get all 11 rows, men the first 10. Leaving out the last row hides "Buns", which has no
    // male art, so it must stay last in kHair.
    for (int32_t s = 0; s < (female ? kHairStyles : kHairStyles - 1); ++s) list->AddItem(s, kHair[s].name);
    list->target = hairField;
  } else if (field == facialField && !female) {
    // Facial styles are offered only to men; for a woman no list is made and the request ends at
    // the null test below.
    list = new CListBoxControlGump2(100, 199, 3000, 170, 30, 0, 1, kFieldHue, 0);
    for (int32_t s = 0; s < kFacialStyles; ++s) list->AddItem(s, kFacial[s].name);
    list->target = facialField;
  }
  if (!list) return;
  CGumpManager::AddGump(list, nullptr);
  list->visible = 1;
  list->Redraw(-1);
  // The list takes the mouse at once and is told where the pointer already is, in its own
  // coordinates, so it need not wait for the next movement.
  MouseManager::SetCapture(list);
  int32_t px = 0, py = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  list->OnMouseMove(px - list->x, py - list->y);
}

// The choices themselves outlast the switch, apart from a hair style the new gender lacks. The
// preview is redrawn last, when gender, styles and visibility all fit together.
void CharCreationGump::ToggleGender() {
  gender = gender == 0 ? 1 : 0;
  const bool male = gender == 0;
  maleButton->visible = male ? 1 : 0;
  femaleButton->visible = male ? 0 : 1;
  // "Buns" has male art 0, so a man falls back to "NONE". Row and item are both reset: the field's
  // text comes from one and the drawn hair from the other.
  if (male && hairStyle == kBuns) {
    hairStyle = 0;
    hairItem = 0;
  }
  facialField->visible = male ? 1 : 0;
  facialStyleLabel->visible = male ? 1 : 0;
  facialLabel->visible = male ? 1 : 0;
  // A facial hue control left open would stay usable without its label, so it is closed. Switching
  // back does not open it again.
  if (!male) facialControl->visible = 0;
  facialField->Redraw();
  pantsLabel->visible = male ? 1 : 0;
  skirtLabel->visible = male ? 0 : 1;
  RedrawPreview();
}

const char* CharCreationGump::Name() const { return nameField->Text(); }

// Hair and beard go out as item graphics, not table rows: "Long" is stored as 8252, not 2. The
// name is not part of this and is read through Name().
void CharCreationGump::StoreChoice() const {
  NewCharacterChoice& c = CreationChoice();
  c.gender = uint8_t(gender);
  c.skinHue = uint16_t(skinHue);
  c.hairGraphic = hairItem;
  c.hairHue = uint16_t(hairHue);
  c.facialHairGraphic = facialItem;
  c.facialHairHue = uint16_t(facialHue);
  c.shirtHue = uint16_t(shirtHue);
  c.pantsHue = uint16_t(pantsHue);
}
