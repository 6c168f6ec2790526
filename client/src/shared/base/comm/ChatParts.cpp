/*
 * Carries input up and reports down the chain of chat parts, and builds the border strips and
 * scroll bars that frame a text pane. A part that does not take a mouse event itself passes it to
 * its parent, shifted into the parent's coordinates. Arrow steps and thumb moves end at the bar,
 * which reports them to its owner with itself as the source; the owner does the scrolling and sets
 * the thumb back through SetThumbPosition. Strips and bars start as 1 x 1 placeholders, so SetRect
 * must run before they show anything useful.
 */
#include "comm/ChatParts.h"

#include <algorithm>

#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "render/GumpArt.h"

bool HelpTextFontOverride = false;

namespace {

// A part's mouse at the parent's coordinates.
template <class Call>
void ToParent(CGump* part, int32_t x, int32_t y, Call&& call) {
  // A press at (3, 4) in a part placed at (10, 20) reaches the parent as (13, 24).
  if (part->parent) call(part->parent, x + part->x, y + part->y);
}

// The arrows' command: the arrow's value (0 up, 1 down) is a step of the bar.
void StepBar(CGump* bar) {
  auto* scrollBar = dynamic_cast<ChatScrollBar*>(bar);
  if (!scrollBar) return;
  if (ChatPart* owner = scrollBar->ChatParent()) owner->OnScrollStep(scrollBar->commandId, scrollBar);
}

CButtonGump* MakeArrow(ChatScrollBar* bar, int32_t art, int32_t pressedArt, int32_t command) {
  auto* arrow = new CButtonGump(0, 0, bar, CButtonGump::kRepeat, 0, StepBar, art, pressedArt, 0);
  arrow->commandValue = command;
  arrow->sendsCommand = 1;
  CGumpManager::AddGump(arrow, bar);
  return arrow;
}

}  // namespace

ChatPart* ChatPart::ChatParent() const { return dynamic_cast<ChatPart*>(parent); }

// Each level passes itself on as the source, so a parent sees its own direct child there and not
// the box deep below in which the line was picked.
void ChatPart::OnLinePicked(const std::u16string& text, CGump*) {
  if (ChatPart* owner = ChatParent()) owner->OnLinePicked(text, this);
}

void ChatPart::CheckClick() {
  if (parent) parent->CheckClick();
}

std::u16string& ChatPart::GetTooltip(std::u16string& text, int32_t px, int32_t py) {
  const char16_t* found = tooltipNumber >= 0 ? GetGumpText(tooltipNumber) : nullptr;
  if (found) {
    text = found;
    return text;
  }
  // The parent's answer is final even when it is empty, so the art's text below serves only a part
  // without a parent.
  if (parent) return parent->GetTooltip(text, px + x, py + y);
  found = gumpArtId > 0 ? GetGumpText(gumpArtId) : nullptr;
  text = found ? found : u"";
  return text;
}

void ChatPart::OnLButtonDown(int32_t px, int32_t py) {
  ToParent(this, px, py, [](CGump* o, int32_t ox, int32_t oy) { o->OnLButtonDown(ox, oy); });
}
void ChatPart::OnLButtonUp(int32_t px, int32_t py) {
  ToParent(this, px, py, [](CGump* o, int32_t ox, int32_t oy) { o->OnLButtonUp(ox, oy); });
}
void ChatPart::OnMouseMove(int32_t px, int32_t py) {
  ToParent(this, px, py, [](CGump* o, int32_t ox, int32_t oy) { o->OnMouseMove(ox, oy); });
}
void ChatPart::OnRButtonUp(int32_t px, int32_t py) {
  ToParent(this, px, py, [](CGump* o, int32_t ox, int32_t oy) { o->OnRButtonUp(ox, oy); });
}

ChatBorder::ChatBorder(CGump* owner) {
  className = "ChatBorder";
  width = height = rowLength = 1;
  MakeFrameBitmap(0, 1, 1);
  CGumpManager::AddGump(this, owner);
}

