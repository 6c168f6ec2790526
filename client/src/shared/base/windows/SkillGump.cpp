/*
 * Shows the skills as a scrollable list of groups and turns mouse and key input into changes of
 * the shared group store. Input handlers change the state (first row, expanded flags, selection,
 * drag target) and then call Layout, which walks the store through AllRows, repaints the list
 * bitmap, and replaces the row buttons. Layout also records the painted rows, and RowAt uses that
 * record to find what a press hit, so a state change needs a Layout before the next hit test. A
 * rename in progress is committed before the list scrolls, starts a drag or gains a group, because
 * its edit box sits at a fixed place over one header.
 */
#include "windows/SkillGump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/MemoryManager.h"
#include "app/Presentation.h"
#include "app/ServerFeatures.h"
#include "comm/CommServices.h"
#include "comm/TextManager.h"
#include "data/FontManager.h"
#include "gumps/DesktopFile.h"
#include "gumps/GumpManager.h"
#include "gumps/InputControl.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "gumps/ScrollBackground.h"
#include "gumps/ToggleControl.h"
#include "net/NetServices.h"
#include "net/StatusPackets.h"
#include "net/PacketCodec.h"
#include "options/SkillNames.h"
#include "platform/platform.h"
#include "windows/SkillGroups.h"
#include "windows/SkillValues.h"
#include "windows/EditGroupGump.h"
#include "windows/MinimisableWindow.h"
#include "world/ObjectManager.h"
#include "menus/IconGump.h"

namespace {

constexpr int32_t kMinimiseArt = 2093, kUpArt = 2084, kDownArt = 2085, kNewGroupArt = 2445;
constexpr int32_t kGripArt = 2094, kGripHoverArt = 2095, kThumbArt = 2088, kToggleOff = 2360, kToggleOn = 2361;
constexpr int32_t kExpandedArt = 2086, kCollapsedArt = 2087, kRuleArt = 2101;
constexpr int32_t kBannerArt = 2100, kTotalArt = 2102, kDividerArt = 2091;
// The colour is packed with five bits per channel: 169, 152 and 99 become 21, 19 and 12, which
// gives 0x566C.
constexpr uint16_t kHighlight = uint16_t((169 >> 3) << 10 | (152 >> 3) << 5 | (99 >> 3));
constexpr int32_t kDragDistance = 4;
// How far beyond the window's left or right edge a dragged usable skill
// becomes a skill icon.
constexpr int32_t kIconLeaveDistance = 20;
constexpr uint8_t kSkillUsable = 0x01;
// Measured from the list's left edge, so a header press at x 48 or less (28 + 20) expands or
// collapses the group instead of selecting it.
constexpr int32_t kExpandZone = 20;
constexpr int32_t kHiddenSkillA = 49, kHiddenSkillB = 50, kHiddenSkillC = 51;
constexpr uint32_t kFeatureHiddenSkills = 0x10;
// These words are kept in a child's userWord. SetSize looks for them to shift the children that
// hang from the bottom edge, and Layout looks for kUseButtonTag, so the values must stay distinct.
constexpr int32_t kGripTag = 1, kMovesWithHeight = 2;

// Set only by OpenSkillGump and cleared by the destructor, so a window made in another way does
// not count as the player's own.
LiveRef<CSkillGump> g_ownSkillGump;

// Null gives an empty string, and a unit of 0x100 or more becomes a question mark.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += *text < 0x100 ? char(*text) : '?';
  return out;
}

int32_t TextWidth(int32_t font, const std::string& text) {
  return FontManager::StringWidthN(font, int32_t(text.size()), text.c_str());
}


// The commands given here treat their argument as the window that owns the button. The tag goes
// into userWord, where Layout and SetSize read it.
CButtonGump* AddButton(CGump* owner, int32_t x, int32_t y, int32_t art, GumpCommand command, int32_t tag) {
  auto* b = new CButtonGump(x, y, nullptr, CButtonGump::kPush, 0, command, art, art, 0);
  b->userWord = tag;
  CGumpManager::AddGump(b, owner);
  return b;
}

CSkillGump* SkillGumpOf(CGump* g) { return g && g->IsSkillGump() ? static_cast<CSkillGump*>(g) : nullptr; }

// A use button hands its skill to the window as the window's command id;
// the lock buttons and the use buttons are made again for the rows shown at
// every layout.
constexpr int32_t kUseArt = 2103, kUseHoverArt = 2104, kUseButtonTag = CSkillGump::kUseButtonTag;

