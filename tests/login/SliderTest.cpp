// The stat and skill sliders: the value scale, dragging past either end, and
// the group's rebalancing that keeps the total.
#include <gtest/gtest.h>

#include "gumps/GumpTestSupport.h"
#include "gumps/MouseManager.h"
#include "login/SliderGump.h"

namespace gumptest {
namespace {

// Collects the codes in order. It belongs to the fixture, so the codes of several groups made in
// one test add up in the same list.
struct Listener : ChoiceListener {
  void OnChoiceNotify(int32_t code) override { codes.push_back(code); }
  std::vector<int32_t> codes;
};

class SliderTest : public HarnessTest {
 protected:
  // Three sliders of a group with the given range and start values.
  void MakeGroup(int32_t total, int32_t mn, int32_t mx, std::array<int32_t, 3> start, int32_t code) {
    owner = Add<PlainGump>(nullptr, "owner", 0, 0, 640, 480, 1);
    group = std::make_unique<SliderGroup>(total, total, code, &listener, owner);
    for (int k = 0; k < 3; ++k) {
      auto* s = new SliderGump;
      // Ids count from 1 while the array counts from 0, which is why the tests pass k + 1 to
      // Changed.
      s->id = k + 1;
      s->x = 100, s->y = 100 + 40 * k;
      // Range and value must be set before PlaceThumb, because the thumb's position is worked out
      // from them.
      s->minimum = mn, s->maximum = mx, s->value = start[size_t(k)];
      CGumpManager::AddGump(s, owner);
      s->PlaceThumb();
      group->Add(s);
      sliders[k] = s;
    }
  }
  std::array<int32_t, 3> Values() const { return {sliders[0]->value, sliders[1]->value, sliders[2]->value}; }
  // Drags slider k's thumb by dx pixels, as the pointer does.
  void Drag(int k, int32_t dx) {
    // The thumb's x and y are relative to its slider and the owner sits at 0,0, so the sums are
    // desk coordinates. The extra 2 puts the press inside the thumb rather than on its edge.
    SliderThumbGump* t = sliders[k]->thumb;
    const int32_t sx = sliders[k]->x + t->x + 2, sy = sliders[k]->y + t->y + 2;
    desk.Press(sx, sy);
    desk.MoveTo(sx + dx, sy);
    desk.Release(sx + dx, sy);
  }
  Listener listener;
  PlainGump* owner = nullptr;
  std::unique_ptr<SliderGroup> group;
  SliderGump* sliders[3] = {};
};

TEST_F(SliderTest, TheScaleIsNinetySixPixelsLessTheThumb) {
  MakeGroup(80, 10, 60, {60, 10, 10}, 11);
  SliderGump& s = *sliders[0];
  // 96 less 16 leaves 80 pixels of travel. The expected thumb positions fit value * 80 / maximum,
  // so 10 stands at 10 * 80 / 60 = 13. The expected values fit minimum + x * range / 80, so 40
  // reads as 10 + 40 * 50 / 80 = 35. One direction is therefore not the exact inverse of the
  // other.
  ASSERT_EQ(s.thumbWidth, 16);
  EXPECT_EQ(s.width, 96);
  EXPECT_EQ(s.ThumbXFor(60), 80);
  EXPECT_EQ(s.ThumbXFor(10), 13);
  EXPECT_EQ(s.ValueAt(0), 10);
  EXPECT_EQ(s.ValueAt(40), 35);
  EXPECT_EQ(s.ValueAt(80), 60);
  // A position past the end of the travel reads as the maximum.
  EXPECT_EQ(s.ValueAt(500), 60);
  EXPECT_EQ(s.thumb->x, 80);
}

TEST_F(SliderTest, RebalancingKeepsTheGroupsTotalInEveryCase) {
  // The moved slider keeps its value and the others absorb the difference, half each where their
  // ranges allow. In the fifth case the sum becomes 125, so 25 must go: 12 from the first (50 to
  // 38) and 13 from the third (25 to 12). In the fourth, half of 30 would take the first from 20
  // to 5, so it stops at 10 and the third slider's partner gives the remaining 20.
  const struct {
    int32_t total, mn, mx;
    std::array<int32_t, 3> start;
    int moved;
    int32_t value;
    std::array<int32_t, 3> want;
  } cases[] = {
      {80, 10, 60, {60, 10, 10}, 1, 35, {35, 35, 10}},
      {100, 0, 50, {50, 50, 0}, 0, 0, {0, 50, 50}},
      {80, 10, 60, {60, 10, 10}, 0, 10, {10, 35, 35}},
      {80, 10, 60, {20, 30, 30}, 2, 60, {10, 10, 60}},
      {100, 0, 50, {50, 25, 25}, 1, 50, {38, 50, 12}},
      {100, 0, 50, {30, 30, 40}, 2, 0, {50, 50, 0}},
  };
  for (const auto& c : cases) {
    MakeGroup(c.total, c.mn, c.mx, c.start, 12);
    // Setting the value directly does not rebalance anything; the call to Changed does.
    sliders[c.moved]->value = c.value;
    group->Changed(c.moved + 1);
    EXPECT_EQ(Values(), c.want) << "moved " << c.moved << " to " << c.value;
    EXPECT_EQ(group->Sum(), c.total);
    EXPECT_EQ(group->lastChanged, c.moved + 1);
    for (SliderGump* s : sliders) EXPECT_EQ(s->thumb->x, s->ThumbXFor(s->value));
    delete owner;
  }
  // One notification per Changed, six in all. Building a group sends none, or the count would be
  // higher.
  EXPECT_EQ(listener.codes, std::vector<int32_t>(6, 12));
}

TEST_F(SliderTest, EverySingleChangeOfAReachableStateKeepsTheTotalAndTheRanges) {
  for (const auto& [total, mn, mx] : {std::array<int32_t, 3>{80, 10, 60}, std::array<int32_t, 3>{100, 0, 50}}) {
    // These start values do not add up to the total, which does no harm as they are overwritten
    // before the first Changed.
    MakeGroup(total, mn, mx, {mn, mn, mn}, 1);
    for (int32_t a = mn; a <= mx; a += 3)
      for (int32_t b = mn; b <= mx; b += 3) {
        const int32_t c = total - a - b;
        // The third value follows from the other two, and impossible states are left out: with a
        // total of 80, 37 and 37 would leave 6, below the minimum of 10.
        if (c < mn || c > mx) continue;
        for (int k = 0; k < 3; ++k)
          for (int32_t v = mn; v <= mx; v += 7) {
            // The previous Changed altered the other sliders too, so the whole state is set again
            // before the next move.
            sliders[0]->value = a, sliders[1]->value = b, sliders[2]->value = c;
            sliders[k]->value = v;
            group->Changed(k + 1);
            // An assertion rather than an expectation: the first bad state ends the test instead
            // of flooding the output from the nested loops.
            ASSERT_EQ(group->Sum(), total) << a << " " << b << " " << c << " slider " << k << " to " << v;
            for (SliderGump* s : sliders) ASSERT_TRUE(s->value >= mn && s->value <= mx);
          }
      }
    delete owner;
  }
}

TEST_F(SliderTest, DraggingAThumbMovesTheValueAndStopsAtEitherEnd) {
  MakeGroup(80, 10, 60, {60, 10, 10}, 11);
  // Dexterity's thumb from 13 to 40: 35.
  Drag(1, 27);
  EXPECT_EQ(Values(), (std::array<int32_t, 3>{35, 35, 10}));
  // The pointer goes far beyond the slider, but the thumb stops at 96 - 16 = 80, which reads as
  // 60.
  Drag(1, 500);
  EXPECT_EQ(sliders[1]->thumb->x, sliders[1]->width - sliders[1]->thumbWidth);
  EXPECT_EQ(sliders[1]->value, 60);
  Drag(1, -500);
  EXPECT_EQ(sliders[1]->value, 10);
  EXPECT_EQ(group->Sum(), 80);
  // The release must give the mouse back even when the pointer ended outside the slider.
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

TEST_F(SliderTest, AHiddenSliderIsNotHit) {
  MakeGroup(80, 10, 60, {60, 10, 10}, 11);
  sliders[0]->visible = 0;
  // Slider and thumb carry separate visible flags, and each is tested against its own.
  sliders[0]->thumb->visible = 0;
  EXPECT_FALSE(sliders[0]->HitTest(5, 5));
  EXPECT_FALSE(sliders[0]->thumb->HitTest(5, 5));
  sliders[0]->visible = 1;
  EXPECT_TRUE(sliders[0]->HitTest(5, 5));
}

}  // namespace
}  // namespace gumptest
