/*
 * Builds the profession pages and the slider view, and copies what the player settles into the
 * shared creation values. The constructor loads the records and creates the sliders, choosers and
 * skill list hidden, then shows the top page. A page button reports to ProfessionChosen, which
 * opens a category, moves on with a profession or switches to the custom view. Sliders, choosers
 * and the skill list report by code to Notify, which ends by storing the values and redrawing the
 * panel. Buttons and the window hold plain pointers to records of the program-wide list.
 */
#include "login/ProfessionGump.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "app/MainWindow.h"
#include "app/ServerFeatures.h"
#include "automation/AutomationServices.h"
#include "data/FontManager.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/SimpleGumps.h"
#include "gumps/HTMLBox.h"
#include "gumps/MouseManager.h"
#include "login/CreationFlow.h"
#include "login/CreationText.h"
#include "login/MainMenuGump.h"
#include "options/SkillNames.h"
#include "render/GumpArt.h"

namespace {

// A live reference: a window whose construction ended early (a fatal
// report) never ran the destructor that clears it.
LiveRef<ProfessionGump> g_professionGump;
// Set by ShowCustomView and cleared by ShowPage. It is kept outside the window and the destructor
// leaves it alone, so it can still be asked after the window has closed.
bool g_customCharacter = false;

constexpr int32_t kPanelArt = 2600;
constexpr int32_t kStatX = 160, kStatValueX = 285, kSkillX = 340, kSkillValueX = 495, kSkillValueClip = 530;
// The three rows are 80 pixels apart. In each row the stat label sits 10 above its slider, the
// chooser 30 above the skill slider and the skill value 10 below that slider's top.
constexpr int32_t kStatSliderY[3] = {191, 271, 351};
constexpr int32_t kStatLabelY[3] = {181, 261, 341};
constexpr int32_t kSkillSliderY[3] = {201, 281, 361};
constexpr int32_t kChooserY[3] = {171, 251, 331};
constexpr int32_t kSkillValueY[3] = {211, 291, 371};
constexpr const char* kStatNames[3] = {"Strength", "Dexterity", "Intelligence"};
constexpr uint32_t kButtonLabelStyle = 18;
constexpr uint16_t kButtonLabelColour = 0x8000;
constexpr uint32_t kDescriptionFlags = 8226;
constexpr const char* kClickHere = "Click here";
// Compared with a record's "Desc" number in ProfessionChosen, so renumbering professions in the
// file moves the restriction.
constexpr int kRestrictedA = 4, kRestrictedB = 5;
constexpr int kAutomationCustomChosen = 3;

// An 8-bit line at (x, top) in an ASCII font, clipped.
void DrawText(Image16& image, int32_t x, int32_t top, const char* text, int32_t right = 640) {
  int32_t w = 0, h = 0, baseline = 0;
  // Drawstring is given the baseline, not the top, so the measured baseline offset is added to the
  // caller's top.
  FontManager::CalcInfo(1, text, &w, &h, &baseline);
  const ScreenRect clip{0, 0, std::min(right, image.width), image.height};
  FontManager::Drawstring(x, top + baseline, 1, 1, text, image.data(), image.width, clip);
}

// Prefers the skill-name table and falls back to the profession file's own name; the result is
// empty if neither knows the skill. Characters above 255 become '?', as the result is an 8-bit
// string.
std::string SkillLabel(int32_t skill) {
  std::string out;
  if (const char16_t* name = GetSkillName(skill))
    for (const char16_t* p = name; *p; ++p) out.push_back(*p < 256 ? char(*p) : '?');
  if (out.empty())
    if (const char* own = ProfessionSkillName(skill)) out = own;
  return out;
}

std::string Lower(std::string text) {
  // The cast matters: tolower is undefined for negative values, which a signed char gives for
  // characters above 127.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

ProfessionGump* GetProfessionGump() { return g_professionGump.get(); }
bool IsCustomCharacter() { return g_customCharacter; }

ProfessionButtonGump::ProfessionButtonGump(ProfessionGump* owner0, const ProfessionRecord* record0)
    : owner(owner0), record(record0) {
  className = "profession button";
  width = kWidth;
  height = kHeight;
  rowLength = kWidth;
  AllocateFrames(1);
  MakeFrameBitmap(0, kWidth, kHeight);
  Redraw();
}

void ProfessionButtonGump::Redraw() {
  Image16& image = MakeFrameBitmap(0, kWidth, kHeight);
  DrawResizePicInRect(10, 13, 175, 34, kFaceArt, image);
  // A record's pressed face is the next art number, so pressed is added as 0 or 1. The custom
  // button's two faces are not neighbours (5504 and 5506) and need their own constants.
  const int32_t art = record ? record->buttonArt + pressed : pressed ? kCustomPressedArt : kCustomArt;
  DrawGumpArt(SpanCopyTransparent, art, 130, 0, image.data(), image.width, image.height);
  const std::u16string label = record ? ClilocText(record->nameTextNumber) : SectionText("professn", 0);
  // Paired with UnicodeRestoreStyle below, so the label style does not carry over into later text.
  UnicodeSetStyle(kButtonLabelStyle);
  UnicodeDrawStringWrap(image.data(), 145, image.width, label.c_str(), 17, 20, kButtonLabelColour,
                        ScreenRect{0, 0, image.width, image.height}, false);
  UnicodeRestoreStyle();
}

void ProfessionButtonGump::Draw(const ScreenRect& dirty) { DrawOwnBitmap(dirty); }

void ProfessionButtonGump::OnLButtonDown(int32_t, int32_t) {
  pressed = 1;
  Redraw();
}

void ProfessionButtonGump::OnLButtonUp(int32_t, int32_t) {
  pressed = 0;
  // The capture is let go while the button still exists, before the owner is told.
  MouseManager::SetCapture(nullptr);
  Redraw();
  // The choice deletes the page's buttons, this one among them: nothing
  // may follow it here.
  if (owner) owner->ProfessionChosen(this);
}

void ProfessionButtonGump::OnMouseOver(int32_t px, int32_t py) {
  CGump::OnMouseOver(px, py);
  // The custom button passes 0, which ShowDescription reserves for the custom text; leaving the
  // button passes -1 for the general text.
  if (owner) owner->ShowDescription(record ? record->number : 0);
}

void ProfessionButtonGump::OnMouseLeave() {
  CGump::OnMouseLeave();
  if (owner) owner->ShowDescription(-1);
}

// A read-only text field used as a button. It starts hidden and becomes visible in the custom
// view. The code it reports tells the window which of the three slots was meant.
SkillChooserGump::SkillChooserGump(int32_t x0, int32_t y0, ChoiceListener* listener0, int32_t code0)
    : CInputControlSub(x0, y0, nullptr, CInputControlSub::kFrameArt, 0, CInputFieldGump::kModeText, 30, 1, 902, 1, 0,
                       175),
      listener(listener0), code(code0) {
  height = 25;
  MakeFrameBitmap(0, width, height);
  readOnly = 1;
  hoverHue = 696;
  alternateHue = 35;
  tooltipNumber = kNoTooltip;
  SetText(kClickHere);
  visible = 0;
  Redraw();
}

void SkillChooserGump::OnLButtonUp(int32_t px, int32_t py) {
  CInputControlSub::OnLButtonUp(px, py);
  MouseManager::SetCapture(nullptr);
  if (listener) listener->OnChoiceNotify(code);
}

SimpleButton::SimpleButton() {
  className = "Simple button";
  AllocateFrames(1);
}

void SimpleButton::PaintFace(int32_t art) {
  Image16* image = FrameBitmap(0);
  if (!image) image = &MakeFrameBitmap(0, width, height);
  // The art is copied with transparency, so without clearing, the previous face would show through
  // its transparent pixels.
  std::fill(image->pixels.begin(), image->pixels.end(), uint16_t(0));
  DrawGumpArt(SpanCopyTransparent, art, 10, 7, image->data(), image->width, image->height);
}

// The current art, through the frame copy that knows the screen's layout.
void SimpleButton::Draw(const ScreenRect& dirty) {
  if (!visible || width <= 0 || height <= 0) return;
  // The look is built anew from CurrentArt at each draw, so the hover handlers need do no more
  // than set a flag.
  Image16 look(width, height);
  DrawGumpArt(SpanCopyTransparent, CurrentArt(), 0, 0, look.data(), look.width, look.height);
  BlitFrame(look, look.width, dirty, SpanCopyTransparent);
}

void SimpleButton::OnLButtonDown(int32_t, int32_t) {
  pressed = 1;
  PaintFace(pressedArt);
}

void SimpleButton::OnLButtonUp(int32_t, int32_t) {
  pressed = 0;
  MouseManager::SetCapture(nullptr);
  // pressed is already 0 here, so CurrentArt gives the hover or the normal face.
  PaintFace(CurrentArt());
  if (listener) listener->OnChoiceNotify(commandValue);
}

ProfessionGump::ProfessionGump() {
  className = "profession gump";
  g_professionGump = this;
  MakeLoginScreenFrame(this);
  AddLoginScreenButtons(this);

  // The records must be loaded before parents are linked, and both must be done before the first
  // page is shown, as its buttons point at records and Notify climbs by the parent links.
  LoadProfessions();
  LinkProfessionParents();
  RedrawPanel();
  ShowDescription(-1);

  // Three sliders of a group: ids from `firstId`, one range, their start
  // values, hidden until a view shows them.
  auto addSliders = [this](SliderGroup& group, SliderGump* (&sliders)[3], int32_t firstId, int32_t x,
                           const int32_t (&ys)[3], int32_t mn, int32_t mx, const int32_t (&start)[3]) {
    for (int k = 0; k < 3; ++k) {
      auto* s = new SliderGump;
      s->id = firstId + k;
      s->x = x, s->y = ys[k];
      s->minimum = mn, s->maximum = mx, s->value = start[k];
      s->visible = 0;
      // The value and range are set first because the thumb is placed from them.
      s->PlaceThumb();
      CGumpManager::AddGump(s, this);
      group.Add(s);
      sliders[k] = s;
    }
  };
  // The start values add up to the figure each group is built with: 60 + 10 + 10 = 80 for stats
  // and 50 + 50 + 0 = 100 for skills. Slider ids run 1 to 3 and 4 to 6, and the chooser codes go
  // on from 7 to 9.
  statsGroup = std::make_unique<SliderGroup>(80, 80, kStatsCode, this, this);
  addSliders(*statsGroup, statSliders, 1, kStatX, kStatSliderY, 10, 60, {60, 10, 10});
  skillsGroup = std::make_unique<SliderGroup>(100, 100, kSkillsCode, this, this);
  addSliders(*skillsGroup, skillSliders, 4, kSkillX, kSkillSliderY, 0, 50, {50, 50, 0});
  for (int k = 0; k < 3; ++k) {
    choosers[k] = new SkillChooserGump(kSkillX, kChooserY[k], this, kFirstChooserCode + k);
    CGumpManager::AddGump(choosers[k], this);
  }

  skillList = new CSkillScrollChoiceGump(this, 3000, 200, 215, 9);
  skillList->listener = this;
  skillList->notificationCode = kSkillListCode;
  std::vector<int32_t> order;
  for (int32_t skill = 0; skill < kSkillNameCount; ++skill)
    if (IsSkillAvailable(skill)) order.push_back(skill);
  // Sorted by label ignoring case, with equal labels staying in skill-number order. A row's
  // position therefore says nothing about its skill; the id stored with the row does.
  std::stable_sort(order.begin(), order.end(),
                   [](int32_t a, int32_t b) { return Lower(SkillLabel(a)) < Lower(SkillLabel(b)); });
  for (int32_t skill : order) skillList->AddRow(skill, SkillLabel(skill).c_str(), 0);
  skillList->Redraw();
  skillList->visible = 0;
  skillList->x = 320, skillList->y = 168;
  CGumpManager::AddGump(skillList, this);

  AddLoginScreenButton(this, 610, 445, ProfessionNext, 5540, 5542, 5541, kNoTooltip);
  AddLoginScreenButton(this, 586, 445, ProfessionBack, 5537, 5539, 5538, kNoTooltip);

  // Must follow the creation of the sliders and choosers, which ShowPage uses without a null test.
  ShowPage(nullptr);
  std::fill(std::begin(chosenSkills), std::end(chosenSkills), 0);
  // The creation values are shared and outlive this window, so skill ids from an earlier pass are
  // cleared.
  NewCharacterChoice& values = CreationChoice();
  std::fill(std::begin(values.skillIds), std::end(values.skillIds), uint8_t(0));
}

ProfessionGump::~ProfessionGump() {
  // A newer window may already have taken the reference, and closing the old one must not clear it
  // then.
  if (g_professionGump.raw() == this) g_professionGump = nullptr;
}

void ProfessionGump::Draw(const ScreenRect& dirty) {
  if (visible) CGump::Draw(dirty);
}

void ProfessionGump::OnLButtonDown(int32_t px, int32_t py) {
  int32_t w = 0, h = 0;
  GetGumpArtSize(kUpArt, &w, &h);
  // Acts on the press, not the release. The bounds are exclusive: x 231 misses and 232 is the
  // first column that counts.
  if (px > kUpX && px < kUpX + w && py > kUpY && py < kUpY + h) Notify(kUpCode);
}

void ProfessionGump::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }

void ProfessionGump::RedrawPanel() {
  Image16& image = MakeLoginScreenFrame(this);
  DrawResizePicInRect(100, 80, 470, 372, kPanelArt, image);
  DrawGumpArt(SpanCopy, 1419, 213, 57, image.data(), image.width, image.height);
  DrawGumpArt(SpanCopyTransparent, 1417, 290, 44, image.data(), image.width, image.height);
  DrawGumpArt(SpanCopyTransparent, 5546, 299, 53, image.data(), image.width, image.height);
  // Category pages end here; the labels and numbers belong to the slider view.
  if (!statsView) return;
  char text[16];
  for (int k = 0; k < 3; ++k) {
    DrawText(image, kStatX, kStatLabelY[k], kStatNames[k]);
    snprintf(text, sizeof text, "%d", statSliders[k] ? statSliders[k]->value : 0);
    DrawText(image, kStatValueX, kStatLabelY[k], text);
    snprintf(text, sizeof text, "%d", skillSliders[k] ? skillSliders[k]->value : 0);
    DrawText(image, kSkillValueX, kSkillValueY[k], text, kSkillValueClip);
  }
}

void ProfessionGump::DeleteButtons() {
  std::vector<LiveRef<ProfessionButtonGump>> gone;
  // The member list is emptied before any button is deleted, so it holds no dying buttons while
  // destructors run. A live reference to a button already gone reads as null and is skipped.
  gone.swap(buttons);
  for (const LiveRef<ProfessionButtonGump>& b : gone)
    if (b) delete b.get();
}

// Shows the top page for null, the children for a category, or the stats of a profession. It adds
// buttons without removing old ones, so call DeleteButtons first when a page is already up.
void ProfessionGump::ShowPage(const ProfessionRecord* record) {
  for (int k = 0; k < 3; ++k) {
    statSliders[k]->visible = 0;
    skillSliders[k]->visible = 0;
    choosers[k]->visible = 0;
  }
  statsView = 0;
  // Cleared on each page, otherwise ShowDescription would go on returning early after a visit to
  // the custom view.
  g_customCharacter = false;

  std::vector<const ProfessionRecord*> page;
  bool custom = false;
  if (!record) {
    for (const ProfessionRecord& r : Professions())
      if (r.topLevel) page.push_back(&r);
    custom = true;
  } else if (record->category) {
    for (const std::string& child : record->children) {
      const ProfessionRecord* found = FindProfessionByName(child);
      if (!found) {
        char text[300];
        snprintf(text, sizeof text,
                 "Couldn't find Profession %.100s in profession.txt.  Please insure that KO is fully installed on "
                 "your computer.",
                 child.c_str());
        ShowMessageBox(text, "Profession Gump", false);
        // Children found before the missing one still get their buttons; those after it do not.
        break;
      }
      page.push_back(found);
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      statSliders[k]->visible = 1;
      skillSliders[k]->visible = 1;
    }
    statsView = 1;
    // File values are brought into the sliders' range: 45 stays 45, 5 becomes 10 and 70 becomes
    // 60. The choosers remain hidden, as the file decides a profession's skills.
    statSliders[0]->value = std::clamp<int32_t>(record->strength, 10, 60);
    statSliders[1]->value = std::clamp<int32_t>(record->dexterity, 10, 60);
    statSliders[2]->value = std::clamp<int32_t>(record->intelligence, 10, 60);
    // A profession with fewer than three skills leaves the missing slots
    // empty (skill 0 at value 0).
    for (int k = 0; k < 3; ++k) {
      const bool has = size_t(k) < record->skills.size();
      skillSliders[k]->value = has ? std::clamp<int32_t>(record->skills[size_t(k)].value, 0, 50) : 0;
      chosenSkills[k] = has ? record->skills[size_t(k)].index : 0;
    }
    for (int k = 0; k < 3; ++k) {
      statSliders[k]->PlaceThumb();
      skillSliders[k]->PlaceThumb();
    }
    RedrawPanel();
    professionNumber = record->number;
  }
  int32_t i = 0;
  auto place = [&](const ProfessionRecord* r) {
    auto* button = new ProfessionButtonGump(this, r);
    // Buttons fill two columns row by row: the first goes to (135, 137), the second to (330, 137)
    // and the third to (135, 207).
    button->x = i % 2 == 0 ? kButtonLeftX : kButtonRightX;
    button->y = kButtonTop + (i / 2) * kButtonStep;
    CGumpManager::AddGump(button, this);
    buttons.push_back(button);
    ++i;
  };
  for (const ProfessionRecord* r : page) place(r);
  if (custom) place(nullptr);
  RedrawPanel();
}

// The sliders keep the values they last had, while the chosen skills go back to 0 and the choosers
// to their prompt.
void ProfessionGump::ShowCustomView() {
  g_customCharacter = true;
  DeleteButtons();
  for (int k = 0; k < 3; ++k) {
    statSliders[k]->visible = 1;
    skillSliders[k]->visible = 1;
    choosers[k]->visible = 1;
    choosers[k]->SetText(kClickHere);
    choosers[k]->Redraw();
    chosenSkills[k] = 0;
  }
  statsView = 1;
  if (description) {
    // The description box covers y 350 to 430, where the third slider row lies. With the custom
    // flag set, ShowDescription makes no new one until a page is shown again.
    delete description;
    description = nullptr;
    RedrawPanel();
  }
  AutomationServicesSlot::Get().NotifyWindowEvent(kAutomationCustomChosen, this, "");
}

void ProfessionGump::ProfessionChosen(ProfessionButtonGump* button) {
  // The record is taken out first because both ways on delete the page's buttons, this one
  // included. Records belong to the program-wide list and survive that.
  const ProfessionRecord* record = button ? button->record : nullptr;
  if (!record) {
    ShowCustomView();
  } else if ((record->number == kRestrictedA || record->number == kRestrictedB) &&
             !(HasFeatureFlags(kRestrictedFeature) && CharListExpansionFeatures())) {
    const std::u16string text = ClilocText(kRestrictedText);
    CGumpManager::openMessageBox = CGumpManager::OpenMessageBox(text.c_str(), nullptr, false, false, false);
    return;
  } else {
    DeleteButtons();
    ShowPage(record);
    previousRecord = currentRecord;
    currentRecord = record;
    if (!record->category) {
      // Going on to the next step can delete this window. The live reference shows that, and the
      // members used below must not be touched once it is null.
      const LiveRef<CGump> self = this;
      ProfessionNext(this);
      if (!self) return;
    }
  }
  ShowDescription(-1);
  RedrawPanel();
}

// -1 asks for the general text, 0 for the custom one, and other values for the record with that
// number. An unknown number gives an empty box.
void ProfessionGump::ShowDescription(int32_t number) {
  if (g_customCharacter) return;
  std::u16string text;
  if (number == -1) text = ClilocText(kGeneralText);
  else if (number == 0) text = ClilocText(kCustomText);
  else if (const ProfessionRecord* r = FindProfessionByNumber(number)) text = ClilocText(r->descriptionTextNumber);
  // The box is replaced for each text, so a pointer to it must not be kept across this call.
  delete description;
  description = new HTMLBox(this, 0, kDescriptionFlags, false, true);
  description->SetText(text.c_str(), 1);
  description->SetRect(155, 350, 355, 80);
}

void ProfessionGump::Notify(int32_t code) {
  switch (code) {
    case kUpCode:
      // The parent of a top-level record is normally null, which leads back to the first page;
      // going up from there stays on it.
      currentRecord = currentRecord ? currentRecord->parent : nullptr;
      DeleteButtons();
      ShowPage(currentRecord);
      ShowDescription(-1);
      break;
    case kFirstChooserCode:
    case kFirstChooserCode + 1:
    case kFirstChooserCode + 2:
      skillList->visible = 1;
      skillList->BringToFront(false);
      // Remembers which slot the shared skill list will fill: code 8 gives slot 1.
      currentSlot = code - kFirstChooserCode;
      break;
    case kSkillListCode: {
      // The row is checked against the list before use, then turned into a skill number through
      // the row's id.
      const int32_t row = skillList->chosenRow;
      if (row >= 0 && row < skillList->count && currentSlot >= 0 && currentSlot < 3) {
        chosenSkills[currentSlot] = skillList->ids[size_t(row)];
        choosers[currentSlot]->SetText(SkillLabel(chosenSkills[currentSlot]).c_str());
        choosers[currentSlot]->Redraw();
      }
      break;
    }
    case kStatsCode: RedrawPanel(); break;
    // Skill slider changes (code 12) arrive here and need no case of their own, as storing and
    // redrawing follow for every code.
    default: break;
  }
  StoreCreationValues();
  RedrawPanel();
}

void ProfessionGump::StoreCreationValues() {
  NewCharacterChoice& values = CreationChoice();
  // A stat is stored as at least 10. The sliders stop at 60 and 50, so their values fit in a byte.
  auto stat = [](const SliderGump* s) { return uint8_t(s->value > 9 ? s->value : 10); };
  values.strength = stat(statSliders[0]);
  values.dexterity = stat(statSliders[1]);
  values.intelligence = stat(statSliders[2]);
  for (int k = 0; k < 3; ++k) {
    values.skillIds[k] = uint8_t(chosenSkills[k]);
    values.skillValues[k] = uint8_t(skillSliders[k]->value);
  }
  // Narrowed to one byte, so a profession number has to lie between 0 and 255 to arrive whole.
  values.profession = uint8_t(professionNumber);
}

// Goes by the lower-case label, and the order of the tests matters. With the feature flag and the
// expansion, everything but the first two names is allowed. With the expansion alone, "focus" is
// allowed but "necromancy" and "chivalry" are not; without the expansion all three are refused.
bool ProfessionGump::IsSkillAvailable(int32_t skill) {
  const std::string name = Lower(SkillLabel(skill));
  if (name == "stealth" || name == "remove trap") return false;
  const bool expansion = CharListExpansionFeatures();
  if (HasFeatureFlags(kRestrictedFeature) && expansion) return true;
  if (name == "necromancy" || name == "chivalry") return false;
  if (expansion) return true;
  return name != "focus";
}