bool IsUseButton(CGump* g) { return g->IsButton() && g->userWord == kUseButtonTag; }

// The resize grip: the width stays, the height between 220 and what is left
// of the game window below the window's top, 20 pixels short.

}  // namespace

SkillStateButton::SkillStateButton(int32_t x0, int32_t y0, int32_t id, uint8_t lockState, bool other)
    : CButtonGump(x0, y0, nullptr, kPush, 0, nullptr, ArtFor(lockState), ArtFor(lockState), 0),
      skill(id),
      state(lockState),
      otherCharacter(other) {
  className = "skill state button";
  // A button of the player's own list also writes its state to the shared values, from which the
  // next Layout makes the button again. One for another character leaves them alone.
  if (!other && skill >= 0 && skill < kSkillCount) g_SkillValues.lock[skill] = state;
  Refresh();
}

int32_t SkillStateButton::ArtFor(uint8_t s) {
  // A state that is neither raising nor lowering shows the locked picture, so an unexpected value
  // still has art.
  return s == kSkillRaising ? kRaisingArt : s == kSkillLowering ? kLoweringArt : kLockedArt;
}

void SkillStateButton::Refresh() {
  gumpArtId = downArt = hoverArt = ArtFor(state);
}

void SkillStateButton::Draw(const ScreenRect& dirty) {
  // The art is chosen again at each draw, so a state assigned directly to the field shows without
  // a separate call.
  Refresh();
  CButtonGump::Draw(dirty);
}

