/*
 * Draws and drives the small mouse controls of a window: buttons built from gump art, buttons with
 * a text label composed over that art, and the thumb of a slider. The mouse handlers record state
 * such as currentFrame, pressed, hovered and dragging, and tell the parent through Fire,
 * OnChildKey or the thumb notifications. Draw later picks the art from that state, while Update
 * steps the flash. A callback run by Fire may delete the parent and the button with it, so the
 * handlers finish their own changes before calling it.
 */
#include "gumps/ButtonGump.h"

#include <algorithm>

#include "app/MainLoop.h"
#include "app/MainWindow.h"
#include "data/LanguageManager.h"
#include "data/UniFont.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "render/DrawItem.h"
#include "render/Spans.h"

namespace {

// The art drawn into a picture of the gump's size, then copied over the
// screen like a frame; hued arts go through the disabled hue.
void DrawArtOf(CGump* gump, int32_t art, bool hued, const ScreenRect& dirty) {
  Image16 look(gump->width, gump->height);
  SpanRoutine span = SpanCopyTransparent;
  // CurrentSpanHue is shared with other drawing, so it is put back once the art is drawn; left
  // changed, it would colour whatever next goes through SpanHue.
  const int32_t savedHue = CurrentSpanHue;
  if (hued) {
    CurrentSpanHue = CButtonGump::kDisabledHue - 1;
    span = SpanHue;
  }
  DrawGumpArt(span, art, 0, 0, look.data(), look.width, look.height);
  CurrentSpanHue = savedHue;
  gump->BlitFrame(look, look.width, dirty, SpanCopyTransparent);
}

void ResetUserWord(CGump* parent) {
  if (parent) parent->userWord = 0;
}

}  // namespace

CButtonGump::CButtonGump(int32_t x0, int32_t y0, CGump*, int32_t mode0, int32_t frame, GumpCommand cb,
                         int32_t upArt, int32_t down, int32_t drawnMinimised)
    : mode(mode0), downArt(down), drawnWhenMinimised(drawnMinimised), callback(cb) {
  className = "Button gump";
  // Frames left out before the button existed must not count, or the first Update would advance
  // the flash by them.
  leftOutSeen = FramesLeftOut();
  x = x0;
  y = y0;
  gumpArtId = upArt;
  currentFrame = frame;
  GetGumpArtSize(upArt != 0 ? upArt : down, &width, &height);
  rowLength = width;
  AllocateFrames(2);
}

CButtonGump* CButtonGump::CButtonGumpRect(int32_t left, int32_t top, int32_t right, int32_t bottom, CGump* parent,
                                          int32_t mode, int32_t frame, GumpCommand callback, int32_t drawnMinimised) {
  auto* button = new CButtonGump(left, top, parent, mode, frame, callback, 0, 0, drawnMinimised);
  // Both corners belong to the area: left 10 and right 20 give 11, rounded up to 12, while top 5
  // and bottom 9 stay a height of 5.
  button->width = right - left + 1;
  if (button->width & 1) ++button->width;
  button->height = bottom - top + 1;
  button->rowLength = button->width;
  return button;
}

CButtonGump* AddMinimiseArea(CGump* owner, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  CButtonGump* button = CButtonGump::CButtonGumpRect(left, top, right, bottom, owner, CButtonGump::kPush, 0,
                                                     [](CGump* o) {
                                                       if (o) o->Minimize();
                                                     },
                                                     0);
  // The area has no art to test pixels against; with the flag at 0 HitTest accepts the whole
  // rectangle.
  button->pixelExactHit = 0;
  CGumpManager::AddGump(button, owner);
  return button;
}

void CloseOwnerGump(CGump* owner) {
  if (ValidateGump(owner, "CloseOwnerGump", "pGump", "returning.")) delete owner;
}

void CButtonGump::Fire() {
  // The command id is stored first so that the callback can read it from the parent. The callback
  // also runs without a parent and then receives null.
  if (sendsCommand && parent) parent->commandId = commandValue;
  if (callback) callback(parent);
}

