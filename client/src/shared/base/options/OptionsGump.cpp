/*
 * Runs the options window: its tabs, option rows, buttons, scrolling and dragging. The constructor
 * reads the layout from the localised "options" section, builds a row item for each usable entry
 * and opens the first tab. Redraw paints the frame, tabs and visible rows into the window's own
 * bitmap, while Draw adds the child gumps whose group is showing. Mouse input is matched against
 * the same geometry that Redraw uses, and button commands arrive in HandleButtonPress. Apply
 * pushes rows, macros and filters out to the program and then saves them. One static pointer to
 * the open window lets the hue picker's answer find its way back.
 */
#include "options/OptionsGump.h"

#include <algorithm>
#include <cstring>

#include "LanguageSection.h"
#include "app/App.h"
#include "app/EntryLinks.h"
#include "app/KOReport.h"
#include "automation/AutomationServices.h"
#include "data/HueGump.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/ButtonGump.h"
#include "gumps/EditList.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "gumps/SimpleGumps.h"
#include "gumps/ToggleControl.h"
#include "options/OptionServices.h"
#include "options/OptionTables.h"
#include "options/OptionsMacroTab.h"
#include "render/DrawManager.h"

namespace {

constexpr uint16_t kTitleInk = 0x0421;
constexpr int32_t kTitleY = 20, kDescriptionX = 70, kDescriptionY = 50;
constexpr int32_t kTabStep = 57;
constexpr int32_t kPickerX = 150, kPickerY = 120;
// Automation event: the options window opened.
constexpr int kOpenedEvent = 7;

// The one open window, for the hue picker's answer.
OptionsGump* g_open = nullptr;

constexpr int32_t kToggleOff = 2151, kToggleOn = 2153, kToggleHover = 2154;

void SendOwnCommand(CGump* owner) {
  if (owner) owner->SendCommand(owner->commandId);
}

bool StartsWith(const std::u16string& text, std::u16string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// The button is filed under `owner`. With group 0 it shows on every tab; any other group shows
// only while the window's own group matches.
CButtonGump* AddOptionsButton(OptionsGump* owner, int32_t x, int32_t y, int32_t up, int32_t down, int32_t hover,
                              int32_t id, uint8_t group) {
  auto* b = new CButtonGump(x, y, owner, CButtonGump::kPush, 0, SendOwnCommand, up, down, 0);
  b->hoverArt = hover;
  b->sendsCommand = 1;
  b->commandValue = id;
  b->group = group;
  CGumpManager::AddGump(b, owner);
  return b;
}

CToggleControlGump* AddOptionsToggle(OptionsGump* owner, int32_t x, int32_t y, bool on, uint8_t group) {
  auto* toggle = new CToggleControlGump(x, y, 0, kToggleOff, kToggleOn, 1, 0, "", on ? 1 : 0, 0, 0);
  // One hover picture serves both states, so the mark is not visible while the pointer is over the
  // toggle.
  toggle->hoverOffArt = toggle->hoverOnArt = kToggleHover;
  toggle->group = group;
  CGumpManager::AddGump(toggle, owner);
  return toggle;
}

// The first text is the restart notice. Then come tab headers of four texts ("##", "#TABn", name,
// description), each followed by pairs of label and type, until "#END". With notice, header, one
// pair and "#END", the index goes 1, 5, 7. Malformed input ends the reading, and what was read
// before it is kept.
OptionsLayout ReadOptionsLayout(const std::vector<std::u16string>& texts) {
  OptionsLayout layout;
  // Gives null past the end, so a list cut short ends the parse instead of reading outside it.
  auto at = [&](size_t i) -> const std::u16string* { return i < texts.size() ? &texts[i] : nullptr; };
  if (const std::u16string* notice = at(0)) layout.restartNotice = *notice;
  // Still -1 until a header is seen; a row before the first header stops the parse.
  int32_t tab = -1;
  for (size_t i = 1;;) {
    const std::u16string* entry = at(i);
    if (!entry || *entry == u"#END") break;
    if (*entry == u"##") {
      const std::u16string* head = at(i + 1);
      if (!head || !StartsWith(*head, u"#TAB") || head->size() < 5) break;
      // Exactly one digit is read, so tabs run from 0 to 9 and "#TAB12" would count as tab 1.
      const char16_t digit = (*head)[4];
      if (digit < u'0' || digit > u'9') break;
      const std::u16string* name = at(i + 2);
      const std::u16string* description = at(i + 3);
      if (!name || !description) break;
      tab = digit - u'0';
      layout.present[size_t(tab)] = true;
      layout.names[size_t(tab)] = *name;
      layout.descriptions[size_t(tab)] = *description;
      i += 4;
      continue;
    }
    const std::u16string* type = at(i + 1);
    if (tab < 0 || !type || !IsOptionRowType(*type)) break;
    // Rows take the tab of the latest header. A repeated header for the same tab replaces its name
    // and description but keeps its earlier rows.
    layout.rows.push_back(OptionsLayoutRow{tab, *entry, *type});
    i += 2;
  }
  return layout;
}

// A null section gives an empty layout, not an error.
OptionsLayout ReadOptionsLayout(LanguageSection* section) {
  std::vector<std::u16string> texts;
  if (section) {
    for (int32_t i = 0; i < section->getCount(); ++i) {
      UniString* s = section->getStr(i, true);
      if (!s) break;
      // A string without text becomes an empty entry instead of being skipped, because the parser
      // goes by position and a gap would shift label and type.
      texts.emplace_back(s->c_str() ? s->c_str() : u"");
    }
  }
  return ReadOptionsLayout(texts);
}

// The order matters: the layout supplies the rows, and the rows and the scroll bar must exist
// before SelectTab counts the one and sets the other.
OptionsGump::OptionsGump() {
  className = "options gump";
  g_open = this;
  layout = ReadOptionsLayout(LanguageManager::loadSection("options", LanguageManager::getUserLanguageCodeString(),
                                                          "options", false, false, false));
  width = RowLengthFor(555 + GumpArtWidth(kLeftArt) + GumpArtWidth(kRightArt));
  height = kHeight;
  rowLength = width;
  // Centred, but never at a negative position: a window 800 wide on a 640 screen would start at
  // -80 and is put at 0.
  x = std::max((CGumpManager::ScreenWidth() - width) / 2, 0);
  y = std::max((CGumpManager::ScreenHeight() - height) / 2, 0);
  AllocateFrames(1);
  BuildRows();
  BuildButtons();
  BuildFilterTab();
  BuildMacroTab();
  // Without all three track pictures there is no scroll bar, so code that touches `scrollBar` has
  // to test it first.
  if (GumpArtWidth(OptScrollBar::kTrackBottom) && GumpArtWidth(OptScrollBar::kTrackMiddle) &&
      GumpArtWidth(OptScrollBar::kTrackTop)) {
    scrollBar = new OptScrollBar(this);
    scrollBar->SetRect(kScrollX, kScrollY, kScrollHeight);
  }
  SelectTab(0);
  Redraw();
}

OptionsGump::~OptionsGump() {
  // A window opened later may have taken over the pointer; only the window it still names may
  // clear it.
  if (g_open == this) g_open = nullptr;
  CloseHuePicker();
}

CGump* OpenOptionsGump(CGump* parent) {
  auto* g = new OptionsGump();
  CGumpManager::AddGump(g, parent);
  const LiveRef<CGump> filed = g;
  AutomationServicesSlot::Get().NotifyEvent(kOpenedEvent, "i", WindowHandle(g));
  // Read from the LiveRef after the event has gone out, not from the raw pointer `g`.
  return filed.get();
}

void OptionsGump::BuildRows() {
  for (const OptionsLayoutRow& r : layout.rows)
    if (std::unique_ptr<OptionItem> item = MakeOptionItem(r.tab, r.label, r.type, this)) rows.push_back(std::move(item));
}

void OptionsGump::BuildButtons() {
  AddOptionsButton(this, 164, kButtonsY, 243, 241, 242, kCancel, 0);
  AddOptionsButton(this, 258, kButtonsY, 239, 240, 238, kApply, 0);
  AddOptionsButton(this, 356, kButtonsY, 246, 244, 245, kDefaults, 0);
  AddOptionsButton(this, 453, kButtonsY, 249, 248, 247, kOkay, 0);
}

// Pairs the tab's labels, in layout order, with the given positions: the k-th label goes to
// places[k]. Labels beyond `count` are dropped.
void OptionsGump::AddLabelImages(int32_t tab, const int32_t (*places)[2], int32_t count) {
  int32_t k = 0;
  for (const OptionsLayoutRow& r : layout.rows) {
    if (r.tab != tab) continue;
    if (k == count) break;
    const std::u16string text = OptionLabelText(r.label);
    // A label with no height gets a picture of minimal width instead of being skipped, so later
    // labels keep their places.
    const int32_t w = std::max(RowLengthFor(OptionLabelHeight(text, 400) ? 400 : 8), 8);
    Image16 picture(w, kUniLineHeight);
    DrawOptionLabel(picture, text, 0, 0, w, ScreenRect{0, 0, w, kUniLineHeight});
    auto* image = new CDumbGump(places[k][0], places[k][1], 0, w, kUniLineHeight, 0, picture.data(), -1);
    image->group = uint8_t(tab);
    CGumpManager::AddGump(image, this);
    ++k;
  }
}

// Borrowed pointers in layout order. `firstRow` and the result of VisibleRowAt are indexes into
// this list, not into `rows`.
std::vector<OptionItem*> OptionsGump::RowsOf(int32_t tab) const {
  std::vector<OptionItem*> out;
  for (const auto& r : rows)
    if (r->tab == tab) out.push_back(r.get());
  return out;
}

// Tabs 0 to 4 stand in the left column, the rest in the right one; `tab % 5` elsewhere gives the
// place within a column.
int32_t OptionsGump::TabX(int32_t tab) const { return tab < 5 ? 10 : width - kTabStep; }

int32_t OptionsGump::TabAt(int32_t px, int32_t py) const {
  for (int32_t tab = 0; tab < kOptionsTabCount; ++tab) {
    const int32_t art = kTabArts[tab][tab == currentTab ? 1 : 0];
    if (art == 0) continue;
    // Only a drawn pixel counts as a hit: 0 is transparent, so a click beside the tab's shape
    // falls through to whatever else is there.
    if (GetGumpArtPixel(art, px - TabX(tab), py - kTabTops[tab % 5]) != 0) return tab;
  }
  return -1;
}

void OptionsGump::ShowGroup(uint8_t shown) { group = shown; }

std::u16string& OptionsGump::GetTooltip(std::u16string& text, int32_t px, int32_t py) {
  const int32_t tab = TabAt(px, py);
  if (tab < 0) return CGump::GetTooltip(text, px, py);
  text = layout.names[size_t(tab)];
  return text;
}

void OptionsGump::SelectTab(int32_t tab) {
  if (tab == currentTab || tab < 0 || tab >= kOptionsTabCount) return;
  // Tabs 4 (macros) and 9 (filters) have child gumps of their own, which are hidden on leaving by
  // going back to group 0.
  if (currentTab == 4 || currentTab == 9) ShowGroup(0);
  currentTab = tab;
  firstRow = 0;
  scrollRange = 0;
  if (tab != 4 && tab != 9) {
    int32_t count = 0;
    for (OptionItem* r : RowsOf(tab))
      if (!r->IsDummy()) ++count;
    // Dummy rows are not counted. Five real rows give a range of 4, which lets the last one scroll
    // up to the top.
    scrollRange = std::max(count - 1, 0);
  }
  // The thumb is given a range of at least 1, even when there is nothing to scroll.
  if (scrollBar) scrollBar->thumb->SetPosition(0, std::max(scrollRange, 1));
  if (tab == 4) {
    ShowGroup(kMacroGroup);
    ShowMacro();
  } else if (tab == 9) {
    // With the password filter on, the player meets the prompt first and not the filter lists.
    ShowGroup(g_Config.filterPWOn && passwordField ? kPromptGroup : kFilterGroup);
  }
  Redraw();
}

// Walks the rows exactly as Redraw does, so a click lands on the row that is drawn there; change
// both together. `top` is set only on a hit, and -1 means no row.
int32_t OptionsGump::VisibleRowAt(int32_t py, int32_t* top) const {
  int32_t rowTop = kRowsTop, index = 0;
  for (OptionItem* r : RowsOf(currentTab)) {
    if (index++ < firstRow) continue;
    const int32_t h = r->GetHeight();
    if (rowTop + h > kRowsBottom) break;
    if (py >= rowTop && py < rowTop + h) {
      *top = rowTop;
      // The counter has already moved past this row, hence the - 1.
      return index - 1;
    }
    rowTop += h;
  }
  return -1;
}

// Repaints the window's bitmap only; buttons, toggles and other children are drawn over it in
// Draw.
void OptionsGump::Redraw() {
  Image16& image = MakeFrameBitmap(0, width, height);
  DrawResizePicInRect(50, 0, kFrameWidth, kFrameHeight, kFrameArt, image);
  const ScreenRect all{0, 0, width, height};
  for (int32_t tab = 0; tab < kOptionsTabCount; ++tab) {
    const int32_t art = kTabArts[tab][tab == currentTab ? 1 : 0];
    if (art) DrawGumpArt(SpanCopyTransparent, art, TabX(tab), kTabTops[tab % 5], image.data(), image.width, image.height);
  }
  if (currentTab >= 0) {
    const std::u16string& name = layout.names[size_t(currentTab)];
    const std::u16string& description = layout.descriptions[size_t(currentTab)];
    if (!name.empty()) {
      UnicodeSetFont(0);
      UnicodeDrawStringWrap(image.data(), width, image.width, name.c_str(), 0, kTitleY, kTitleInk, all, true);
    }
    DrawOptionLabel(image, description, kDescriptionX, kDescriptionY, width - 150, all);
    const ScreenRect rowsClip{0, kRowsTop, width, kRowsBottom};
    int32_t top = kRowsTop, index = 0;
    for (OptionItem* r : RowsOf(currentTab)) {
      if (index++ < firstRow) continue;
      const int32_t h = r->GetHeight();
      // A row that does not fit whole is not drawn, and neither are those after it.
      if (top + h > kRowsBottom) break;
      r->Draw(image, top, rowsClip);
      top += h;
    }
  }
}

void OptionsGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  DrawOwnBitmap(dirty);
  for (CGump* c = lastChild; c;) {
    // Fetched before the child draws, so the walk does not depend on that child afterwards.
    CGump* before = c->prev;
    if (c->group == 0 || c->group == group) c->Draw(dirty);
    c = before;
  }
}

// A press on a tab selects it, a press on a row goes to that row, and anything else starts
// dragging the window.
void OptionsGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  held = true;
  pressX = px;
  pressY = py;
  heldRow = nullptr;
  if (int32_t tab = TabAt(px, py); tab >= 0) {
    SelectTab(tab);
    return;
  }
  int32_t top = 0;
  const int32_t index = VisibleRowAt(py, &top);
  if (index < 0) return;
  OptionItem* row = RowsOf(currentTab)[size_t(index)];
  // A row that returns true keeps the mouse until release, and OnMouseMove feeds it further
  // positions. Its top is remembered so that those are judged against the same place.
  if (row->OnClick(px, py, top)) {
    heldRow = row;
    heldTop = top;
  }
}