void ChatBorder::SetRect(bool vertical, int32_t art, int32_t x0, int32_t y0, int32_t length) {
  int32_t w = 0, h = 0;
  GetGumpArtSize(art, &w, &h);
  x = x0;
  y = y0;
  // The art gives the thickness and the caller the length: 200 across with art 5 high makes 200 x
  // 5. The floor of 1 keeps the bitmap from being empty when the length or the art's size is 0.
  width = std::max(vertical ? w : length, 1);
  height = std::max(vertical ? length : h, 1);
  rowLength = width;
  Image16& strip = MakeFrameBitmap(0, width, height);
  TileGumpArtInRect(0, 0, width, height, art, strip, false);
}

ChatScrollBar::ChatScrollBar(CGump* owner) {
  className = "ChatScrollBar";
  width = height = rowLength = 1;
  MakeFrameBitmap(0, 1, 1);
  // The arrows come before the thumb because its top limit is the up arrow's height.
  upArrow = MakeArrow(this, kUpArt, kUpPressedArt, 0);
  downArrow = MakeArrow(this, kDownArt, kDownPressedArt, 1);
  thumb = new CThumbGump(0, upArrow->height, true, 1, 0, kThumbArt);
  CGumpManager::AddGump(thumb, this);
  CGumpManager::AddGump(this, owner);
}

void ChatScrollBar::SetRect(int32_t x0, int32_t y0, int32_t h) {
  x = x0;
  y = y0;
  width = rowLength = std::max(GumpArtWidth(kTrackArt), 1);
  height = std::max(h, 1);
  Image16& track = MakeFrameBitmap(0, width, height);
  TileGumpArtInRect(0, 0, width, height, kTrackArt, track, false);
  // The down arrow must be placed first, since its y is the new thumb's lower limit: a height of
  // 200 with an arrow 20 high gives 180. The old thumb is deleted here, so no pointer to it may be
  // kept across a layout, and its position has to be set again.
  downArrow->y = height - downArrow->height;
  delete thumb;
  thumb = new CThumbGump(0, upArrow->height, true, downArrow->y, 0, kThumbArt);
  CGumpManager::AddGump(thumb, this);
}

void ChatScrollBar::SetThumbPosition(int32_t position, int32_t range) {
  if (!thumb) return;
  thumb->SetPosition(position, range == 0 ? 1 : range);
  // A box scrolled above its top (a negative position or maximum) keeps
  // the thumb on its track.
  thumb->y = std::max(thumb->y, thumb->minY);
}

// A press on the track stands for the arrow on the thumb's side of it and
// repeats that arrow's steps until the release.
void ChatScrollBar::OnLButtonDown(int32_t px, int32_t py) {
  pressedArrow = thumb && py < thumb->y ? upArrow : downArrow;
  trackHeld = 1;
  // The arrow gets the point in its own coordinates, which usually lies outside it: a press at y
  // 50 with the arrow at 180 arrives as -130.
  pressedArrow->OnLButtonDown(px - pressedArrow->x, py - pressedArrow->y);
}

void ChatScrollBar::OnLButtonUp(int32_t px, int32_t py) {
  trackHeld = 0;
  MouseManager::SetCapture(nullptr);
  if (pressedArrow)
    pressedArrow->OnLButtonUp(px - pressedArrow->x, py - pressedArrow->y);
}

void ChatScrollBar::CheckClick() {
  // pressedArrow keeps its value after the release, so trackHeld is what ends the repeating.
  if (trackHeld && pressedArrow) pressedArrow->CheckClick();
}

void ChatScrollBar::OnThumbMove(int32_t position, int32_t range, CGump*) {
  // Passing the bar instead of the thumb lets an owner with several bars tell which one moved.
  if (ChatPart* owner = ChatParent()) owner->OnScrollThumb(position, range, this);
}