void SkillStateButton::OnLButtonUp(int32_t, int32_t) {
  if (!otherCharacter) {
    // A state above 2 is not one this button makes: it stays.
    if (state <= kSkillLocked) state = uint8_t((state + 1) % 3);
    if (skill >= 0 && skill < kSkillCount) g_SkillValues.lock[skill] = state;
  }
  // Sent after the step above, so the packet carries the new state and not the one that was
  // clicked.
  NetServicesSlot::Get().SendPacket(BuildSkillLockPacket(uint16_t(skill), state));
  Refresh();
  NoteFrameChange();
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void UseSkillButton(CGump* window) {
  // The id was put on the window by the use button that was pressed; outside the skill range
  // nothing is sent.
  if (!window || window->commandId < 0 || window->commandId >= kSkillCount) return;
  SendUseSkillRequest(window->commandId);
}

CSkillGump* OwnSkillGump() { return g_ownSkillGump.get(); }

CSkillGump* OpenSkillGump() {
  // An open window is reused: it is restored if minimised, raised, and laid out again so that it
  // shows the current values.
  if (CSkillGump* open = OwnSkillGump()) {
    if (open->altSize) open->Maximize();
    open->BringToFront(false);
    open->Layout();
    return open;
  }
  auto* g = new CSkillGump(100, 100);
  CGumpManager::AddGump(g, nullptr);
  g_ownSkillGump = g;
  // The restored desktop's place, size and face of the own window.
  if (DesktopPending place; TakeDesktopPending(DSK_SKILLS, &place)) {
    g->MoveTo(place.x, place.y, true, nullptr, false);
    // Only the height is taken from the saved place, since the width is fixed. Clamping comes last
    // because it has to work with the final size and face.
    if (place.height > 0) g->SetSize(g->width, place.height, 0);
    if (place.minimised) g->Minimize();
    g->ClampToScreen();
  }
  return g;
}

CSkillGump::CSkillGump(int32_t x0, int32_t y0)
    : CGump(x0, y0, nullptr, nullptr, 2,
            GumpArtWidth(kWideBaseArt) > 0 ? GumpArtWidth(kWideBaseArt) : kDefaultWidth, kDefaultHeight) {
  className = "skill gump";
  width = RowLengthFor(width);
  rowLength = width;
  // The same formula stands in SetSize. It has to be set before Layout, which stops painting rows
  // at this edge.
  listBottom = height - GumpArtHeight(kGripArt) - 70;
  MakeFrameBitmap(0, width, height);
  GetGumpArtSize(kMinimisedArt, &altWidth, &altHeight);
  // Frame 1 is the minimised face, painted once here. The sizes are raised to at least 1 so that
  // missing art does not ask for an empty bitmap.
  Image16& face = MakeFrameBitmap(1, std::max(altWidth, 1), std::max(altHeight, 1));
  DrawGumpArt(SpanCopyTransparent, kMinimisedArt, 0, 0, face.data(), face.width, face.height);
  BuildChildren();
  Layout();
}

CSkillGump::~CSkillGump() {
  // Committing first keeps a name still being typed when the window closes. It runs while the
  // members are alive, because it saves the groups and calls Layout.
  CommitGroupRename();
  if (g_ownSkillGump == this) g_ownSkillGump = nullptr;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CSkillGump::BuildChildren() {
  const int32_t gripH = GumpArtHeight(kGripArt);
  CButtonGump* minimise = AddButton(this, 170, 0, kMinimiseArt, [](CGump* o) {
    if (o) o->Minimize();
  }, 0);
  (void)minimise;
  AddButton(this, 290, 56, kUpArt, [](CGump* o) {
    if (CSkillGump* s = SkillGumpOf(o)) s->ScrollRows(-1);
  }, 0);
  AddButton(this, 290, height - gripH - 66, kDownArt, [](CGump* o) {
    if (CSkillGump* s = SkillGumpOf(o)) s->ScrollRows(1);
  }, kMovesWithHeight);
  auto* newGroup = new CTextButtonGump(56, height - 59, nullptr, CButtonGump::kPush, 0, [](CGump* o) {
    if (CSkillGump* s = SkillGumpOf(o)) s->NewGroup();
  }, kNewGroupArt, kNewGroupArt, 0);
  newGroup->userWord = kMovesWithHeight;
  newGroup->SetLabelText(u"New Group");
  CGumpManager::AddGump(newGroup, this);
  CButtonGump* grip = AddButton(this, 170, height - gripH - 3, kGripArt, [](CGump* o) {
    if (!o) return;
    ResizeTallGump(o);
  }, kMovesWithHeight);
  grip->hoverArt = kGripHoverArt;
  // The thumb carries no height tag: SetSize recognises it by type and extends its lower limit
  // instead of moving it.
  thumb = new CThumbGump(width - 50, 72, true, height - gripH - 70, 0, kThumbArt);
  CGumpManager::AddGump(thumb.get(), this);
  showReal = new CToggleControlGump(width - 150, height - 60, 0, kToggleOff, kToggleOn, 1, 902, "- Show Real", 0, 0, 0);
  showReal->userWord = kMovesWithHeight;
  CGumpManager::AddGump(showReal, this);
  showCaps = new CToggleControlGump(width - 150, height - 48, 0, kToggleOff, kToggleOn, 1, 902, "- Show Caps", 0, 0, 0);
  showCaps->userWord = kMovesWithHeight;
  CGumpManager::AddGump(showCaps, this);
}

// Fills only this window's own arrays, which are shown when ownArrays is set. It does not repaint,
// so a caller can set many skills and call Layout once.
void CSkillGump::SetSkill(int32_t id, uint16_t value, uint16_t base, uint8_t lock, uint16_t cap) {
  if (id < 0 || id > 51) return;
  values[0][id] = value;
  values[1][id] = base;
  values[2][id] = lock;
  values[3][id] = cap;
}

bool CSkillGump::IsSkillListed(int32_t skill) {
  const bool expansion = CharListExpansionFeatures();
  // Two of the three special skills need both the server's feature flag and the expansion, the
  // third only the expansion. Skills left out here get no row, though their group index stays in
  // the store.
  if (skill == kHiddenSkillA || skill == kHiddenSkillC) return HasFeatureFlags(kFeatureHiddenSkills) && expansion;
  if (skill == kHiddenSkillB) return expansion;
  return skill >= 0 && skill < kSkillCount;
}

std::vector<int32_t> CSkillGump::DisplayOrder() {
  std::vector<int32_t> order(kSkillCount);
  for (int32_t i = 0; i < kSkillCount; ++i) order[size_t(i)] = i;
  // The sort is stable, so skills whose narrowed names are equal stay in id order.
  std::stable_sort(order.begin(), order.end(), [](int32_t a, int32_t b) {
    return Narrow(GetSkillName(a)) < Narrow(GetSkillName(b));
  });
  return order;
}

// A group gives a header row even when it is empty or collapsed. With group 0 expanded and holding
// 3 listed skills and group 1 collapsed, the result is 5 rows. The tops stay 0 here; Layout sets
// them on the copies it shows.
std::vector<CSkillGump::Row> CSkillGump::AllRows() const {
  std::vector<Row> rows;
  const std::vector<int32_t> order = DisplayOrder();
  for (int32_t g = 0; g < g_SkillGroups.count; ++g) {
    rows.push_back(Row{true, g, -1, 0});
    if (!expanded[g]) continue;
    for (int32_t skill : order) {
      if (!IsSkillListed(skill)) continue;
      // A dragged skill is listed under the group it would drop into.
      const int32_t in = skill == draggedSkill && dropTarget >= 0 ? dropTarget : g_SkillGroups.group[skill];
      if (in == g) rows.push_back(Row{false, g, skill, 0});
    }
  }
  return rows;
}

int32_t CSkillGump::ShownValue(int32_t skill) const {
  // The base value wins if both toggles are on. The null checks let this run before the toggles
  // have been made.
  const bool real = showReal && showReal->state, caps = showCaps && showCaps->state;
  if (ownArrays) return real ? values[1][skill] : caps ? values[3][skill] : values[0][skill];
  return real ? g_SkillValues.base[skill] : caps ? g_SkillValues.cap[skill] : g_SkillValues.value[skill];
}

// The sum is in tenths and includes skills that have no row. Show Caps does not change it.
int32_t CSkillGump::Total() const {
  const bool real = showReal && showReal->state;
  int32_t sum = 0;
  for (int32_t s = 0; s < kSkillCount; ++s) {
    if (ownArrays)
      sum += values[1][s];
    else
      sum += real ? g_SkillValues.base[s] : g_SkillValues.value[s];
  }
  return sum;
}

// Rebuilds the whole view from the current state: background, visible rows, row buttons, total and
// thumb. It deletes and creates children and refills the shown rows, so a Row pointer from RowAt
// must not be used after it.
void CSkillGump::Layout() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  const int32_t gripH = GumpArtHeight(kGripArt), topH = GumpArtHeight(kMinimiseArt);
  DrawScrollBackground(GumpArtWidth(kWideBaseArt) > 0 ? kWideBaseArt : kBaseArt, 2, *frame, topH - 1, gripH);
  auto art = [&](int32_t n, int32_t ax, int32_t ay) {
    DrawGumpArt(SpanCopyTransparent, n, ax, ay, frame->data(), frame->width, frame->height);
  };
  art(kBannerArt, 150, topH + 10);
  art(kTotalArt, 30, height - gripH - 56);
  art(kDividerArt, 65, topH + 36);
  art(kDividerArt, 65, height - gripH - 70);

  std::vector<Row> rows = AllRows();
  // Rows can vanish between layouts, for example when a group collapses, so the first row is
  // brought back into range before it is used as an index.
  firstRow = std::clamp(firstRow, 0, std::max(int32_t(rows.size()) - 1, 0));
  shown.clear();
  const ScreenRect clip{kListLeft, kListTop, kListRight, listBottom};
  int32_t top = kListTop + 2;
  for (size_t i = size_t(firstRow); i < rows.size() && top + 15 <= listBottom - 2; ++i, top += kRowHeight) {
    Row row = rows[i];
    row.top = top;
    shown.push_back(row);
    if (row.header) {
      const std::string name = g_SkillGroups.names[row.group];
      const int32_t nameW = TextWidth(kHeaderFont, name);
      // The selected group is marked, and during a drag so is a collapsed group under the pointer,
      // since the dragged skill's own row is not visible there.
      const bool highlighted = row.group == selectedGroup || (dragging && draggedSkill >= 0 &&
                                                               row.group == dropTarget && !expanded[row.group]);
      if (highlighted)
        FillImageRect16(kListLeft + 16, top, renaming && row.group == selectedGroup ? kListRight - 2
                                                                                     : kListLeft + 16 + nameW,
                        top + kRowHeight - 1, kHighlight, *frame);
      FontManager::DrawStringBufEllips(kListLeft + 16, top + 12, kHeaderFont, 0, name.c_str(), frame->data(),
                                       frame->width, ScreenRect{clip.left, clip.top, kListRight - 2, clip.bottom});
      // Repeats the rule picture from the end of the name to the right edge. The step is at least
      // 1, because missing art has width 0 and the loop would never end.
      for (int32_t rx = kListLeft + 20 + nameW; rx + GumpArtWidth(kRuleArt) <= kListRight - 12;
           rx += std::max(GumpArtWidth(kRuleArt), 1))
        art(kRuleArt, rx, top + 4);
      // The arrow is drawn only if the group holds a listed skill, so an empty group does not
      // offer to expand.
      bool holdsSkills = false;
      for (int32_t s = 0; s < kSkillCount; ++s) holdsSkills |= g_SkillGroups.group[s] == row.group && IsSkillListed(s);
      if (holdsSkills) art(expanded[row.group] ? kExpandedArt : kCollapsedArt, kListLeft, top - 1);
    } else {
      if (row.skill == draggedSkill)
        FillImageRect16(kListLeft + 22, top, (width - 50) & ~1, top + kRowHeight - 1, kHighlight, *frame);
      const std::string name = Narrow(GetSkillName(row.skill));
      FontManager::DrawStringBufEllips(kListLeft + 22, top + 12, kSkillFont, kSkillHue, name.c_str(), frame->data(),
                                       frame->width, ScreenRect{clip.left, clip.top, width - 90, clip.bottom});
      const int32_t v = ShownValue(row.skill);
      char text[16];
      // Values are in tenths: 505 prints as 50.5.
      snprintf(text, sizeof text, "%d.%d", v / 10, v % 10);
      // The text's width is taken off the start position, so the numbers line up on their right
      // edge.
      FontManager::Drawstring(width - 74 - TextWidth(kSkillFont, text), top + 12, kSkillFont, kSkillHue, text,
                              frame->data(), frame->width, ScreenRect{0, 0, frame->width, frame->height});
    }
  }
  // The lock buttons follow the rows shown.
  for (CGump* c = firstChild; c;) {
    // The next child is read before the deletion, because the link belongs to the child being
    // deleted.
    CGump* next = c->next;
    if (c->IsSkillStateButton() || IsUseButton(c)) delete c;
    c = next;
  }
  for (const Row& row : shown) {
    if (row.header) continue;
    const uint8_t lock = ownArrays ? uint8_t(values[2][row.skill]) : g_SkillValues.lock[row.skill];
    auto* b = new SkillStateButton(kListRight + 24, row.top, row.skill, lock, otherCharacter != 0);
    CGumpManager::AddGump(b, this);
    if (g_SkillNames.flags[row.skill] & kSkillUsable) {
      // The button's commandValue, set below, is the skill id that UseSkillButton finds as the
      // window's commandId.
      CButtonGump* use = AddButton(this, kListLeft + 8, row.top + 1, kUseArt, UseSkillButton, kUseButtonTag);
      use->hoverArt = kUseHoverArt;
      use->sendsCommand = 1;
      use->commandValue = row.skill;
    }
  }
  const int32_t total = Total();
  char text[24];
  snprintf(text, sizeof text, "%d.%d", total / 10, total % 10);
  FontManager::Drawstring(width - 100, height - 72, 3, 101, text, frame->data(), frame->width,
                          ScreenRect{0, 0, frame->width, frame->height});
  UpdateThumb();
  NoteFrameChange();
}

int32_t CSkillGump::VisibleRowCount() const {
  // Rows start 2 px below the list's top, 17 apart, while a row's top + 15
  // stays within the list's bottom - 2 (as Layout paints them).
  const int32_t room = listBottom - 2 - 15 - (kListTop + 2);
  // With the list's bottom at 200 the room is 200 - 2 - 15 - 76 = 107, and 107 / 17 + 1 gives 7
  // rows, with tops from 76 to 178. A change to the loop condition in Layout must be made here
  // too.
  return room < 0 ? 0 : room / kRowHeight + 1;
}

void CSkillGump::UpdateThumb() {
  // The last row may stand at the top of the list, so the highest position is the row count less
  // one. The range is kept at 1 or more for a list with a single row.
  if (thumb) thumb->SetPosition(firstRow, std::max(RowCount() - 1, 1));
}

// Works on the rows as last painted and returns a pointer into that list, valid until the next
// Layout. A row counts as hit only near its text, so a press to the right of it returns null and
// can move the window instead.
const CSkillGump::Row* CSkillGump::RowAt(int32_t px, int32_t py) const {
  if (px < kListLeft + 2 || px >= kListRight - 2 || py < kListTop + 2 || py >= listBottom - 2) return nullptr;
  for (const Row& row : shown) {
    if (py < row.top || py >= row.top + kRowHeight) continue;
    if (row.header) {
      const int32_t w = 50 + TextWidth(kHeaderFont, g_SkillGroups.names[row.group]);
      return px >= kListLeft + 2 && px < kListLeft + 2 + w ? &row : nullptr;
    }
    char text[128];
    // This string is only measured, to set how far the row reacts; the painted row shows the name
    // and the value separately.
    snprintf(text, sizeof text, "%s - %d%%", Narrow(GetSkillName(row.skill)).c_str(), ShownValue(row.skill) / 10);
    const int32_t w = TextWidth(kSkillFont, text);
    return px >= kListLeft + 22 && px < kListLeft + 22 + w ? &row : nullptr;
  }
  return nullptr;
}

void CSkillGump::Draw(const ScreenRect& dirty) {
  DrawMinimisableWindow(this, dirty);
}

bool CSkillGump::HitTest(int32_t px, int32_t py) { return HitMinimisableWindow(this, px, py); }

void CSkillGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  buttonDown = 1;
  pressX = px;
  pressY = py;
  // Each press is counted, but the header branch below sets the state back to idle, so presses on
  // headers are timed by headerPressAt alone.
  click.Count(plat::Ticks());
  pressedOnHeader = pressedOnSkill = false;
  const Row* row = altSize ? nullptr : RowAt(px, py);
  if (row && row->header) {
    // Two presses on the header of a group the player made, within the
    // double-click time, open the group editor; headers otherwise take only
    // single clicks (a slower second click renames in place).
    const uint32_t now = plat::Ticks();
    // The subtraction is unsigned, so the interval stays right when the tick counter wraps: from
    // 0xFFFFFFF0 to 0x10 is 32.
    const bool twice = headerPressGroup == row->group && now - headerPressAt <= GetDoubleClickTime();
    headerPressGroup = row->group;
    headerPressAt = now;
    click.state = ClickCount::kIdle;
    if (twice && row->group > 0) {
      // Forgetting the group stops a third quick press from counting as another double press. The
      // rename is committed before the editor opens, so that both do not edit the same name.
      headerPressGroup = -1;
      CommitGroupRename();
      selectedGroup = -1;
      Layout();
      new CEditGroupGump(row->group);
      return;
    }
    pressedOnHeader = true;
    hitGroup = row->group;
  } else if (row) {
    pressedOnSkill = true;
    hitSkill = row->skill;
  }
}