void OptionsGump::OnLButtonUp(int32_t, int32_t) {
  held = false;
  heldRow = nullptr;
  MouseManager::SetCapture(nullptr);
}

// Closes the window without applying anything.
void OptionsGump::OnRButtonUp(int32_t, int32_t) { delete this; }

void OptionsGump::OnMouseMove(int32_t px, int32_t py) {
  if (!held) return;
  if (heldRow) {
    heldRow->OnClick(px, py, heldTop);
    return;
  }
  // Moves by the distance from the pressed point, so that point stays under the pointer.
  Move(px - pressX, py - pressY, true, nullptr, true);
}

void OptionsGump::OnScroll(int32_t position, int32_t range, OptScrollBar*) {
  // Scales the thumb to rows, rounding down: position 5 of 10 with a scroll range of 8 gives row
  // 4. A range of 0 shows the list from its start.
  firstRow = range > 0 ? std::clamp(position * scrollRange / range, 0, scrollRange) : 0;
  Redraw();
}

void OptionsGump::ScrollStep(int32_t step, OptScrollBar* bar) {
  // Step 0 goes up one row, any other value down one; the thumb then has to be moved to match.
  const int32_t next = std::clamp(firstRow + (step == 0 ? -1 : 1), 0, scrollRange);
  if (next == firstRow) return;
  firstRow = next;
  if (bar) bar->thumb->SetPosition(firstRow, std::max(scrollRange, 1));
  Redraw();
}

