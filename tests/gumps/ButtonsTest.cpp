// Buttons, thumbs and check boxes through the headless desk: presses and
// releases as the window procedure gives them, updates once per frame.
#include <gtest/gtest.h>

#include "gumps/ButtonGump.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/MouseManager.h"
#include "gumps/ToggleControl.h"
#include "platform/platform.h"
#include "tools/datakit/GumpArtWriter.h"

namespace gumptest {
namespace {

// Drives button, thumb and check box windows with simulated mouse input and checks what they
// report, how they look and where they stand. A fixture gives each test a fresh owner window at
// (100, 100), and the controls are added as its children. The press callback and the owner's
// notifications write to one log, so a test can check their order as well as their number. The
// callback is a plain function without access to the fixture, so it reaches that log through this
// pointer, which is set during set-up and cleared at tear-down.
std::vector<std::string>* g_calls = nullptr;

// An owner window that records the notifications of its controls.
class Owner : public PlainGump {
 public:
  Owner(std::vector<std::string>* log) : PlainGump("owner", 100, 100, 300, 200, 1, log) {}
  void OnChildKey(CGump*) override { Note(":childkey"); }
  void OnThumbMove(int32_t position, int32_t range, CGump*) override {
    Note(":move " + std::to_string(position) + "/" + std::to_string(range));
  }
  void OnThumbRelease(int32_t position, int32_t range, CGump*) override {
    Note(":release " + std::to_string(position) + "/" + std::to_string(range));
  }
};

// Logs the command number found in the owner at the time of the call, or -1 without an owner. A
// button with its own command value shows up here through the owner: a value of 7 gives "callback
// 7".
void Pressed(CGump* owner) {
  if (g_calls) g_calls->push_back("callback " + std::to_string(owner ? owner->commandId : -1));
}

class ButtonsTest : public HarnessTest {
 protected:
  void SetUp() override {
    HarnessTest::SetUp();
    g_calls = &log;
    owner = Add<Owner>(nullptr, &log);
  }
  void TearDown() override {
    g_calls = nullptr;
    HarnessTest::TearDown();
  }
  CButtonGump* Button(int32_t mode) {
    return Add<CButtonGump>(owner, 10, 10, nullptr, mode, 0, Pressed, 1153, 1155, 0);
  }
  // Counts entries that start with "callback"; rfind from position 0 is a prefix test, so the
  // owner's own notes are left out.
  size_t Callbacks() const { return size_t(std::count_if(log.begin(), log.end(), [](const std::string& s) {
                                 return s.rfind("callback", 0) == 0;
                               })); }
  Owner* owner = nullptr;
  // Screen point inside the button: owner corner 100, button offset 10, then 30 across and 11
  // down, giving (140, 121).
  static constexpr int32_t kMidX = 100 + 10 + 30, kMidY = 100 + 10 + 11;
};

TEST_F(ButtonsTest, AnAutoRepeatButtonFiresAtThePressThenEveryTickAfterFiveIdleTicks) {
  CButtonGump* b = Button(CButtonGump::kRepeat);
  b->sendsCommand = 1;
  b->commandValue = 7;
  desk.MoveTo(kMidX, kMidY);
  desk.Press(kMidX, kMidY);
  EXPECT_EQ(Callbacks(), 1u);
  EXPECT_EQ(log.back(), "callback 7");
  EXPECT_EQ(b->currentFrame, 1);
  // Five frames pass without a call while the button is held; each of the next four makes one, so
  // the total is 1 + 4 = 5.
  for (int32_t tick = 1; tick <= 5; ++tick) desk.Frame();
  EXPECT_EQ(Callbacks(), 1u);
  for (int32_t tick = 1; tick <= 4; ++tick) desk.Frame();
  EXPECT_EQ(Callbacks(), 5u);
  desk.Release(kMidX, kMidY);
  EXPECT_EQ(Callbacks(), 5u);
  EXPECT_EQ(b->currentFrame, 0);
  // Further frames after the release show that the repeat has stopped.
  desk.Frame();
  desk.Frame();
  EXPECT_EQ(Callbacks(), 5u);
}

TEST_F(ButtonsTest, APushButtonActsOnceOnReleaseAndTheCaptureHoldsOutsideTheWindow) {
  Button(CButtonGump::kPush);
  desk.MoveTo(kMidX, kMidY);
  desk.Press(kMidX, kMidY);
  EXPECT_EQ(Callbacks(), 0u);
  EXPECT_TRUE(plat::MouseCaptured());
  // Out of the window with the button held: the platform keeps the mouse.
  desk.MoveTo(900, 700);
  EXPECT_TRUE(plat::MouseCaptured());
  EXPECT_NE(MouseManager::GetCapture(), nullptr);
  // The release lies far outside the owner, which ends at (400, 300), yet it still counts because
  // the button holds the capture.
  desk.Release(900, 700);
  EXPECT_EQ(Callbacks(), 1u);
  EXPECT_FALSE(plat::MouseCaptured());
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
}

TEST_F(ButtonsTest, AToggleButtonAlternatesAndTellsItsOwnerAfterTheCallback) {
  CButtonGump* b = Button(CButtonGump::kToggle);
  std::vector<int32_t> frames;
  for (int32_t i = 0; i < 3; ++i) {
    desk.Click(kMidX, kMidY);
    frames.push_back(b->currentFrame);
  }
  EXPECT_EQ(frames, (std::vector<int32_t>{1, 0, 1}));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "callback 0");
  EXPECT_EQ(log.back(), "owner:childkey");
}

TEST_F(ButtonsTest, ADisabledButtonIgnoresClicksAndIsDrawnThroughTheDisabledHue) {
  CButtonGump* b = Button(CButtonGump::kPush);
  // Keeps the pointer away from the probed pixel, here and before the second probe, so that only
  // the disabled state differs between the two.
  desk.MoveTo(0, 0);
  desk.Frame();
  const uint16_t normal = desk.Probe(kMidX, kMidY);
  EXPECT_EQ(normal, datakit::KitGumpColour(1153));
  b->disabledFlag = 1;
  // A non-zero mark makes it visible that a refused click still clears the owner's word.
  owner->userWord = 9;
  desk.Click(kMidX, kMidY);
  EXPECT_EQ(Callbacks(), 0u);
  EXPECT_EQ(owner->userWord, 0);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  desk.MoveTo(0, 0);
  desk.Frame();
  EXPECT_NE(desk.Probe(kMidX, kMidY), normal);
  // The flash art shows also while disabled.
  b->flashArt = 1150;
  b->flashOn = 1;
  b->flashCounter = 10;
  // Drawn directly and read from the back buffer, so no frame update can step the flash set by
  // hand above.
  b->Draw(ScreenRect{0, 0, 640, 480});
  EXPECT_EQ(CGumpManager::BackPixels()[CGumpManager::BackIndex(kMidX, kMidY)], datakit::KitGumpColour(1150));
}

TEST_F(ButtonsTest, TheFlashShowsOnTwoOfTwelveUpdatesAndATextButtonAlternatesTenAndFive) {
  CButtonGump* b = Button(CButtonGump::kPush);
  std::string phases;
  for (int32_t i = 0; i < 24; ++i) {
    b->Update();
    phases += b->flashOn ? '1' : '0';
  }
  EXPECT_EQ(phases, "000000000011000000000011");
  auto* t = Add<CTextButtonGump>(owner, 10, 50, nullptr, 0, 0, Pressed, 1153, 1155, 0);
  t->flashArt = 1150;
  phases.clear();
  for (int32_t i = 0; i < 17; ++i) {
    t->Update();
    phases += t->flashOn ? '1' : '0';
  }
  // Off for ten updates, on for six, and off again at the seventeenth.
  EXPECT_EQ(phases, "00000000001111110");
}

TEST_F(ButtonsTest, AnAreaButtonIsMadeEvenAndATextButtonCentresItsLabel) {
  CButtonGump* area = CButtonGump::CButtonGumpRect(10, 10, 20, 15, owner, 0, 0, Pressed, 0);
  CGumpManager::AddGump(area, owner);
  // Counting both ends, 10 to 20 is 11 columns, raised to the even 12; 10 to 15 is 6 rows, already
  // even.
  EXPECT_EQ(area->width, 12);
  EXPECT_EQ(area->height, 6);
  auto* t = Add<CTextButtonGump>(owner, 10, 50, nullptr, 0, 0, Pressed, 1153, 1155, 0);
  t->SetLabelText(u"OK");
  EXPECT_GT(t->labelX, 0);
  // With art 22 high and text 16 high, the label starts at row 2.
  EXPECT_EQ(t->labelY, (22 - 16) / 2 - 1);
  // Sixty wide letters do not fit the button; the label then starts at its left edge instead of at
  // a negative offset.
  t->SetLabelText(std::u16string(60, u'W'));
  EXPECT_EQ(t->labelX, 0);
}

TEST_F(ButtonsTest, AThumbStaysWithinItsEndsAndTellsItsOwner) {
  auto* thumb = Add<CThumbGump>(owner, 0, 20, true, 120, 0, 254);
  int32_t w = 0, h = 0;
  GetGumpArtSize(254, &w, &h);
  // With no height the end check below would hold even if the thumb's art were missing.
  ASSERT_GT(h, 0);
  EXPECT_EQ(thumb->maxY, 120 - h);
  const int32_t range = thumb->Range();
  // One pixel inside the thumb's corner, which is at (100, 120) on the screen; the drag then goes
  // far past the end of the track.
  desk.Press(101, 121);
  desk.MoveTo(101, 400);
  EXPECT_EQ(thumb->y, thumb->maxY);
  EXPECT_EQ(log.back(), "owner:move " + std::to_string(range) + "/" + std::to_string(range));
  desk.Release(101, 400);
  EXPECT_EQ(log.back(), "owner:release " + std::to_string(range) + "/" + std::to_string(range));
  thumb->SetPosition(range, range);
  EXPECT_EQ(thumb->y, thumb->maxY);
  thumb->SetPosition(0, range);
  EXPECT_EQ(thumb->y, 20);
  // An empty journal has no height: the thumb stays at its top.
  thumb->SetPositionFromText(0, 0, 0);
  EXPECT_EQ(thumb->y, 20);
  thumb->SetPositionFromText(50, 0, 100);
  // Halfway through the text is half the travel, rounded down: with maxY at 100, 81 / 2 = 40 puts
  // the thumb at 60.
  EXPECT_EQ(thumb->y, 20 + (thumb->maxY - 20 + 1) / 2);
}

TEST_F(ButtonsTest, ACheckBoxFlipsOnReleaseAnywhereOnItAndTellsItsOwner) {
  auto* box = Add<CToggleControlGump>(owner, 10, 10, 0, 210, 211, 1, 0, "Show names", uint8_t(0), 210, 211);
  int32_t bw = 0, bh = 0;
  GetGumpArtSize(210, &bw, &bh);
  EXPECT_EQ(box->width % 2, 0);
  EXPECT_GT(box->width, bw + 4);
  EXPECT_EQ(box->height, bh);
  // The label, not only the box.
  desk.Click(110 + box->width - 2, 110 + bh / 2);
  EXPECT_EQ(box->state, 1);
  desk.Click(111, 111);
  EXPECT_EQ(box->state, 0);
  // One notification for each of the two clicks; the disabled click further down must leave this
  // count unchanged.
  EXPECT_EQ(std::count(log.begin(), log.end(), "owner:childkey"), 2);
  box->disabledFlag = 1;
  desk.Click(111, 111);
  EXPECT_EQ(box->state, 0);
  EXPECT_EQ(MouseManager::GetCapture(), nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "owner:childkey"), 2);
}

}  // namespace
}  // namespace gumptest
