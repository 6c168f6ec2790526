/*
 * Lets the player set a number by dragging a thumb along a scale, and ties sliders together in a
 * group. A drag runs from the thumb's OnMouseMove to SliderGump::ThumbMoved, which turns the
 * position into a value and passes the slider's id to SliderGroup::Changed. In a group of three,
 * that shifts the other two values towards the shared total, then places the thumbs again and
 * tells the listener. PlaceThumb moves a thumb without reporting back, which keeps the group's own
 * adjustments from starting another round.
 */
#include "login/SliderGump.h"

#include <algorithm>

#include "gumps/GumpManager.h"
#include "gumps/MouseManager.h"
#include "render/GumpArt.h"

SliderThumbGump::SliderThumbGump(SliderGump* owner) : slider(owner) {
  className = "slidergump";
  GetGumpArtSize(kArt, &width, &height);
  rowLength = width;
  AllocateFrames(1);
  Image16& image = MakeFrameBitmap(0, width, height);
  DrawGumpArt(SpanCopy, kArt, 0, 0, image.data(), image.width, image.height);
}

void SliderThumbGump::Draw(const ScreenRect& dirty) { DrawOwnBitmap(dirty); }

bool SliderThumbGump::HitTest(int32_t px, int32_t py) { return visible && InsideOwnRectangle(px, py); }

void SliderThumbGump::OnLButtonDown(int32_t px, int32_t) {
  dragging = 1;
  grabX = px;
  MouseManager::SetCapture(this);
}

void SliderThumbGump::OnMouseMove(int32_t px, int32_t) {
  if (!dragging || !slider) return;
  // The distance from the grab point is added to the thumb's position, so the grabbed spot stays
  // under the pointer: x 40, grabbed at 5 and now at 12, gives 47. The clamp holds the thumb
  // within the slider.
  const int32_t left = std::clamp(x + (px - grabX), 0, std::max(0, slider->width - width));
  const int32_t top = std::clamp(y, 0, slider->height);
  const int32_t before = x;
  Move(left - x, top - y, true, nullptr, false);
  // Pushing against either end leaves x unchanged and is not reported.
  if (x != before) slider->ThumbMoved(x);
}

void SliderThumbGump::OnLButtonUp(int32_t, int32_t) {
  dragging = 0;
  MouseManager::SetCapture(nullptr);
}

SliderGump::SliderGump() {
  className = "slidergump";
  const int32_t left = GumpArtWidth(kLeftArt), middle = GumpArtWidth(kMiddleArt);
  width = left + 3 * middle + GumpArtWidth(kRightArt);
  height = GumpArtHeight(kMiddleArt);
  rowLength = width;
  AllocateFrames(1);
  Image16& image = MakeFrameBitmap(0, width, height);
  DrawGumpArt(SpanCopy, kLeftArt, 0, 0, image.data(), image.width, image.height);
  for (int32_t k = 0; k < 3; ++k)
    DrawGumpArt(SpanCopy, kMiddleArt, left + k * middle, 0, image.data(), image.width, image.height);
  DrawGumpArt(SpanCopy, kRightArt, left + 3 * middle, 0, image.data(), image.width, image.height);
  thumbWidth = GumpArtWidth(SliderThumbGump::kArt);
  thumb = new SliderThumbGump(this);
  CGumpManager::AddGump(thumb, this);
}

void SliderGump::Draw(const ScreenRect& dirty) { CGump::Draw(dirty); }

bool SliderGump::HitTest(int32_t px, int32_t py) { return visible && CGump::HitTest(px, py); }

// A press on the scale itself takes no capture and leaves the value alone; only dragging the thumb
// changes it.
void SliderGump::OnLButtonDown(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }
void SliderGump::OnLButtonUp(int32_t, int32_t) { MouseManager::SetCapture(nullptr); }

// A thumb as wide as the scale leaves no travel: every place then means the
// minimum rather than a division by zero.
int32_t SliderGump::ThumbXFor(int32_t v) const {
  return maximum == 0 ? 0 : (kScale - thumbWidth) * v / maximum;
}

int32_t SliderGump::ValueAt(int32_t thumbX) const {
  const int32_t travel = kScale - thumbWidth;
  // With a travel of 90 and a range of 10 to 60, thumb position 45 gives 10 + 50 * 45 / 90 = 35.
  // Integer division drops fractions, so neighbouring positions can share a value.
  const int32_t v = travel <= 0 ? minimum : minimum + (maximum - minimum) * thumbX / travel;
  return std::clamp(v, minimum, maximum);
}

void SliderGump::ThumbMoved(int32_t thumbX) {
  // The value must be stored before the group is called, because Changed sums the sliders' values.
  value = ValueAt(thumbX);
  if (group) group->Changed(id);
}

void SliderGump::PlaceThumb() {
  if (thumb) thumb->Move(ThumbXFor(value) - thumb->x, 0, true, nullptr, false);
}

void SliderGroup::Add(SliderGump* slider) {
  slider->group = this;
  sliders.push_back(slider);
}

int32_t SliderGroup::Sum() const {
  int32_t sum = 0;
  for (const SliderGump* s : sliders) sum += s->value;
  return sum;
}

void SliderGroup::Changed(int32_t sliderId) {
  std::vector<SliderGump*> others;
  for (SliderGump* s : sliders)
    if (s->id != sliderId) others.push_back(s);
  // The rule reads exactly two others; a group of another size is left as
  // it is (only the listener hears of the change).
  if (others.size() == 2 && others.size() + 1 == sliders.size()) {
    SliderGump& A = *others[0];
    SliderGump& B = *others[1];
    const int32_t mn = A.minimum, mx = A.maximum;
    for (int pass = 0; pass < 2; ++pass) {
      const int32_t D = Sum() - total;
      if (D == 0) continue;
      // The surplus is split in two, with the odd unit going to B: a surplus of 5 takes 2 from A
      // and 3 from B.
      int32_t e = D / 2, f = D - e;
      const int32_t a = A.value, b = B.value;
      // What A cannot give without falling below the minimum is passed to B. With A 11, B 30,
      // minimum 10 and a surplus of 10, the shares 5 and 5 become 1 and 9, leaving 10 and 21.
      if (a - e < mn) {
        f = f + e - (a - mn);
        e = a - mn;
      }
      if (b - f < mn) {
        e = e + f - (b - mn);
        f = b - mn;
      }
      if (a - e > mx) {
        const int32_t t = a - mx - e;
        f += t;
        e -= t;
      }
      if (b - f > mx) {
        const int32_t t = b - mx - e;
        f += t;
        e -= t;
      }
      A.value = std::clamp(a - e, A.minimum, A.maximum);
      B.value = std::clamp(b - f, B.minimum, B.maximum);
      A.PlaceThumb();
      B.PlaceThumb();
    }
    const int32_t sum = Sum();
    // The first slider with room for the whole shortfall takes all of it; it is never split, and
    // if neither has the room the sum stays low.
    if (sum < minimumTotal) {
      const int32_t r = minimumTotal - sum;
      for (SliderGump* s : others)
        if (s->maximum - s->value >= r) {
          s->value = std::clamp(s->value + r, s->minimum, s->maximum);
          break;
        }
    }
  }
  // Places the dragged thumb as well, snapping it to its rounded value, and catches a value raised
  // just above.
  for (SliderGump* s : sliders) s->PlaceThumb();
  if (listener) listener->OnChoiceNotify(code);
  lastChanged = sliderId;
}