void OptionsGump::ResetTabToDefaults() {
  // Cleared before the rows reset and read afterwards, so the window is repainted only if the flag
  // was set in between.
  changed = false;
  for (OptionItem* r : RowsOf(currentTab)) r->ResetToDefault();
  if (currentTab == 9) {
    if (obscenityToggle) {
      obscenityToggle->state = 0;
      obscenityToggle->Redraw();
    }
    // Removes from the front until one row is left, the one that is both first and last.
    if (profanityList)
      while (profanityList->firstRow && profanityList->firstRow != profanityList->lastRow)
        profanityList->RemoveItem(profanityList->firstRow);
  }
  if (changed) Redraw();
}

bool OptionsGump::HuePickerOpen() const { return bool(huePicker); }

void OptionsGump::CloseHuePicker() {
  // Both fields are cleared before the picker is deleted, so nothing run by its destructor finds a
  // half-dead picker here. Deleting null is harmless.
  CGump* picker = huePicker.get();
  huePicker = nullptr;
  waitingColour = nullptr;
  delete picker;
}

void OptionsGump::PickColourFor(OptionItem* item, int32_t hue) {
  waitingColour = item;
  // Over the rows, clear of the tabs and the buttons.
  huePicker = CHueGump::OpenForOptions(x + kPickerX, y + kPickerY, 0, false, std::string(), hue, &OptionsGump::OnHuePicked);
}

