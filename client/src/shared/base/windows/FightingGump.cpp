/*
 * Runs the window that edits the three bytes in `g_App.warModeBytes`: a mode and two percentages.
 * The constructor loads them into a pair of toggle buttons and two sliders, and the controls then
 * hold the working state. Nothing reaches `g_App` or the server until Store runs, through Apply or
 * ApplyAndClose; closing any other way drops the changes. The pressed frame of `modeOne` is the
 * single source for whether the sliders are enabled. `CGumpManager::fightingGump` tracks the open
 * window, set by the constructor and cleared by the destructor.
 */
#include "windows/FightingGump.h"

#include <algorithm>
#include <cstdlib>

#include "app/App.h"
#include "app/MainWindow.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "net/ClientPackets.h"
#include "net/NetServices.h"
#include "platform/platform.h"
#include "world/Mobile.h"
#include "world/WorldLists.h"

namespace {

constexpr int32_t kModeOneX = 151, kModeOtherX = 85, kModeY = 64;
constexpr int32_t kModeOneArts[3] = {2111, 2112, 2113}, kModeOtherArts[3] = {2114, 2115, 2116};
struct ArtButton {
  int32_t x, y, up, down, hover;
  GumpCommand command;
};
constexpr uint8_t kModeOne = 1, kModeOther = 0;

}  // namespace

void SendWarModeBytes(int32_t mode, int32_t value1, int32_t value2) {
  const uint8_t bytes[3] = {uint8_t(mode), uint8_t(value1), uint8_t(value2)};
  // The war flag is sent as it stands, so changing the style does not toggle war mode. Without a
  // player it goes out as 0.
  const bool war = WorldLists::player && WorldLists::player->warMode;
  NetServicesSlot::Get().SendPacket(BuildWarModePacket(war ? 1 : 0, bytes));
}

CFightingGump::CFightingGump(int32_t x0, int32_t y0) {
  className = "fighting gump";
  x = normalX = x0;
  y = normalY = y0;
  gumpArtId = kArt;
  GetGumpArtSize(kArt, &width, &height);
  // A size of 0 is raised to 1 so that the frame bitmap is never empty.
  width = std::max(width, 1);
  height = std::max(height, 1);
  rowLength = width;
  // Frame 0 is the full window and frame 1 the minimised one; `altSize` chooses between them in
  // Draw and HitTest.
  AllocateFrames(2);
  MakeFrameBitmap(0, width, height);
  DrawGumpArt(SpanCopyTransparent, kArt, 0, 0, FrameBitmap(0)->data(), width, height);
  int32_t mw = 1, mh = 1;
  GetGumpArtSize(kMinimisedArt, &mw, &mh);
  MakeFrameBitmap(1, std::max(mw, 1), std::max(mh, 1));
  DrawGumpArt(SpanCopyTransparent, kMinimisedArt, 0, 0, FrameBitmap(1)->data(), FrameBitmap(1)->width,
              FrameBitmap(1)->height);

  for (int i = 0; i < 2; ++i) {
    sliders[i] = new CThumbGump(kSliderLeft, kSliderY[i], false, kSliderRight + GumpArtWidth(kSliderArt), 0,
                                kSliderArt);
    sliders[i]->hoverArt = kSliderArt2;
    CGumpManager::AddGump(sliders[i], this);
    // A stored byte can be as high as 255, so it is capped to keep the thumb on its track. The
    // track is 105 px long: a value of 40 gives 92 + 40 * 105 / 100 = 134.
    const int32_t value = std::min<int32_t>(g_App.warModeBytes[1 + i], 100);
    sliders[i]->x = kSliderLeft + value * (kSliderRight - kSliderLeft) / 100;
  }
  modeOne = new CButtonGump(kModeOneX, kModeY, this, CButtonGump::kToggle, 0, nullptr, kModeOneArts[0],
                            kModeOneArts[1], 0);
  modeOne->hoverArt = kModeOneArts[2];
  CGumpManager::AddGump(modeOne, this);
  modeOther = new CButtonGump(kModeOtherX, kModeY, this, CButtonGump::kToggle, 0, nullptr, kModeOtherArts[0],
                              kModeOtherArts[1], 0);
  modeOther->hoverArt = kModeOtherArts[2];
  CGumpManager::AddGump(modeOther, this);
  // Any mode byte other than 1 selects the second button, so exactly one of the pair starts
  // pressed.
  const bool one = g_App.warModeBytes[0] == kModeOne;
  modeOne->currentFrame = one ? 1 : 0;
  modeOther->currentFrame = one ? 0 : 1;

  // Clickable areas at both ends of each slider track, with no art of their own here. They are
  // repeat buttons that move the thumb one pixel per command; the upper pair acts on slider 0, the
  // lower on slider 1.
  const struct {
    int32_t l, t, r, b;
    GumpCommand command;
  } areas[] = {{81, 108, 91, 121, FirstDown},
               {198, 108, 206, 121, FirstUp},
               {81, 150, 91, 164, SecondDown},
               {198, 150, 206, 164, SecondUp}};
  for (const auto& a : areas)
    CGumpManager::AddGump(CButtonGump::CButtonGumpRect(a.l, a.t, a.r, a.b, this, CButtonGump::kRepeat, 0, a.command, 0),
                          this);
  CGumpManager::AddGump(CButtonGump::CButtonGumpRect(254, 20, 277, 44, this, CButtonGump::kPush, 0,
                                                     [](CGump* owner) {
                                                       if (IsLiveGump(owner)) owner->Minimize();
                                                     },
                                                     0),
                        this);
  const ArtButton buttons[] = {{25, 177, 2119, 2120, 2121, CloseOwnerGump},
                               {88, 178, 2122, 2123, 2124, Apply},
                               {151, 177, 2125, 2126, 2127, SetToggle},
                               {213, 177, 2128, 2129, 2130, ApplyAndClose}};
  for (const ArtButton& b : buttons) {
    auto* button = new CButtonGump(b.x, b.y, this, CButtonGump::kPush, 0, b.command, b.up, b.down, 0);
    button->hoverArt = b.hover;
    CGumpManager::AddGump(button, this);
  }
  EnableSliders(one);
  CGumpManager::fightingGump = this;
}

