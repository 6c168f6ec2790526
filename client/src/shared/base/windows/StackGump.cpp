/*
 * Runs the window that picks how many items to take from a stack. The amount is kept in three
 * forms: the number, its text and the slider's position. Dragging the slider rewrites the number
 * and the text, while typing rewrites the text and the number and then moves the slider. Enter and
 * the OK button both end in Accept, which closes the window before asking the object manager for
 * the items.
 */
#include "windows/StackGump.h"

#include <algorithm>
#include <cstdlib>

#include "app/MemoryManager.h"
#include "data/FontManager.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "world/ObjectManager.h"
#include "world/WorldObject.h"

namespace {

constexpr uint32_t kBackspace = 8, kEnter = 13;
// Where the window opens, from the pointer's hotspot.
constexpr int32_t kOpenLeft = 50, kOpenUp = 37;

}  // namespace

CStackGump::CStackGump(int32_t x0, int32_t y0, CDynamicObj* stack) {
  className = "stack gump";
  x = x0;
  y = y0;
  object = stack;
  gumpArtId = kArt;
  GetGumpArtSize(kArt, &width, &height);
  width = RowLengthFor(std::max(width, 1));
  height = std::max(height, 1);
  rowLength = width;
  MakeFrameBitmap(0, width, height);
  // A stack that is already gone gives 0, and Accept lifts nothing for an amount of 0.
  amount = maximum = IsLivePointer(stack) ? stack->amount : 0;
  text = std::to_string(amount);
  if (IsLivePointer(stack)) {
    stack->statusGump = this;
    objectSerial = stack->serial();
  }
  slider = new CThumbGump(kSliderX, kSliderY, false, kSliderEnd, 0, kSliderArt);
  slider->hoverArt = kSliderArt2;
  CGumpManager::AddGump(slider.get(), this);
  auto* ok = new CButtonGump(kOkX, kOkY, this, CButtonGump::kPush, 0, Accept, kOkUp, kOkDown, 0);
  ok->hoverArt = kOkHover;
  CGumpManager::AddGump(ok, this);
  SetSlider();
  CGumpManager::SetFocus(this);
  Redraw();
}

CStackGump::~CStackGump() {
  // The stack may by now point to another window, so its link is cleared only when it still names
  // this one.
  if (auto* stack = dynamic_cast<CDynamicObj*>(object.get()); stack && stack->statusGump.raw() == this)
    stack->statusGump = nullptr;
}

void CStackGump::SetSlider() {
  // An empty stack would give the slider a range of 0, so it gets 1 instead.
  if (slider) slider->SetPosition(amount, maximum > 0 ? maximum : 1);
}

void CStackGump::Accept(CGump* owner) {
  if (!IsLiveGump(owner) || !owner->IsStack()) return;
  auto* gump = static_cast<CStackGump*>(owner);
  // Closing deletes the window, so the stack and the amount are read out first.
  const LiveRef<CDynamicObj> stack = dynamic_cast<CDynamicObj*>(gump->object.get());
  const int32_t amount = gump->amount;
  gump->OnRButtonUp(0, 0);
  if (stack && amount != 0) CObjectManager::GetObject(stack.get(), uint16_t(amount));
}

void CStackGump::Redraw() {
  Image16* frame = FrameBitmap(0);
  if (!frame) return;
  std::fill(frame->pixels.begin(), frame->pixels.end(), uint16_t(0));
  DrawGumpArt(SpanCopyTransparent, kArt, 0, 0, frame->data(), frame->width, frame->height);
  int32_t w = 0, h = 0, baseline = 0;
  FontManager::CalcInfo(kFont, "Aq", &w, &h, &baseline);
  const ScreenRect clip{0, 0, frame->width, frame->height};
  const int32_t line = kTextY + baseline;
  FontManager::Drawstring(kTextX, line, kFont, kHue, text.c_str(), frame->data(), frame->width, clip);
  if (CGumpManager::focus == this) {
    const int32_t caretX = text.empty() ? kTextX + 1 : FontManager::StringWidthN(kFont, int32_t(text.size()), text.c_str()) + kTextX + 1;
    FontManager::Drawstring(caretX, line, kFont, kHue, "_", frame->data(), frame->width, clip);
  }
}

void CStackGump::Draw(const ScreenRect& dirty) {
  if (!visible) return;
  DrawOwnBitmap(dirty);
  for (CGump* c = lastChild; c; c = c->prev) {
    c->Draw(dirty);
  }
}

bool CStackGump::HitTest(int32_t px, int32_t py) { return InsideOwnRectangle(px, py); }

void CStackGump::OnLButtonDown(int32_t px, int32_t py) {
  pressX = px;
  pressY = py;
  pressed = 1;
  BringToFront(true);
  CGumpManager::SetFocus(this);
  Redraw();
}

void CStackGump::OnLButtonUp(int32_t, int32_t) {
  pressed = 0;
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
}

void CStackGump::OnRButtonUp(int32_t, int32_t) {
  if (MouseManager::GetCapture() == this) MouseManager::SetCapture(nullptr);
  delete this;
}

void CStackGump::OnMouseMove(int32_t px, int32_t py) {
  if (pressed) Move(px - pressX, py - pressY, true, nullptr, true);
}

void CStackGump::OnThumbMove(int32_t position, int32_t range, CGump*) {
  // Position 34 of a range of 136 with a maximum of 60 gives 34 * 60 / 136 = 15.
  amount = range > 0 ? position * maximum / range : 0;
  text = std::to_string(amount);
  typed = 0;
  Redraw();
}

void CStackGump::OnKey(uint32_t key) {
  if (key == kEnter) {
    // Accept deletes this window, so nothing may touch its members afterwards.
    Accept(this);
    return;
  }
  const bool digit = key >= '0' && key <= '9';
  if (key != kBackspace && !digit) return;
  // The first key after opening or after a slider move replaces the shown number: with 60 shown, 2
  // gives 2 and not 602.
  if (!typed) {
    typed = 1;
    text.clear();
  }
  if (key == kBackspace) {
    if (!text.empty()) text.pop_back();
  } else if (!(key == '0' && text.empty()) && text.size() < kMaxDigits) {
    text.push_back(char(key));
    // A digit that would pass the maximum is taken back: with 60 available, typing 6 then 1 leaves
    // 6. The limit of five digits also keeps the number within the range of atoi.
    if (std::atoi(text.c_str()) > maximum) text.pop_back();
  }
  amount = text.empty() ? 0 : std::atoi(text.c_str());
  Redraw();
  SetSlider();
}

CGump* OpenStackGump(CDynamicObj* stack) {
  if (!IsLivePointer(stack)) return nullptr;
  int32_t px = 0, py = 0;
  MouseManager::GetHotspotPosition(&px, &py);
  auto* gump = new CStackGump(px - kOpenLeft, py - kOpenUp, stack);
  CGumpManager::AddGump(gump, nullptr);
  return gump;
}