void OptionsGump::OnHuePicked(int32_t hue) {
  // The callback gets only the hue, so the window is found through the static pointer; an answer
  // that comes after closing is dropped.
  OptionsGump* g = g_open;   // cleared as the window goes
  if (!g) return;
  OptionItem* item = g->waitingColour;
  g->waitingColour = nullptr;
  g->huePicker = nullptr;
  // A hue of -1 means nothing was picked and leaves the colour as it was.
  if (item && hue != -1 && TakePickedHue(item, hue)) g->Redraw();
}

void OptionsGump::HandleButtonPress(int32_t id) {
  KOReport::print("OptionsGump::HandleButtonPress: begin. param=%d\n", id);
  switch (id) {
    case kCheckPassword:
    case kShowProfanity:
    case kNewPasswordPage:
    case kBackToFilters:
    case kSetPassword: HandleFilterButton(id); break;
    case kNewMacro:
    case kDeleteMacro:
    case kPreviousMacro:
    case kNextMacro: HandleMacroButton(id); break;
    // The object is gone after this, so no member may be touched between here and the return; the
    // same holds for Okay, which applies first.
    case kCancel: delete this; break;
    case kOkay:
      Apply();
      delete this;
      break;
    case kApply: Apply(); break;
    case kDefaults: ResetTabToDefaults(); break;
    default: break;
  }
}

