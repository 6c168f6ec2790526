// The frame render: the world redraw, the death screen's 31 darkening
// steps, its text and its one packet, and the windows drawn every frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/CommServices.h"
#include "gumps/GumpServices.h"
#include "net/NetServices.h"
#include "render/RenderTestSupport.h"
#include "windows/WindowServices.h"

namespace {

using rendertest::RedrawTest;

struct CapturingNet : NetServices {
  bool socket = true;
  std::vector<ClientPacket> sent;
  bool SendPacket(const ClientPacket& packet) override {
    sent.push_back(packet);
    return true;
  }
  bool HasGameSocket() override { return socket; }
};

struct CapturingWindows : WindowServices {
  struct Bark {
    std::string text;
    int font, hue, x, y;
  };
  std::vector<Bark> barks;
  void OpenCentredBarkText(const char* text, int font, int hue, int centreX, int centreY) override {
    barks.push_back({text, font, hue, centreX, centreY});
  }
};

struct CountingComm : CommServices {
  int speechLines = 0;
  void RedrawSpeechLine(int, int) override { ++speechLines; }
};

class RenderFrameTest : public RedrawTest {
 protected:
  void SetUp() override {
    RedrawTest::SetUp();
    NetServicesSlot::Set(&net);
    WindowServicesSlot::Set(&windows);
    CommServicesSlot::Set(&comm);
    WindowListServicesSlot::Set(&gumps);
  }
  void TearDown() override {
    WindowListServicesSlot::Set(nullptr);
    NetServicesSlot::Set(nullptr);
    WindowServicesSlot::Set(nullptr);
    CommServicesSlot::Set(nullptr);
    RedrawTest::TearDown();
  }

  CapturingNet net;
  CapturingWindows windows;
  CountingComm comm;
  // The window list: every drawing of the windows, and what a composition
  // is told when there is one.
  struct Gumps : WindowListServices {
    bool DrawAllGumps(int l, int t, int r, int b, int flag) override {
      frames.push_back(std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," +
                       std::to_string(b) + "," + std::to_string(flag));
      return true;
    }
    bool ComposeFrame(bool worldDrawn) override {
      if (!told) return false;
      told->push_back(worldDrawn);
      return true;
    }
    std::vector<std::string> frames;
    std::vector<bool>* told = nullptr;
  } gumps;
  std::vector<std::string>& gumpFrames = gumps.frames;
};

TEST_F(RenderFrameTest, AliveTheDirtyRectanglesAreRedrawnThenTheWindows) {
  rendertest::BoxItem* box = Add(40, 30, 0, 44, 44, 0x100);
  DrawView::offsetX = box->left - 10;
  DrawView::offsetY = box->top - 10;
  DrawManager::RequestFullRedraw();
  RenderFrame();
  EXPECT_EQ(box->draws, 1);
  EXPECT_EQ(DrawManager::DirtyRectCount(), 0);
  EXPECT_EQ(BackBufferPixels()[DrawManager::RingIndex(20, 20)], box->Pixel(20, 20));
  ASSERT_EQ(gumpFrames.size(), 1u);
  EXPECT_EQ(gumpFrames[0], "0,0,640,480,1");
  EXPECT_EQ(comm.speechLines, 1);
  // Nothing dirty: nothing redrawn, the windows still are.
  RenderFrame();
  EXPECT_EQ(box->draws, 1);
  EXPECT_EQ(gumpFrames.size(), 2u);
}

TEST_F(RenderFrameTest, TheWindowsAreToldWhetherTheWorldUnderThemWasDrawn) {
  std::vector<bool> told;
  gumps.told = &told;
  Add(40, 30, 0, 44, 44, 0x100);
  DrawManager::RequestFullRedraw();
  RenderFrame();
  RenderFrame();
  GraphicManager::DeathScreenCounter = 1;
  RenderFrame();
  gumps.told = nullptr;
  EXPECT_EQ(told, (std::vector<bool>{true, false, true}));
  // With a composition the windows are not drawn through the other.
  EXPECT_TRUE(gumpFrames.empty());
  GraphicManager::DeathScreenCounter = 0;
}

TEST_F(RenderFrameTest, WithoutAGameSocketNothingIsDrawn) {
  net.socket = false;
  GraphicManager::DeathScreenCounter = 1;
  RenderFrame();
  EXPECT_EQ(GraphicManager::DeathScreenCounter, 1);
  EXPECT_TRUE(gumpFrames.empty());
  EXPECT_EQ(comm.speechLines, 0);
}

TEST_F(RenderFrameTest, TheDeathScreenDarkensFor31FramesAndTellsTheServerOnce) {
  // Full white, with the ring turned so that rows cross its end.
  const_cast<DibSection16*>(BackBufferBitmap())->pixels.assign(640 * 480, 0x7FFF);
  DrawManager::SetRingOffset(640 * 300 + 123);
  GraphicManager::DeathScreenCounter = 1;   // the death packet's handler
  auto at = [](int x, int y) { return BackBufferPixels()[DrawManager::RingIndex(x, y)]; };
  for (int step = 1; step <= 31; ++step) {
    RenderFrame();
    const uint16_t v = uint16_t(31 - step);
    ASSERT_EQ(at(0, 0), uint16_t(v << 10 | v << 5 | v)) << step;
    ASSERT_EQ(at(639, 479), at(0, 0)) << step;
    ASSERT_EQ(at(600, 179), at(0, 0)) << step;   // the row that crosses the ring's end
    // Nothing is recorded while the screen darkens.
    ScreenRect r{0, 0, 10, 10};
    DirtyRect(&r);
    ASSERT_EQ(DrawManager::DirtyRectCount(), step == 31 ? 1 : 0) << step;
    EXPECT_EQ(windows.barks.size(), step >= 15 ? 1u : 0u) << step;
    EXPECT_EQ(net.sent.size(), step == 31 ? 1u : 0u) << step;
  }
  EXPECT_EQ(GraphicManager::DeathScreenCounter, 0);
  EXPECT_EQ(gumpFrames.size(), 31u);
  ASSERT_EQ(windows.barks.size(), 1u);
  EXPECT_EQ(windows.barks[0].text, "You are dead.");
  EXPECT_EQ(windows.barks[0].font, 0);
  EXPECT_EQ(windows.barks[0].hue, 3);
  EXPECT_EQ(windows.barks[0].x, 320);
  EXPECT_EQ(windows.barks[0].y, 240);
  ASSERT_EQ(net.sent.size(), 1u);
  EXPECT_EQ(net.sent[0], (ClientPacket{0x2C, 0x02}));
  // The end of the death screen asks for the world whole.
  EXPECT_TRUE(DrawManager::wholeScreenDirty);
  EXPECT_EQ(RedrawTest::Rects().size(), 1u);
  EXPECT_EQ(DrawManager::RingOffset(), 0);
  RenderFrame();
  EXPECT_EQ(net.sent.size(), 1u);
  EXPECT_FALSE(DrawManager::wholeScreenDirty);
}

}  // namespace
