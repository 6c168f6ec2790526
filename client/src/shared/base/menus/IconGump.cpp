/*
 * Runs the small icons that stand for a spell, a skill or a weapon ability. The shared base grabs,
 * moves and closes an icon and counts its clicks, with CheckClick marking a long press as handled
 * before the release decides whether to call Activate. Each derived kind draws into the frame the
 * base constructor made, and supplies the action. The find and redraw functions walk the gump
 * manager's list, so they reach only icons linked there.
 */
#include "menus/IconGump.h"

#include <algorithm>
#include <string>

#include "app/MainWindow.h"
#include "app/Presentation.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "platform/platform.h"
#include "render/GumpArt.h"
#include "render/Spans.h"
#include "options/SkillNames.h"
#include "world/Abilities.h"
#include "world/Spells.h"

namespace {

constexpr int32_t kNameLeft = 2, kNameTop = 4, kNameMargin = 4, kNameBottomMargin = 6;
constexpr int32_t kNameFont = 1;

// The cast is unchecked, so the predicate must accept nothing but icons; the callers test the
// gump's kind before they read its id.
template <typename Pred>
CIconGump* FirstIcon(Pred pred) {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (pred(g)) return static_cast<CIconGump*>(g);
  return nullptr;
}

// Missing art still gives a size of at least 1, so the frame is never empty.
int32_t ArtWidth(int32_t art) { return std::max(RowLengthFor(GumpArtWidth(art)), 1); }
int32_t ArtHeight(int32_t art) { return std::max(GumpArtHeight(art), 1); }

// The skill's name; empty outside the table.
std::u16string SkillName(int32_t skill) {
  const char16_t* name = GetSkillName(skill);
  return name ? std::u16string(name) : std::u16string();
}

// The name in lines that break within the width, each centred, 18 pixels
// apart, clipped to the frame's inner rectangle.
void DrawSkillName(Image16& frame, const std::u16string& name) {
  // The font is a shared setting, put back at the end for whatever draws next.
  const int32_t savedFont = UnicodeGetFont();
  UnicodeSetFont(kNameFont);
  const int32_t wrapWidth = std::max(frame.width - kNameMargin, 1);
  const ScreenRect clip{kNameLeft, kNameTop, frame.width - kNameMargin, frame.height - kNameBottomMargin};
  std::u16string rest = name;
  // Lines that would start at or below the clip are dropped: a frame 44 high has its clip bottom
  // at 38, so lines start at 4 and 22 and a third at 40 is not drawn.
  for (int32_t y = kNameTop; !rest.empty() && y < clip.bottom; y += CSkillIconGump::kLineStep) {
    const int32_t wrap = UnicodeFindWrapPoint(rest.c_str(), wrapWidth);
    // The wrap point is the last character kept, so a wrap point of 6 cuts after seven characters.
    // The floor of 1 takes at least one character each round, without which the loop might not
    // end.
    size_t cut = wrap == kUniTextFits ? rest.size() : size_t(std::max(wrap + 1, 1));
    // Copied before cut moves over the spaces at the break, so that the next line does not begin
    // with them.
    std::u16string line = rest.substr(0, cut);
    while (cut < rest.size() && rest[cut] == u' ') ++cut;
    rest.erase(0, cut);
    const int32_t w = UnicodeStringWidth(line.c_str());
    UnicodeDrawString(frame.data(), frame.width, line.c_str(), kNameLeft + (wrapWidth - w) / 2, y,
                      CSkillIconGump::kNameColour, clip);
  }
  UnicodeSetFont(savedFont);
}

}  // namespace

CIconGump::CIconGump(int32_t x0, int32_t y0, int32_t iconId, int32_t w, int32_t h, const char* name)
    : CGump(x0, y0, nullptr, nullptr, 1, std::max(w, 1), std::max(h, 1)), id(iconId) {
  className = name;
  rowLength = width;
  tooltipNumber = kNoTooltip;
  MakeFrameBitmap(0, width, height);
}

void CIconGump::OnLButtonDown(int32_t px, int32_t py) {
  grabX = px;
  grabY = py;
  BringToFront(false);
  dragging = 1;
  click.Count(plat::Ticks());
}

void CIconGump::CheckClick() {
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  if (dragging) handled = 1;
}

