// The windows composed over the world at a world step only after something
// they show, or what lies under them, may have changed: each kind of change
// composes the next frame, a frame at rest is not composed, and what is
// shown step by step is what composing at every step shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "app/KOCfg.h"
#include "app/Presentation.h"
#include "gumps/ButtonGump.h"
#include "gumps/GumpTestSupport.h"
#include "gumps/MouseManager.h"
#include "gumps/TooltipGump.h"
#include "platform/platform.h"
#include "tools/datakit/GumpArtWriter.h"

namespace gumptest {
namespace {

class ComposeTest : public HarnessTest {
 protected:
  CButtonGump* Arrow() { return Add<CButtonGump>(nullptr, 10, 10, nullptr, CButtonGump::kPush, 0, nullptr, 1153, 1155, 0); }
  // A world step's windows; whether a frame was composed and shown.
  bool Composes(bool worldDrawn = false) {
    const uint32_t before = desk.Presents();
    CGumpManager::ComposeFrame(worldDrawn);
    return desk.Presents() > before;
  }
  // Long after the last change, just after a composition.
  void Rest() {
    Composes();
    desk.Advance(1500);
    Composes();
    desk.Advance(100);
  }
  static constexpr int32_t kMidX = 10 + 30, kMidY = 10 + 11;
  // A window of colour 1 whose tooltip the pointer rests on.
  PlainGump* TipUnderPointer() {
    g_Config.useToolTips = 1;
    TooltipGump::ForgetLayout();
    auto* g = Add<PlainGump>(nullptr, "tip", 80, 80, 200, 200, 1);
    g->tooltipNumber = 100008;
    g->onUpdate = [](PlainGump*) { CGump::KeptLook(); };
    MouseManager::SetPosition(kTipX, kTipY);
    return g;
  }
  // Whether the frame shown holds the tooltip, drawn beside the pointer.
  bool TipShown() {
    for (int32_t dx = 0; dx < 4; ++dx)
      if (desk.Probe(kTipX + dx, kTipY + 1) != 1) return true;
    return false;
  }
  static constexpr int32_t kTipX = 100, kTipY = 100;
};

TEST_F(ComposeTest, AtRestNothingIsComposedAndEachKindOfChangeComposesTheNextFrame) {
  CButtonGump* arrow = Arrow();
  PlainGump* stepping = Add<PlainGump>(nullptr, "stepping", 300, 300, 20, 20, 3);
  // A stepping window inside a hidden one (the account window's arrow
  // behind the server list) shows nothing of its steps.
  PlainGump* hidden = Add<PlainGump>(nullptr, "hidden", 400, 300, 40, 40, 5);
  PlainGump* inside = Add<PlainGump>(hidden, "inside", 0, 0, 10, 10, 6);
  hidden->visible = 0;
  PlainGump* made = nullptr;
  const plat::SocketHandle socket = plat::OpenUdpSocket();
  ASSERT_NE(socket, plat::kNoSocket);
  ASSERT_TRUE(plat::SetSocketNonBlocking(socket, true));
  struct Case {
    const char* what;
    std::function<void()> change;
    bool worldDrawn, composes;
  };
  const Case cases[] = {
      {"nothing", [] {}, false, false},
      {"the world drawn under the windows", [] {}, true, true},
      {"a note of a change", [] { NoteFrameChange(); }, false, true},
      {"a window made", [&] { made = Add<PlainGump>(nullptr, "made", 200, 200, 10, 10, 4); }, false, true},
      {"a window removed", [&] { delete made; }, false, true},
      {"a window's step that may change its look", [&] { CGump::StepUpdate(stepping); }, false, true},
      {"a step that keeps the look", [&] { CGump::StepUpdate(arrow); }, false, false},
      {"a step inside a hidden window", [&] { CGump::StepUpdate(inside); }, false, false},
      {"a hidden window's step", [&] { CGump::StepUpdate(hidden); }, false, false},
      {"the pointer moved", [] { plat::SetMousePosition(400, 401); }, false, true},
      {"the ring turned", [] { g_Screen.ringStart += 640; }, false, true},
      {"a button held down", [&] { MouseManager::SetCapture(arrow); }, false, true},
      {"the button let go", [] { MouseManager::SetCapture(nullptr); }, false, false},
      {"nothing waiting on a socket", [&] {
         char byte = 0;
         EXPECT_EQ(plat::ReceiveDatagram(socket, &byte, 1, nullptr, nullptr), -1);
       }, false, false},
      {"a socket closed", [&] { plat::CloseSocket(socket); }, false, true},
  };
  for (const Case& c : cases) {
    Rest();
    c.change();
    EXPECT_EQ(Composes(c.worldDrawn), c.composes) << c.what;
  }
  // A window's step that may have changed its look composes one frame.
  Rest();
  CGump::StepUpdate(stepping);
  EXPECT_TRUE(Composes());
  desk.Advance(100);
  EXPECT_FALSE(Composes());
  // After any other change the frames are composed for a while, as the
  // mouse and window steps catch up; at rest, not at all.
  Rest();
  NoteFrameChange();
  EXPECT_TRUE(Composes());
  desk.Advance(500);
  EXPECT_TRUE(Composes());
  desk.Advance(600);
  EXPECT_FALSE(Composes());
  for (int k = 0; k < 3; ++k) {
    desk.Advance(1000);
    EXPECT_FALSE(Composes()) << "a frame at rest, " << k + 1 << " s on";
  }
}

// The pointer moved over the world alone, from a point no window covers to
// another, changes no window: it composes the next frame and no second of
// frames after it. A move onto, over or off a window is followed by that
// second as any other input is.
TEST_F(ComposeTest, APointerMovedOverTheWorldAloneComposesOneFrameAndNoSecondAfter) {
  Add<PlainGump>(nullptr, "window", 100, 100, 50, 50, 2);
  struct Case {
    const char* what;
    int32_t x, y;
    bool settles;
  };
  const Case cases[] = {
      {"over the world", 400, 400, false},
      {"onto the window", 120, 120, true},
      {"over the window", 125, 125, true},
      {"off the window", 400, 401, true},
      {"over the world again", 420, 380, false},
      {"beside the window's last column", 150, 125, false},
      {"onto the window's last column", 149, 125, true},
      {"off it to the column beside", 150, 126, true},
  };
  for (const Case& c : cases) {
    Rest();
    plat::SetMousePosition(c.x, c.y);
    MouseManager::SetPosition(c.x, c.y);
    EXPECT_TRUE(Composes()) << c.what;
    desk.Advance(500);
    EXPECT_EQ(Composes(), c.settles) << c.what;
  }
}

TEST_F(ComposeTest, ATooltipIsComposedUntilItShowsAndThenOnlyWhenWhatItSaysChanges) {
  PlainGump* g = TipUnderPointer();
  // Each text: the timer waits its delay with every frame composed; shown,
  // the same tooltip over the same window is a frame at rest (not composed
  // again, still showing it). Another text goes at once.
  for (int32_t number : {100008, 100009}) {
    g->tooltipNumber = number;
    EXPECT_TRUE(Composes()) << number;
    EXPECT_FALSE(TipShown()) << number;
    desk.Advance(1001);
    EXPECT_TRUE(Composes()) << number;
    EXPECT_TRUE(TipShown()) << number;
    for (int k = 0; k < 3; ++k) {
      desk.Advance(1000);
      EXPECT_FALSE(Composes()) << number << ", " << k + 1 << " s on";
    }
    EXPECT_TRUE(TipShown()) << number;
  }
  g->tooltipNumber = CGump::kNoTooltip;
  EXPECT_TRUE(Composes());
  EXPECT_FALSE(TipShown());
}

TEST_F(ComposeTest, FramesComposedOnlyAfterChangesShowWhatComposingAtEveryStepShows) {
  // The login arrow starts flashing once both fields are filled: frames of
  // the input step (20 a second) with a world step at every other one.
  // A tooltip under the resting pointer shows, then changes its text.
  auto run = [&](bool onChange, uint32_t* presents) {
    CButtonGump* arrow = Arrow();
    PlainGump* tip = TipUnderPointer();
    CGumpManager::ForgetComposition();
    const uint32_t before = desk.Presents();
    std::string shown;
    for (int32_t frame = 0; frame < 120; ++frame) {
      desk.Advance(50);
      if (frame == 70) arrow->flashArt = 1150;
      if (frame == 90) tip->tooltipNumber = 100009;
      CGumpManager::Update();
      if (frame % 2 == 0) {
        if (onChange)
          CGumpManager::ComposeFrame(false);
        else
          CGumpManager::DrawAllGumps(ScreenRect{0, 0, g_Screen.gameAreaWidth, g_Screen.gameAreaHeight}, true);
      }
      shown += desk.Probe(kMidX, kMidY) == datakit::KitGumpColour(1150) ? '1' : '0';
      shown += TipShown() ? 'T' : '-';
    }
    *presents = desk.Presents() - before;
    delete tip;
    delete arrow;
    return shown;
  };
  uint32_t everyStep = 0, onChange = 0;
  const std::string reference = run(false, &everyStep);
  EXPECT_NE(reference.find('1'), std::string::npos);
  EXPECT_NE(reference.find('T'), std::string::npos);
  EXPECT_EQ(run(true, &onChange), reference);
  EXPECT_LT(onChange, everyStep);
}

TEST_F(ComposeTest, AWindowIsDrawnWhereverTheBackBuffersWrapFalls) {
  // Each changed area is cut where the back buffer wraps. A wrap inside the
  // area's first row leaves an empty piece; cutting that one again never
  // ended. Every wrap place within the first two rows is tried, and others.
  PlainGump* window = Add<PlainGump>(nullptr, "window", 40, 0, 100, 60, 3);
  const int32_t w = g_Screen.gameAreaWidth, h = g_Screen.gameAreaHeight;
  const int32_t size = w * h;
  std::vector<int32_t> starts;
  for (int32_t wrap = 1; wrap < 2 * w; ++wrap) starts.push_back(size - wrap);
  for (int32_t ring = 0; ring < size; ring += 997) starts.push_back(ring);
  for (const int32_t ring : starts) {
    g_Screen.ringStart = ring;
    for (const ScreenRect& dirty : {ScreenRect{0, 0, w, h}, ScreenRect{40, 0, 140, 60}, ScreenRect{60, 1, 70, 2}}) {
      CGumpManager::DrawAllGumps(dirty, true);
      ASSERT_EQ(desk.Probe(std::max(dirty.left, 41), dirty.top), 3)
          << "ring start " << ring << ", area from " << dirty.left << ", " << dirty.top;
    }
  }
  g_Screen.ringStart = 0;
  delete window;
}

}  // namespace
}  // namespace gumptest