void CSkillGump::StartDrag() {
  CommitGroupRename();
  selectedGroup = -1;
  dragging = 1;
  click.state = ClickCount::kIdle;
  if (pressedOnSkill) {
    draggedSkill = hitSkill;
    // The target starts as the skill's present group, so a release before reaching another group
    // changes nothing.
    dropTarget = g_SkillGroups.group[hitSkill];
  }
  pressedOnHeader = false;
  Layout();
}

void CSkillGump::OnMouseMove(int32_t px, int32_t py) {
  if (!buttonDown) return;
  // More than 4 pixels on either axis starts the drag, so a small tremor during a click does not.
  // A press on a header alone does not start one here.
  if (!dragging && (pressedOnSkill || click.state == ClickCount::kPending) &&
      (std::abs(px - pressX) > kDragDistance || std::abs(py - pressY) > kDragDistance)) {
    StartDrag();
    return;
  }
  // At a width of 345 this happens left of -20 or right of 365. Skills without the usable flag
  // stay in the list drag below.
  if (dragging && draggedSkill >= 0 && (g_SkillNames.flags[draggedSkill] & kSkillUsable) &&
      (px < -kIconLeaveDistance || px > width + kIconLeaveDistance)) {
    DragOutSkillIcon(px, py);
    return;
  }
  if (dragging && draggedSkill >= 0) {
    const Row* row = RowAt(px, py);
    // A header and a skill row both stand for their group. Away from any row the target returns to
    // the skill's own group, so letting go there leaves it where it was.
    const int32_t target = row ? row->group : g_SkillGroups.group[draggedSkill];
    // The layout is rebuilt only when the target changes, not at every pointer movement.
    if (target != dropTarget) {
      dropTarget = target;
      Layout();
    }
    return;
  }
  // A press on neither a skill nor a header moves the window, keeping the pressed point under the
  // pointer.
  if (dragging || (!pressedOnSkill && !pressedOnHeader && buttonDown && click.state == ClickCount::kIdle))
    Move(px - pressX, py - pressY, true, nullptr, true);
}