void CIconGump::OnLButtonUp(int32_t, int32_t) {
  dragging = 0;
  // The press was already judged a drag, so this release only clears the marks.
  if (handled) {
    handled = 0;
    click.state = ClickCount::kIdle;
  } else if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    // The action may delete this icon. The live reference tells whether it did, and then no member
    // may be touched.
    const LiveRef<CGump> self = this;
    Activate();
    if (!self) return;
  }
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CIconGump::OnRButtonUp(int32_t, int32_t) {
  // Let go before the delete, so the mouse manager is not left holding a deleted gump; a capture
  // held by another gump stays.
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  delete this;
}

void CIconGump::OnMouseMove(int32_t px, int32_t py) {
  if (dragging) Move(px - grabX, py - grabY, true, nullptr, true);
}

// No click is counted here, so on a fresh icon the release that ends the drag drops it without
// running the action.
void CIconGump::FollowPointer() {
  dragging = 1;
  grabX = width / 2;
  grabY = height / 2;
  MouseManager::SetCapture(this);
}

CSpellIconGump::CSpellIconGump(int32_t x0, int32_t y0, int32_t spell)
    : CIconGump(x0, y0, spell, ArtWidth(GetSpellIconGump(spell)), ArtHeight(GetSpellIconGump(spell)),
                "spellicon gump") {
  // A tooltip number of 0 leaves the base's kNoTooltip in place.
  if (const int32_t tip = GetSpellIconTooltip(spell)) tooltipNumber = tip;
  Image16& frame = *FrameBitmap(0);
  DrawGumpArt(SpanCopyTransparent, GetSpellIconGump(spell), 0, 0, frame.data(), frame.width, frame.height);
}

void CSpellIconGump::Activate() { SendCastSpellRequest(id, 0, true); }

// The size art only gives the measure, twice its width by its height; the visible frame is drawn
// from kFrameArt.
CSkillIconGump::CSkillIconGump(int32_t x0, int32_t y0, int32_t skill)
    : CIconGump(x0, y0, skill, 2 * GumpArtWidth(kSizeArt), GumpArtHeight(kSizeArt), "skillicon gump") {
  Image16& frame = *FrameBitmap(0);
  DrawResizePic(kFrameArt, frame);
  DrawSkillName(frame, SkillName(skill));
}

void CSkillIconGump::Activate() { UseSkill(id); }

// Both kinds take their size from the art of ability 1, whichever ability is shown, so Redraw can
// change the art without resizing the frame.
CAbilityIconGump::CAbilityIconGump(int32_t x0, int32_t y0, int32_t kind)
    : CIconGump(x0, y0, kind, ArtWidth(GetAbilityIconGump(1)), ArtHeight(GetAbilityIconGump(1)),
                "abilityicon gump") {
  Redraw();
}

// An id other than kPrimary counts as secondary.
int32_t CAbilityIconGump::Ability() const { return id == kPrimary ? GetAbilityPrimary() : GetAbilitySecondary(); }

void CAbilityIconGump::Redraw() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  const int32_t ability = Ability();
  const int32_t art = id == kPrimary ? GetPrimaryAbilityIcon() : GetSecondaryAbilityIcon();
  if (const int32_t tip = GetAbilityNameCliloc(ability)) tooltipNumber = tip;
  // The frame is reused, and transparent drawing would let the previous ability's pixels show
  // through.
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  if (ability == g_Abilities.armed) {
    const int32_t saved = CurrentSpanHue;
    // The span hue counts from 0, so hue 33 is set as 32. It is shared by the drawing routines and
    // therefore restored afterwards.
    CurrentSpanHue = kArmedHue - 1;
    DrawGumpArt(SpanHue, art, 0, 0, frame->data(), frame->width, frame->height);
    CurrentSpanHue = saved;
  } else {
    DrawGumpArt(SpanCopyTransparent, art, 0, 0, frame->data(), frame->width, frame->height);
  }
  NoteFrameChange();
}

void CAbilityIconGump::Activate() { ToggleAbility(Ability()); }

CIconGump* FindSpellIcon(int32_t spell) {
  return FirstIcon([spell](CGump* g) { return g->IsSpellIcon() && static_cast<CIconGump*>(g)->id == spell; });
}

CIconGump* FindAbilityIcon(int32_t kind) {
  return FirstIcon([kind](CGump* g) { return g->IsAbilityIcon() && static_cast<CIconGump*>(g)->id == kind; });
}

void RedrawAbilityIcons() {
  for (CGump* g = CGumpManager::head; g; g = g->next)
    if (g->IsAbilityIcon()) static_cast<CAbilityIconGump*>(g)->Redraw();
}