// Covers the rows of all tabs, not just the current one. Saving comes after rows, macros and
// filters have been applied, because the saved lines are made from the values then in force.
void OptionsGump::Apply() {
  KOReport::print("OptionsGump::Apply: begin.\n");
  KOReport::print("OptionsGump::Apply: handle generic items.\n");
  // Cleared first, so that the message at the end speaks only of changes made by this Apply.
  SetRestartNoticePending(false);
  for (const auto& r : rows) r->Apply();
  KOReport::print("OptionsGump::Apply: handle macros.\n");
  ApplyMacros();
  KOReport::print("OptionsGump::Apply: handle filters.\n");
  ApplyFilters();
  KOReport::print("OptionsGump::Apply: save filters.\n");
  CApp::SaveFilterLists(1);
  CApp::SaveFilterLists(0);
  KOReport::print("OptionsGump::Apply: save config options.\n");
  CGumpManager::SaveDesktop();
  SaveConfigOptions();
  DrawManager::RequestFullRedraw();
  // Asked last, once the rows have had their chance to raise the notice.
  if (RestartNoticePending()) CGumpManager::OpenMessageBox(layout.restartNotice.c_str(), nullptr, false, false, false);
}

namespace {
// Lets the rest of the program open the window, save the options and pass raw keys through an
// interface, without depending on OptionsGump.
class OptionsWindow : public OptionsWindowServices {
 public:
  CGump* OpenOptions(CGump* parent) override { return OpenOptionsGump(parent); }
  void SaveOptions() override { SaveConfigOptions(); }
  bool RawKeyToFocusedEntry() override { return SendRawKeyToOptionsKeyField(); }
};
OptionsWindow g_optionsWindow;
}  // namespace

void InstallOptions() { OptionsWindowServicesSlot::Set(&g_optionsWindow); }

// Only empties the slot; the service object is static and stays, so InstallOptions can be called
// again.
void RemoveOptions() { OptionsWindowServicesSlot::Set(nullptr); }