// The drag in the window ends and a new icon of the skill, centred on the
// pointer, is pressed at its centre and takes the capture, so that it
// follows the pointer until the button is released.
void CSkillGump::DragOutSkillIcon(int32_t px, int32_t py) {
  // The id is copied before the drag state is cleared. With the target gone, Layout lists the
  // skill under its stored group again, and the grouping is not changed.
  const int32_t skill = draggedSkill;
  dragging = 0;
  draggedSkill = -1;
  dropTarget = -2;
  buttonDown = 0;
  Layout();
  // The pointer is in window coordinates, but the icon has no owner and is placed on the screen.
  int32_t sx = px, sy = py;
  GumpToScreenCoords(&sx, &sy);
  auto* icon = new CSkillIconGump(0, 0, skill);
  icon->MoveTo(sx - icon->width / 2, sy - icon->height / 2, true, nullptr, false);
  CGumpManager::AddGump(icon, nullptr);
  icon->BringToFront(false);
  icon->OnLButtonDown(icon->width / 2, icon->height / 2);
  MouseManager::SetCapture(icon);
}

void CSkillGump::CheckClick() {
  if (dragging && draggedSkill >= 0) {
    int32_t mx = 0, my = 0;
    MouseManager::GetHotspotPosition(&mx, &my);
    ScreenToGumpCoords(&mx, &my);
    // While a skill is held above or below the list, each call scrolls by one row, so it can be
    // dropped into a group that was out of view.
    if (my < kListTop) ScrollRows(-1);
    if (my > listBottom) ScrollRows(1);
  }
  // When the double-click time has run out, a button still held means a drag and a released one
  // means a single click.
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  if (buttonDown) {
    StartDrag();
  } else {
    SingleClick();
  }
}