void CButtonGump::OnLButtonDown(int32_t, int32_t) {
  if (parent) {
    parent->BringToFront(false);
    parent->userWord = 0;
  }
  pressed = 1;
  if (disabledFlag) return;
  if (mode == kPush) {
    currentFrame = 1;
  } else if (mode == kRepeat) {
    currentFrame = 1;
    // Loaded before Fire, since the callback may delete the button. The press fires once, the next
    // five CheckClick calls count 5 down to 0, and the sixth fires again.
    repeatCountdown = kRepeatDelay;
    Fire();
  }
}

void CButtonGump::OnLButtonUp(int32_t, int32_t) {
  pressed = 0;
  // Capture and the parent's userWord are cleared before anything fires, because neither the
  // button nor the parent may exist afterwards.
  MouseManager::SetCapture(nullptr);
  ResetUserWord(parent);
  if (disabledFlag) return;
  if (mode == kPush) {
    currentFrame = 0;
    Fire();
  } else if (mode == kToggle) {
    currentFrame = currentFrame == 0 ? 1 : 0;
    // The callback may close the owner; the change notice goes only to an
    // owner that is still there.
    const LiveRef<CGump> owner = parent, self = this;
    Fire();
    if (owner && self) owner->OnChildKey(this);
  } else if (mode == kRepeat) {
    currentFrame = 0;
  }
}

void CButtonGump::OnRButtonDown(int32_t px, int32_t py) {
  if (parent) parent->OnRButtonDown(px, py);
}

void CButtonGump::OnRButtonUp(int32_t px, int32_t py) {
  if (parent) parent->OnRButtonUp(px, py);
}

void CButtonGump::OnMouseOver(int32_t, int32_t) {
  hovered = 1;
  SetCursorForKind(0);
}

void CButtonGump::OnMouseLeave() { hovered = 0; }

void CButtonGump::CheckClick() {
  if (!pressed || mode != kRepeat) return;
  // The countdown is not reloaded: after the first 5 idle ticks every tick
  // repeats until the release.
  if (repeatCountdown > 0) {
    --repeatCountdown;
    return;
  }
  Fire();
}

void CButtonGump::Update() {
  const uint64_t leftOut = FramesLeftOut();
  // The count goes round every off + on + 1 steps: the frames left out
  // are counted modulo that.
  const uint64_t round = uint64_t(std::max(flashOffPeriod + flashOnPeriod + 1, 1));
  const uint64_t steps = 1 + (leftOut - leftOutSeen) % round;
  leftOutSeen = leftOut;
  for (uint64_t i = 0; i < steps; ++i) {
    ++flashCounter;
    flashOn = 0;
    if (flashCounter > flashOffPeriod) {
      flashOn = 1;
      if (flashCounter > flashOffPeriod + flashOnPeriod) flashCounter = 0;
    }
  }
  // Of the flash, only its art coming and going shows.
  const int32_t shown = flashOn && flashArt ? flashArt : 0;
  if (shown == steppedFlashArt) KeptLook();
  steppedFlashArt = shown;
}

// steppedFlashArt keeps the button stepping after flashArt is cleared, until Update has seen the
// art go and stored 0.
bool CButtonGump::StepsOnItsOwn() { return (flashArt != 0 || steppedFlashArt != 0) && ShownWithParents(); }

bool CButtonGump::ShownIn(const ScreenRect& dirty, ScreenRect* screen) {
  if (!visible) return false;
  if (parent && parent->altSize && !drawnWhenMinimised) return false;
  *screen = ScreenRectangle();
  return RectsIntersect(*screen, dirty);
}

void CButtonGump::DrawArt(int32_t art, bool hued, const ScreenRect& dirty) { DrawArtOf(this, art, hued, dirty); }

// The first matching case wins, so a hovered button with hover art hides its flash, and a disabled
// one skips the hover art. Without up art the flash is not reached either. Own bitmaps bypass all
// this and use currentFrame as their index.
void CButtonGump::Draw(const ScreenRect& dirty) {
  ScreenRect screen;
  if (!ShownIn(dirty, &screen)) return;
  if (ownBitmaps) {
    if (Image16* bitmap = FrameBitmap(currentFrame)) BlitFrame(*bitmap, bitmap->width, dirty, SpanCopyTransparent);
    return;
  }
  if (currentFrame == 1) {
    if (downArt) DrawArt(downArt, disabledFlag != 0, dirty);
  } else if (hovered && hoverArt && !disabledFlag) {
    DrawArt(hoverArt, false, dirty);
  } else if (gumpArtId == 0) {
    return;
  } else if (flashOn && flashArt) {
    DrawArt(flashArt, false, dirty);
  } else {
    DrawArt(gumpArtId, disabledFlag != 0, dirty);
  }
}