CFightingGump::~CFightingGump() {
  // The pointer is cleared only if it still refers to this window, so that another window's
  // registration is not wiped.
  if (CGumpManager::fightingGump == this) CGumpManager::fightingGump = nullptr;
}

bool CFightingGump::SlidersEnabled() const { return modeOne && modeOne->currentFrame == 1; }

void CFightingGump::EnableSliders(bool enabled) {
  for (CThumbGump* s : sliders)
    if (s) s->disabled = enabled ? 0 : 1;
}

int32_t CFightingGump::SliderValue(int index) const {
  const CThumbGump* s = sliders[index];
  if (!s) return 0;
  // Inverse of the placement in the constructor: x 134 gives 42 * 100 / 105 = 40. The division
  // rounds down and the clamp holds the result to 0..100.
  return std::clamp((s->x - kSliderLeft) * 100 / (kSliderRight - kSliderLeft), 0, 100);
}

void CFightingGump::Nudge(int index, int32_t step) {
  CThumbGump* s = sliders[index];
  if (!s || !SlidersEnabled()) return;
  // The step is in pixels, and one pixel is slightly less than one unit of value. The thumb's own
  // limits bound the move.
  s->x = std::clamp(s->x + step, s->minX, s->maxX);
}

// These static handlers serve as button commands, so each one checks that its owner is live and is
// a fighting window before the cast.
void CFightingGump::FirstDown(CGump* owner) {
  if (IsLiveGump(owner) && owner->IsFighting()) static_cast<CFightingGump*>(owner)->Nudge(0, -1);
}
void CFightingGump::FirstUp(CGump* owner) {
  if (IsLiveGump(owner) && owner->IsFighting()) static_cast<CFightingGump*>(owner)->Nudge(0, 1);
}
void CFightingGump::SecondDown(CGump* owner) {
  if (IsLiveGump(owner) && owner->IsFighting()) static_cast<CFightingGump*>(owner)->Nudge(1, -1);
}
void CFightingGump::SecondUp(CGump* owner) {
  if (IsLiveGump(owner) && owner->IsFighting()) static_cast<CFightingGump*>(owner)->Nudge(1, 1);
}

void CFightingGump::Store() {
  // The mode is read back from the button state. All three bytes are stored before sending, so
  // later war-mode requests carry the same values. The sliders' values are kept even while they
  // are disabled.
  g_App.warModeBytes[0] = SlidersEnabled() ? kModeOne : kModeOther;
  g_App.warModeBytes[1] = uint8_t(SliderValue(0));
  g_App.warModeBytes[2] = uint8_t(SliderValue(1));
  SendWarModeBytes(g_App.warModeBytes[0], g_App.warModeBytes[1], g_App.warModeBytes[2]);
}