void CSkillGump::OnLButtonUp(int32_t, int32_t) {
  buttonDown = 0;
  if (dragging) {
    // Only a dragged skill with a valid target changes the store; the end of a window drag skips
    // the save.
    if (draggedSkill >= 0 && dropTarget >= 0) {
      g_SkillGroups.group[draggedSkill] = dropTarget;
      SaveSkillGroups();
    }
    dragging = 0;
    draggedSkill = -1;
    dropTarget = -2;
    Layout();
  } else if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    if (altSize) Maximize();
  } else if (pressedOnHeader || pressedOnSkill) {
    click.state = ClickCount::kIdle;
    SingleClick();
  }
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CSkillGump::SingleClick() {
  if (pressedOnHeader) {
    pressedOnHeader = false;
    const int32_t g = hitGroup;
    if (g < 0 || g >= g_SkillGroups.count) return;
    // Left of this limit a click toggles the group. Elsewhere the first click selects it and a
    // click on the selected group starts the rename.
    if (pressX <= kListLeft + kExpandZone) {
      CommitGroupRename();
      expanded[g] = !expanded[g];
    } else if (selectedGroup == g && !renaming) {
      StartRename(g);
      return;
    } else {
      CommitGroupRename();
      selectedGroup = g;
      // The focus lets the window receive keys, so that OnKey can delete the selected group.
      CGumpManager::SetFocus(this);
    }
    Layout();
  } else if (pressedOnSkill) {
    pressedOnSkill = false;
    CommitGroupRename();
    selectedGroup = -1;
    Layout();
  }
}