bool CButtonGump::HitTest(int32_t px, int32_t py) {
  if (!visible || px < 0 || py < 0 || px >= width || py >= height) return false;
  if (!pixelExactHit || ownBitmaps) return true;
  // The up art decides even while the down or hover art is shown, so the clickable shape does not
  // change with the button's state.
  return GetGumpArtPixel(gumpArtId, px, py) != 0;
}

CTextButtonGump::CTextButtonGump(int32_t x0, int32_t y0, CGump* parent, int32_t mode0, int32_t frame,
                                 GumpCommand cb, int32_t upArt, int32_t down, int32_t drawnMinimised)
    : CButtonGump(x0, y0, parent, mode0, frame, cb, upArt, down, drawnMinimised), composition(width, height) {
  flashOffPeriod = 10;
  flashOnPeriod = 5;
}

void CTextButtonGump::SetLabel(uint32_t number) {
  UniString text;
  GetClilocString(text, int32_t(number), 1);
  // A null text becomes an empty label, because a std::u16string must not be built from a null
  // pointer.
  SetLabelText(text.c_str() ? std::u16string(text.c_str()) : std::u16string());
}

void CTextButtonGump::SetLabelText(const std::u16string& text) {
  label = text;
  const int32_t saved = UnicodeGetFont();
  // Measured in the font that Draw uses, or the label would sit off centre; the font setting is
  // shared and so restored.
  UnicodeSetFont(1);
  const int32_t labelWidth = UnicodeStringWidth(label.c_str());
  UnicodeSetFont(saved);
  labelX = (width - labelWidth) / 2;
  labelY = (height - 16) / 2 - 1;
  // A label wider than the button would start left of it; it starts at 0 instead and is clipped on
  // the right.
  if (labelX < 1) labelX = 0;
  if (labelY < 1) labelY = 0;
  // Makes the next Draw compose again, since the cached picture still holds the old label.
  composedState = 0;
}

void CTextButtonGump::Update() {
  // A flashing label also steps each time it is drawn, so its frames are
  // composed at every step as long as it flashes.
  if (!flashArt) {
    if (!flashOn) KeptLook();
    flashOn = 0;
    // With the counter parked here StepsOnItsOwn turns false, and once flashArt is set the very
    // next step passes the off period and lights the label.
    flashCounter = flashOffPeriod;
    return;
  }
  ++flashCounter;
  if (!flashOn && flashCounter > flashOffPeriod) {
    flashCounter = 0;
    flashOn = 1;
  } else if (flashOn && flashCounter > flashOnPeriod) {
    flashCounter = 0;
    flashOn = 0;
  }
}

void CTextButtonGump::Draw(const ScreenRect& dirty) {
  if (!visible || composition.pixels.empty()) return;
  const int32_t saved = UnicodeGetFont();
  UnicodeSetFont(1);
  Update();
  ScreenRect screen;
  if (!ShownIn(dirty, &screen)) {
    UnicodeSetFont(saved);
    return;
  }
  // For a text button flashArt only switches the flashing on; the lit phase shows hoverArt,
  // exactly as hovering does.
  const bool highlighted = (hovered || flashOn) && hoverArt;
  const int32_t wanted = currentFrame == 1 ? 3 : highlighted ? 2 : 1;
  if (wanted != composedState) {
    // The art is copied with transparency, so pixels of the former state would show through
    // without this clearing.
    std::fill(composition.pixels.begin(), composition.pixels.end(), uint16_t(0));
    const int32_t art = wanted == 3 ? downArt : wanted == 2 ? hoverArt : gumpArtId;
    if (art) DrawGumpArt(SpanCopyTransparent, art, 0, 0, composition.data(), width, height);
    const ScreenRect clip{0, 0, width, height};
    UnicodeDrawString(composition.data(), width, label.c_str(), labelX, labelY + (wanted == 3 ? 2 : 0),
                      wanted == 1 ? labelColour : kHighlightColour, clip);
    composedState = wanted;
  }
  BlitFrame(composition, width, dirty, SpanCopyTransparent);
  UnicodeSetFont(saved);
}

