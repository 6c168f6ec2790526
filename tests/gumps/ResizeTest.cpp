// The rubber band of a resize and the options window's scroll bar, through
// the headless desk.
#include <gtest/gtest.h>

#include "gumps/GumpTestSupport.h"
#include "gumps/MouseManager.h"
#include "gumps/ResizeGump.h"
#include "render/GraphicManager.h"
#include "app/MemoryManager.h"

namespace gumptest {
namespace {

class Resized : public PlainGump {
 public:
  explicit Resized(std::vector<std::string>* log) : PlainGump("target", 50, 50, 200, 150, 1, log) {}
  void SetSize(int32_t w, int32_t h, int32_t flag) override {
    Note(":size " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(flag));
  }
};

class Options : public PlainGump, public OptionsScrollOwner {
 public:
  explicit Options(std::vector<std::string>* log) : PlainGump("options", 100, 50, 300, 300, 1, log) {}
  void OnScroll(int32_t position, int32_t range, OptScrollBar*) override {
    Note(":scroll " + std::to_string(position) + "/" + std::to_string(range));
  }
  void ScrollStep(int32_t step, OptScrollBar*) override { Note(":step " + std::to_string(step)); }
};

using ResizeTest = HarnessTest;

TEST_F(ResizeTest, TheOutlineKeepsItsLimitsAndItsWidthEvenAndAppliesOnRelease) {
  auto* target = Add<Resized>(nullptr, &log);
  target->grabX = 10;
  target->grabY = 10;
  auto* band = new ResizeGump(50, 50, 200, 150, 93, 98, 301, 400, target, 3);
  const LiveRef<CGump> bandLive = band;
  CGumpManager::AddGump(band, nullptr);
  // Odd limits are made even; the start lies under the pointer, kept at the
  // minimum.
  EXPECT_EQ(band->minWidth, 94);
  EXPECT_EQ(band->maxWidth, 302);
  EXPECT_EQ(band->width, 302);
  EXPECT_EQ(band->outlineWidth, 94);
  EXPECT_EQ(band->outlineHeight, 98);
  EXPECT_EQ(MouseManager::GetCapture(), band);
  EXPECT_EQ(CGumpManager::GetGumpAt(60, 60, nullptr, false), target);   // the band takes no click

  struct Step {
    int32_t x, y, width, height;
  };
  const Step steps[] = {{50 + 151, 50 + 120, 152, 120}, {50 + 900, 50 + 900, 302, 400}, {50 + 2, 50 + 2, 94, 98}};
  for (const Step& s : steps) {
    desk.MoveTo(s.x, s.y);
    EXPECT_EQ(band->outlineWidth, s.width) << s.x;
    EXPECT_EQ(band->outlineHeight, s.height) << s.y;
  }
  desk.MoveTo(50 + 161, 50 + 131);
  desk.Frame();
  // The outline is drawn white at its corners, the edges 2 pixels thick.
  const uint16_t white = MakePixel16(255, 255, 255);
  EXPECT_EQ(desk.Probe(50, 50), white);
  EXPECT_EQ(desk.Probe(50 + 161, 50 + 130), white);
  EXPECT_EQ(desk.Probe(50 + 80, 50 + 60), 1);   // the target shows through
  // Let go where the last frame showed the pointer: the last outline goes to
  // the target (a release elsewhere is a last move there first).
  desk.Release(50 + 161, 50 + 131);
  EXPECT_EQ(bandLive.get(), nullptr);
  EXPECT_EQ(log.back(), "target:size 162x131 3");
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

// The right button pressed and let go while the left drags the outline
// leaves the outline the mouse: the size comes with the left release.
TEST_F(ResizeTest, ARightClickDuringTheResizeLeavesTheOutlineTheMouse) {
  auto* target = Add<Resized>(nullptr, &log);
  target->grabX = 10;
  target->grabY = 10;
  desk.Press(60, 60);
  auto* band = new ResizeGump(50, 50, 200, 150, 94, 98, 302, 400, target, 3);
  const LiveRef<CGump> bandLive = band;
  CGumpManager::AddGump(band, nullptr);
  desk.MoveTo(50 + 151, 50 + 121);
  desk.Click(50 + 151, 50 + 121, true);
  EXPECT_EQ(MouseManager::GetCapture(), band);
  desk.MoveTo(50 + 161, 50 + 131);
  EXPECT_EQ(band->outlineWidth, 162);
  desk.Release(50 + 161, 50 + 131);
  EXPECT_EQ(bandLive.get(), nullptr);
  EXPECT_EQ(log.back(), "target:size 162x131 3");
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

// The tall windows' grips: the width stays, the height runs from the
// kind's minimum to 20 pixels above the screen's bottom, and the band starts
// at the window's size; a window low on the screen still gets its minimum.
TEST_F(ResizeTest, TheTallGripsKeepTheWidthAndReachTwentyPixelsAboveTheBottom) {
  struct Case {
    void (*grip)(CGump*);
    int32_t y, minHeight, maxHeight;
  } cases[] = {
      {ResizeTallGump, 50, 220, CGumpManager::ScreenHeight() - 50 - 20},
      {ResizeTextGump, 50, 220, CGumpManager::ScreenHeight() - 50 - 20},
      {ResizeBBMessage, 30, 260, CGumpManager::ScreenHeight() - 30 - 20},
      {ResizeTextGump, CGumpManager::ScreenHeight() - 100, 220, 220},
  };
  for (const Case& c : cases) {
    auto* target = Add<Resized>(nullptr, &log);
    target->MoveTo(50, c.y, true, nullptr, false);
    c.grip(target);
    auto* band = dynamic_cast<ResizeGump*>(CGumpManager::head);
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->target, target);
    EXPECT_EQ(band->minWidth, 200);
    EXPECT_EQ(band->maxWidth, 200);
    EXPECT_EQ(band->minHeight, c.minHeight);
    EXPECT_EQ(band->maxHeight, c.maxHeight);
    EXPECT_EQ(band->outlineWidth, 200);
    delete band;
    delete target;
  }
}

TEST_F(ResizeTest, PressingTheTrackBelowTheThumbStepsDownUntilRelease) {
  auto* options = Add<Options>(nullptr, &log);
  auto* bar = new OptScrollBar(options);
  bar->SetRect(10, 10, 200);
  EXPECT_EQ(bar->downButton->y, 200 - bar->downButton->height);
  EXPECT_EQ(bar->thumb->y, bar->upButton->height);
  const int32_t bx = 100 + 10 + bar->width / 2, by = 50 + 10;
  // Below the thumb, on the track.
  desk.MoveTo(bx, by + 150);
  desk.Press(bx, by + 150);
  for (int32_t tick = 0; tick < 7; ++tick) desk.Frame();
  desk.Release(bx, by + 150);
  desk.Frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "options:step 1"), 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "options:step 0"), 0);
  // Dragging the thumb scrolls the options.
  const int32_t tx = 100 + 10 + bar->thumb->width / 2, ty = by + bar->thumb->y + 2;
  desk.Press(tx, ty);
  desk.MoveTo(tx, ty + 20);
  EXPECT_EQ(log.back(), "options:scroll 20/" + std::to_string(bar->thumb->Range()));
  desk.Release(tx, ty + 20);
}

}  // namespace
}  // namespace gumptest