void CSkillGump::StartRename(int32_t group) {
  // The first row's position is the fallback if the group's header is not among the shown rows.
  int32_t headerY = kListTop + 2;
  for (const Row& row : shown)
    if (row.header && row.group == group) headerY = row.top;
  int32_t w = 0, h = 0, base = 0;
  FontManager::CalcInfo(kHeaderFont, "Aq", &w, &h, &base);
  renameBox = CInputControlGump::CInputControlGumpPlain(kListLeft + 13, headerY - 2, this,
                                                       kListRight - kListLeft + 1, h + 4, 0, 16, kHeaderFont, 0,
                                                       0, 0, 0);
  renameBox->SetText(g_SkillGroups.names[group]);
  renameBox->caret = renameBox->TextLength();
  CGumpManager::AddGump(renameBox.get(), this);
  CGumpManager::SetFocus(renameBox.get());
  // Set only after the focus has moved to the box. Should OnFocusLost run during that move,
  // CommitGroupRename finds no rename in progress and returns, instead of deleting the new box.
  renaming = true;
  Layout();
}

void CSkillGump::CommitGroupRename() {
  // Many handlers call this without asking whether a rename is running, so it must do nothing when
  // there is none.
  if (!renaming) return;
  // Cleared before the focus is released and the box is deleted, so that a nested call from either
  // returns at once.
  renaming = false;
  CInputControlGump* box = renameBox.get();
  renameBox = nullptr;
  // The keys go back to the speech line.
  if (CGumpManager::focus == this || (box && CGumpManager::focus == box)) CGumpManager::ReleaseFocus();
  if (box) {
    const std::string text = box->Text();
    // An empty text keeps the old name. The selection is still needed here to know which group is
    // meant, so it ends only further down.
    if (!text.empty() && selectedGroup >= 0) RenameSkillGroup(selectedGroup, text);
    delete box;
  }
  selectedGroup = -1;
  SaveSkillGroups();
  Layout();
}