CThumbGump::CThumbGump(int32_t x0, int32_t y0, bool vert, int32_t end, int32_t, int32_t art) : vertical(vert) {
  className = "Thumb gump";
  x = minX = maxX = x0;
  y = minY = maxY = y0;
  gumpArtId = art;
  GetGumpArtSize(art, &width, &height);
  rowLength = width;
  // The thumb's far edge stops at end: y0 20, end 120 and an art 15 high give maxY 105. On the
  // other axis minimum and maximum stay equal, which holds the thumb on its line.
  if (vertical)
    maxY = end - height;
  else
    maxX = end - width;
  AllocateFrames(1);
}

void CThumbGump::OnLButtonDown(int32_t px, int32_t py) {
  // A disabled slider stays where it is.
  if (disabled) return;
  dragging = 1;
  grabX = px;
  grabY = py;
}

void CThumbGump::OnMouseMove(int32_t px, int32_t py) {
  if (!dragging) return;
  // The grabbed point stays under the pointer: a thumb at y 50 grabbed at 4 with the pointer now
  // at 10 goes to 56, then is limited to its travel.
  int32_t nx = std::min(std::max(x + (px - grabX), minX), maxX);
  int32_t ny = std::min(std::max(y + (py - grabY), minY), maxY);
  Move(nx - x, ny - y, true, nullptr, false);
  if (parent) parent->OnThumbMove(Position(), Range(), this);
}

void CThumbGump::OnLButtonUp(int32_t, int32_t) {
  dragging = 0;
  MouseManager::SetCapture(nullptr);
  if (parent) parent->OnThumbRelease(Position(), Range(), this);
}

void CThumbGump::OnRButtonDown(int32_t px, int32_t py) {
  if (parent) parent->OnRButtonDown(px, py);
}

void CThumbGump::OnRButtonUp(int32_t px, int32_t py) {
  if (parent) parent->OnRButtonUp(px, py);
}

void CThumbGump::OnMouseOver(int32_t, int32_t) {
  SetCursorForKind(0);
  hovered = 1;
}

void CThumbGump::OnMouseLeave() { hovered = 0; }

void CThumbGump::Draw(const ScreenRect& dirty) {
  if (!visible || !RectsIntersect(ScreenRectangle(), dirty)) return;
  // The art is shown one pixel right of the stored place. The shift must be undone, because
  // Position() and dragging work from x.
  ++x;
  DrawArtOf(this, hovered && hoverArt ? hoverArt : gumpArtId, false, dirty);
  --x;
}

bool CThumbGump::HitTest(int32_t px, int32_t py) { return px >= 0 && py >= 0 && px < width && py < height; }

// With minY 20, maxY 105 and range 100, value 50 gives 20 + 50 * 86 / 100 = 63, and value 100
// gives 106, cut to 105. A range of 0 leaves the thumb where it is. The 64-bit product avoids
// overflow, and the owner is not notified.
void CThumbGump::SetPosition(int32_t value, int32_t range) {
  if (range == 0) return;
  if (vertical)
    y = std::min(minY + int32_t(int64_t(value) * (maxY - minY + 1) / range), maxY);
  else
    x = std::min(minX + int32_t(int64_t(value) * (maxX - minX + 1) / range), maxX);
}

void CThumbGump::SetPositionFromText(int32_t heightBefore, int32_t offsetIntoFirst, int32_t totalHeight) {
  if (totalHeight == 0) {
    y = minY;
    return;
  }
  // There is no upper limit here: the heights must add up to less than totalHeight, as an equal
  // sum gives maxY + 1. Only the vertical position is set.
  y = minY + int32_t(int64_t(maxY - minY + 1) * (heightBefore + offsetIntoFirst) / totalHeight);
}