void CFightingGump::Apply(CGump* owner) {
  if (IsLiveGump(owner) && owner->IsFighting()) static_cast<CFightingGump*>(owner)->Store();
}

void CFightingGump::ApplyAndClose(CGump* owner) {
  if (!IsLiveGump(owner) || !owner->IsFighting()) return;
  static_cast<CFightingGump*>(owner)->Store();
  // Store reads the child controls, so it has to run before the window is destroyed.
  delete owner;
}

void CFightingGump::SetToggle(CGump* owner) {
  if (!IsLiveGump(owner) || !owner->IsFighting()) return;
  auto* gump = static_cast<CFightingGump*>(owner);
  // Selects the second mode as if its button had been pressed; OnChildKey then releases the other
  // button and disables the sliders. Nothing is stored or sent yet.
  gump->modeOther->currentFrame = 1;
  gump->OnChildKey(gump->modeOther);
}

void CFightingGump::OnChildKey(CGump* child) {
  if (child != modeOne && child != modeOther) return;
  auto* pressed = static_cast<CButtonGump*>(child);
  // A radio pair: a press on the pressed button keeps it pressed.
  pressed->currentFrame = 1;
  CButtonGump* other = pressed == modeOne ? modeOther : modeOne;
  other->currentFrame = 0;
  // Must follow both frame changes, since SlidersEnabled reads the frame of `modeOne`.
  EnableSliders(SlidersEnabled());
}

void CFightingGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  Image16* frame = FrameBitmap(altSize ? 1 : 0);
  if (!frame) return;
  // The window's size follows the frame on show, so it changes at the first draw after minimising
  // or restoring.
  width = frame->width;
  height = frame->height;
  BlitFrame(*frame, frame->width, dirty, SpanCopyTransparent);
  // The minimised frame has no controls, so the children are skipped.
  if (altSize) return;
  for (CGump* c = lastChild; c;) {
    // The next child is fetched before drawing, because a gump may delete itself in its Draw.
    CGump* before = c->prev;
    c->Draw(dirty);
    c = before;
  }
}

bool CFightingGump::HitTest(int32_t px, int32_t py) {
  Image16* frame = FrameBitmap(altSize ? 1 : 0);
  // Pixels of value 0 are the transparent ones, so clicks there miss the window. The bounds are
  // tested first to keep the pixel lookup inside the bitmap.
  return frame && px >= 0 && py >= 0 && px < frame->width && py < frame->height && frame->at(px, py) != 0;
}

void CFightingGump::OnLButtonDown(int32_t px, int32_t py) {
  BringToFront(false);
  pressX = px;
  pressY = py;
  held = 1;
  click.Count(plat::Ticks());
  MouseManager::SetCapture(this);
}

void CFightingGump::CheckClick() {
  // If the double-click wait runs out with the button still down, the press becomes a drag, and
  // its release is no longer treated as a click.
  if (!click.Expire(plat::Ticks(), GetDoubleClickTime())) return;
  if (held) dragging = 1;
}

void CFightingGump::OnMouseMove(int32_t px, int32_t py) {
  if (!held) return;
  // Up to 4 px of movement still counts as a click; the fifth starts a drag and cancels the click
  // count, so the drag cannot end as a double click.
  if (std::abs(px - pressX) > 4 || std::abs(py - pressY) > 4) {
    dragging = 1;
    click.state = ClickCount::kIdle;
  }
  if (dragging) Move(px - pressX, py - pressY, true, nullptr, true);
  MouseManager::SetCursorType(MouseManager::kCursorNormal);
}

void CFightingGump::OnLButtonUp(int32_t, int32_t) {
  held = 0;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  if (dragging) {
    dragging = 0;
    return;
  }
  if (click.state == ClickCount::kDouble) {
    click.state = ClickCount::kIdle;
    // A double click only restores the minimised window; at full size it has no effect.
    if (altSize) Maximize();
  }
}

void CFightingGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  delete this;
}

CGump* OpenFightingGump(int32_t x, int32_t y) {
  // An open window is raised where it stands, and the x and y passed in are ignored.
  if (CGump* open = CGumpManager::fightingGump) {
    open->BringToFront(false);
    return open;
  }
  auto* made = new CFightingGump(x, y);
  CGumpManager::AddGump(made, nullptr);
  return made;
}