void CSkillGump::NewGroup() {
  CommitGroupRename();
  if (g_SkillGroups.count >= kMaxSkillGroups) {
    CGumpManager::OpenMessageBox("Too many skill groups.", nullptr, false, false, false);
    return;
  }
  AddSkillGroup("New Group");
  // The slot's flag is set explicitly so that the new group starts collapsed.
  expanded[g_SkillGroups.count - 1] = false;
  // The new group's header comes into view below the rows before it, not
  // alone at the top of an otherwise empty list: the list scrolls only as
  // far as it must to show it.
  const std::vector<Row> rows = AllRows();
  // With 7 visible rows, the new header at row 10 and the list at row 0, the clamp gives 4, so
  // rows 4 to 10 show and the header is the last of them.
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].header && rows[i].group == g_SkillGroups.count - 1)
      firstRow = std::clamp(firstRow, std::max(int32_t(i) - VisibleRowCount() + 1, 0), int32_t(i));
  SaveSkillGroups();
  Layout();
}

void CSkillGump::DeleteSelectedGroup() {
  if (selectedGroup < 0) return;
  if (selectedGroup == 0) {
    CGumpManager::OpenMessageBox("Cannot delete this group.", nullptr, false, false, false);
    return;
  }
  const int32_t g = selectedGroup;
  // The rename is dropped and not committed, because its group is about to disappear.
  renaming = false;
  if (renameBox) delete renameBox.get();
  renameBox = nullptr;
  int32_t moved = 0;
  // Counted before the deletion, which sets these indexes to 0 and so loses the information.
  for (int32_t s = 0; s < kSkillCount; ++s) moved += g_SkillGroups.group[s] == g;
  DeleteSkillGroup(g);
  // Called after the store has changed, because it limits the first row by the new row count.
  ForgetGroup(g);
  SaveSkillGroups();
  Layout();
  if (moved) SpeechOut().SystemMessage("Skills moved to Miscellaneous.", 0, 3);
}

void CSkillGump::ForgetGroup(int32_t g) {
  if (g < 0 || g >= kMaxSkillGroups) return;
  // The flags follow the shift of the groups: after deleting group 2, the flag of group 3 becomes
  // that of group 2, and the last one is cleared.
  for (int32_t k = g; k + 1 < kMaxSkillGroups; ++k) expanded[k] = expanded[k + 1];
  expanded[kMaxSkillGroups - 1] = false;
  selectedGroup = -1;
  firstRow = std::clamp(firstRow, 0, std::max(RowCount() - 1, 0));
}

void CSkillGump::ScrollRows(int32_t delta) {
  CommitGroupRename();
  firstRow = std::clamp(firstRow + delta, 0, std::max(RowCount() - 1, 0));
  Layout();
}

void CSkillGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  if (range <= 0) return;
  CommitGroupRename();
  // Position 10 of 20 with 30 rows gives row 15. At the full range the result is one past the last
  // row, which Layout brings back.
  firstRow = position * RowCount() / range;
  Layout();
}

void CSkillGump::OnRButtonUp(int32_t, int32_t) {
  // The capture is given up before the window deletes itself, and nothing may use the object after
  // that.
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  delete this;
}

void CSkillGump::SetSize(int32_t w, int32_t h, int32_t) {
  (void)w;
  // The children are shifted by the difference and not placed anew: going from 300 to 360 moves
  // the tagged ones down by 60. It must be computed before height is overwritten.
  const int32_t dh = std::max(h, 1) - height;
  height = std::max(h, 1);
  for (CGump* c = firstChild; c; c = c->next) {
    if (c->IsThumb()) {
      static_cast<CThumbGump*>(c)->maxY += dh;
    } else if (c->userWord == kMovesWithHeight || c->userWord == kGripTag) {
      c->y += dh;
    }
  }
  // The bitmap and the list's bottom edge have to match the new height before Layout paints with
  // them.
  MakeFrameBitmap(0, width, height);
  listBottom = height - GumpArtHeight(kGripArt) - 70;
  Layout();
}

void CSkillGump::OnKey(uint32_t key) {
  // Acts on the group selected by a click on its header; without a selection it does nothing.
  if (key == 0xE000 + 0x2E) DeleteSelectedGroup();
}

void CSkillGump::OnChildKey(CGump* child) {
  // The two toggles exclude each other.
  if (child == showReal && showReal->state && showCaps->state) {
    showCaps->state = 0;
    showCaps->Redraw();
  } else if (child == showCaps && showCaps->state && showReal->state) {
    showReal->state = 0;
    showReal->Redraw();
  }
  if (child == showReal || child == showCaps) Layout();
}
